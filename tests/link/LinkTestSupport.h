// Test helpers of the device link: a pseudo-terminal pair the test drives itself, the port map of
// the preferences file, the device simulator as a child process, and a recording front end.
#pragma once

#include "ComuniStatus.h"
#include "OnStepLine.h"
#include "DeviceModel.h"
#include "DeviceSettings.h"
#include "MemorySerial.h"
#include "TransferFrontEnd.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <utility>

// A pseudo-terminal whose slave side the program opens as a serial port, while the test plays
// the far end on the master side.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slave; }
    void write(const QByteArray &bytes);
    // What the program sent, waiting up to timeoutMs for at least `count` bytes.
    QByteArray read(int count, int timeoutMs = 2000);
    // Closes the master side: the program's side of the line hangs up.
    void hangUp();

private:
    int m_master = -1;
    QString m_slave;
};

// Writes the port map of the preferences file: COMn -> path for the given ports, every other
// port of 1..9 to a path where no device exists.
void MapPorts(const QMap<int, QString> &ports);

// The F-type record the transfer tests send: a voice report to one number, with one message.
DeviceSettings SiteSettings();
// A device memory holding the image of settings in whole blocks, as a write leaves it, the rest
// erased.
QByteArray MemoryHolding(const DeviceSettings &settings);

// Where every link test starts, and what it leaves behind: every port closed, the transfer log
// and diagnostics empty. Starting, the log's clock stands at now and no device version is known.
void StartLinkTest(const QDateTime &now);
void EndLinkTest();

class SimProcess;
// Makes the simulator's port COM3, the port the transfer uses (or, with autoDetect, one of those
// detection tries).
void UseSimulatorAsCom3(SimProcess &sim, bool autoDetect);

// Lets events run until the condition holds, for at most timeoutMs; returns the condition.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 3000);

// The device simulator on a pseudo-terminal, driven through its control channel.
class SimProcess
{
public:
    explicit SimProcess(const QStringList &arguments = {});
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    bool isReady() const { return m_ready; }
    // The stable path of the simulated port.
    QString linkPath() const { return m_link; }
    // Runs one control command and returns its reply line ("OK ..." or "ERR ...").
    QString command(const QString &line);
    // The device memory, 4096 bytes.
    QByteArray memory();
    // Blocks stored by write requests since the simulator started.
    int blocksWritten();

private:
    QString readReply();

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_link;
    bool m_ready = false;
};

// The simulator's device model on a port held in memory: the same device as cv7f-sim, answering
// at once, with time moving only while the program waits. Switching it on delivers the model
// code; its hang-up fault hangs the line up.
class MemoryDeviceLink
{
public:
    MemoryDeviceLink(comm::MemorySerialBackend &backend, const QString &path,
                     sim::Variant variant = sim::Variant::F);

    sim::DeviceModel model;
    comm::MemoryDevice &port;

    // Switches the device on as soon as the program opens the port.
    void switchOnWhenOpened() { m_onWhenOpened = true; }
    void switchOn() { port.deliver(model.powerOn()); }
    // Every message the device took, in order (as the simulator's request log shows them).
    QStringList requests;

private:
    bool m_onWhenOpened = false;
    int m_seenOpens = 0;
};

// Records what the engine shows.
class RecordingFrontEnd final : public TransferFrontEnd
{
public:
    struct Message
    {
        QString text;
        LinkColour colour;
    };

    void showBottomMessage(const QString &text, LinkColour colour) override { bottom.append({text, colour}); }
    void showProgress(int percent) override { progress.append(percent); }
    void setCtsIndicator(LinkColour colour) override { cts.append(colour); }
    void requestClose() override { ++closeRequests; }
    void lineWatched() override
    {
        if (onLineWatched)
            onLineWatched();
    }

    QList<Message> bottom;
    QList<int> progress;
    QList<LinkColour> cts;
    int closeRequests = 0;
    std::function<void()> onLineWatched;
};

