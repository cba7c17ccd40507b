// One command of cv7f-tool: its name, its place in the help, and the work it does.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Command
{
public:
    virtual ~Command() = default;

    // The word that selects the command ("image").
    virtual QString name() const = 0;
    // What follows the name in the usage line ("SETTINGS.INI [-o FILE]").
    virtual QString synopsis() const = 0;
    // One sentence for the help.
    virtual QString description() const = 0;
    // The command's options, with their help texts.
    virtual QList<QCommandLineOption> options() const { return {}; }

    // Runs the command; args[0] is its name. Returns the exit status.
    virtual int execute(const QStringList &args) = 0;

    // "cv7f-tool image SETTINGS.INI [-o FILE]"
    QString usageLine() const;
    // The usage line, the description and the options.
    QString helpText() const;

protected:
    // Takes the arguments apart with options() and --help, then starts the program as its windows
    // do (DEFAULT.CFG and the code tables). Returns the exit status when the command must end
    // here: 0 after the help, 3 after a usage error (anything but exactly positionalCount
    // positional arguments), 1 when the start failed. Nothing when the command goes on.
    std::optional<int> begin(QCommandLineParser &parser, const QStringList &args, int positionalCount) const;
    // The same for a command that takes from fewest to most positional arguments.
    std::optional<int> begin(QCommandLineParser &parser, const QStringList &args, int fewest, int most) const;

    // A usage error: the message and the usage line on standard error. Returns the status 3.
    int usageError(const QString &message) const;
};
