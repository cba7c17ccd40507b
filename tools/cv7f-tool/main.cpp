// cv7f-tool: the configuration tool's command-line companion for service staff who prepare and
// program many devices. The commands live in Tool.cpp; main only sets up the console.
#include "CliToolkit.h"
#include "SheetCommand.h"
#include "Tool.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {

QStringList rawArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    // Only the settings sheet draws text, which needs the GUI's font machinery; every other
    // command starts without it. The sheet opens no window, so it needs no display either.
    std::unique_ptr<QCoreApplication> app;
    if (CommandLineNeedsGui(rawArguments(argc, argv))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    CliToolkit console;
    setToolkit(&console);
    const int status = RunTool(QCoreApplication::arguments());
    setToolkit(nullptr);
    return status;
}
