// cv7f-tool dump: the settings dump of the diagnostics window for a settings file.
#pragma once

#include "FileCommands.h"

class DumpCommand final : public FileImageCommand
{
public:
    QString name() const override { return QStringLiteral("dump"); }
    QString synopsis() const override { return QStringLiteral("SETTINGS.INI"); }
    QString description() const override;
    int execute(const QStringList &args) override;
};
