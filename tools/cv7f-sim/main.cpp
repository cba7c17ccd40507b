// cv7f-sim: a Corvane 7A/7F device on a pseudo-terminal, for tests and benchmarks of the tool.
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Only prints; the caller picks the exit status. It uses stderr because stdout carries the control
// channel's answers.
void fail(const QString &text)
{
    std::fprintf(stderr, "cv7f-sim: %s\n", qPrintable(text));
}

// Termination signals arrive through a descriptor so the memory is saved on the way out; a reader
// gone from stdout is a failed write, not the end. Returns the signals blocked.
sigset_t blockStopSignals()
{
    // The mask is set before any thread exists, so every thread inherits it.
    sigset_t stopSignals;
    // The set starts uninitialised, so it must be emptied before signals are added.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // A signalfd receives only blocked signals; unblocked, these would end the process by their
    // default action before the memory is saved.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return stopSignals;
}

// The command line's options, declared once for the parser and for reading their values.
struct SimCommandLine
{
    // An option with a value name, here A|F, takes a value, and the last argument is its default.
    // Those without a value name are plain switches, read with isSet.
    const QCommandLineOption model{QStringLiteral("model"), QStringLiteral("Device type A or F (default F)."),
                                   QStringLiteral("A|F"), QStringLiteral("F")};
    // Takes the name that QCommandLineParser's built-in version option would use, so
    // addVersionOption must not be called on the same parser.
    const QCommandLineOption version{QStringLiteral("version"),
                                     QStringLiteral("Reply to the version request (default 123)."),
                                     QStringLiteral("TEXT"), QStringLiteral("123")};
    const QCommandLineOption link{QStringLiteral("link"),
                                  QStringLiteral("Symbolic link to the port, kept pointing at it."),
                                  QStringLiteral("PATH")};
    const QCommandLineOption memory{
        QStringLiteral("memory"),
        QStringLiteral("4096-byte memory file; loaded at start, saved after every "
                       "write and at exit. A missing file is a fresh device."),
        QStringLiteral("FILE")};
    const QCommandLineOption pace{
        QStringLiteral("pace"),
        QStringLiteral("Send at the speed of a 9600-baud line (about 1.04 ms per byte).")};
    const QCommandLineOption autoOn{QStringLiteral("auto-on"),
                                    QStringLiteral("Switch on by itself every time the port is opened.")};
    // Has no parser default: without it SimOptions::powerOnDelayMs applies, and the 100 in this
    // text has to be kept equal to that.
    const QCommandLineOption delay{QStringLiteral("power-on-delay"),
                                   QStringLiteral("Milliseconds from the port being opened to the model code "
                                                  "(default 100); implies --auto-on."),
                                   QStringLiteral("MS")};
    const QCommandLineOption log{QStringLiteral("log"),
                                 QStringLiteral("Print every received request to stderr.")};
    const QCommandLineOption notify{
        QStringLiteral("notify"),
        QStringLiteral("Print NOTE lines on stdout when the port opens or closes, the "
                       "device switches on, writes a block or hangs up.")};

    // The description, --help and the options.
    void setUp(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(QStringLiteral(
            "Simulated Corvane 7A/7F device on a pseudo-terminal. Control commands are read from stdin, "
            "one per line; type help for the list."));
        parser.addHelpOption();
        // An option left out of this list is unknown to the parser: the command line is refused
        // when it is used, and reading its value yields nothing.
        parser.addOptions({model, version, link, memory, pace, autoOn, delay, log, notify});
    }
};

// The simulator's options from the processed command line; nothing after saying what is wrong.
std::optional<sim::SimOptions> readOptions(const QCommandLineParser &parser, const SimCommandLine &line)
{
    if (!parser.positionalArguments().isEmpty()) {
        fail(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
        return std::nullopt;
    }

    sim::SimOptions options;
    // Upper-cased first, so "a" and "f" are accepted too. F needs no assignment below because it
    // is the default in SimOptions.
    const QString model = parser.value(line.model).toUpper();
    if (model == QLatin1String("A")) {
        options.variant = sim::Variant::A;
    } else if (model != QLatin1String("F")) {
        fail(QStringLiteral("--model must be A or F"));
        return std::nullopt;
    }
    options.version = parser.value(line.version).toUtf8();
    if (!sim::DeviceModel::isValidVersion(options.version)) {
        fail(QStringLiteral("--version must be 1 to %1 printable ASCII characters")
                 .arg(sim::DeviceModel::MaxVersionText));
        return std::nullopt;
    }
    // Both paths are empty when not given; then no link is made and the memory is neither loaded
    // nor saved.
    options.linkPath = parser.value(line.link);
    options.memoryPath = parser.value(line.memory);
    options.paced = parser.isSet(line.pace);
    // Giving a delay is enough to turn autoOn on, even a delay of 0.
    options.autoOn = parser.isSet(line.autoOn) || parser.isSet(line.delay);
    if (parser.isSet(line.delay)) {
        bool ok = false;
        options.powerOnDelayMs = parser.value(line.delay).toInt(&ok);
        // toInt refuses text such as "100ms" or "1.5", and the second test refuses -5. Zero is
        // allowed: the code then goes out as soon as the event loop gets to the timer.
        if (!ok || options.powerOnDelayMs < 0) {
            fail(QStringLiteral("--power-on-delay needs a number of milliseconds"));
            return std::nullopt;
        }
    }
    options.logRequests = parser.isSet(line.log);
    options.notify = parser.isSet(line.notify);
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    const sigset_t stopSignals = blockStopSignals();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cv7f-sim"));

    QCommandLineParser parser;
    const SimCommandLine commandLine;
    commandLine.setUp(parser);
    // Ends the process itself after --help or an unknown option, so readOptions sees only a
    // command line that parsed.
    parser.process(app);
    const std::optional<sim::SimOptions> options = readOptions(parser, commandLine);
    if (!options)
        return 2;

    // Declared after app, so it is destroyed first, while the application its timers and notifiers
    // rely on still exists.
    sim::Simulator simulator(*options);
    if (const QString error = simulator.start(); !error.isEmpty()) {
        fail(error);
        return 2;
    }

    // A stop signal that arrived since the mask was set is still pending and is read from here
    // once the loop runs. Non-blocking is needed by the draining loop below, whose last read would
    // otherwise wait for another signal.
    const int signalFd = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    QSocketNotifier signalNotifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        signalfd_siginfo info;
        // Empties the descriptor, so several signals at once lead to one shutdown and the notifier
        // does not fire again for them.
        while (::read(signalFd, &info, sizeof info) > 0) {
        }
        // Saves the memory and closes the line before the event loop is told to end.
        simulator.finish();
        QCoreApplication::exit(0);
    });

    const int rc = QCoreApplication::exec();
    // Does nothing after a quit command or a stop signal, which have finished already; it covers
    // the loop ending in some other way.
    simulator.finish();
    return rc;
}
