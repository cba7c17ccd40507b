// cv7f-tool: the configuration tool's command-line companion for service staff who prepare and
// program many devices. The commands live in Tool.cpp; main only sets up the console.
#include "CliToolkit.h"
#include "Tool.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CliToolkit console;
    setToolkit(&console);
    const int status = RunTool(QCoreApplication::arguments());
    setToolkit(nullptr);
    return status;
}
