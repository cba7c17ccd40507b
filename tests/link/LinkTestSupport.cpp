#include "LinkTestSupport.h"

#include "Cls_Ini.h"
#include "EepromImage.h"
#include "Globals.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "SysLog.h"
#include "TestFolder.h"
#include "TransferProtocol.h"
#include "mdlComm.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <array>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return;
    ::grantpt(m_master);
    ::unlockpt(m_master);
    termios raw{};
    ::tcgetattr(m_master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_master, TCSANOW, &raw);
    m_slave = QString::fromLocal8Bit(::ptsname(m_master));
}

PtyPair::~PtyPair()
{
    hangUp();
}

void PtyPair::write(const QByteArray &bytes)
{
    if (m_master >= 0)
        (void)!::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QByteArray PtyPair::read(int count, int timeoutMs)
{
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (m_master >= 0 && got.size() < count && !deadline.hasExpired()) {
        pollfd pfd{m_master, POLLIN, 0};
        if (::poll(&pfd, 1, 10) > 0 && (pfd.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
        QCoreApplication::processEvents();
    }
    return got;
}

void PtyPair::hangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void MapPorts(const QMap<int, QString> &ports)
{
    Cls_Ini ini;
    ini.SetPath(GetPrefsPath());
    ini.Read();
    for (int n = 1; n <= 9; ++n) {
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
    ASSERT_TRUE(sim.isReady());
    MapPorts({{3, sim.linkPath()}});
    SetComPort(3);
    SetComAuto(autoDetect);
}

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

SimProcess::SimProcess(const QStringList &arguments)
{
    m_link = m_dir.filePath(QStringLiteral("ttyCV7"));
    QStringList args = arguments;
    args << QStringLiteral("--link") << m_link;
    m_process.start(BuildBinDir() + QStringLiteral("/cv7f-sim"), args);
    if (!m_process.waitForStarted(5000))
        return;
    m_ready = readReply().startsWith(QLatin1String("READY "));
}

SimProcess::~SimProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString SimProcess::readReply()
{
    QDeadlineTimer deadline(5000);
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return {};
        m_process.waitForReadyRead(50);
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QString SimProcess::command(const QString &line)
{
    m_process.write(line.toUtf8() + '\n');
    for (;;) {
        const QString reply = readReply();
        if (reply.isEmpty() || reply.startsWith(QLatin1String("OK")) ||
            reply.startsWith(QLatin1String("ERR")))
            return reply;
    }
}

QByteArray SimProcess::memory()
{
    const QString path = m_dir.filePath(QStringLiteral("memory.bin"));
    if (!command(QStringLiteral("dump ") + path).startsWith(QLatin1String("OK")))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int SimProcess::blocksWritten()
{
    const QString status = command(QStringLiteral("status"));
    const qsizetype at = status.indexOf(QLatin1String("blocks-written="));
    if (at < 0)
        return -1;
    return status.mid(at + 15).section(QLatin1Char(' '), 0, 0).toInt();
}

MemoryDeviceLink::MemoryDeviceLink(comm::MemorySerialBackend &backend, const QString &path,
                                   sim::Variant variant)
    : model(variant), port(backend.device(path))
{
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
