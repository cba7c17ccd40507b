// The configuration tool: start-up, then the main window's event loop.
#include "CodeTables.h"
#include "DesktopLocale.h"
#include "PortPreferences.h"
#include "ProgramFolder.h"
#include "ReferenceLists.h"
#include "QtToolkit.h"
#include "SessionEndWatcher.h"
#include "Startup.h"
#include "frmCV7F.h"
#include "frmDontShow.h"

#include <QApplication>
#include <QFileInfo>

#include <memory>

int main(int argc, char *argv[])
{
    // Dates, sizes and file types as in Japan, whatever the system's locale; decided before Qt
    // first asks for the system's locale.
    desktop::UseJapaneseLocale();
    QApplication app(argc, argv);
    // The window manager's icon of every window (_NET_WM_ICON), also run from the build folder.
    QApplication::setWindowIcon(desktop::ProgramIcon());
    // Ties the windows to the installed desktop entry and its icon (Wayland's application id).
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.corvane.cv7f"));
    // The program ends when the main window closes, not when no window is visible: the main
    // window is hidden while the wizard or the line monitor is open.
    QApplication::setQuitOnLastWindowClosed(false);
    // The program speaks Japanese whatever the desktop's language: Qt's own dialogs and buttons
    // too, in a font that has the half-width katakana of the menus and buttons.
    desktop::InstallQtJapanese(&app);
    desktop::UseJapaneseUiFont();
    QtToolkit qtToolkit;
    setToolkit(&qtToolkit);
    // The serial layer's port map is the one the preferences file keeps.
    ports::usePreferencesPortMap();

    std::unique_ptr<frmCV7F> mainWindow;
    std::unique_ptr<frmDontShow> diagnostics;
    StartupSteps steps;
    steps.loadCodeTables = [](QString *reason) {
        return CheckDefaultCfgSections(GetDefaultCfgPath(), reason) && LoadCodeTables(reason);
    };
    steps.showMainWindow = [&] {
        mainWindow = std::make_unique<frmCV7F>();
        QObject::connect(mainWindow.get(), &frmCV7F::closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        mainWindow->show();
    };
    steps.loadDiagnosticsWindow = [&] { diagnostics = std::make_unique<frmDontShow>(); };

    // The session ending (SIGTERM, SIGHUP) cancels a running transfer as the wizard's cancel button
    // does, rather than killing the program half-way through a write; the program ends after it.
    SessionEndWatcher sessionEnd([] { QCoreApplication::exit(1); });

    int status = 1;
    if (RunStartup(steps) == StartupResult::Started) {
        // A settings file named on the command line (the desktop entry passes the file opened
        // with the program) is opened as the file dialog would open it.
        const QStringList files = QApplication::arguments().mid(1);
        if (!files.isEmpty())
            mainWindow->openChosenFile(QFileInfo(files.first()).absoluteFilePath());
        status = app.exec();
    }
    diagnostics.reset();
    mainWindow.reset();
    setToolkit(nullptr);
    return status;
}
