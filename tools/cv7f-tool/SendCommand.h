// cv7f-tool send: the main window's transfer command for a settings file: the checks, then the
// write into the device through the transfer wizard's protocol.
#pragma once

#include "FileCommands.h"

class SendCommand final : public FileTransferCommand
{
public:
    QString name() const override { return QStringLiteral("send"); }
    QString synopsis() const override
    {
        return QStringLiteral("SETTINGS.INI [--port N | --auto] [--ignore-errors]");
    }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};
