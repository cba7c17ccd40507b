// Test helpers of the device link: the port map of the preferences file, the simulator's device
// model on a port in memory, and a recording front end; with the pseudo-terminal the test plays
// itself and the device simulator as a child process (tests/support), which every link test uses.
#pragma once

#include "ComuniStatus.h"
#include "OnStepLine.h"
#include "DeviceModel.h"
#include "DeviceSettings.h"
#include "MemorySerial.h"
#include "PtyPair.h"
#include "SimProcess.h"
#include "TransferFrontEnd.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <utility>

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

// Makes the simulator's port COM3, the port the transfer uses (or, with autoDetect, one of those
// detection tries).
void UseSimulatorAsCom3(SimProcess &sim, bool autoDetect);

// Lets events run until the condition holds, for at most timeoutMs; returns the condition.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 3000);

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

