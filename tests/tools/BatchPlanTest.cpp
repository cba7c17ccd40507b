// The batch's plan lines, in the test's own process.
#include "BatchPlan.h"
#include "NamedCase.h"
#include "TestFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// Ports 1 to 9 reach /dev/fakeN; a path is taken as it is, except one that "is not there".
std::optional<PlanPort> fakeResolver(const QString &text, QString *problem)
{
    // The prefix is dropped from a copy, since remove() changes the string in place. "COM1" and
    // "1" therefore both give port 1, which the duplicate test relies on, while "/dev/ttyUSB12"
    // fails toInt() and goes on to the path branch.
    bool number = false;
    const int n = QString(text).remove(QStringLiteral("COM")).toInt(&number);
    if (number && n >= 1 && n <= 9)
        return PlanPort{n, QStringLiteral("/dev/fake%1").arg(n)};
    // A path has no port number, so it comes back as port 0 with the text itself as its device.
    if (text.startsWith(QLatin1Char('/')) && text != QLatin1String("/dev/absent"))
        return PlanPort{0, text};
    *problem = QStringLiteral("no port ") + text;
    return std::nullopt;
}

struct SplitCase
{
    const char *line;
    // nullopt stands for a quote left open; an empty line is no failure and gives an empty list.
    std::optional<QStringList> fields;
};

class SplitPlanLineTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitPlanLineTest, splitsAsThePlanIsWritten)
{
    EXPECT_EQ(SplitPlanLine(QString::fromUtf8(GetParam().line)), GetParam().fields);
}

// A blank outside quotes ends a field when no tab came before it, so an unquoted file name with a
// blank falls into two fields and the line into three. Quotes or a tab keep the name whole.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitPlanLineTest,
    ::testing::Values(SplitCase{"COM1 a.ini", QStringList{"COM1", "a.ini"}},
                      SplitCase{"  3\t\ta.ini  ", QStringList{"3", "a.ini"}},
                      SplitCase{"/dev/ttyUSB10   sites/東京 本社.ini",
                                QStringList{"/dev/ttyUSB10", "sites/東京", "本社.ini"}},
                      // After a tab the rest of the line is the file, blanks and all.
                      SplitCase{"COM2\tsites/東京 本社.ini", QStringList{"COM2", "sites/東京 本社.ini"}},
                      SplitCase{"COM2 \"sites/東京 本社.ini\"", QStringList{"COM2", "sites/東京 本社.ini"}},
                      SplitCase{"\"/dev/serial/by-id/usb a\" \"b c.ini\"",
                                QStringList{"/dev/serial/by-id/usb a", "b c.ini"}},
                      SplitCase{"COM2 \"open.ini", std::nullopt}, SplitCase{"", QStringList{}}));

class ParsePlanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files must exist because a plan naming a missing one is refused; what is in them
        // plays no part here.
        folder.writeBytes(QStringLiteral("a.ini"), "x");
        folder.writeBytes(QStringLiteral("b c.ini"), "x");
        // A folder with a settings file's name, for the case where the path exists but is no file.
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("dir.ini")));
    }

    std::variant<QList<PlanEntry>, PlanError> parse(const QStringList &lines)
    {
        return ParsePlan(lines, folder.path(), fakeResolver);
    }

    TestFolder folder;
};

TEST_F(ParsePlanTest, readsPortsAndFilesSkippingCommentsAndBlankLines)
{
    const auto parsed = parse({QStringLiteral("# depot, Tuesday"), QString(), QStringLiteral("COM1 a.ini"),
                               QStringLiteral("  # COM2 a.ini"), QStringLiteral("/dev/ttyUSB12\tb c.ini"),
                               QStringLiteral("9 ./a.ini")});
    // Stops the test here if the plan was refused; std::get on the other alternative would throw.
    ASSERT_TRUE(std::holds_alternative<QList<PlanEntry>>(parsed));
    const QList<PlanEntry> entries = std::get<QList<PlanEntry>>(parsed);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[0].port, 1);
    EXPECT_EQ(entries[0].device, QStringLiteral("/dev/fake1"));
    EXPECT_EQ(entries[0].settingsPath, folder.filePath(QStringLiteral("a.ini")));
    EXPECT_EQ(entries[1].line, 5);
    EXPECT_EQ(entries[1].port, 0);
    EXPECT_EQ(entries[1].device, QStringLiteral("/dev/ttyUSB12"));
    EXPECT_EQ(entries[1].settingsPath, folder.filePath(QStringLiteral("b c.ini")));
    // The port text stays as written, "9" and not "COM9", while "./a.ini" comes out as the same
    // clean path that "a.ini" gives.
    EXPECT_EQ(entries[2].portText, QStringLiteral("9"));
    EXPECT_EQ(entries[2].settingsPath, folder.filePath(QStringLiteral("a.ini")));
}

struct RefusalCase
{
    const char *name;
    QStringList lines;
    // Counted from 1 with comments included; 0 when the plan as a whole is at fault and no line
    // can be named.
    int line;
    const char *why; // a part of the reason
};

// WithParamInterface adds the parameter without a second ::testing::Test base, so the folder and
// parse() of the plain fixture can be used.
class PlanRefusalTest : public ParsePlanTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(PlanRefusalTest, refusesTheWholePlanAtTheLine)
{
    const auto parsed = parse(GetParam().lines);
    ASSERT_TRUE(std::holds_alternative<PlanError>(parsed));
    const PlanError error = std::get<PlanError>(parsed);
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_TRUE(error.why.contains(QString::fromUtf8(GetParam().why))) << error.why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Plans, PlanRefusalTest,
    ::testing::Values(RefusalCase{"missingFile", {"COM1 a.ini", "COM2 gone.ini"}, 2, "gone.ini"},
                      RefusalCase{"folderAsFile", {"COM1 dir.ini"}, 1, "dir.ini"},
                      RefusalCase{"portTwice", {"COM1 a.ini", "# x", "1\tb c.ini"}, 3, "1 行目"},
                      RefusalCase{
                          "devicePathTwice", {"/dev/ttyUSB12 a.ini", "/dev/ttyUSB12 a.ini"}, 2, "1 行目"},
                      RefusalCase{"oneField", {"COM1 a.ini", "COM2"}, 2, "ポート 設定ファイル"},
                      RefusalCase{"threeFields", {"COM1 a.ini extra"}, 1, "ポート 設定ファイル"},
                      RefusalCase{"openQuote", {"COM1 \"a.ini"}, 1, "引用符"},
                      RefusalCase{"unknownPort", {"COM1 a.ini", "/dev/absent a.ini"}, 2, "no port"},
                      RefusalCase{"noDevices", {"# nothing", ""}, 0, "一台も"}),
    named::CaseName());

TEST(BatchPlan, theSameDeviceUnderTwoNamesIsRefused)
{
    TestFolder folder;
    folder.writeBytes(QStringLiteral("a.ini"), "x");
    folder.writeBytes(QStringLiteral("device"), "");
    // Two different paths now lead to one file. fakeResolver hands both back unchanged, so
    // ParsePlan has to find out for itself that they are the same device.
    ASSERT_TRUE(
        QFile::link(folder.filePath(QStringLiteral("device")), folder.filePath(QStringLiteral("by-id"))));
    const auto parsed = ParsePlan({folder.filePath(QStringLiteral("device")) + QStringLiteral(" a.ini"),
                                   folder.filePath(QStringLiteral("by-id")) + QStringLiteral(" a.ini")},
                                  folder.path(), fakeResolver);
    ASSERT_TRUE(std::holds_alternative<PlanError>(parsed));
    EXPECT_EQ(std::get<PlanError>(parsed).line, 2);
}

TEST(BatchPlan, aRelativeDevicePathIsTakenFromThePlansFolderNotTheCurrentOne)
{
    TestFolder folder;
    folder.writeBytes(QStringLiteral("a.ini"), "x");
    QString asked;
    // Records the text ParsePlan asks for. Returning it unchanged as the device lets the test
    // check both what went into the resolver and what came out in the entry.
    const PortResolver remember = [&asked](const QString &text, QString *) -> std::optional<PlanPort> {
        asked = text;
        return PlanPort{0, text};
    };
    const auto parsed = ParsePlan({QStringLiteral("dev/ttyX a.ini")}, folder.path(), remember);
    ASSERT_TRUE(std::holds_alternative<QList<PlanEntry>>(parsed));
    EXPECT_EQ(asked, folder.filePath(QStringLiteral("dev/ttyX")));
    EXPECT_EQ(std::get<QList<PlanEntry>>(parsed).first().device, folder.filePath(QStringLiteral("dev/ttyX")));
    EXPECT_EQ(std::get<QList<PlanEntry>>(parsed).first().portText, QStringLiteral("dev/ttyX"))
        << "the report names the port as the plan does";
}

} // namespace
