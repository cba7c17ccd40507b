#include "Preferences.h"

#include "Cls_Ini.h"
#include "Cp932.h"
#include "ProgramFolder.h"
#include "SafeFile.h"
#include "SystemPorts.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <algorithm>

#include <functional>
#include <optional>

CStringList RecentFiles;

namespace prefs {
namespace {

const QString kOptions = QStringLiteral("CV7設定");
const QString kHistory = QStringLiteral("履歴");
const QString kPortMap = QStringLiteral("ポート割当");

// The preferences are asked for again and again (every scan of the ports, every transfer), so the
// last reading is kept while the file stays as it was. A file changed less than a second before it
// was read is read again each time: the file system's clock may be coarse, and a second change as
// large as the first could keep the same time stamp.
struct KeptReading
{
    QMutex mutex;
    QString path;
    safefile::FileStamp stamp;
    Cls_Ini ini;
    bool valid = false;
};

KeptReading &keptReading()
{
    static KeptReading kept;
    return kept;
}

bool settledLongAgo(const safefile::FileStamp &stamp)
{
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    return nowNs - stamp.modifiedNs >= 1000000000 && nowNs - stamp.changedNs >= 1000000000;
}

// A store on the preferences file with the section selected; a missing or empty file leaves it
// empty, so every getter gives its default.
Cls_Ini openStore(const QString &prefsPath, const QString &section)
{
    const std::optional<safefile::FileStamp> stamp = safefile::stampOf(prefsPath);
    KeptReading &kept = keptReading();
    if (stamp) {
        QMutexLocker lock(&kept.mutex);
        if (kept.valid && kept.path == prefsPath && kept.stamp == *stamp) {
            Cls_Ini ini = kept.ini;
            ini.SetSection(section);
            return ini;
        }
    }
    Cls_Ini ini;
    ini.SetPath(prefsPath);
    ini.Read();
    if (stamp && settledLongAgo(*stamp)) {
        QMutexLocker lock(&kept.mutex);
        kept.path = prefsPath;
        kept.stamp = *stamp;
        kept.ini = ini;
        kept.valid = true;
    }
    ini.SetSection(section);
    return ini;
}

void forgetReading()
{
    KeptReading &kept = keptReading();
    QMutexLocker lock(&kept.mutex);
    kept.valid = false;
    kept.ini = Cls_Ini();
}

// The preferences file is edited by hand now and then; a value that does not convert must not
// stop the program, so it counts as not set.
template <typename T>
T getOr(const QString &prefsPath, const QString &section, T fallback,
        const std::function<T(const Cls_Ini &)> &get)
{
    const Cls_Ini ini = openStore(prefsPath, section);
    try {
        return get(ini);
    } catch (const VbError &) {
        return fallback;
    }
}

// True when a line of the store holds a CR or LF: written out, it would become several lines and
// could add sections and keys nobody set.
bool breaksLines(const Cls_Ini &ini)
{
    const auto breaks = [](const QString &line) {
        return line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'));
    };
    for (const IniSection &section : ini.Sections()) {
        if (breaks(section.header) || std::any_of(section.keys.cbegin(), section.keys.cend(), breaks))
            return true;
    }
    return false;
}

QString g_lastWriteProblem;

// Makes the change on the file's contents and saves them; a change that would break a line is not
// saved (false).
bool set(const QString &prefsPath, const QString &section, const std::function<void(Cls_Ini &)> &change)
{
    Cls_Ini ini = openStore(prefsPath, section);
    change(ini);
    if (breaksLines(ini)) {
        g_lastWriteProblem = QStringLiteral("改行を含む値は保存できません。");
        return false;
    }
    // The kept reading would also notice the new file; it goes at once all the same.
    forgetReading();
    const bool saved = ini.SaveAtomic();
    g_lastWriteProblem = saved ? QString() : ini.LastSaveError().text;
    return saved;
}

QString portKey(int n)
{
    return QStringLiteral("COM") + QString::number(n);
}

QString fileKey(int n)
{
    return QStringLiteral("FILE") + QString::number(n);
}

} // namespace

QString lastWriteProblem()
{
    return g_lastWriteProblem;
}

bool comAuto(const QString &prefsPath)
{
    return getOr<bool>(prefsPath, kOptions, true,
                       [](const Cls_Ini &ini) { return ini.GetBool(QStringLiteral("COM自動"), true); });
}

bool setComAuto(const QString &prefsPath, bool on)
{
    return set(prefsPath, kOptions, [on](Cls_Ini &ini) { ini.SetBool(QStringLiteral("COM自動"), on); });
}

qint16 comPort(const QString &prefsPath)
{
    return getOr<qint16>(prefsPath, kOptions, 1,
                         [](const Cls_Ini &ini) { return ini.GetInt(QStringLiteral("COMポート"), 1); });
}

bool setComPort(const QString &prefsPath, qint16 port)
{
    return set(prefsPath, kOptions, [port](Cls_Ini &ini) { ini.SetInt(QStringLiteral("COMポート"), port); });
}

bool ignoreErrors(const QString &prefsPath)
{
    return getOr<bool>(prefsPath, kOptions, false,
                       [](const Cls_Ini &ini) { return ini.GetBool(QStringLiteral("IgnoreErrors"), false); });
}

QString portDevicePath(const QString &prefsPath, qint16 n)
{
    if (n < 1 || n > 9)
        return QString();
    const QString stored = openStore(prefsPath, kPortMap).GetString(portKey(n), QString());
    // An empty value names no device, so it counts as not set.
    return stored.isEmpty() ? defaultPortDevice(n) : stored;
}

std::optional<QMap<int, QString>> portMap(const QString &prefsPath)
{
    const Cls_Ini ini = openStore(prefsPath, kPortMap);
    if (!ini.HasSection(kPortMap))
        return std::nullopt;
    QMap<int, QString> map;
    for (int n = 1; n <= 9; ++n) {
        const QString stored = ini.GetString(portKey(n), QString());
        if (!stored.isEmpty())
            map.insert(n, stored);
    }
    return map;
}

bool setPortMap(const QString &prefsPath, const QMap<int, QString> &map)
{
    // A device name the code page cannot hold would be stored as another name.
    for (const QString &device : map) {
        if (cp932::decode(cp932::encode(device)) != device)
            return false;
    }
    return set(prefsPath, kPortMap, [&map](Cls_Ini &ini) {
        // A key set and taken away again leaves the section's header: an empty map is still a
        // chosen one.
        if (!ini.HasSection(kPortMap)) {
            ini.SetValue(kPortMap, portKey(1), QString());
            ini.Delete(kPortMap, portKey(1));
        }
        for (int n = 1; n <= 9; ++n) {
            const QString device = map.value(n);
            if (device.isEmpty())
                ini.Delete(kPortMap, portKey(n));
            else
                ini.SetValue(kPortMap, portKey(n), device);
        }
    });
}

void loadRecentFiles(const QString &prefsPath, CStringList &list)
{
    list.Clear();
    const Cls_Ini ini = openStore(prefsPath, kHistory);
    for (int n = 0; n < MaxRecentFiles; ++n) {
        const QString path = ini.GetString(fileKey(n), QString());
        if (path.isEmpty())
            break;
        list.Add(path);
    }
}

bool saveRecentFiles(const QString &prefsPath, const CStringList &list)
{
    return set(prefsPath, kHistory, [&list](Cls_Ini &ini) {
        for (int n = 0; n < list.Count(); ++n)
            ini.SetString(fileKey(n), list.Strings(n));
    });
}

void addRecentFile(CStringList &list, const QString &path)
{
    if (cp932::decode(cp932::encode(path)) != path)
        return;
    for (qint32 i = list.IndexOf(path); i >= 0; i = list.IndexOf(path))
        list.Delete(i);
    list.Insert(0, path);
    while (list.Count() > MaxRecentFiles)
        list.Delete(list.Count() - 1);
}

} // namespace prefs

bool GetComAuto()
{
    return prefs::comAuto(GetPrefsPath());
}

bool SetComAuto(bool on)
{
    return prefs::setComAuto(GetPrefsPath(), on);
}

qint16 GetComPort()
{
    return prefs::comPort(GetPrefsPath());
}

bool SetComPort(qint16 port)
{
    return prefs::setComPort(GetPrefsPath(), port);
}

bool GetIgnoreErrors()
{
    return prefs::ignoreErrors(GetPrefsPath());
}

QString GetPortDevicePath(qint16 n)
{
    return prefs::portDevicePath(GetPrefsPath(), n);
}

void LoadRecentFiles()
{
    prefs::loadRecentFiles(GetPrefsPath(), RecentFiles);
}

bool SaveRecentFiles()
{
    return prefs::saveRecentFiles(GetPrefsPath(), RecentFiles);
}

void AddRecentFile(const QString &path)
{
    prefs::addRecentFile(RecentFiles, path);
}
