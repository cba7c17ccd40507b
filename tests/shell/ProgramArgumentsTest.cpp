/*
 * Hands argument lists to ParseProgramArguments and compares the whole result: the action, the
 * settings file and the error text. The lists leave out the program's own name, so the first entry
 * is already an option or a file. Fields that do not apply must come back empty, which is why each
 * row states all three. A separate test checks the help text for its usage line and the names it
 * has to mention.
 */
#include "ProgramArguments.h"

#include <gtest/gtest.h>

namespace {

struct ArgumentsCase
{
    const char *name;
    QStringList arguments;
    ProgramArguments::Action action;
    QString settingsFile;
    QString error;
};

class ProgramArgumentsTest : public ::testing::TestWithParam<ArgumentsCase>
{
};

TEST_P(ProgramArgumentsTest, tellsWhatTheProgramDoes)
{
    const ArgumentsCase &c = GetParam();
    const ProgramArguments parsed = ParseProgramArguments(c.arguments);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.settingsFile, c.settingsFile);
    EXPECT_EQ(parsed.error, c.error);
}

using Action = ProgramArguments::Action;

// "-x" before "--help" still gives Help with no error, so an unknown option cannot end the parse
// at once. After "--", "-site.ini" counts as a file despite its dash. Two files are refused with
// both names in the message and no settings file set.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"nothing", {}, Action::Run, {}, {}},
        ArgumentsCase{"aFile", {QStringLiteral("/home/u/現場.INI")}, Action::Run, QStringLiteral("/home/u/現場.INI"), {}},
        ArgumentsCase{"help", {QStringLiteral("--help")}, Action::Help, {}, {}},
        ArgumentsCase{"shortHelp", {QStringLiteral("-h")}, Action::Help, {}, {}},
        ArgumentsCase{"helpWinsOverAnUnknownOption", {QStringLiteral("-x"), QStringLiteral("--help")}, Action::Help, {}, {}},
        ArgumentsCase{"version", {QStringLiteral("--version")}, Action::Version, {}, {}},
        ArgumentsCase{"unknownOption", {QStringLiteral("--hlep")}, Action::Refused, {},
                      QStringLiteral("不明なオプションです: --hlep")},
        ArgumentsCase{"aFileNamedLikeAnOptionAfterTheEnd", {QStringLiteral("--"), QStringLiteral("-site.ini")},
                      Action::Run, QStringLiteral("-site.ini"), {}},
        ArgumentsCase{"twoFiles", {QStringLiteral("a.ini"), QStringLiteral("b.ini")}, Action::Refused, {},
                      QStringLiteral("開ける設定ファイルは１つだけです: a.ini, b.ini")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProgramHelp, namesTheProgramItsOptionsAndTheCommandLineCompanion)
{
    const QString help = ProgramHelpText();
    // The newline is part of the match, so nothing may follow the file argument on the usage line.
    EXPECT_TRUE(help.startsWith(QStringLiteral("使い方: cv7f [設定ファイル]\n")));
    for (const char *option : {"--help", "--version", "cv7f-tool"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}

} // namespace
