// cv7f-tool verify: reads the device as receive does and compares its settings with a settings
// file's, without writing anything.
#pragma once

#include "FileCommands.h"

class VerifyCommand final : public FileTransferCommand
{
public:
    QString name() const override { return QStringLiteral("verify"); }
    QString synopsis() const override { return QStringLiteral("SETTINGS.INI [--port N | --auto]"); }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};
