#include "DumpCommand.h"

#include "Console.h"
#include "EepromImage.h"
#include "ExitStatus.h"
#include "RecordAsShown.h"
#include "SettingsDump.h"

#include <array>

QString DumpCommand::description() const
{
    return QStringLiteral("設定ファイルを開き、診断画面の「送信コード」と同じ設定内容のダンプを表示します。");
}

int DumpCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    // The window would still show what an incomplete image holds; here the failure is the answer.
    ImageOfFile built;
    if (const std::optional<int> end = beginFileImage(parser, args, built))
        return *end;

    QString text = ComposeSettingsDump(built.image, built.length);
    // The dump ends with a line break of its own; standard output adds one.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    console::out(text);
    return exitstatus::Done;
}
