// Serial ports held in memory, for the tests and the fuzzer: each device path is a device the
// caller plays, and time moves only when the program waits with nothing to read. A device can
// answer every request, stop answering, hang up, fail like an adapter pulled out, or refuse to be
// opened, without hardware and without real waits.
#pragma once

#include "SerialBackend.h"

#include <QHash>

#include <deque>
#include <functional>

namespace comm {

class MemorySerialBackend;

class MemoryDevice
{
public:
    // Puts bytes on the line towards the program.
    void deliver(const QByteArray &bytes);
    // The far side goes away (a device switched off on a pseudo-terminal line): what was
    // delivered can still be read, nothing more arrives.
    void hangUp() { m_hungUp = true; }
    // Every query of the port fails with the error code from now on (an adapter pulled out).
    void failQueries(qint32 code) { m_failure = code; }

    // Called with each message the program writes; the device answers through deliver().
    std::function<void(MemoryDevice &, const QByteArray &)> onWrite;
    // Called whenever the program waits with nothing to read, after the clock has moved on.
    std::function<void(MemoryDevice &)> onIdle;

    // The device belongs to the group and this user is not in it: opens fail with access denied.
    void denyAccess(const QString &group)
    {
        m_denial = AccessDenial{group, QString()};
        openError = 5;
    }
    // Only the owner may open the device (crw------- root): no group would help.
    void denyAccessToAllBut(const QString &owner)
    {
        m_denial = AccessDenial{QString(), owner};
        openError = 5;
    }

    // An open fails with this code (5: access denied); 0 lets it open.
    qint32 openError = 0;
    // The line's speed: 0 puts what the device delivers on the line at once; otherwise each byte
    // comes this many milliseconds of the ports' clock after the one before, as on a slow line,
    // and a wait for input ends when the next one comes.
    int msPerByte = 0;

    // The modem lines; a device without them is a pseudo-terminal whose line is up while it has
    // not hung up.
    bool hasModemLines = true;
    bool cts = true;

    bool isOpen() const { return m_open; }
    int opens() const { return m_opens; }
    // Everything the program has written, in order.
    const QByteArray &written() const { return m_written; }
    qsizetype waiting() const { return static_cast<qsizetype>(m_input.size()); }
    // Bytes delivered on a slow line that have not come yet.
    qsizetype onTheLine() const { return static_cast<qsizetype>(m_paced.size()); }

private:
    friend class MemoryLine;
    friend class MemorySerialBackend;

    struct PacedByte
    {
        qint64 arrivalMs;
        quint8 byte;
    };

    // Moves the paced bytes that have come by now into the input.
    bool releaseDue(qint64 nowMs);

    std::deque<quint8> m_input;
    std::deque<PacedByte> m_paced; // delivered on a slow line, still on their way
    const qint64 *m_clockMs = nullptr;
    bool m_newInput = false; // delivered since the last wait
    QByteArray m_written;
    bool m_hungUp = false;
    std::optional<AccessDenial> m_denial;
    qint32 m_failure = 0;
    bool m_open = false;
    int m_opens = 0;
};

// Installs itself as the serial backend for its lifetime.
class MemorySerialBackend final : public SerialBackend
{
public:
    MemorySerialBackend();
    ~MemorySerialBackend() override;
    MemorySerialBackend(const MemorySerialBackend &) = delete;
    MemorySerialBackend &operator=(const MemorySerialBackend &) = delete;

    // The device at the path, made on first use; it exists until removed.
    MemoryDevice &device(const QString &path);
    // The device at the path no longer exists (an open port keeps its line until closed).
    void remove(const QString &path);

    // What devices() answers: the list a test makes up.
    QList<SerialDeviceInfo> deviceList;

    // Calls made on the ports (opens, queries, reads, writes and waits): a measure of how long
    // the program went on that does not depend on real time.
    qint64 calls() const { return m_calls; }
    void advanceClock(qint64 ms) { m_clockMs += ms; }
    // The waits the program made: how often it woke up to look at the ports.
    qint64 waits() const { return m_waits; }

    bool exists(const QString &path) override;
    std::unique_ptr<SerialLine> open(const QString &path, qint32 &error) override;
    void waitForInput(std::span<SerialLine *const> lines, int ms) override;
    void waitForBytes(SerialLine &line, qint64 count, qint64 deadlineMs) override;
    qint64 clockMs() override { return m_clockMs; }
    QList<SerialDeviceInfo> devices() override { return deviceList; }
    std::optional<AccessDenial> accessDenial(const QString &path) override;

private:
    friend class MemoryLine;

    // The device's turn to act while the program waits.
    static void runIdle(MemoryDevice &device);

    QHash<QString, std::shared_ptr<MemoryDevice>> m_devices;
    qint64 m_clockMs = 0;
    qint64 m_calls = 0;
    qint64 m_waits = 0;
};

} // namespace comm
