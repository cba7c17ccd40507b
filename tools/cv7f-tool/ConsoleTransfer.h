// A transfer with the device run from the command line: the wizard's protocol engine with a
// console in place of the window. The step lines of the transfer log go to standard output as
// they happen; the bottom messages, the progress and the message boxes go to standard error; and
// Ctrl+C, SIGTERM and a hang-up (SIGHUP) do what the wizard's cancel button does. A reader of the
// output that goes away does not end the transfer: the device is never left half-written for it.
#pragma once

#include "ComuniStatus.h"
#include "InterruptWatcher.h"
#include "TransferEngine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <memory>
#include <optional>


class ConsoleTransfer final : public TransferFrontEnd, public DiagnosticsSink
{
public:
    struct PortChoice
    {
        // Nothing for the stored preferences.
        std::optional<TransferEngine::PortChoice> engine;
        // A device named by its path (--port /dev/ttyUSB0): the fixed port stands for it during
        // the transfer, whatever the port map says.
        QString device;
    };

    // --port N|DEVICE and --auto.
    static QList<QCommandLineOption> portOptions();
    // The port choice the options name. False, with the reason, when the options are wrong or
    // the device named cannot be a port's.
    static bool readPortChoice(const QCommandLineParser &parser, PortChoice &choice, QString *problem);

    ConsoleTransfer(bool readMode, PortChoice choice);
    ~ConsoleTransfer() override;
    Q_DISABLE_COPY_MOVE(ConsoleTransfer)

    // Checks the port as the wizard does when it loads, runs the transfer and closes the port.
    // Returns the engine's result: 0 done, 1 version not supported, -1 failed or cancelled.
    qint16 run();
    // A signal ended the transfer.
    bool cancelled() const { return m_cancelled; }
    // The exit status of a result of run(), with the closing message on standard error.
    int finish(qint16 result) const;

    const TransferEngine &engine() const { return m_engine; }
    TransferEngine &engine() { return m_engine; }
    // The transfer's steps go to standard output unless a command keeps that for its own result;
    // they are written to the transfer log in any case.
    void setEchoSteps(bool echo) { m_echoSteps = echo; }
    // The progress as status lines on standard output (see StatusLines.h) in place of the steps
    // and the progress line: a batch runs this transfer and reads them.
    void setStatusLines(bool on) { m_statusLines = on; }
    // When standard input is a pipe (a batch's), its end cancels the transfer as Ctrl+C does: a
    // batch that is gone, killed or not, leaves no send writing on with nobody to record it.
    void cancelWhenInputCloses();

    // TransferFrontEnd
    void showBottomMessage(const QString &text, LinkColour colour) override;
    void showProgress(int percent) override;
    void setCtsIndicator(LinkColour) override {}
    void requestClose() override {}

    // DiagnosticsSink
    void statusLineAdded(const QString &line) override;
    void statusCleared() override {}
    void voiceLengthsChanged() override {}
    void logMessagesShown(const QStringList &) override {}

private:
    void cancel();

    TransferEngine m_engine;
    PortChoice m_choice;
    bool m_cancelled = false;
    bool m_echoSteps = true;
    bool m_statusLines = false;
    int m_percentSaid = -1;
    int m_blocksWritten = 0;
    // The last red bottom line: a failure's cause when the engine knows none of its own.
    QString m_lastFailure;
    InterruptWatcher m_interrupt;
    std::unique_ptr<QObject> m_input;
};
