// The configuration tool: start-up, then the main window's event loop.
#include "QtToolkit.h"
#include "Startup.h"
#include "frmCV7F.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtToolkit qtToolkit;
    setToolkit(&qtToolkit);

    std::unique_ptr<frmCV7F> mainWindow;
    StartupSteps steps;
    steps.showMainWindow = [&] {
        mainWindow = std::make_unique<frmCV7F>();
        mainWindow->show();
    };
    if (RunStartup(steps) != StartupResult::Started)
        return 1;
    const int status = app.exec();
    setToolkit(nullptr);
    return status;
}
