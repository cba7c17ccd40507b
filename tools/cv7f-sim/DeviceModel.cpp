/*
 * Plays the device's side of the serial conversation on a 4096-byte memory. receive feeds bytes
 * one at a time through three states: Line collects a request up to its CR, Overflow discards the
 * remainder of an over-long line, and WriteData collects the 32 raw bytes that follow an accepted
 * WO. takeLine answers requests and takeBlockData stores a finished block, so one write draws two
 * acknowledgements. Replies, log lines and a hang-up gather in the DeviceOutput handed back to the
 * caller, while m_faults alters single steps along the way.
 */
#include "DeviceModel.h"

namespace sim {

namespace {

constexpr char CR = '\r';

// Addresses are 12 bits wide; the upper hex digit of a request is ignored like the EEPROM does.
constexpr int AddressMask = DeviceModel::MemorySize - 1;

} // namespace

bool Faults::any() const
{
    // The optionals count as soon as they are set: a hang-up counter at 0 is still armed.
    // mismatchAddress is left out because it has no effect without verifyMismatch.
    return modelCode != ModelCode::Normal || versionReply || verifyMismatch || silent || hangUpAfterBlocks ||
           hangUpAfterWrites;
}

QString Faults::describe() const
{
    QStringList parts;
    if (modelCode == ModelCode::OtherVariant)
        parts << QStringLiteral("other-model");
    if (modelCode == ModelCode::Unknown)
        parts << QStringLiteral("unknown-model");
    if (versionReply)
        parts << QStringLiteral("version=") + escapeBytes(*versionReply);
    if (verifyMismatch) {
        parts << (mismatchAddress ? QStringLiteral("verify-mismatch=") + hexAddress(*mismatchAddress)
                                  : QStringLiteral("verify-mismatch"));
    }
    if (silent)
        parts << QStringLiteral("silence");
    if (hangUpAfterBlocks)
        parts << QStringLiteral("hangup-after=%1").arg(*hangUpAfterBlocks);
    if (hangUpAfterWrites)
        parts << QStringLiteral("hangup-after-writes=%1").arg(*hangUpAfterWrites);
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1Char(','));
}

// An unusable version falls back to 123 instead of failing, and setVersion refuses bad ones, so
// m_version is valid at all times.
DeviceModel::DeviceModel(Variant variant, QByteArray version)
    : m_variant(variant), m_version(isValidVersion(version) ? version : QByteArrayLiteral("123")),
      m_memory(erasedMemory())
{}

bool DeviceModel::isValidVersion(const QByteArray &version)
{
    if (version.isEmpty() || version.size() > MaxVersionText)
        return false;
    for (char c : version) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; elsewhere
        // they fail the second. A CR fails too, as it would end the reply early.
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

bool DeviceModel::setVersion(const QByteArray &version)
{
    if (!isValidVersion(version))
        return false;
    m_version = version;
    return true;
}

QByteArray DeviceModel::overlongVersionReply()
{
    return QByteArrayLiteral("1234567890123456789012345678901234567890");
}

QByteArray DeviceModel::erasedMemory()
{
    return QByteArray(MemorySize, char(0xFF));
}

QByteArray DeviceModel::modelCode(Variant variant)
{
    return variant == Variant::A ? QByteArrayLiteral("C1A\r") : QByteArrayLiteral("C1F\r");
}

QByteArray DeviceModel::powerOn()
{
    m_powered = true;
    m_state = State::Line;
    m_buffer.clear();
    m_silentLine.clear();
    // The fault alters the announcement only. m_variant is untouched, so the true code returns at
    // the first power-on after the fault is cleared.
    switch (m_faults.modelCode) {
    case Faults::ModelCode::OtherVariant:
        return modelCode(m_variant == Variant::A ? Variant::F : Variant::A);
    case Faults::ModelCode::Unknown:
        return QByteArrayLiteral("C1X\r");
    case Faults::ModelCode::Normal:
        break;
    }
    return modelCode(m_variant);
}

// Also runs in the middle of receive, through hangUpNow. Memory, faults and the write count
// survive it.
void DeviceModel::powerOff()
{
    m_powered = false;
    m_state = State::Line;
    m_buffer.clear();
    m_silentLine.clear();
}

bool DeviceModel::setMemory(const QByteArray &memory)
{
    if (memory.size() != MemorySize)
        return false;
    m_memory = memory;
    return true;
}

QByteArray DeviceModel::block(int address) const
{
    QByteArray out(BlockSize, Qt::Uninitialized);
    // The mask wraps each byte on its own: from address 4080, i = 16 gives 4096 & 4095 = 0.
    for (int i = 0; i < BlockSize; ++i)
        out[i] = m_memory[(address + i) & AddressMask];
    return out;
}

DeviceOutput DeviceModel::receive(QByteArrayView bytes)
{
    DeviceOutput out;
    for (char c : bytes) {
        // Tested for each byte because a request earlier in the same batch may hang up; the bytes
        // after it are dropped.
        if (!m_powered || out.hangUp)
            break;
        if (m_faults.silent) {
            // A dead device: bytes vanish, and a line only shows up in the request log. The
            // parser never sees them, so it picks up cleanly once the fault is cleared.
            if (c == CR) {
                out.requests << QStringLiteral("(silent) ") + escapeBytes(m_silentLine);
                m_silentLine.clear();
            } else if (m_silentLine.size() < MaxRequestLine) {
                // Keeps the first 32 bytes for the log, so input without a CR cannot grow the
                // buffer without end.
                m_silentLine.append(c);
            }
            continue;
        }
        switch (m_state) {
        case State::WriteData:
            // Block data is raw, so a CR counts as data and only the 32nd byte ends the block.
            m_buffer.append(c);
            if (m_buffer.size() == BlockSize)
                takeBlockData(out);
            break;
        case State::Overflow:
            if (c == CR) {
                out.requests << QStringLiteral("ignored over-long line");
                m_state = State::Line;
            }
            break;
        case State::Line:
            if (c == CR) {
                takeLine(out);
            } else if (m_buffer.size() == MaxRequestLine) {
                // Reached by the 33rd byte; a line of exactly 32 still goes to takeLine. The
                // buffer is emptied now because leaving Overflow does not clear it.
                m_buffer.clear();
                m_state = State::Overflow;
            } else {
                m_buffer.append(c);
            }
            break;
        }
    }
    return out;
}

void DeviceModel::takeLine(DeviceOutput &out)
{
    const QByteArray line = m_buffer;
    // Must be empty before a WO switches to WriteData, which counts its 32 bytes in this same
    // buffer.
    m_buffer.clear();

    if (line == "V") {
        out.requests << QStringLiteral("V");
        out.bytes += m_faults.versionReply.value_or(m_version) + CR;
        return;
    }
    if (line.size() == 6 && (line.startsWith("RO") || line.startsWith("WO"))) {
        // WO0020 leaves 0020 after the slice. A bad digit, lower case included, falls through to
        // the ignored line below.
        if (const auto address = parseAddress(QByteArrayView(line).sliced(2))) {
            // Comes before any reply, and after the address has parsed, so malformed requests use
            // up no count.
            if (hangUpNow(out, line))
                return;
            out.requests << QString::fromLatin1(line);
            if (line.startsWith("RO")) {
                out.bytes += block(*address);
            } else {
                out.bytes += QByteArrayView(Ack, AckSize);
                m_writeAddress = *address;
                m_state = State::WriteData;
            }
            return;
        }
    }
    // A real device stays quiet on what it does not understand.
    out.requests << QStringLiteral("ignored ") + escapeBytes(line);
}

bool DeviceModel::hangUpNow(DeviceOutput &out, const QByteArray &request)
{
    // Each counter that applies to the request counts it down; one that has reached 0 fires.
    auto due = [](std::optional<int> &counter) {
        // With a count of 2, two requests pass (2 to 1, 1 to 0) and the third fires.
        if (!counter)
            return false;
        if (*counter > 0) {
            --*counter;
            return false;
        }
        counter.reset();
        return true;
    };
    // Both counters must step on a WO. Joining the calls with || would skip the second countdown
    // whenever the first fires.
    bool fire = due(m_faults.hangUpAfterBlocks);
    if (request.startsWith("WO") && due(m_faults.hangUpAfterWrites))
        fire = true;
    if (!fire)
        return false;
    out.requests << QStringLiteral("hang-up at ") + QString::fromLatin1(request);
    out.hangUp = true;
    powerOff();
    return true;
}

void DeviceModel::takeBlockData(DeviceOutput &out)
{
    const QByteArray received = m_buffer;
    // The copy may be altered before storing, while received keeps what arrived for the log.
    QByteArray data = received;
    m_buffer.clear();
    m_state = State::Line;

    const QString where = hexAddress(m_writeAddress);
    QString note;
    if (m_faults.verifyMismatch &&
        (!m_faults.mismatchAddress || *m_faults.mismatchAddress == m_writeAddress)) {
        // Inverting every bit guarantees a difference whatever was sent: 0x12 is stored as 0xED.
        data[0] = char(~data[0]);
        note = QStringLiteral(" (stored wrongly)");
    }
    if ((m_writeAddress & AddressMask) < BlockSize)
        note += QStringLiteral(" (device area)");
    for (int i = 0; i < BlockSize; ++i)
        m_memory[(m_writeAddress + i) & AddressMask] = data[i];
    ++m_blocksWritten;
    out.writtenBlocks << m_writeAddress;
    out.requests << QStringLiteral("data %1: %2%3").arg(where, hexBytes(received), note);
    // A wrongly stored block is acknowledged as well, so the mismatch shows only when it is read
    // back.
    out.bytes += QByteArrayView(Ack, AckSize);
}

std::optional<int> DeviceModel::parseAddress(QByteArrayView hex)
{
    int value = 0;
    for (char c : hex) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    // Drops the top digit: 1020 is 4128, and 4128 & 4095 = 32.
    return value & AddressMask;
}

QString escapeBytes(QByteArrayView bytes)
{
    QString out;
    for (char c : bytes) {
        // Unsigned, so that 0xFF prints as \xFF; a negative value would not give two digits.
        // Backslashes are doubled, which lets decodeEscapes turn the result back into the same
        // bytes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            out += QStringLiteral("\\r");
        else if (c == '\n')
            out += QStringLiteral("\\n");
        else if (c == '\\')
            out += QStringLiteral("\\\\");
        else if (u >= 0x20 && u < 0x7F)
            out += QLatin1Char(c);
        else
            out +=
                QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString hexAddress(int address)
{
    // Pads on the left: 32 is "20" in hex and becomes 0020.
    return QString::number(address, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

QString hexBytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

} // namespace sim
