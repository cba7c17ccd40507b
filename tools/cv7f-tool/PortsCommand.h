// cv7f-tool ports: the port map of this machine as the assignment window shows it (COMn, the
// device it stands for, whether that is present and may be opened, what it is), and the devices
// present; with --assign, stores one port's device.
#pragma once

#include "Command.h"

class PortsCommand final : public Command
{
public:
    QString name() const override { return QStringLiteral("ports"); }
    QString synopsis() const override { return QStringLiteral("[--assign N DEVICE|none]"); }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};
