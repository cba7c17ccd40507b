// Settings files: the file format, reading with defaults and the model check, writing with the
// backup and the overwrite question, failed writes, and the unsaved-changes test.
#include "SettingsFile.h"

#include "Cp932.h"
#include "Globals.h"
#include "NamedCase.h"
#include "ScriptedToolkit.h"
#include "SmallDisk.h"
#include "DeviceFiles.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Failing cases are shown by their names.
using named::PrintTo;

namespace {

// The complete file of a default F-type record, as the device tool has always written it.
const QStringList kDefaultFTypeFile = {
    "[設定]",
    "Corvane の機種=6",
    "全解除呼出=False",
    "個別解除呼出=False",
    "停電通報=False",
    "定期通報=False",
    "ダイヤル種別=1",
    "接点入力タイプ1=0",
    "接点入力タイプ2=0",
    "接点入力タイプ3=0",
    "接点入力タイプ4=0",
    "必ず通報する1=False",
    "必ず通報する2=False",
    "必ず通報する3=False",
    "必ず通報する4=False",
    "必ず通報する5=False",
    "必ず通報する6=False",
    "電話番号1=",
    "電話番号2=",
    "電話番号3=",
    "電話番号4=",
    "電話番号5=",
    "電話番号6=",
    "通報種別1=0",
    "通報種別2=0",
    "通報種別3=0",
    "通報種別4=0",
    "通報種別5=0",
    "通報種別6=0",
    "認証用電話番号1=",
    "認証用電話番号2=",
    "認証用電話番号3=",
    "認証用電話番号4=",
    "認証用電話番号5=",
    "認証用電話番号6=",
    "送信最大全角文字数=50",
    "送信最大半角文字数=50",
    "フリーメッセージ=False",
    "拡張フリーメッセージ=False",
    "区点コード=True",
    "識別子使用可能=True",
    "文字制限番号=2",
    "電源ON時入力無視=False",
    "着信許可=False",
    "着信時１分で許可=False",
    "番号認証=False",
    "文字送信待ち時間=10",
    "アボートタイマー=120",
    "呼出タイマー=30",
    "入力判定時間1=700",
    "入力判定時間2=700",
    "入力判定時間3=700",
    "入力判定時間4=700",
    "停電判定時間=1000",
    "リダイヤル回数=255",
    "定期通報時間=24",
    "識別コード=ﾃｽﾄ",
    "接点メッセージ1=ﾆﾕｳﾘﾖｸ1ON",
    "接点メッセージ2=ﾆﾕｳﾘﾖｸ1OFF",
    "接点メッセージ3=ﾆﾕｳﾘﾖｸ2ON",
    "接点メッセージ4=ﾆﾕｳﾘﾖｸ2OFF",
    "接点メッセージ5=ﾆﾕｳﾘﾖｸ3ON",
    "接点メッセージ6=ﾆﾕｳﾘﾖｸ3OFF",
    "接点メッセージ7=ﾆﾕｳﾘﾖｸ4ON",
    "接点メッセージ8=ﾆﾕｳﾘﾖｸ4OFF",
    "接点メッセージ9=ALLOFF",
    "接点メッセージ10=ﾃｲﾃﾞﾝ",
    "接点メッセージ11=ﾌｸﾃﾞﾝ",
    "接点メッセージ12=ﾃｲｷﾂｳﾎｳ",
    "センター番号1=",
    "センター番号2=",
    "センター番号3=",
    "センター番号4=",
    "センター番号5=",
    "センター番号6=",
};

// Passing the model in spares the cases from setting G_ModelType to build an expected record.
DeviceSettings defaults(qint16 model)
{
    DeviceSettings s;
    SetDefaultSettings(s, model);
    return s;
}

// A record in which every field differs from its default, with texts that look like INI syntax.
DeviceSettings unusualRecord()
{
    DeviceSettings s = defaults(model::AType);
    s.blnAllOffCall = s.blnEachOffCall = s.blnBlackOut = s.blnRegularMail = true;
    s.intCircuit = 2;
    for (int i = 1; i <= 4; ++i) {
        s.intInputType(i) = static_cast<qint16>(i % 2);
        // Gives 599999 down to 599996: values that differ per input, so swapped indices would
        // show, and that need more than 16 bits.
        s.lngCT(i) = 600000 - i;
    }
    for (int i = 1; i <= 6; ++i) {
        s.blnMustCall(i) = i % 2 == 0;
        s.strTelNum(i) = QStringLiteral("0%1-123,#*").arg(i);
        s.intTelType(i) = static_cast<qint16>(i % 4);
        s.strRecNumber(i) = QStringLiteral("090%1").arg(i);
        // An equals sign, a semicolon and brackets inside a value must not be taken for a
        // separator, a comment or a section. strCenter(2), for example, is "D1,2=;[x]".
        s.strCenter(i) = QStringLiteral("D1,%1=;[x]").arg(i);
    }
    // The two ends of the qint16 range, which must survive being written as text and read again.
    s.intMaxWideChars = -32768;
    s.intMaxNarrowChars = 32767;
    s.blnFreeMessage = s.blnExtFreeMessage = true;
    s.blnKutenCode = s.blnSikibetuUsable = false;
    s.intMojiLimit = 0;
    s.blnReceive = s.blnWakeUpTime = s.blnReceiveOneMinute = s.blnNumberAuth = true;
    s.intCharWait = 0;
    s.intAbortTimer = 255;
    s.intCallTimer = -1;
    // The smallest 32-bit value. It is written as a subtraction because 2147483648 does not fit an
    // int before the minus sign is applied.
    s.lngBlackOutTime = -2147483647 - 1;
    s.intRedial = 3;
    s.intRegularTime = 120;
    // The blanks at both ends belong to the text and must come back from the file, whereas blanks
    // around a number are ignored.
    s.strSikibetu = QStringLiteral(" 本社 ");
    for (int i = 1; i <= 12; ++i)
        s.strMessage(i) = QStringLiteral("[設定] ﾒｯｾｰｼﾞ=%1;").arg(i);
    // The default of this message is not empty, so reading an empty value must give an empty text
    // and not fall back to the default.
    s.strMessage(12).clear();
    return s;
}

// Gives each test a folder and a toolkit of its own. The tests write through settingsfile or the
// global functions, then check three things: the returned code, the bytes on disk and the boxes
// recorded by the toolkit.
class SettingsFileTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return folder.filePath(name); }
    // The "<missing>" text tells a file that is not there from one that is empty.
    QByteArray bytes(const QString &path) const
    {
        return textfile::readBytes(path).value_or(QByteArray("<missing>"));
    }
    // Encodes the lines the way the program's own files are encoded; tests that need other bytes
    // use folder.writeBytes directly.
    void writeLines(const QString &name, const QStringList &lines) const
    {
        folder.writeBytes(name, textfile::encodeLines(lines));
    }

    TestFolder folder;
    // Records the message boxes for the tests to examine and returns the answers set beforehand
    // with answerNext().
    ScriptedToolkit toolkit;
};

} // namespace

TEST_F(SettingsFileTest, defaultFTypeRecordIsWrittenAsTheKnownFile)
{
    QString path = file(QStringLiteral("new.INI"));
    // false means that the user is asked before a file is replaced. Nothing exists at this path,
    // so no box is expected.
    ASSERT_EQ(settingsfile::write(path, false, defaults(model::FType)), 0);
    // write takes the path by reference and clears it when the user declines, so success must be
    // seen to leave it alone.
    EXPECT_EQ(path, file(QStringLiteral("new.INI")));
    const QByteArray written = bytes(path);
    // The beginning is compared with text encoded directly, independent of textfile::encodeLines,
    // on which the comparison of the whole file relies.
    EXPECT_TRUE(written.startsWith(cp932::encode(QStringLiteral(
        "[設定]\r\nCorvane の機種=6\r\n全解除呼出=False\r\n個別解除呼出=False\r\n停電通報=False\r\n"
        "定期通報=False\r\nダイヤル種別=1\r\n接点入力タイプ1=0\r\n"))));
    EXPECT_EQ(written, textfile::encodeLines(kDefaultFTypeFile));
    EXPECT_TRUE(toolkit.boxes().isEmpty());
    // A backup holds the file that was replaced, and here there was none.
    EXPECT_FALSE(QFileInfo::exists(settingsfile::backupPath()));
}

TEST_F(SettingsFileTest, writtenFileReadsBackAsAnEqualRecordWithNothingChanged)
{
    // WriteSettingsFile, ReadSettingsFile and IsSettingsChanged take the record from globals, so
    // the test sets G_Settings, G_ModelType and G_SavedSettings itself.
    G_Settings = unusualRecord();
    QString path = file(QStringLiteral("round.INI"));
    ASSERT_EQ(WriteSettingsFile(path, false), 0);
    EXPECT_EQ(folder.readBytes(QStringLiteral("round.INI")), settingsfile::format(unusualRecord()))
        << "the file holds what the record formats to";

    // Model and record are set to something other than what was written, so an equal record
    // afterwards can only come from the file. That includes the model, which the file gives as
    // A-type.
    G_ModelType = model::FType;
    SetDefaultSettings(G_Settings);
    ASSERT_EQ(ReadSettingsFile(path), 0);
    EXPECT_TRUE(G_Settings == unusualRecord());
    // The change check depends on the current model, so the model is brought in line with the
    // record just read.
    G_ModelType = G_Settings.intModelType;
    G_SavedSettings = unusualRecord();
    EXPECT_FALSE(IsSettingsChanged());
    EXPECT_TRUE(toolkit.boxes().isEmpty());
}

// A successful case states only how the file departs from the defaults. Failing cases leave expect
// empty; the test calls it only for result 0, since calling an empty std::function throws.
struct ReadCase
{
    const char *name;
    QStringList lines; // the file's lines; {"<empty>"} for a file of 0 bytes
    qint16 currentModel;
    int result;
    std::function<void(DeviceSettings &)> expect; // applied to the defaults of the current model
    bool box;
};

class SettingsFileRead : public SettingsFileTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(SettingsFileRead, givesTheRecordOrLeavesItAlone)
{
    const ReadCase &c = GetParam();
    const QString path = file(QStringLiteral("in.INI"));
    if (c.lines == QStringList{"<empty>"})
        folder.writeBytes(QStringLiteral("in.INI"), QByteArray());
    else
        writeLines(QStringLiteral("in.INI"), c.lines);

    G_ModelType = c.currentModel;
    // The record starts out with unusual values so that both outcomes can be seen: a successful
    // read must replace them all, if only by defaults, and a failed one must leave them all.
    G_Settings = unusualRecord();
    EXPECT_EQ(ReadSettingsFile(path), c.result);

    DeviceSettings expected = unusualRecord();
    if (c.result == 0) {
        expected = defaults(c.currentModel);
        c.expect(expected);
    }
    EXPECT_TRUE(G_Settings == expected);
    ASSERT_EQ(toolkit.boxes().size(), c.box ? 1 : 0);

    // The file's bytes parsed in memory give the same, without a box.
    DeviceSettings parsed = unusualRecord();
    // parse gets the same bytes and the same starting record as the read above. The number of
    // boxes must not grow, because showing them is the file reader's part.
    const settingsfile::ParseResult parsedAs =
        settingsfile::parse(folder.readBytes(QStringLiteral("in.INI")), c.currentModel, parsed);
    EXPECT_EQ(parsedAs == settingsfile::ParseResult::Read, c.result == 0);
    EXPECT_TRUE(parsed == expected);
    EXPECT_EQ(toolkit.boxes().size(), c.box ? 1 : 0);

    // The size was asserted above, so first() has a box to refer to.
    if (c.box) {
        const ShownBox &box = toolkit.boxes().first();
        EXPECT_EQ(box.text,
                  QStringLiteral("指定されたファイルは、Corvane 7F の設定ファイルではありません。"));
        EXPECT_EQ(box.title, QStringLiteral("設定ファイル読み込みエラー"));
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(box.icon, MsgIcon::Information);
    }
}

// A model in the file outranks the current one, so model 5 gives A-type defaults although 6 is
// set. A value that can't be converted fails without a box, while a model other than these two
// shows one. 40000 fails because a qint16 ends at 32767; it is not cut down. The unconvertible
// ダイヤル種別=x does no harm because it stands in another section.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileRead,
    ::testing::Values(
        ReadCase{"onlyTheModelGivesADefaultATypeRecord",
                 {"[設定]", "Corvane の機種=5"},
                 6,
                 0,
                 [](DeviceSettings &s) { s = defaults(model::AType); },
                 false},
        ReadCase{
            "emptyFileGivesTheDefaultsOfTheCurrentModel", {"<empty>"}, 5, 0, [](DeviceSettings &) {}, false},
        ReadCase{"missingModelKeyTakesTheCurrentModel",
                 {"[設定]", "電話番号2=0311112222"},
                 5,
                 0,
                 [](DeviceSettings &s) { s.strTelNum(2) = QStringLiteral("0311112222"); },
                 false},
        ReadCase{"otherSectionsAndUnknownKeysAreIgnored",
                 {"; note", "[他]", "ダイヤル種別=x", "[設定]", "未知=1", "ダイヤル種別= 0 ", "番号認証=true",
                  "入力判定時間4=600000", "識別コード=", "[設定]", "定期通報=True"},
                 6,
                 0,
                 [](DeviceSettings &s) {
                     // The 0 comes from " 0 " in the right section. The second [設定] continues the
                     // first, which is how 定期通報 gets set, and 識別コード= empties a text whose default
                     // isn't empty.
                     s.intCircuit = 0;
                     s.blnNumberAuth = true;
                     s.lngCT(4) = 600000;
                     s.strSikibetu.clear();
                     s.blnRegularMail = true;
                 },
                 false},
        ReadCase{"lettersInTheDialTypeFailSilently", {"[設定]", "ダイヤル種別=ﾌﾟｯｼｭ"}, 6, -1, {}, false},
        ReadCase{"integerBeyondItsWidthFailsSilently", {"[設定]", "リダイヤル回数=40000"}, 6, -1, {}, false},
        ReadCase{"emptyBooleanFailsSilently", {"[設定]", "停電通報="}, 6, -1, {}, false},
        ReadCase{"modelSevenIsRefusedWithABox", {"[設定]", "Corvane の機種=7"}, 6, -1, {}, true},
        ReadCase{"modelZeroIsRefusedWithABox", {"[設定]", "Corvane の機種=0"}, 5, -1, {}, true}),
    named::CaseName());

// What every Linux editor and script writes: the same settings in UTF-8 give the same record.
TEST_F(SettingsFileTest, aUtf8FileGivesTheSameRecordAsItsCodePage932Twin)
{
    DeviceSettings s = unusualRecord();
    QString cp932Path = file(QStringLiteral("twin.INI"));
    // true replaces an existing file without asking, so the toolkit needs no answer here.
    ASSERT_EQ(settingsfile::write(cp932Path, true, s), 0);
    // Decodes the file just written and joins its lines with LF, which makes the twin differ in
    // line ends as well as in encoding.
    const QString text = QString::fromUtf8("") + [&] {
        QString t;
        for (const QString &line : textfile::decodeLines(bytes(cp932Path)))
            t += line + QLatin1Char('\n');
        return t;
    }();
    // If decoding had gone wrong, both files might still agree, on the wrong text. This makes sure
    // the section header is readable before the comparison.
    ASSERT_TRUE(text.contains(QStringLiteral("[設定]")));
    // Tried without and with a UTF-8 byte order mark. If the mark were kept as text, it would
    // stand in front of the first section header and hide it.
    for (const QByteArray &prefix : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        folder.writeBytes(QStringLiteral("utf8.INI"), prefix + text.toUtf8());
        DeviceSettings fromUtf8;
        ASSERT_EQ(settingsfile::read(file(QStringLiteral("utf8.INI")), model::FType, fromUtf8), 0);
        DeviceSettings fromCp932;
        ASSERT_EQ(settingsfile::read(cp932Path, model::FType, fromCp932), 0);
        EXPECT_TRUE(fromUtf8 == fromCp932) << prefix.size();
    }
    EXPECT_TRUE(toolkit.boxes().isEmpty());
}

// A file with text but without the section is not a settings file: loading the defaults would
// pass off an empty record (no destinations) as the file's.
TEST_F(SettingsFileTest, aFileWithoutTheSettingsSectionIsRefusedNamingIt)
{
    // Written in a code the program does not read, the section cannot be found either.
    folder.writeBytes(QStringLiteral("euc.INI"), QByteArray("[\xC0\xDF\xC4\xEA]\r\nA=1\r\n"));
    writeLines(QStringLiteral("other.INI"), {"[他]", "電話番号1=0312345678"});
    for (const QString &name : {QStringLiteral("euc.INI"), QStringLiteral("other.INI")}) {
        // Drops the box of the file before, so the count of one below belongs to this file alone.
        toolkit.clear();
        G_Settings = unusualRecord();
        const QString path = file(name);
        EXPECT_EQ(ReadSettingsFile(path), -1);
        EXPECT_TRUE(G_Settings == unusualRecord());
        ASSERT_EQ(toolkit.boxes().size(), 1);
        EXPECT_EQ(toolkit.boxes()[0].title, QStringLiteral("設定ファイル読み込みエラー"));
        // The path is part of the text, so the user can tell which file was refused.
        EXPECT_EQ(toolkit.boxes()[0].text,
                  QStringLiteral("指定されたファイルは、設定ファイルではありません。\r\n") + path +
                      QStringLiteral("\r\n（[設定] の項目がありません）"));
    }
    // Blank lines alone are an empty file, which holds the defaults.
    folder.writeBytes(QStringLiteral("blank.INI"), "\r\n  \r\n");
    // The box from the loop would otherwise be counted against the blank file.
    toolkit.clear();
    EXPECT_EQ(ReadSettingsFile(file(QStringLiteral("blank.INI"))), 0);
    EXPECT_TRUE(toolkit.boxes().isEmpty());
}

TEST_F(SettingsFileTest, readingSomethingThatIsNoFileFailsWithoutABox)
{
    G_Settings = unusualRecord();
    // A folder can carry the name of a settings file, so the existence of the path is not enough
    // to make it readable.
    QDir(folder.path()).mkdir(QStringLiteral("folder.INI"));
    for (const QString &path :
         {file(QStringLiteral("none.INI")), file(QStringLiteral("folder.INI")), QString()}) {
        EXPECT_EQ(ReadSettingsFile(path), -1) << path.toStdString();
    }
    // Checked once after all the paths: none of the failed reads may have touched the record.
    EXPECT_TRUE(G_Settings == unusualRecord());
    EXPECT_TRUE(toolkit.boxes().isEmpty());
}

TEST_F(SettingsFileTest, overwritingKeepsThePreviousFileInTheBackupByteForByte)
{
    // Not a file the program would write: LF line ends, a comment, no final line end.
    const QByteArray previous = "; hand made\n[設定]\nCorvane の機種=5\nextra";
    // The file lies in a subfolder while the backup is expected in the test folder itself, which
    // shows that the backup's place does not depend on the file's.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("sub/office.INI"));
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    folder.writeBytes(QStringLiteral("sub/office.INI"), previous);
    // There is one backup, so this older one has to give way to the file being replaced now.
    folder.writeBytes(QStringLiteral("backup.ini"), "older backup");

    QString target = path;
    ASSERT_EQ(settingsfile::write(target, true, defaults(model::FType)), 0);
    EXPECT_EQ(target, path);
    EXPECT_TRUE(toolkit.boxes().isEmpty());
    // The comment, the LF line ends and the unfinished last line must all be there. A backup made
    // by parsing and formatting the old file would lose them.
    EXPECT_EQ(bytes(settingsfile::backupPath()), previous);
    EXPECT_EQ(bytes(path), textfile::encodeLines(kDefaultFTypeFile));
    // Nothing is left behind beside the file.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{"office.INI"});
}

TEST_F(SettingsFileTest, overwriteQuestionDecidesWhetherTheFileIsReplaced)
{
    const QString path = file(QStringLiteral("ask.INI"));
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        // Both files are set up again for each answer, so neither round depends on what the other
        // one left.
        folder.writeBytes(QStringLiteral("ask.INI"), "old");
        folder.writeBytes(QStringLiteral("backup.ini"), "older backup");
        toolkit.clear();
        // The answer has to be set before write is called, because the question comes up inside
        // that call.
        toolkit.answerNext(answer);

        QString target = path;
        const int result = settingsfile::write(target, false, defaults(model::FType));

        ASSERT_EQ(toolkit.boxes().size(), 1);
        const ShownBox &box = toolkit.boxes().first();
        EXPECT_EQ(box.text,
                  QStringLiteral("既に ") + path + QStringLiteral(" は存在します。\r\n上書きしますか？"));
        EXPECT_EQ(box.title, QStringLiteral("設定ファイルの保存"));
        EXPECT_EQ(box.buttons, MsgButtons::YesNo);
        EXPECT_EQ(box.icon, MsgIcon::Question);
        // Declining clears the path, which tells the caller that nothing was saved under it. The
        // older backup must survive as well, so the question has to come before the backup is
        // made.
        if (answer == MsgResult::No) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(target, QString());
            EXPECT_EQ(bytes(path), QByteArray("old"));
            EXPECT_EQ(bytes(settingsfile::backupPath()), QByteArray("older backup"));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(target, path);
            EXPECT_EQ(bytes(path), textfile::encodeLines(kDefaultFTypeFile));
            // The contents just replaced become the backup, and "older backup" is gone.
            EXPECT_EQ(bytes(settingsfile::backupPath()), QByteArray("old"));
        }
    }
}

// The same refusal through the global function, this time with no backup present: none may be
// created, and the record in memory stays available for another try.
TEST_F(SettingsFileTest, decliningLeavesTheRecordAndFilesAlone)
{
    folder.writeBytes(QStringLiteral("ask.INI"), "old");
    G_Settings = unusualRecord();
    toolkit.answerNext(MsgResult::No);
    QString target = file(QStringLiteral("ask.INI"));
    EXPECT_EQ(WriteSettingsFile(target, false), -1);
    EXPECT_EQ(target, QString());
    EXPECT_TRUE(G_Settings == unusualRecord());
    EXPECT_FALSE(QFileInfo::exists(settingsfile::backupPath()));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"ask.INI"});
}

// The outcome is judged by the box and by the files that remain, so each case lists what it
// expects of both.
struct FailedWriteCase
{
    const char *name;
    QString target;         // relative to the test folder
    bool existing;          // a previous file is at the target
    bool backupBlocked;     // a folder named backup.ini is in the way
    const char *inText;     // a part of the box text
    // Lists files only; the folders that a case puts in the way do not appear here.
    QStringList filesAfter; // the files in the test folder afterwards
};

class SettingsFileFailedWrite : public SettingsFileTest, public ::testing::WithParamInterface<FailedWriteCase>
{
};

TEST_P(SettingsFileFailedWrite, returnsFailureShowsWhyAndLeavesTheOldFile)
{
    const FailedWriteCase &c = GetParam();
    const QString path = file(c.target);
    const QByteArray previous = "previous contents\r\n";
    if (c.existing)
        folder.writeBytes(c.target, previous);
    if (c.backupBlocked)
        QDir(folder.path()).mkdir(QStringLiteral("backup.ini"));
    // This case needs a folder under the target's own name, so it is recognised by that name.
    if (c.target == QLatin1String("folder.INI"))
        QDir(folder.path()).mkdir(c.target);

    QString target = path;
    EXPECT_EQ(settingsfile::write(target, true, unusualRecord()), -1);
    // After a failure the path is kept, unlike after the user declines, where it is cleared.
    EXPECT_EQ(target, path);
    ASSERT_EQ(toolkit.boxes().size(), 1);
    const ShownBox &box = toolkit.boxes().first();
    EXPECT_EQ(box.title, QStringLiteral("設定ファイルの保存"));
    EXPECT_EQ(box.icon, MsgIcon::Exclamation);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    EXPECT_TRUE(box.text.contains(path)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.inText))) << box.text.toStdString();
    // Where there was no file before, isFile() must be false, which also holds for the folder
    // standing in the way.
    if (c.existing)
        EXPECT_EQ(bytes(path), previous);
    else
        EXPECT_FALSE(QFileInfo(path).isFile());
    // No temporary file stays behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), c.filesAfter);
}

// In noRoomForTheNewContents the name has 251 + 4 = 255 characters. The backup is made first and
// succeeds, which is why backup.ini is listed afterwards, and only then does the writing fail. In
// backupCannotBeMade the save is given up before the file is touched, so no file is replaced
// without a backup of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileFailedWrite,
    ::testing::Values(
        FailedWriteCase{"missingFolder", "missing/office.INI", false, false, "保存できませんでした", {}},
        FailedWriteCase{"folderInTheWay", "folder.INI", false, false, "保存できませんでした", {}},
        // A name at the longest a folder entry may be: the file exists, but no temporary
        // name beside it can be made.
        FailedWriteCase{"noRoomForTheNewContents",
                        QString(251, QLatin1Char('a')) + ".INI",
                        true,
                        false,
                        "元のファイルは変更されていません",
                        {QString(251, QLatin1Char('a')) + ".INI", "backup.ini"}},
        FailedWriteCase{"backupCannotBeMade", "office.INI", true, true, "バックアップ", {"office.INI"}}),
    named::CaseName());

TEST_F(SettingsFileTest, savingOntoTheBackupFileItselfKeepsTheNewContents)
{
    // Target and backup are one and the same path here, so the usual order of copying the old file
    // and then replacing it works on a single file. What must be left at the end is the new
    // record, not the old contents.
    folder.writeBytes(QStringLiteral("backup.ini"), "the backup, opened by the user");
    G_Settings = unusualRecord();
    QString target = settingsfile::backupPath();
    // The file exists and overwriting was not agreed to beforehand, so exactly one box, the
    // question, is expected.
    toolkit.answerNext(MsgResult::Yes);
    ASSERT_EQ(WriteSettingsFile(target, false), 0);
    EXPECT_EQ(toolkit.boxes().size(), 1);

    // Resets the record so that the equality below can only come from the file.
    SetDefaultSettings(G_Settings);
    ASSERT_EQ(ReadSettingsFile(target), 0);
    EXPECT_TRUE(G_Settings == unusualRecord());

    // And saving it once more keeps working.
    ASSERT_EQ(WriteSettingsFile(target, true), 0);
    ASSERT_EQ(ReadSettingsFile(target), 0);
    EXPECT_TRUE(G_Settings == unusualRecord());
}

TEST_F(SettingsFileTest, textsThatTheFileCannotHoldAreRefusedNamingKeyAndCharacter)
{
    // Each case spoils one field of a default record and names the key and the character that the
    // box must mention. A line break can't be shown, so it is called 改行; other characters stand in
    // 「」. In the first case the text after the break would become a model line of its own, with a
    // model that reading refuses.
    const struct
    {
        std::function<void(DeviceSettings &)> spoil;
        const char *key;
        const char *character;
    } cases[] = {
        {[](DeviceSettings &s) { s.strMessage(3) = QStringLiteral("ｱ\r\nCorvane の機種=7"); },
         "接点メッセージ3", "改行"},
        {[](DeviceSettings &s) { s.strTelNum(6) = QStringLiteral("03\n"); }, "電話番号6", "改行"},
        {[](DeviceSettings &s) { s.strSikibetu = QString::fromUtf8("\xF0\x9F\x98\x80"); }, "識別コード",
         "「\xF0\x9F\x98\x80」"},
        {[](DeviceSettings &s) { s.strCenter(1) = QStringLiteral("D9\u00E9"); }, "センター番号1", "「é」"},
    };
    // A file with known contents, so that a refusal coming too late, after writing has begun,
    // would be noticed.
    folder.writeBytes(QStringLiteral("kept.INI"), "kept");
    for (const auto &c : cases) {
        DeviceSettings s = defaults(model::FType);
        c.spoil(s);
        toolkit.clear();
        QString target = file(QStringLiteral("kept.INI"));
        // Overwriting is allowed in advance, so the single box is the refusal and not the
        // question.
        EXPECT_EQ(settingsfile::write(target, true, s), -1);
        ASSERT_EQ(toolkit.boxes().size(), 1);
        const QString text = toolkit.boxes().first().text;
        EXPECT_TRUE(text.contains(QStringLiteral("「") + QString::fromUtf8(c.key) +
                                  QStringLiteral("」に、ファイルに保存できない文字") +
                                  QString::fromUtf8(c.character) + QStringLiteral("があります。")))
            << text.toStdString();
        EXPECT_EQ(bytes(target), QByteArray("kept"));
    }
}

// Characters that code page 932 writes as another one are stored as Windows stores them: the
// minus sign as the full-width hyphen-minus, the wave dash as the full-width tilde.
TEST_F(SettingsFileTest, charactersTheCodePageWritesAsAnotherAreStoredAsWindowsStoresThem)
{
    DeviceSettings s = defaults(model::FType);
    // U+2212 and U+301C are written without a box, unlike the characters refused in the test
    // above: a similar character exists for them, so the text remains readable.
    s.strTelNum(1) = QStringLiteral("03\u22121234");
    s.strMessage(1) = QStringLiteral("9時\u301C17時");
    QString target = file(QStringLiteral("oneway.INI"));
    ASSERT_EQ(settingsfile::write(target, false, s), 0);
    EXPECT_TRUE(toolkit.boxes().isEmpty());
    // The literals are split because a hex escape takes every hex digit after it; without the
    // break, the digits 1234 would be read as part of \x7C.
    EXPECT_TRUE(bytes(target).contains(QByteArray("\x93\x64\x98\x62\x94\xD4\x8D\x86"
                                                  "1=03\x81\x7C"
                                                  "1234")));
    EXPECT_TRUE(bytes(target).contains(QByteArray("9\x8E\x9E\x81\x60"
                                                  "17\x8E\x9E")));

    DeviceSettings back;
    ASSERT_EQ(settingsfile::read(target, model::FType, back), 0);
    // Reading gives the characters that were stored, U+FF0D and U+FF5E, so such a text does not
    // come back equal to what was entered.
    EXPECT_EQ(back.strTelNum(1), QStringLiteral("03\uFF0D1234"));
    EXPECT_EQ(back.strMessage(1), QStringLiteral("9時\uFF5E17時"));
}

// compared says whether an edit of this field has to count as an unsaved change.
struct ChangeCase
{
    const char *field;
    std::function<void(DeviceSettings &)> edit;
    bool compared;
};

// isChanged gets both records and the model as arguments, so no folder, toolkit or global is
// needed.
class SettingsFileChange : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(SettingsFileChange, countsOnlyTheComparedFields)
{
    const ChangeCase &c = GetParam();
    const DeviceSettings saved = unusualRecord();
    DeviceSettings current = saved;
    // Without an edit there must be no change, or a true result further down would prove nothing.
    EXPECT_FALSE(settingsfile::isChanged(current, saved, model::FType));
    c.edit(current);
    // Both models are tried with the same expectation: which fields count does not depend on
    // whether the model is A-type or F-type.
    EXPECT_EQ(settingsfile::isChanged(current, saved, model::AType), c.compared);
    EXPECT_EQ(settingsfile::isChanged(current, saved, model::FType), c.compared);
    // With an unknown model code nothing counts as a change.
    EXPECT_FALSE(settingsfile::isChanged(current, saved, 7));
}

// The first argument is turned into the name of the test, so it has to be a plain identifier, such
// as intInputType4 for element 4. The statement becomes the body of a lambda with the record as s;
// a comma in it outside parentheses would split the macro's arguments.
#define FIELD_CASE(name, statement, compared)                                                                \
    ChangeCase                                                                                               \
    {                                                                                                        \
#name, [](DeviceSettings & s) { statement; }, compared                                               \
    }

// Each edit has to move the field away from its value in unusualRecord(), or a compared field
// would seem to be ignored: intCallTimer goes from -1 to 30, intTelType(3) from 3 to 0. Texts are
// compared exactly: "D1,2=;[x]" and its lower-case form differ, and so do an empty message and a
// single blank. The names come from a lambda because the member is called field here.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileChange,
    ::testing::Values(FIELD_CASE(blnAllOffCall, s.blnAllOffCall = !s.blnAllOffCall, true),
                      FIELD_CASE(blnEachOffCall, s.blnEachOffCall = !s.blnEachOffCall, true),
                      FIELD_CASE(blnBlackOut, s.blnBlackOut = !s.blnBlackOut, true),
                      FIELD_CASE(blnRegularMail, s.blnRegularMail = !s.blnRegularMail, true),
                      FIELD_CASE(intCircuit, s.intCircuit = 0, true),
                      FIELD_CASE(intInputType4, s.intInputType(4) = 5, true),
                      FIELD_CASE(blnMustCall6, s.blnMustCall(6) = !s.blnMustCall(6), true),
                      FIELD_CASE(strTelNum1, s.strTelNum(1) += QLatin1Char('0'), true),
                      FIELD_CASE(strCenterLetterCase, s.strCenter(2) = s.strCenter(2).toLower(), true),
                      FIELD_CASE(strRecNumber6, s.strRecNumber(6).clear(), true),
                      FIELD_CASE(intTelType3, s.intTelType(3) = 0, true),
                      FIELD_CASE(blnExtFreeMessage, s.blnExtFreeMessage = !s.blnExtFreeMessage, true),
                      FIELD_CASE(blnWakeUpTime, s.blnWakeUpTime = !s.blnWakeUpTime, true),
                      FIELD_CASE(blnReceive, s.blnReceive = !s.blnReceive, true),
                      FIELD_CASE(blnReceiveOneMinute, s.blnReceiveOneMinute = !s.blnReceiveOneMinute, true),
                      FIELD_CASE(blnNumberAuth, s.blnNumberAuth = !s.blnNumberAuth, true),
                      FIELD_CASE(lngCT1, s.lngCT(1) = 200, true),
                      FIELD_CASE(lngBlackOutTime, s.lngBlackOutTime = 60000, true),
                      FIELD_CASE(intRegularTime, s.intRegularTime = 1, true),
                      FIELD_CASE(intCharWait, s.intCharWait = 11, true),
                      FIELD_CASE(intAbortTimer, s.intAbortTimer = 1, true),
                      FIELD_CASE(intCallTimer, s.intCallTimer = 30, true),
                      FIELD_CASE(strMessage12, s.strMessage(12) = QStringLiteral(" "), true),
                      FIELD_CASE(strCenter6, s.strCenter(6) += QLatin1Char(','), true),
                      FIELD_CASE(intModelType, s.intModelType = model::FType, false),
                      FIELD_CASE(intMaxWideChars, s.intMaxWideChars = 10, false),
                      FIELD_CASE(intMaxNarrowChars, s.intMaxNarrowChars = 10, false),
                      FIELD_CASE(blnFreeMessage, s.blnFreeMessage = !s.blnFreeMessage, false),
                      FIELD_CASE(blnKutenCode, s.blnKutenCode = !s.blnKutenCode, false),
                      FIELD_CASE(blnSikibetuUsable, s.blnSikibetuUsable = !s.blnSikibetuUsable, false),
                      FIELD_CASE(intMojiLimit, s.intMojiLimit = 4, false),
                      FIELD_CASE(intRedial, s.intRedial = 255, false),
                      FIELD_CASE(strSikibetu, s.strSikibetu = QStringLiteral("ﾃｽﾄ"), false)),
    [](const auto &info) { return std::string(info.param.field); });

#undef FIELD_CASE

// A full disk: the new contents cannot be written, and neither the file nor the backup of the
// file before it may end up emptied.
TEST_F(SettingsFileTest, onAFullDiskTheFileAndItsBackupStayAsTheyWere)
{
    // A disk of 256 KB over the test folder, so that the file, its backup and any temporary file
    // compete for the same space.
    SmallDisk disk(256 * 1024, folder.path());
    // Not every machine lets a test mount a disk, so the test is then skipped with the reason and
    // does not fail.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QByteArray site = textfile::encodeLines(kDefaultFTypeFile);
    const QByteArray earlier = "[設定]\r\n電話番号1=0312345678\r\n";
    // Both files must be written before fill(), as there would be no room for them afterwards.
    folder.writeBytes(QStringLiteral("site.INI"), site);
    folder.writeBytes(QStringLiteral("backup.ini"), earlier);
    disk.fill();

    QString target = file(QStringLiteral("site.INI"));
    // The failure has to be noticed before either file is replaced. Emptying the backup first in
    // order to copy the site file into it would lose the earlier contents.
    EXPECT_EQ(settingsfile::write(target, true, unusualRecord()), -1);
    ASSERT_EQ(toolkit.boxes().size(), 1);
    EXPECT_TRUE(toolkit.boxes().first().text.contains(QStringLiteral("ディスクに十分な空き領域がありません。")))
        << toolkit.boxes().first().text.toStdString();
    EXPECT_EQ(bytes(file(QStringLiteral("site.INI"))), site);
    EXPECT_EQ(bytes(settingsfile::backupPath()), earlier);
}

// inProblem holds parts of the reason, each of which must appear in it, so the exact wording can
// change around them.
struct UnreadableCase
{
    const char *name;
    QByteArray contents; // written as the file; ignored for the special files
    QString special;     // a path that is no regular file, or "" for the contents
    QStringList inProblem;
};

class SettingsFileUnreadable : public SettingsFileTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

// The caller's box says the file could not be opened; the reason names what is wrong with it.
TEST_P(SettingsFileUnreadable, failsWithoutABoxAndSaysWhy)
{
    const UnreadableCase &c = GetParam();
    // A case with a special path is read from there directly; the others have their contents
    // written to bad.INI first.
    QString path = c.special;
    if (path.isEmpty()) {
        folder.writeBytes(QStringLiteral("bad.INI"), c.contents);
        path = file(QStringLiteral("bad.INI"));
    }
    DeviceSettings record = unusualRecord();
    EXPECT_EQ(settingsfile::read(path, model::FType, record), -1);
    // The record was filled beforehand, so a read that stored values up to the faulty line would
    // show.
    EXPECT_TRUE(record == unusualRecord());
    EXPECT_TRUE(toolkit.boxes().isEmpty());
    // lastReadProblem() takes no path and tells about the latest read, so no other read may come
    // between the call above and this loop.
    for (const QString &part : c.inProblem)
        EXPECT_TRUE(settingsfile::lastReadProblem().contains(part)) << settingsfile::lastReadProblem().toStdString();
}

// The cases are built in a function because one of them depends on the machine: the device is
// added only if a path to one is found.
std::vector<UnreadableCase> unreadableCases()
{
    // In notANumber the first line is valid and the second is not, so the reason has to name the
    // key that failed, not just the first of its kind. tooLarge puts 2 * 1024 * 1024 = 2097152
    // semicolons after the header, well above the 1 MB that the message gives as the limit.
    std::vector<UnreadableCase> cases{
        UnreadableCase{"notANumber",
                       "[設定]\r\n通報種別1=1\r\n通報種別2=abc\r\n",
                       QString(),
                       {QStringLiteral("通報種別2"), QStringLiteral("abc")}},
        UnreadableCase{"notABoolean", "[設定]\r\n停電通報=maybe\r\n", QString(), {QStringLiteral("停電通報")}},
        UnreadableCase{"tooLarge",
                       "[設定]\r\n" + QByteArray(2 * 1024 * 1024, ';'),
                       QString(),
                       {QStringLiteral("大きすぎます"), QStringLiteral("1 MB")}},
    };
    // A device that is there as a file is (Windows' device names are no files at all).
    if (const QString device = existingDeviceInPlaceOfAFile(); !device.isEmpty())
        cases.push_back(UnreadableCase{"aDevice", {}, device, {QStringLiteral("通常のファイルではありません")}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFileUnreadable, ::testing::ValuesIn(unreadableCases()), named::CaseName());
