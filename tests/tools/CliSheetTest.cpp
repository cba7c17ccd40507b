// cv7f-tool sheet run as a process: the PDF of a settings file as the window shows it, and the
// command lines, inputs and outputs it refuses.
#include "CliTestSupport.h"

#include "Globals.h"
#include "NamedCase.h"
#include "PdfTools.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// GoogleTest builds a new fixture object for each test, so each test gets its own folder. Helpers
// such as siteFile write there, and the tool runs with it as its program folder.
class SheetCommandTest : public ::testing::Test
{
protected:
    void SetUp() override { PrepareProgramFolder(folder); }

    // The file name is fixed, so a second call in the same test writes to the same path. Callers
    // use the returned path before asking for the next variant.
    QString siteFile(qint16 modelType)
    {
        DeviceSettings record = SendableSettings(modelType);
        // A time none of the page's options stands for: the page shows its last option, 10 minutes,
        // and so does the sheet.
        record.lngBlackOutTime = 1234;
        record.strMessage(2) = QStringLiteral("ｹｲﾎｳ ｶﾞ ﾅﾘﾏｼﾀ★");
        return WriteSettings(folder, QStringLiteral("倉庫.INI"), record);
    }

    TestFolder folder;
};

// Both variants go through the same steps: write the file, compute in this process what the window
// would show, run the tool, then look for those values in the text of the PDF.
TEST_F(SheetCommandTest, writesTheSheetOfTheFileAsTheWindowShowsIt)
{
    // Reading the PDF back needs the Poppler tools. Without them the test is skipped, not failed,
    // and the reason is printed.
    if (const QString missing = PopplerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    for (const qint16 modelType : {model::AType, model::FType}) {
        const QString settings = siteFile(modelType);
        // The expected values come from the window's reading of the file, not from the record
        // written, because normalisation may change a text such as message 2.
        const DeviceSettings shown = WindowRecordOf(settings);
        const QString pdf = folder.filePath(QStringLiteral("倉庫.pdf"));
        // As root at a console or in a CI job: no runtime folder, and nothing on the console.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // A child process inherits this process's environment, so the variable has to go before
        // RunTool. It is put back before the first ASSERT, as an early return would otherwise
        // leave it unset for later tests.
        qunsetenv("XDG_RUNTIME_DIR");
        const ToolResult result =
            RunTool(folder, {QStringLiteral("sheet"), settings, QStringLiteral("-o"), pdf});
        if (!runtime.isEmpty())
            qputenv("XDG_RUNTIME_DIR", runtime);
        // This is an ASSERT because status and output mean little when the tool was killed or
        // never ended.
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();

        // Text taken from a PDF can have blanks and line breaks where the layout put them, so both
        // sides are compared without blanks.
        const QString text = WithoutBlanks(PdfText(pdf));
        EXPECT_TRUE(text.startsWith(WithoutBlanks(model::productName(modelType))))
            << text.left(30).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("倉庫.INI")));
        EXPECT_TRUE(text.contains(shown.strTelNum(1)));
        EXPECT_TRUE(text.contains(WithoutBlanks(shown.strMessage(2))));
        // The 1234 that siteFile stores must come out as the 10 minutes of the last option.
        EXPECT_TRUE(text.contains(QStringLiteral("停電・復電の継続時間10分")));
        EXPECT_LE(PdfPageCount(pdf), 2);
    }
}

// A page that comes loose from the others still says which device's settings it shows.
TEST_F(SheetCommandTest, theLastPageNamesTheFileItsDateAndTheVariant)
{
    if (const QString missing = PopplerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    for (const qint16 modelType : {model::AType, model::FType}) {
        DeviceSettings record = SendableSettings(modelType);
        // Twelve long messages push the sheet onto a second page. arg replaces both %1 marks, so
        // message 3 holds the number 3 twice.
        for (int i = 1; i <= 12; ++i)
            record.strMessage(i) =
                QStringLiteral("ﾆﾕｳﾘﾖｸ%1 ｶﾞｽﾓﾚ ｹｲﾎｳ ﾀﾞｲ%1ｿｳｺ ﾆﾃ ｲｼﾞｮｳ ｱﾘ ｽｸﾞﾆ ｶｸﾆﾝ ｼﾃｸﾀﾞｻｲ").arg(i);
        const QString settings = WriteSettings(folder, QStringLiteral("倉庫.INI"), record);
        // The format has no blank between day and hour, because the page text it is looked up in
        // has lost its blanks.
        const QString saved = QFileInfo(settings).lastModified().toString(QStringLiteral("yyyy/MM/ddHH:mm"));
        const QString pdf = folder.filePath(QStringLiteral("倉庫.pdf"));
        const ToolResult result =
            RunTool(folder, {QStringLiteral("sheet"), settings, QStringLiteral("-o"), pdf});
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();

        const int pages = PdfPageCount(pdf);
        ASSERT_GE(pages, 2);
        // Giving the page count as both first and last page limits the extraction to the last
        // page, so a name found on page 1 cannot satisfy the checks below.
        const QString last = WithoutBlanks(PdfText(pdf, {QStringLiteral("-f"), QString::number(pages),
                                                         QStringLiteral("-l"), QString::number(pages)}));
        EXPECT_TRUE(last.contains(WithoutBlanks(model::productName(modelType)))) << last.toStdString();
        EXPECT_FALSE(last.contains(
            WithoutBlanks(model::productName(modelType == model::AType ? model::FType : model::AType))));
        EXPECT_TRUE(last.contains(QStringLiteral("倉庫.INI")));
        EXPECT_TRUE(last.contains(QStringLiteral("保存日時") + saved)) << saved.toStdString();
        // With two pages this looks for "2/2": the page number and the total are the same on the
        // last page.
        EXPECT_TRUE(last.contains(QStringLiteral("%1/%1").arg(pages)));
    }
}

struct RefusedCase
{
    const char *name;
    // The arguments after "sheet"; %1 stands for the test's folder.
    QStringList arguments;
    // In the cases below, 3 goes with an incomplete command line and 1 with a file that cannot be
    // opened or written.
    int status;
    const char *message; // part of standard error
};

class SheetRefused : public SheetCommandTest, public ::testing::WithParamInterface<RefusedCase>
{
};

// Compares the folder's entries before and after the run, so a stray output file fails the test
// under whatever name it appears.
TEST_P(SheetRefused, writesNothing)
{
    siteFile(model::FType);
    QStringList arguments{QStringLiteral("sheet")};
    // replace leaves arguments without a %1, such as "-o", as they are. It changes the string in
    // place, hence the copy of the constant parameter.
    for (const QString &a : GetParam().arguments)
        arguments << QString(a).replace(QStringLiteral("%1"), folder.path());
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const ToolResult result = RunTool(folder, arguments);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_TRUE(result.err.contains(QString::fromUtf8(GetParam().message))) << result.err.toStdString();
    QStringList after = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The tool may write its system log while refusing, so that name is taken out of both lists.
    after.removeAll(QStringLiteral("SYSTEM.LOG"));
    QStringList expected = before;
    expected.removeAll(QStringLiteral("SYSTEM.LOG"));
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetRefused,
    ::testing::Values(
        RefusedCase{"noOutput", {QStringLiteral("%1/倉庫.INI")}, 3, "-o"},
        RefusedCase{
            "noSettingsFile", {QStringLiteral("-o"), QStringLiteral("%1/x.pdf")}, 3, "引数が足りません"},
        RefusedCase{"missingSettingsFile",
                    {QStringLiteral("%1/ない.INI"), QStringLiteral("-o"), QStringLiteral("%1/x.pdf")},
                    1,
                    "ない.INIは開けませんでした"},
        RefusedCase{"outputFolderMissing",
                    {QStringLiteral("%1/倉庫.INI"), QStringLiteral("-o"), QStringLiteral("%1/no/x.pdf")},
                    1,
                    "ファイルに書き込めませんでした"}),
    named::CaseName());

} // namespace
