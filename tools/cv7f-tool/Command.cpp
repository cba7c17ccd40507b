/*
 * Builds the help of a command from its own name, synopsis, description and options, and does the
 * checks a command needs before its work. The parser is filled from the same options() list that
 * the help prints, so the two agree. A status returned by begin() ends the command; an empty
 * result means the parser holds the arguments and the tool has started.
 */
#include "Command.h"

#include "Console.h"
#include "ExitStatus.h"
#include "ToolStartup.h"

namespace {

// An option named o and output with the value name FILE becomes "-o, --output FILE".
QString optionNames(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QLatin1Char(' ') + option.valueName();
    return text;
}

} // namespace

QString Command::usageLine() const
{
    const QString rest = synopsis();
    return QStringLiteral("cv7f-tool ") + name() + (rest.isEmpty() ? QString() : QLatin1Char(' ') + rest);
}

QString Command::helpText() const
{
    QString text =
        QStringLiteral("使い方: ") + usageLine() + QLatin1Char('\n') + description() + QLatin1Char('\n');
    QList<QCommandLineOption> list = options();
    list.removeIf([](const QCommandLineOption &option) {
        return option.flags().testFlag(QCommandLineOption::HiddenFromHelp);
    });
    if (!list.isEmpty()) {
        text += QStringLiteral("\nオプション:\n");
        // The longest name column sets the width, and two more blanks keep it apart from the
        // descriptions.
        qsizetype width = 0;
        for (const QCommandLineOption &option : list)
            width = std::max(width, optionNames(option).size());
        for (const QCommandLineOption &option : list)
            text += QStringLiteral("  ") + optionNames(option).leftJustified(width + 2) +
                    option.description() + QLatin1Char('\n');
    }
    return text;
}

std::optional<int> Command::begin(QCommandLineParser &parser, const QStringList &args,
                                  int positionalCount) const
{
    return begin(parser, args, positionalCount, positionalCount);
}

std::optional<int> Command::begin(QCommandLineParser &parser, const QStringList &args, int fewest,
                                  int most) const
{
    // Options may stand before or after the positional arguments.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    parser.addOptions(options());

    // The parser skips the first argument as the program's name; the command's name stands there.
    if (!parser.parse(args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return usageError(QStringLiteral("不明なオプションです: ") + unknown.join(QStringLiteral(", ")));
        return usageError(QStringLiteral("オプションが正しくありません: ") + parser.errorText());
    }
    // Help comes before the count of arguments, so --help works without the required ones. The
    // last line break is cut because console::out adds its own.
    if (parser.isSet(help)) {
        console::out(helpText().chopped(1));
        return exitstatus::Done;
    }
    const qsizetype given = parser.positionalArguments().size();
    if (given < fewest)
        return usageError(QStringLiteral("引数が足りません。"));
    // With most at 2 and three arguments given, the message names only the third.
    if (given > most)
        return usageError(QStringLiteral("余分な引数があります: ") +
                          parser.positionalArguments().mid(most).join(QLatin1Char(' ')));
    // Started last, so help and usage errors return without starting the tool.
    if (!StartTool())
        return exitstatus::Failed;
    return std::nullopt;
}

int Command::usageError(const QString &message) const
{
    console::err(message);
    console::err(QStringLiteral("使い方: ") + usageLine());
    return exitstatus::Usage;
}
