// cv7f-tool's commands on files — the image, the dump, the checks and the way back from an image —
// run as a process and compared with what the main window and the wizard make of the same file.
#include "CliTestSupport.h"
#include "NamedCase.h"
#include "Validation.h"

#include "CodeTables.h"
#include "EepromImage.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "SettingsDump.h"
#include "SettingsFile.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <functional>

// Failing cases are shown by their names, at file scope and in the anonymous namespace.
using named::PrintTo;

namespace {

using named::PrintTo;

// Values the pages do not offer and texts with blanks at their ends: showing the record changes
// them, so an image built from the file as it stands would differ from the wizard's.
DeviceSettings recordTheWindowChanges()
{
    // Starts from a record that can be sent, so that whatever the window does to it comes from the
    // values set below. Its case is marked windowChangesIt, and the image test then insists that
    // these values really make a difference.
    DeviceSettings s = SendableSettings(model::FType);
    s.intCircuit = 9;
    s.lngBlackOutTime = 1234;
    s.intInputType(2) = 5;
    s.intMojiLimit = 0;
    // Two kinds of trailing blank are covered: ordinary spaces here, and the full-width space
    // U+3000 in message 3.
    s.strMessage(1) = QStringLiteral("ｶｲｼ  ");
    s.strMessage(3) = QStringLiteral("ﾃｲｼ\u3000");
    s.blnNumberAuth = true;
    s.blnReceiveOneMinute = true;
    return s;
}

// Takes the other variant through the same two tests. It matters most for decoding, where the
// variant handed to the command is worked out from the record's intModelType.
DeviceSettings aTypeRecord()
{
    DeviceSettings s = SendableSettings(model::AType);
    s.strMessage(5) = QStringLiteral("本社倉庫の扉");
    s.blnBlackOut = true;
    s.blnRegularMail = true;
    s.intRedial = 3;
    return s;
}

// The bare defaults, without the additions of SendableSettings, so the commands are also compared
// on a record nobody has filled in.
DeviceSettings defaultFType()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    return s;
}

struct RecordCase
{
    const char *name;
    // A function rather than a finished record: the test body calls it, which is after SetUp has
    // prepared the folder, and not while the cases are being registered.
    std::function<DeviceSettings()> make;
    // True makes the image test assert that the record as written and the record as shown give
    // different images. False asserts nothing about it, so a new case that relies on the window's
    // changes must set it to true.
    bool windowChangesIt;
};

class ImageOfFile : public ::testing::TestWithParam<RecordCase>
{
protected:
    void SetUp() override { PrepareProgramFolder(folder); }
    TestFolder folder;
};

// "hhhh: " and the block's bytes: the lines the image command writes without -o.
QByteArray bytesOfHexLines(const QStringList &lines)
{
    // Each line's address must equal the number of bytes gathered so far, so a lost, repeated or
    // misplaced block shows up: once 16 bytes are in, the next line has to begin with "0010: ".
    // The check is an EXPECT because the fatal ASSERT macros only work in functions returning
    // void.
    QByteArray bytes;
    for (const QString &line : lines) {
        EXPECT_EQ(line.left(6), QStringLiteral("%1: ").arg(bytes.size(), 4, 16, QLatin1Char('0')).toUpper());
        // The first six characters are the address, the colon and the blank. fromHex skips
        // characters that are not hex digits, so blanks between the bytes do no harm.
        bytes += QByteArray::fromHex(line.mid(6).toLatin1());
    }
    return bytes;
}

// Used only in failure messages, to tell which entry of a list of command lines went wrong. The
// entry without arguments gives an empty text.
QString argumentsText(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' '));
}

} // namespace

// Builds the expected image inside the test process, by reading the file as the window does and
// passing the record to the wizard's code. The tool's three outputs are then held against that one
// image: the file written with -o, the hex lines on standard output, and the dump.
TEST_P(ImageOfFile, imageAndDump_areWhatTheWizardSendsForTheRecordAsShown)
{
    const DeviceSettings written = GetParam().make();
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), written);
    const QByteArray wizardImage = WizardImageOf(WindowRecordOf(path));
    // An empty reference would match an empty output, and the comparisons below would then prove
    // nothing.
    ASSERT_FALSE(wizardImage.isEmpty());
    if (GetParam().windowChangesIt) {
        // Without this guard the case could go on passing after its values had stopped being
        // changed by the window, and a tool that used the file's raw values would no longer be
        // noticed.
        ASSERT_NE(WizardImageOf(written), wizardImage) << "the case must depend on the record as shown";
    }

    const ToolResult toFile = RunTool(folder, {QStringLiteral("image"), path, QStringLiteral("-o"),
                                               folder.filePath(QStringLiteral("site.bin"))});
    ASSERT_TRUE(toFile.finished);
    EXPECT_EQ(toFile.status, 0) << toFile.err.toStdString();
    EXPECT_EQ(folder.readBytes(QStringLiteral("site.bin")), wizardImage);

    const ToolResult toOutput = RunTool(folder, {QStringLiteral("image"), path});
    EXPECT_EQ(toOutput.status, 0);
    EXPECT_EQ(bytesOfHexLines(toOutput.outLines()), wizardImage);

    // The dump takes a buffer of the full size together with the length in use. The bytes after
    // the image stay zero, and the copy relies on the image being no longer than kBufferSize.
    std::array<quint8, eeprom::kBufferSize> buffer{};
    std::copy(wizardImage.cbegin(), wizardImage.cend(), reinterpret_cast<char *>(buffer.data()));
    QString dump = ComposeSettingsDump(buffer, static_cast<qint32>(wizardImage.size()));
    // The composed dump ends its lines with CR LF, while the tool's output is compared with plain
    // LF, so the expected text is converted first.
    dump.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const ToolResult dumped = RunTool(folder, {QStringLiteral("dump"), path});
    EXPECT_EQ(dumped.status, 0);
    EXPECT_EQ(dumped.out, dump);
}

// A round trip: settings file, image, settings file again. The result is compared with the record
// as shown and not as written, because the image was made from the shown one; a message written
// with trailing spaces comes back without them.
TEST_P(ImageOfFile, decodeOfTheImage_givesTheRecordBackAsTheWindowWouldSaveIt)
{
    const DeviceSettings written = GetParam().make();
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), written);
    const DeviceSettings shown = WindowRecordOf(path);
    const QByteArray wizardImage = WizardImageOf(shown);
    folder.writeBytes(QStringLiteral("site.bin"), wizardImage);
    // The command expects the variant as a letter. Anything but AType becomes F here, so a further
    // variant would need its own letter.
    const QString model = written.intModelType == model::AType ? QStringLiteral("A") : QStringLiteral("F");

    const QString back = folder.filePath(QStringLiteral("back.ini"));
    const ToolResult decoded =
        RunTool(folder, {QStringLiteral("decode"), folder.filePath(QStringLiteral("site.bin")),
                         QStringLiteral("--model"), model, QStringLiteral("-o"), back});
    ASSERT_TRUE(decoded.finished);
    // Fatal, because everything after it reads back.ini, which a failed decode would not have
    // supplied.
    ASSERT_EQ(decoded.status, 0) << decoded.err.toStdString();

    // Read back the same way as the original file, so both sides of the comparisons have gone
    // through the same changes by the window.
    const DeviceSettings readBack = WindowRecordOf(back);
    EXPECT_EQ(readBack.intModelType, written.intModelType);
    // Destinations are numbered from 1 to 6 and messages from 1 to 12; these accessors are not
    // zero-based. The index is streamed so that a failure names the entry.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(readBack.strTelNum(i), shown.strTelNum(i)) << i;
        EXPECT_EQ(readBack.intTelType(i), shown.intTelType(i)) << i;
        EXPECT_EQ(readBack.blnMustCall(i), shown.blnMustCall(i)) << i;
    }
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(readBack.strMessage(i), shown.strMessage(i)) << i;
    EXPECT_EQ(readBack.strSikibetu, shown.strSikibetu);
    // Whatever the image cannot carry, the file it gives back sends the same image again.
    EXPECT_EQ(WizardImageOf(readBack), wizardImage);

    // Without -o the same settings file is written out as text.
    const ToolResult printed =
        RunTool(folder, {QStringLiteral("decode"), folder.filePath(QStringLiteral("site.bin")),
                         QStringLiteral("--model"), model});
    EXPECT_EQ(printed.status, 0);
    // Compared as lines, so the printed text and the saved file need to agree in content but not
    // in encoding or line ends. If back.ini could not be read, the empty list would fail against
    // any printed line.
    EXPECT_EQ(printed.outLines(), textfile::readLines(back).value_or(QStringList{}));
}

// Both TEST_P bodies run for each record, so these three cases give six tests. Only the middle one
// asks for the check that the window alters the image.
INSTANTIATE_TEST_SUITE_P(Records, ImageOfFile,
                         ::testing::Values(RecordCase{"defaultFType", defaultFType, false},
                                           RecordCase{"changedByTheWindow", recordTheWindowChanges, true},
                                           RecordCase{"aType", aTypeRecord, false}),
                         named::CaseName());

// Gives every test its own prepared folder, since the framework builds a new fixture for each
// test. Files left by one test are therefore never seen by another, and fixed names such as
// site.ini can be used again.
class CliFiles : public ::testing::Test
{
protected:
    void SetUp() override { PrepareProgramFolder(folder); }
    TestFolder folder;
};

struct ValidateCase
{
    const char *name;
    std::function<void(DeviceSettings &)> change;
    // The problems in the order they are printed. The list also decides the expected status: 0
    // when it is empty, 1 otherwise.
    QStringList lines;
    // The default lets a case without notes leave the field out.
    QStringList notes = {}; // after the problems; they change nothing of the status
};

// The parameter comes in through WithParamInterface because CliFiles already derives from
// testing::Test. TestWithParam would bring in that base a second time.
class ValidateFile : public CliFiles, public ::testing::WithParamInterface<ValidateCase>
{
};

TEST_P(ValidateFile, printsEveryProblemAndFailsOnlyWhenThereIsOne)
{
    DeviceSettings s = SendableSettings(model::FType);
    GetParam().change(s);
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), s);

    const ToolResult result = RunTool(folder, {QStringLiteral("validate"), path});
    ASSERT_TRUE(result.finished);
    // Problems and notes share standard output, with all the problems first. The whole list is
    // compared, so an additional line fails the test as surely as a missing one.
    EXPECT_EQ(result.outLines(), GetParam().lines + GetParam().notes);
    EXPECT_EQ(result.status, GetParam().lines.isEmpty() ? 0 : 1);
    // The error heading on standard error must appear exactly when there are problems; a file with
    // notes alone must not produce it.
    EXPECT_EQ(result.err.contains(QStringLiteral("設定エラー")), !GetParam().lines.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Records, ValidateFile,
    ::testing::Values(ValidateCase{"passes", [](DeviceSettings &) {}, {}},
                      ValidateCase{"numbersMissingAndTooLong",
                                   [](DeviceSettings &s) {
                                       // Two different faults in one record, at destinations 2 and
                                       // 5, show that checking goes on after the first: one number
                                       // is empty, the other has 25 digits where 24 are allowed.
                                       s.intTelType(2) = teltype::Voice;
                                       s.strTelNum(2).clear();
                                       s.intTelType(5) = teltype::RingHangUp;
                                       s.strTelNum(5) = QString(25, QLatin1Char('1'));
                                   },
                                   {QStringLiteral("通報先2：電話番号を入力してください。"),
                                    QStringLiteral("通報先5：電話番号は24桁まで設定できます。")}},
                      // The numbers that may not be registered come from DEFAULT.CFG.
                      ValidateCase{"emergencyNumberAndNoMailCentre",
                                   [](DeviceSettings &s) {
                                       s.strTelNum(1) = QStringLiteral("110");
                                       // Destination 2 of the sample record needs a mail centre,
                                       // so clearing it is a problem here. The voice-only cases
                                       // below clear it too, but change the type to Voice first,
                                       // and there it is not reported.
                                       s.strCenter(2).clear();
                                   },
                                   {QStringLiteral("通報先1：この電話番号は登録できません。"),
                                    QStringLiteral("通報先2：携帯メールセンターを設定してください。")}},
                      // The window cuts the trailing blanks before it checks the length.
                      ValidateCase{"lengthCountedAfterTrailingBlanksGo",
                                   [](DeviceSettings &s) {
                                       // Message 7 is 56 characters long as written, but 46 once
                                       // its ten blanks are cut, and it passes. Message 8 has 47
                                       // without blanks and is the only one reported, so the limit
                                       // for these characters lies exactly between the two.
                                       s.strMessage(7) =
                                           QString(46, QChar(u'ｱ')) + QString(10, QLatin1Char(' '));
                                       s.strMessage(8) = QString(47, QChar(u'ｱ'));
                                   },
                                   {QStringLiteral("入力４ OFF：文字数が設定数を超えています。")}},
                      // Without a text destination the texts are no problem, but what the device
                      // will not hold of them is noted after the problems, and stops nothing.
                      ValidateCase{"voiceOnlyNotesWhatTheDeviceWillNotHold",
                                   [](DeviceSettings &s) {
                                       s.intTelType(2) = teltype::Voice;
                                       s.strCenter(2).clear();
                                       // Odd slots are the ON texts of the inputs and even slots
                                       // the OFF texts, so 8 is input 4 OFF and 3 is input 2 ON.
                                       // The expected notes are not in slot order: those on
                                       // characters, for slots 8 and 12, come before the one on
                                       // length, for slot 3.
                                       s.strMessage(8) = QStringLiteral("①号機異常");
                                       s.strMessage(12) = QStringLiteral("髙﨑");
                                       // Forty of these characters exceed a limit of 50, so the
                                       // length is not a plain count of characters: each of them
                                       // counts for more than one.
                                       s.strMessage(3) = QString(40, QChar(0x8B66));
                                   },
                                   {},
                                   {QStringLiteral("注意：入力４ OFF の「①」は本体に書き込まれません。"),
                                    QStringLiteral("注意：定期通報 の「髙﨑」は本体に書き込まれません。"),
                                    QStringLiteral("注意：入力２ ON は文字数が設定数（50）を超えています。")}},
                      // With a text destination the same texts are problems, as they always were.
                      ValidateCase{"textDestinationRefusesWhatTheDeviceWillNotHold",
                                   [](DeviceSettings &s) {
                                       // The same text as in the case above, with the sample's
                                       // text destination left in place. What was a note there
                                       // becomes a problem here, and the status becomes 1.
                                       s.strMessage(8) = QStringLiteral("①号機異常");
                                   },
                                   {QStringLiteral("入力４ OFF：使用できない文字があります。")}},
                      // Without a text destination the texts are not checked, but they still go
                      // into the device: twelve long messages do not fit its memory.
                      ValidateCase{"tooLargeForTheDevice",
                                   [](DeviceSettings &s) {
                                       s.intTelType(2) = teltype::Voice;
                                       s.strCenter(2).clear();
                                       // Twelve times 451 is 5412 characters, more than the 4096
                                       // bytes of the memory even at one byte each, so the record
                                       // cannot fit however it is encoded.
                                       for (int i = 1; i <= 12; ++i)
                                           s.strMessage(i) = QString(451, QChar(0x8B66));
                                   },
                                   {QStringLiteral("設定データ（13728 バイト）が本体のメモリ（4096 バイト）に収まりません。"
                                                   "メッセージか識別コードを短くしてください。")},
                                   [] {
                                       // Called on the spot while the case is being built. Every
                                       // slot is over its limit, so there is one note per slot, in
                                       // slot order, after the single problem about the size.
                                       QStringList notes;
                                       for (int i = 1; i <= 12; ++i)
                                           notes << QStringLiteral("注意：%1 は文字数が設定数（50）を超えています。")
                                                        .arg(MessageSlotName(i));
                                       return notes;
                                   }()}),
    named::CaseName());

TEST_F(CliFiles, usageErrors_endWithStatusThreeAndDoNothing)
{
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    // Each entry breaks one rule of the command line: no command, an unknown command, a missing or
    // surplus path, an unknown option, an option without its value, a port that is out of range or
    // not a number, --port together with --auto, or an unknown variant. Status 3 keeps these apart
    // from the refusals, which end with 1.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("program")},
        {QStringLiteral("image")},
        {QStringLiteral("image"), path, path},
        {QStringLiteral("image"), path, QStringLiteral("--bogus")},
        {QStringLiteral("image"), path, QStringLiteral("-o")},
        {QStringLiteral("send"), path, QStringLiteral("--port"), QStringLiteral("0")},
        {QStringLiteral("send"), path, QStringLiteral("--port"), QStringLiteral("COM3")},
        {QStringLiteral("send"), path, QStringLiteral("--port"), QStringLiteral("3"),
         QStringLiteral("--auto")},
        {QStringLiteral("receive"), folder.filePath(QStringLiteral("new.ini")), QStringLiteral("--model"),
         QStringLiteral("B")},
        {QStringLiteral("monitor"), QStringLiteral("--port"), QStringLiteral("10")},
        {QStringLiteral("help"), QStringLiteral("program")},
    };
    for (const QStringList &arguments : cases) {
        const ToolResult result = RunTool(folder, arguments);
        ASSERT_TRUE(result.finished) << argumentsText(arguments).toStdString();
        EXPECT_EQ(result.status, 3) << argumentsText(arguments).toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << argumentsText(arguments).toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("使い方: cv7f-tool")))
            << argumentsText(arguments).toStdString();
    }
    // Checked once after all the entries, since they share the folder. The receive entry names
    // new.ini, and a transfer begun by any of the send entries would show in the log.
    EXPECT_FALSE(FileExists(folder.filePath(QStringLiteral("new.ini"))));
    EXPECT_FALSE(FileExists(folder.filePath(QStringLiteral("転送LOG.TXT")))) << "no transfer started";
}

TEST_F(CliFiles, help_listsEveryCommandAndEachCommandHasItsOwn)
{
    // Help that was asked for goes to standard output with status 0, whereas the usage text after
    // a mistake goes to standard error with status 3.
    const ToolResult help = RunTool(folder, {QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    const QStringList commands = {QStringLiteral("image"),    QStringLiteral("dump"),
                                  QStringLiteral("validate"), QStringLiteral("send"),
                                  QStringLiteral("receive"),  QStringLiteral("decode"),
                                  QStringLiteral("monitor"),  QStringLiteral("help")};
    // The line break and two blanks before the name make sure that it stands at the start of an
    // entry in the list; the word turning up in some description would not be enough.
    for (const QString &command : commands)
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  ") + command)) << command.toStdString();

    const ToolResult send = RunTool(folder, {QStringLiteral("send"), QStringLiteral("--help")});
    EXPECT_EQ(send.status, 0);
    EXPECT_TRUE(send.out.startsWith(QStringLiteral("使い方: cv7f-tool send SETTINGS.INI")));
    for (const char *option : {"--port N", "--auto", "--ignore-errors"})
        EXPECT_TRUE(send.out.contains(QString::fromLatin1(option))) << option;
}

struct RefusalCase
{
    const char *name;
    // Also puts the files the case needs into the folder, so it has to run before the command and
    // before the state of kept.ini is recorded.
    std::function<QStringList(const TestFolder &)> arrange; // returns the arguments
    // Only a part of standard error; the test looks for it with contains, so paths and other text
    // may surround it.
    QString message;
};

class Refusal : public CliFiles, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(Refusal, endsWithStatusOneAndItsMessage)
{
    const QStringList arguments = GetParam().arrange(folder);
    // Read after arrange, which is what creates kept.ini. The comparison at the end has something
    // to protect only in the cases that call keepFile.
    const QByteArray keptBefore = folder.readBytes(QStringLiteral("kept.ini"));

    const ToolResult result = RunTool(folder, arguments);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_TRUE(result.err.contains(GetParam().message)) << result.err.toStdString();
    EXPECT_EQ(folder.readBytes(QStringLiteral("kept.ini")), keptBefore) << "an existing file stays as it was";
}

namespace {

// A settings file that a command must leave alone.
void keepFile(const TestFolder &folder)
{
    textfile::writeLines(folder.filePath(QStringLiteral("kept.ini")),
                         {QStringLiteral("[設定]"), QStringLiteral("電話番号1=0120000000")});
}

// Writes a complete image as site.bin and returns its path. Cases that need a damaged image
// overwrite that same file afterwards, so the returned path then leads to the damaged one.
QString sampleImage(const TestFolder &folder)
{
    // This sets the global of the test process only. The tool runs as a process of its own and
    // does not see it.
    G_ModelType = model::FType;
    folder.writeBytes(QStringLiteral("site.bin"), WizardImageOf(SendableSettings(model::FType)));
    return folder.filePath(QStringLiteral("site.bin"));
}

// A DEFAULT.CFG replaced by another file would program devices with empty messages: the tool
// refuses to start on it, naming the file and the first section missing, and sends nothing.
TEST_F(CliFiles, aReplacedDefaultCfgIsAStartUpErrorNamingTheMissingSection)
{
    // Written while DEFAULT.CFG is still whole, so that only the tool meets the replaced file.
    // Sending is tried as well as validating, because the refusal has to come before either
    // command begins its work.
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));
    folder.writeBytes(QStringLiteral("DEFAULT.CFG"), "port,file\r\nCOM1,tokyo.ini\r\n");
    for (const QStringList &args : {QStringList{QStringLiteral("validate"), path},
                                    QStringList{QStringLiteral("send"), path, QStringLiteral("--port"), QStringLiteral("3")}}) {
        const ToolResult result = RunTool(folder, args);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 1) << args.first().toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("コード変換用ファイルが正しくありません。")));
        EXPECT_TRUE(result.err.contains(folder.filePath(QStringLiteral("DEFAULT.CFG")) +
                                        QStringLiteral(" に [フリーメッセージコード] の項目がありません。")))
            << result.err.toStdString();
    }
}

// A file that cannot be opened is named with the reason, whatever is in its place.
TEST_F(CliFiles, aSettingsFileThatCannotBeOpenedIsNamedWithTheReason)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.ini")));
    // The first argument is the target and the second the link: dangling.ini points to
    // nowhere.ini, which is never created. The name exists in the folder, yet opening it fails.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("nowhere.ini")), folder.filePath(QStringLiteral("dangling.ini"))));
    for (const QString &name : {QStringLiteral("folder.ini"), QStringLiteral("dangling.ini")}) {
        for (const QString &command : {QStringLiteral("validate"), QStringLiteral("image")}) {
            const ToolResult result = RunTool(folder, {command, folder.filePath(name)});
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.status, 1);
            const qsizetype at = result.err.indexOf(QStringLiteral("は開けませんでした"));
            // Must stop the test when the phrase is missing: mid(-1) returns the whole text, and
            // the length check below could then pass on an unrelated message.
            ASSERT_GE(at, 0) << result.err.toStdString();
            // The trimmed rest begins with the phrase itself, so only a greater length shows that
            // a reason follows. Trimming keeps a mere line break from counting as one.
            EXPECT_GT(result.err.mid(at).trimmed().size(), QStringLiteral("は開けませんでした").size())
                << "a reason follows: " << result.err.toStdString();
        }
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Commands, Refusal,
    ::testing::Values(
        RefusalCase{"missingSettingsFile",
                    [](const TestFolder &f) {
                        return QStringList{QStringLiteral("image"), f.filePath(QStringLiteral("none.ini"))};
                    },
                    QStringLiteral("none.iniは開けませんでした")},
        RefusalCase{
            "unknownVariantInTheFile",
            [](const TestFolder &f) {
                // The file can be read and has the right section; only the value 7 for the variant
                // is unknown. It is refused as a whole and not read as one of the known variants.
                textfile::writeLines(f.filePath(QStringLiteral("seven.ini")),
                                     {QStringLiteral("[設定]"), QStringLiteral("Corvane の機種=7")});
                return QStringList{QStringLiteral("validate"), f.filePath(QStringLiteral("seven.ini"))};
            },
            QStringLiteral("の設定ファイルではありません。")},
        RefusalCase{"imageTooShort",
                    [](const TestFolder &f) {
                        f.writeBytes(QStringLiteral("short.bin"), QByteArray(20, '\0'));
                        return QStringList{QStringLiteral("decode"), f.filePath(QStringLiteral("short.bin"))};
                    },
                    QStringLiteral("メモリイメージではありません")},
        RefusalCase{
            "erasedMemory",
            [](const TestFolder &f) {
                // As long as the whole memory, so the size gives no ground for refusal. It has to
                // be recognised by its content, and the message differs from the one for a file
                // that is too short.
                f.writeBytes(QStringLiteral("erased.bin"), QByteArray(4096, char(0xFF)));
                return QStringList{QStringLiteral("decode"), f.filePath(QStringLiteral("erased.bin"))};
            },
            QStringLiteral("設定の書き込まれていないメモリ")},
        RefusalCase{"imageCutShort",
                    [](const TestFolder &f) {
                        const QString path = sampleImage(f);
                        // The length field still holds the full length of the image, so it
                        // disagrees with the 200 bytes left. The case relies on the sample image
                        // being longer than that.
                        f.writeBytes(QStringLiteral("site.bin"),
                                     f.readBytes(QStringLiteral("site.bin")).left(200));
                        return QStringList{QStringLiteral("decode"), path};
                    },
                    QStringLiteral("ファイル（200 バイト）と合いません")},
        // A length field that says less than the fixed part, and a file cut short whose length field
        // was made to match it: the offsets lead past the end of what the file holds.
        RefusalCase{"lengthFieldShorterThanTheFixedPart",
                    [](const TestFolder &f) {
                        const QString path = sampleImage(f);
                        QByteArray bytes = f.readBytes(QStringLiteral("site.bin"));
                        // The length is stored low byte first: 16 followed by 0 reads as 16, the
                        // number the message must quote.
                        bytes[eeprom::kLengthAt] = 16;
                        bytes[eeprom::kLengthAt + 1] = 0;
                        f.writeBytes(QStringLiteral("site.bin"), bytes);
                        return QStringList{QStringLiteral("decode"), path};
                    },
                    QStringLiteral("イメージの長さ（16 バイト）")},
        RefusalCase{"fileCutShortWithItsLengthToMatch",
                    [](const TestFolder &f) {
                        const QString path = sampleImage(f);
                        QByteArray bytes = f.readBytes(QStringLiteral("site.bin")).left(180);
                        // Unlike the 200-byte case, field and file agree here on 180, so comparing
                        // the two finds nothing wrong. The refusal has to come from checking where
                        // the offsets inside the image lead.
                        bytes[eeprom::kLengthAt] = 180;
                        bytes[eeprom::kLengthAt + 1] = 0;
                        f.writeBytes(QStringLiteral("site.bin"), bytes);
                        return QStringList{QStringLiteral("decode"), path};
                    },
                    QStringLiteral("がイメージの長さ（180 バイト）の外にあります")},
        RefusalCase{"decodeOntoAnExistingFile",
                    [](const TestFolder &f) {
                        keepFile(f);
                        // The image is a good one, so the existing target is the only ground for
                        // refusal. The test body then checks that kept.ini still has its old
                        // bytes.
                        return QStringList{QStringLiteral("decode"), sampleImage(f), QStringLiteral("-o"),
                                           f.filePath(QStringLiteral("kept.ini"))};
                    },
                    QStringLiteral("上書きするときは --force を指定して下さい。")},
        // Refused before any port is opened: the device is not read for a file that cannot be kept.
        RefusalCase{"receiveOntoAnExistingFile",
                    [](const TestFolder &f) {
                        keepFile(f);
                        return QStringList{QStringLiteral("receive"), f.filePath(QStringLiteral("kept.ini")),
                                           QStringLiteral("--port"), QStringLiteral("3")};
                    },
                    QStringLiteral("上書きするときは --force を指定して下さい。")}),
    named::CaseName());

TEST_F(CliFiles, decodeWithForce_replacesTheFileAfterBackingItUp)
{
    keepFile(folder);
    // Taken before the run, because the command replaces the file. Afterwards these bytes must be
    // in backup.ini, while kept.ini must hold the first number of the decoded image.
    const QByteArray old = folder.readBytes(QStringLiteral("kept.ini"));
    const QString kept = folder.filePath(QStringLiteral("kept.ini"));

    const ToolResult result = RunTool(folder, {QStringLiteral("decode"), sampleImage(folder),
                                               QStringLiteral("-o"), kept, QStringLiteral("--force")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(folder.readBytes(QStringLiteral("backup.ini")), old);
    EXPECT_EQ(WindowRecordOf(kept).strTelNum(1), SendableSettings(model::FType).strTelNum(1));
}

// A character device is no settings file: the refusal says so, not something about backup.ini,
// and backup.ini is left as it was.
TEST_F(CliFiles, decodeWithForceOntoADeviceIsRefusedForWhatItIs)
{
    keepFile(folder);
    // An earlier backup is put in place so that a backup step run before the refusal would be
    // noticed: it would overwrite this text.
    folder.writeBytes(QStringLiteral("backup.ini"), "earlier backup");
    const ToolResult result = RunTool(folder, {QStringLiteral("decode"), sampleImage(folder), QStringLiteral("-o"),
                                               QStringLiteral("/dev/null"), QStringLiteral("--force")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("/dev/null には設定ファイルを保存できません（通常のファイルではありません。）")))
        << result.err.toStdString();
    EXPECT_FALSE(result.err.contains(QStringLiteral("backup.ini"))) << result.err.toStdString();
    EXPECT_EQ(folder.readBytes(QStringLiteral("backup.ini")), "earlier backup");
}

// Three runs of a copy of the tool on the same settings file: with DEFAULT.CFG in the folder,
// after it has been moved away, and with --program-folder naming its new place. Only the middle
// one may fail, which shows that the option is what makes the last one work.
TEST_F(CliFiles, programFolder_isTheExecutablesOwnUnlessNamed)
{
    const QString path = WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    const ToolResult beside = RunToolCopy(folder, {QStringLiteral("validate"), path});
    ASSERT_TRUE(beside.finished);
    EXPECT_EQ(beside.status, 0) << beside.err.toStdString();

    QTemporaryDir installation;
    // Moved and not copied, so the first folder really lacks the file during the next run. The
    // assertion matters because a failed move would leave that run with nothing missing.
    ASSERT_TRUE(QFile::rename(folder.filePath(QStringLiteral("DEFAULT.CFG")),
                              installation.filePath(QStringLiteral("DEFAULT.CFG"))));
    const ToolResult missing = RunToolCopy(folder, {QStringLiteral("validate"), path});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("コード変換用ファイルが見つかりません。")));
    // The failure must also be recorded in the log of the folder that was searched. A missing log
    // becomes an empty list, so the check fails in the ordinary way.
    EXPECT_TRUE(textfile::readLines(folder.filePath(QStringLiteral("SYSTEM.LOG")))
                    .value_or(QStringList{})
                    .join(QLatin1Char(' '))
                    .contains(QStringLiteral("設定ファイルが見つかりません。")));

    const ToolResult named = RunToolCopy(
        folder, {QStringLiteral("--program-folder"), installation.path(), QStringLiteral("validate"), path});
    EXPECT_EQ(named.status, 0) << named.err.toStdString();
}
