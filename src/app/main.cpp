// The configuration tool: start-up, then the main window's event loop.
#include "CodeTables.h"
#include "DesktopLocale.h"
#include "PortPreferences.h"
#include "ProgramArguments.h"
#include "ProgramFolder.h"
#include "ReferenceLists.h"
#include "QtToolkit.h"
#include "SessionEndWatcher.h"
#include "Startup.h"
#include "frmCV7F.h"
#include "frmDontShow.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

#include <memory>

int main(int argc, char *argv[])
{
    // --help and --version answer before anything needs a display.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (const ProgramArguments early = ParseProgramArguments(rawArguments);
        early.action == ProgramArguments::Action::Help || early.action == ProgramArguments::Action::Version) {
        const QString text = early.action == ProgramArguments::Action::Help ? ProgramHelpText() : ProgramVersionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // Dates, sizes and file types as in Japan, whatever the system's locale; decided before Qt
    // first asks for the system's locale.
    desktop::UseJapaneseLocale();
    QApplication app(argc, argv);
    // What is left once Qt has taken its own options (-platform, -style, ...).
    const ProgramArguments parsed = ParseProgramArguments(QApplication::arguments().mid(1));
    if (parsed.action == ProgramArguments::Action::Refused) {
        const QString text = QStringLiteral("cv7f: ") + parsed.error +
                             QStringLiteral("\n使い方: cv7f [設定ファイル] (cv7f --help)\n");
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return 2;
    }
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
    // The end may come while a box is up before the event loop runs (a file named on the command
    // line that cannot be opened): the loop must then not start at all.
    bool sessionEnded = false;
    SessionEndWatcher sessionEnd([&sessionEnded] {
        sessionEnded = true;
        QCoreApplication::exit(1);
    });

    int status = 1;
    if (RunStartup(steps) == StartupResult::Started) {
        // A settings file named on the command line (the desktop entry passes the file opened
        // with the program) is opened as the file dialog would open it.
        if (!parsed.settingsFile.isEmpty())
            mainWindow->openChosenFile(QFileInfo(parsed.settingsFile).absoluteFilePath());
        if (!sessionEnded)
            status = app.exec();
    }
    diagnostics.reset();
    mainWindow.reset();
    setToolkit(nullptr);
    return status;
}
