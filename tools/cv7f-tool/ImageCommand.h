// cv7f-tool image: the memory image the main window would send for a settings file.
#pragma once

#include "FileCommands.h"

class ImageCommand final : public FileImageCommand
{
public:
    QString name() const override { return QStringLiteral("image"); }
    QString synopsis() const override { return QStringLiteral("SETTINGS.INI [-o FILE]"); }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};

// The image as text: one line per 32-byte block, its address in four hexadecimal digits, ": "
// and two upper-case hexadecimal digits per byte, as the transfer log writes a block.
QString ImageHexText(const QByteArray &image);
