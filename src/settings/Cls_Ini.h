// Reader and writer of the INI files of the program: settings files, the preferences file and
// DEFAULT.CFG. Code page 932 with CR LF; comment and blank lines are kept where they stand.
//
// Text the typed getters accept, besides what the setters write:
// - blanks (spaces, tabs) before and after the value;
// - integers: an optional "+" or "-", decimal digits and an optional fraction, which is rounded to
//   the nearest integer with halves to the even neighbour ("2.5" gives 2, "3.5" gives 4); no
//   exponent, hexadecimal or digit grouping. A result outside the field's width is an overflow;
// - Booleans: "True" or "False" in any letter case, or a number of the integer form above
//   (0 is false, anything else true);
// - floating values: the integer form with an optional exponent ("1.5E+3").
// Empty text and anything else is a type mismatch. A missing key gives the default unchanged.
#pragma once

#include "TextFile.h"
#include "VbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct IniSection
{
    QString header;   // the header line exactly as in the file, "[設定]"
    QStringList keys; // the key lines exactly as in the file, "COMポート=3"
    qint32 keyCount = 0;
};

class Cls_Ini
{
public:
    QString Path() const { return m_path; }
    void SetPath(const QString &path) { m_path = path; }
    qint16 Mode() const { return m_mode; }
    void SetMode(qint16 mode) { m_mode = mode; }
    QString Section() const { return m_section; }
    void SetSection(const QString &section) { m_section = section; }
    qint32 SectCount() const;

    bool Read();
    // The file's bytes, as Read takes them from the file: false when they hold no line. The store
    // is then in memory: it takes changes without a path (empty bytes give an empty store).
    bool Parse(const QByteArray &bytes);
    // The bytes Save writes (the lines rebuilt as Save rebuilds them).
    QByteArray Format();
    QString GetValue(const QString &section, const QString &key, const QString &defaultValue) const;
    bool SetValue(const QString &section, const QString &key, const QString &value);
    qint32 KeyCount(qint32 sectionIndex, const QString &sectionName) const;
    QString GetKey(const QString &section, qint32 keyIndex) const;
    QString GetSect(qint32 index) const;
    bool Delete(const QString &section, const QString &key);
    bool Save();
    // Like Save, but the new contents go to a temporary file beside the target that then replaces
    // it in one step: a failed save leaves the old file whole.
    bool SaveAtomic();
    void Release();

    // Typed accessors on the current Section. Getters raise VbError (type mismatch or overflow)
    // on text they cannot convert.
    bool SetInt(const QString &key, qint16 value);
    qint16 GetInt(const QString &key, qint16 defaultValue) const;
    bool SetLong(const QString &key, qint32 value);
    qint32 GetLong(const QString &key, qint32 defaultValue) const;
    bool SetBool(const QString &key, bool value);
    bool GetBool(const QString &key, bool defaultValue) const;
    bool SetString(const QString &key, const QString &value);
    QString GetString(const QString &key, const QString &defaultValue) const;
    bool SetDouble(const QString &key, double value);
    double GetDouble(const QString &key, double defaultValue) const;
    bool SetSingle(const QString &key, float value);
    float GetSingle(const QString &key, float defaultValue) const;

    // True when a section of that name was read (or set).
    bool HasSection(const QString &section) const { return firstSection(section) != nullptr; }
    // True when the lines hold anything but blanks.
    bool HasContent() const;

    // The lines as the store holds them (after Read, or as rebuilt by the last Save).
    const QStringList &Lines() const { return m_lines; }
    const QList<IniSection> &Sections() const { return m_sections; }
    // Why the last Save failed.
    const FileError &LastSaveError() const { return m_saveError; }
    // Why the last Read found nothing: code 0 for an empty file, the failure otherwise.
    const FileError &LastReadError() const { return m_readError; }

private:
    void Rebuild();
    bool parseBytes(const QByteArray &bytes);
    bool finishChange(bool changed);
    const IniSection *firstSection(const QString &name) const;
    std::optional<QString> lookup(const QString &section, const QString &key) const;
    void removeSectionLines(qsizetype sectionIndex);

    QString m_path;
    bool m_inMemory = false;
    qint16 m_mode = 0;
    QString m_section;
    QStringList m_lines;
    QList<IniSection> m_sections;
    FileError m_saveError;
    FileError m_readError;
};
