// cv7f-tool batch: writes a settings file into each of several devices at once, each through a
// send of its own, and leaves a report of what every device now holds.
//
// Every device's transfer runs in a cv7f-tool process of its own: the transfer engine and the
// serial layer keep process-wide state (the current settings and variant, the port table, the
// cancel flag, the transfer log's path), so one process per device shares nothing that another
// transfer changes, and a device that fails, hangs up or falls silent ends only its own process.
#pragma once

#include "Command.h"

class BatchCommand final : public Command
{
public:
    QString name() const override { return QStringLiteral("batch"); }
    QString synopsis() const override { return QStringLiteral("PLAN [--report FILE] [--ignore-errors]"); }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};
