// cv7f-tool diff: what differs between two settings files, judged as the device would hold them.
#pragma once

#include "Command.h"

class DiffCommand final : public Command
{
public:
    // The statuses of diff, as scripts know them from diff(1).
    static constexpr int kSame = 0;
    static constexpr int kDifferent = 1;
    static constexpr int kTrouble = 2;

    QString name() const override { return QStringLiteral("diff"); }
    QString synopsis() const override { return QStringLiteral("A.INI B.INI"); }
    QString description() const override;
    int execute(const QStringList &args) override;
};
