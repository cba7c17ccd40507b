// A batch run: a settings file written into each of several devices at once, each through a
// cv7f-tool send of its own, watched through the send's status lines, and the report of what
// every device now holds. The command line and the window both run their batches through it.
//
// Every device's transfer runs in a process of its own: the transfer engine and the serial layer
// keep process-wide state (the current settings and variant, the port table, the cancel flag, the
// transfer log's path), so one process per device shares nothing that another transfer changes,
// and a device that fails, hangs up or falls silent ends only its own process.
#pragma once

#include "BatchReport.h"
#include "StatusLines.h"
#include "TextFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QProcess;

// One device of a batch and the file it gets.
struct BatchDevice
{
    QString portText;     // the port as the plan or the window names it ("COM1", "2", a path)
    QString portArgument; // what the send's --port takes: the port's number or the device's path
    QString device;       // the device's path
    QString usbSerial;    // the adapter's serial number, "" when it has none
    QString settingsPath;
    QString variant; // of the settings file, as the report names it
};

// A device's row as the batch goes on.
struct BatchRow
{
    BatchDevice device;
    statuslines::DeviceStatus status;
    QString logPath; // its transfer log, beside the report
    QDateTime start;
    double seconds = 0;
    // The variant the device answered as ("Ａタイプ", "Ｆタイプ"), once its send has ended; "" when it
    // never answered.
    QString deviceVariant;
    bool running = false;
    bool skipped = false; // left out before the start (a file that failed its checks)

    // Written and verified, or the device held the settings already.
    bool good() const
    {
        return status.finished && (status.outcome == statuslines::Outcome::Written ||
                                   status.outcome == statuslines::Outcome::Unchanged);
    }
};

// Why a batch cannot start with the report it was given, found before any port is opened.
struct BatchRefusal
{
    bool usage = false; // the command line named it wrongly (as opposed to a failing disk)
    QString why;
};

class BatchRunner final : public QObject
{
    Q_OBJECT

public:
    // program: the cv7f-tool to run; leadingArguments go before the command (--program-folder).
    BatchRunner(QString program, QStringList leadingArguments, QObject *parent = nullptr);
    // A batch still running is cancelled and its sends waited for: none is left behind.
    ~BatchRunner() override;
    Q_DISABLE_COPY_MOVE(BatchRunner)

    // Adds a device; returns its index.
    int addDevice(const BatchDevice &device);
    // Leaves the device out: its row ends failed with the cause.
    void skip(int index, const QString &cause);
    // The sends write despite errors their checks find.
    void setIgnoreErrors(bool on) { m_ignoreErrors = on; }
    // The report's path; the devices' transfer logs go beside it as <name>-NN-<port>.txt.
    void setReportPath(const QString &path) { m_reportPath = path; }
    QString reportPath() const { return m_reportPath; }

    // Makes the report and every device's transfer log as new files, before any send starts: a
    // report that cannot be written is known before a device is touched, and nothing of the user's
    // is replaced. The report may not name any of inputs (the plan, the settings files,
    // DEFAULT.CFG), nor anything but a regular file; one that exists is refused unless force,
    // and then moved aside (see safefile::moveAside) with its logs. Nothing, or why not; on a
    // refusal nothing is left behind.
    std::optional<BatchRefusal> createFiles(const QStringList &inputs, bool force);
    // The file an existing report was moved to by createFiles, or "".
    QString reportKeptAs() const { return m_reportKeptAs; }

    // Starts a send for every device not left out. When none is, or once the last send has ended,
    // the report is written and finished() follows, once.
    void start();
    // Each running send takes its cancel path, as the wizard's cancel button: the port is closed
    // and the row says what the device now holds.
    void cancel();
    bool isRunning() const { return m_running > 0 || m_starting; }
    bool wasCancelled() const { return m_cancelled; }
    bool hasFinished() const { return m_finished; }

    int count() const { return static_cast<int>(m_rows.size()); }
    const BatchRow &row(int index) const { return m_rows[static_cast<size_t>(index)].row; }
    // The devices not written, counting those left out.
    int failedCount() const;

    // The report's rows, one per device in the order added.
    QList<BatchReportRow> reportRows() const;
    // Whether the report was written at the end, and if not why.
    bool reportWritten() const { return m_reportWritten; }
    const FileError &reportError() const { return m_reportError; }

signals:
    void rowChanged(int index);
    void finished();

private:
    struct Slot
    {
        BatchRow row;
        std::unique_ptr<QProcess> process;
        QByteArray pending;      // standard output not yet ended by a line end
        QString lastError;       // the last line the send said on standard error
        bool saidStatus = false; // the send said a status line: its transfer had begun
        QElapsedTimer clock;
    };

    void assignLogPaths();
    void startSend(int index);
    void readStatus(int index);
    void sendEnded(int index);
    void finish();
    void removeCreatedFiles();

    QString m_program;
    QStringList m_leadingArguments;
    QString m_reportPath;
    QString m_reportKeptAs;
    QStringList m_created; // the files createFiles made, until the batch starts
    bool m_filesCreated = false;
    bool m_ignoreErrors = false;
    std::vector<Slot> m_rows;
    int m_running = 0;
    bool m_starting = false;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_reportWritten = false;
    FileError m_reportError;
};

// Where the runs without a report of their own keep theirs: "batches" in the folder the program
// writes to.
QString BatchRunsFolder();

// A folder of the run's own under parent, named for its start (yyyyMMdd-HHmmss), or with "-2",
// "-3", ... when another run has that name: created, never taken over. Nothing, with the error,
// when it cannot be made.
std::optional<QString> CreateRunFolder(const QString &parent, const QDateTime &start, FileError *error);

// A port as part of a file name: a device by its last name, blanks and separators as "_".
QString BatchSafeName(const QString &port);
