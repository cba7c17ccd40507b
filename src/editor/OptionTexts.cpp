/*
 * Supplies the wording of the choices as lists in which the position is the option number or type
 * code.
 */
#include "OptionTexts.h"

#include "DeviceSettings.h"

QStringList BlackOutOptionTexts()
{
    return {QStringLiteral("1秒"), QStringLiteral("10秒"), QStringLiteral("1分"), QStringLiteral("10分")};
}

QStringList CircuitOptionTexts()
{
    return {QStringLiteral("自動判定"), QStringLiteral("プッシュ回線"), QStringLiteral("ダイヤル回線")};
}

QStringList ReceiveOptionTexts()
{
    return {QStringLiteral("全て受け付ける"), QStringLiteral("登録した電話番号からの着信を受け付ける"),
            QStringLiteral("どの番号でも呼出音を１分間鳴らしたら受け付ける")};
}

QStringList TelTypeTexts()
{
    // Inserting or reordering entries would change the text shown for codes already stored.
    return {QStringLiteral("(設定しない)"), QStringLiteral("音声通報（録音した音声で通報）"),
            QStringLiteral("タダ電通報（呼出音を鳴らし電話を切ります）")};
}

QString TelTypeText(qint16 code)
{
    const QStringList texts = TelTypeTexts();
    // The code is signed, so both ends are checked: 2 is the last entry, while 3 and -1 go to the
    // unlisted text.
    return code >= 0 && code < texts.size() ? texts.at(code) : UnlistedTelTypeText(code);
}

QString UnlistedTelTypeText(qint16 code)
{
    if (code == teltype::ToneModem)
        return QStringLiteral("文字通報（トーンモデム）");
    return QStringLiteral("不明な種類（コード %1）").arg(code);
}

QString MustCallText()
{
    return QStringLiteral("必ず通報");
}

QString AnyOneText()
{
    return QStringLiteral("何所か１ヵ所");
}

QString InputTypeText(bool reportsWhenOpen)
{
    return reportsWhenOpen ? QStringLiteral("b接点（ｵｰﾌﾟﾝで通報）") : QStringLiteral("a接点（ｸﾛｰｽﾞで通報）");
}
