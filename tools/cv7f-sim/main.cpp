// cv7f-sim: a Corvane 7A/7F device on a pseudo-terminal, for tests and benchmarks of the tool.
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

void fail(const QString &text)
{
    std::fprintf(stderr, "cv7f-sim: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char **argv)
{
    // Termination signals arrive through a descriptor so the memory is saved on the way out.
    // The mask is set before any thread exists, so every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cv7f-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated Corvane 7A/7F device on a pseudo-terminal. Control commands are read from stdin, "
        "one per line; type help for the list."));
    parser.addHelpOption();
    const QCommandLineOption modelOption(QStringLiteral("model"),
                                         QStringLiteral("Device type A or F (default F)."),
                                         QStringLiteral("A|F"), QStringLiteral("F"));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Reply to the version request (default 123)."),
                                           QStringLiteral("TEXT"), QStringLiteral("123"));
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Symbolic link to the port, kept pointing at it."),
                                        QStringLiteral("PATH"));
    const QCommandLineOption memoryOption(
        QStringLiteral("memory"),
        QStringLiteral("4096-byte memory file; loaded at start, saved after every "
                       "write and at exit. A missing file is a fresh device."),
        QStringLiteral("FILE"));
    const QCommandLineOption paceOption(
        QStringLiteral("pace"),
        QStringLiteral("Send at the speed of a 9600-baud line (about 1.04 ms per byte)."));
    const QCommandLineOption autoOnOption(
        QStringLiteral("auto-on"), QStringLiteral("Switch on by itself every time the port is opened."));
    const QCommandLineOption delayOption(
        QStringLiteral("power-on-delay"),
        QStringLiteral("Milliseconds from the port being opened to the model code "
                       "(default 100); implies --auto-on."),
        QStringLiteral("MS"));
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Print every received request to stderr."));
    const QCommandLineOption notifyOption(
        QStringLiteral("notify"),
        QStringLiteral("Print NOTE lines on stdout when the port opens or closes, the "
                       "device switches on, writes a block or hangs up."));
    parser.addOptions({modelOption, versionOption, linkOption, memoryOption, paceOption, autoOnOption,
                       delayOption, logOption, notifyOption});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        fail(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
        return 2;
    }

    sim::SimOptions options;
    const QString model = parser.value(modelOption).toUpper();
    if (model == QLatin1String("A")) {
        options.variant = sim::Variant::A;
    } else if (model != QLatin1String("F")) {
        fail(QStringLiteral("--model must be A or F"));
        return 2;
    }
    options.version = parser.value(versionOption).toUtf8();
    if (!sim::DeviceModel::isValidVersion(options.version)) {
        fail(QStringLiteral("--version must be 1 to %1 printable ASCII characters")
                 .arg(sim::DeviceModel::MaxVersionText));
        return 2;
    }
    options.linkPath = parser.value(linkOption);
    options.memoryPath = parser.value(memoryOption);
    options.paced = parser.isSet(paceOption);
    options.autoOn = parser.isSet(autoOnOption) || parser.isSet(delayOption);
    if (parser.isSet(delayOption)) {
        bool ok = false;
        options.powerOnDelayMs = parser.value(delayOption).toInt(&ok);
        if (!ok || options.powerOnDelayMs < 0) {
            fail(QStringLiteral("--power-on-delay needs a number of milliseconds"));
            return 2;
        }
    }
    options.logRequests = parser.isSet(logOption);
    options.notify = parser.isSet(notifyOption);

    sim::Simulator simulator(options);
    if (const QString error = simulator.start(); !error.isEmpty()) {
        fail(error);
        return 2;
    }

    const int signalFd = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    QSocketNotifier signalNotifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        signalfd_siginfo info;
        while (::read(signalFd, &info, sizeof info) > 0) {
        }
        simulator.finish();
        QCoreApplication::exit(0);
    });

    const int rc = QCoreApplication::exec();
    simulator.finish();
    return rc;
}
