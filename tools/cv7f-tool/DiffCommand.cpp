#include "DiffCommand.h"

#include "Console.h"
#include "DeviceSettings.h"
#include "ExitStatus.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "RecordAsShown.h"
#include "SettingsComparison.h"
#include "TextFile.h"
#include "Validation.h"
#include "Toolkit.h"

namespace {

// Opens a settings file as the window opens it, saying why it cannot: the settings reader gives
// no reason for a path that is missing or a folder, so the command finds it.
std::optional<DeviceSettings> openSide(const QString &path, qint16 modelForMissingKeys)
{
    if (!FileExists(path)) {
        FileError error;
        textfile::readBytes(path, &error);
        MsgBox(path + QStringLiteral("は開けませんでした\r\n") +
                   (error.text.isEmpty() ? QStringLiteral("ファイルがありません。") : error.text),
               QStringLiteral("CV7F設定"), MsgButtons::Ok, MsgIcon::Exclamation);
        return std::nullopt;
    }
    return OpenSettingsAsShown(path, modelForMissingKeys);
}

} // namespace

QString DiffCommand::description() const
{
    return QStringLiteral(
        "二つの設定ファイルを比べ、違う項目を「項目名: A の値 → B の値」の形で保存時の項目の順に"
        "一行ずつ標準出力に表示します。本体に書き込んだときに同じになる違い（本体が持たない"
        "項目）は数えません。同じなら終了コード 0、違いがあれば 1、ファイルを読めないか"
        "機種が違うときは 2。");
}

int DiffCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, 2)) {
        // A program that could not start has compared nothing; 1 would say the files differ.
        return *end == exitstatus::Failed ? kTrouble : *end;
    }
    const QString pathA = parser.positionalArguments().at(0);
    const QString pathB = parser.positionalArguments().at(1);

    // A is read as the program reads a file at its start (keys it lacks take the F type's
    // defaults), B as the window reads a file while A is on screen: keys it lacks take A's
    // variant's defaults.
    const std::optional<DeviceSettings> a = openSide(pathA, kStartModel);
    if (!a)
        return kTrouble;
    const std::optional<DeviceSettings> b = openSide(pathB, a->intModelType);
    if (!b)
        return kTrouble;
    if (a->intModelType != b->intModelType) {
        console::err(pathA + QStringLiteral(" は ") + model::productName(a->intModelType) +
                     QStringLiteral(" の設定で、") + pathB + QStringLiteral(" は ") +
                     model::productName(b->intModelType) +
                     QStringLiteral(" の設定です。機種が違うため比べられません。"));
        return kTrouble;
    }

    const QList<SettingsDifference> differences = CompareSettingsFiles(*a, *b);
    for (const SettingsDifference &d : differences)
        console::out(console::escaped(d.key + QStringLiteral(": ") + d.value + QStringLiteral(" → ") + d.otherValue));
    // Judged as written devices would hold the files; what neither would hold is said, so that
    // "the same" does not hide it.
    for (const auto &[path, record] : {std::pair{pathA, *a}, std::pair{pathB, *b}}) {
        for (const QString &note : DeviceTextNotes(record))
            console::err(console::escaped(path + QStringLiteral(": ") + note));
    }
    return differences.isEmpty() ? kSame : kDifferent;
}
