#include "MemorySerial.h"

namespace comm {

void MemoryDevice::deliver(const QByteArray &bytes)
{
    if (m_hungUp)
        return;
    if (msPerByte > 0 && m_clockMs) {
        qint64 arrival = m_paced.empty() ? *m_clockMs : m_paced.back().arrivalMs;
        for (char byte : bytes) {
            arrival = qMax(arrival, *m_clockMs) + msPerByte;
            m_paced.push_back(PacedByte{arrival, static_cast<quint8>(byte)});
        }
        return;
    }
    for (char byte : bytes)
        m_input.push_back(static_cast<quint8>(byte));
    if (!bytes.isEmpty())
        m_newInput = true;
}

bool MemoryDevice::releaseDue(qint64 nowMs)
{
    bool released = false;
    while (!m_paced.empty() && m_paced.front().arrivalMs <= nowMs) {
        m_input.push_back(m_paced.front().byte);
        m_paced.pop_front();
        released = true;
    }
    return released;
}

class MemoryLine final : public SerialLine
{
public:
    MemoryLine(std::shared_ptr<MemoryDevice> device, MemorySerialBackend &backend)
        : m_device(std::move(device)), m_backend(backend)
    {
        m_device->m_open = true;
        ++m_device->m_opens;
    }
    ~MemoryLine() override { m_device->m_open = false; }

    MemoryDevice &device() { return *m_device; }

    bool hasModemLines() const override { return m_device->hasModemLines; }
    bool hungUp() override
    {
        ++m_backend.m_calls;
        return m_device->m_hungUp;
    }
    bool readFailed() override { return m_device->m_hungUp || m_device->m_failure != 0; }

    std::optional<qint64> pending(qint32 &error) override
    {
        ++m_backend.m_calls;
        if (m_device->m_failure != 0) {
            error = m_device->m_failure;
            return std::nullopt;
        }
        return static_cast<qint64>(m_device->m_input.size());
    }

    qint64 read(std::span<quint8> buffer) override
    {
        ++m_backend.m_calls;
        if (m_device->m_failure != 0)
            return -1;
        qint64 taken = 0;
        for (quint8 &byte : buffer) {
            if (m_device->m_input.empty())
                break;
            byte = m_device->m_input.front();
            m_device->m_input.pop_front();
            ++taken;
        }
        return taken;
    }

    Written write(const QByteArray &bytes, int, qint32 &error) override
    {
        ++m_backend.m_calls;
        if (m_device->m_failure != 0 || m_device->m_hungUp) {
            error = m_device->m_failure != 0 ? m_device->m_failure : 31;
            return Written::NotStarted;
        }
        m_device->m_written += bytes;
        if (m_device->onWrite)
            m_device->onWrite(*m_device, bytes);
        return Written::Done;
    }

    bool configure(const LineSettings &, qint32 &error) override { return answers(error); }

    bool purge(bool input, bool, qint32 &error) override
    {
        if (!answers(error))
            return false;
        if (input)
            m_device->m_input.clear();
        return true;
    }

    std::optional<ModemLines> modemLines(qint32 &error) override
    {
        if (!answers(error))
            return std::nullopt;
        const bool up = m_device->hasModemLines ? m_device->cts && !m_device->m_hungUp : !m_device->m_hungUp;
        return ModemLines{up, up, false, false};
    }

    bool setSignal(qint32) override { return m_device->hasModemLines && m_device->m_failure == 0; }

private:
    bool answers(qint32 &error)
    {
        ++m_backend.m_calls;
        if (m_device->m_failure == 0)
            return true;
        error = m_device->m_failure;
        return false;
    }

    std::shared_ptr<MemoryDevice> m_device;
    MemorySerialBackend &m_backend;
};

MemorySerialBackend::MemorySerialBackend()
{
    setSerialBackend(this);
}

MemorySerialBackend::~MemorySerialBackend()
{
    // Lines still open refer to this backend; the ports are closed before it goes.
    releaseSerialBackend(this);
}

MemoryDevice &MemorySerialBackend::device(const QString &path)
{
    std::shared_ptr<MemoryDevice> &device = m_devices[path];
    if (!device) {
        device = std::make_shared<MemoryDevice>();
        device->m_clockMs = &m_clockMs;
    }
    return *device;
}

void MemorySerialBackend::remove(const QString &path)
{
    m_devices.remove(path);
}

bool MemorySerialBackend::exists(const QString &path)
{
    ++m_calls;
    return m_devices.contains(path);
}

std::unique_ptr<SerialLine> MemorySerialBackend::open(const QString &path, qint32 &error)
{
    ++m_calls;
    const std::shared_ptr<MemoryDevice> device = m_devices.value(path);
    if (!device) {
        error = 2;
        return nullptr;
    }
    if (device->openError != 0 || device->m_open) {
        // Held by another program: the port cannot be shared.
        error = device->openError != 0 ? device->openError : 5;
        return nullptr;
    }
    return std::make_unique<MemoryLine>(device, *this);
}

std::optional<AccessDenial> MemorySerialBackend::accessDenial(const QString &path)
{
    const std::shared_ptr<MemoryDevice> device = m_devices.value(path);
    return device ? device->m_denial : std::nullopt;
}

void MemorySerialBackend::runIdle(MemoryDevice &device)
{
    if (device.onIdle)
        device.onIdle(device);
}

void MemorySerialBackend::waitForInput(std::span<SerialLine *const> lines, int ms)
{
    ++m_calls;
    ++m_waits;
    // Only input that arrived since the last wait ends one, as poll() on the system's ports: bytes
    // already there but too few for the reader leave the wait to its end, so time goes on.
    bool arrived = false;
    for (SerialLine *line : lines) {
        MemoryDevice &device = static_cast<MemoryLine *>(line)->device();
        // A line that hung up or failed does not end a wait, as on the system's ports.
        if (device.m_newInput && device.m_failure == 0)
            arrived = true;
        device.m_newInput = false;
    }
    if (arrived)
        return;
    // A byte on its way on a slow line ends the wait when it comes; it is the input that ended
    // this wait, not one that ends the next.
    qint64 end = m_clockMs + qMax(ms, 1);
    for (SerialLine *line : lines) {
        const MemoryDevice &device = static_cast<MemoryLine *>(line)->device();
        if (!device.m_paced.empty() && device.m_failure == 0)
            end = qMin(end, qMax(device.m_paced.front().arrivalMs, m_clockMs + 1));
    }
    m_clockMs = end;
    for (SerialLine *line : lines)
        static_cast<MemoryLine *>(line)->device().releaseDue(m_clockMs);
    for (SerialLine *line : lines)
        runIdle(static_cast<MemoryLine *>(line)->device());
}

void MemorySerialBackend::waitForBytes(SerialLine &line, qint64 count, qint64 deadlineMs)
{
    ++m_calls;
    ++m_waits;
    MemoryDevice &device = static_cast<MemoryLine &>(line).device();
    device.m_newInput = false;
    device.releaseDue(m_clockMs);
    const qint64 missing = count - static_cast<qint64>(device.m_input.size());
    if (missing <= 0 && device.m_failure == 0)
        return;
    // The wait ends the moment the byte that completes the count comes, when it is on its way;
    // otherwise at the deadline, with time moving on even when that has passed.
    qint64 end = qMax(deadlineMs, m_clockMs + 1);
    if (device.m_failure == 0 && missing > 0 && missing <= static_cast<qint64>(device.m_paced.size()))
        end = qMin(end, device.m_paced[static_cast<size_t>(missing - 1)].arrivalMs);
    m_clockMs = end;
    device.releaseDue(m_clockMs);
    runIdle(device);
}

} // namespace comm
