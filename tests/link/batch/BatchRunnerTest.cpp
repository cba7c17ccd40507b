// The runner against stand-in sends: small shell programs that say what a send says, so that a
// send's end of each kind can be played without a device.
#include "BatchRunner.h"

#include "LinkTestSupport.h"
#include "TestFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The transfer log's line of a model code received, as the send writes it (code page 932, CR LF).
QByteArray modelCodeLine(const char *code)
{
    // The backslashes are doubled so that the escapes reach the script as text and the shell's
    // printf makes the bytes. The line is appended, which keeps whatever the log already holds.
    return "printf '\\216\\363\\220M\\201F" + QByteArray(code) + "\\r\\n' >> \"$log\"\n";
}

// A send that writes its arguments to args-<port>.txt, then runs the body ($port is its --port,
// $log its --transfer-log).
QString standIn(const TestFolder &folder, const QByteArray &body)
{
    const QString path = folder.filePath(QStringLiteral("send.sh"));
    // The loop remembers the argument before the current one: after "--port 1" it sees 1 with
    // --port before it and sets port to 1. The arguments go beside the script, one to a line,
    // before the body runs, so they are on disk even when the body fails or is killed.
    folder.writeBytes(
        QStringLiteral("send.sh"),
        "#!/bin/sh\nport=; log=; prev=\n"
        "for a in \"$@\"; do [ \"$prev\" = --port ] && port=$a; [ \"$prev\" = --transfer-log ] && log=$a; prev=$a; "
        "done\n"
        "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args-$port.txt\"\n" +
            body);
    // The file is started as a program by its path, which fails without the owner's execute
    // permission.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Fields are built from the port number, so a value seen in an argument or a report row leads back
// to its device: "1" gives COM1, /dev/fake1 and /s/site1.ini. The variant is the same for each
// device, which lets a test tell the file's variant from the one a device answered with.
BatchDevice device(const QString &port)
{
    BatchDevice d;
    d.portText = QStringLiteral("COM") + port;
    d.portArgument = port;
    d.device = QStringLiteral("/dev/fake") + port;
    d.settingsPath = QStringLiteral("/s/site") + port + QStringLiteral(".ini");
    d.variant = QStringLiteral("Ｆタイプ");
    return d;
}

class BatchRunnerTest : public ::testing::Test
{
protected:
    // The logs of the sends take their names and their place from this path, so they land in the
    // test's folder as well.
    QString report() const { return folder.filePath(QStringLiteral("report.csv")); }

    // A runner made in a test body is destroyed before this member, so a report written from the
    // runner's destructor still has its folder.
    TestFolder folder;
};

TEST_F(BatchRunnerTest, eachSendsEndBecomesItsRowAndTheReportHasARowPerDevice)
{
    // Port 1 is written, port 2 dies saying why on standard error, port 3 is left out.
    const QString program = standIn(folder, "if [ \"$port\" = 1 ]; then\n" + modelCodeLine("C1F") +
                                            "  printf '@cv7f\\tprogress\\t100\\n@cv7f\\tblocks\\t3\\n'\n"
                                            "  printf '@cv7f\\tresult\\twritten\\twhole\\t\\n'\n"
                                            "else\n"
                                            "  echo 'COM2 を開けません。' >&2; exit 1\n"
                                            "fi\n");
    // These arguments go ahead of the ones the runner adds itself, which the check of args-1.txt
    // below relies on.
    BatchRunner runner(program, {QStringLiteral("--program-folder"), QStringLiteral("/p")});
    runner.setReportPath(report());
    runner.setIgnoreErrors(true);
    runner.addDevice(device(QStringLiteral("1")));
    runner.addDevice(device(QStringLiteral("2")));
    // addDevice() returns the row's index, which skip() takes. The text given here becomes the
    // cause in the row's result, after 失敗：.
    runner.skip(runner.addDevice(device(QStringLiteral("3"))), QStringLiteral("設定内容に誤りがあります。"));
    QList<int> changed;
    int ends = 0;
    // Connected after skip(), so row 2 would turn up in the list only if the run itself touched
    // it.
    QObject::connect(&runner, &BatchRunner::rowChanged, [&changed](int i) { changed << i; });
    QObject::connect(&runner, &BatchRunner::finished, [&ends] { ++ends; });

    runner.start();
    // The sends are processes of their own and end in no fixed order, so the rows are read only
    // once the whole batch is over.
    ASSERT_TRUE(WaitUntil([&] { return runner.hasFinished(); }, 20000));
    // The end is signalled once for the batch, not once for each device.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_TRUE(runner.row(0).good());
    EXPECT_EQ(runner.row(0).status.blocksWritten, 3);
    EXPECT_EQ(runner.row(0).status.percent, 100);
    // This send gave no result line, so the cause is what it wrote to standard error, without the
    // line end.
    EXPECT_EQ(statuslines::resultText(runner.row(1).status), QStringLiteral("失敗：COM2 を開けません。"));
    EXPECT_EQ(statuslines::resultText(runner.row(2).status),
              QStringLiteral("失敗：設定内容に誤りがあります。"));
    // The device left out counts as failed beside the one that died: 1 + 1.
    EXPECT_EQ(runner.failedCount(), 2);
    EXPECT_TRUE(changed.contains(0) && changed.contains(1));
    EXPECT_FALSE(changed.contains(2)) << "a device left out is never started";
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("args-3.txt"))));

    // What the send was asked to do: the folder, the file, the port, the lines and its own log.
    EXPECT_EQ(QString::fromUtf8(folder.readBytes(QStringLiteral("args-1.txt"))).split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("--program-folder"), QStringLiteral("/p"), QStringLiteral("send"),
                           QStringLiteral("/s/site1.ini"), QStringLiteral("--port"), QStringLiteral("1"),
                           QStringLiteral("--status-lines"), QStringLiteral("--transfer-log"),
                           folder.filePath(QStringLiteral("report-01-COM1.txt")),
                           QStringLiteral("--ignore-errors"), QString()}));
    // A log's name is the report's name without its ending, the row counted from 1 in two digits,
    // and the port's text: index 1 on COM2 gives report-02-COM2.txt.
    EXPECT_EQ(runner.row(1).logPath, folder.filePath(QStringLiteral("report-02-COM2.txt")));

    ASSERT_TRUE(runner.reportWritten());
    // The first three bytes, the length of a UTF-8 byte order mark, are dropped before the text is
    // decoded and split.
    const QStringList rows = QString::fromUtf8(folder.readBytes(QStringLiteral("report.csv")).mid(3))
                                 .split(QStringLiteral("\r\n"));
    // The text ends in CR LF, so the split gives one empty piece at the end: 1 + 3 + 1 = 5.
    ASSERT_EQ(rows.size(), 5) << "the header, three devices and the last line end";
    // The searched text starts at a comma because the field before the port is left unchecked. The
    // 3 after the result is the count of blocks the send reported.
    EXPECT_TRUE(rows[1].contains(QStringLiteral(",COM1,/dev/fake1,,Ｆタイプ,,/s/site1.ini,書き込み完了,3,")));
    EXPECT_TRUE(rows[3].contains(QStringLiteral(",COM3,")));
}

// The report's 機種 is the device's: a device of the other variant is said to be one, beside the file's;
// one that never answered is not given the file's variant.
TEST_F(BatchRunnerTest, theReportGivesTheVariantEachDeviceAnsweredAs)
{
    // The variant follows the model code in each transfer log, whatever the send's end: C1F with
    // an unchanged end gives Ｆタイプ, C1A with a failed end still gives Ａタイプ, and a log without such
    // a line leaves it empty.
    const QString program = standIn(
        folder, "case $port in\n"
                "1) " + modelCodeLine("C1F") +
                    "   printf '@cv7f\\tresult\\tunchanged\\twhole\\t\\n' ;;\n"
                    "2) " + modelCodeLine("C1A") +
                    "   printf '@cv7f\\tresult\\tfailed\\twhole\\tCorvane 7Aが接続されています。\\n'; exit 1 ;;\n"
                    "*) echo 'COM3 を開けません。' >&2; exit 1 ;;\n"
                    "esac\n");
    BatchRunner runner(program, {});
    runner.setReportPath(report());
    // Each file is of Ｆタイプ, so a difference between the rows can come only from what the devices
    // answered.
    for (const char *port : {"1", "2", "3"})
        runner.addDevice(device(QString::fromLatin1(port)));
    runner.start();
    ASSERT_TRUE(WaitUntil([&] { return runner.hasFinished(); }, 20000));

    EXPECT_EQ(runner.row(0).deviceVariant, QStringLiteral("Ｆタイプ"));
    EXPECT_EQ(runner.row(1).deviceVariant, QStringLiteral("Ａタイプ"));
    EXPECT_TRUE(runner.row(2).deviceVariant.isEmpty());
    // A report row puts the device's variant and the file's together: the same one is named once,
    // a different one gets the file's in brackets, and an empty one becomes 不明 with the file's in
    // brackets.
    const QList<BatchReportRow> rows = runner.reportRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].variant, QStringLiteral("Ｆタイプ"));
    EXPECT_EQ(rows[1].variant, QStringLiteral("Ａタイプ（ファイルはＦタイプ）"));
    EXPECT_EQ(rows[2].variant, QStringLiteral("不明（ファイルはＦタイプ）"));
    ASSERT_TRUE(runner.reportWritten());
    const QStringList csv = QString::fromUtf8(folder.readBytes(QStringLiteral("report.csv")).mid(3))
                                .split(QStringLiteral("\r\n"));
    // Piece 0 is the header, so piece 2 is the second device and value(4) its fifth field. The
    // plain split on commas holds as long as the fields before the variant contain none.
    ASSERT_GE(csv.size(), 3);
    EXPECT_EQ(csv[2].split(QLatin1Char(',')).value(4), QStringLiteral("Ａタイプ（ファイルはＦタイプ）"));
}

TEST_F(BatchRunnerTest, cancel_eachRunningSendTakesItsCancelPathAndTheRowSaysWhatTheDeviceHolds)
{
    // A send in the middle of a write: when its standard input ends it says it was cancelled with
    // part written.
    const QString program = standIn(folder, "printf '@cv7f\\tstate\\t書き込み中\\n@cv7f\\tblocks\\t1\\n'\n"
                                            "cat >/dev/null\n"
                                            "printf '@cv7f\\tresult\\tcancelled\\tincomplete\\t\\n'; exit 1\n");
    auto runner = std::make_unique<BatchRunner>(program, QStringList{});
    runner->setReportPath(report());
    runner->addDevice(device(QStringLiteral("1")));
    runner->addDevice(device(QStringLiteral("2")));
    runner->start();
    ASSERT_TRUE(WaitUntil(
        [&] { return runner->row(0).status.blocksWritten == 1 && runner->row(1).status.blocksWritten == 1; },
        20000));
    EXPECT_TRUE(runner->isRunning());
    // Cancelling ends the standard input of the sends. Their cat then returns and they print a
    // result themselves, which is why the rows are not final until the runner has finished.
    runner->cancel();
    ASSERT_TRUE(WaitUntil([&] { return runner->hasFinished(); }, 20000));
    EXPECT_TRUE(runner->wasCancelled());
    // The word incomplete in the result line adds the note in brackets. The message field is
    // empty, so the text for a cancelled transfer takes its place.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(statuslines::resultText(runner->row(i).status),
                  QStringLiteral("失敗：転送を中止しました。（本体の設定は書き込み途中です）"));
}

TEST_F(BatchRunnerTest, destroyedWhileRunning_eachSendTakesItsCancelPathAndTheReportIsWritten)
{
    // The send's cancel path, taken when its standard input ends, leaves a mark: only a send told
    // to cancel (not one killed) makes it.
    const QString program = standIn(folder, "echo $$ > \"$(dirname \"$0\")/pid-$port.txt\"\n"
                                            "printf '@cv7f\\tstate\\t接続中\\n'\n"
                                            "cat >/dev/null\n"
                                            "touch \"$(dirname \"$0\")/cancelled-$port\"\n"
                                            "printf '@cv7f\\tresult\\tcancelled\\twhole\\t\\n'; exit 1\n");
    // Held by a pointer so that the destructor can be run at a chosen moment, with the checks
    // after it.
    auto runner = std::make_unique<BatchRunner>(program, QStringList{});
    runner->setReportPath(report());
    runner->addDevice(device(QStringLiteral("1")));
    runner->addDevice(device(QStringLiteral("2")));
    int ends = 0;
    QObject::connect(runner.get(), &BatchRunner::finished, [&ends] { ++ends; });
    runner->start();
    // The shell creates the file before echo fills it, so the closing line feed is awaited and not
    // the mere file. Without it a half-made file could give an empty process number.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return folder.readBytes(QStringLiteral("pid-1.txt")).endsWith('\n') &&
                   folder.readBytes(QStringLiteral("pid-2.txt")).endsWith('\n');
        },
        20000));
    const QByteArray pid = folder.readBytes(QStringLiteral("pid-1.txt")).trimmed();
    // The destructor has to end each standard input, wait for the sends and write the report
    // before it returns, since the checks below wait for nothing.
    runner.reset();
    // An ended process keeps its entry under /proc until its parent collects it, so a missing
    // entry shows that the send has ended and was collected.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid))) << "the send was waited for";
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("cancelled-1"))) &&
                QFile::exists(folder.filePath(QStringLiteral("cancelled-2"))))
        << "each send was told to cancel, not killed";
    EXPECT_EQ(ends, 0) << "nobody is told from the destructor";
    const QStringList rows =
        QString::fromUtf8(folder.readBytes(QStringLiteral("report.csv")).mid(3)).split(QStringLiteral("\r\n"));
    // The header, two devices and the empty piece after the last CR LF.
    ASSERT_EQ(rows.size(), 4);
    for (int r = 1; r <= 2; ++r)
        EXPECT_TRUE(rows[r].contains(QStringLiteral("失敗：転送を中止しました。"))) << rows[r].toStdString();
}

// A send that dies in the middle of a write without saying how: its last step is no cause, and
// the device holds part of the new settings.
TEST_F(BatchRunnerTest, aSendKilledMidWriteIsReportedAsEndedMidTransferWithTheDeviceHalfWritten)
{
    // The same step goes out as a state line and on standard error, so neither may pass for a
    // cause. The 55 blocks are what makes the device count as half written, as no result line says
    // so. The short sleep keeps those lines and the death apart, and kill -9 ends the script by a
    // signal, with no exit code of its own.
    const QString program = standIn(folder, "printf '@cv7f\\tstate\\t設定内容を転送しています。\\n'\n"
                                             "echo '設定内容を転送しています。' >&2\n"
                                             "printf '@cv7f\\tblocks\\t55\\n'\nsleep 0.2\nkill -9 $$\n");
    BatchRunner runner(program, {});
    runner.setReportPath(report());
    runner.addDevice(device(QStringLiteral("1")));
    runner.start();
    ASSERT_TRUE(WaitUntil([&] { return runner.hasFinished(); }, 20000));
    EXPECT_EQ(statuslines::resultText(runner.row(0).status),
              QStringLiteral("失敗：転送が途中で終わりました（書き込みのプログラムが強制終了されました）。"
                             "（本体の設定は書き込み途中です）"));
}

TEST_F(BatchRunnerTest, sendsThatCannotStartEndTheBatchOnceWithOneReport)
{
    // No such program exists, so both starts fail, and a failed start must count as the end of its
    // row just as a finished process does.
    BatchRunner runner(folder.filePath(QStringLiteral("no-such-tool")), {});
    runner.setReportPath(report());
    runner.addDevice(device(QStringLiteral("1")));
    runner.addDevice(device(QStringLiteral("2")));
    int ends = 0;
    QStringList reportsSeen;
    // The report is read inside the handler: it has to be complete on disk by the time the signal
    // is sent, since a receiver may open it at once.
    QObject::connect(&runner, &BatchRunner::finished, [&] {
        ++ends;
        reportsSeen << QString::fromUtf8(folder.readBytes(QStringLiteral("report.csv")));
    });
    runner.start();
    ASSERT_TRUE(WaitUntil([&] { return runner.hasFinished(); }, 20000));
    // The condition never holds, so this is a plain wait. A second end signal still on its way
    // would arrive in it and be counted.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(reportsSeen.size(), 1);
    // Neither the text of a waiting row nor that of an unrecorded one may be left in the final
    // report. Both rows must carry the failure to start.
    EXPECT_FALSE(reportsSeen[0].contains(QStringLiteral("待機中")));
    EXPECT_FALSE(reportsSeen[0].contains(QStringLiteral("未記録")));
    EXPECT_EQ(reportsSeen[0].count(QStringLiteral("失敗：転送を始められませんでした")), 2) << reportsSeen[0].toStdString();
}

TEST(BatchRunFolder, twoRunsOfTheSameSecondGetAFolderEach)
{
    TestFolder folder;
    const QDateTime start(QDate(2026, 12, 17), QTime(9, 30, 5));
    const QString parent = folder.filePath(QStringLiteral("batches"));
    // The name is the start's date and time to the second. The second call finds that name taken
    // and adds -2. The parent folder is not made beforehand, so the first call has to make it too.
    const std::optional<QString> first = CreateRunFolder(parent, start, nullptr);
    const std::optional<QString> second = CreateRunFolder(parent, start, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, folder.filePath(QStringLiteral("batches/20261217-093005")));
    EXPECT_EQ(*second, folder.filePath(QStringLiteral("batches/20261217-093005-2")));
    // A file in the way of the folder's name is passed over too, never taken for the folder.
    folder.writeBytes(QStringLiteral("batches/20261217-093006"), "x");
    // One second later is a name no run has used, so only the file stands in the way.
    EXPECT_EQ(CreateRunFolder(parent, start.addSecs(1), nullptr),
              folder.filePath(QStringLiteral("batches/20261217-093006-2")));
}

TEST_F(BatchRunnerTest, theReportAndLogsAreMadeBeforeAnySendStartsAndSayNothingWasWrittenYet)
{
    BatchRunner runner(folder.filePath(QStringLiteral("no-such-tool")), {});
    runner.setReportPath(report());
    runner.addDevice(device(QStringLiteral("1")));
    // The answer is empty when the files could be made. start() is not called here, so what is on
    // disk is what a batch stopped before its first send leaves behind.
    ASSERT_EQ(runner.createFiles({}, false), std::nullopt);
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("report-01-COM1.txt"))).isFile());
    EXPECT_TRUE(QString::fromUtf8(folder.readBytes(QStringLiteral("report.csv"))).contains(QStringLiteral("未記録")));
}

TEST_F(BatchRunnerTest, aSendThatCannotStartEndsItsRowWithTheReason)
{
    BatchRunner runner(folder.filePath(QStringLiteral("no-such-tool")), {});
    runner.setReportPath(report());
    runner.addDevice(device(QStringLiteral("1")));
    runner.start();
    ASSERT_TRUE(WaitUntil([&] { return runner.hasFinished(); }, 20000));
    // Only the fixed beginning is compared. Whatever follows it is printed if the check fails.
    EXPECT_TRUE(statuslines::resultText(runner.row(0).status)
                    .startsWith(QStringLiteral("失敗：転送を始められませんでした")))
        << statuslines::resultText(runner.row(0).status).toStdString();
    EXPECT_EQ(runner.failedCount(), 1);
}

} // namespace
