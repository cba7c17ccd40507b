// The installed DEFAULT.CFG as a data file: its encoding, and that every section the program reads
// holds usable entries. How the program loads these sections is tested with the loaders.
#include "Cp932.h"
#include "DeviceSettings.h"
#include "PrintQString.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <ostream>

namespace {

QString installedCfg()
{
    return BuildBinDir() + QStringLiteral("/DEFAULT.CFG");
}

struct Key
{
    QString name;
    QString value;
};

struct Section
{
    QString name;
    QList<Key> keys;

    const Key *find(const QString &keyName) const
    {
        for (const Key &key : keys) {
            if (key.name == keyName)
                return &key;
        }
        return nullptr;
    }
    QString value(const QString &keyName) const
    {
        const Key *key = find(keyName);
        return key ? key->value : QString();
    }
};

// The file as the INI syntax reads it: a section line starts with "[" and ends with "]", a key line
// does not start with ";" and holds "=", the name ends at the first "="; nothing is trimmed.
struct CfgFile
{
    bool read = false;
    QList<Section> sections;
    QStringList keysOutsideSections;

    QList<const Section *> named(const QString &name) const
    {
        QList<const Section *> found;
        for (const Section &section : sections) {
            if (section.name == name)
                found.append(&section);
        }
        return found;
    }
    const Section &section(const QString &name) const
    {
        static const Section none;
        const QList<const Section *> found = named(name);
        return found.isEmpty() ? none : *found.first();
    }
};

const CfgFile &cfg()
{
    static const CfgFile file = [] {
        CfgFile f;
        const std::optional<QStringList> lines = textfile::readLines(installedCfg());
        if (!lines)
            return f;
        f.read = true;
        for (const QString &line : *lines) {
            if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
                f.sections.append(Section{line.mid(1, line.size() - 2), {}});
            } else if (!line.startsWith(u';') && line.contains(u'=')) {
                const qsizetype eq = line.indexOf(u'=');
                if (f.sections.isEmpty())
                    f.keysOutsideSections.append(line);
                else
                    f.sections.last().keys.append(Key{line.left(eq), line.mid(eq + 1)});
            }
        }
        return f;
    }();
    return file;
}

const QString kFreeSection = QStringLiteral("フリーメッセージコード");
const QString kExtSection = QStringLiteral("拡張フリーメッセージコード");

// One entry of a code table: the display form of the code and the characters written with it.
struct CodeEntry
{
    QString code;
    QString display;
    QString chars;
};

CodeEntry codeEntry(const Key &key)
{
    QString value = key.value;
    if (value.startsWith(u'"'))
        value.remove(0, 1);
    if (value.endsWith(u'"'))
        value.chop(1);
    QString display = value.left(2);
    while (display.startsWith(u' '))
        display.remove(0, 1);
    while (display.endsWith(u' '))
        display.chop(1);
    if (display.isEmpty())
        display = QStringLiteral(" ");
    return CodeEntry{key.name, display, value.mid(2)};
}

QList<CodeEntry> codeTable(const QString &sectionName)
{
    QList<CodeEntry> entries;
    for (const Key &key : cfg().section(sectionName).keys)
        entries.append(codeEntry(key));
    return entries;
}

// Character -> code, for one table.
QHash<QChar, QString> writtenWith(const QString &sectionName)
{
    QHash<QChar, QString> codes;
    for (const CodeEntry &entry : codeTable(sectionName)) {
        for (QChar ch : entry.chars)
            codes.insert(ch, entry.code);
    }
    return codes;
}

// The "D" commands of a procedure string in order ("D9", "D5", ...).
QStringList commands(const QString &procedure)
{
    QStringList found;
    for (qsizetype i = procedure.indexOf(u'D'); i >= 0 && i + 1 < procedure.size();
         i = procedure.indexOf(u'D', i + 2))
        found.append(procedure.mid(i, 2));
    return found;
}

// What the answering-service editor accepts and the device understands: at most 50 dial symbols,
// "E" and "D" commands, every "D" followed by a command digit.
::testing::AssertionResult isUsableProcedure(const QString &procedure)
{
    static const QRegularExpression symbols(QStringLiteral("^[0-9#*,ED]{1,50}$"));
    if (!symbols.match(procedure).hasMatch())
        return ::testing::AssertionFailure() << "not 1 to 50 procedure symbols: " << procedure.toStdString();
    static const QRegularExpression command(QStringLiteral("^D[0124-9]$"));
    for (qsizetype i = 0; i < procedure.size(); ++i) {
        if (procedure[i] == u'D') {
            if (!command.match(procedure.mid(i, 2)).hasMatch())
                return ::testing::AssertionFailure() << "meaningless command in " << procedure.toStdString();
            ++i;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(DefaultCfgFile, isInstalledAsCodePage932WithCrLfLineEnds)
{
    const std::optional<QByteArray> bytes = textfile::readBytes(installedCfg());
    ASSERT_TRUE(bytes.has_value()) << installedCfg().toStdString();
    ASSERT_FALSE(bytes->isEmpty());
    EXPECT_TRUE(bytes->endsWith("\r\n"));
    for (qsizetype i = 0; i < bytes->size(); ++i) {
        if (bytes->at(i) == '\n') {
            ASSERT_TRUE(i > 0 && bytes->at(i - 1) == '\r') << "bare LF at byte " << i;
        }
        if (bytes->at(i) == '\r') {
            ASSERT_TRUE(i + 1 < bytes->size() && bytes->at(i + 1) == '\n') << "bare CR at byte " << i;
        }
    }
    // Every byte sequence is a character of the code page, so nothing is lost in reading.
    EXPECT_EQ(cp932::encode(cp932::decode(*bytes)), *bytes);

    // The installed file is its UTF-8 source, character for character.
    QFile source(SourceDir() + QStringLiteral("/data/DEFAULT.CFG.utf8"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QString expected = QString::fromUtf8(source.readAll());
    expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(cp932::decode(*bytes), expected);
}

TEST(DefaultCfgFile, holdsEverySectionOnceWithDistinctKeyNames)
{
    ASSERT_TRUE(cfg().read);
    EXPECT_TRUE(cfg().keysOutsideSections.isEmpty()) << cfg().keysOutsideSections.join(u' ').toStdString();
    const QStringList required = {kFreeSection,
                                  kExtSection,
                                  QStringLiteral("留守番情報Ａ"),
                                  QStringLiteral("留守番情報Ｄ"),
                                  QStringLiteral("留守番説明Ａ"),
                                  QStringLiteral("留守番説明Ｆ"),
                                  QStringLiteral("登録不可番号"),
                                  QStringLiteral("文字数制限"),
                                  QStringLiteral("手順文字列Ａ"),
                                  QStringLiteral("手順文字列Ｆ")};
    for (const QString &name : required) {
        SCOPED_TRACE(name.toStdString());
        // A repeated section would leave the keys of the second one unseen by lookups by name.
        ASSERT_EQ(cfg().named(name).size(), 1);
        const Section &section = cfg().section(name);
        EXPECT_FALSE(section.keys.isEmpty());
        QSet<QString> names;
        for (const Key &key : section.keys) {
            EXPECT_FALSE(names.contains(key.name)) << "repeated key " << key.name.toStdString();
            names.insert(key.name);
        }
    }
}

class CodeTableSection : public ::testing::TestWithParam<QString>
{
};

TEST_P(CodeTableSection, definesEveryTwoDigitCodeWithADisplayForm)
{
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    QSet<QString> codes;
    for (const CodeEntry &entry : codeTable(GetParam())) {
        SCOPED_TRACE(entry.code.toStdString());
        EXPECT_TRUE(twoDigits.match(entry.code).hasMatch());
        EXPECT_FALSE(entry.chars.isEmpty());
        codes.insert(entry.code);
    }
    for (int n = 0; n <= 99; ++n)
        EXPECT_TRUE(codes.contains(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')))) << n;
}

INSTANTIATE_TEST_SUITE_P(Tables, CodeTableSection, ::testing::Values(kFreeSection, kExtSection));

TEST(DefaultCfgCodeTables, everyCharacterHasOneCodeInOneTable)
{
    QHash<QChar, QString> seen;
    for (const QString &sectionName : {kFreeSection, kExtSection}) {
        for (const CodeEntry &entry : codeTable(sectionName)) {
            for (QChar ch : entry.chars) {
                const QString where = sectionName + u' ' + entry.code;
                EXPECT_FALSE(seen.contains(ch)) << QString(ch).toStdString() << " in " << where.toStdString()
                                                << " and " << seen.value(ch).toStdString();
                seen.insert(ch, where);
            }
        }
    }
}

// A text read back from the device shows display forms; each must be a character that can be
// sent again, and a one-character display form must be sent with its own code.
TEST(DefaultCfgCodeTables, displayFormsCanBeSentAgain)
{
    const QHash<QChar, QString> free = writtenWith(kFreeSection);
    const QHash<QChar, QString> ext = writtenWith(kExtSection);
    for (const QString &sectionName : {kFreeSection, kExtSection}) {
        for (const CodeEntry &entry : codeTable(sectionName)) {
            SCOPED_TRACE((sectionName + u' ' + entry.code).toStdString());
            if (entry.display.size() == 1) {
                EXPECT_TRUE(entry.chars.contains(entry.display.at(0))) << entry.display.toStdString();
            } else {
                for (QChar ch : entry.display)
                    EXPECT_TRUE(free.contains(ch) || ext.contains(ch)) << QString(ch).toStdString();
            }
        }
    }
}

struct CodeCase
{
    const char16_t *ch;
    const char *section; // "free" or "ext"
    const char *code;
    const char16_t *display;
};

void PrintTo(const CodeCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.ch).toStdString() << " -> " << c.section << ' ' << c.code;
}

class CodeLayout : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(CodeLayout, writesTheCharacterWithItsCode)
{
    const CodeCase c = GetParam();
    const QString sectionName = QByteArray(c.section) == "free" ? kFreeSection : kExtSection;
    const QChar ch = QString::fromUtf16(c.ch).at(0);
    const QHash<QChar, QString> codes = writtenWith(sectionName);
    ASSERT_TRUE(codes.contains(ch));
    EXPECT_EQ(codes.value(ch), QLatin1String(c.code));
    for (const CodeEntry &entry : codeTable(sectionName)) {
        if (entry.code == QLatin1String(c.code)) {
            EXPECT_EQ(entry.display, QString::fromUtf16(c.display));
        }
    }
}

// Pager layout of the free table: the first digit is the kana row, the second the column; the
// full-width and hiragana forms share the half-width character's code.
INSTANTIATE_TEST_SUITE_P(
    FreeTable, CodeLayout,
    ::testing::Values(CodeCase{u"ｱ", "free", "11", u"ｱ"}, CodeCase{u"ｲ", "free", "12", u"ｲ"},
                      CodeCase{u"ｵ", "free", "15", u"ｵ"}, CodeCase{u"ｶ", "free", "21", u"ｶ"},
                      CodeCase{u"ﾀ", "free", "41", u"ﾀ"}, CodeCase{u"ﾔ", "free", "81", u"ﾔ"},
                      CodeCase{u"ﾖ", "free", "85", u"ﾖ"}, CodeCase{u"ﾜ", "free", "01", u"ﾜ"},
                      CodeCase{u"ﾝ", "free", "03", u"ﾝ"}, CodeCase{u"ﾞ", "free", "04", u"ﾞ"},
                      CodeCase{u"ア", "free", "11", u"ｱ"}, CodeCase{u"あ", "free", "11", u"ｱ"},
                      CodeCase{u"ん", "free", "03", u"ﾝ"}, CodeCase{u"A", "free", "16", u"A"},
                      CodeCase{u"Ｚ", "free", "66", u"Z"}, CodeCase{u"1", "free", "96", u"1"},
                      CodeCase{u"０", "free", "00", u"0"}, CodeCase{u" ", "free", "88", u" "},
                      CodeCase{u"　", "free", "88", u" "}, CodeCase{u"ー", "free", "89", u"ｰ"}));

// The extended table: small kana, voiced kana shown as two half-width characters, lower-case
// letters and further symbols.
INSTANTIATE_TEST_SUITE_P(
    ExtendedTable, CodeLayout,
    ::testing::Values(CodeCase{u"ｧ", "ext", "11", u"ｧ"}, CodeCase{u"ッ", "ext", "19", u"ｯ"},
                      CodeCase{u"ゃ", "ext", "16", u"ｬ"}, CodeCase{u"ガ", "ext", "21", u"ｶﾞ"},
                      CodeCase{u"が", "ext", "21", u"ｶﾞ"}, CodeCase{u"ぽ", "ext", "45", u"ﾎﾟ"},
                      CodeCase{u"ヴ", "ext", "46", u"ｳﾞ"}, CodeCase{u"a", "ext", "51", u"a"},
                      CodeCase{u"ｚ", "ext", "76", u"z"}, CodeCase{u"=", "ext", "88", u"="},
                      CodeCase{u"♪", "ext", "91", u"♪"}));

// The messages the device sends must be writable with the tables: the texts of a new record, and
// every half-width katakana and printable ASCII character a user is likely to type.
TEST(DefaultCfgCodeTables, coverTheDefaultTextsAndTheHalfWidthCharacterSet)
{
    const QHash<QChar, QString> free = writtenWith(kFreeSection);
    const QHash<QChar, QString> ext = writtenWith(kExtSection);

    DeviceSettings settings;
    SetDefaultSettings(settings, 6);
    QStringList defaults = {settings.strSikibetu};
    for (int i = 1; i <= 12; ++i)
        defaults.append(settings.strMessage(i));
    for (const QString &text : defaults) {
        for (QChar ch : text)
            EXPECT_TRUE(free.contains(ch)) << text.toStdString() << ": " << QString(ch).toStdString();
    }

    for (char16_t ch = u'\uFF61'; ch <= u'\uFF9F'; ++ch) // half-width katakana and punctuation
        EXPECT_TRUE(free.contains(QChar(ch)) || ext.contains(QChar(ch))) << QString(QChar(ch)).toStdString();
    // Left out on purpose: the double quote (it would clash with the quoting of values), the
    // backslash (shown as a yen sign on Japanese systems), the grave accent and the tilde.
    const QString leftOut = QStringLiteral("\"\\`~");
    for (char16_t ch = u' '; ch <= u'~'; ++ch) {
        if (!leftOut.contains(QChar(ch))) {
            EXPECT_TRUE(free.contains(QChar(ch)) || ext.contains(QChar(ch))) << char(ch);
        }
    }
}

struct AnswerSections
{
    const char16_t *services;
    const char16_t *descriptions;
};

void PrintTo(const AnswerSections &s, std::ostream *os)
{
    *os << QString::fromUtf16(s.services).toStdString();
}

class AnswerVariant : public ::testing::TestWithParam<AnswerSections>
{
};

TEST_P(AnswerVariant, servicesHaveDistinctUsableProceduresThatDialTheDestination)
{
    const Section &services = cfg().section(QString::fromUtf16(GetParam().services));
    ASSERT_GE(services.keys.size(), 2);
    QSet<QString> procedures;
    for (const Key &key : services.keys) {
        SCOPED_TRACE(key.name.toStdString());
        EXPECT_NE(key.name, QStringLiteral("(ユーザー設定)"));
        EXPECT_TRUE(isUsableProcedure(key.value));
        EXPECT_EQ(commands(key.value).value(0), QStringLiteral("D9"));
        // A service is found again by its procedure string, so no two may share one.
        EXPECT_FALSE(procedures.contains(key.value)) << key.value.toStdString();
        procedures.insert(key.value);
    }
}

TEST_P(AnswerVariant, everyServiceAndTheUserEntryHaveADescription)
{
    const Section &services = cfg().section(QString::fromUtf16(GetParam().services));
    const Section &descriptions = cfg().section(QString::fromUtf16(GetParam().descriptions));
    QSet<QString> names = {QStringLiteral("(ユーザー設定)")};
    for (const Key &key : services.keys)
        names.insert(key.name);
    for (const QString &name : names)
        EXPECT_FALSE(descriptions.value(name).isEmpty()) << name.toStdString();
    for (const Key &key : descriptions.keys)
        EXPECT_TRUE(names.contains(key.name)) << "description of no service: " << key.name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Variants, AnswerVariant,
                         ::testing::Values(AnswerSections{u"留守番情報Ａ", u"留守番説明Ａ"},
                                           AnswerSections{u"留守番情報Ｄ", u"留守番説明Ｆ"}));

class RingAndHangUp : public ::testing::TestWithParam<QString>
{
};

TEST_P(RingAndHangUp, dialsLetsItRingAndHangsUpWithoutAMessage)
{
    const QString procedure = cfg().section(GetParam()).value(QStringLiteral("タダ電通報"));
    ASSERT_TRUE(isUsableProcedure(procedure));
    const QStringList steps = commands(procedure);
    EXPECT_EQ(steps.first(), QStringLiteral("D9"));
    EXPECT_EQ(steps.last(), QStringLiteral("D7"));
    EXPECT_TRUE(steps.contains(QStringLiteral("D6")));
    EXPECT_FALSE(steps.contains(QStringLiteral("D8")));
}

INSTANTIATE_TEST_SUITE_P(Variants, RingAndHangUp,
                         ::testing::Values(QStringLiteral("手順文字列Ａ"), QStringLiteral("手順文字列Ｆ")));

TEST(DefaultCfgNgNumbers, listEmergencyAndServiceNumbersInAFormThatCanMatch)
{
    const Section &section = cfg().section(QStringLiteral("登録不可番号"));
    QSet<QString> numbers;
    // A destination is compared by its last eight characters, so a longer entry could never match.
    static const QRegularExpression form(QStringLiteral("^[0-9#*]{1,8}$"));
    for (const Key &key : section.keys) {
        EXPECT_TRUE(form.match(key.value).hasMatch())
            << key.name.toStdString() << "=" << key.value.toStdString();
        EXPECT_FALSE(numbers.contains(key.value)) << key.value.toStdString();
        numbers.insert(key.value);
    }
    for (const char *number : {"110", "119", "118", "171", "177", "104", "117"})
        EXPECT_TRUE(numbers.contains(QLatin1String(number))) << number;
}

TEST(DefaultCfgCharKinds, kindsZeroToThreeAreFullyDefined)
{
    const Section &section = cfg().section(QStringLiteral("文字数制限"));
    static const QRegularExpression boolean(QStringLiteral("^(True|False)$"));
    for (int n = 0; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const QString k = QString::number(n);
        EXPECT_FALSE(section.value(QStringLiteral("ITEM") + k).isEmpty());
        for (const QString &limit : {QStringLiteral("全角"), QStringLiteral("半角")}) {
            bool ok = false;
            const short value = section.value(limit + k).toShort(&ok);
            EXPECT_TRUE(ok && value > 0) << limit.toStdString();
        }
        for (const QString &flag :
             {QStringLiteral("フリ"), QStringLiteral("拡張"), QStringLiteral("区点"), QStringLiteral("識別")})
            EXPECT_TRUE(boolean.match(section.value(flag + k)).hasMatch()) << flag.toStdString();
    }
}

// The editor always ends up with kind 3, so the texts of a new record must pass its checks.
TEST(DefaultCfgCharKinds, kindThreeAcceptsTheTextsOfANewRecord)
{
    const Section &section = cfg().section(QStringLiteral("文字数制限"));
    EXPECT_EQ(section.value(QStringLiteral("フリ3")), QStringLiteral("True"));
    EXPECT_EQ(section.value(QStringLiteral("識別3")), QStringLiteral("True"));

    DeviceSettings settings;
    SetDefaultSettings(settings, 6);
    qsizetype longest = 0;
    for (int i = 1; i <= 12; ++i)
        longest = std::max(longest, settings.strMessage(i).size());
    // All default texts are half-width, so each character counts one; +1 for the parenthesis
    // that closes the identification code.
    EXPECT_LE(settings.strSikibetu.size() + 1 + longest, section.value(QStringLiteral("半角3")).toInt());
}

} // namespace
