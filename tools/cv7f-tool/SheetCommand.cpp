/*
 * Opens a settings file, lays its record out as a sheet and writes that as a PDF. Arguments and
 * the kind of application object are checked before the file is opened. CommandLineNeedsGui looks
 * at the raw command line, so the choice of application object can be made before any command
 * runs.
 */
#include "SheetCommand.h"

#include "CodeTables.h"
#include "Console.h"
#include "ExitStatus.h"
#include "OutputFiles.h"
#include "ProgramFolder.h"
#include "ProgramFolderOption.h"
#include "RecordAsShown.h"
#include "ReferenceLists.h"
#include "SettingsSheet.h"
#include "SheetContent.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
const QString kOutput = QStringLiteral("o");
} // namespace

QString SheetCommand::description() const
{
    return QStringLiteral(
        "設定ファイルを開き、設定記録票（A4、メイン画面の「印刷」と同じ内容）を PDF に書きます。");
}

QList<QCommandLineOption> SheetCommand::options() const
{
    return {QCommandLineOption(kOutput, QStringLiteral("PDF をこのファイルに書く（必須）"),
                               QStringLiteral("SHEET.pdf"))};
}

int SheetCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, 1))
        return *end;
    if (!parser.isSet(kOutput) || parser.value(kOutput).isEmpty())
        return usageError(QStringLiteral("PDF の出力先を -o で指定して下さい。"));
    // The cast gives null under a plain QCoreApplication, which cannot draw text with fonts.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        console::err(QStringLiteral("設定記録票を描けません（画面描画の機能が初期化されていません）。"));
        return exitstatus::Failed;
    }

    const QString path = parser.positionalArguments().at(0);
    const std::optional<DeviceSettings> record = OpenSettingsAsShown(path);
    if (!record)
        return exitstatus::Failed;
    // A missing font is only a warning: the PDF is still written.
    if (SheetFontFamily().isEmpty())
        console::err(QStringLiteral("日本語の TrueType フォント（IPAex ゴシックなど）がありません。"
                                    "PDF の文字が正しく表示されないことがあります。"));

    SheetSource source;

    // The source points at the shared code tables, so they must be loaded by now.
    source.tables = &G_CodeTables;
    source.filePath = path;
    source.fileTime = QFileInfo(path).lastModified();
    source.printed = QDateTime::currentDateTime();
    // The answer lists are read for the variant of the opened record, not for the one the program
    // started with.
    source.answers = ReadAnswerLists(GetDefaultCfgPath(), record->intModelType).answers;
    const QByteArray pdf = SettingsSheetPdf(MakeSettingsSheet(*record, source));
    return WriteBinaryFile(parser.value(kOutput), pdf) ? exitstatus::Done : exitstatus::Failed;
}

bool CommandLineNeedsGui(const QStringList &arguments)
{
    // The command is the first argument after the options before it.
    return SplitProgramFolderOptions(arguments.mid(1)).rest.value(0) == QLatin1String("sheet");
}
