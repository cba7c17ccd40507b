// cv7f-tool log: SYSTEM.LOG or 転送LOG.TXT on standard output in UTF-8 with LF line ends. The files
// themselves stay in code page 932 with CR LF, which a terminal pager shows garbled.
#pragma once

#include "Command.h"

class LogCommand final : public Command
{
public:
    QString name() const override { return QStringLiteral("log"); }
    QString synopsis() const override { return QStringLiteral("[system|transfer] [-n N]"); }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};
