// cv7f-tool batch as a process against several device simulators at once, one per
// pseudo-terminal.
#include "CliTestSupport.h"

#include "EepromImage.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "ProgramFolder.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "SmallDisk.h"

#include <csignal>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// Splits a report into its rows and checks its frame on the way: the three bytes of the UTF-8 mark
// in front and a CRLF after the last row. "a\r\nb\r\n" splits into a, b and an empty piece, and
// that last piece is dropped.
QStringList csvRows(const QByteArray &bytes)
{
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList rows = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(rows.last(), QString());
    rows.removeLast();
    return rows;
}

// Gives each test a prepared program folder with two settings files, so that the tests themselves
// only write a plan and start simulators.
class BatchCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProgramFolder(folder);
        // Differs from the first file in the telephone number and strSikibetu, so that a device's
        // memory tells which of the two files it received.
        DeviceSettings second = SendableSettings(model::FType);
        second.strTelNum(1) = QStringLiteral("0687654321");
        second.strSikibetu = QStringLiteral("ｵｵｻｶ");
        fileA = WriteSettings(folder, QStringLiteral("tokyo.ini"), SendableSettings(model::FType));
        fileB = WriteSettings(folder, QStringLiteral("osaka.ini"), second);
    }

    // Writes plan.txt into the folder that also holds the settings files, which is why a plan line
    // can name them without a path.
    void writePlan(const QStringList &lines)
    {
        ASSERT_TRUE(textfile::writeLines(folder.filePath(QStringLiteral("plan.txt")), lines));
    }

    TestFolder folder;
    // The paths of the two settings files, in the form the report is expected to give them in
    // column 6.
    QString fileA;
    QString fileB;
};

// Two devices succeed and three fail, each in its own way: a mismatch on verifying, a line that
// hangs up, and a device of another model. The simulators' memory, the report, both output streams
// and the logs are then compared with each other.
TEST_F(BatchCommand, fiveDevicesAtOnce_eachEndsOnItsOwnAndTheReportSaysWhatEachHolds)
{
    std::vector<std::unique_ptr<SimProcess>> sims;
    // One entry for each simulator; only the fifth is started as another model than the one the
    // settings files are made for.
    const QList<QStringList> simArgs{{}, {}, {}, {}, {QStringLiteral("--model"), QStringLiteral("A")}};
    for (const QStringList &extra : simArgs) {
        sims.push_back(std::make_unique<SimProcess>(QStringList{QStringLiteral("--auto-on")} + extra));
        ASSERT_TRUE(sims.back()->isReady());
    }
    // The faults are set before the tool starts, so that they are in place at the first write.
    ASSERT_TRUE(sims[2]->command(QStringLiteral("fault verify-mismatch")).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(
        sims[3]->command(QStringLiteral("fault hangup-after-writes 1")).startsWith(QLatin1String("OK")));
    MapPorts({{1, sims[0]->linkPath()}, {2, sims[1]->linkPath()}});
    // Two by their port, three by their device path; the files relative to the plan.
    writePlan({QStringLiteral("# depot"), QStringLiteral("COM1 tokyo.ini"), QStringLiteral("2\tosaka.ini"),
               sims[2]->linkPath() + QStringLiteral(" tokyo.ini"),
               sims[3]->linkPath() + QStringLiteral(" \"osaka.ini\""), QString(),
               sims[4]->linkPath() + QStringLiteral(" ./tokyo.ini")});
    const QString report = folder.filePath(QStringLiteral("report.csv"));

    const ToolResult result =
        RunTool(folder, {QStringLiteral("batch"), folder.filePath(QStringLiteral("plan.txt")),
                         QStringLiteral("--report"), report});
    ASSERT_TRUE(result.finished);
    // Status 1 means that the run took place and devices failed, here 3 of 5; a run refused
    // beforehand ends with 3.
    EXPECT_EQ(result.status, 1) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("5 台中 3 台"))) << result.err.toStdString();

    // The expected bytes are worked out from the settings files, independently of what the tool
    // reports.
    const QByteArray imageA = WizardImageOf(WindowRecordOf(fileA));
    const QByteArray imageB = WizardImageOf(WindowRecordOf(fileB));
    // With equal images the two memory checks below could not notice files sent to the wrong
    // devices.
    ASSERT_NE(imageA, imageB);
    // Both sides leave out the bytes below 0x20, so the length compared is the image's size less
    // 0x20.
    EXPECT_EQ(sims[0]->memory().mid(0x20, imageA.size() - 0x20), imageA.mid(0x20));
    EXPECT_EQ(sims[1]->memory().mid(0x20, imageB.size() - 0x20), imageB.mid(0x20));
    EXPECT_EQ(sims[4]->blocksWritten(), 0) << "the other variant is never written";

    const QStringList rows = csvRows(folder.readBytes(QStringLiteral("report.csv")));
    // The heading and five devices; the plan's comment line and its empty line give no row.
    ASSERT_EQ(rows.size(), 6) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("開始時刻,ポート,")));
    // Columns count from 0. The row is cut at every comma without regard to quotes, and value()
    // gives an empty string for a column that is not there.
    const auto field = [&](int row, int column) { return rows[row].split(QLatin1Char(',')).value(column); };
    EXPECT_EQ(field(1, 1), QStringLiteral("COM1"));
    EXPECT_EQ(field(1, 2), sims[0]->linkPath());
    EXPECT_EQ(field(1, 4), QStringLiteral("Ｆタイプ"));
    EXPECT_EQ(field(1, 5), QStringLiteral("1.23"));
    EXPECT_EQ(field(1, 6), fileA);
    EXPECT_EQ(field(1, 7), QStringLiteral("書き込み完了"));
    EXPECT_GT(field(1, 8).toInt(), 0);
    // The port stands in the report as the plan wrote it, "COM1" in the first row and a bare "2"
    // in this one.
    EXPECT_EQ(field(2, 1), QStringLiteral("2"));
    EXPECT_EQ(field(2, 7), QStringLiteral("書き込み完了"));
    EXPECT_EQ(field(2, 6), fileB);
    EXPECT_TRUE(field(3, 7).startsWith(QStringLiteral("失敗：アドレス"))) << field(3, 7).toStdString();
    EXPECT_TRUE(field(3, 7).contains(QStringLiteral("照合で一致しませんでした")));
    // Column 8 counts blocks: the block whose check failed is included, and the send stops there.
    EXPECT_EQ(field(3, 8), QStringLiteral("1"));
    EXPECT_TRUE(field(4, 7).startsWith(QStringLiteral("失敗：本体との接続が切れました。")))
        << field(4, 7).toStdString();
    EXPECT_TRUE(field(4, 7).contains(QStringLiteral("書き込み途中"))) << "the half-written device says so";
    EXPECT_EQ(field(4, 8), QStringLiteral("1"));
    EXPECT_TRUE(field(5, 7).startsWith(QStringLiteral("失敗：")));
    EXPECT_TRUE(field(5, 7).contains(QStringLiteral("7A"))) << field(5, 7).toStdString();
    // This device was turned down before the first write, so unlike the fourth it must not be
    // called half written.
    EXPECT_FALSE(field(5, 7).contains(QStringLiteral("書き込み途中")));

    // The summary table on standard output, a row per device: into a pipe tab-separated and
    // whole, however long; the devices' lines on standard error without a control character.
    ASSERT_EQ(result.outLines().size(), 5) << result.out.toStdString();
    EXPECT_TRUE(result.outLines()[0].startsWith(QStringLiteral("COM1\ttokyo.ini\t書き込み完了\t")))
        << result.outLines()[0].toStdString();
    EXPECT_EQ(result.outLines()[0].split(QLatin1Char('\t')).value(3),
              field(1, 8) + QStringLiteral(" ブロック"));
    // Compared with the whole text of the report, so a reason cut short in the table would show.
    EXPECT_EQ(result.outLines()[2].split(QLatin1Char('\t')).value(2), field(3, 7));
    EXPECT_FALSE(result.err.contains(QLatin1Char('\x1b')));
    // Each device's transfer log beside the report; the wizard's stays untouched.
    for (int i = 1; i <= 5; ++i) {
        // The number is padded to two digits, so device 3 is looked up as report-03-*.txt; the
        // star covers the port's part of the name.
        const QStringList logFiles =
            QDir(folder.path())
                .entryList({QStringLiteral("report-%1-*.txt").arg(i, 2, 10, QLatin1Char('0'))});
        ASSERT_EQ(logFiles.size(), 1) << i;
        const auto log = textfile::readLines(folder.filePath(logFiles[0]));
        ASSERT_TRUE(log && !log->isEmpty());
        EXPECT_TRUE(log->first().startsWith(QStringLiteral("日時："))) << i;
        // Expected of the failed devices too: their ports are closed as well, and that is the last
        // thing logged.
        EXPECT_EQ(log->last(), QStringLiteral("ポートクローズ：成功")) << i;
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("転送LOG.TXT"))));
}

// A plan that must be refused, with the place and the reason the message has to give.
struct RefusedPlanCase
{
    // Names the gtest instance and also picks the plan in the test's body, where a name other than
    // "duplicate" gets the missing-file plan.
    const char *name;
    // The line of plan.txt at fault, counted from 1.
    int line;
    const char *why;
};

class RefusedPlan : public BatchCommand, public ::testing::WithParamInterface<RefusedPlanCase>
{
};

// The first line of both plans is in order, so a tool that began sending before it had checked the
// whole plan would be caught by the first simulator.
TEST_P(RefusedPlan, refusesBeforeAnyPortIsOpened)
{
    SimProcess first({QStringLiteral("--auto-on")});
    SimProcess second({QStringLiteral("--auto-on")});
    ASSERT_TRUE(first.isReady() && second.isReady());
    MapPorts({{1, first.linkPath()}});
    const QString name = QString::fromUtf8(GetParam().name);
    // The duplicate can be found only by comparing what the names lead to, since COM1 and the link
    // path differ as text.
    if (name == QLatin1String("duplicate"))
        // COM1 is the first simulator's link: the same device under two names.
        writePlan({QStringLiteral("COM1 tokyo.ini"), second.linkPath() + QStringLiteral(" osaka.ini"),
                   first.linkPath() + QStringLiteral(" osaka.ini")});
    else
        writePlan({QStringLiteral("COM1 tokyo.ini"), second.linkPath() + QStringLiteral(" nagoya.ini")});

    const ToolResult result =
        RunTool(folder, {QStringLiteral("batch"), folder.filePath(QStringLiteral("plan.txt"))});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 3);
    EXPECT_TRUE(result.err.contains(QStringLiteral("%1 行目").arg(GetParam().line)))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(GetParam().why))) << result.err.toStdString();
    EXPECT_EQ(first.blocksWritten(), 0);
    EXPECT_EQ(second.blocksWritten(), 0);
    // Catches what the block counts cannot: a port that was opened and closed again without a
    // write.
    EXPECT_TRUE(first.command(QStringLiteral("status")).contains(QStringLiteral("power=off")))
        << "a device is switched on only by a port opened";
    // A run without --report keeps its report in a folder under batches, so a refused run must not
    // have made even that.
    EXPECT_FALSE(QFileInfo::exists(QDir(WritableFolder()).filePath(QStringLiteral("batches"))));
}

INSTANTIATE_TEST_SUITE_P(Plans, RefusedPlan,
                         ::testing::Values(RefusedPlanCase{"duplicate", 3, "1 行目と同じ機器です"},
                                           RefusedPlanCase{"missingFile", 2, "nagoya.ini"}),
                         named::CaseName());

// What --report names is refused before any port is opened when it would replace a file the run
// reads or a file of the user's, or cannot be a report at all: nothing is written anywhere.
struct RefusedReportCase
{
    // Picks the branch that prepares the report's path; a new case needs a branch of its own, or
    // the path stays empty.
    const char *name;
    // 3 for a path that is refused as such, 1 when the disk has no room for the report.
    int status;
    const char *why; // a part of the reason
    // Adds --force, for inputs of the run that must stay refused even with it.
    bool force = false;
};

class RefusedReport : public BatchCommand, public ::testing::WithParamInterface<RefusedReportCase>
{
};

// Prepares the path the case stands for, notes the folder's contents, runs the tool and compares.
// The preparation has to come before the notes are taken, or the test's own files would count as
// left behind.
TEST_P(RefusedReport, refusesBeforeAnyPortIsOpenedAndReplacesNothing)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    MapPorts({{1, sim.linkPath()}});
    writePlan({QStringLiteral("COM1 tokyo.ini")});
    const QString name = QString::fromUtf8(GetParam().name);
    const QString plan = folder.filePath(QStringLiteral("plan.txt"));
    // Declared outside the branches so that the small file system stays mounted until the checks
    // at the end.
    std::unique_ptr<SmallDisk> disk;
    QString report;
    if (name == QLatin1String("settingsFile") || name == QLatin1String("settingsFileForced"))
        report = fileA;
    else if (name == QLatin1String("plan"))
        report = plan;
    else if (name == QLatin1String("defaultCfg"))
        report = folder.filePath(QStringLiteral("DEFAULT.CFG"));
    else if (name == QLatin1String("devNull"))
        report = QStringLiteral("/dev/null");
    else if (name == QLatin1String("fifo")) {
        report = folder.filePath(QStringLiteral("fifo.csv"));
        // Opening a FIFO for writing waits until there is a reader, so the tool has to look at the
        // kind of file first; otherwise it would hang.
        ASSERT_EQ(::mkfifo(QFile::encodeName(report).constData(), 0600), 0);
    } else if (name == QLatin1String("missingFolder"))
        report = folder.filePath(QStringLiteral("no-such-folder/report.csv"));
    else if (name == QLatin1String("existingReport")) {
        report = folder.filePath(QStringLiteral("notes.csv"));
        folder.writeBytes(QStringLiteral("notes.csv"), "the user's notes");
    } else if (name == QLatin1String("existingLog")) {
        // The report's own name is free here. What stands in the way is the log belonging to it,
        // for the plan's first line on COM1.
        report = folder.filePath(QStringLiteral("notes.csv"));
        folder.writeBytes(QStringLiteral("notes-01-COM1.txt"), "the user's notes");
    } else if (name == QLatin1String("lineBreakInName")) {
        report = folder.filePath(QStringLiteral("report\n.csv"));
    } else if (name == QLatin1String("fullDisk")) {
        disk = std::make_unique<SmallDisk>();
        // The mount needs root, so this case is skipped rather than failed where there is none.
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
        // Filled before the tool starts, so that the report cannot get its first block.
        disk->fill();
        report = disk->filePath(QStringLiteral("report.csv"));
    }
    // isFile() is false for the device, the FIFO and paths that do not exist; reading the FIFO
    // here would block the test itself.
    const QByteArray before = QFileInfo(report).isFile() ? folder.readBytes(QFileInfo(report).fileName()) : QByteArray();
    const QByteArray planBefore = folder.readBytes(QStringLiteral("plan.txt"));
    const QByteArray settingsBefore = folder.readBytes(QStringLiteral("tokyo.ini"));
    const QByteArray cfgBefore = folder.readBytes(QStringLiteral("DEFAULT.CFG"));
    // Taken after the preparation and before the run, so that whatever the tool adds or removes
    // shows as a difference.
    const QStringList entriesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QStringList args{QStringLiteral("batch"), plan, QStringLiteral("--report"), report};
    if (GetParam().force)
        args << QStringLiteral("--force");
    const ToolResult result = RunTool(folder, args);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, GetParam().status) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(GetParam().why))) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("どの機器にも転送していません。")));
    EXPECT_EQ(sim.blocksWritten(), 0);
    EXPECT_TRUE(sim.command(QStringLiteral("status")).contains(QStringLiteral("power=off")))
        << "no port was opened";
    EXPECT_EQ(folder.readBytes(QStringLiteral("plan.txt")), planBefore);
    EXPECT_EQ(folder.readBytes(QStringLiteral("tokyo.ini")), settingsBefore);
    EXPECT_EQ(folder.readBytes(QStringLiteral("DEFAULT.CFG")), cfgBefore);
    // Only a report inside the test folder can be read back through it by its bare name.
    if (QFileInfo(report).isFile() && QFileInfo(report).absolutePath() == folder.path()) {
        EXPECT_EQ(folder.readBytes(QFileInfo(report).fileName()), before);
    }
    QStringList entriesAfter = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Taken out of both lists, so that the system log may appear during the run without counting
    // as a leftover.
    entriesAfter.removeAll(QStringLiteral("SYSTEM.LOG"));
    QStringList expected = entriesBefore;
    expected.removeAll(QStringLiteral("SYSTEM.LOG"));
    EXPECT_EQ(entriesAfter, expected) << "no report and no transfer log left behind";
    if (disk) {
        // Looks for a report begun on the full disk and not removed again, which the listing of
        // the test folder would not show.
        EXPECT_EQ(QDir(disk->path()).entryList({QStringLiteral("report*")}), QStringList());
    }
}

// The settings file is tried with and without --force, since a file the run reads is refused
// either way; DEFAULT.CFG is tried with it only.
INSTANTIATE_TEST_SUITE_P(
    Reports, RefusedReport,
    ::testing::Values(RefusedReportCase{"settingsFile", 3, "書き込みに使うファイル"},
                      RefusedReportCase{"settingsFileForced", 3, "書き込みに使うファイル", true},
                      RefusedReportCase{"plan", 3, "書き込みに使うファイル"},
                      RefusedReportCase{"defaultCfg", 3, "書き込みに使うファイル", true},
                      RefusedReportCase{"devNull", 3, "通常のファイルではありません"},
                      RefusedReportCase{"fifo", 3, "通常のファイルではありません"},
                      RefusedReportCase{"missingFolder", 3, "報告のフォルダがありません"},
                      RefusedReportCase{"existingReport", 3, "同じ名前のファイルがあります"},
                      RefusedReportCase{"existingLog", 3, "notes-01-COM1.txt"},
                      RefusedReportCase{"lineBreakInName", 3, "改行や制御文字は使えません"},
                      RefusedReportCase{"fullDisk", 1, "ディスクに十分な空き領域がありません"}),
    named::CaseName());

// The same two names in the way as in the refused cases, now both at once and with --force: the
// old contents must move to .bak files before the new ones take their names.
TEST_F(BatchCommand, forceKeepsTheEarlierReportAndLogBesideTheNewOnes)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    MapPorts({{1, sim.linkPath()}});
    writePlan({QStringLiteral("COM1 tokyo.ini")});
    folder.writeBytes(QStringLiteral("notes.csv"), "earlier report");
    folder.writeBytes(QStringLiteral("notes-01-COM1.txt"), "earlier log");
    const ToolResult result =
        RunTool(folder, {QStringLiteral("batch"), folder.filePath(QStringLiteral("plan.txt")), QStringLiteral("--report"),
                         folder.filePath(QStringLiteral("notes.csv")), QStringLiteral("--force")});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(folder.readBytes(QStringLiteral("notes.csv.bak")), "earlier report");
    EXPECT_EQ(folder.readBytes(QStringLiteral("notes-01-COM1.txt.bak")), "earlier log");
    const QStringList rows = csvRows(folder.readBytes(QStringLiteral("notes.csv")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].contains(QStringLiteral("書き込み完了")));
    // The earlier log had no line break, so a CRLF shows that the file was written anew.
    EXPECT_TRUE(folder.readBytes(QStringLiteral("notes-01-COM1.txt")).contains("\r\n"));
}

// Two runs started in the same second never share a folder: the second gets one of its own.
TEST_F(BatchCommand, aRunWithoutReportGetsAFolderNoOtherRunHas)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    MapPorts({{1, sim.linkPath()}});
    writePlan({QStringLiteral("COM1 tokyo.ini")});
    // Another run's folders for every second this run may start in.
    const QDir batches(QDir(WritableFolder()).filePath(QStringLiteral("batches")));
    // mkpath(".") makes the batches folder itself along with its parents, which the mkdir calls
    // below rely on.
    ASSERT_TRUE(batches.mkpath(QStringLiteral(".")));
    const QDateTime now = QDateTime::currentDateTime();
    // 62 folders, from one second before now to 60 after, so the name the run would choose is
    // taken as long as the tool starts within a minute.
    for (int s = -1; s <= 60; ++s) {
        const QString taken = now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        ASSERT_TRUE(batches.mkdir(taken));
        ASSERT_TRUE(textfile::writeLines(batches.filePath(taken + QStringLiteral("/report.csv")), {QStringLiteral("other")}));
    }
    const ToolResult result = RunTool(folder, {QStringLiteral("batch"), folder.filePath(QStringLiteral("plan.txt"))});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    // The pattern matches only the run's own folder: in the names made above six digits follow the
    // hyphen, never a lone 2.
    const QStringList own = batches.entryList({QStringLiteral("*-2")}, QDir::Dirs);
    ASSERT_EQ(own.size(), 1) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(batches.filePath(own[0] + QStringLiteral("/report.csv"))));
    QFile own0(batches.filePath(own[0] + QStringLiteral("/report.csv")));
    ASSERT_TRUE(own0.open(QIODevice::ReadOnly));
    EXPECT_EQ(csvRows(own0.readAll()).size(), 2);
    // This pattern also matches the run's own folder, whose name ends in a digit, so it is left
    // out by name. The others must hold nothing but their one file, which a log written into the
    // wrong folder would break.
    for (const QString &other : batches.entryList({QStringLiteral("*[0-9]")}, QDir::Dirs)) {
        if (other != own[0]) {
            EXPECT_EQ(QDir(batches.filePath(other)).entryList(QDir::Files), QStringList{QStringLiteral("report.csv")})
                << other.toStdString();
        }
    }
}

// The port is mapped to a path where nothing exists. That is no fault of the plan, so the run goes
// ahead, ends with 1 and gives the device a row of its own instead of being refused with 3.
TEST_F(BatchCommand, aDeviceMissingFromItsPortIsReportedAsMissing)
{
    MapPorts({{1, folder.filePath(QStringLiteral("unplugged"))}});
    writePlan({QStringLiteral("COM1 tokyo.ini")});
    const QString report = folder.filePath(QStringLiteral("report.csv"));
    const ToolResult result = RunTool(
        folder, {QStringLiteral("batch"), folder.filePath(QStringLiteral("plan.txt")), QStringLiteral("--report"), report});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 1);
    const QStringList rows = csvRows(folder.readBytes(QStringLiteral("report.csv")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].contains(QStringLiteral("失敗：機器が見つかりません: ") + folder.filePath(QStringLiteral("unplugged"))))
        << rows[1].toStdString();
}

// A batch killed outright cannot cancel its sends: they notice it is gone and cancel themselves,
// each saying in its own log what its device now holds.
TEST_F(BatchCommand, killedOutright_leavesNoSendWritingOn)
{
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (int i = 0; i < 2; ++i) {
        sims.push_back(std::make_unique<SimProcess>(QStringList{QStringLiteral("--auto-on"), QStringLiteral("--pace")}));
        ASSERT_TRUE(sims.back()->isReady());
    }
    MapPorts({{1, sims[0]->linkPath()}, {2, sims[1]->linkPath()}});
    // Twelve messages of 20 characters give each send plenty to write, so that it is still under
    // way when the batch is killed.
    DeviceSettings big = SendableSettings(model::FType);
    for (int i = 1; i <= 12; ++i)
        big.strMessage(i) = QString(20, QChar(0x8B66));
    WriteSettings(folder, QStringLiteral("big.ini"), big);
    writePlan({QStringLiteral("COM1 big.ini"), QStringLiteral("COM2 big.ini")});
    const QString report = folder.filePath(QStringLiteral("report.csv"));
    ToolProcess batch(folder, {QStringLiteral("batch"), folder.filePath(QStringLiteral("plan.txt")),
                               QStringLiteral("--report"), report});
    // Both devices must have stored a block before the kill; with one still untouched, its log
    // could not say that it ended in the middle of writing.
    ASSERT_TRUE(WaitUntil([&] { return sims[0]->blocksWritten() >= 1 && sims[1]->blocksWritten() >= 1; }, 120000));
    batch.sendSignal(SIGKILL);
    batch.finish();

    // The counts below may be taken only once the ports are closed, as a send still running could
    // add a block in between.
    for (auto &sim : sims)
        EXPECT_TRUE(WaitUntil(
            [&] { return sim->command(QStringLiteral("status")).contains(QStringLiteral("port=closed")); }, 5000))
            << "the send closed its port";
    std::vector<int> written;
    for (auto &sim : sims)
        written.push_back(sim->blocksWritten());
    // The condition is never true, so this is a plain pause of 500 ms in which a send that lived
    // on would betray itself by further blocks.
    WaitUntil([] { return false; }, 500);
    for (size_t i = 0; i < sims.size(); ++i)
        EXPECT_EQ(sims[i]->blocksWritten(), written[i]) << "nothing is written after the batch is gone";
    // The report made at the start says no device was written; each log says it was cancelled.
    const QStringList rows = csvRows(folder.readBytes(QStringLiteral("report.csv")));
    ASSERT_EQ(rows.size(), 3);
    for (int r = 1; r <= 2; ++r) {
        // The batch died before it could enter a result, so the rows still hold their first entry,
        // "not recorded", although blocks were written.
        EXPECT_TRUE(rows[r].contains(QStringLiteral("未記録"))) << rows[r].toStdString();
        // arg() replaces both places at once: 2 gives report-02-COM2.txt.
        const QString log = QStringLiteral("report-0%1-COM%1.txt").arg(r);
        const auto lines = textfile::readLines(folder.filePath(log));
        ASSERT_TRUE(lines.has_value()) << log.toStdString();
        EXPECT_TRUE(lines->contains(QStringLiteral("ポートクローズ：成功"))) << log.toStdString();
        // A cancelled send adds this line after closing its port, whereas the logs of a batch that
        // ran to its end stop at the closing.
        EXPECT_EQ(lines->last(), QStringLiteral("エラー：書き込み途中で終了")) << log.toStdString();
    }
}

} // namespace
