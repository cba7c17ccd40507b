/*
 * Converts between the text on the wire and the values the transfer works with. Version replies
 * become a number to test for support, model codes are cut from a buffer the caller keeps between
 * calls, and block addresses become request lines. Only G_DeviceVersion outlives a call.
 */
#include "TransferProtocol.h"

QString G_DeviceVersion;

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isVersionReply(const QString &reply)
{
    return reply.size() >= 3 && isDigit(reply[0]) && isDigit(reply[1]) && isDigit(reply[2]);
}

} // namespace

QString DeviceVersionText(const QString &reply)
{
    if (!isVersionReply(reply))
        return {};
    return reply.left(1) + QLatin1Char('.') + reply.mid(1);
}

qint32 ParseDeviceVersion(const QString &reply)
{
    // The 0 lies outside the supported range, so a malformed reply is refused like an unsupported
    // version.
    if (!isVersionReply(reply))
        return 0;
    G_DeviceVersion = DeviceVersionText(reply);
    return reply.left(3).toInt();
}

bool IsVersionSupported(qint32 version)
{
    return version >= 100 && version <= 199;
}

qint16 CalcProgress(qint32 done, qint32 total)
{
    // Also covers a zero total: done 5 of 0 gives 100.
    if (done > total)
        total = done;
    if (total <= 0 || done <= 0)
        return 0;
    const qint64 scaled = static_cast<qint64>(done) * 100;
    qint64 percent = scaled / total;
    // Compares the doubled remainder to stay in integers: 1 of 8 is 12.5 and gives 12, 3 of 8 is
    // 37.5 and gives 38.
    const qint64 twiceRest = 2 * (scaled % total);
    if (twiceRest > total || (twiceRest == total && percent % 2 == 1))
        ++percent;
    return static_cast<qint16>(percent);
}

QString BlockAddress(int address)
{
    return QStringLiteral("%1").arg(address & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

QByteArray ReadRequest(int address)
{
    return "RO" + BlockAddress(address).toLatin1() + '\r';
}

QByteArray WriteRequest(int address)
{
    return "WO" + BlockAddress(address).toLatin1() + '\r';
}

std::optional<QByteArray> TakeModelCode(QByteArray &pending, QByteArray *dropped)
{
    for (;;) {
        const qsizetype cr = pending.indexOf('\r');
        // With "1F\rC1F\r" the CR at index 2 drops three bytes, then the CR at index 3 ends a
        // whole code.
        if (cr < 0 || cr >= kModelCodeLength - 1)
            break;
        if (dropped)
            dropped->append(pending.left(cr + 1));
        pending.remove(0, cr + 1);
    }
    if (pending.size() < kModelCodeLength)
        return std::nullopt;
    const QByteArray code = pending.left(kModelCodeLength - 1);
    pending.remove(0, kModelCodeLength);
    return code;
}
