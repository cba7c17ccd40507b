/*
 * Turns the command line into one action in a single pass, then settles conflicts by rank: help
 * returns at once, an unknown option outranks --version, and a second file is refused even beside
 * --version.
 */
#include "ProgramArguments.h"

#include "Version.h"

ProgramArguments ParseProgramArguments(const QStringList &arguments)
{
    ProgramArguments parsed;
    QStringList files;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // A lone "-" counts as a file name, and after "--" so does everything, even "--help".
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            files << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            // Help wins over everything else on the line, as it does for cv7f-tool.
            return {ProgramArguments::Action::Help, {}, {}};
        } else if (argument == QLatin1String("--version")) {
            // The loop goes on, so a later --help or unknown option still replaces this action.
            parsed.action = ProgramArguments::Action::Version;
        } else if (parsed.error.isEmpty()) {
            // Only the first unknown option is kept: "-x -y" reports "-x".
            parsed.error = QStringLiteral("不明なオプションです: ") + argument;
        }
    }
    if (!parsed.error.isEmpty()) {
        parsed.action = ProgramArguments::Action::Refused;
        return parsed;
    }
    if (files.size() > 1) {
        // Only one record is edited at a time: a second file would be silently dropped.
        return {ProgramArguments::Action::Refused, {},
                QStringLiteral("開ける設定ファイルは１つだけです: ") + files.join(QStringLiteral(", "))};
    }
    // Beside --version the one file is still recorded, but the action stays Version.
    if (!files.isEmpty())
        parsed.settingsFile = files.first();
    return parsed;
}

QString ProgramHelpText()
{
    return QStringLiteral(
        "使い方: cv7f [設定ファイル]\n"
        "非常通報装置 Corvane 7A / 7F の設定ソフトです。設定ファイル (*.INI) を指定すると、"
        "そのファイルを開いて起動します。\n"
        "\n"
        "  -h, --help     この説明を表示して終了します\n"
        "      --version  バージョンを表示して終了します\n"
        "\n"
        "コマンドラインから本体に書き込むときは cv7f-tool を使います (cv7f-tool --help)。\n");
}

QString ProgramVersionText()
{
    return QStringLiteral("cv7f ") + QString::fromLatin1(version::kText) + QLatin1Char('\n');
}
