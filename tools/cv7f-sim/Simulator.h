// The running simulator: ties the device model to its line, its memory file and the control
// channel on stdin/stdout.
#pragma once

#include "ControlCommand.h"
#include "DeviceModel.h"
#include "PtyLine.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace sim {

struct SimOptions
{
    Variant variant = Variant::F;
    QByteArray version = QByteArrayLiteral("123");
    QString linkPath;
    QString memoryPath;
    bool paced = false;
    // Switch on by itself every time the other side opens the port.
    bool autoOn = false;
    // Time between the port being opened and the model code, so the tool has finished setting
    // up (and purging) the port before the code arrives.
    int powerOnDelayMs = 100;
    bool logRequests = false;
    bool notify = false;
};

class Simulator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Simulator)

public:
    explicit Simulator(SimOptions options, QObject *parent = nullptr);
    ~Simulator() override;

    // Loads the memory, brings the line up and prints "READY <slave path>". Returns an error text.
    QString start();
    // Saves the memory; called once on every way out.
    void finish();

private:
    void readControl();
    void runCommand(const ControlCommand &command);
    // The commands that take more than a line: "on", "event" and "send", "dump", "load".
    void runOn();
    void runSend(const QByteArray &bytes);
    void runDump(const QString &path);
    void runLoad(const QString &path);
    void onReceived(const QByteArray &bytes);
    void onPeerOpened();
    void onPeerClosed();
    void switchOnNow();
    void hangUp();
    void saveMemory();
    QString status();
    QString memoryStats() const;

    void reply(const QString &line);
    void note(const QString &line);

    SimOptions m_options;
    DeviceModel m_model;
    PtyLine m_line;
    QTimer m_powerOnTimer;
    // An "on" that waits for the other side to open the port before the code can be heard.
    bool m_powerOnPending = false;
    QSocketNotifier *m_stdinNotifier = nullptr;
    QByteArray m_stdinBuffer;
    bool m_finished = false;
};

// Writes one line to stdout and flushes it, so a driver reading a pipe sees it at once.
void printLine(const QString &line);

} // namespace sim
