// The settings sheet as a PDF: every label and value of a full record in its text, at most two
// A4 pages, the Japanese font embedded, the options of each variant, the characters of the code
// tables, and long texts wrapped inside the page.
#include "SettingsSheet.h"
#include "CodeTables.h"
#include "DeviceSettings.h"
#include "FieldLabels.h"
#include "Globals.h"
#include "OptionTexts.h"
#include "OptionsRules.h"
#include "PdfTools.h"
#include "ProgramFolder.h"
#include "ReferenceLists.h"
#include "SheetContent.h"
#include "TestFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The number is appended only when i is above 0, so key(u"接点メッセージ", 8) gives "接点メッセージ8" and
// key(u"定期通報") stays as it is. Numbered fields therefore count from 1.
QString key(const char16_t *name, int i = 0)
{
    return QString::fromUtf16(name) + (i > 0 ? QString::number(i) : QString());
}

// fullRecord turns these two indices into stored values and expectedTexts uses the same indices to
// pick the option's text. Both sides go through the constants, so changing one here keeps the
// record and the expectation in step. They also index the text lists with at(), so they must stay
// within them.
constexpr int kBlackOutOption = 2;
constexpr int kCircuitOption = 1;

// A record with every destination used and every text filled.
DeviceSettings fullRecord(qint16 modelType, const CStringList &answers)
{
    DeviceSettings r;
    // The defaults go in first; everything below overrides them, and a call placed later could
    // undo the filled values.
    SetDefaultSettings(r, modelType);
    for (int i = 1; i <= 6; ++i) {
        // Destination 5 is the one that is not Voice, so expectedTexts meets both sides of its
        // check on the type.
        r.intTelType(i) = i == 5 ? teltype::RingHangUp : teltype::Voice;
        // For i = 1 this gives "01" followed by 123456781, that is "01123456781". Each destination
        // gets its own number, so finding one on the sheet says nothing about another.
        r.strTelNum(i) = QStringLiteral("0%1%2").arg(i).arg(123456780 + i);
        r.blnMustCall(i) = i % 2 == 1;
        r.strCenter(i) = QStringLiteral("D9P%1W2#%2*").arg(i).arg(i * 111111111);
        // The index is padded to three digits: i = 1 gives "09011112001".
        r.strRecNumber(i) = QStringLiteral("09011112%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    // One destination with the procedure of a service of the list, by its name.
    EXPECT_GT(answers.Count(), 1);
    // This replaces the procedure the loop wrote for destination 2, so it has to follow the loop.
    // Entry 1 is read here, hence the check for more than one answer. That check is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    r.strCenter(2) = EntryText(answers, 1);
    r.blnWakeUpTime = true;
    r.blnRegularMail = true;
    r.intRegularTime = 12;
    r.blnBlackOut = true;
    r.lngBlackOutTime = BlackOutTimeOfOption(kBlackOutOption);
    r.blnEachOffCall = true;
    r.intCircuit = CircuitOfOption(kCircuitOption);
    // The array counts from 0 and the record's fields from 1, so input 1 gets 200 and input 4 gets
    // 600000. The types alternate through i % 2: inputs 1 and 3 get 1, inputs 2 and 4 get 0, which
    // puts both type texts on the sheet.
    const qint32 judgeTimes[4] = {200, 1500, 60000, 600000};
    for (int i = 1; i <= 4; ++i) {
        r.intInputType(i) = i % 2;
        r.lngCT(i) = judgeTimes[i - 1];
    }
    r.blnReceive = true;
    r.blnNumberAuth = true;
    r.strSikibetu = QStringLiteral("ﾃｽﾄ");
    // One arg() call fills both %1 places, so message 3 carries its number twice and the twelve
    // messages all differ.
    for (int i = 1; i <= 12; ++i)
        r.strMessage(i) = QStringLiteral("ﾆﾕｳﾘﾖｸ%1 ｶﾞｽﾓﾚ ｹｲﾎｳ ﾀﾞｲ%1ｿｳｺ ﾆﾃ ｲｼﾞｮｳ ｱﾘ ｽｸﾞﾆ ｶｸﾆﾝ ｼﾃｸﾀﾞｻｲ").arg(i);
    return r;
}

class SettingsSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The PDF is read back with external tools. A skip raised in SetUp also keeps gtest from
        // running the test body, and the return leaves the data files uninstalled.
        if (const QString missing = PopplerMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        folder.installDataFiles();
    }

    // The list is read again on each call. fullRecord, source and expectedTexts must be given the
    // lists of the same model, or the names looked up for the procedures would not match those on
    // the sheet.
    CStringList answersOf(qint16 modelType) const
    {
        return ReadAnswerLists(GetDefaultCfgPath(), modelType).answers;
    }

    // Fixed times keep the sheet independent of the clock. The file name and the times are
    // repeated as literals in expectedTexts, so a change here needs the same change there. The
    // tables pointer is not set here; the test about dropped characters sets it itself.
    SheetSource source(qint16 modelType) const
    {
        SheetSource s;
        s.filePath = folder.filePath(QStringLiteral("本社ビル.INI"));
        s.fileTime = QDateTime(QDate(2026, 5, 14), QTime(9, 30));
        s.printed = QDateTime(QDate(2026, 5, 20), QTime(15, 0));
        s.answers = answersOf(modelType);
        return s;
    }

    // Writes the sheet's PDF and returns its path.
    QString writePdf(const DeviceSettings &record, const SheetSource &s)
    {
        // The name is the same on each call, so a second sheet written in one test replaces the
        // first.
        const QString path = folder.filePath(QStringLiteral("sheet.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(SettingsSheetPdf(MakeSettingsSheet(record, s)));
        file.close();
        return path;
    }

    TestFolder folder;
};

// Every label the page shows for a field of the record, with the value the page shows for it.
QStringList expectedTexts(const DeviceSettings &r, const CStringList &answers)
{
    // The entries are searched for one by one, so the list proves that a text is present, not
    // where it stands or how often it appears.
    QStringList texts{model::productName(r.intModelType), QStringLiteral("本社ビル.INI"),
                      QStringLiteral("2026/05/14 09:30"), QStringLiteral("2026/05/20")};
    // section() with index 1 keeps what follows the first full-width colon, so a label of the form
    // "X：Y" is expected as "Y". These four labels need that colon to give a text worth searching
    // for.
    for (const char16_t *name : {u"通報種別", u"電話番号", u"センター番号", u"必ず通報する"})
        texts << FieldLabel(key(name, 1)).section(QChar(u'：'), 1);
    for (int i = 1; i <= 6; ++i) {
        // 0xFF10 is the full-width zero, so adding i gives the full-width digit: destination 1 is
        // expected as "通報先１".
        texts << QStringLiteral("通報先") + QChar(0xFF10 + i) << TelTypeText(r.intTelType(i))
              << r.strTelNum(i) << (r.blnMustCall(i) ? MustCallText() : AnyOneText());
        // Only a Voice destination is expected to show a procedure and the name of its answer
        // entry. The index found goes straight into Strings(), so the lookup has to give a usable
        // index for procedures typed by hand as well as for the listed one.
        if (r.intTelType(i) == teltype::Voice)
            texts << r.strCenter(i) << answers.Strings(FindAnswerIndexIn(answers, r.strCenter(i)));
    }
    for (const char16_t *name : {u"電源ON時入力無視", u"定期通報", u"定期通報時間", u"停電通報",
                                 u"停電判定時間", u"個別解除呼出", u"全解除呼出", u"識別コード"})
        texts << FieldLabel(key(name));
    texts << QString::number(r.intRegularTime) << r.strSikibetu;
    texts << BlackOutOptionTexts().at(kBlackOutOption);
    for (int i = 1; i <= 4; ++i)
        texts << FieldLabel(key(u"接点入力タイプ", i)) << InputTypeText(r.intInputType(i) != 0)
              << FieldLabel(key(u"入力判定時間", i)) << QString::number(r.lngCT(i));
    for (int i = 1; i <= 12; ++i)
        texts << FieldLabel(key(u"接点メッセージ", i)) << r.strMessage(i);
    // The two variants have different closing options, and the same split appears in the shown and
    // left lists of VariantCase. An option moved between variants must be changed in both places.
    if (r.intModelType == model::AType) {
        texts << FieldLabel(key(u"ダイヤル種別")) << CircuitOptionTexts().at(kCircuitOption);
    } else {
        texts << FieldLabel(key(u"着信許可")) << FieldLabel(key(u"番号認証"));
        for (int i = 1; i <= 6; ++i)
            texts << FieldLabel(key(u"認証用電話番号", i)) << r.strRecNumber(i);
    }
    texts << QStringLiteral("設置者") << QStringLiteral("設置日") << QStringLiteral("確認印");
    return texts;
}

} // namespace

TEST_F(SettingsSheetTest, aFullRecordShowsEveryLabelAndValueOnAtMostTwoPagesInAnEmbeddedFont)
{
    const DeviceSettings record = fullRecord(model::FType, answersOf(model::FType));
    const QString pdf = writePdf(record, source(model::FType));

    // Blanks are taken out of both the page text and the expected text, because wrapped lines and
    // column gaps would otherwise split a value in the extracted text.
    const QString text = WithoutBlanks(PdfText(pdf));
    for (const QString &expected : expectedTexts(record, answersOf(model::FType)))
        EXPECT_TRUE(text.contains(WithoutBlanks(expected))) << expected.toStdString();

    const int pages = PdfPageCount(pdf);
    EXPECT_GE(pages, 1);
    EXPECT_LE(pages, 2);

    // name, type, encoding, emb, sub, uni, object: every font is embedded, with its text map.
    static const QRegularExpression columns(
        QStringLiteral("^(\\S+)\\s+(.+?)\\s+(\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"));
    const QStringList fonts = PdfFontLines(pdf);
    // Without this the loop below would pass on an empty font list.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &line : fonts) {
        // The type may contain spaces, so it is matched lazily up to the encoding and the yes/no
        // columns. In a line such as "ABCDEF+Name CID TrueType Identity-H yes yes yes 12 0", group
        // 2 is "CID TrueType", group 4 is emb and group 6 is uni.
        const QRegularExpressionMatch m = columns.match(line.trimmed());
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(4), QStringLiteral("yes")) << line.toStdString();
        EXPECT_EQ(m.captured(6), QStringLiteral("yes")) << line.toStdString();
        EXPECT_FALSE(m.captured(2).contains(QStringLiteral("Type 3"))) << line.toStdString();
    }
    EXPECT_TRUE(fonts.join(QLatin1Char('\n')).contains(SheetFontFamily()));
}

TEST_F(SettingsSheetTest, aRecordWithoutAFileIsUntitledAndItsEmptyTextsSayNone)
{
    DeviceSettings record;
    SetDefaultSettings(record, model::FType);
    record.strSikibetu.clear();
    SheetSource s = source(model::FType);
    s.filePath.clear();
    const QString text = WithoutBlanks(PdfText(writePdf(record, s)));
    EXPECT_TRUE(text.contains(kUntitledSheetName));
    EXPECT_FALSE(text.contains(QStringLiteral("本社ビル")));
    // Label and value are joined before the search, so the text for an empty value must stand
    // directly after this label; the same text elsewhere on the sheet does not count.
    EXPECT_TRUE(text.contains(FieldLabel(QStringLiteral("識別コード")) + FieldValueText(QString())));
}

struct VariantCase
{
    qint16 modelType;
    QString product;
    QString otherProduct;
    QStringList shown;
    QStringList left;
};

// The fixture brings SetUp and the helpers, and WithParamInterface adds GetParam(), so each
// variant runs with its own folder.
class SheetVariant : public SettingsSheetTest, public ::testing::WithParamInterface<VariantCase>
{
};

TEST_P(SheetVariant, namesItsProductAndShowsOnlyTheOptionsItOffers)
{
    const VariantCase &c = GetParam();
    const DeviceSettings record = fullRecord(c.modelType, answersOf(c.modelType));
    const QString text = WithoutBlanks(PdfText(writePdf(record, source(c.modelType))));
    EXPECT_TRUE(text.startsWith(WithoutBlanks(c.product))) << text.left(40).toStdString();
    EXPECT_FALSE(text.contains(WithoutBlanks(c.otherProduct)));
    for (const QString &label : c.shown)
        EXPECT_TRUE(text.contains(WithoutBlanks(label))) << label.toStdString();
    // fullRecord fills the dial type and the authentication numbers whatever the model, so these
    // labels are absent because of the variant and not because their fields are empty.
    for (const QString &label : c.left)
        EXPECT_FALSE(text.contains(WithoutBlanks(label))) << label.toStdString();
    for (const QString &expected : expectedTexts(record, answersOf(c.modelType)))
        EXPECT_TRUE(text.contains(WithoutBlanks(expected))) << expected.toStdString();
}

// gtest evaluates these values while it registers the tests, before any SetUp has run, so the
// labels used here must not depend on the installed data files.
INSTANTIATE_TEST_SUITE_P(
    Variants, SheetVariant,
    ::testing::Values(
        VariantCase{model::AType,
                    QStringLiteral("Corvane 7A"),
                    QStringLiteral("Corvane 7F"),
                    {FieldLabel(QStringLiteral("ダイヤル種別")), CircuitOptionTexts().at(kCircuitOption)},
                    {FieldLabel(QStringLiteral("着信許可")), FieldLabel(QStringLiteral("認証用電話番号1"))}},
        VariantCase{model::FType,
                    QStringLiteral("Corvane 7F"),
                    QStringLiteral("Corvane 7A"),
                    {FieldLabel(QStringLiteral("着信許可")), FieldLabel(QStringLiteral("認証用電話番号6"))},
                    {FieldLabel(QStringLiteral("ダイヤル種別"))}}),
    [](const ::testing::TestParamInfo<VariantCase> &info) {
        // gtest needs unique names of letters, digits and underscores. Every model other than
        // AType is named FType here, so a third variant needs a name of its own.
        return std::string(info.param.modelType == model::AType ? "AType" : "FType");
    });

TEST_F(SettingsSheetTest, messagesKeepEveryHalfWidthKanaAndSymbolOfTheCodeTables)
{
    CodeTables tables;
    ASSERT_TRUE(LoadCodeTablesFrom(GetDefaultCfgPath(), tables));
    // The characters the device takes that are neither letters nor digits of the ASCII range,
    // nor full-width: half-width kana, punctuation and the extended table's symbols.
    QString characters;
    for (const CStringList *list : {&tables.freeMsgCode, &tables.extMsgCode}) {
        for (qint32 i = 0; i < list->Count(); ++i) {
            const QString c = list->Strings(i);
            // Blanks are skipped because WithoutBlanks would remove them from the page text. The
            // limit of 0x80 matters since half-width kana count as letters too: "ｱ" is kept while
            // "A" is skipped.
            if (c.size() != 1 || c[0].isSpace() || (c[0].isLetterOrNumber() && c[0].unicode() < 0x80))
                continue;
            if (c[0].unicode() >= 0xFF01 && c[0].unicode() <= 0xFF5E)
                continue;
            // The upper bound stops just before 0xFF61, where the half-width punctuation and kana
            // begin. "★" lies below 0x3000 and is kept as well.
            if (c[0].unicode() >= 0x3000 && c[0].unicode() < 0xFF61)
                continue;
            characters += c;
        }
    }
    // One sample of each kind shows that the filters above have not emptied the set, which would
    // leave the checks below with nothing to find.
    ASSERT_TRUE(characters.contains(QStringLiteral("ｱ")) && characters.contains(QStringLiteral("ﾟ")) &&
                characters.contains(QStringLiteral("｢")) && characters.contains(QStringLiteral("★")) &&
                characters.contains(QStringLiteral("#")))
        << characters.toStdString();

    DeviceSettings record = fullRecord(model::FType, answersOf(model::FType));
    // Rounding up makes twelve messages hold everything: 130 characters give (130 + 11) / 12 = 11
    // each, and mid() shortens the last message to the 9 that remain.
    const int perMessage = static_cast<int>((characters.size() + 11) / 12);
    for (int i = 1; i <= 12; ++i)
        record.strMessage(i) = characters.mid((i - 1) * perMessage, perMessage);
    const QString text = WithoutBlanks(PdfText(writePdf(record, source(model::FType))));
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(text.contains(FieldLabel(key(u"接点メッセージ", i)) + record.strMessage(i)))
            << record.strMessage(i).toStdString();
}

// The sheet is what the device holds: a character the record's character kind cannot write is
// left out of the image, so the sheet leaves it out too and names it.
TEST_F(SettingsSheetTest, messagesAreShownAsTheDeviceHoldsThemWithTheDroppedCharactersNamed)
{
    CodeTables tables;
    ASSERT_TRUE(LoadCodeTablesFrom(GetDefaultCfgPath(), tables));
    DeviceSettings record = fullRecord(model::FType, answersOf(model::FType));
    // Message 8 loses one character and keeps the rest, while message 12 loses both of its
    // characters and is expected to read as empty, with the two still named.
    record.strMessage(8) = QStringLiteral("①号機異常");
    record.strMessage(12) = QStringLiteral("髙﨑");
    SheetSource judged = source(model::FType);
    // The sheet source holds only a pointer, so the tables must live until writePdf has built the
    // sheet.
    judged.tables = &tables;
    const QString text = WithoutBlanks(PdfText(writePdf(record, judged)));
    EXPECT_TRUE(text.contains(FieldLabel(key(u"接点メッセージ", 8)) + QStringLiteral("号機異常（本体に書き込まれない文字：①）")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(FieldLabel(key(u"接点メッセージ", 12)) + QStringLiteral("(なし)（本体に書き込まれない文字：髙﨑）")))
        << text.toStdString();
}

// Qt's PDF writer maps a glyph that a kanji shares with a Kangxi radical to the radical; the text
// copied out of the sheet must be the characters the record holds, not look-alikes.
TEST_F(SettingsSheetTest, textCopiedOutOfTheSheetIsTheRecordsOwnCharactersNotKangxiRadicals)
{
    DeviceSettings record = fullRecord(model::FType, answersOf(model::FType));
    const QString text = PdfText(writePdf(record, source(model::FType)));
    // These words are searched in the text with its blanks left in, so each has to come out in one
    // piece. They also show that the kanji are really there, which the absence of radicals alone
    // would not.
    for (const QString &word : {QStringLiteral("入力"), QStringLiteral("方法"), QStringLiteral("日時"), QStringLiteral("行")})
        EXPECT_TRUE(text.contains(word)) << word.toStdString();
    // This walks the whole range of Kangxi radicals. For example, U+2F0A looks like 入 but is a
    // different character from U+5165. The length of 1 is needed because the single code point has
    // no terminator.
    for (char32_t radical = 0x2F00; radical <= 0x2FDF; ++radical)
        EXPECT_FALSE(text.contains(QString::fromUcs4(&radical, 1))) << "U+" << std::hex << static_cast<unsigned>(radical);
}

// A value longer than a page holds is cut with a mark that says where the whole value is.
TEST_F(SettingsSheetTest, aValueLongerThanAPageIsCutWithAMarkNamingTheSettingsFile)
{
    DeviceSettings record = fullRecord(model::FType, answersOf(model::FType));
    record.strMessage(1) = QString(6000, QChar(0x8B66));
    const QString text = WithoutBlanks(PdfText(writePdf(record, source(model::FType))));
    // The mark must follow directly on a kept character of the value. The next check, that the
    // full run of 6000 is absent, shows that something was really cut.
    EXPECT_TRUE(text.contains(QStringLiteral("警…（続きは設定ファイルにあります）"))) << text.right(400).toStdString();
    EXPECT_FALSE(text.contains(QString(6000, QChar(0x8B66))));
}

TEST_F(SettingsSheetTest, longProceduresAndMessagesWrapInsideThePage)
{
    DeviceSettings record = fullRecord(model::FType, answersOf(model::FType));
    // The procedure is 7 + 14 * 11 = 161 characters and the message below 8 * 19 = 152, neither
    // with a blank, so the lines have to break inside the value.
    record.strCenter(3) = QStringLiteral("D9P3W2#") + QStringLiteral("1234567890*").repeated(14);
    record.strMessage(4) = QStringLiteral("ｶﾞｽﾓﾚｹｲﾎｳｶﾞﾊｯｾｲｼﾏｼﾀ").repeated(8);
    const QString pdf = writePdf(record, source(model::FType));

    // Every word lies between the page's margins (A4 is 595 points wide; the margins are 12 mm).
    const QString boxes = PdfText(pdf, {QStringLiteral("-bbox")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""));
    // 12 mm comes to about 34.02 points. With one point of tolerance, words may lie between about
    // 33.0 and 562.0.
    const double margin = 12.0 * 72.0 / 25.4;
    int words = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++words;
        EXPECT_GE(m.captured(1).toDouble(), margin - 1.0);
        EXPECT_LE(m.captured(2).toDouble(), 595.0 - margin + 1.0);
    }
    // If the pattern stopped matching the tool's output, the loop would check nothing; the count
    // catches that.
    EXPECT_GT(words, 100);
    const QString text = WithoutBlanks(PdfText(pdf));
    // With the line breaks removed, each value must read through unbroken, so wrapping may neither
    // drop nor reorder characters.
    EXPECT_TRUE(text.contains(record.strCenter(3)));
    EXPECT_TRUE(text.contains(record.strMessage(4)));
    EXPECT_LE(PdfPageCount(pdf), 2);
}
