// The simulated device: its memory and its side of the serial conversation, as a pure
// byte-in/byte-out state machine. Timing, the pseudo-terminal and the control channel live in
// the executable; nothing here does any I/O.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sim {

enum class Variant
{
    A,
    F
};

// Deliberate misbehaviour, so that the tool's error paths can be driven. Every field is
// independent; a default-constructed value is a healthy device.
struct Faults
{
    enum class ModelCode
    {
        Normal,
        OtherVariant,
        Unknown
    };
    ModelCode modelCode = ModelCode::Normal;
    // Replaces the configured version reply (a refused version, or one too long for the tool).
    std::optional<QByteArray> versionReply;
    // Written blocks are stored with their first byte inverted, so the read-back differs.
    bool verifyMismatch = false;
    // Only the block at this address is stored wrongly; nullopt means every written block.
    std::optional<int> mismatchAddress;
    // Requests are swallowed without any answer.
    bool silent = false;
    // Block requests ("RO" or "WO") still answered before the device hangs up on the next one;
    // counts down as they are answered, nullopt = never. Fires once, then clears itself.
    std::optional<int> hangUpAfterBlocks;
    // The same counting write requests ("WO") only: the device hangs up on the write request
    // after this many.
    std::optional<int> hangUpAfterWrites;

    bool any() const;
    // Short text for the control channel, e.g. "silence,hangup-after=3" or "none".
    QString describe() const;
};

// What one batch of received bytes made the device do.
struct DeviceOutput
{
    QByteArray bytes;         // to send back, in order
    QStringList requests;     // one readable line per request taken in, for the request log
    QList<int> writtenBlocks; // addresses of blocks stored into memory
    bool hangUp = false;      // the device drops the line now; later input is not looked at
};

class DeviceModel final
{
public:
    static constexpr int MemorySize = 4096;
    static constexpr int BlockSize = 32;
    static constexpr char Ack[] = "OK\r";
    static constexpr int AckSize = 3;
    // Longest request line the device buffers; anything longer is dropped up to its CR.
    static constexpr int MaxRequestLine = 32;
    // The reply buffer of the tool holds 33 bytes including the CR.
    static constexpr int MaxVersionText = 32;

    explicit DeviceModel(Variant variant = Variant::F, QByteArray version = QByteArrayLiteral("123"));

    Variant variant() const { return m_variant; }
    QByteArray version() const { return m_version; }
    // False (and nothing changes) for an empty text, a CR or a text that overflows the reply buffer.
    bool setVersion(const QByteArray &version);
    static bool isValidVersion(const QByteArray &version);

    // Switching on forgets any half-received request and returns the model code the device
    // announces itself with: "C1A" or "C1F" and a CR.
    QByteArray powerOn();
    void powerOff();
    bool isPoweredOn() const { return m_powered; }

    // Takes bytes from the line. A switched-off device ignores them.
    DeviceOutput receive(QByteArrayView bytes);

    const QByteArray &memory() const { return m_memory; }
    // Replaces the memory; false when the size is not MemorySize.
    bool setMemory(const QByteArray &memory);
    // The 32 bytes at an address as the device reads them: 12 address bits, wrapping at the end.
    QByteArray block(int address) const;

    Faults &faults() { return m_faults; }
    const Faults &faults() const { return m_faults; }

    // Blocks written since the simulator started (not reset by power cycles).
    int blocksWritten() const { return m_blocksWritten; }

    // A fresh device: every cell erased to 0xFF, so its length high byte reads as "empty".
    static QByteArray erasedMemory();
    static QByteArray modelCode(Variant variant);
    // A version reply of 40 characters: more than the tool's reply buffer holds before the CR.
    static QByteArray overlongVersionReply();

private:
    enum class State
    {
        Line,
        Overflow,
        WriteData
    };

    void takeLine(DeviceOutput &out);
    void takeBlockData(DeviceOutput &out);
    // True when the hang-up fault fires on this block request.
    bool hangUpNow(DeviceOutput &out, const QByteArray &request);
    static std::optional<int> parseAddress(QByteArrayView hex);

    Variant m_variant;
    QByteArray m_version;
    QByteArray m_memory;
    Faults m_faults;
    bool m_powered = false;
    State m_state = State::Line;
    QByteArray m_buffer;
    QByteArray m_silentLine;
    int m_writeAddress = 0;
    int m_blocksWritten = 0;
};

// Readable form of raw bytes for logs: printable ASCII as is, the rest as \r, \n or \xHH.
QString escapeBytes(QByteArrayView bytes);
QString hexBytes(QByteArrayView bytes);
// Four upper-case hex digits, as block addresses appear on the wire.
QString hexAddress(int address);

} // namespace sim
