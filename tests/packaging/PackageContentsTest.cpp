// The Debian package as built by CPack: its files in their standard places, its control fields,
// one version everywhere, and the verdicts of the desktop entry, AppStream and lintian checkers.
#include "UnpackedPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iostream>

namespace {

// File names and the Icon line below are put together from this ID, but the expected file list,
// the version test's metainfo path and the launchable tag spell it out, so a new ID has to be
// entered in those places too.
const QString kAppId = QStringLiteral("jp.corvane.cv7f");

// With a single field name dpkg-deb prints the bare value without a "Name:" prefix, so trimming
// the newline is enough to compare it.
QString field(const UnpackedPackage &package, const QString &name)
{
    return RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package.deb, name}).out.trimmed();
}

// A file that cannot be opened yields a marker instead of an empty array, so a failure message
// tells a missing file from an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Split into lines so that the checks match a whole line: "Exec=cv7f %f" is not satisfied by a
// longer command that merely begins the same way.
QStringList desktopEntryLines(const UnpackedPackage &package)
{
    return QString::fromUtf8(contents(package.file(QStringLiteral("usr/share/applications/") + kAppId +
                                                   QStringLiteral(".desktop"))))
        .split(QLatin1Char('\n'));
}

using PackageContents = PackageTest;

TEST_F(PackageContents, holdsEveryFileInItsStandardPlaceAndNothingElse)
{
    const Ran listed = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), package().deb});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    QStringList files;
    // Each line is laid out as in a verbose tar listing, with the mode first and the path last.
    // "-rwxr-xr-x root/root ... ./usr/bin/cv7f" is kept as "./usr/bin/cv7f", while a mode starting
    // with d marks a folder and is passed over. Taking the last blank-separated part works only
    // for paths without blanks, and for a symbolic link it would give the target.
    for (const QString &line : listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('d')))
            files << line.section(QLatin1Char(' '), -1);
    }
    // Both lists are sorted before the comparison because list equality depends on order; it also
    // makes an extra file fail just as a missing one does.
    files.sort();

    QStringList expected = {
        QStringLiteral("./usr/bin/cv7f"),
        QStringLiteral("./usr/bin/cv7f-sim"),
        QStringLiteral("./usr/bin/cv7f-tool"),
        QStringLiteral("./usr/share/applications/jp.corvane.cv7f.desktop"),
        QStringLiteral("./usr/share/cv7f/DEFAULT.CFG"),
        QStringLiteral("./usr/share/cv7f/Step1.bmp"),
        QStringLiteral("./usr/share/cv7f/Step2.bmp"),
        QStringLiteral("./usr/share/cv7f/Step3.bmp"),
        QStringLiteral("./usr/share/doc/cv7f/changelog.gz"),
        QStringLiteral("./usr/share/doc/cv7f/copyright"),
        QStringLiteral("./usr/share/icons/hicolor/scalable/apps/jp.corvane.cv7f.svg"),
        QStringLiteral("./usr/share/man/man1/cv7f-sim.1.gz"),
        QStringLiteral("./usr/share/man/man1/cv7f-tool.1.gz"),
        QStringLiteral("./usr/share/man/man1/cv7f.1.gz"),
        QStringLiteral("./usr/share/metainfo/jp.corvane.cv7f.metainfo.xml"),
    };
    // One arg() call fills both %1 markers, so 16 gives the folder 16x16. A new icon size in the
    // package needs its number here.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/jp.corvane.cv7f.png").arg(size);
    expected.sort();
    EXPECT_EQ(files, expected);

    // Compared byte for byte with the build's copies. CV7F_BIN_DIR must be defined as a string
    // literal, since it is joined to "/" at compile time.
    for (const char *name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
        EXPECT_EQ(contents(package().file(QStringLiteral("usr/share/cv7f/") + QLatin1String(name))),
                  contents(QStringLiteral(CV7F_BIN_DIR "/") + QLatin1String(name)))
            << name << " is the program folder's file";
    }
    // Making the unpacked tree read-only takes away write bits alone, so the execute bits seen
    // here are the ones the package carries.
    for (const char *name : {"cv7f", "cv7f-tool", "cv7f-sim"})
        EXPECT_TRUE(QFileInfo(package().program(QLatin1String(name))).isExecutable()) << name;
}

TEST_F(PackageContents, carriesTheProjectVersionInItsNameControlProgramAndMetadata)
{
    // Every later expectation is built from this value, hence the ASSERT. The pattern wants three
    // plain numbers: 1.2.3 passes, while 1.2.3-1 with a Debian revision does not.
    const QString version = field(package(), QStringLiteral("Version"));
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch())
        << version.toStdString();
    // Asked from the machine's own dpkg rather than written down, so the test holds on any
    // architecture: version 1.2.3 on amd64 expects the file cv7f_1.2.3_amd64.deb.
    const QString arch =
        RunProgram(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();

    EXPECT_EQ(QFileInfo(package().deb).fileName(), QStringLiteral("cv7f_%1_%2.deb").arg(version, arch));
    EXPECT_EQ(field(package(), QStringLiteral("Package")), QStringLiteral("cv7f"));
    EXPECT_EQ(field(package(), QStringLiteral("Architecture")), arch);

    // Runs the unpacked binary, not the one in the build folder, so the version compared is the
    // one compiled into what gets installed.
    const Ran tool =
        RunProgram(package().program(QStringLiteral("cv7f-tool")), {QStringLiteral("--version")});
    EXPECT_EQ(tool.status, 0);
    EXPECT_EQ(tool.out.trimmed(), QStringLiteral("cv7f-tool ") + version);

    const QString metainfo = QString::fromUtf8(
        contents(package().file(QStringLiteral("usr/share/metainfo/jp.corvane.cv7f.metainfo.xml"))));
    // The closing quote keeps 1.2.3 from matching 1.2.30, and leaving the tag open lets further
    // attributes follow. The version has to be the first attribute.
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<release version=\"%1\"").arg(version)))
        << metainfo.toStdString();

    // With -c the text goes to standard output and the compressed file stays as it is. A Debian
    // changelog has its newest entry on top, so the version must be in the very first line.
    const Ran changelog = RunProgram(
        QStringLiteral("gzip"),
        {QStringLiteral("-dc"), package().file(QStringLiteral("usr/share/doc/cv7f/changelog.gz"))});
    EXPECT_TRUE(changelog.out.startsWith(QStringLiteral("cv7f (%1) ").arg(version)))
        << changelog.out.toStdString();
}

TEST_F(PackageContents, dependsOnTheQtLibrariesTheBinariesLinkThePlatformPluginsAndTranslations)
{
    const QStringList depends = field(package(), QStringLiteral("Depends")).split(QStringLiteral(", "));
    // An entry is either the bare name or the name followed by a version condition, as in "libc6
    // (>= 2.34)". Demanding the " (" keeps libc6 from being satisfied by a longer package name
    // such as libc6-dev.
    auto has = [&](const QString &name) {
        return std::any_of(depends.cbegin(), depends.cend(), [&](const QString &d) {
            return d == name || d.startsWith(name + QStringLiteral(" ("));
        });
    };
    for (const char *name :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6serialport6", "libc6", "libstdc++6",
          "qt6-qpa-plugins", "qt6-translations-l10n", "libqt6printsupport6", "fonts-ipaexfont-gothic"})
        EXPECT_TRUE(has(QLatin1String(name)))
            << name << " in " << depends.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(has(QStringLiteral("libqt6test6"))) << "the tests' libraries stay out";
}

TEST_F(PackageContents, desktopEntryStartsTheProgramWithAFileAndNamesTheInstalledIcon)
{
    const QStringList lines = desktopEntryLines(package());
    // %f stands for the one file the desktop hands over, which is how opening a file from a file
    // manager reaches the program.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=cv7f %f")));
    // The icon is given as a bare name without folder or extension, so the desktop finds it
    // through the icon theme. That works only while the installed icon files carry the same name,
    // which is checked below for the scalable one.
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=") + kAppId));
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(),
                            [](const QString &l) { return l.startsWith(QStringLiteral("Name[ja]=")); }));
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(),
                            [](const QString &l) { return l.startsWith(QStringLiteral("Comment[ja]=")); }));
    EXPECT_TRUE(QFileInfo::exists(package().file(QStringLiteral("usr/share/icons/hicolor/scalable/apps/") +
                                                 kAppId + QStringLiteral(".svg"))));

    const QByteArray metainfo = contents(
        package().file(QStringLiteral("usr/share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml")));
    // The tag's content must equal the desktop entry's file name, extension included; otherwise
    // software centres cannot link the metadata to the program.
    EXPECT_TRUE(metainfo.contains("<launchable type=\"desktop-id\">jp.corvane.cv7f.desktop</launchable>"))
        << "the metadata launches the desktop entry";
}

TEST_F(PackageContents, passesDesktopFileValidateAppstreamAndLintian)
{
    const Ran desktop = RunProgram(
        QStringLiteral("desktop-file-validate"),
        {package().file(QStringLiteral("usr/share/applications/") + kAppId + QStringLiteral(".desktop"))});
    EXPECT_EQ(desktop.status, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    // Hints do not change the exit status, so both output streams must be empty as well.
    EXPECT_EQ(desktop.out + desktop.err, QString()) << "not even a hint";

    // With --no-net no web address is looked up, so the verdict does not depend on a connection.
    const Ran appstream = RunProgram(
        QStringLiteral("appstreamcli"),
        {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
         package().file(QStringLiteral("usr/share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"))});
    EXPECT_EQ(appstream.status, 0) << appstream.out.toStdString() << appstream.err.toStdString();

    // A display limit of 0 means no limit, so repeated tags are all printed and reach both the
    // filter and the log.
    const Ran lintian = RunProgram(QStringLiteral("lintian"), {QStringLiteral("--tag-display-limit"),
                                                               QStringLiteral("0"), package().deb});
    // Lintian starts each finding with its severity letter. Only lines with "E: " are kept, so a
    // "W: " line does not count as an error here.
    const QStringList errors =
        lintian.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^E: ")));
    // Tells a run that ended by itself from one that crashed or was stopped at the time limit.
    EXPECT_TRUE(lintian.finished);
    EXPECT_EQ(lintian.status, 0) << lintian.out.toStdString() << lintian.err.toStdString();
    EXPECT_EQ(errors, QStringList()) << lintian.out.toStdString();
    // The remaining warnings, for the record.
    std::cout << "lintian:\n" << lintian.out.toStdString() << std::flush;
}

} // namespace
