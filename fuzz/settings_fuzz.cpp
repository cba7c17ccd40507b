// Arbitrary bytes as an INI file and as a settings file, parsed and formatted in memory. Besides
// crashes it checks that what the store formats parses back to the same sections and key lines
// (so to the same values), that formatting twice gives the same bytes, and that a record parsed
// from a file formats and parses back unchanged. The first input also goes through the real
// files, which must agree with memory.
#include "Cls_Ini.h"
#include "Cp932.h"
#include "DeviceSettings.h"
#include "FuzzToolkit.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "TextFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "settings_fuzz: %s\n", what);
        std::abort();
    }
}

// The first difference between two stores' sections and key lines, or "" when there is none. A
// store answers from its section headers and key lines alone, so stores that hold the same ones
// answer alike for every (section, key); comparing the lines takes one pass, where asking every
// key would take one pass per key.
QString firstDifference(const Cls_Ini &a, const Cls_Ini &b)
{
    const QList<IniSection> &sectionsA = a.Sections();
    const QList<IniSection> &sectionsB = b.Sections();
    if (sectionsA.size() != sectionsB.size())
        return QStringLiteral("section count %1 against %2").arg(sectionsA.size()).arg(sectionsB.size());
    for (qsizetype s = 0; s < sectionsA.size(); ++s) {
        const IniSection &sectionA = sectionsA[s];
        const IniSection &sectionB = sectionsB[s];
        if (sectionA.header != sectionB.header)
            return QStringLiteral("section %1: %2 against %3").arg(s).arg(sectionA.header, sectionB.header);
        if (sectionA.keys.size() != sectionB.keys.size())
            return QStringLiteral("%1: %2 keys against %3")
                .arg(sectionA.header)
                .arg(sectionA.keys.size())
                .arg(sectionB.keys.size());
        for (qsizetype k = 0; k < sectionA.keys.size(); ++k) {
            if (sectionA.keys[k] != sectionB.keys[k])
                return QStringLiteral("%1 line %2: \"%3\" against \"%4\"")
                    .arg(sectionA.header)
                    .arg(k)
                    .arg(sectionA.keys[k], sectionB.keys[k]);
        }
    }
    return QString();
}

// Per UTF-16 unit: true when the code page writes it and reads it back as itself. Worked out
// once, through the converter.
const std::vector<bool> &roundTrips()
{
    static const std::vector<bool> table = [] {
        std::vector<bool> t(0x10000, false);
        for (int unit = 0; unit < 0x10000; ++unit) {
            const QString text(QChar(static_cast<char16_t>(unit)));
            t[static_cast<size_t>(unit)] = !QChar::isSurrogate(static_cast<char32_t>(unit)) &&
                                           cp932::decode(cp932::encode(text)) == text;
        }
        return t;
    }();
    return table;
}

// True when every name and value of the store is text the code page holds, so that writing and
// reading it again loses nothing.
bool holdsOnlyCodePageText(const Cls_Ini &ini)
{
    const std::vector<bool> &table = roundTrips();
    const auto lossless = [&table](QStringView text) {
        return std::all_of(text.begin(), text.end(), [&table](QChar c) { return table[c.unicode()]; });
    };
    for (const IniSection &section : ini.Sections()) {
        if (!lossless(section.header))
            return false;
        for (const QString &line : section.keys) {
            if (!lossless(line))
                return false;
        }
    }
    return true;
}

// The typed getters read every key alike; a few keys per run show them all the text the fuzzer
// makes, and the settings reader below runs them on every key it knows.
constexpr qint32 kKeysThroughGetters = 4;

QByteArray fuzzStore(const QByteArray &bytes)
{
    Cls_Ini ini;
    ini.Parse(bytes);
    ini.SetSection(ini.GetSect(0));
    // The typed getters may refuse the text; they must do so with their own error only.
    for (qint32 k = 0; k < qMin(ini.KeyCount(0, {}), kKeysThroughGetters); ++k) {
        const QString key = ini.GetKey(ini.Section(), k);
        try {
            (void)ini.GetInt(key, 0);
        } catch (const VbError &) {
        }
        try {
            (void)ini.GetLong(key, 0);
        } catch (const VbError &) {
        }
        try {
            (void)ini.GetBool(key, false);
        } catch (const VbError &) {
        }
        try {
            (void)ini.GetDouble(key, 0);
        } catch (const VbError &) {
        }
    }
    (void)ini.KeyCount(-1, {});
    (void)ini.KeyCount(-1, ini.Section());

    // Change a known key, add one to a known section and add a section.
    if (ini.SectCount() > 0 && ini.KeyCount(0, {}) > 0) {
        const QString key = ini.GetKey(ini.Section(), 0);
        ini.SetValue(ini.Section(), key, ini.GetValue(ini.Section(), key, {}) + QStringLiteral("ｱ"));
    }
    ini.SetValue(ini.Section(), QStringLiteral("追加"), QStringLiteral("1"));
    ini.SetValue(QStringLiteral("新"), QStringLiteral("k"), QStringLiteral("v"));
    const QByteArray first = ini.Format();

    // The files are code page 932. Text it can hold comes back exactly; text read from a UTF-8
    // file with characters it has no code for is written with "?" (as Windows writes it), which
    // can make two keys one, so there only the second round must give the same bytes.
    Cls_Ini again;
    check(again.Parse(first), "formatted bytes do not parse");
    if (holdsOnlyCodePageText(ini)) {
        const QString difference = firstDifference(ini, again);
        if (!difference.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(difference));
            check(false, "formatted bytes answer differently");
        }
    }
    check(again.Format() == first, "second format differs");
    return first;
}

std::optional<DeviceSettings> fuzzSettings(const QByteArray &bytes)
{
    DeviceSettings record;
    if (settingsfile::parse(bytes, model::FType, record) != settingsfile::ParseResult::Read)
        return std::nullopt;
    const QByteArray formatted = settingsfile::format(record);
    DeviceSettings back;
    check(settingsfile::parse(formatted, model::AType, back) == settingsfile::ParseResult::Read,
          "formatted record does not parse");
    check(back == record, "formatted record parses back differently");
    return record;
}

// The file wrappers over the same bytes: what they read and write is what memory gives.
void throughFiles(const QByteArray &bytes, const QByteArray &storeBytes,
                  const std::optional<DeviceSettings> &record)
{
    static QTemporaryDir dir;
    check(dir.isValid(), "no temporary folder");
    SetProgramFolder(dir.path());
    static FuzzToolkit kit;
    setToolkit(&kit);
    const QString in = dir.filePath(QStringLiteral("in.INI"));
    QFile file(in);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
    file.write(bytes);
    file.close();

    Cls_Ini ini;
    ini.SetPath(in);
    ini.Read();
    ini.SetSection(ini.GetSect(0));
    if (ini.SectCount() > 0 && ini.KeyCount(0, {}) > 0) {
        const QString key = ini.GetKey(ini.Section(), 0);
        ini.SetValue(ini.Section(), key, ini.GetValue(ini.Section(), key, {}) + QStringLiteral("ｱ"));
    }
    ini.SetValue(ini.Section(), QStringLiteral("追加"), QStringLiteral("1"));
    ini.SetValue(QStringLiteral("新"), QStringLiteral("k"), QStringLiteral("v"));
    const QString out = dir.filePath(QStringLiteral("out.INI"));
    ini.SetPath(out);
    check(ini.Save(), "save failed");
    check(textfile::readBytes(out).value_or(QByteArray()) == storeBytes,
          "the saved file differs from memory");

    if (!record)
        return;
    DeviceSettings fromFile;
    check(settingsfile::read(in, model::FType, fromFile) == 0,
          "the file does not read although its bytes parse");
    check(fromFile == *record, "the file reads differently from memory");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    (void)roundTrips();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArray storeBytes = fuzzStore(bytes);
    const std::optional<DeviceSettings> record = fuzzSettings(bytes);
    static bool filesChecked = false;
    if (!filesChecked) {
        filesChecked = true;
        throughFiles(bytes, storeBytes, record);
    }
    return 0;
}
