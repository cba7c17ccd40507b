// cv7f-tool: the configuration tool's command-line companion for service staff who prepare and
// program many devices. The commands live in Tool.cpp; main only sets up the console.
#include "CliToolkit.h"
#include "SheetCommand.h"
#include "Tool.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {

QtMessageHandler g_qtMessages = nullptr;

// A session without a runtime folder (root at a console, a CI job) is normal for this tool: Qt's
// warning that it made one of its own says nothing the user could act on. Everything else passes.
void quietAboutRuntimeFolder(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_qtMessages(type, context, text);
}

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
        g_qtMessages = qInstallMessageHandler(quietAboutRuntimeFolder);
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
