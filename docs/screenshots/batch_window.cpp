// Draws the window that writes several devices at once, for the README: four device simulators at
// the line's real speed on COM1 to COM4, one switched off until the first picture is taken and one
// whose memory keeps a wrong byte, with the build's cv7f-tool as the sends.
//   batch_window OUTPUT_FOLDER      (run under an X server with a Japanese font, see take.sh)
#include "BatchRunner.h"
#include "CodeTables.h"
#include "DesktopLocale.h"
#include "Globals.h"
#include "PortPreferences.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "QtToolkit.h"
#include "SettingsFile.h"
#include "SimProcess.h"
#include "frmBatchSend.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Polls every 10 ms and runs the event loop between looks, so the window keeps working while main
// waits. After 120 seconds it returns just as it does on success: a caller that must know which it
// was has to test the condition again.
void waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(120000);
    while (!condition() && !deadline.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

void save(QWidget &window, const QString &path)
{
    // A single pass may leave layout or repaint events that earlier ones posted, and grab() would
    // then catch a half-updated window.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    window.grab().save(path);
}

// Writes one site's settings file into an existing folder and returns its path, ready for
// setRowFile. The number serves as both the first telephone number and the first record number;
// `chars` sets the length of all twelve messages.
QString writeSite(const QString &folder, const QString &name, const QString &number, int chars)
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    s.strSikibetu = QStringLiteral("ｿｳｺ");
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = number;
    s.strRecNumber(1) = number;
    for (int i = 1; i <= 12; ++i)
        s.strMessage(i) = QString(chars, QChar(0x8B66)); // 警
    QString path = QDir(folder).filePath(name);
    settingsfile::write(path, true, s);
    return path;
}

} // namespace

int main(int argc, char *argv[])
{
    desktop::UseJapaneseLocale();
    QApplication app(argc, argv);
    desktop::UseJapaneseUiFont();
    QtToolkit toolkit;
    setToolkit(&toolkit);
    ports::usePreferencesPortMap();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Declared before the simulators, so it is destroyed after them: their links lie in this
    // folder, which is removed with everything in it.
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    const QString bin = QCoreApplication::applicationDirPath();
    QFile::copy(bin + QStringLiteral("/DEFAULT.CFG"), folder.filePath(QStringLiteral("DEFAULT.CFG")));
    // The target is an absolute path, so the link still resolves from the temporary folder.
    QFile::link(bin + QStringLiteral("/cv7f-tool"), folder.filePath(QStringLiteral("cv7f-tool")));
    LoadCodeTables();

    std::vector<std::unique_ptr<SimProcess>> sims;
    QMap<int, QString> map;
    for (int n = 1; n <= 4; ++n) {
        const QString link = folder.filePath(QStringLiteral("tty%1").arg(n));
        QStringList arguments{QStringLiteral("--pace")};
        // COM3 is the device left switched off; it gets its "on" command further down.
        if (n != 3)
            arguments << QStringLiteral("--auto-on");
        sims.push_back(std::make_unique<SimProcess>(arguments, SimLaunch::atLink(link)));
        map.insert(n, link);
    }
    // The vector counts from 0 and the ports from 1, so sims[3] is the simulator on COM4.
    sims[3]->command(QStringLiteral("fault verify-mismatch 00A0"));
    prefs::setPortMap(GetPrefsPath(), map);

    const QString sites = folder.filePath(QStringLiteral("sites"));
    QDir().mkpath(sites);
    frmBatchSend *window = frmBatchSend::open(nullptr);
    window->resize(1260, 330);
    window->setRowFile(0, writeSite(sites, QStringLiteral("東京本社.ini"), QStringLiteral("0312345678"), 8));
    window->setRowFile(1, writeSite(sites, QStringLiteral("大阪支店.ini"), QStringLiteral("0687654321"), 10));
    window->setRowFile(2,
                       writeSite(sites, QStringLiteral("名古屋倉庫.ini"), QStringLiteral("0521234567"), 8));
    window->setRowFile(3, writeSite(sites, QStringLiteral("福岡倉庫.ini"), QStringLiteral("0921234567"), 8));
    window->cmdStart->click();

    // Only the first row is watched; the other rows are pictured wherever they have got to by
    // then.
    waitFor([&] { return window->runner()->row(0).status.percent >= 45; });
    save(*window, out + QStringLiteral("/batch-window-running.png"));
    // Sent only after the first picture is saved, so that one still shows COM3's device off. The
    // batch can then run to its end.
    sims[2]->command(QStringLiteral("on"));
    waitFor([&] { return window->runner()->hasFinished(); });
    save(*window, out + QStringLiteral("/batch-window-done.png"));
    window->close();
    // The toolkit is a local of main, so the global pointer is cleared before it goes out of
    // scope.
    setToolkit(nullptr);
    return 0;
}
