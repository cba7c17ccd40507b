// cv7f-tool sheet: the printable settings sheet of a settings file, as a PDF.
#pragma once

#include "Command.h"

class SheetCommand final : public Command
{
public:
    QString name() const override { return QStringLiteral("sheet"); }
    QString synopsis() const override { return QStringLiteral("SETTINGS.INI -o SHEET.pdf"); }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};

// True when the command line runs a command that draws (the sheet): the program then starts a
// QGuiApplication instead of a QCoreApplication. arguments[0] is the program.
bool CommandLineNeedsGui(const QStringList &arguments);
