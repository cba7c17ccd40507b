/*
 * Builds the main window's texts purely from the values passed in, keeping no state and reading no
 * settings. WindowCaption puts its file part in front of what ProductCaption returns; the other
 * functions stand alone.
 */
#include "Caption.h"

#include "Globals.h"

QString ProductCaption(qint16 modelType)
{
    if (modelType == model::AType)
        return QStringLiteral("非常通報装置 Corvane 7Aの設定(アナログ回線タイプ)");
    return QStringLiteral("非常通報装置 Corvane 7Fの設定(携帯電話タイプ)");
}

QString WindowCaption(const QString &settingsPath, qint16 modelType)
{
    const QString filePart =
        settingsPath.isEmpty() ? QStringLiteral("(無題) - ") : settingsPath + QStringLiteral(" - ");
    return filePart + ProductCaption(modelType);
}

QString InstructionText()
{
    const QString product = QStringLiteral("Corvane 7F");
    const QString crlf = QStringLiteral("\r\n");
    // Lines end in CR LF, and full-width blanks indent steps 2 and 3 so that they line up under
    // step 1.
    return QStringLiteral("このプログラムでは、") + QStringLiteral("非常通報装置") + QStringLiteral("(") +
           product + QStringLiteral(")の") + QStringLiteral("動作設定を行います。") +
           QStringLiteral("設定の前に､") + product +
           QStringLiteral(" 本体､ACアダプタ､USB通信ケーブルを準備して下さい。") + crlf +
           QStringLiteral("設定の手順：１．この画面の設定項目を入力､選択します。") + crlf +
           QStringLiteral("　　　　　　２．画面上部のメニューから[通信ポート設定(O)]"
                          "を選択して通信ポートを決定します。") +
           crlf + QStringLiteral("　　　　　　３．メニューから[設定データ転送(R)]を選択します。") + crlf +
           QStringLiteral("注意：各入力ボックスの左右横枠内に表示される文字が赤色の場合は、使用できない文字か"
                          "桁数オーバーの文字です。");
}

QString VersionLabelText(const QString &deviceVersion)
{
    return QStringLiteral("本体バージョン ") +
           (deviceVersion.isEmpty() ? QStringLiteral("???") : deviceVersion);
}

QString RecentEntryCaption(int index, const QString &path)
{
    // The remainder keeps the access key to one digit: index 0 gives "&1 ", index 8 gives "&9 "
    // and index 9 gives 10 % 10, so "&0 ". Index 10 would give "&1 " again.
    return QStringLiteral("&") + QString::number((index + 1) % 10) + QLatin1Char(' ') + path;
}
