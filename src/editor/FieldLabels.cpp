/*
 * Turns settings-file keys and stored values into the wording of the pages. A key is compared with
 * a fixed table, whole or without its trailing number, which then goes into the label; a key the
 * table lacks comes back unchanged.
 */
#include "FieldLabels.h"

#include <QRegularExpression>

namespace {

struct Label
{
    const char16_t *key;
    const char16_t *label; // %1: the number that ends the key
};

constexpr Label kLabels[] = {
    {u"Corvane の機種", u"機種"},
    {u"全解除呼出", u"解除呼出の方法：全ての入力信号が解除になると解除呼出を行います"},
    {u"個別解除呼出", u"解除呼出の方法：各入力信号が解除になる度に解除呼出を行います"},
    {u"停電通報", u"停電や復電時に通報する"},
    {u"定期通報", u"定期通報する"},
    {u"ダイヤル種別", u"電話回線の種類"},
    {u"接点入力タイプ", u"入力信号の接点仕様：入力信号%1"},
    {u"必ず通報する", u"通報先%1：必ず通報"},
    {u"電話番号", u"通報先%1：通報先の電話番号"},
    {u"通報種別", u"通報先%1：通報先の種類"},
    {u"センター番号", u"通報先%1：留守電対応"},
    {u"認証用電話番号", u"登録した電話番号%1"},
    {u"電源ON時入力無視", u"電源ON時に60秒間入力信号を無視する"},
    {u"着信許可", u"状態を確認する（着信許可）"},
    {u"着信時１分で許可", u"どの番号でも呼出音を１分間鳴らしたら受け付ける"},
    {u"番号認証", u"登録した電話番号からの着信を受け付ける"},
    {u"入力判定時間", u"入力信号の判定時間（ﾐﾘ秒）：入力%1"},
    {u"停電判定時間", u"停電・復電の継続時間"},
    {u"定期通報時間", u"定期通報の時間（時間毎）"},
    {u"接点メッセージ", u"メッセージ%1"},
};

} // namespace

QString FieldLabel(const QString &key)
{
    // The lazy stem leaves all trailing digits to the second group: 接点メッセージ12 splits into 接点メッセージ
    // and 12, not 接点メッセージ1 and 2, and becomes メッセージ12.
    static const QRegularExpression numbered(QStringLiteral("^(.*?)(\\d+)$"));
    const QRegularExpressionMatch m = numbered.match(key);
    const QString stem = m.hasMatch() ? m.captured(1) : key;
    for (const Label &l : kLabels) {
        const QString labelKey = QString::fromUtf16(l.key);
        if (labelKey == key)
            return QString::fromUtf16(l.label);
        if (m.hasMatch() && labelKey == stem)
            return QString::fromUtf16(l.label).arg(m.captured(2));
    }
    return key;
}

QString FieldValueText(const QString &value)
{
    // The comparison is exact, case included, so a value such as "true" passes through as ordinary
    // text.
    if (value == QLatin1String("True"))
        return QStringLiteral("する");
    if (value == QLatin1String("False"))
        return QStringLiteral("しない");
    if (value.isEmpty())
        return QStringLiteral("(なし)");
    return value;
}
