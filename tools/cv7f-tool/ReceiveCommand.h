// cv7f-tool receive: the main window's read from the device, then the settings read saved as
// "名前を付けて保存" saves them.
#pragma once

#include "Command.h"

class ReceiveCommand final : public Command
{
public:
    QString name() const override { return QStringLiteral("receive"); }
    QString synopsis() const override
    {
        return QStringLiteral("SETTINGS.INI [--port N | --auto] [--model A|F] [--force]");
    }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};
