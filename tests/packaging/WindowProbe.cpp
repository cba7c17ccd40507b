// Loaded into an unpacked cv7f with LD_PRELOAD by the package tests. It reports on standard error
// every message box the program shows (and answers it with its default button), then the main
// window's caption once the program waits in its event loop with no box open, and closes that
// window; so a test sees what the installed program shows without any hook in the program.
//   PROBE BOX <tab> title <tab> text        (CR and LF written as \r and \n)
//   PROBE WINDOW <tab> caption
//   PROBE TIMEOUT                           (nothing to report within 30 s; exit status 124)
// With CV7F_PROBE_HOLD_BOXES set, boxes are reported but left open, for a test that acts on the
// program while a box is up.
#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPollMs = 50;
constexpr int kGiveUpPolls = 30000 / kPollMs;

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

void report(const QString &line)
{
    std::fprintf(stderr, "PROBE %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// True when something was reported.
bool poll()
{
    static QSet<QMessageBox *> answered;
    bool boxOpen = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible() || answered.contains(box))
            continue;
        answered.insert(box);
        boxOpen = true;
        report(QStringLiteral("BOX\t") + escaped(box->windowTitle()) + QLatin1Char('\t') +
               escaped(box->text()));
        if (qEnvironmentVariableIsSet("CV7F_PROBE_HOLD_BOXES"))
            continue;
        QAbstractButton *button = box->defaultButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button)
            button->click();
        else
            box->done(0);
    }
    if (boxOpen)
        return true;
    // The main loop runs at level 1; a box's own loop or events processed during start-up do not.
    if (QThread::currentThread()->loopLevel() != 1)
        return false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible()) {
            report(QStringLiteral("WINDOW\t") + escaped(widget->windowTitle()));
            widget->close();
            return true;
        }
    }
    return false;
}

void startProbe()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [] {
        static int idlePolls = 0;
        if (poll())
            idlePolls = 0;
        else if (++idlePolls > kGiveUpPolls) {
            report(QStringLiteral("TIMEOUT"));
            std::_Exit(124);
        }
    });
    timer->start(kPollMs);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
