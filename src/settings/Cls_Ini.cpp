/*
 * Keeps INI text in two forms: m_lines holds it line by line, m_sections holds headers with their
 * key lines. Read and Parse fill both through parseBytes; lookups and changes then work on
 * m_sections. Rebuild merges the sections back into m_lines before Format, Save or SaveAtomic
 * writes them out. The typed accessors convert text for the section chosen with SetSection, so
 * that call comes first. Names match exactly, letter case included.
 */
#include "Cls_Ini.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Both brackets must be the outermost characters: a blank after "]" makes this an ordinary line.
bool isSectionLine(const QString &line)
{
    return line.size() >= 2 && line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']');
}

// A line such as "[a=b]" passes this test too, so parseBytes and Rebuild ask isSectionLine first.
bool isKeyLine(const QString &line)
{
    return !line.startsWith(QLatin1Char(';')) && line.contains(QLatin1Char('='));
}

QString sectionName(const QString &header)
{
    return header.mid(1, header.size() - 2);
}

QString keyName(const QString &keyLine)
{
    return keyLine.left(keyLine.indexOf(QLatin1Char('=')));
}

// The lookups run for every key of every file read and written: they compare in place, the
// cheapest test first, without copying names out of the lines.
bool sameText(const QChar *a, const QChar *b, qsizetype length)
{
    // Compares UTF-16 units and reads length characters on both sides, so callers check the sizes
    // first.
    return std::memcmp(a, b, static_cast<size_t>(length) * sizeof(QChar)) == 0;
}

bool isSectionNamed(const QString &header, QStringView name)
{
    return header.size() == name.size() + 2 && sameText(header.constData() + 1, name.data(), name.size());
}

// True when the text before the first "=" of the key line is the key. A key holding "=" itself
// never matches: the line's first "=" is then inside the key.
bool hasKey(const QString &keyLine, QStringView key)
{
    const qsizetype length = key.size();
    return keyLine.size() > length && keyLine.constData()[length] == QLatin1Char('=') &&
           sameText(keyLine.constData(), key.data(), length) && !key.contains(QLatin1Char('='));
}

// Only the first "=" separates: "A=b=c" gives "b=c". Blanks stay; the number and Boolean
// converters trim them.
QString keyValue(const QString &keyLine)
{
    return keyLine.mid(keyLine.indexOf(QLatin1Char('=')) + 1);
}

[[noreturn]] void typeMismatch(const char *source)
{
    throw VbError(vberr::TypeMismatch, QString::fromLatin1(source), QStringLiteral("型が一致しません。"));
}

[[noreturn]] void overflow(const char *source)
{
    throw VbError(vberr::Overflow, QString::fromLatin1(source), QStringLiteral("オーバーフローしました。"));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Blanks alone shrink to an empty view. The view points into the caller's text, which must outlive
// it.
QStringView trimBlanks(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A decimal number: sign, integer digits, fraction digits and (when allowed) an exponent.
struct DecimalText
{
    bool negative = false;
    QStringView intDigits;
    QStringView fracDigits;
    bool hasExponent = false;
};

// Splits the text in one pass: "-1.5E+3" gives negative, "1" and "5". Both ".5" and "5." pass, "."
// alone does not. Pass a fresh out, because an absent sign, fraction or exponent leaves its field
// untouched.
bool parseDecimal(QStringView t, bool allowExponent, DecimalText &out)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        out.negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qsizetype start = i;
    while (i < n && isDigit(t[i]))
        ++i;
    out.intDigits = t.mid(start, i - start);
    if (i < n && t[i] == QLatin1Char('.')) {
        start = ++i;
        while (i < n && isDigit(t[i]))
            ++i;
        out.fracDigits = t.mid(start, i - start);
    }
    if (out.intDigits.isEmpty() && out.fracDigits.isEmpty())
        return false;
    if (allowExponent && i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        start = i;
        while (i < n && isDigit(t[i]))
            ++i;
        if (i == start)
            return false;
        out.hasExponent = true;
    }
    return i == n;
}

// Text to an integer within [min, max]; fractions are rounded half to even.
qint64 toInteger(const QString &text, qint64 min, qint64 max, const char *source)
{
    DecimalText d;
    if (!parseDecimal(trimBlanks(text), false, d))
        typeMismatch(source);
    constexpr qint64 limit = qint64(1) << 40; // far beyond any field, far from qint64's end
    qint64 magnitude = 0;
    bool tooLarge = false;
    for (QChar c : d.intDigits) {
        magnitude = magnitude * 10 + (c.unicode() - '0');
        // Clamping keeps the next step near ten times the limit, well inside qint64, however many
        // digits follow; tooLarge remembers the loss.
        if (magnitude > limit) {
            tooLarge = true;
            magnitude = limit;
        }
    }
    if (!d.fracDigits.isEmpty()) {
        const int first = d.fracDigits[0].unicode() - '0';
        bool restNonZero = false;
        for (qsizetype k = 1; k < d.fracDigits.size(); ++k)
            restNonZero = restNonZero || d.fracDigits[k] != QLatin1Char('0');
        // Later digits matter only when the first is 5: "4.51" has a non-zero rest and gives 5,
        // while "4.5" stays at the even 4.
        if (first > 5 || (first == 5 && (restNonZero || magnitude % 2 != 0)))
            ++magnitude;
    }
    const qint64 value = d.negative ? -magnitude : magnitude;
    // The range is tested after rounding: for a qint16, "32767.5" becomes 32768 and overflows,
    // while "-32768.5" rounds to the even -32768 and fits.
    if (tooLarge || value < min || value > max)
        overflow(source);
    return value;
}

bool toBoolean(const QString &text, const char *source)
{
    const QStringView t = trimBlanks(text);
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    DecimalText d;
    if (!parseDecimal(t, false, d))
        typeMismatch(source);
    // Digits are only tested for being non-zero, without rounding or range: "0.5" is true, "-0.0"
    // is false, and a long number cannot overflow.
    const auto nonZero = [](QStringView digits) {
        for (QChar c : digits) {
            if (c != QLatin1Char('0'))
                return true;
        }
        return false;
    };
    return nonZero(d.intDigits) || nonZero(d.fracDigits);
}

double toFloating(const QString &text, double maxMagnitude, const char *source)
{
    QStringView t = trimBlanks(text);
    DecimalText d;
    // This also keeps out words such as "inf" and "nan", which from_chars would accept.
    if (!parseDecimal(t, true, d))
        typeMismatch(source);
    // from_chars takes a leading "-" but no "+".
    if (t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    const QByteArray latin = t.toLatin1();
    double value = 0;
    const auto [end, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // Tested before the check below, because an out-of-range result also sets ec and would
    // otherwise be reported as a type mismatch.
    if (ec == std::errc::result_out_of_range || !std::isfinite(value) || std::fabs(value) > maxMagnitude)
        overflow(source);
    if (ec != std::errc() || end != latin.constData() + latin.size())
        typeMismatch(source);
    return value;
}

// Upper case changes the exponent mark: 1e20 with 15 digits becomes "1E+20", which toFloating
// reads back.
QString floatingText(double value, int digits)
{
    return QString::number(value, 'g', digits).toUpper();
}

} // namespace

qint32 Cls_Ini::SectCount() const
{
    return static_cast<qint32>(m_sections.size());
}

bool Cls_Ini::Read()
{
    m_readError = FileError{};
    const std::optional<QByteArray> bytes = textfile::readBytes(m_path, &m_readError);
    return bytes && parseBytes(*bytes);
}

// Changes the store as well: the rebuilt text replaces m_lines.
QByteArray Cls_Ini::Format()
{
    Rebuild();
    return textfile::encodeLines(m_lines);
}

bool Cls_Ini::Parse(const QByteArray &bytes)
{
    m_inMemory = true;
    return parseBytes(bytes);
}

bool Cls_Ini::parseBytes(const QByteArray &bytes)
{
    // Decoded into a local list first, so an empty result returns with the earlier lines and
    // sections still in place.
    QStringList lines = textfile::decodeLines(bytes);
    if (lines.isEmpty())
        return false;
    m_lines = std::move(lines);
    m_sections.clear();
    IniSection *current = nullptr;
    for (const QString &line : std::as_const(m_lines)) {
        if (isSectionLine(line)) {
            m_sections.append(IniSection{line, {}, 0});
            // The next append may move the sections in memory, but a new pointer is taken right
            // after it, so current stays valid.
            current = &m_sections.last();
        } else if (isKeyLine(line) && current) {
            current->keys.append(line);
            ++current->keyCount;
        }
    }
    return true;
}

bool Cls_Ini::HasContent() const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [](const QString &line) { return !line.trimmed().isEmpty(); });
}

const IniSection *Cls_Ini::firstSection(const QString &name) const
{
    for (const IniSection &s : m_sections) {
        if (isSectionNamed(s.header, name))
            return &s;
    }
    return nullptr;
}

// Goes on to later sections of the same name when the first lacks the key; the first match wins.
// No value means a missing key, whereas "A=" gives an empty text, so GetValue uses its default
// only for the former.
std::optional<QString> Cls_Ini::lookup(const QString &section, const QString &key) const
{
    const IniSection *const sections = m_sections.constData();
    for (qsizetype i = 0, count = m_sections.size(); i < count; ++i) {
        if (!isSectionNamed(sections[i].header, section))
            continue;
        const QString *const lines = sections[i].keys.constData();
        for (qsizetype j = 0, keys = sections[i].keys.size(); j < keys; ++j) {
            if (hasKey(lines[j], key))
                return keyValue(lines[j]);
        }
    }
    return std::nullopt;
}

QString Cls_Ini::GetValue(const QString &section, const QString &key, const QString &defaultValue) const
{
    return lookup(section, key).value_or(defaultValue);
}

bool Cls_Ini::SetValue(const QString &section, const QString &key, const QString &value)
{
    // A store is on a file, or in memory once bytes were parsed into it.
    if (m_path.isEmpty() && !m_inMemory)
        return false;
    const QString line = key + QLatin1Char('=') + value;
    for (qsizetype i = 0, count = m_sections.size(); i < count; ++i) {
        if (!isSectionNamed(m_sections.at(i).header, section))
            continue;
        // The first section of the name takes the key: its line is changed, or one is added.
        const QString *const lines = m_sections.at(i).keys.constData();
        const qsizetype keys = m_sections.at(i).keys.size();
        qsizetype j = 0;
        while (j < keys && !hasKey(lines[j], key))
            ++j;
        // Non-const access may detach a shared list, so it waits until the search is over; lines
        // must not be used after it.
        IniSection &s = m_sections[i];
        if (j < keys) {
            s.keys[j] = line;
        } else {
            s.keys.append(line);
            ++s.keyCount;
        }
        return finishChange(true);
    }
    // This section has no line in m_lines yet; Rebuild places it after the old ones.
    m_sections.append(IniSection{QLatin1Char('[') + section + QLatin1Char(']'), {line}, 1});
    return finishChange(true);
}

// With a mode other than 0 a change is saved at once and the save's result is returned; in mode 0
// it stays in memory.
bool Cls_Ini::finishChange(bool changed)
{
    if (!changed)
        return false;
    return m_mode != 0 ? Save() : true;
}

// An index of 0 or more decides alone, and one past the end gives 0. Below 0 the name counts, an
// empty name asking for the total of all sections.
qint32 Cls_Ini::KeyCount(qint32 sectionIndex, const QString &sectionName) const
{
    if (sectionIndex >= 0)
        return sectionIndex < m_sections.size() ? m_sections[sectionIndex].keyCount : 0;
    if (sectionName.isEmpty()) {
        qint32 total = 0;
        for (const IniSection &s : m_sections)
            total += s.keyCount;
        return total;
    }
    const IniSection *s = firstSection(sectionName);
    return s ? s->keyCount : 0;
}

// Looks in the first section of the name only, whereas GetValue also searches later ones.
QString Cls_Ini::GetKey(const QString &section, qint32 keyIndex) const
{
    const IniSection *s = firstSection(section);
    if (!s || keyIndex < 0 || keyIndex >= s->keys.size())
        return QString();
    return keyName(s->keys[keyIndex]);
}

QString Cls_Ini::GetSect(qint32 index) const
{
    if (index < 0 || index >= m_sections.size())
        return QString();
    return sectionName(m_sections[index].header);
}

// An empty key removes whole sections. All sections of the name are treated; otherwise lookup
// would still find the key in a later one.
bool Cls_Ini::Delete(const QString &section, const QString &key)
{
    if (m_sections.isEmpty())
        return false;
    bool removed = false;
    // Runs backwards so that a removal leaves the indexes still to visit unchanged, in m_sections
    // and among the old headers alike.
    for (qsizetype i = m_sections.size() - 1; i >= 0; --i) {
        IniSection &s = m_sections[i];
        if (!isSectionNamed(s.header, section))
            continue;
        if (key.isEmpty()) {
            removeSectionLines(i);
            m_sections.removeAt(i);
            removed = true;
            continue;
        }
        const qsizetype before = s.keys.size();
        s.keys.removeIf([&](const QString &line) { return hasKey(line, key); });
        s.keyCount = static_cast<qint32>(s.keys.size());
        removed = removed || s.keys.size() != before;
    }
    return finishChange(removed);
}

// Saving pairs the section lines of the old lines with the sections by position, so a removed
// section takes its old header, and the comments under it, out of the old lines too.
void Cls_Ini::removeSectionLines(qsizetype sectionIndex)
{
    qsizetype seen = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // seen rises on header lines only, because || stops early. For index 1 the first header
        // brings it to 0 and the second to 1, where the cut starts. A section added since the last
        // rebuild has no header here, so nothing is cut.
        if (!isSectionLine(m_lines[i]) || ++seen != sectionIndex)
            continue;
        qsizetype end = i + 1;
        while (end < m_lines.size() && !isSectionLine(m_lines[end]))
            ++end;
        m_lines.remove(i, end - i);
        return;
    }
}

// Walks the old lines with i and the sections with j. Each old header marks where the next section
// is written whole; old key lines are dropped, since the sections hold the current ones. Comments
// between keys therefore move below them.
void Cls_Ini::Rebuild()
{
    if (m_sections.isEmpty()) {
        m_lines = QStringList{QString()};
        return;
    }
    // Only marks a place for the first section; its text is not written, because headers come from
    // m_sections.
    if (m_lines.isEmpty())
        m_lines = QStringList{QStringLiteral("[Dummy]")};

    QStringList out;
    qsizetype i = 0;
    qsizetype j = 0;
    const qsizetype oldCount = m_lines.size();
    while (j < m_sections.size()) {
        // Past the old lines, the remaining sections follow one another. With old lines "[A]",
        // "a=1" and a new section B, i reaches 2, the last output is "a=1", and a blank line goes
        // in before "[B]".
        if (i >= oldCount || isSectionLine(m_lines[i])) {
            if (j > 0 && !out.isEmpty() && !out.last().isEmpty())
                out.append(QString());
            out.append(m_sections[j].header);
            out.append(m_sections[j].keys);
            ++j;
        } else if (!isKeyLine(m_lines[i])) {
            out.append(m_lines[i]);
        }
        ++i;
    }
    // Comment and blank lines under the last section stay after its keys, as under the others.
    for (; i < oldCount; ++i) {
        if (!isSectionLine(m_lines[i]) && !isKeyLine(m_lines[i]))
            out.append(m_lines[i]);
    }
    m_lines = std::move(out);
}

// Changes live in m_sections until Rebuild runs, so it comes first; m_lines keeps the rebuilt text
// even when writing fails.
bool Cls_Ini::Save()
{
    Rebuild();
    m_saveError = FileError{};
    return textfile::writeLines(m_path, m_lines, &m_saveError);
}

bool Cls_Ini::SaveAtomic()
{
    Rebuild();
    m_saveError = FileError{};
    return textfile::writeLinesAtomic(m_path, m_lines, &m_saveError);
}

// The two error records keep their content. With path and in-memory flag cleared, SetValue refuses
// until SetPath or Parse is called.
void Cls_Ini::Release()
{
    m_path.clear();
    m_inMemory = false;
    m_mode = 0;
    m_section.clear();
    m_lines.clear();
    m_sections.clear();
}

bool Cls_Ini::SetInt(const QString &key, qint16 value)
{
    return SetValue(m_section, key, QString::number(value));
}

// The default passes through text too, which is exact for integers, so a missing key raises no
// error. The range check makes the cast lossless.
qint16 Cls_Ini::GetInt(const QString &key, qint16 defaultValue) const
{
    const QString text = GetValue(m_section, key, QString::number(defaultValue));
    return static_cast<qint16>(toInteger(text, std::numeric_limits<qint16>::min(),
                                         std::numeric_limits<qint16>::max(), "Cls_Ini.GetInt"));
}

bool Cls_Ini::SetLong(const QString &key, qint32 value)
{
    return SetValue(m_section, key, QString::number(value));
}

qint32 Cls_Ini::GetLong(const QString &key, qint32 defaultValue) const
{
    const QString text = GetValue(m_section, key, QString::number(defaultValue));
    return static_cast<qint32>(toInteger(text, std::numeric_limits<qint32>::min(),
                                         std::numeric_limits<qint32>::max(), "Cls_Ini.GetLong"));
}

bool Cls_Ini::SetBool(const QString &key, bool value)
{
    return SetValue(m_section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool Cls_Ini::GetBool(const QString &key, bool defaultValue) const
{
    const QString text =
        GetValue(m_section, key, defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
    return toBoolean(text, "Cls_Ini.GetBool");
}

bool Cls_Ini::SetString(const QString &key, const QString &value)
{
    return SetValue(m_section, key, value);
}

QString Cls_Ini::GetString(const QString &key, const QString &defaultValue) const
{
    return GetValue(m_section, key, defaultValue);
}

// Fifteen digits can round: 0.1 + 0.2 is stored as "0.3" and reads back slightly different.
bool Cls_Ini::SetDouble(const QString &key, double value)
{
    return SetValue(m_section, key, floatingText(value, 15));
}

// The default is returned as given rather than through its text, so that values text cannot
// carry exactly (more than 15 digits, infinities) come back unchanged.
double Cls_Ini::GetDouble(const QString &key, double defaultValue) const
{
    const std::optional<QString> text = lookup(m_section, key);
    if (!text)
        return defaultValue;
    return toFloating(*text, std::numeric_limits<double>::max(), "Cls_Ini.GetDouble");
}

bool Cls_Ini::SetSingle(const QString &key, float value)
{
    return SetValue(m_section, key, floatingText(value, 7));
}

float Cls_Ini::GetSingle(const QString &key, float defaultValue) const
{
    const std::optional<QString> text = lookup(m_section, key);
    if (!text)
        return defaultValue;
    // The limit is checked in double before narrowing, so "1E39" raises an overflow instead of
    // reaching the cast.
    return static_cast<float>(toFloating(*text, std::numeric_limits<float>::max(), "Cls_Ini.GetSingle"));
}
