// What a transfer reports step by step: the lines of the diagnostics view, the transfer log file
// "転送LOG.TXT" in the program folder, the recorded-voice lengths of the last read and the list of
// recorded log messages. The state lives here, so it works without any window; the diagnostics
// window and the command-line companion attach as sinks and show it.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <span>

// Receives every change of the diagnostics state.
class DiagnosticsSink
{
public:
    virtual ~DiagnosticsSink() = default;

    // One step line was added (without its line end).
    virtual void statusLineAdded(const QString &line) = 0;
    // The step lines were cleared.
    virtual void statusCleared() = 0;
    // The voice lengths changed; the graph must be repainted.
    virtual void voiceLengthsChanged() = 0;
    // The recorded log messages are to be shown afresh.
    virtual void logMessagesShown(const QStringList &messages) = 0;
};

// Attaches a sink (not owned); attaching one twice has no effect.
void AttachDiagnosticsSink(DiagnosticsSink *sink);
void DetachDiagnosticsSink(DiagnosticsSink *sink);

constexpr int kVoiceSlots = 16;
using VoiceLengths = std::array<qint32, kVoiceSlots>;

// Full path of the transfer log.
QString TransferLogPath();
// Another file for the transfer log of this process (a batch gives each device's transfer its own);
// "" returns to "転送LOG.TXT" in the writable folder.
void SetTransferLogPath(const QString &path);

// A step line: title, the full-width colon and the comment; the title alone when the comment is
// empty.
QString ComuniStatusLine(const QString &title, const QString &comment);
// Two upper-case hexadecimal digits per byte, no separators.
QString BytesToHex(std::span<const quint8> bytes);

// Adds a step line to the view and appends it to the transfer log.
void G_viewComuniStatus(const QString &strTitle, const QString &strComment);
// The same with the comment made of the bytes in hexadecimal.
void G_viewComuniStatusBytes(const QString &strTitle, std::span<const quint8> bytData);
// Empties the view and deletes the transfer log.
void clearComuniStatus();
// Appends one line to the transfer log, creating it when missing. A failure is reported with the
// location "frmDontShow." and the transfer goes on; further failures stay quiet until the log is
// cleared for the next transfer.
void AddLogMessage(const QString &text);
// The fuzzer keeps the transfer log in memory only: off, AddLogMessage writes no file.
void SetTransferLogFileEnabled(bool enabled);

// The recorded-voice length of each of the 16 slots, from the end addresses the image keeps at
// 0xE0-0xEF (high bytes) and 0xF0-0xFF (low bytes). The buffer holds at least 256 bytes.
VoiceLengths ComputeVoiceLengths(std::span<const quint8> image);
// The graph's bar of one slot in a box of width x height pixels: a sixteenth of the width, as
// high as length / 304 of the height, standing on the bottom edge; empty for a length of 0 or
// less. The slot's left edge is also where its divider line is drawn.
QRect VoiceBarRect(int slot, qint32 length, int width, int height);
int VoiceSlotLeft(int slot, int width);
// Takes the voice lengths from an image read from the device and has the graph repainted.
void SetVoiceLength(std::span<const quint8> Buff);

// Shows the recorded log messages afresh.
void G_showLogMsg();

// The state as the view shows it.
QString ComuniStatusText(); // every step line followed by CR LF
VoiceLengths CurrentVoiceLengths();
QStringList RecordedLogMessages();

// Back to the start-up state (tests).
void ResetDiagnostics();
