// Arbitrary bytes as an INI file and as a settings file. Besides crashes it checks that what the
// store saves reads back to the same values, that saving twice gives the same bytes, and that a
// record read from a file is written and read back unchanged.
#include "Cls_Ini.h"
#include "DeviceSettings.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "ScriptedToolkit.h"
#include "SettingsFile.h"
#include "TextFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "settings_fuzz: %s\n", what);
        std::abort();
    }
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
    file.write(bytes);
}

// Every (section, key) the store answers for, with the value it gives.
QStringList answers(const Cls_Ini &ini)
{
    QStringList out;
    for (qint32 s = 0; s < ini.SectCount(); ++s) {
        const QString section = ini.GetSect(s);
        for (qint32 k = 0; k < ini.KeyCount(s, {}); ++k) {
            const IniSection &sec = ini.Sections()[s];
            const QString line = sec.keys[k];
            const QString key = line.left(line.indexOf(QLatin1Char('=')));
            out << section + QLatin1Char('|') + key + QLatin1Char('|') +
                       ini.GetValue(section, key, QStringLiteral("<none>"));
        }
    }
    return out;
}

void fuzzStore(const QString &in, const QString &out)
{
    Cls_Ini ini;
    ini.SetPath(in);
    ini.Read();
    ini.SetSection(ini.GetSect(0));
    // The typed getters may refuse the text; they must do so with their own error only.
    for (qint32 k = 0; k < ini.KeyCount(0, {}); ++k) {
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
    ini.SetPath(out);
    if (ini.SectCount() > 0 && ini.KeyCount(0, {}) > 0) {
        const QString key = ini.GetKey(ini.Section(), 0);
        ini.SetValue(ini.Section(), key, ini.GetValue(ini.Section(), key, {}) + QStringLiteral("ｱ"));
    }
    ini.SetValue(ini.Section(), QStringLiteral("追加"), QStringLiteral("1"));
    ini.SetValue(QStringLiteral("新"), QStringLiteral("k"), QStringLiteral("v"));
    const QStringList before = answers(ini);
    check(ini.Save(), "save failed");
    const QByteArray first = textfile::readBytes(out).value_or(QByteArray());

    Cls_Ini again;
    again.SetPath(out);
    check(again.Read(), "saved file does not read");
    check(answers(again) == before, "saved file answers differently");
    check(again.Save(), "second save failed");
    check(textfile::readBytes(out).value_or(QByteArray()) == first, "second save differs");
}

void fuzzSettingsFile(const QString &in, const QString &out)
{
    DeviceSettings record;
    if (settingsfile::read(in, model::FType, record) != 0)
        return;
    QString target = out;
    check(settingsfile::write(target, true, record) == 0, "record read from a file not written");
    DeviceSettings back;
    check(settingsfile::read(target, model::AType, back) == 0, "written record does not read");
    check(back == record, "written record reads back differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static QTemporaryDir dir;
    check(dir.isValid(), "no temporary folder");
    SetProgramFolder(dir.path());
    ScriptedToolkit toolkit; // boxes are answered with their first button and kept out of sight

    const QString in = dir.filePath(QStringLiteral("in.INI"));
    const QString out = dir.filePath(QStringLiteral("out.INI"));
    writeBytes(in, QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    QFile::remove(out);
    fuzzStore(in, out);
    fuzzSettingsFile(in, out);
    return 0;
}
