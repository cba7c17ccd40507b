// cv7f-tool batch as a process against several device simulators at once, one per
// pseudo-terminal.
#include "CliTestSupport.h"

#include "EepromImage.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "ProgramFolder.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList csvRows(const QByteArray &bytes)
{
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList rows = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(rows.last(), QString());
    rows.removeLast();
    return rows;
}

class BatchCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProgramFolder(folder);
        DeviceSettings second = SendableSettings(model::FType);
        second.strTelNum(1) = QStringLiteral("0687654321");
        second.strSikibetu = QStringLiteral("ｵｵｻｶ");
        fileA = WriteSettings(folder, QStringLiteral("tokyo.ini"), SendableSettings(model::FType));
        fileB = WriteSettings(folder, QStringLiteral("osaka.ini"), second);
    }

    void writePlan(const QStringList &lines)
    {
        ASSERT_TRUE(textfile::writeLines(folder.filePath(QStringLiteral("plan.txt")), lines));
    }

    TestFolder folder;
    QString fileA;
    QString fileB;
};

TEST_F(BatchCommand, fiveDevicesAtOnce_eachEndsOnItsOwnAndTheReportSaysWhatEachHolds)
{
    std::vector<std::unique_ptr<SimProcess>> sims;
    const QList<QStringList> simArgs{{}, {}, {}, {}, {QStringLiteral("--model"), QStringLiteral("A")}};
    for (const QStringList &extra : simArgs) {
        sims.push_back(std::make_unique<SimProcess>(QStringList{QStringLiteral("--auto-on")} + extra));
        ASSERT_TRUE(sims.back()->isReady());
    }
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
    EXPECT_EQ(result.status, 1) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("5 台中 3 台"))) << result.err.toStdString();

    const QByteArray imageA = WizardImageOf(WindowRecordOf(fileA));
    const QByteArray imageB = WizardImageOf(WindowRecordOf(fileB));
    ASSERT_NE(imageA, imageB);
    EXPECT_EQ(sims[0]->memory().mid(0x20, imageA.size() - 0x20), imageA.mid(0x20));
    EXPECT_EQ(sims[1]->memory().mid(0x20, imageB.size() - 0x20), imageB.mid(0x20));
    EXPECT_EQ(sims[4]->blocksWritten(), 0) << "the other variant is never written";

    const QStringList rows = csvRows(folder.readBytes(QStringLiteral("report.csv")));
    ASSERT_EQ(rows.size(), 6) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("開始時刻,ポート,")));
    const auto field = [&](int row, int column) { return rows[row].split(QLatin1Char(',')).value(column); };
    EXPECT_EQ(field(1, 1), QStringLiteral("COM1"));
    EXPECT_EQ(field(1, 2), sims[0]->linkPath());
    EXPECT_EQ(field(1, 4), QStringLiteral("Ｆタイプ"));
    EXPECT_EQ(field(1, 5), QStringLiteral("1.23"));
    EXPECT_EQ(field(1, 6), fileA);
    EXPECT_EQ(field(1, 7), QStringLiteral("書き込み完了"));
    EXPECT_GT(field(1, 8).toInt(), 0);
    EXPECT_EQ(field(2, 1), QStringLiteral("2"));
    EXPECT_EQ(field(2, 7), QStringLiteral("書き込み完了"));
    EXPECT_EQ(field(2, 6), fileB);
    EXPECT_TRUE(field(3, 7).startsWith(QStringLiteral("失敗：アドレス"))) << field(3, 7).toStdString();
    EXPECT_TRUE(field(3, 7).contains(QStringLiteral("照合で一致しませんでした")));
    EXPECT_EQ(field(3, 8), QStringLiteral("1"));
    EXPECT_TRUE(field(4, 7).startsWith(QStringLiteral("失敗：本体との接続が切れました。")))
        << field(4, 7).toStdString();
    EXPECT_TRUE(field(4, 7).contains(QStringLiteral("書き込み途中"))) << "the half-written device says so";
    EXPECT_EQ(field(4, 8), QStringLiteral("1"));
    EXPECT_TRUE(field(5, 7).startsWith(QStringLiteral("失敗：")));
    EXPECT_TRUE(field(5, 7).contains(QStringLiteral("7A"))) << field(5, 7).toStdString();
    EXPECT_FALSE(field(5, 7).contains(QStringLiteral("書き込み途中")));

    // The summary table on standard output, a row per device.
    EXPECT_EQ(result.outLines().size(), 5) << result.out.toStdString();
    // Each device's transfer log beside the report; the wizard's stays untouched.
    for (int i = 1; i <= 5; ++i) {
        const QStringList logFiles =
            QDir(folder.path())
                .entryList({QStringLiteral("report-%1-*.txt").arg(i, 2, 10, QLatin1Char('0'))});
        ASSERT_EQ(logFiles.size(), 1) << i;
        const auto log = textfile::readLines(folder.filePath(logFiles[0]));
        ASSERT_TRUE(log && !log->isEmpty());
        EXPECT_TRUE(log->first().startsWith(QStringLiteral("日時："))) << i;
        EXPECT_EQ(log->last(), QStringLiteral("ポートクローズ：成功")) << i;
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("転送LOG.TXT"))));
}

struct RefusedPlanCase
{
    const char *name;
    int line;
    const char *why;
};

class RefusedPlan : public BatchCommand, public ::testing::WithParamInterface<RefusedPlanCase>
{
};

TEST_P(RefusedPlan, refusesBeforeAnyPortIsOpened)
{
    SimProcess first({QStringLiteral("--auto-on")});
    SimProcess second({QStringLiteral("--auto-on")});
    ASSERT_TRUE(first.isReady() && second.isReady());
    MapPorts({{1, first.linkPath()}});
    const QString name = QString::fromUtf8(GetParam().name);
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
    EXPECT_TRUE(first.command(QStringLiteral("status")).contains(QStringLiteral("power=off")))
        << "a device is switched on only by a port opened";
    EXPECT_FALSE(QFileInfo::exists(QDir(WritableFolder()).filePath(QStringLiteral("batches"))));
}

INSTANTIATE_TEST_SUITE_P(Plans, RefusedPlan,
                         ::testing::Values(RefusedPlanCase{"duplicate", 3, "1 行目と同じ機器です"},
                                           RefusedPlanCase{"missingFile", 2, "nagoya.ini"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
