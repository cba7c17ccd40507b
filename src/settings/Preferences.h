// The user's preferences kept in the program folder's preferences file: how the device's port is
// found, the port chosen last, whether a transfer may go ahead despite errors, the port map of
// this machine, and the list of settings files used most recently.
#pragma once

#include "CStringList.h"

#include <QMap>
#include <QString>

#include <optional>

namespace prefs {

constexpr int MaxRecentFiles = 10;

// The work is done on the preferences file at prefsPath. A stored value that cannot be
// converted gives the key's default. No setter writes a value holding CR or LF: it would become
// lines of their own in the file; the setter writes nothing and returns false instead.
bool comAuto(const QString &prefsPath);
bool setComAuto(const QString &prefsPath, bool on);
qint16 comPort(const QString &prefsPath);
bool setComPort(const QString &prefsPath, qint16 port);
bool ignoreErrors(const QString &prefsPath);
// The device path of port n (1..9): the stored one, or "/dev/ttyUSB" + (n - 1) when none is
// stored; "" for n outside 1..9.
QString portDevicePath(const QString &prefsPath, qint16 n);
// The stored devices of the ports 1..9 by number, without empty values; nothing when the file has
// no port map at all (the user has never assigned a port).
std::optional<QMap<int, QString>> portMap(const QString &prefsPath);
// Stores exactly these entries (numbers 1..9) as the port map; the other ports lose theirs and go
// back to the default. The section stays, even empty, as the mark that the map was chosen. A
// device name holding a character code page 932 lacks is not stored (false, nothing written).
bool setPortMap(const QString &prefsPath, const QMap<int, QString> &map);

// Fills the list from "FILE0" on, up to the first missing or empty key and at most ten entries.
void loadRecentFiles(const QString &prefsPath, CStringList &list);
// Writes "FILE0".. for the entries of the list; keys beyond it stay as they are.
bool saveRecentFiles(const QString &prefsPath, const CStringList &list);
// Puts the path at the head of the list; entries equal to it (letter case ignored) leave, and
// the list keeps at most ten entries. A path the preferences file cannot hold as it is (a
// character code page 932 lacks, or writes as another one) is left out: the list never holds a
// path that is not the file's.
void addRecentFile(CStringList &list, const QString &path);

// Why the last write of a preferences file failed, in words for the user; "" after one that
// succeeded.
QString lastWriteProblem();

} // namespace prefs

// The recent-file list of the main window: unsorted, letter case ignored, newest first.
extern CStringList RecentFiles;

// The same on GetPrefsPath() and RecentFiles. The setters return false when the file could not
// be written; the value is then lost at the end of the run.
bool GetComAuto();
bool SetComAuto(bool on);
qint16 GetComPort();
bool SetComPort(qint16 port);
bool GetIgnoreErrors();
QString GetPortDevicePath(qint16 n);
void LoadRecentFiles();
bool SaveRecentFiles();
void AddRecentFile(const QString &path);
