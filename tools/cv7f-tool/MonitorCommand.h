// cv7f-tool monitor: the line monitor. It listens for the event lines a working device reports
// on its serial line and prints each one with its description, until Ctrl+C. It never sends
// anything to the device.
#pragma once

#include "Command.h"

class MonitorCommand final : public Command
{
public:
    QString name() const override { return QStringLiteral("monitor"); }
    QString synopsis() const override { return QStringLiteral("[--port N]"); }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};
