// cv7f-tool decode: a memory image (as the image command writes it, or a whole device memory)
// back into a settings file, as the main window would save it after reading a device that holds
// that image.
#pragma once

#include "Command.h"

class DecodeCommand final : public Command
{
public:
    QString name() const override { return QStringLiteral("decode"); }
    QString synopsis() const override
    {
        return QStringLiteral("IMAGE [-o SETTINGS.INI] [--model A|F] [--force]");
    }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};
