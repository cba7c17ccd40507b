// cv7f-tool validate: the checks the main window makes before it sends a settings file.
#pragma once

#include "Command.h"

class ValidateCommand final : public Command
{
public:
    QString name() const override { return QStringLiteral("validate"); }
    QString synopsis() const override { return QStringLiteral("SETTINGS.INI"); }
    QString description() const override;
    int execute(const QStringList &args) override;
};
