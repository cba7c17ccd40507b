/*
 * Runs one simulated device on Qt's event loop. Lines read from stdin become commands that act on
 * the device model or on the line, and their OK or ERR answers go to stdout. Bytes arriving on the
 * line go to the model; its answer goes back out, and blocks it wrote are saved to the memory
 * file. The model code leaves through switchOnNow, called directly when an on command finds the
 * port held open, or by the single-shot power-on timer once the port is opened. start must succeed
 * before commands are read.
 */
#include "Simulator.h"

#include "MemoryFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace sim {

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    // The length is passed explicitly, so a zero byte inside the text does not cut the line short.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// The model and the line read m_options, not the moved-from parameter. That works because
// m_options is declared before them in the class and so is initialised first.
Simulator::Simulator(SimOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_model(m_options.variant, m_options.version),
      m_line(m_options.linkPath, m_options.paced)
{
    m_powerOnTimer.setSingleShot(true);
    connect(&m_powerOnTimer, &QTimer::timeout, this, &Simulator::switchOnNow);
    connect(&m_line, &PtyLine::received, this, &Simulator::onReceived);
    connect(&m_line, &PtyLine::peerOpened, this, &Simulator::onPeerOpened);
    connect(&m_line, &PtyLine::peerClosed, this, &Simulator::onPeerClosed);
}

Simulator::~Simulator()
{
    finish();
}

QString Simulator::start()
{
    if (!m_options.memoryPath.isEmpty()) {
        // At start a missing file is accepted as an erased memory; runLoad passes
        // MissingFile::Error instead, since there the file was asked for by name.
        const MemoryLoad load = loadMemoryFile(m_options.memoryPath, MissingFile::Erased);
        if (!load.ok())
            return load.error;
        m_model.setMemory(load.memory);
    }
    // Opened only after the memory has loaded, so a load error returns before any port or link
    // exists.
    if (const QString error = m_line.open(); !error.isEmpty())
        return error;

    m_stdinNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdinNotifier, &QSocketNotifier::activated, this, &Simulator::readControl);
    // Printed last: a driver waiting for READY can open the port and send commands straight away.
    printLine(QStringLiteral("READY ") + m_line.slavePath());
    return {};
}

void Simulator::finish()
{
    // The quit command, the signal handler, the end of main and the destructor all come here; only
    // the first call saves and closes.
    if (m_finished)
        return;
    m_finished = true;
    saveMemory();
    m_line.close();
}

void Simulator::readControl()
{
    char buffer[4096];
    // One read per activation is enough: the notifier fires again while input is left. An
    // interrupted or empty read just waits for the next activation.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        // No more commands; the device keeps running until it is told to stop by a signal.
        m_stdinNotifier->setEnabled(false);
        // A last line without a newline still counts as a command once the input ends.
        if (!m_stdinBuffer.isEmpty())
            runCommand(parseControlLine(std::exchange(m_stdinBuffer, {})));
        return;
    }
    m_stdinBuffer.append(buffer, n);
    qsizetype end;
    // Only whole lines run; the rest waits for the next read. From "on\nsta" the command "on" runs
    // and "sta" stays buffered. After a quit, m_finished keeps the lines behind it from running.
    while (!m_finished && (end = m_stdinBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_stdinBuffer.left(end);
        m_stdinBuffer.remove(0, end + 1);
        runCommand(parseControlLine(line));
    }
}

void Simulator::runCommand(const ControlCommand &command)
{
    using Kind = ControlCommand::Kind;
    switch (command.kind) {
    case Kind::Blank:
        return;
    case Kind::Invalid:
        reply(QStringLiteral("ERR ") + command.error);
        return;
    case Kind::On:
        runOn();
        return;
    case Kind::Off:
        // Both the waiting on command and a running delay are cancelled, so no model code follows
        // the power-off.
        m_powerOnPending = false;
        m_powerOnTimer.stop();
        m_model.powerOff();
        m_line.close();
        reply(QStringLiteral("OK off"));
        return;
    case Kind::Event:
    case Kind::Send:
        runSend(command.bytes);
        return;
    case Kind::Fault:
        if (const auto error = applyFault(m_model.faults(), command.faultName, command.faultArgument))
            reply(QStringLiteral("ERR ") + *error);
        else
            reply(QStringLiteral("OK faults=") + m_model.faults().describe());
        return;
    case Kind::Dump:
        runDump(command.path);
        return;
    case Kind::Peek:
        // sliced does not clamp: address + count must already lie within the memory when the
        // command gets here.
        reply(QStringLiteral("OK %1: %2")
                  .arg(hexAddress(command.address),
                       hexBytes(QByteArrayView(m_model.memory()).sliced(command.address, command.count))));
        return;
    case Kind::Load:
        runLoad(command.path);
        return;
    case Kind::Status:
        reply(QStringLiteral("OK ") + status());
        return;
    case Kind::Help:
        reply(QStringLiteral("OK ") + controlHelp());
        return;
    case Kind::Quit:
        // Finishing comes before the answer, so a driver that reads "OK bye" knows the save has
        // been attempted and the line is closed.
        finish();
        reply(QStringLiteral("OK bye"));
        QCoreApplication::exit(0);
        return;
    }
}

void Simulator::runOn()
{
    // Does nothing when the line is already up, so a repeated on command just switches the device
    // on again.
    if (const QString error = m_line.open(); !error.isEmpty()) {
        reply(QStringLiteral("ERR cannot bring the line up: ") + error);
        return;
    }
    m_powerOnTimer.stop();
    if (m_line.isPeerOpen()) {
        m_powerOnPending = false;
        switchOnNow();
        reply(QStringLiteral("OK on"));
    } else {
        // Makes onPeerOpened start the delay at the next open even without autoOn.
        m_powerOnPending = true;
        reply(QStringLiteral("OK on, the model code follows once the port is opened"));
    }
}

void Simulator::runSend(const QByteArray &bytes)
{
    // Checked apart from send, whose false result could not tell a line that is down from a port
    // nobody holds open.
    if (!m_line.isUp())
        reply(QStringLiteral("ERR the line is down (use on)"));
    else if (!m_line.send(bytes))
        reply(QStringLiteral("ERR the port is not open on the other side; nothing sent"));
    else
        reply(QStringLiteral("OK sent ") + escapeBytes(bytes));
}

void Simulator::runDump(const QString &path)
{
    if (path.isEmpty()) {
        reply(QStringLiteral("OK ") + memoryStats());
    } else if (const QString error = saveMemoryFile(path, m_model.memory()); !error.isEmpty()) {
        reply(QStringLiteral("ERR ") + error);
    } else {
        reply(QStringLiteral("OK wrote ") + path);
    }
}

void Simulator::runLoad(const QString &path)
{
    const MemoryLoad load = loadMemoryFile(path, MissingFile::Error);
    if (!load.ok()) {
        reply(QStringLiteral("ERR ") + load.error);
        return;
    }
    m_model.setMemory(load.memory);
    // Saved at once, so the loaded contents also replace those in the simulator's own memory file.
    // A failed load returns above and leaves the model as it was.
    saveMemory();
    reply(QStringLiteral("OK loaded ") + path);
}

void Simulator::onReceived(const QByteArray &bytes)
{
    const DeviceOutput out = m_model.receive(bytes);
    if (m_options.logRequests) {
        for (const QString &request : out.requests)
            std::fprintf(stderr, "< %s\n", qPrintable(request));
        std::fflush(stderr);
    }
    // The answer is queued before the memory is saved, so the file write does not delay handing it
    // to the line.
    if (!out.bytes.isEmpty())
        m_line.send(out.bytes);
    // One save covers all the blocks of this call, and the notes follow it, so whoever reads a
    // write note finds the save already attempted.
    if (!out.writtenBlocks.isEmpty()) {
        saveMemory();
        for (int address : out.writtenBlocks)
            note(QStringLiteral("NOTE write ") + hexAddress(address));
    }
    // Must stay last: closing the line drops whatever is still unsent.
    if (out.hangUp)
        hangUp();
}

void Simulator::onPeerOpened()
{
    note(QStringLiteral("NOTE port-open"));
    // Starting a running timer restarts it, so when the port is opened twice in a row the delay
    // counts from the second open.
    if (m_options.autoOn || m_powerOnPending)
        m_powerOnTimer.start(m_options.powerOnDelayMs);
}

void Simulator::onPeerClosed()
{
    note(QStringLiteral("NOTE port-closed"));
    // m_powerOnPending is left alone: an on command still waiting gets its delay again at the next
    // open.
    m_powerOnTimer.stop();
}

void Simulator::switchOnNow()
{
    // The on command is used up here; later opens send a code only with autoOn.
    m_powerOnPending = false;
    const QByteArray code = m_model.powerOn();
    m_line.send(code);
    note(QStringLiteral("NOTE power-on ") + escapeBytes(code));
}

// Runs when the model asks for it in its output. The line then stays down until an on command,
// even with autoOn, because only start and runOn open it.
void Simulator::hangUp()
{
    m_powerOnPending = false;
    m_powerOnTimer.stop();
    m_line.close();
    note(QStringLiteral("NOTE hang-up"));
}

void Simulator::saveMemory()
{
    if (m_options.memoryPath.isEmpty())
        return;
    if (const QString error = saveMemoryFile(m_options.memoryPath, m_model.memory()); !error.isEmpty()) {
        // Goes to stderr, so the answers on stdout stay in step with the commands; the device
        // keeps running.
        std::fprintf(stderr, "cv7f-sim: %s\n", qPrintable(error));
        std::fflush(stderr);
    }
}

QString Simulator::memoryStats() const
{
    const QByteArray &memory = m_model.memory();
    // The length is stored low byte first: 0x2C at 0x20 and 0x01 at 0x21 give 1 * 256 + 44 = 300.
    // A high byte of 0xFF reads as empty whatever the low byte holds. Without the casts a signed
    // char would turn 0xFF into -1 and the test would fail.
    const auto high = static_cast<unsigned char>(memory[0x21]);
    const auto low = static_cast<unsigned char>(memory[0x20]);
    const QString length = high == 0xFF ? QStringLiteral("empty") : QString::number(high * 256 + low);
    return QStringLiteral("length=%1 blocks-written=%2 sha1=%3")
        .arg(length)
        .arg(m_model.blocksWritten())
        .arg(QString::fromLatin1(QCryptographicHash::hash(memory, QCryptographicHash::Sha1).toHex()));
}

// Not const, because isPeerOpen checks the pseudo-terminal anew. It is asked only while the line
// is up; otherwise the port counts as closed.
QString Simulator::status()
{
    // Joined rather than chained through arg(): the version text may itself hold a '%'.
    const bool up = m_line.isUp();
    return QStringList{
        QStringLiteral("line=") + (up ? QStringLiteral("up") : QStringLiteral("down")),
        QStringLiteral("port=") +
            (up && m_line.isPeerOpen() ? QStringLiteral("open") : QStringLiteral("closed")),
        QStringLiteral("power=") + (m_model.isPoweredOn() ? QStringLiteral("on") : QStringLiteral("off")),
        QStringLiteral("model=") +
            (m_model.variant() == Variant::A ? QStringLiteral("A") : QStringLiteral("F")),
        QStringLiteral("version=") + QString::fromLatin1(m_model.version()),
        QStringLiteral("faults=") + m_model.faults().describe(),
        QStringLiteral("blocks-written=") + QString::number(m_model.blocksWritten()),
        QStringLiteral("slave=") + (up ? m_line.slavePath() : QStringLiteral("-")),
        // A model code waiting for the power-on delay, so that a test can tell none is coming.
        QStringLiteral("power-on=") + (m_powerOnTimer.isActive() ? QStringLiteral("pending") : QStringLiteral("idle")),
    }
        .join(QLatin1Char(' '));
}

void Simulator::reply(const QString &line)
{
    printLine(line);
}

// Notes share stdout with the answers and can come between them, so a driver tells them apart by
// the NOTE at their start.
void Simulator::note(const QString &line)
{
    if (m_options.notify)
        printLine(line);
}

} // namespace sim
