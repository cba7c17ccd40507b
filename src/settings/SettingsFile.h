// Settings files: one device record kept in the section "設定" of an INI file, the backup of the
// last overwritten file in the program folder, and the test for unsaved changes.
#pragma once

#include "DeviceSettings.h"

#include <QList>
#include <QString>

#include <utility>

namespace settingsfile {

// The file dialogs' filter and default extension for settings files.
inline const QString kFilter = QStringLiteral("設定ファイル (*.INI)");
inline const QString kExtension = QStringLiteral("INI");

// The section that holds the record.
QString sectionName();
// "backup.ini" in the folder the program writes to (see WritableFolder).
QString backupPath();

// What the bytes of a settings file give.
enum class ParseResult
{
    Read,        // out holds the record
    NotSettings, // text without the section "設定"
    BadValue,    // a value that cannot be converted
    OtherModel,  // a model code other than A and F type
};

// The record in a file's bytes (code page 932, or UTF-8 as textfile::decodeLines takes it); keys
// missing from the file keep their defaults for currentModel. out changes only when Read. With
// BadValue, badValue (when given) names the key and the value that could not be read.
ParseResult parse(const QByteArray &bytes, qint16 currentModel, DeviceSettings &out,
                  QString *badValue = nullptr);
// The bytes write() stores for the record.
QByteArray format(const DeviceSettings &settings);

// Reads the file at path into out; keys missing from the file keep their defaults for the model
// currentModel. 0: read. -1: no such file, a file that cannot be read, or a value that cannot be
// converted (no message: the caller says the file could not be opened), or a model code other
// than A and F type (after a box that says so). out changes only on success.
int read(const QString &path, qint16 currentModel, DeviceSettings &out);
// Why the last read() returned -1 without a box of its own, in words for the user (the reason the
// file could not be read, or the key whose value could not be converted); "" otherwise. The
// caller's box adds it under its own text.
QString lastReadProblem();

// Writes the record to path. An existing file is first copied to the backup, asked about unless
// overwrite is true, and replaced only once the new contents are complete. 0: written. -1: the
// user declined (path becomes ""), or the file was not written (after a box that says why; the
// old file is then untouched).
int write(QString &path, bool overwrite, const DeviceSettings &settings);

// Every key of the file with the text the file holds for it, in the order a saved file holds them.
QList<std::pair<QString, QString>> keyValues(const DeviceSettings &settings);

// Writes the record to a new file at path, without a question, a backup or a box, and syncs it.
// Anything already at path (a link to nothing included) is left alone and the write fails. False
// when it was not written, with the reason in reason.
bool writeCopy(const QString &path, const DeviceSettings &settings, QString *reason = nullptr);

// True when a field that the user edits differs between the two records; always false while the
// model code is neither A nor F type.
bool isChanged(const DeviceSettings &current, const DeviceSettings &saved, qint16 modelType);

} // namespace settingsfile

// The same, on G_Settings, G_SavedSettings and G_ModelType.
int ReadSettingsFile(const QString &path);
int WriteSettingsFile(QString &path, bool overwrite);
bool IsSettingsChanged();
