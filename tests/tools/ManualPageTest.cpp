// The manual pages read as the tests read them, and cv7f(1) held against `cv7f --help`: the page
// lists exactly the options the program's help names.
#include "ManualPage.h"
#include "NamedCase.h"
#include "TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

using named::PrintTo;

// One row: the page source, the tags expected from its OPTIONS section in page order, and the
// options expected in those tags.
struct TagCase
{
    const char *name;
    QString page;
    QStringList tags;
    QStringList options;
};

class ManualPageTags : public ::testing::TestWithParam<TagCase>
{
};

TEST_P(ManualPageTags, readAsTheReaderSeesThem)
{
    const TagCase &c = GetParam();
    const QStringList tags = manpage::tags(manpage::section(c.page, QStringLiteral("OPTIONS")));
    EXPECT_EQ(tags, c.tags);
    // Joining with a newline keeps the tags apart. Joined directly, a tag that begins with a
    // hyphen would touch the last word of the one before, and its option would be taken for part
    // of that word.
    EXPECT_EQ(manpage::optionsNamed(tags.join(QLatin1Char('\n'))), c.options);
}

// In the first row .BI joins \-o and " FILE" without adding a blank; the one in "-o FILE" comes
// from inside the quotes. In the second, \fR and \fP vanish and leave N|DEVICE. The third puts
// tags before and after the wanted section, whose heading is quoted. A page without the section
// gives empty lists.
INSTANTIATE_TEST_SUITE_P(
    Pages, ManualPageTags,
    ::testing::Values(
        TagCase{
            "AlternatingFontsJoinTheirArguments",
            QStringLiteral(
                ".SH OPTIONS\n.TP\n.BI \\-o \" FILE\"\nThe file.\n.TP\n.BR \\-h \", \" \\-\\-help\nHelp.\n"),
            {QStringLiteral("-o FILE"), QStringLiteral("-h, --help")},
            {QStringLiteral("-o"), QStringLiteral("-h"), QStringLiteral("--help")}},
        TagCase{"FontEscapesAndAQuotedValue",
                QStringLiteral(".SH OPTIONS\n.TP\n.BI \\-\\-port \" N\\fR|\\fPDEVICE\"\nThe port.\n"),
                {QStringLiteral("--port N|DEVICE")},
                {QStringLiteral("--port")}},
        TagCase{
            "OnlyTheNamedSectionsTags",
            QStringLiteral(".SH COMMANDS\n.TP\n.B \\-\\-elsewhere\n.SH \"OPTIONS\"\n.TP\n.B \\-\\-version\n"
                           ".SH FILES\n.TP\n.B \\-\\-after\n"),
            {QStringLiteral("--version")},
            {QStringLiteral("--version")}},
        TagCase{"HyphensInsideWordsAreNoOptions",
                QStringLiteral(".SH OPTIONS\n.TP\n.B cv7f\\-tool /dev/serial/by\\-id/ ttyUSB(N\\-1) \\-n\n"),
                {QStringLiteral("cv7f-tool /dev/serial/by-id/ ttyUSB(N-1) -n")},
                {QStringLiteral("-n")}},
        TagCase{"NoSuchSection", QStringLiteral(".SH SYNOPSIS\n.TP\n.B \\-\\-help\n"), {}, {}}),
    named::CaseName());

// cv7f(1) keeps up with the program: its OPTIONS are the options `cv7f --help` names, no more and no
// fewer. The help is printed without a display.
TEST(Cv7fManualPage, optionsAreTheOptionsItsHelpNames)
{
    // CV7F_SOURCE_DIR has to be defined as a string literal by the build, as it is joined to the
    // path at compile time.
    QFile file(QStringLiteral(CV7F_SOURCE_DIR "/packaging/man/cv7f.1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList options =
        manpage::section(QString::fromUtf8(file.readAll()), QStringLiteral("OPTIONS"));
    // Stops here if the section is gone or renamed, where the loops below would report every
    // option as undocumented.
    ASSERT_FALSE(options.isEmpty());
    const QStringList documented = manpage::optionsNamed(manpage::tags(options).join(QLatin1Char('\n')));

    QProcess cv7f;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits neither a display nor a choice of Qt platform, so the result does not
    // depend on the session the test is run from.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    cv7f.setProcessEnvironment(environment);
    cv7f.start(BuildBinDir() + QStringLiteral("/cv7f"), {QStringLiteral("--help")});
    // Also false when the program could not be started, not just after the 20 seconds.
    ASSERT_TRUE(cv7f.waitForFinished(20000));
    // Checked before the exit code, which means nothing after a crash.
    ASSERT_EQ(cv7f.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cv7f.exitCode(), 0);
    const QString help = QString::fromUtf8(cv7f.readAllStandardOutput());
    // Makes sure the text is the usage help before options are looked for in it.
    ASSERT_TRUE(help.startsWith(QStringLiteral("使い方: cv7f "))) << help.toStdString();
    const QStringList named = manpage::optionsNamed(help);
    // Guards the comparison itself: with few or no names found in the help, the first loop would
    // check next to nothing.
    ASSERT_GE(named.size(), 3) << help.toStdString();

    // Compared in both directions so that the failure tells which side is behind: first options
    // the page lacks, then options that only the page has.
    for (const QString &option : named)
        EXPECT_TRUE(documented.contains(option))
            << option.toStdString() << ": named by the help, not under OPTIONS";
    for (const QString &option : documented)
        EXPECT_TRUE(named.contains(option)) << option.toStdString() << ": under OPTIONS, named by no help";
}

} // namespace
