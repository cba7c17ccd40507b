/*
 * Starts cv7f-tool as a child process and gathers its exit status and output into a ToolResult,
 * and computes in the test's own process the records and images to compare that output with.
 * RunTool goes through ToolProcess, which also lets a test wait for a text or send a signal in
 * mid-run, while RunToolIntoHead and RunToolCopy drive a QProcess of their own. WindowRecordOf and
 * WizardImageOf work through the globals G_ModelType and G_Settings, so each call replaces what an
 * earlier one left there.
 */
#include "CliTestSupport.h"

#include "CharKinds.h"
#include "CodeTables.h"
#include "EepromImage.h"
#include "Globals.h"
#include "LongestMessages.h"
#include "RecordNormalization.h"
#include "SettingsFile.h"
#include "TestFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <array>
#include <signal.h>

namespace {

// Every wait is bounded; a working tool ends far sooner.
constexpr int kWaitMs = 20000;

QString toolPath()
{
    return BuildBinDir() + QStringLiteral("/cv7f-tool");
}

} // namespace

QStringList ToolResult::outLines() const
{
    // Output that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". One such piece is dropped, so blank lines the tool printed before it stay, and empty
    // output gives an empty list.
    QStringList lines = out.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ToolProcess::ToolProcess(const TestFolder &folder, const QStringList &arguments)
{
    // A failed start is not reported here; it shows later as finished being false in the result of
    // finish.
    m_process.start(toolPath(), QStringList{QStringLiteral("--program-folder"), folder.path()} + arguments);
    m_process.waitForStarted(kWaitMs);
}

ToolProcess::ToolProcess(const QString &program, const QStringList &arguments)
{
    m_process.start(program, arguments);
    m_process.waitForStarted(kWaitMs);
}

ToolProcess::~ToolProcess()
{
    // A test that returns at a failed ASSERT can leave the tool running. It is killed and waited
    // for here, before objects declared earlier, such as the simulator, are destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }
}

void ToolProcess::collect()
{
    // Reading empties the buffers of QProcess, so the bytes are appended to members. What
    // waitForText has already seen is thus still in the result of finish.
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
}

// Searches everything gathered since the start, so a text that came before the call counts too.
// Searching comes before the check of the state, so the last words of a tool that has just ended
// are found.
bool ToolProcess::waitForText(const QString &text)
{
    // Comparing bytes lets a character cut in two by a read become whole again before it is looked
    // for.
    const QByteArray wanted = text.toUtf8();
    QDeadlineTimer deadline(kWaitMs);
    for (;;) {
        collect();
        if (m_out.contains(wanted) || m_err.contains(wanted))
            return true;
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        // The wait follows standard output, the current read channel. The short limit brings the
        // loop back for text that arrives on standard error alone.
        m_process.waitForReadyRead(50);
    }
}

void ToolProcess::interrupt()
{
    sendSignal(SIGINT);
}

void ToolProcess::sendSignal(int signal)
{
    ::kill(static_cast<pid_t>(m_process.processId()), signal);
}

ToolResult ToolProcess::finish()
{
    ToolResult result;
    // False after a timeout, a failed start or death by a signal, which is how tests tell a tool
    // that ended by itself from one the signal ended.
    result.finished = m_process.waitForFinished(kWaitMs) && m_process.exitStatus() == QProcess::NormalExit;
    collect();
    result.status = m_process.exitCode();
    result.out = QString::fromUtf8(m_out);
    result.err = QString::fromUtf8(m_err);
    return result;
}

ToolResult RunTool(const TestFolder &folder, const QStringList &arguments)
{
    ToolProcess process(folder, arguments);
    return process.finish();
}

ToolResult RunToolIntoHead(const TestFolder &folder, const QStringList &arguments)
{
    // bash reports the status of the pipeline's first command, the tool; killed by a signal, it
    // is 128 and the signal's number.
    QProcess process;
    // After -c, bash takes the next argument as $0 and the rest as $@, so paths with blanks need
    // no quoting.
    process.start(QStringLiteral("bash"),
                  QStringList{QStringLiteral("-c"),
                              QStringLiteral("\"$0\" \"$@\" | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}"),
                              toolPath(), QStringLiteral("--program-folder"), folder.path()} +
                      arguments);
    ToolResult result;
    // This tells how bash ended; the tool's own end is in the status.
    result.finished = process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

ToolResult RunToolCopy(const TestFolder &folder, const QStringList &arguments)
{
    const QString copy = folder.filePath(QStringLiteral("cv7f-tool"));
    // QFile::copy does not overwrite, so a copy left by an earlier call has to go first.
    QFile::remove(copy);
    if (!QFile::copy(toolPath(), copy))
        return {};
    QProcess process;
    process.start(copy, arguments);
    ToolResult result;
    result.finished = process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void PrepareProgramFolder(const TestFolder &folder)
{
    folder.installDataFiles();
    // A failed ASSERT returns from this function alone, but called from SetUp it also keeps
    // GoogleTest from running the test body.
    ASSERT_TRUE(LoadCodeTables());
}

QString WriteSettings(const TestFolder &folder, const QString &name, const DeviceSettings &record)
{
    QString path = folder.filePath(name);
    EXPECT_EQ(settingsfile::write(path, true, record), 0) << name.toStdString();
    return path;
}

DeviceSettings WindowRecordOf(const QString &settingsPath)
{
    DeviceSettings record;
    EXPECT_EQ(settingsfile::read(settingsPath, model::FType, record), 0);
    // Set before the normalisation, which is to work with the file's own variant current.
    G_ModelType = record.intModelType;
    NormalizeRecordAsShown(record, CharKindTable::loadDefault());
    return record;
}

QByteArray WizardImageOf(const DeviceSettings &windowRecord)
{
    G_Settings = windowRecord;
    std::array<quint8, eeprom::kBufferSize> image{};
    const qint32 length = MakeOutsideEEPROMData(image);
    EXPECT_GT(length, 0);
    // A negative size would make QByteArray read up to a zero byte, so a failed build gives an
    // empty array instead.
    return QByteArray(reinterpret_cast<const char *>(image.data()), std::max(length, 0));
}

DeviceSettings SendableSettings(qint16 modelType)
{
    DeviceSettings s;
    SetDefaultSettings(s, modelType);
    s.strSikibetu = QStringLiteral("ｿｳｺ");
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = QStringLiteral("0312345678");
    s.intTelType(2) = teltype::ToneModem;
    s.strTelNum(2) = QStringLiteral("09011112222");
    // A ToneModem destination without a center is reported as an error; a transfer test clears
    // this field to get one.
    s.strCenter(2) = QStringLiteral("D9");
    s.intTelType(4) = teltype::RingHangUp;
    s.strTelNum(4) = QStringLiteral("0,0451234567");
    s.blnMustCall(4) = true;
    s.strRecNumber(1) = QStringLiteral("0312345678");
    s.lngCT(2) = 1500;
    s.intRegularTime = 12;
    return s;
}

DeviceSettings FullLengthSettings(qint16 modelType)
{
    return WithLongestMessages(SendableSettings(modelType));
}
