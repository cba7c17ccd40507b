/*
 * Turns one line of control text into a ControlCommand value and, separately, applies a named
 * fault to a Faults set. parseControlLine strips the line end, splits off the first word and hands
 * the remainder to the parser for that word; a line that cannot be used comes back as kind Invalid
 * with the reason in error. A fault line changes no real faults: it is tried on a throwaway set
 * and only its name and argument are returned, so applyFault must be called again with those to
 * take effect. The functions keep no state between calls.
 */
#include "ControlCommand.h"

namespace sim {

namespace {

ControlCommand invalid(const QString &reason)
{
    ControlCommand c;
    c.kind = ControlCommand::Kind::Invalid;
    c.error = reason;
    return c;
}

ControlCommand simple(ControlCommand::Kind kind)
{
    ControlCommand c;
    c.kind = kind;
    return c;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Exactly four digits of either case: "20" is refused, "0020" gives 32. Values from 1000 (hex) up
// are refused here, whereas DeviceModel::parseAddress wraps them.
std::optional<int> parseHexAddress(const QString &text)
{
    if (text.size() != 4)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        // Narrowing to char is only done for ASCII. Without the test U+0130 would be cut to 0x30
        // and pass as the digit 0.
        const int digit = c.unicode() < 0x80 ? hexDigit(char(c.unicode())) : -1;
        if (digit < 0)
            return std::nullopt;
        // For 001F the value runs 0, 0, 1, then 1 * 16 + 15 = 31. Four digits reach 65535 at most,
        // so int cannot overflow.
        value = value * 16 + digit;
    }
    if (value >= DeviceModel::MemorySize)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QByteArray> decodeEscapes(QByteArrayView text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash. A backslash that ends the text has none,
        // and the whole text is refused.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            // Both digits must lie inside the text: in a lone \x4, i is 1 and i + 2 equals the
            // size of 3, so it is refused.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexDigit(text[i + 1]);
            const int lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out += char(hi * 16 + lo);
            // Leaves i on the second digit, and the loop's own increment moves past it. \x41 gives
            // 4 * 16 + 1 = 65, the letter A.
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Faults add up over several calls, since a name other than "none" sets only its own fields. The
// two model faults share modelCode, and refused-version and long-version share versionReply, so
// there the later call wins. Each check comes before the assignment, so an error leaves the set as
// it was.
std::optional<QString> applyFault(Faults &faults, const QString &name, const QString &argument)
{
    const bool hasArgument = !argument.isEmpty();
    auto noArgument = [&]() -> std::optional<QString> {
        return QStringLiteral("fault %1 takes no argument").arg(name);
    };

    if (name == QLatin1String("none")) {
        if (hasArgument)
            return noArgument();
        faults = Faults();
    } else if (name == QLatin1String("other-model")) {
        if (hasArgument)
            return noArgument();
        faults.modelCode = Faults::ModelCode::OtherVariant;
    } else if (name == QLatin1String("unknown-model")) {
        if (hasArgument)
            return noArgument();
        faults.modelCode = Faults::ModelCode::Unknown;
    } else if (name == QLatin1String("refused-version")) {
        // The limit counts UTF-8 bytes, and isValidVersion accepts only 0x20 to 0x7E, so a
        // non-ASCII character is refused.
        const QByteArray reply = hasArgument ? argument.toUtf8() : QByteArrayLiteral("200");
        if (!DeviceModel::isValidVersion(reply))
            return QStringLiteral("version reply must be 1 to %1 printable characters")
                .arg(DeviceModel::MaxVersionText);
        faults.versionReply = reply;
    } else if (name == QLatin1String("long-version")) {
        if (hasArgument)
            return noArgument();
        faults.versionReply = DeviceModel::overlongVersionReply();
    } else if (name == QLatin1String("verify-mismatch")) {
        // Stays nullopt without an argument, which spoils every written block. Assigning it below
        // also drops an address left by an earlier verify-mismatch.
        std::optional<int> address;
        if (hasArgument) {
            address = parseHexAddress(argument);
            // The address must be the start of a block: 0040 is 64 and passes, 0030 is 48 and
            // leaves a remainder of 16.
            if (!address || *address % DeviceModel::BlockSize != 0)
                return QStringLiteral(
                    "block address must be four hex digits, a multiple of 0020, below 1000");
        }
        faults.verifyMismatch = true;
        faults.mismatchAddress = address;
    } else if (name == QLatin1String("silence")) {
        if (hasArgument)
            return noArgument();
        faults.silent = true;
    } else if (name == QLatin1String("hangup-after")) {
        bool ok = false;
        // An empty argument makes toInt report failure, so the count is mandatory. A count of 0 is
        // valid and hangs up on the very next block request.
        const int blocks = argument.toInt(&ok);
        if (!ok || blocks < 0)
            return QStringLiteral("hangup-after needs a block count of 0 or more");
        faults.hangUpAfterBlocks = blocks;
    } else if (name == QLatin1String("hangup-after-writes")) {
        bool ok = false;
        const int writes = argument.toInt(&ok);
        if (!ok || writes < 0)
            return QStringLiteral("hangup-after-writes needs a write count of 0 or more");
        faults.hangUpAfterWrites = writes;
    } else {
        return QStringLiteral("unknown fault: %1 (none, other-model, unknown-model, refused-version [TEXT], "
                              "long-version, verify-mismatch [hhhh], silence, hangup-after N, "
                              "hangup-after-writes N)")
            .arg(name);
    }
    return std::nullopt;
}

namespace {

// "event TEXT" and "send TEXT": the text with its escapes decoded, an event's with its CR.
ControlCommand parseText(const QByteArray &word, const QByteArray &rest)
{
    using Kind = ControlCommand::Kind;
    const auto bytes = decodeEscapes(rest);
    if (!bytes)
        return invalid(QStringLiteral("bad escape in text (use \\r \\n \\t \\\\ \\xHH)"));
    // An event may be empty, as it still carries its CR; a send without bytes would put nothing on
    // the line.
    if (word == "send" && bytes->isEmpty())
        return invalid(QStringLiteral("send needs the bytes to send"));
    ControlCommand c = simple(word == "event" ? Kind::Event : Kind::Send);
    c.bytes = *bytes;
    if (c.kind == Kind::Event)
        c.bytes += '\r';
    return c;
}

// "fault NAME [ARG]", tried on a fault set of its own so a fault that cannot be applied is refused
// here.
ControlCommand parseFault(const QStringList &args)
{
    if (args.isEmpty() || args.size() > 2)
        return invalid(QStringLiteral("usage: fault NAME [ARG]"));
    ControlCommand c = simple(ControlCommand::Kind::Fault);
    c.faultName = args[0];
    // value(1) yields an empty string when there is no second word, which applyFault takes as no
    // argument.
    c.faultArgument = args.value(1);
    Faults probe;
    if (const auto error = applyFault(probe, c.faultName, c.faultArgument))
        return invalid(*error);
    return c;
}

// "dump [FILE]" and "load FILE".
ControlCommand parseMemoryFile(const QByteArray &word, const QByteArray &rest)
{
    // A file name may contain blanks: take the rest of the line as it is.
    const QString path = QString::fromUtf8(rest.trimmed());
    // Only load insists on a name; dump without one goes through with an empty path, which selects
    // the statistics.
    if (word == "load" && path.isEmpty())
        return invalid(QStringLiteral("usage: load FILE"));
    ControlCommand c = simple(word == "dump" ? ControlCommand::Kind::Dump : ControlCommand::Kind::Load);
    c.path = path;
    return c;
}

// "peek hhhh [COUNT]".
ControlCommand parsePeek(const QStringList &args)
{
    if (args.isEmpty() || args.size() > 2)
        return invalid(QStringLiteral("usage: peek hhhh [COUNT]"));
    const auto address = parseHexAddress(args[0]);
    if (!address)
        return invalid(QStringLiteral("address must be four hex digits below 1000"));
    int count = DeviceModel::BlockSize;
    if (args.size() == 2) {
        bool ok = false;
        count = args[1].toInt(&ok);
        if (!ok || count < 1 || *address + count > DeviceModel::MemorySize)
            return invalid(QStringLiteral("count must be 1 or more and stay inside the memory"));
    }
    ControlCommand c = simple(ControlCommand::Kind::Peek);
    c.address = *address;
    c.count = count;
    return c;
}

} // namespace

ControlCommand parseControlLine(const QByteArray &rawLine)
{
    QByteArray line = rawLine;
    // Removes a whole run of CR and LF, so a CR LF ending leaves no CR behind in the last
    // argument. Trailing blanks stay, because they belong to the text of event and send.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.trimmed().isEmpty())
        return {};

    // Only the first blank separates the word from the rest: with two blanks after "send", the
    // second is sent as data.
    const qsizetype space = line.indexOf(' ');
    const QByteArray word = space < 0 ? line : line.left(space);
    // The text of "event" and "send" keeps its blanks; other arguments are words.
    const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
    // Runs of blanks count as one separator here. The text and file commands work from rest
    // instead, where blanks matter.
    const QStringList args = QString::fromUtf8(rest).split(QLatin1Char(' '), Qt::SkipEmptyParts);

    using Kind = ControlCommand::Kind;
    struct Plain
    {
        const char *name;
        Kind kind;
    };
    for (const Plain &p : {Plain{"on", Kind::On}, Plain{"off", Kind::Off}, Plain{"status", Kind::Status},
                           Plain{"help", Kind::Help}, Plain{"quit", Kind::Quit}}) {
        if (word == p.name) {
            if (!args.isEmpty())
                return invalid(QStringLiteral("%1 takes no argument").arg(QLatin1String(p.name)));
            return simple(p.kind);
        }
    }

    if (word == "event" || word == "send")
        return parseText(word, rest);
    if (word == "fault")
        return parseFault(args);
    if (word == "dump" || word == "load")
        return parseMemoryFile(word, rest);
    if (word == "peek")
        return parsePeek(args);
    // Words are matched exactly, case included, so "ON" ends up here.
    return invalid(QStringLiteral("unknown command: %1 (try help)").arg(QString::fromUtf8(word)));
}

QString controlHelp()
{
    return QStringLiteral(
        "on | off | event [TEXT] | send TEXT | fault NAME [ARG] | dump [FILE] | peek hhhh [COUNT] | "
        "load FILE | status | help | quit");
}

} // namespace sim
