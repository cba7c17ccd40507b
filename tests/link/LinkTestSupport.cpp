/*
 * Sets up the state that link tests run on and connects a device model to a port in memory. Bytes
 * the program writes to that port go through the model, and its answer comes back as delivered
 * bytes or a hang-up. Port choices travel through the preferences file and global settings, so
 * they outlast the call that made them.
 */
#include "LinkTestSupport.h"

#include "Cls_Ini.h"
#include "EepromImage.h"
#include "Globals.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "SysLog.h"
#include "TransferProtocol.h"
#include "mdlComm.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <array>

void MapPorts(const QMap<int, QString> &ports)
{
    Cls_Ini ini;
    ini.SetPath(GetPrefsPath());
    ini.Read();
    for (int n = 1; n <= 9; ++n) {
        // All nine entries are written, so none from an earlier map survives.
        const QString path = ports.value(n, QStringLiteral("/nonexistent/cv7f-test/COM%1").arg(n));
        ini.SetValue(QStringLiteral("ポート割当"), QStringLiteral("COM%1").arg(n), path);
    }
    ini.Save();
}

DeviceSettings SiteSettings()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = QStringLiteral("0312345678");
    s.strCenter(1) = QStringLiteral("D9");
    s.strMessage(1) = QStringLiteral("入力１が入りました");
    return s;
}

QByteArray MemoryHolding(const DeviceSettings &settings)
{
    std::array<quint8, eeprom::kBufferSize> image{};
    // Rounds up to whole 32-byte blocks: 33 bytes give 64, while 32 stay 32.
    const qint32 end = (BuildEepromImage(settings, image) + 31) / 32 * 32;
    QByteArray memory = sim::DeviceModel::erasedMemory();
    memory.replace(0, end, QByteArray(reinterpret_cast<const char *>(image.data()), end));
    return memory;
}

void StartLinkTest(const QDateTime &now)
{
    ResetCommPorts();
    ResetDiagnostics();
    SetLogClock([now] { return now; });
    G_DeviceVersion.clear();
}

void EndLinkTest()
{
    ResetCommPorts();
    ResetDiagnostics();
}

void UseSimulatorAsCom3(SimProcess &sim, bool autoDetect)
{
    // A failure here returns from this helper only, before the port map is touched; the calling
    // test runs on.
    ASSERT_TRUE(sim.isReady());
    MapPorts({{3, sim.linkPath()}});
    SetComPort(3);
    SetComAuto(autoDetect);
}

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so even a timeout of 0 tests it once.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

MemoryDeviceLink::MemoryDeviceLink(comm::MemorySerialBackend &backend, const QString &path,
                                   sim::Variant variant)
    : model(variant), port(backend.device(path))
{
    // Both hooks capture this, so the link must stay at its address while the port can still call
    // them.
    port.onWrite = [this](comm::MemoryDevice &device, const QByteArray &bytes) {
        const sim::DeviceOutput out = model.receive(bytes);
        requests << out.requests;
        if (out.hangUp)
            device.hangUp();
        else
            device.deliver(out.bytes);
    };
    port.onIdle = [this](comm::MemoryDevice &device) {
        // A device switched on at power-up sends its code once the port has been opened anew.
        if (m_onWhenOpened && device.isOpen() && device.opens() != m_seenOpens) {
            m_seenOpens = device.opens();
            device.deliver(model.powerOn());
        }
    };
}
