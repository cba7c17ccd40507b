/*
 * Keeps one process-wide diagnostics state and passes its changes on to the attached sinks. A step
 * line is added to the status text, then given to each sink, then appended to the log file. Voice
 * lengths are worked out from an image, stored and announced; separate functions turn them into
 * bar rectangles. Clearing before a transfer also lets a log failure be reported again.
 */
#include "ComuniStatus.h"

#include "ProgramFolder.h"
#include "SysLog.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cmath>

namespace {

struct Diagnostics
{
    QString statusText;
    VoiceLengths voiceLengths{};
    QStringList recordedMessages;
    QList<DiagnosticsSink *> sinks;
    // A transfer log that cannot be written is reported once per transfer, not once a line.
    bool logFailureReported = false;
    bool logFileDisabled = false;
    QString logPath;
};

Diagnostics &state()
{
    static Diagnostics diagnostics;
    return diagnostics;
}

// Start address of each voice slot: four slots of 320 bytes in every 2048-byte bank.
qint32 voiceBase(int slot)
{
    // Slot 5 is the second slot of the second bank: 2048 * 1 + 320 * 1 = 2368.
    return 2048 * (slot / 4) + 320 * (slot % 4);
}

} // namespace

void AttachDiagnosticsSink(DiagnosticsSink *sink)
{
    if (sink && !state().sinks.contains(sink))
        state().sinks.append(sink);
}

void DetachDiagnosticsSink(DiagnosticsSink *sink)
{
    state().sinks.removeAll(sink);
}

QString TransferLogPath()
{
    if (!state().logPath.isEmpty())
        return state().logPath;
    return WritableFilePath(QStringLiteral("転送LOG.TXT"));
}

void SetTransferLogPath(const QString &path)
{
    state().logPath = path;
}

QString ComuniStatusLine(const QString &title, const QString &comment)
{
    return comment.isEmpty() ? title : title + QStringLiteral("：") + comment;
}

QString BytesToHex(std::span<const quint8> bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString hex;
    hex.reserve(static_cast<qsizetype>(bytes.size()) * 2);
    for (quint8 byte : bytes) {
        hex.append(QLatin1Char(digits[byte >> 4]));
        hex.append(QLatin1Char(digits[byte & 0xF]));
    }
    return hex;
}

void G_viewComuniStatus(const QString &strTitle, const QString &strComment)
{
    const QString line = ComuniStatusLine(strTitle, strComment);
    state().statusText += line + QStringLiteral("\r\n");
    // The loop runs over a copy, so a sink may attach or detach others during the call; one
    // detached midway is still called this round and must live until it ends.
    for (DiagnosticsSink *sink : QList(state().sinks))
        sink->statusLineAdded(line);
    AddLogMessage(line);
}

void G_viewComuniStatusBytes(const QString &strTitle, std::span<const quint8> bytData)
{
    G_viewComuniStatus(strTitle, BytesToHex(bytData));
}

void clearComuniStatus()
{
    state().statusText.clear();
    state().logFailureReported = false;
    for (DiagnosticsSink *sink : QList(state().sinks))
        sink->statusCleared();
    // Only a log file of its own is started afresh: a pipe, a device or a link in its place is
    // left as it is, and the next line's write says why the log cannot be kept.
    const QString path = TransferLogPath();
    if (const QFileInfo info(path); info.isFile() && !info.isSymLink())
        QFile::remove(path);
}

void SetTransferLogFileEnabled(bool enabled)
{
    // Stored inverted, so the zero state means the file is written.
    state().logFileDisabled = !enabled;
}

void AddLogMessage(const QString &text)
{
    if (state().logFileDisabled)
        return;
    FileError error;
    // The append is tried for every line, even after a reported failure; the flag only silences
    // the report.
    if (textfile::appendLine(TransferLogPath(), text, &error) || state().logFailureReported)
        return;
    state().logFailureReported = true;
    ReportError(error.code, error.text, QStringLiteral("frmDontShow."), 0);
}

VoiceLengths ComputeVoiceLengths(std::span<const quint8> image)
{
    VoiceLengths lengths{};
    // The end addresses reach up to offset 0xFF, so a shorter image gives 0 for all slots.
    if (image.size() < 0x100)
        return lengths;
    for (int k = 0; k < kVoiceSlots; ++k) {
        // For slot 5, bytes 0x09 and 0xD8 give 9 * 256 + 216 = 2520, less the base 2368 a length
        // of 152. An end below the base gives a negative length, which draws no bar.
        const qint32 end = image[0xE0 + k] * 256 + image[0xF0 + k];
        lengths[k] = end - voiceBase(k);
    }
    return lengths;
}

int VoiceSlotLeft(int slot, int width)
{
    return static_cast<int>(std::nearbyint(static_cast<double>(slot) * width / kVoiceSlots));
}

QRect VoiceBarRect(int slot, qint32 length, int width, int height)
{
    const int left = VoiceSlotLeft(slot, width);
    const int barWidth = static_cast<int>(std::nearbyint(static_cast<double>(width) / kVoiceSlots));
    // In a height of 100, length 152 gives 100 - 50 = 50. Above 304 this turns negative and is cut
    // to 0 below.
    const int top = static_cast<int>(std::nearbyint(height - static_cast<double>(height) * length / 304.0));
    if (top >= height || barWidth <= 0)
        return {};
    // Right and bottom edges are exclusive, as in a Windows RECT.
    return QRect(QPoint(left, qMax(top, 0)), QPoint(left + barWidth - 1, height - 1));
}

void SetVoiceLength(std::span<const quint8> Buff)
{
    // The notice carries no lengths, so they are stored first for sinks that ask
    // CurrentVoiceLengths.
    state().voiceLengths = ComputeVoiceLengths(Buff);
    for (DiagnosticsSink *sink : QList(state().sinks))
        sink->voiceLengthsChanged();
}

void G_showLogMsg()
{
    for (DiagnosticsSink *sink : QList(state().sinks))
        sink->logMessagesShown(state().recordedMessages);
}

QString ComuniStatusText()
{
    return state().statusText;
}

VoiceLengths CurrentVoiceLengths()
{
    return state().voiceLengths;
}

QStringList RecordedLogMessages()
{
    return state().recordedMessages;
}

// Sinks stay attached and are not told, and the log file stays on disk.
void ResetDiagnostics()
{
    state().statusText.clear();
    state().voiceLengths = {};
    state().recordedMessages.clear();
    state().logFailureReported = false;
    state().logFileDisabled = false;
    state().logPath.clear();
}
