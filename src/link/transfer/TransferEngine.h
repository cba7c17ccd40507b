// The conversation with the device: finding its port, checking its variant and version, and
// reading its memory into the current settings or writing the image of the current settings
// into it, block by block, writing only blocks that differ and reading every written block back.
//
// The engine holds the transfer state of the wizard window and reaches that window only through
// TransferFrontEnd, message boxes only through the toolkit seam. Every wait polls the port and
// lets the user interface run, so the cancel button, the line watch and the closing of the
// window are handled in the middle of a transfer.
#pragma once

#include "DeviceBackup.h"
#include "EepromImage.h"
#include "TransferFrontEnd.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <array>
#include <optional>
#include <vector>

class TransferEngine final : public QObject
{
    Q_OBJECT

public:
    // Results of the transfer operations.
    static constexpr qint16 kDone = 0;
    static constexpr qint16 kVersionRefused = 1;
    static constexpr qint16 kFailed = -1;

    // The front end is not owned; without one nothing is shown but the message boxes.
    explicit TransferEngine(TransferFrontEnd *frontEnd = nullptr, QObject *parent = nullptr);
    ~TransferEngine() override;
    Q_DISABLE_COPY_MOVE(TransferEngine)

    // Read from the device (true) or write to it (false); set before the transfer starts.
    bool M_IsReadMode = false;
    // Set by the cancel button; every wait ends when it is set.
    bool M_IsCanceled = false;
    // Port of the transfer; 0 = none.
    qint16 M_CommPort = 0;
    // Port whose CTS line the line watch follows; starts as the preferred port.
    qint16 M_WatchPort = 0;
    // CTS of M_WatchPort as of the last line-watch tick.
    bool M_IsCtsOn = false;
    // Line-watch ticks since the last timed wait started.
    qint16 M_TickCount = 0;
    // The memory image, indexed by device address.
    std::array<quint8, eeprom::kBufferSize> bytData{};
    // The reply buffer: model code, version line, one block or an acknowledgement.
    std::array<quint8, 33> bytRcv{};

    // True once a read has replaced G_Settings with the device's settings. A cancelled, failed
    // or empty-device read leaves G_Settings as it was and this false.
    bool SettingsReplaced() const { return m_settingsReplaced; }
    // A finished read found a device that holds no settings; G_Settings is as it was.
    bool DeviceHeldNoSettings() const { return m_deviceEmpty; }
    // A failed transfer whose cause is known and is not the line itself, in one short line
    // (the version refused, the other variant, a settings value out of range, the block that
    // did not verify, memory that cannot be read); "" for failures of the line, the port or the
    // cable, and for transfers that did not fail.
    QString FailureCause() const { return m_failureCause; }
    // A write changed the device and then ended without finishing: the device holds part of the
    // new settings.
    bool WriteLeftIncomplete() const { return m_writeIncomplete; }

    // The device's memory as a write found it, kept before its first block changed; empty paths
    // when nothing was written, the device was empty, or the transfer was a read.
    const DeviceBackup &PreviousMemory() const { return m_backup; }
    // Where the previous memory is kept; "" (the default) is DeviceBackupFolder().
    void SetBackupFolder(const QString &folder) { m_backupFolder = folder; }
    // The form the backup's settings file takes: the one a read's saved file has (see SaveDeviceBackup).
    void SetBackupRecordForm(RecordForm form) { m_backupForm = std::move(form); }
    // The settings file whose record this write sends ("" for an untitled record), and whether the
    // record holds edits the file does not: noted beside the backup with the port, so that the list
    // of previous settings says which write each came before.
    void SetWrittenFile(const QString &path, bool unsaved)
    {
        m_writtenFile = path;
        m_writtenUnsaved = unsaved;
    }

    // Once the device has answered with its model code, a reply that does not come within this
    // time ends the transfer. The wait for the model code itself has no limit: the user has to
    // switch the device on.
    static constexpr int kReplyTimeoutMs = 5000;
    void SetReplyTimeout(int ms) { m_replyTimeoutMs = ms; }

    // The window's loading: takes the preferred port and, for a fixed port, checks that it can
    // be opened (telling the user when not). False when the transfer cannot start (M_IsCanceled
    // is then set).
    bool Prepare();

    // The port of this transfer when the stored preferences are not to decide (the command line's
    // --port N and --auto): detection, or the given fixed port. Set before Prepare; nothing, the
    // default, leaves the choice to the preferences.
    struct PortChoice
    {
        bool autoDetect = false;
        qint16 port = 0;
    };
    void SetPortChoice(std::optional<PortChoice> choice) { m_portChoice = choice; }

    // The whole transfer: 0 finished, 1 the device's version is not supported (already told),
    // -1 failed or cancelled.
    qint16 BeginTransfer();
    qint16 ConnectDevice();
    qint16 ReadFromDevice();
    qint16 WriteToDevice();

    // A reply line up to its CR into bytRcv; false when CTS went off, the user cancelled or the
    // line does not fit bytRcv.
    bool RcvLine();
    // Whether a reply begins to arrive within ms (false also when cancelled or the line is lost).
    bool replyBegins(int ms);
    // True once at least n bytes wait; false when CTS went off or the user cancelled.
    bool WaitReceive(qint32 n);

    // One tick of the 100 ms line watch (tmr100ms).
    void LineWatchTick();
    QTimer &tmr100ms() { return m_timer; }

    // A failed step: the log line, the red bottom message and the transfer-failed message.
    void ShowSendError(const QString &comment);

    // The window's closing: stops the line watch and closes the transfer port, with its two
    // log lines.
    void ClosePort();

private:
    bool usesDetection() const;
    qint16 preferredPort() const;
    qint16 waitForCable();
    qint16 connectFixedPort();
    qint16 detectDevice();
    // How a round of detection over the open ports ended.
    enum class Detection
    {
        Waiting,
        Found,
        Failed
    };
    // One round of detection: each open port's bytes moved towards its model code, until one
    // tells a variant.
    Detection pollModelCodes(const std::vector<qint16> &opened, QHash<qint16, QByteArray> &pending);
    // The model code a port sent: the device found there (M_CommPort set to the port, a read taking
    // its variant), the other variant for a write (told), or an unknown code that is waited past.
    Detection acceptModelCode(qint16 port, const QString &code);
    // Closes the ports detection opened, all but the device's; M_CommPort is 0 again when the
    // detection failed or was cancelled.
    void closeOtherPorts(const std::vector<qint16> &opened, bool failed);
    qint16 transfer();
    qint16 exchangeVersion();
    qint16 readBlock(int address, const QString &sendFailure);
    qint16 sendAndAcknowledge(const QByteArray &bytes);
    bool buildImage(qint32 &length);
    qint16 readImage();
    qint16 writeBlocks(qint32 total);
    bool keepPreviousMemory(std::array<quint8, eeprom::kBufferSize> &before, int length);
    void failRead(const QString &cause);
    QString failedMessage() const;
    // The box of a failed step: a warning once the device holds part of the new settings, which
    // the user must not leave it with; otherwise the plain notice of the other failures.
    void tellFailure(const QString &text) const;
    // The incomplete-settings text, with where the previous settings were kept when they were.
    QString incompleteMessage() const;
    bool replyOverdue(qint64 waitStart);
    // The line went down while a reply was awaited (the device switched off or hung up, the
    // cable pulled): the log line and the bottom message. The failure page keeps its cable text.
    void lineLost();
    bool receive(qint16 port, int count);
    // Moves what the port holds towards a model code into pending, never past the code's length.
    bool takeCodeBytes(qint16 port, QByteArray &pending);

    void showWrongVariant(qint16 connected);
    void showBottom(const QString &text, LinkColour colour);
    void showProgress(int percent);
    void letUiRun();
    // Waits for input on the ports, or, with wanted, for the transfer port to hold that many
    // bytes, at the longest until the line watch's next tick; then lets the windows run.
    void idle(qint32 wanted = 0);

    TransferFrontEnd *m_frontEnd;
    QTimer m_timer;
    bool m_autoDetect = false;
    std::optional<PortChoice> m_portChoice;
    bool m_lineOverflow = false;
    int m_lineLength = 0;
    bool m_settingsReplaced = false;
    bool m_deviceEmpty = false;
    // When the line watch last ran, on the ports' clock and on the timer's.
    qint64 m_lastTickMs = 0;
    QElapsedTimer m_sinceTick;
    QString m_failureCause;
    // Set once the device has answered: from then on every reply has its time limit.
    bool m_repliesTimed = false;
    int m_replyTimeoutMs = kReplyTimeoutMs;
    // A write has sent block data: the device may hold part of the new image.
    bool m_deviceChanged = false;
    DeviceBackup m_backup;
    QString m_backupFolder;
    RecordForm m_backupForm;
    QString m_writtenFile;
    bool m_writtenUnsaved = false;
    bool m_writeIncomplete = false;
    // The user has been told that the device holds incomplete settings.
    bool m_incompleteTold = false;
    // The progress shown last in this transfer; it never goes back.
    int m_progressShown = 0;
};
