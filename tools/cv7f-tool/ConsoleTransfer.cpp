#include "ConsoleTransfer.h"

#include "Console.h"
#include "ConsoleSystem.h"
#include "ExitStatus.h"
#include "PortAssignment.h"
#include "PortPreferences.h"
#include "ProgramFolder.h"
#include "RecordAsShown.h"
#include "StatusLines.h"
#include "TransferProtocol.h"
#include "mdlComm.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kPortName = QStringLiteral("port");
const QString kAutoName = QStringLiteral("auto");

} // namespace

QList<QCommandLineOption> ConsoleTransfer::portOptions()
{
    return {QCommandLineOption(
                kPortName,
                QStringLiteral("COM%1 から COM%2 のうち、このポートを使う。機器のパス（/dev/ttyUSB0、"
                               "/dev/serial/by-id/ の名前など）も指定できる（保存された設定より優先）")
                    .arg(1)
                    .arg(comm::kLastPort),
                QStringLiteral("N|DEVICE")),
            QCommandLineOption(
                kAutoName, QStringLiteral("本体のつながったポートを自動検出する（保存された設定より優先）"))};
}

bool ConsoleTransfer::readPortChoice(const QCommandLineParser &parser, PortChoice &choice, QString *problem)
{
    choice = {};
    const bool fixed = parser.isSet(kPortName);
    const bool detect = parser.isSet(kAutoName);
    if (fixed && detect) {
        *problem = QStringLiteral("--port と --auto は同時に指定できません。");
        return false;
    }
    if (detect) {
        choice.engine = TransferEngine::PortChoice{true, 0};
        return true;
    }
    if (fixed) {
        const std::optional<ports::PortArgument> given =
            ports::readPortArgument(parser.value(kPortName), problem);
        if (!given)
            return false;
        choice.device = given->device;
        choice.engine = TransferEngine::PortChoice{false, static_cast<qint16>(given->port)};
        if (!given->device.isEmpty()) {
            // The port the device is assigned to, so that the transfer log names the port the
            // window would; COM1 when it has none.
            const auto assigned = ports::resolve(ports::currentState(GetPrefsPath()));
            const QString target = QFileInfo(given->device).canonicalFilePath();
            choice.engine->port = 1;
            for (int n = 1; n <= ports::kPorts; ++n) {
                if (!assigned[n].path.isEmpty() &&
                    QFileInfo(assigned[n].path).canonicalFilePath() == target) {
                    choice.engine->port = static_cast<qint16>(n);
                    break;
                }
            }
        }
    }
    return true;
}

ConsoleTransfer::ConsoleTransfer(bool readMode, PortChoice choice)
    : m_engine(this), m_choice(choice),
      m_interrupt([this] { cancel(); }, InterruptWatcher::BrokenPipe::Ignored)
{
    m_engine.M_IsReadMode = readMode;
    // The device's previous settings are kept as receive would save them.
    m_engine.SetBackupRecordForm([](DeviceSettings &record) { record = RecordAsShown(record); });
    AttachDiagnosticsSink(this);
}

void ConsoleTransfer::cancelWhenInputCloses()
{
    m_input = console::sys::watchInputClose([this] {
        if (!m_cancelled)
            cancel();
    });
}

ConsoleTransfer::~ConsoleTransfer()
{
    DetachDiagnosticsSink(this);
}

qint16 ConsoleTransfer::run()
{
    // A device named on the command line is the fixed port's device for the whole transfer.
    std::optional<HeldPortDevices> named;
    if (!m_choice.device.isEmpty() && m_choice.engine) {
        std::array<ports::PortDevice, comm::kLastPort + 1> devices{};
        devices[m_choice.engine->port] = ports::PortDevice{m_choice.device, ports::Source::Stored};
        named.emplace(devices);
    }
    m_engine.SetPortChoice(m_choice.engine);
    qint16 result = TransferEngine::kFailed;
    if (m_engine.Prepare() && !m_cancelled)
        result = m_engine.BeginTransfer();
    m_engine.ClosePort();
    console::endProgress();
    return result;
}

int ConsoleTransfer::finish(qint16 result) const
{
    if (m_statusLines) {
        using statuslines::Outcome;
        if (!G_DeviceVersion.isEmpty())
            console::out(statuslines::versionLine(G_DeviceVersion));
        if (!m_engine.PreviousMemory().binPath.isEmpty())
            console::out(statuslines::backupLine(PreviousSettingsFile(m_engine.PreviousMemory())));
        Outcome outcome = Outcome::Failed;
        if (m_cancelled)
            outcome = Outcome::Cancelled;
        else if (result == TransferEngine::kDone)
            outcome = m_blocksWritten > 0 ? Outcome::Written : Outcome::Unchanged;
        QString cause = m_engine.FailureCause();
        if (cause.isEmpty() && outcome == Outcome::Failed)
            cause = m_lastFailure;
        console::out(statuslines::resultLine(outcome, m_engine.WriteLeftIncomplete(), cause));
    }
    // Said whatever the end: after a failed write it is the way back to the old settings.
    if (!m_engine.PreviousMemory().binPath.isEmpty())
        console::err(QStringLiteral("書き込む前の本体の設定を保存しました: ") +
                     PreviousSettingsFile(m_engine.PreviousMemory()));
    if (m_cancelled) {
        console::err(QStringLiteral("転送を中止しました。"));
        return exitstatus::Failed;
    }
    if (!G_DeviceVersion.isEmpty())
        console::err(QStringLiteral("本体バージョン ") + G_DeviceVersion);
    switch (result) {
    case TransferEngine::kDone:
        return exitstatus::Done;
    case TransferEngine::kVersionRefused:
        return exitstatus::UnsupportedVersion;
    default:
        return exitstatus::Failed;
    }
}

void ConsoleTransfer::showBottomMessage(const QString &text, LinkColour colour)
{
    if (text.isEmpty())
        return;
    console::err(text);
    // The generic failure line follows the specific one; the cause is the specific one.
    if (colour == LinkColour::Red &&
        (m_lastFailure.isEmpty() || text != QStringLiteral("設定内容の転送に失敗しました。")))
        m_lastFailure = text;
    if (m_statusLines)
        console::out(statuslines::stateLine(text));
}

void ConsoleTransfer::showProgress(int percent)
{
    if (!m_statusLines) {
        console::progress(QStringLiteral("転送中 %1%").arg(percent));
        return;
    }
    if (percent != m_percentSaid) {
        m_percentSaid = percent;
        console::out(statuslines::progressLine(percent));
    }
}

void ConsoleTransfer::statusLineAdded(const QString &line)
{
    // A block's data on its way to the device (after its WO request was acknowledged): 32 bytes
    // in hexadecimal.
    static const QRegularExpression blockData(QStringLiteral("^送信：[0-9A-F]{64}$"));
    if (blockData.match(line).hasMatch()) {
        ++m_blocksWritten;
        if (m_statusLines)
            console::out(statuslines::blocksLine(m_blocksWritten));
    }
    if (m_echoSteps && !m_statusLines)
        console::out(line);
}

void ConsoleTransfer::cancel()
{
    // As the wizard's cancel button: the flag ends every wait of the engine, and the port is
    // closed at once, so a device that answers late finds nobody listening.
    m_cancelled = true;
    m_engine.M_IsCanceled = true;
    m_engine.ClosePort();
}
