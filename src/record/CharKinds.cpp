/*
 * Reads the character limits of each kind from the INI file and copies one kind into a record. A
 * table keeps the values as they were when loaded; names() and kind() then look keys up by a word
 * plus the kind's number. kind() does not ask whether the number is defined, because missing keys
 * fall back to the defaults of CharKind.
 */
#include "CharKinds.h"

#include "DeviceSettings.h"
#include "ProgramFolder.h"
#include "SysLog.h"
#include "VbError.h"

#include <climits>

namespace {

QString keyOf(const char16_t *word, qint16 n)
{
    return QString::fromUtf16(word) + QString::number(n);
}

} // namespace

CharKindTable CharKindTable::load(const QString &path)
{
    CharKindTable table;
    table.m_ini.SetPath(path);
    table.m_ini.Read();
    // kind() reads its values without naming a section, so the section has to be chosen here.
    table.m_ini.SetSection(kCharKindSection);
    return table;
}

CharKindTable CharKindTable::loadDefault()
{
    return load(GetDefaultCfgPath());
}

QStringList CharKindTable::names() const
{
    QStringList result;
    // Numbering must have no gap: with ITEM0, ITEM1 and ITEM3 the result has two names. The bound
    // keeps n from overflowing.
    for (qint16 n = 0; n < SHRT_MAX; ++n) {
        const QString name = m_ini.GetValue(kCharKindSection, keyOf(u"ITEM", n), QString());
        if (name.isEmpty())
            break;
        result.append(name);
    }
    return result;
}

CharKind CharKindTable::kind(qint16 n) const
{
    CharKind k;
    // A value the store cannot convert is a fault of the data file, not of the record: the key
    // then counts as missing.
    const auto getInt = [this](const QString &key, qint16 fallback) {
        try {
            return m_ini.GetInt(key, fallback);
        } catch (const VbError &) {
            return fallback;
        }
    };
    const auto getBool = [this](const QString &key, bool fallback) {
        try {
            return m_ini.GetBool(key, fallback);
        } catch (const VbError &) {
            return fallback;
        }
    };
    k.maxWideChars = getInt(keyOf(u"全角", n), k.maxWideChars);
    k.maxNarrowChars = getInt(keyOf(u"半角", n), k.maxNarrowChars);
    k.freeMessage = getBool(keyOf(u"フリ", n), k.freeMessage);
    k.extFreeMessage = getBool(keyOf(u"拡張", n), k.extFreeMessage);
    k.kutenCode = getBool(keyOf(u"区点", n), k.kutenCode);
    k.sikibetuUsable = getBool(keyOf(u"識別", n), k.sikibetuUsable);
    return k;
}

void ApplyCharKind(DeviceSettings &record, const CharKindTable &kinds, qint16 n)
{
    const CharKind k = kinds.kind(n);
    record.intMojiLimit = n;
    record.intMaxWideChars = k.maxWideChars;
    record.intMaxNarrowChars = k.maxNarrowChars;
    record.blnFreeMessage = k.freeMessage;
    record.blnExtFreeMessage = k.extFreeMessage;
    record.blnKutenCode = k.kutenCode;
    record.blnSikibetuUsable = k.sikibetuUsable;
    // Applying a kind that allows the code later does not bring the text back, so a caller that
    // applies two kinds in turn has to save it first, as NormalizeMessageTexts does.
    if (!record.blnSikibetuUsable)
        record.strSikibetu.clear();
}
