// Character kinds of the message texts: how many characters a message may hold and which
// character sets may be used, as the section "文字数制限" of DEFAULT.CFG defines them.
#pragma once

#include "Cls_Ini.h"

#include <QString>
#include <QStringList>

struct DeviceSettings;

inline const QString kCharKindSection = QStringLiteral("文字数制限");

// The kind every record is shown and sent with, whatever kind a file or the device supplied.
constexpr qint16 kUsedCharKind = 3;

// One kind, with the values a missing key stands for.
struct CharKind
{
    qint16 maxWideChars = 0;
    qint16 maxNarrowChars = 0;
    bool freeMessage = true;
    bool extFreeMessage = false;
    bool kutenCode = false;
    bool sikibetuUsable = true;

    bool operator==(const CharKind &) const = default;
};

// A snapshot of the section. Kind n is read from the keys "全角" n, "半角" n, "フリ" n, "拡張" n,
// "区点" n and "識別" n (n in decimal digits). A key that is missing, or whose text the INI store
// cannot convert, takes its default; so does every key of a number the file does not define,
// which therefore imposes nothing.
class CharKindTable
{
public:
    CharKindTable() = default;

    // Reads the file; a file that cannot be read gives a table without kinds.
    static CharKindTable load(const QString &path);
    // The kinds of DEFAULT.CFG in the program folder, as the file stands now.
    static CharKindTable loadDefault();

    // Display names of the kinds defined: "ITEM" 0, 1, 2, ... up to the first missing or empty one.
    QStringList names() const;
    bool isDefined(qint16 n) const { return n >= 0 && n < names().size(); }
    CharKind kind(qint16 n) const;

private:
    Cls_Ini m_ini;
};

// Loads kind n into the record: intMojiLimit and the six fields of the kind. A kind that forbids
// the identification code empties strSikibetu.
void ApplyCharKind(DeviceSettings &record, const CharKindTable &kinds, qint16 n);
