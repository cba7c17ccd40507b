// cv7f-tool's transfers and line monitor as a process against the device simulator on a
// pseudo-terminal, reached through the port map of the shared preferences file.
#include "CliTestSupport.h"

#include "Cls_Ini.h"
#include "DeviceBackup.h"
#include "EepromImage.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <signal.h>

// Failing cases are shown by their names, at file scope and in the anonymous namespace.
using named::PrintTo;

namespace {

using named::PrintTo;

// The expected log lines spell this number out, as in "ポートオープン：3" and "COM3", so they have to
// change along with it.
constexpr int kPort = 3;
const QString kPortText = QString::number(kPort);

// Keeps the order and the whole text of the matching lines, so that a test can count requests of
// one kind in a transfer log.
QStringList linesStartingWith(const QStringList &lines, const QString &prefix)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

// A device memory holding the image, as the simulator loads it.
QString memoryFileWith(const TestFolder &folder, const QByteArray &image)
{
    // The memory starts as 0xFF throughout, and the image overwrites its beginning. For an image
    // no longer than kMaxLength the total length stays the same. The file name is fixed, so a
    // second call in one test replaces the first file.
    QByteArray memory(eeprom::kMaxLength, char(0xFF));
    memory.replace(0, image.size(), image);
    folder.writeBytes(QStringLiteral("memory.bin"), memory);
    return folder.filePath(QStringLiteral("memory.bin"));
}

// Reads the preferences before setting one value and saving, because the port map that plugIn
// stored is in the same file and has to be there for the tool's run.
void storePreference(const QString &key, const QString &value)
{
    Cls_Ini ini;
    ini.SetPath(GetPrefsPath());
    ini.Read();
    ini.SetValue(QStringLiteral("CV7設定"), key, value);
    ASSERT_TRUE(ini.Save());
}

// The tool is a separate process, so a test reaches it through its arguments and files: the port
// map in the preferences, the settings files and the logs in the folder. Tests have to call plugIn
// before they start the tool if port 3 is to lead to the simulator.
class CliTransfer : public ::testing::Test
{
protected:
    void SetUp() override { PrepareProgramFolder(folder); }

    // The simulator as COM3.
    void plugIn(const SimProcess &sim) { MapPorts({{kPort, sim.linkPath()}}); }

    TestFolder folder;
};

} // namespace

// Goes full circle: file to device with send, device to a new file with receive. The image
// computed in this process is the measure at both ends.
TEST_F(CliTransfer, sendThenReceive_givesTheSettingsBack)
{
    // With --auto-on the simulator answers without being told to. Started without it, it stays
    // switched off until it gets the command "on".
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    // Computed as the window would compute it, independently of the tool, so an error in the
    // tool's own reading of the file shows as a difference in the device's memory.
    const QByteArray image = WizardImageOf(WindowRecordOf(path));

    const ToolResult sent =
        RunTool(folder, {QStringLiteral("send"), path, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(sent.finished);
    ASSERT_EQ(sent.status, 0) << sent.err.toStdString();
    const QStringList log = sent.outLines();
    // Four lines are checked at the head and two at the tail, so with at least six lines the two
    // groups cannot overlap.
    ASSERT_GE(log.size(), 6);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("日時：")));
    EXPECT_EQ(log.mid(1, 3),
              (QStringList{QStringLiteral("機種：Ｆタイプ"), QStringLiteral("ポートオープン：3"),
                           QStringLiteral("結果：成功")}));
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{QStringLiteral("ポートクローズ：3"), QStringLiteral("ポートクローズ：成功")}));
    EXPECT_EQ(textfile::readLines(folder.filePath(QStringLiteral("転送LOG.TXT"))), log)
        << "standard output carries the transfer log line for line";
    EXPECT_TRUE(sent.err.contains(QStringLiteral("設定内容の転送が終了しました。")));
    EXPECT_TRUE(sent.err.contains(QStringLiteral("本体バージョン 1.23")));
    // The first 0x20 bytes are left out on both sides. The comparison covers the image from there
    // to its end, and the memory behind the image is not looked at.
    EXPECT_EQ(sim.memory().mid(0x20, image.size() - 0x20), image.mid(0x20));

    const QString back = folder.filePath(QStringLiteral("back.ini"));
    const ToolResult received =
        RunTool(folder, {QStringLiteral("receive"), back, QStringLiteral("--port"), kPortText});
    ASSERT_EQ(received.status, 0) << received.err.toStdString();
    EXPECT_TRUE(linesStartingWith(received.outLines(), QStringLiteral("機種：")).isEmpty())
        << "a read names no variant";
    // The received file is opened the way the window opens a file, which makes its record
    // comparable with the one the image was built from.
    const DeviceSettings readBack = WindowRecordOf(back);
    EXPECT_EQ(readBack.intModelType, model::FType);
    EXPECT_EQ(readBack.strTelNum(4), SendableSettings(model::FType).strTelNum(4));
    // Here the images are compared from byte 0, since both are built in this process from a
    // record.
    EXPECT_EQ(WizardImageOf(readBack), image);
}

// Sends the same file twice. The second run has to find each block equal by reading it, and so
// leave the device alone.
TEST_F(CliTransfer, sendToAnUnchangedDevice_readsEveryBlockAndWritesNone)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    const QStringList send = {QStringLiteral("send"), path, QStringLiteral("--port"), kPortText};
    ASSERT_EQ(RunTool(folder, send).status, 0);
    const int written = sim.blocksWritten();
    // A first send that wrote nothing would make the comparisons below hold as 0 == 0, so that is
    // ruled out here.
    ASSERT_GT(written, 0);

    const ToolResult again = RunTool(folder, send);
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(linesStartingWith(again.outLines(), QStringLiteral("送信：WO")).isEmpty());
    // One read request for each block the first send wrote: the second run compares the same
    // number of blocks and skips none.
    EXPECT_EQ(linesStartingWith(again.outLines(), QStringLiteral("送信：RO")).size(), written);
    EXPECT_EQ(sim.blocksWritten(), written);
}

// Sends one file to an empty device and a second over it. The first must leave no backup, and the
// second must keep the first file's settings and name the place on standard error.
TEST_F(CliTransfer, sendOverOtherSettings_keepsThemAndSaysWhere)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const DeviceSettings first = SendableSettings(model::FType);
    DeviceSettings second = first;
    // One changed phone number is enough to tell afterwards which of the two files the backup came
    // from.
    second.strTelNum(1) = QStringLiteral("0459876543");
    const QString firstPath = WriteSettings(folder, QStringLiteral("first.ini"), first);
    const QString secondPath = WriteSettings(folder, QStringLiteral("second.ini"), second);
    const QString kept = QStringLiteral("書き込む前の本体の設定を保存しました: ");

    // The device starts empty: nothing to keep.
    const ToolResult onEmpty =
        RunTool(folder, {QStringLiteral("send"), firstPath, QStringLiteral("--port"), kPortText});
    ASSERT_EQ(onEmpty.status, 0) << onEmpty.err.toStdString();
    EXPECT_FALSE(onEmpty.err.contains(kept)) << onEmpty.err.toStdString();

    const ToolResult over =
        RunTool(folder, {QStringLiteral("send"), secondPath, QStringLiteral("--port"), kPortText});
    ASSERT_EQ(over.status, 0) << over.err.toStdString();
    // filter keeps the lines that contain the announcement. There has to be exactly one, so that
    // the path can be cut out of it below.
    const QStringList said = over.err.split(u'\n').filter(kept);
    ASSERT_EQ(said.size(), 1) << over.err.toStdString();
    // The path is what follows the announcement on its line; trimmed takes off blanks and a line
    // end that would break the path comparison.
    const QString backup = said[0].mid(kept.size()).trimmed();
    EXPECT_TRUE(backup.startsWith(QDir(WritableFolder()).filePath(QStringLiteral("device-backups/"))))
        << backup.toStdString();
    EXPECT_TRUE(backup.endsWith(QStringLiteral("-7F.INI"))) << backup.toStdString();
    // Beside it, the port the send went through and the file it wrote.
    const QList<KeptBackup> listed = ListDeviceBackups(QDir(WritableFolder()).filePath(QStringLiteral("device-backups")));
    ASSERT_EQ(listed.size(), 1);
    // The port is recorded as a name, "COM3", although the option gave the bare number.
    EXPECT_EQ(listed[0].origin.port, QStringLiteral("COM") + kPortText);
    // The device is recorded by the path the port map holds, which is the simulator's link and not
    // the terminal it points to.
    EXPECT_EQ(listed[0].origin.device, sim.linkPath());
    EXPECT_EQ(listed[0].origin.settingsFile, QDir::toNativeSeparators(secondPath));
    EXPECT_FALSE(listed[0].origin.unsaved);

    // The kept file puts the first settings back: opened in the window, it sends the image the
    // window sent for the first file.
    const DeviceSettings restored = WindowRecordOf(backup);
    // Comparing images checks what a device would get from each file. The phone number below then
    // shows directly that the backup is the first file's and not the second's.
    EXPECT_EQ(WizardImageOf(restored), WizardImageOf(WindowRecordOf(firstPath)));
    EXPECT_EQ(restored.strTelNum(1), first.strTelNum(1));
}

// The settings file kept before a write is the file receive saves for the same memory, byte for
// byte: the record as the window shows it (character kind, message texts, option values).
TEST_F(CliTransfer, theSettingsFileKeptBeforeASendIsTheFileReceiveSavesForTheSameMemory)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    // The window's form differs from the file a record would give as it stands (the character kind
    // and what follows from it): the device holds the settings of a file saved without the window.
    const DeviceSettings first = SendableSettings(model::FType);
    folder.writeBytes(QStringLiteral("first.bin"), MemoryHolding(first));
    // The simulator answers "OK" once it has accepted a command. Checking that keeps a mistyped or
    // refused command from passing as a fault of the tool.
    ASSERT_TRUE(sim.command(QStringLiteral("load ") + folder.filePath(QStringLiteral("first.bin")))
                    .startsWith(QLatin1String("OK")));

    // The receive has to come before the send, as the send changes the memory that both files are
    // meant to show.
    const QString received = folder.filePath(QStringLiteral("received.INI"));
    const ToolResult read =
        RunTool(folder, {QStringLiteral("receive"), received, QStringLiteral("--port"), kPortText});
    ASSERT_EQ(read.status, 0) << read.err.toStdString();

    DeviceSettings second = first;
    // The sent file must differ from what the device holds: a send that finds each block equal
    // writes nothing, and then there would be no earlier state to keep.
    second.strTelNum(1) = QStringLiteral("0459876543");
    const QString other = WriteSettings(folder, QStringLiteral("other.ini"), second);
    const ToolResult sent =
        RunTool(folder, {QStringLiteral("send"), other, QStringLiteral("--port"), kPortText});
    ASSERT_EQ(sent.status, 0) << sent.err.toStdString();
    const QStringList backups = QDir(QDir(WritableFolder()).filePath(QStringLiteral("device-backups")))
                                    .entryList({QStringLiteral("*.INI")});
    // One file after a receive and a send: the receive left no backup of its own.
    ASSERT_EQ(backups.size(), 1);
    QFile kept(QDir(WritableFolder()).filePath(QStringLiteral("device-backups/") + backups[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), folder.readBytes(QStringLiteral("received.INI")));
}

// A file whose texts the device does not hold as written: a device written with it is "the
// same", as it holds what such a write leaves, and the verdict says what the file holds beyond it.
TEST_F(CliTransfer, verify_ofAFileWithTextTheDeviceDropsIsTheSameAndSaysWhatWasDropped)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    DeviceSettings site = SendableSettings(model::FType);
    // Entry 2 is the one SendableSettings makes a ToneModem. Such entries become Voice and lose
    // their center, so the file under test has no ToneModem destination left.
    for (int i = 1; i <= 6; ++i) {
        if (site.intTelType(i) == teltype::ToneModem) {
            site.intTelType(i) = teltype::Voice;
            site.strCenter(i).clear();
        }
    }
    // Of this text the note names just "①", so the rest is taken as writable. In message 12 both
    // characters are named together. The notes call message 8 "入力４ OFF" and message 12 "定期通報".
    site.strMessage(8) = QStringLiteral("①号機異常");
    site.strMessage(12) = QStringLiteral("髙﨑");
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), site);
    // Characters the device cannot hold lead to notes, not errors: validate still ends with 0, and
    // the send below is not stopped.
    const ToolResult validate = RunTool(folder, {QStringLiteral("validate"), path});
    EXPECT_EQ(validate.status, 0) << validate.err.toStdString();
    ASSERT_EQ(RunTool(folder, {QStringLiteral("send"), path, QStringLiteral("--port"), kPortText}).status, 0);

    const ToolResult same = RunTool(folder, {QStringLiteral("verify"), path, QStringLiteral("--port"), kPortText});
    EXPECT_EQ(same.status, 0) << same.err.toStdString();
    // Standard output is kept for differences. The dropped characters are none, so they are
    // reported on standard error.
    EXPECT_TRUE(same.out.isEmpty()) << same.out.toStdString();
    EXPECT_TRUE(same.err.contains(path + QStringLiteral(": 注意：入力４ OFF の「①」は本体に書き込まれません。")))
        << same.err.toStdString();
    EXPECT_TRUE(same.err.contains(path + QStringLiteral(": 注意：定期通報 の「髙﨑」は本体に書き込まれません。")));
}

// Runs verify twice against the same device memory, first with the file that was sent and then
// with a changed one, and checks that neither run writes to the device.
TEST_F(CliTransfer, verify_isQuietOnAnEqualDeviceAndListsEachDifferingKey)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const DeviceSettings site = SendableSettings(model::FType);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), site);
    ASSERT_EQ(RunTool(folder, {QStringLiteral("send"), path, QStringLiteral("--port"), kPortText}).status, 0);
    // Taken after the send and before the first verify, so both verify runs are covered by the
    // comparison at the end.
    const QByteArray memory = sim.memory();
    const int written = sim.blocksWritten();

    const ToolResult same =
        RunTool(folder, {QStringLiteral("verify"), path, QStringLiteral("--port"), kPortText});
    EXPECT_EQ(same.status, 0) << same.err.toStdString();
    EXPECT_TRUE(same.out.isEmpty()) << same.out.toStdString();
    EXPECT_TRUE(same.err.contains(QStringLiteral("本体の設定は設定ファイルと同じです。")))
        << same.err.toStdString();

    // The file now differs in one number and one option; trailing blanks that the window strips
    // are no difference.
    DeviceSettings changed = site;
    changed.strTelNum(2) = QStringLiteral("0298765432");
    changed.blnBlackOut = !site.blnBlackOut;
    // Two blanks are added to message 1. The expected output below has no line for that message,
    // which shows that trailing blanks are not counted.
    changed.strMessage(1) = site.strMessage(1) + QStringLiteral("  ");
    const QString changedPath = WriteSettings(folder, QStringLiteral("changed.ini"), changed);
    const ToolResult differs =
        RunTool(folder, {QStringLiteral("verify"), changedPath, QStringLiteral("--port"), kPortText});
    EXPECT_EQ(differs.status, 1) << differs.err.toStdString();
    const auto boolText = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    // Each line gives the key, the file's value and then the device's, so the phone number reads
    // "0298765432 → 09011112222". The whole list is compared, so an extra line or another order
    // fails too.
    EXPECT_EQ(differs.outLines(),
              (QStringList{QStringLiteral("停電通報: ") + boolText(changed.blnBlackOut) +
                               QStringLiteral(" → ") + boolText(site.blnBlackOut),
                           QStringLiteral("電話番号2: 0298765432 → ") + site.strTelNum(2)}));
    EXPECT_EQ(sim.memory(), memory) << "verify writes nothing to the device";
    EXPECT_EQ(sim.blocksWritten(), written);
    EXPECT_FALSE(FileExists(folder.filePath(QStringLiteral("device-backups"))));
}

// Uses a path in place of a port number, first while no port is mapped to the device and then
// while port 3 is.
TEST_F(CliTransfer, aDeviceGivenByItsPath_servesSendReceiveAndVerify)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    MapPorts({}); // no port stands for the simulator
    // linkPath is a link, and this is the terminal it resolves to. The receive below is given this
    // path while the port map holds the link, so the tool has to see that both mean the same
    // device.
    const QString device = QFileInfo(sim.linkPath()).canonicalFilePath();
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    const QByteArray image = WizardImageOf(WindowRecordOf(path));

    const ToolResult sent =
        RunTool(folder, {QStringLiteral("send"), path, QStringLiteral("--port"), sim.linkPath()});
    ASSERT_EQ(sent.status, 0) << sent.err.toStdString();
    // A device that no port stands for appears in the log as port 1.
    EXPECT_TRUE(sent.outLines().contains(QStringLiteral("ポートオープン：1"))) << sent.out.toStdString();
    EXPECT_EQ(sim.memory().mid(0x20, image.size() - 0x20), image.mid(0x20));

    // A device assigned to a port is opened as that port.
    plugIn(sim);
    const QString back = folder.filePath(QStringLiteral("back.ini"));
    const ToolResult received =
        RunTool(folder, {QStringLiteral("receive"), back, QStringLiteral("--port"), device});
    ASSERT_EQ(received.status, 0) << received.err.toStdString();
    EXPECT_TRUE(received.outLines().contains(QStringLiteral("ポートオープン：3")))
        << received.out.toStdString();
    EXPECT_EQ(WizardImageOf(WindowRecordOf(back)), image);

    // Here option and value are one argument, "--port=" and the path, where the runs above pass
    // them as two.
    const ToolResult verified =
        RunTool(folder, {QStringLiteral("verify"), path, QStringLiteral("--port=") + sim.linkPath()});
    EXPECT_EQ(verified.status, 0) << verified.err.toStdString();
    EXPECT_TRUE(verified.err.contains(QStringLiteral("本体の設定は設定ファイルと同じです。")))
        << verified.err.toStdString();
}

// A --port value that is neither a port nor a serial device is refused before any port is
// opened, by every command that takes it.
struct PortValueCase
{
    const char *name;
    // Passed to the tool unchanged as the value of --port.
    const char *value;
    const char *message;
};

// The parameter is a pair of a bad value and a command: three values and four commands make twelve
// tests.
class PortValueRefused : public CliTransfer,
                         public ::testing::WithParamInterface<std::tuple<PortValueCase, const char *>>
{
};

// No simulator is started, as the tool has to give up before a device matters.
TEST_P(PortValueRefused, saysWhyAndTouchesNoDevice)
{
    const auto &[c, command] = GetParam();
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    QStringList arguments{QString::fromUtf8(command)};
    // The commands differ in what stands before the options: receive takes a file to create,
    // monitor takes none, and the other two take a settings file that exists.
    if (arguments[0] == QLatin1String("receive"))
        arguments << folder.filePath(QStringLiteral("back.ini"));
    else if (arguments[0] != QLatin1String("monitor"))
        arguments << path;
    arguments << QStringLiteral("--port") << QString::fromUtf8(c.value);
    const ToolResult result = RunTool(folder, arguments);
    ASSERT_TRUE(result.finished);
    // Any failure status will do here; the message is what tells the cases apart.
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.message))) << result.err.toStdString();
    // A transfer writes this log, so its absence shows that none was begun. The missing back.ini
    // shows the same for receive.
    EXPECT_FALSE(FileExists(folder.filePath(QStringLiteral("転送LOG.TXT"))));
    EXPECT_FALSE(FileExists(folder.filePath(QStringLiteral("back.ini"))));
}

// The control character goes to the tool as a single byte, but the message is expected to show it
// as the four characters \x01, so a terminal never gets the raw byte.
INSTANTIATE_TEST_SUITE_P(
    Values, PortValueRefused,
    ::testing::Combine(::testing::Values(PortValueCase{"missing", "/nonexistent/ttyUSB7",
                                                       "/nonexistent/ttyUSB7 には機器がありません。"},
                                         PortValueCase{"notSerial", "/dev/null",
                                                       "/dev/null はシリアル機器ではありません"},
                                         PortValueCase{"controlCharacter", "/dev/tty\x01", "\\x01"}),
                       ::testing::Values("send", "receive", "verify", "monitor")),
    [](const auto &info) {
        // Gives names such as "missing_send". GoogleTest allows just letters, digits and
        // underscores here, and each name has to be unique.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    });

struct PortChoiceCase
{
    const char *name;
    // Whether detection is the stored choice, and below it the stored port. Both are saved before
    // the tool runs and must be unchanged after it.
    bool storedAuto;
    qint16 storedPort;
    QStringList options;
    // The line that tells how the port was found: "ポートオープン" for a fixed port, "ポート自動検出" for
    // detection.
    QString portLine;
};

class PortChoice : public CliTransfer, public ::testing::WithParamInterface<PortChoiceCase>
{
};

// The simulator sits on port 3 in each case, so a send that followed the wrong choice would not
// reach it or would log the other line.
TEST_P(PortChoice, optionsOverrideTheStoredChoiceWhichDecidesOtherwise)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    ASSERT_TRUE(SetComAuto(GetParam().storedAuto));
    ASSERT_TRUE(SetComPort(GetParam().storedPort));
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    const ToolResult sent = RunTool(folder, QStringList{QStringLiteral("send"), path} + GetParam().options);
    EXPECT_EQ(sent.status, 0) << sent.err.toStdString();
    EXPECT_TRUE(sent.outLines().contains(GetParam().portLine)) << sent.out.toStdString();
    EXPECT_EQ(GetComAuto(), GetParam().storedAuto) << "the options are not stored";
    EXPECT_EQ(GetComPort(), GetParam().storedPort);
}

// Where an option has to win, the stored choice would give another result. In autoOverFixed the
// stored port is 5, which has no device, so a send that kept to it could not succeed. In
// storedDetection the stored port is 1, yet the log has to name 3.
INSTANTIATE_TEST_SUITE_P(
    Choices, PortChoice,
    ::testing::Values(
        PortChoiceCase{"storedFixedPort", false, kPort, {}, QStringLiteral("ポートオープン：3")},
        PortChoiceCase{"storedDetection", true, 1, {}, QStringLiteral("ポート自動検出：3")},
        PortChoiceCase{
            "autoOverFixed", false, 5, {QStringLiteral("--auto")}, QStringLiteral("ポート自動検出：3")},
        PortChoiceCase{"portOverDetection",
                       true,
                       1,
                       {QStringLiteral("--port"), kPortText},
                       QStringLiteral("ポートオープン：3")}),
    named::CaseName());

struct ErrorsCase
{
    const char *name;
    QStringList options;
    // True stores IgnoreErrors in the preferences before the run, which has to work like the
    // option on the command line.
    bool storedIgnoreErrors;
    int status;
};

class SendWithErrors : public CliTransfer, public ::testing::WithParamInterface<ErrorsCase>
{
};

// The report has to appear in all three cases. Ignoring errors changes whether the send goes on,
// not whether the user is told.
TEST_P(SendWithErrors, reportIsShownAndStopsTheSendUnlessErrorsAreIgnored)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    if (GetParam().storedIgnoreErrors)
        storePreference(QStringLiteral("IgnoreErrors"), QStringLiteral("True"));
    DeviceSettings s = SendableSettings(model::FType);
    // Entry 2 is a ToneModem destination, so clearing its center makes exactly the error that the
    // message below names.
    s.strCenter(2).clear();
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), s);

    const ToolResult sent =
        RunTool(folder, QStringList{QStringLiteral("send"), path, QStringLiteral("--port"), kPortText} +
                            GetParam().options);
    EXPECT_EQ(sent.status, GetParam().status);
    EXPECT_TRUE(sent.err.contains(QStringLiteral("設定エラー: 以下の内容に誤りがあります")));
    EXPECT_TRUE(sent.err.contains(QStringLiteral("通報先2：携帯メールセンターを設定してください。")));
    // Ties the device to the status: blocks are written when the send ends with 0, and none when
    // it was stopped.
    EXPECT_EQ(sim.blocksWritten() > 0, GetParam().status == 0);
    EXPECT_EQ(sent.out.isEmpty(), GetParam().status != 0) << "a stopped send opens no port";
}

INSTANTIATE_TEST_SUITE_P(
    Preferences, SendWithErrors,
    ::testing::Values(ErrorsCase{"stopped", {}, false, 1},
                      ErrorsCase{"ignoredByOption", {QStringLiteral("--ignore-errors")}, false, 0},
                      ErrorsCase{"ignoredByPreference", {}, true, 0}),
    named::CaseName());

struct DeviceCase
{
    const char *name;
    // Options the simulator starts with. simCommand below is sent to it once it runs, and an empty
    // one means that nothing is sent.
    QStringList simArguments;
    QString simCommand;
    QString command;
    int status;
    QString message;
    // The exact number of blocks the simulator may have taken by the end, which shows how far the
    // transfer got before it stopped.
    int blocksWritten;
};

class DeviceRefuses : public CliTransfer, public ::testing::WithParamInterface<DeviceCase>
{
};

// Covers refusals by the tool and faults of the device in one form: status, message, blocks
// written, no received file, and a port that was closed in the end.
TEST_P(DeviceRefuses, endsWithItsStatusAndMessageAndKeepsNothing)
{
    SimProcess sim(QStringList{QStringLiteral("--auto-on")} + GetParam().simArguments);
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    if (!GetParam().simCommand.isEmpty()) {
        ASSERT_TRUE(sim.command(GetParam().simCommand).startsWith(QLatin1String("OK")));
    }
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    const QString back = folder.filePath(QStringLiteral("back.ini"));

    // A send reads the settings file written above; a receive is given a path that does not exist
    // yet, so that its absence can be checked afterwards.
    const QString target = GetParam().command == QLatin1String("send") ? path : back;
    const ToolResult result =
        RunTool(folder, {GetParam().command, target, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_TRUE(result.err.contains(GetParam().message)) << result.err.toStdString();
    EXPECT_EQ(sim.blocksWritten(), GetParam().blocksWritten);
    EXPECT_FALSE(FileExists(back));
    // The last two log lines have to be the closing of the port and its success, whatever went
    // wrong before.
    EXPECT_EQ(result.outLines().mid(result.outLines().size() - 2),
              (QStringList{QStringLiteral("ポートクローズ：3"), QStringLiteral("ポートクローズ：成功")}));
}

// A version that does not fit ends with 2, the other cases with 1. The simulator's version 099 is
// shown as 0.99. In verifyMismatch one block is written and its check fails, so the count of 1
// shows that the send stops there instead of going on.
INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceRefuses,
    ::testing::Values(
        DeviceCase{"otherVariantOnSend",
                   {QStringLiteral("--model"), QStringLiteral("A")},
                   {},
                   QStringLiteral("send"),
                   1,
                   QStringLiteral("Corvane 7Aが接続されています。\nCorvane 7Fに接続しなおしてから"),
                   0},
        // With a fixed port a read does not adopt the other variant.
        DeviceCase{"otherVariantOnReceive",
                   {QStringLiteral("--model"), QStringLiteral("A")},
                   {},
                   QStringLiteral("receive"),
                   1,
                   QStringLiteral("Corvane 7Aが接続されています。"),
                   0},
        DeviceCase{"unknownModel",
                   {},
                   QStringLiteral("fault unknown-model"),
                   QStringLiteral("send"),
                   1,
                   QStringLiteral("判別不可能な機種が接続されています。"),
                   0},
        DeviceCase{
            "versionNotSupported",
            {QStringLiteral("--version"), QStringLiteral("200")},
            {},
            QStringLiteral("send"),
            2,
            QStringLiteral("本体のバージョンが合いません。対応したバージョンの設定ソフトを使用してください"),
            0},
        DeviceCase{"versionNotSupportedOnReceive",
                   {QStringLiteral("--version"), QStringLiteral("099")},
                   {},
                   QStringLiteral("receive"),
                   2,
                   QStringLiteral("本体バージョン 0.99"),
                   0},
        DeviceCase{"verifyMismatch",
                   {},
                   QStringLiteral("fault verify-mismatch"),
                   QStringLiteral("send"),
                   1,
                   QStringLiteral("設定内容の転送に失敗しました。"),
                   1},
        // Cut off after the first block was written and verified: the device holds part of the
        // new settings, and the console says so.
        // The first block is written and read back, and the device goes at the request for the
        // second.
        DeviceCase{"interruptedWrite",
                   {},
                   QStringLiteral("fault hangup-after-writes 1"),
                   QStringLiteral("send"),
                   1,
                   QStringLiteral("本体には新しい設定の一部だけが書き込まれています。"),
                   1},
        DeviceCase{"emptyDevice",
                   {},
                   {},
                   QStringLiteral("receive"),
                   1,
                   QStringLiteral("本体に設定が書き込まれていません。設定ファイルは保存しませんでした。"),
                   0}),
    named::CaseName());

// With detection, a receive takes over the variant it finds. The same A-type device is refused by
// a receive on a fixed port, which DeviceRefuses checks.
TEST_F(CliTransfer, receiveWithDetection_adoptsTheVariantOfTheDevice)
{
    DeviceSettings aType = SendableSettings(model::AType);
    aType.strMessage(2) = QStringLiteral("ﾄﾋﾞﾗｶﾞｱｲﾀ");
    const DeviceSettings shown = WindowRecordOf(WriteSettings(folder, QStringLiteral("a.ini"), aType));
    // Makes sure that the normalisation left the message as it was, so the comparison after the
    // receive is about the transfer alone.
    ASSERT_EQ(shown.strMessage(2), aType.strMessage(2));
    const QByteArray image = WizardImageOf(shown);
    // The simulator is an A-type device whose memory already holds the image, so no send is needed
    // before the receive.
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--model"), QStringLiteral("A"),
                    QStringLiteral("--memory"), memoryFileWith(folder, image)});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString back = folder.filePath(QStringLiteral("back.ini"));

    const ToolResult received = RunTool(folder, {QStringLiteral("receive"), back, QStringLiteral("--auto")});
    ASSERT_EQ(received.status, 0) << received.err.toStdString();
    EXPECT_TRUE(received.err.contains(QStringLiteral("Corvane 7A の設定を")));
    const DeviceSettings readBack = WindowRecordOf(back);
    EXPECT_EQ(readBack.intModelType, model::AType);
    EXPECT_EQ(readBack.strMessage(2), shown.strMessage(2));
    // The image built from the received file has to equal the one the device was loaded with, from
    // byte 0x20 on.
    EXPECT_EQ(WizardImageOf(readBack).mid(0x20), image.mid(0x20));
}

struct InterruptCase
{
    const char *name;
    QStringList portOptions;
    // How standard output has to end after the interrupt. The tests for a device switched off
    // while waiting use the same struct and leave this empty.
    QStringList lastLines;
};

class CtrlC : public CliTransfer, public ::testing::WithParamInterface<InterruptCase>
{
};

// Interrupts a send that has opened its port but has no answer from the device, then repeats the
// send to show that the port was given back.
TEST_P(CtrlC, whileWaitingForTheDevice_cancelsAndClosesThePort)
{
    SimProcess sim; // switched off: the tool waits for the model code
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    const QStringList send = QStringList{QStringLiteral("send"), path} + GetParam().portOptions;

    ToolProcess tool(folder, send);
    // The signal goes out once this line has appeared. Sent earlier, it could reach the tool
    // before it waits for the device, and another path would be tested.
    ASSERT_TRUE(tool.waitForText(QStringLiteral("受信：機種ｺｰﾄﾞ待ち")));
    tool.interrupt();
    const ToolResult result = tool.finish();
    ASSERT_TRUE(result.finished) << "the tool ends by itself, not by the signal";
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("転送を中止しました。")));
    const QStringList log = result.outLines();
    // Takes as many lines from the end as the case expects: three for the fixed port, one for
    // detection.
    EXPECT_EQ(log.mid(log.size() - GetParam().lastLines.size()), GetParam().lastLines);
    EXPECT_EQ(textfile::readLines(folder.filePath(QStringLiteral("転送LOG.TXT"))), log);
    EXPECT_EQ(sim.blocksWritten(), 0);

    // The port is free again: the next send reaches the device once it is switched on.
    ASSERT_TRUE(sim.command(QStringLiteral("on")).startsWith(QLatin1String("OK")));
    // The same arguments have to succeed now, which they could not if the interrupted run had left
    // the port or the device in use.
    EXPECT_EQ(RunTool(folder, send).status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, CtrlC,
    ::testing::Values(
        InterruptCase{"fixedPort",
                      {QStringLiteral("--port"), kPortText},
                      {QStringLiteral("受信：機種ｺｰﾄﾞ待ち"), QStringLiteral("ポートクローズ：3"),
                       QStringLiteral("ポートクローズ：成功")}},
        // Detection has chosen no port yet; every port it opened is closed quietly.
        InterruptCase{"detection", {QStringLiteral("--auto")}, {QStringLiteral("受信：機種ｺｰﾄﾞ待ち")}}),
    named::CaseName());

// Feeds the monitor whole lines, a line in two pieces, an empty line and codes without a
// description, then compares standard output and SYSTEM.LOG with one expected list.
TEST_F(CliTransfer, monitor_printsEachEventLineWithItsDescriptionAndLogsIt)
{
    SimProcess sim;
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);

    ToolProcess tool(folder, {QStringLiteral("monitor")});
    ASSERT_TRUE(tool.waitForText(QStringLiteral("通信ポート監視中")));
    // Seven commands make six lines. "send !A" and "send 7\r" are two halves of one line and have
    // to come out as a second "!A7". "event" alone gives an empty line. "!A70" begins like "!A7"
    // but gets no description, so a code has to match as a whole.
    for (const QString &command :
         {QStringLiteral("event !A7"), QStringLiteral("send !A"), QStringLiteral("send 7\\r"),
          QStringLiteral("event"), QStringLiteral("event !E2"), QStringLiteral("event !A70"),
          QStringLiteral("event 12345")})
        ASSERT_TRUE(sim.command(command).startsWith(QLatin1String("OK"))) << command.toStdString();
    // Waiting for the last event with its newline means that the lines before it have been printed
    // too, so the interrupt cuts none off.
    ASSERT_TRUE(tool.waitForText(QStringLiteral("12345\n")));
    tool.interrupt();
    const ToolResult result = tool.finish();

    ASSERT_TRUE(result.finished);
    // Ctrl+C is the usual way to end a monitor and gives 0, whereas it gives 1 when it stops a
    // transfer.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.contains(QStringLiteral("COM3オープン中")));
    const QStringList shown = {
        QStringLiteral("!A7 通話中ON"), QStringLiteral("!A7 通話中ON"), QString(),
        QStringLiteral("!E2 料金通知"), QStringLiteral("!A70"),         QStringLiteral("12345")};
    EXPECT_EQ(result.outLines(), shown);

    // A log that cannot be read becomes an empty list, which fails at the size check below.
    const QStringList logged = textfile::readLines(GetSysLogPath()).value_or(QStringList{});
    ASSERT_GE(logged.size(), shown.size());
    // Just the newest entries are compared, as the log may hold others from before the events.
    const QStringList lastLogged = logged.mid(logged.size() - shown.size());
    // The time stamp takes 20 characters: 10 for the date, a blank, 8 for the time and another
    // blank. What follows has to be the line as it was shown.
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_EQ(lastLogged[i].mid(20), shown[i]) << "after \"yyyy/mm/dd hh:mm:ss \"";
}

// The memory claims a length no settings can have. The receive has to notice that and save no
// file, although the device itself answers normally.
TEST_F(CliTransfer, receive_fromADeviceWithATooShortImage_failsAndSavesNothing)
{
    QByteArray memory(eeprom::kMaxLength, '\0');
    // 0x40 is 64, the number of bytes the message below has to name.
    memory[0x20] = 0x40;
    folder.writeBytes(QStringLiteral("short.bin"), memory);
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--memory"),
                    folder.filePath(QStringLiteral("short.bin"))});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString back = folder.filePath(QStringLiteral("back.ini"));

    const ToolResult result =
        RunTool(folder, {QStringLiteral("receive"), back, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(
        result.err.contains(QStringLiteral("本体の設定データの長さ（64 バイト）が正しくありません。")))
        << result.err.toStdString();
    EXPECT_FALSE(FileExists(back));
}

// A log that cannot be written must not stop a transfer: the settings still reach the device, and
// the trouble is noted in SYSTEM.LOG.
TEST_F(CliTransfer, send_withAnUnwritableTransferLog_finishesAndReportsItOnce)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    // A folder with the log's name keeps the tool from opening a file there, and this works for
    // root too, where missing permissions would not.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("転送LOG.TXT")));
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    const ToolResult result =
        RunTool(folder, {QStringLiteral("send"), path, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_GT(sim.blocksWritten(), 0);
    const QStringList logged = textfile::readLines(GetSysLogPath()).value_or(QStringList{});
    // The transfer produces many log lines, yet a single entry is expected: the failure is
    // recorded once, not for each line.
    ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("frmDontShow."))) << logged[0].toStdString();
}

// A transfer log that is a pipe or a link to a device is not the program's to replace: it stays
// as it is, and the send says once that its log could not be kept.
class SpecialTransferLog : public CliTransfer, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(SpecialTransferLog, isLeftAsItIsAndReportedOnce)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString log = folder.filePath(QStringLiteral("転送LOG.TXT"));
    // Converted to QByteArray because comparing two char pointers would compare addresses, not
    // text.
    const bool fifo = QByteArray(GetParam()) == "fifo";
    // Opening a pipe for writing can block while nobody reads it, so this case also fails, by
    // running out of time, if the tool waits on the pipe.
    if (fifo)
        ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    else
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), log));
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    const ToolResult result = RunTool(folder, {QStringLiteral("send"), path, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_GT(sim.blocksWritten(), 0);
    const QFileInfo after(log);
    if (fifo) {
        struct stat st{};
        // lstat looks at the entry itself. That the name still exists is not enough, as a regular
        // file could have taken the pipe's place.
        ASSERT_EQ(::lstat(QFile::encodeName(log).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";
    } else {
        // A link that was replaced by a regular file would have no target here.
        EXPECT_EQ(after.symLinkTarget(), QStringLiteral("/dev/null"));
    }
    const QStringList logged = textfile::readLines(GetSysLogPath()).value_or(QStringList{});
    ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("通常のファイルではありません"))) << logged[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Logs, SpecialTransferLog, ::testing::Values("fifo", "linkToDevNull"));

// The monitor's record is SYSTEM.LOG: a monitor that could not keep its lines says so by its status.
TEST_F(CliTransfer, monitor_thatCouldNotLogEndsWithAFailure)
{
    SimProcess sim;
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    // A folder with this name makes writing the log fail from the first line on.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SYSTEM.LOG")));
    ToolProcess tool(folder, {QStringLiteral("monitor")});
    ASSERT_TRUE(tool.waitForText(QStringLiteral("通信ポート監視中")));
    ASSERT_TRUE(sim.command(QStringLiteral("event !A7")).startsWith(QLatin1String("OK")));
    // The event still has to be shown. Waiting for it also makes sure that the monitor had
    // something to log before it is interrupted.
    ASSERT_TRUE(tool.waitForText(QStringLiteral("!A7")));
    tool.interrupt();
    const ToolResult result = tool.finish();
    ASSERT_TRUE(result.finished);
    // A monitor interrupted in the same way ends with 0 when its lines were logged.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("SYSTEM.LOG に記録できませんでした"))) << result.err.toStdString();
}

// Takes the monitor through a lost line and back: an event, the device off, the device on, a
// second event, all within one run of the tool.
TEST_F(CliTransfer, monitor_waitsForTheDeviceAfterItHangsUpAndTakesItUpAgain)
{
    SimProcess sim;
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);

    ToolProcess tool(folder, {QStringLiteral("monitor"), QStringLiteral("--port"), kPortText});
    // Each step waits for the effect of the one before. An event sent before the line was open
    // again could get lost, and the test would then fail by chance.
    ASSERT_TRUE(tool.waitForText(QStringLiteral("COM3オープン中")));
    ASSERT_TRUE(sim.command(QStringLiteral("event !A7")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(tool.waitForText(QStringLiteral("!A7 通話中ON\n")));
    ASSERT_TRUE(sim.command(QStringLiteral("off")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(tool.waitForText(QStringLiteral("COM3の接続が切れました。")));
    ASSERT_TRUE(sim.command(QStringLiteral("on")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(tool.waitForText(QStringLiteral("COM3の接続が戻りました。")));
    ASSERT_TRUE(sim.command(QStringLiteral("event !E2")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(tool.waitForText(QStringLiteral("!E2 料金通知\n")));
    tool.interrupt();
    const ToolResult result = tool.finish();

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0);
    // The monitor goes on trying while the device is away, but the loss is to be told once and not
    // at each attempt.
    EXPECT_EQ(result.err.count(QStringLiteral("接続が切れました")), 1);
    // Switched on, the device may announce itself ("C1F") once the port is open again; that
    // line is shown as received.
    QStringList events = result.outLines();
    events.removeAll(QStringLiteral("C1F"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("!A7 通話中ON"), QStringLiteral("!E2 料金通知")}));
    const QStringList logged = textfile::readLines(GetSysLogPath()).value_or(QStringList{});
    // SYSTEM.LOG gets the loss and the return too, once each, next to the events.
    EXPECT_EQ(logged.filter(QStringLiteral("COM3の接続が切れました。")).size(), 1);
    EXPECT_EQ(logged.filter(QStringLiteral("COM3の接続が戻りました。")).size(), 1);
}

// ---- Transfers that end early: a line that goes down, a signal, a reader that goes away ----

namespace {

const QString kLineLost = QStringLiteral("本体との接続が切れました。");
const QString kIncomplete = QStringLiteral("本体には新しい設定の一部だけが書き込まれています。");

// Gives an empty list when the log cannot be read, so a check for a line fails with an ordinary
// message.
QStringList transferLog(const TestFolder &folder)
{
    return textfile::readLines(folder.filePath(QStringLiteral("転送LOG.TXT"))).value_or(QStringList{});
}

// Counts the blocks of 32 bytes behind the first 0x20 bytes, rounding up so that a part block
// counts as one. An image of 100 bytes leaves 68, and (68 + 31) / 32 gives 3.
int imageBlocks(const QByteArray &image)
{
    return static_cast<int>((image.size() - 0x20 + 31) / 32);
}

struct LineLostCase
{
    const char *name;
    QString command;
    // Sent to the simulator before the tool starts. It sets the point at which the device hangs
    // up.
    QString fault;
};

class LineLostDuring : public CliTransfer, public ::testing::WithParamInterface<LineLostCase>
{
};

} // namespace

// Cuts the line at different points of send, receive and verify. Each time the user has to see the
// reason on standard error and find it in the transfer log.
TEST_P(LineLostDuring, saysWhyOnStandardErrorAndInTheTransferLog)
{
    // The device holds settings other than the file's: a read has blocks to read, and a write
    // keeps them before it writes.
    DeviceSettings held = SendableSettings(model::FType);
    // One other phone number is enough to make the device's settings differ from the file that is
    // sent or verified.
    held.strTelNum(1) = QStringLiteral("0459876543");
    const QByteArray memory =
        WizardImageOf(WindowRecordOf(WriteSettings(folder, QStringLiteral("held.ini"), held)));
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--memory"), memoryFileWith(folder, memory)});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    ASSERT_TRUE(sim.command(GetParam().fault).startsWith(QLatin1String("OK")));
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    const QString back = folder.filePath(QStringLiteral("back.ini"));

    // Only receive is given a file to create; send and verify work with the settings file.
    const QString target = GetParam().command == QLatin1String("receive") ? back : path;
    const ToolResult result =
        RunTool(folder, {GetParam().command, target, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(kLineLost)) << result.err.toStdString();
    EXPECT_TRUE(transferLog(folder).contains(QStringLiteral("エラー：接続断")))
        << transferLog(folder).join(u'\n').toStdString();
    // A receive that was cut off must not leave a file with part of the settings.
    EXPECT_FALSE(FileExists(back));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LineLostDuring,
    ::testing::Values(
        LineLostCase{"sendWhileReadingTheDevice", QStringLiteral("send"),
                     QStringLiteral("fault hangup-after 3")},
        // The previous settings have been kept by then: their line must not be all.
        LineLostCase{"sendAtTheFirstWriteAfterTheBackup", QStringLiteral("send"),
                     QStringLiteral("fault hangup-after-writes 0")},
        LineLostCase{"receive", QStringLiteral("receive"), QStringLiteral("fault hangup-after 3")},
        LineLostCase{"verify", QStringLiteral("verify"), QStringLiteral("fault hangup-after 2")}),
    named::CaseName());

// Shares InterruptCase with CtrlC but uses just its name and port options.
class SwitchedOffWhileWaiting : public CliTransfer, public ::testing::WithParamInterface<InterruptCase>
{
};

// The counterpart of CtrlC: the line ends the wait instead of the user, and the message has to
// name the lost connection, not a cancelled transfer.
TEST_P(SwitchedOffWhileWaiting, endsTheTransferAndSaysWhy)
{
    SimProcess sim; // switched off: the tool waits for the model code
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    ToolProcess tool(folder, QStringList{QStringLiteral("send"), path} + GetParam().portOptions);
    // This line shows that the port is open and the tool is waiting. Switching the device off
    // before that would test a failed opening instead.
    ASSERT_TRUE(tool.waitForText(QStringLiteral("受信：機種ｺｰﾄﾞ待ち")));
    ASSERT_TRUE(sim.command(QStringLiteral("off")).startsWith(QLatin1String("OK")));
    const ToolResult result = tool.finish();
    ASSERT_TRUE(result.finished) << "the tool ends by itself";
    EXPECT_EQ(result.status, 1);
    // Both port options have to lead to the same reason, even though detection has not settled on
    // a port by then.
    EXPECT_TRUE(result.err.contains(kLineLost)) << result.err.toStdString();
    EXPECT_TRUE(result.outLines().contains(QStringLiteral("エラー：接続断"))) << result.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ports, SwitchedOffWhileWaiting,
    ::testing::Values(InterruptCase{"fixedPort", {QStringLiteral("--port"), kPortText}, {}},
                      InterruptCase{"detection", {QStringLiteral("--auto")}, {}}),
    named::CaseName());

// Losing standard output in the middle of a send must not stop it, as that would leave the device
// with part of the settings.
TEST_F(CliTransfer, sendIntoAReaderThatGoesAway_writesTheWholeSettingsAndSaysSoOnce)
{
    // At the line's speed the reader is gone long before the transfer ends.
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--pace")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    const QByteArray image = WizardImageOf(WindowRecordOf(path));

    // head ends after one byte, so later writes of the tool go into a pipe that nobody reads.
    const ToolResult result =
        RunToolIntoHead(folder, {QStringLiteral("send"), path, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0) << "128 + 13 is death by SIGPIPE\n" << result.err.toStdString();
    // Many log lines follow the first failed write, but the failure is to be told once.
    EXPECT_EQ(result.err.count(QStringLiteral("標準出力に書き込めませんでした")), 1)
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("設定内容の転送が終了しました。")));
    EXPECT_EQ(sim.memory().mid(0x20, image.size() - 0x20), image.mid(0x20));
    // The log file has to reach its last line although standard output was lost on the way.
    EXPECT_EQ(transferLog(folder).mid(transferLog(folder).size() - 1),
              QStringList{QStringLiteral("ポートクローズ：成功")});
}

// A hang-up during a write has to end like Ctrl+C does, with the port closed and the logs written,
// and the user has to learn that the device holds part of the settings.
TEST_F(CliTransfer, hangUpInTheMiddleOfAWrite_takesTheCancelPathAndSaysWhatTheDeviceHolds)
{
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--pace")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    // The number of blocks a complete send would write, used as the upper limit at the end.
    const int blocks = imageBlocks(WizardImageOf(WindowRecordOf(path)));

    ToolProcess tool(folder, {QStringLiteral("send"), path, QStringLiteral("--port"), kPortText});
    // The first successful check of a written block. From here on at least one block is in the
    // device, and at the paced speed others are still to come.
    ASSERT_TRUE(tool.waitForText(QStringLiteral("照合：正常")));
    // As a closing terminal does: once from the kernel, once more from the shell.
    tool.sendSignal(SIGHUP);
    // The second signal arrives while the first may still be dealt with; it must not kill the tool
    // before it has closed the port.
    tool.sendSignal(SIGHUP);
    const ToolResult result = tool.finish();
    ASSERT_TRUE(result.finished) << "the tool ends by itself, not by the signal";
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(kIncomplete)) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("転送を中止しました。")));
    EXPECT_TRUE(transferLog(folder).contains(QStringLiteral("エラー：書き込み途中で終了")));
    EXPECT_TRUE(transferLog(folder).contains(QStringLiteral("ポートクローズ：成功")));
    EXPECT_GE(sim.blocksWritten(), 1);
    // With the check above, this places the stop between the first block and the last. A send that
    // had finished anyway would fail here.
    EXPECT_LT(sim.blocksWritten(), blocks) << "the signal came in the middle of the write";
}

// Detection accepts a device of either variant, so verify has to compare the variants too and must
// not report "same" because the shared keys agree.
TEST_F(CliTransfer, verifyWithDetection_findsADeviceOfTheOtherVariantNeverTheSame)
{
    // The A-type device holds the same settings as the F-type file, as far as they share keys.
    const DeviceSettings aType =
        WindowRecordOf(WriteSettings(folder, QStringLiteral("a.ini"), SendableSettings(model::AType)));
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--model"), QStringLiteral("A"),
                    QStringLiteral("--memory"), memoryFileWith(folder, WizardImageOf(aType))});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    const ToolResult result = RunTool(folder, {QStringLiteral("verify"), path, QStringLiteral("--auto")});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(result.err.contains(QStringLiteral("同じです"))) << result.err.toStdString();
    // Chaining the two filters keeps the lines that name both variants. There has to be exactly
    // one, which tells the user what was found and what the file is for.
    const QStringList named =
        result.err.split(u'\n').filter(QStringLiteral("Corvane 7A")).filter(QStringLiteral("Corvane 7F"));
    EXPECT_EQ(named.size(), 1) << result.err.toStdString();
}

namespace {

struct EmptyFileCase
{
    const char *name;
    // Written to the file as they stand, so a case can hold bytes that are not UTF-8.
    QByteArray bytes;
};

class SettingsFileWithoutSettings
    : public CliTransfer,
      public ::testing::WithParamInterface<std::tuple<EmptyFileCase, const char *>>
{
};

} // namespace

// A file without a single setting must not pass for a file of default values: send would write
// those to the device, and verify would compare against them.
TEST_P(SettingsFileWithoutSettings, isRefusedBeforeThePortIsOpened)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    folder.writeBytes(QStringLiteral("empty.ini"), std::get<0>(GetParam()).bytes);
    const QString path = folder.filePath(QStringLiteral("empty.ini"));

    const ToolResult result = RunTool(
        folder, {QString::fromLatin1(std::get<1>(GetParam())), path, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(path + QStringLiteral(" には設定が入っていません")))
        << result.err.toStdString();
    // A transfer prints its log on standard output, so no output at all means that it was never
    // begun.
    EXPECT_TRUE(result.out.isEmpty()) << "no port was opened: " << result.out.toStdString();
    EXPECT_EQ(sim.blocksWritten(), 0);
}

// The cases come closer to a real file step by step: no bytes, blank lines, a section without
// keys, and a section with a key the record does not know. Each runs with send and with verify,
// which makes eight tests.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileWithoutSettings,
    ::testing::Combine(
        ::testing::Values(EmptyFileCase{"empty", {}}, EmptyFileCase{"blankLines", "\r\n  \r\n"},
                          EmptyFileCase{"sectionAlone", "[\x90\xdd\x92\xe8]\r\n"},
                          EmptyFileCase{"noKeyOfTheRecord", "[\x90\xdd\x92\xe8]\r\nfoo=1\r\n"}),
        ::testing::Values("send", "verify")),
    [](const auto &info) {
        // Joins both parts of the parameter, as in "blankLines_verify", so that the names stay
        // unique.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    });

namespace {

// The target is a function because the cases are built before a test has its folder; the path can
// be made only once the test runs.
struct TargetFolderCase
{
    const char *name;
    // The target's path, given the test's folder.
    std::function<QString(const TestFolder &)> target;
    // The beginning of the message; the test appends the path of the folder that was refused.
    QString message;
};

class ReceiveInto : public CliTransfer, public ::testing::WithParamInterface<TargetFolderCase>
{
};

} // namespace

TEST_P(ReceiveInto, aFolderThatCannotTakeTheFileIsRefusedBeforeTheDeviceIsRead)
{
    const QString held = WriteSettings(folder, QStringLiteral("held.ini"), SendableSettings(model::FType));
    // The device holds settings that could be received, so the refusal can come only from the
    // target folder and not from an empty device.
    SimProcess sim({QStringLiteral("--auto-on"), QStringLiteral("--memory"),
                    memoryFileWith(folder, WizardImageOf(WindowRecordOf(held)))});
    ASSERT_TRUE(sim.isReady());
    plugIn(sim);
    const QString target = GetParam().target(folder);

    const ToolResult result =
        RunTool(folder, {QStringLiteral("receive"), target, QStringLiteral("--port"), kPortText});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 1);
    // absolutePath drops the file name. For "held.ini/back.ini" the message therefore has to end
    // with the path of held.ini, the file that stands where a folder is needed.
    EXPECT_TRUE(result.err.contains(GetParam().message + QFileInfo(target).absolutePath()))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty()) << "the device was read: " << result.out.toStdString();
}

// The case aFile relies on held.ini, which the test writes before it asks for the target. In
// missing, the folder "gone" is never made.
INSTANTIATE_TEST_SUITE_P(
    Folders, ReceiveInto,
    ::testing::Values(
        TargetFolderCase{"missing",
                         [](const TestFolder &f) { return f.filePath(QStringLiteral("gone/back.ini")); },
                         QStringLiteral("設定ファイルを保存するフォルダがありません: ")},
        TargetFolderCase{"aFile",
                         [](const TestFolder &f) { return f.filePath(QStringLiteral("held.ini/back.ini")); },
                         QStringLiteral("設定ファイルの保存先がフォルダではありません: ")},
        // A folder that takes no new file whoever asks, root included.
        TargetFolderCase{"refusingNewFiles",
                         [](const TestFolder &) { return QStringLiteral("/proc/back.ini"); },
                         QStringLiteral("設定ファイルを保存するフォルダに書き込めません: ")}),
    named::CaseName());
