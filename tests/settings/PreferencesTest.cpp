// Preferences: defaults without a file, the file as written, unconvertible values, the
// recent-file list and the port map.
#include "Preferences.h"
#include "SystemPorts.h"

#include "NamedCase.h"
#include "ProgramFolder.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Failing cases are shown by their names, at file scope and in the anonymous namespace.
using named::PrintTo;

namespace {

using named::PrintTo;

// RecentFiles is a global list that outlives a test, so it is emptied on both sides of each one;
// otherwise a list left by one test would reach the next. GetPrefsPath() leads into the member
// folder, so tests can prepare the file with writePrefs, call the getters and setters, and look at
// the result with prefsLines.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { RecentFiles.Clear(); }
    void TearDown() override { RecentFiles.Clear(); }

    // A failed ASSERT_TRUE in here records a fatal failure but returns only from this helper; the
    // test that called it goes on.
    void writePrefs(const QStringList &lines) const
    {
        ASSERT_TRUE(textfile::writeLines(GetPrefsPath(), lines));
    }
    // A file that cannot be read gives the one line "<missing>", so it can't be mistaken for an
    // empty file in a comparison.
    QStringList prefsLines() const
    {
        return textfile::readLines(GetPrefsPath()).value_or(QStringList{"<missing>"});
    }

    TestFolder folder;
};

// Keeps the order of the paths, so the cases can be written as plain string lists and compared
// through texts().
CStringList listOf(const QStringList &paths)
{
    CStringList list;
    for (const QString &p : paths)
        list.Add(p);
    return list;
}

} // namespace

TEST_F(PreferencesTest, withoutAFileEveryPreferenceHasItsDefault)
{
    EXPECT_TRUE(GetComAuto());
    EXPECT_EQ(GetComPort(), 1);
    EXPECT_FALSE(GetIgnoreErrors());
    // The entry has to be gone afterwards: this shows that loading empties the list even without a
    // file, and not that the list happened to be empty.
    RecentFiles.Add(QStringLiteral("left over"));
    LoadRecentFiles();
    EXPECT_EQ(RecentFiles.Count(), 0);
    EXPECT_EQ(GetPortDevicePath(1), defaultPortDevice(1));
    // Reading preferences must not create the file; that is left to the setters.
    EXPECT_FALSE(QFileInfo::exists(GetPrefsPath()));
}

TEST_F(PreferencesTest, firstRunWritesTheFileInThisForm)
{
    ASSERT_TRUE(SetComPort(3));
    ASSERT_TRUE(SetComAuto(false));
    LoadRecentFiles();
    // The path added last goes to the front, so 倉庫, added first, ends up as FILE1 and 本社 as FILE0.
    AddRecentFile(QStringLiteral("C:\\設定\\倉庫.INI"));
    AddRecentFile(QStringLiteral("C:\\設定\\本社.INI"));
    ASSERT_TRUE(SaveRecentFiles());

    // Bytes are compared instead of lines so that the encoding and the line ends count too. The
    // setters write the first section, and saving the list adds the second one after a blank line.
    EXPECT_EQ(textfile::readBytes(GetPrefsPath()).value_or(QByteArray()),
              textfile::encodeLines({"[CV7設定]", "COMポート=3", "COM自動=False", "", "[履歴]",
                                     "FILE0=C:\\設定\\本社.INI", "FILE1=C:\\設定\\倉庫.INI"}));
    EXPECT_EQ(GetComPort(), 3);
    EXPECT_FALSE(GetComAuto());
    // The file lies in the program folder under the program's name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{ProgramBaseName() + ".CFG"});
}

TEST_F(PreferencesTest, changingThePortTwiceKeepsTheRecentFiles)
{
    // IgnoreErrors and the recent file belong to neither of the setters called below, so their
    // lines must come through unchanged and in place.
    writePrefs({"[CV7設定]", "COMポート=2", "IgnoreErrors=True", "", "[履歴]", "FILE0=/a.INI"});
    ASSERT_TRUE(SetComPort(5));
    EXPECT_EQ(prefsLines(),
              (QStringList{"[CV7設定]", "COMポート=5", "IgnoreErrors=True", "", "[履歴]", "FILE0=/a.INI"}));
    ASSERT_TRUE(SetComPort(7));
    // The file has no COM自動 line yet. The new key goes to the end of its own section, ahead of the
    // blank line, so it doesn't land under [履歴].
    ASSERT_TRUE(SetComAuto(true));
    EXPECT_EQ(prefsLines(), (QStringList{"[CV7設定]", "COMポート=7", "IgnoreErrors=True", "COM自動=True", "",
                                         "[履歴]", "FILE0=/a.INI"}));
    EXPECT_TRUE(GetIgnoreErrors());
    LoadRecentFiles();
    EXPECT_EQ(RecentFiles.texts(), QStringList{"/a.INI"});
}

// One line of the settings section and what the three getters make of the file. The two getters
// that the line does not concern are expected to give their defaults, out of true, 1 and false.
struct StoredValueCase
{
    const char *line;
    bool comAuto;
    qint16 comPort;
    bool ignoreErrors;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in ::testing::Test a
// second time beside the one from PreferencesTest.
class PreferencesStoredValue : public PreferencesTest, public ::testing::WithParamInterface<StoredValueCase>
{
};

TEST_P(PreferencesStoredValue, isReadOrGivesTheDefault)
{
    const StoredValueCase &c = GetParam();
    writePrefs({"[CV7設定]", QString::fromUtf8(c.line)});
    EXPECT_EQ(GetComAuto(), c.comAuto);
    EXPECT_EQ(GetComPort(), c.comPort);
    EXPECT_EQ(GetIgnoreErrors(), c.ignoreErrors);
}

// Blanks around a number are dropped, so " 9 " gives 9. 70000 is above the 32767 of a qint16 and
// gives the default 1, not the 4464 that cutting it to 16 bits would leave. Booleans take true and
// false in these letter cases as well as 0 and 1; other words give the default, which is true for
// COM自動 and false for IgnoreErrors. Key names must match in letter case, so ignoreerrors is not
// found.
INSTANTIATE_TEST_SUITE_P(Cases, PreferencesStoredValue,
                         ::testing::Values(StoredValueCase{"COMポート=4", true, 4, false},
                                           StoredValueCase{"COMポート= 9 ", true, 9, false},
                                           StoredValueCase{"COMポート=COM3", true, 1, false},
                                           StoredValueCase{"COMポート=", true, 1, false},
                                           StoredValueCase{"COMポート=70000", true, 1, false},
                                           StoredValueCase{"COM自動=false", false, 1, false},
                                           StoredValueCase{"COM自動=0", false, 1, false},
                                           StoredValueCase{"COM自動=いいえ", true, 1, false},
                                           StoredValueCase{"IgnoreErrors=TRUE", true, 1, true},
                                           StoredValueCase{"IgnoreErrors=1", true, 1, true},
                                           StoredValueCase{"IgnoreErrors=yes", true, 1, false},
                                           StoredValueCase{"ignoreerrors=True", true, 1, false}));

// The lists follow one file through the test. The key lines leave out the section header, which
// the test puts in front itself.
struct HistoryCase
{
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    QStringList section;   // key lines of "履歴"
    QStringList loaded;    // RecentFiles after loading
    QStringList savedKeys; // the section after one more file was opened and the list stored
};

class PreferencesHistory : public PreferencesTest, public ::testing::WithParamInterface<HistoryCase>
{
};

TEST_P(PreferencesHistory, loadsUpToTheFirstGapAndStoresOverTheOldKeys)
{
    const HistoryCase &c = GetParam();
    writePrefs(QStringList{"[履歴]"} + c.section);
    LoadRecentFiles();
    EXPECT_EQ(RecentFiles.texts(), c.loaded);

    // Works on the list just loaded, so what gets saved is /new.INI followed by c.loaded, cut to
    // ten entries.
    AddRecentFile(QStringLiteral("/new.INI"));
    ASSERT_TRUE(SaveRecentFiles());
    // The order of the lines matters here: a key that exists is overwritten where it stands, a new
    // one is appended, and keys past the end of the list keep their lines.
    EXPECT_EQ(prefsLines(), QStringList{"[履歴]"} + c.savedKeys);
}

namespace {
// count is the number to stop before, not how many lines come out: numberedKeys(12, 10) gives
// FILE10 and FILE11. The single arg() fills both places marked %1.
QStringList numberedKeys(int count, int from = 0)
{
    QStringList keys;
    for (int n = from; n < count; ++n)
        keys << QStringLiteral("FILE%1=/f%1.INI").arg(n);
    return keys;
}
QStringList numberedPaths(int count)
{
    QStringList paths;
    for (int n = 0; n < count; ++n)
        paths << QStringLiteral("/f%1.INI").arg(n);
    return paths;
}
} // namespace

// In gapAfterTheFirst loading stops at the absent FILE1, so only /a.INI is listed. Saving two
// entries then overwrites FILE0 and appends FILE1 behind FILE2, which is left alone. An empty
// value ends the list just as an absent key does, but its line exists and is filled in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesHistory,
    ::testing::Values(
        HistoryCase{"gapAfterTheFirst",
                    {"FILE0=/a.INI", "FILE2=/c.INI"},
                    {"/a.INI"},
                    {"FILE0=/new.INI", "FILE2=/c.INI", "FILE1=/a.INI"}},
        HistoryCase{"emptyValueEndsTheList",
                    {"FILE0=/a.INI", "FILE1=", "FILE2=/c.INI"},
                    {"/a.INI"},
                    {"FILE0=/new.INI", "FILE1=/a.INI", "FILE2=/c.INI"}},
        HistoryCase{"emptyFirstValue", {"FILE0=", "FILE1=/b.INI"}, {}, {"FILE0=/new.INI", "FILE1=/b.INI"}},
        HistoryCase{"twelveKeysLoadTen", numberedKeys(12), numberedPaths(10),
                    QStringList{"FILE0=/new.INI"} +
                        [] {
                            // Each loaded path moves down by one, from FILE1=/f0.INI to
                            // FILE9=/f8.INI. /f9.INI would be the eleventh entry and drops out,
                            // while FILE10 and FILE11 were never loaded and stay as they were.
                            QStringList keys;
                            for (int n = 1; n < 10; ++n)
                                keys << QStringLiteral("FILE%1=/f%2.INI").arg(n).arg(n - 1);
                            return keys;
                        }() +
                        numberedKeys(12, 10)},
        HistoryCase{"keysAreFoundByNameNotPlace",
                    {"FILE1=/b.INI", "FILE0=/a.INI"},
                    {"/a.INI", "/b.INI"},
                    {"FILE1=/a.INI", "FILE0=/new.INI", "FILE2=/b.INI"}}),
    named::CaseName());

struct AddCase
{
    const char *name;
    QStringList before;
    const char *added;
    QStringList after;
};

// The list is handed to the function, so these cases need neither the test folder nor the global
// RecentFiles.
class PreferencesAddRecentFile : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(PreferencesAddRecentFile, putsThePathFirstWithoutRepeats)
{
    const AddCase &c = GetParam();
    CStringList list = listOf(c.before);
    prefs::addRecentFile(list, QString::fromUtf8(c.added));
    EXPECT_EQ(list.texts(), c.after);
}

// Paths are compared without regard to letter case, and the new spelling wins. In
// fullListWithThePathKeepsTen, /F9.ini removes /f9.INI and goes in front of /f0.INI to /f8.INI,
// which makes ten again. A path the file cannot hold leaves the list as it was. One literal is
// split before 17 because a hex escape would take those digits as its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesAddRecentFile,
    ::testing::Values(
        AddCase{"intoEmpty", {}, "/a.INI", {"/a.INI"}},
        AddCase{"newPath", {"/a.INI", "/b.INI"}, "/c.INI", {"/c.INI", "/a.INI", "/b.INI"}},
        AddCase{
            "listedPathMovesUp", {"/a.INI", "/b.INI", "/c.INI"}, "/b.INI", {"/b.INI", "/a.INI", "/c.INI"}},
        AddCase{"otherLetterCaseReplacesTheListedOne",
                {"/x/A.ini", "C:\\設定\\本社.INI"},
                "c:\\設定\\本社.ini",
                {"c:\\設定\\本社.ini", "/x/A.ini"}},
        AddCase{
            "repeatsFromAnEditedFileAllGo", {"/a.INI", "/b.INI", "/A.ini"}, "/a.ini", {"/a.ini", "/b.INI"}},
        AddCase{"eleventhIsDropped", numberedPaths(10), "/new.INI",
                QStringList{"/new.INI"} + numberedPaths(9)},
        AddCase{"fullListWithThePathKeepsTen", numberedPaths(10), "/F9.ini",
                QStringList{"/F9.ini"} + numberedPaths(9)},
        // The file would come back under another name: "?" for the missing character, the
        // full-width tilde for the wave dash.
        AddCase{"characterTheFileCannotHold", {"/a.INI"}, "/home/\xF0\x9F\x98\x80.INI", {"/a.INI"}},
        AddCase{"characterWrittenAsAnother",
                {"/a.INI"},
                "/home/9\xE6\x99\x82\xE3\x80\x9C"
                "17.INI",
                {"/a.INI"}},
        AddCase{"japaneseThatItHolds",
                {"/a.INI"},
                "/home/\xE6\x9C\xAC\xE7\xA4\xBE.INI",
                {"/home/\xE6\x9C\xAC\xE7\xA4\xBE.INI", "/a.INI"}}),
    named::CaseName());

// A port with no device of its own is the system's port of its number (COM2 is /dev/ttyUSB1 on
// Linux, \\.\COM2 on Windows).
TEST_F(PreferencesTest, portMapGivesTheStoredDeviceOrTheSystemsDefault)
{
    writePrefs(
        {"[ポート割当]", "COM1=/dev/ttyS0", "COM3=", "COM9=/dev/serial/by-id/usb-cable", "COM10=/dev/ttyS9"});
    // A null path expects the system's default for that number, an empty one expects no device at
    // all. Only ports 1 to 9 can have a device, so COM10 gives nothing although the file has a
    // line for it.
    const struct
    {
        qint16 n;
        const char *path;
    } cases[] = {{1, "/dev/ttyS0"},
                 {2, nullptr},
                 {3, nullptr},
                 {8, nullptr},
                 {9, "/dev/serial/by-id/usb-cable"},
                 {0, ""},
                 {10, ""},
                 {-1, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(GetPortDevicePath(c.n), c.path ? QString::fromUtf8(c.path) : defaultPortDevice(c.n)) << c.n;
    // The loop compares default with default, so it would also pass if every port had the same
    // one.
    EXPECT_NE(defaultPortDevice(2), defaultPortDevice(3));
}

TEST_F(PreferencesTest, storingThePortMapReplacesItsEntriesAndKeepsTheSection)
{
    // No value and an empty map are different answers: the first means the section does not exist.
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), std::nullopt) << "no map chosen yet";
    writePrefs({"[CV7設定]", "COMポート=2", "[ポート割当]", "COM1=/dev/ttyS0", "COM3=", "COM10=/dev/ttyS9"});
    // COM3 has no device and COM10 is out of range, so neither gets into the map.
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{1, "/dev/ttyS0"}}));

    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {{2, "/dev/serial/by-id/usb-a"}, {9, "/dev/pts/3"}}));
    EXPECT_EQ(prefs::portMap(GetPrefsPath()),
              (QMap<int, QString>{{2, "/dev/serial/by-id/usb-a"}, {9, "/dev/pts/3"}}));
    // COM1 was not in the new map, so its old entry must be gone and not merely be joined by the
    // new ones.
    EXPECT_EQ(GetPortDevicePath(1), defaultPortDevice(1));
    EXPECT_EQ(GetComPort(), 2);

    // Every port back to its default: the section stays as the mark of a chosen map.
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {}));
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{}));
    // With no file at all, storing an empty map must still create the file and the section, or the
    // next reading would give no value again.
    QFile::remove(GetPrefsPath());
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {}));
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{}));
}

TEST_F(PreferencesTest, aPreferencesFileWrittenInUtf8IsRead)
{
    // The bytes are written directly to fix the encoding. Section names, a key and a device path
    // contain Japanese text, so decoding them wrongly would lose the settings and give port 1.
    folder.writeBytes(
        ProgramBaseName() + QStringLiteral(".CFG"),
        QStringLiteral("[CV7設定]\nCOMポート=4\n[ポート割当]\nCOM4=/dev/serial/by-id/usb-設定\n").toUtf8());
    EXPECT_EQ(GetComPort(), 4);
    EXPECT_EQ(GetPortDevicePath(4), QStringLiteral("/dev/serial/by-id/usb-設定"));
}

TEST_F(PreferencesTest, aPreferencesFileThatCannotBeWrittenKeepsTheDefaults)
{
    // A folder under the file's name blocks writing for every user, while removed write permission
    // would not stop an administrator.
    QDir(folder.path()).mkdir(ProgramBaseName() + ".CFG");
    EXPECT_FALSE(SetComPort(4));
    EXPECT_FALSE(SetComAuto(false));
    RecentFiles.Add(QStringLiteral("/a.INI"));
    EXPECT_FALSE(SaveRecentFiles());
    // A setter that fails must not leave its value behind in memory, so the getters still give the
    // defaults.
    EXPECT_EQ(GetComPort(), 1);
    EXPECT_TRUE(GetComAuto());
}

// The last reading of the file is kept while the file stays as it was; a change made by hand in
// place, as large as the text before and within the same tick of the file system's clock, must
// still be seen at once.
TEST_F(PreferencesTest, aChangeInPlaceOfTheSameSizeIsSeenAtOnce)
{
    writePrefs({QStringLiteral("[CV7設定]"), QStringLiteral("COMポート=4")});
    ASSERT_EQ(GetComPort(), 4);
    // Each digit differs from the one before it, and the last one brings back the text that was
    // read first.
    for (const char digit : {'5', '6', '4'}) {
        // ReadWrite opens the existing file without emptying it, so it remains the same file with
        // the same size.
        QFile file(GetPrefsPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The first '=' in the file is the one after COMポート. No double-byte character of code page
        // 932 contains that byte value.
        bytes[bytes.indexOf('=') + 1] = digit;
        // readAll() leaves the position at the end, where writing would append and change the
        // size.
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        EXPECT_EQ(GetComPort(), digit - '0');
    }
}

namespace {

// A case fills either map or recent; the test chooses the function to call by whether map is
// empty.
struct UnstorableCase
{
    const char *name;
    QMap<int, QString> map;
    QStringList recent;
};

class PreferencesUnstorable : public PreferencesTest, public ::testing::WithParamInterface<UnstorableCase>
{
};

} // namespace

// A value that would break its line could add keys of its own (IgnoreErrors lets a transfer go
// ahead despite errors); a name the code page lacks would be stored as another name. Nothing is
// written, and the file stays as it was.
TEST_P(PreferencesUnstorable, isRefusedAndTheFileStaysAsItWas)
{
    const UnstorableCase &c = GetParam();
    // All three sections are filled, so a partial write by either function would show as a
    // difference.
    writePrefs({"[CV7設定]", "COMポート=2", "[ポート割当]", "COM1=/dev/ttyS0", "[履歴]", "FILE0=/a.INI"});
    const QStringList before = prefsLines();

    if (!c.map.isEmpty()) {
        EXPECT_FALSE(prefs::setPortMap(GetPrefsPath(), c.map));
    } else {
        EXPECT_FALSE(prefs::saveRecentFiles(GetPrefsPath(), listOf(c.recent)));
    }
    EXPECT_EQ(prefsLines(), before);
    EXPECT_FALSE(GetIgnoreErrors());
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{{1, "/dev/ttyS0"}}));
}

// A carriage return alone counts as a line break just as a line feed does. In recentFileWithLf the
// first path is fine and the second is not, so the list has to be checked as a whole before
// anything is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesUnstorable,
    ::testing::Values(UnstorableCase{"portWithCrLfAndASectionOfItsOwn",
                                     {{2, QStringLiteral("/x\r[CV7設定]\r\nIgnoreErrors=True")}},
                                     {}},
                      UnstorableCase{"portWithLf", {{2, QStringLiteral("/dev/tty\nIgnoreErrors=True")}}, {}},
                      UnstorableCase{"portWithCr", {{3, QStringLiteral("/dev/ttyUSB0\r")}}, {}},
                      UnstorableCase{"portOutsideTheCodePage",
                                     {{2, QStringLiteral("/dev/serial/by-id/usb-Café-if00")}},
                                     {}},
                      UnstorableCase{"recentFileWithLf",
                                     {},
                                     {QStringLiteral("/b.INI"), QStringLiteral("/c\nIgnoreErrors=True")}}),
    named::CaseName());
