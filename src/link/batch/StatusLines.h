// The machine-readable progress of a send that a batch runs as a process of its own: one line
// per change on standard output, "@cv7f" and tab-separated fields, in UTF-8. The batch reads them
// back into a device's row; the human messages stay on standard error.
#pragma once

#include <QString>
#include <QStringList>

namespace statuslines {

// The line that begins every status line; step lines of the transfer never start with it.
inline const QString kTag = QStringLiteral("@cv7f");

// How a send ended.
enum class Outcome
{
    Written,   // written and verified
    Unchanged, // the device held the settings already: nothing written
    Failed,
    Cancelled
};

// A device's state as the batch shows it.
struct DeviceStatus
{
    QString state; // the wizard's bottom line, or the batch's own word before and after
    int percent = 0;
    int blocksWritten = 0;
    QString version; // the device's version, once it answered
    QString backup;  // the settings file the device's previous memory was kept in
    bool finished = false;
    Outcome outcome = Outcome::Failed;
    QString cause;           // why it failed, in the wizard's words
    bool incomplete = false; // the device holds part of the new settings
};

// The lines a send writes.
QString stateLine(const QString &text);
QString progressLine(int percent);
QString blocksLine(int blocks);
QString versionLine(const QString &version);
QString backupLine(const QString &path);
QString resultLine(Outcome outcome, bool incomplete, const QString &cause);

// Takes one line into the status; false when it is not a status line (a stray line is ignored).
bool apply(const QString &line, DeviceStatus &status);

// How a send's process ended, for a send that may not have said how itself.
struct SendEnd
{
    bool saidStatus = false; // it said a status line: its transfer had begun
    bool cancelled = false;  // the batch cancelled it
    QString lastError;       // its last line on standard error
    bool failedToStart = false;
    bool killed = false; // ended by a signal
};

// Completes the status of a send that has ended. A send that said its result keeps it. One that
// stopped before its transfer began keeps its own last words as the cause; one that stopped in
// the middle ended mid-transfer, and the device holds part of the new settings once a block was
// written.
void completeStatus(DeviceStatus &status, const SendEnd &end);

// "書き込み完了", "変更なし", or "失敗：" and the cause, with the half-written device said.
QString resultText(const DeviceStatus &status);

// resultText in its parts, so that a display short of room can shorten the cause and keep what
// the technician must not miss: the head ("書き込み完了", "失敗："), the cause ("" unless it
// failed) and the note that the device holds part of its settings ("" unless it does). The parts
// joined are resultText.
struct ResultParts
{
    QString head;
    QString cause;
    QString note;
};
ResultParts resultParts(const DeviceStatus &status);

} // namespace statuslines
