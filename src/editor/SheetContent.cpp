#include "SheetContent.h"

#include "FieldLabels.h"
#include "Globals.h"
#include "OptionTexts.h"
#include "OptionsRules.h"
#include "ReferenceLists.h"
#include "Validation.h"

#include <QFileInfo>

namespace {

QString yesNo(bool value)
{
    return FieldValueText(value ? QStringLiteral("True") : QStringLiteral("False"));
}

// A text the user typed: shown as it is, "(なし)" when empty. A message reading "True" stays
// "True".
QString typedText(const QString &text)
{
    return text.isEmpty() ? FieldValueText(QString()) : text;
}

// A text as the device will hold it: the characters its character kind cannot write are left
// out of the image, so they are left out here too, and named after it.
QString deviceText(const DeviceSettings &record, const QString &text, const CodeTables *tables)
{
    const QString dropped = tables ? CharactersNotWritten(record, text, *tables) : QString();
    if (dropped.isEmpty())
        return typedText(text);
    return typedText(TextAsWritten(record, text, *tables)) + QStringLiteral("（本体に書き込まれない文字：") +
           dropped + QStringLiteral("）");
}

// The part of a destination's label after "通報先n：", which names the column.
QString columnOf(const QString &key)
{
    const QString label = FieldLabel(key);
    const qsizetype colon = label.indexOf(u'：');
    return colon >= 0 ? label.mid(colon + 1) : label;
}

QString numbered(const char16_t *key, int i)
{
    return QString::fromUtf16(key) + QString::number(i);
}

SheetDestination destinationOf(const DeviceSettings &record, const CStringList &answers, int i)
{
    SheetDestination d;
    // Full-width digits, as the page's frame captions write them.
    d.name = QStringLiteral("通報先") + QChar(0xFF10 + i);
    const qint16 code = record.intTelType(i);
    d.kind = TelTypeText(code);
    if (code == teltype::Unused)
        return d;
    d.telNum = record.strTelNum(i);
    d.mode = record.blnMustCall(i) ? MustCallText() : AnyOneText();
    if (code == teltype::Voice) {
        const qint16 index = FindAnswerIndexIn(answers, record.strCenter(i));
        d.answer = index < answers.Count() ? answers.Strings(index) : kUserDefinedAnswer;
        d.procedure = record.strCenter(i);
    }
    return d;
}

SheetGroup reportGroup(const DeviceSettings &record)
{
    SheetGroup g{QStringLiteral("通報と回線"), {}};
    g.rows << SheetRow{FieldLabel(QStringLiteral("電源ON時入力無視")), yesNo(record.blnWakeUpTime)}
           << SheetRow{FieldLabel(QStringLiteral("定期通報")), yesNo(record.blnRegularMail)}
           << SheetRow{FieldLabel(QStringLiteral("定期通報時間")), QString::number(record.intRegularTime)}
           << SheetRow{FieldLabel(QStringLiteral("停電通報")), yesNo(record.blnBlackOut)}
           << SheetRow{FieldLabel(QStringLiteral("停電判定時間")),
                       BlackOutOptionTexts().at(BlackOutOption(record.lngBlackOutTime))}
           << SheetRow{FieldLabel(QStringLiteral("個別解除呼出")), yesNo(record.blnEachOffCall)}
           << SheetRow{FieldLabel(QStringLiteral("全解除呼出")), yesNo(record.blnAllOffCall)};
    // Only the A type dials over an analog line whose type can be chosen.
    if (record.intModelType == model::AType)
        g.rows << SheetRow{FieldLabel(QStringLiteral("ダイヤル種別")),
                           CircuitOptionTexts().at(CircuitOption(record.intCircuit))};
    return g;
}

SheetGroup inputGroup(const DeviceSettings &record)
{
    SheetGroup g{QStringLiteral("入力信号"), {}};
    for (int i = 1; i <= 4; ++i)
        g.rows << SheetRow{FieldLabel(numbered(u"接点入力タイプ", i)),
                           InputTypeText(record.intInputType(i) != 0)};
    for (int i = 1; i <= 4; ++i)
        g.rows << SheetRow{FieldLabel(numbered(u"入力判定時間", i)),
                           QString::number(record.lngCT(i)) + QStringLiteral(" ms")};
    return g;
}

SheetGroup receiveGroup(const DeviceSettings &record)
{
    SheetGroup g{QStringLiteral("着信"), {}};
    g.rows << SheetRow{FieldLabel(QStringLiteral("着信許可")), yesNo(record.blnReceive)}
           << SheetRow{
                  QStringLiteral("着信の受け付け"),
                  ReceiveOptionTexts().at(ReceiveOption(record.blnNumberAuth, record.blnReceiveOneMinute))};
    const QStringList numbers = ShownRecNumbers(record);
    if (numbers.isEmpty())
        g.rows << SheetRow{QStringLiteral("登録した電話番号"), typedText(QString())};
    for (int i = 1; i <= numbers.size(); ++i)
        g.rows << SheetRow{FieldLabel(numbered(u"認証用電話番号", i)), numbers.at(i - 1)};
    return g;
}

} // namespace

SettingsSheetContent MakeSettingsSheet(const DeviceSettings &record, const SheetSource &source)
{
    SettingsSheetContent sheet;
    const QString product = model::productName(record.intModelType);
    sheet.title = product + QStringLiteral(" 設定記録票");

    const QString dateTime = QStringLiteral("yyyy/MM/dd HH:mm");
    sheet.header << SheetRow{FieldLabel(QStringLiteral("Corvane の機種")), product};
    QString file = source.filePath.isEmpty() ? kUntitledSheetName : QFileInfo(source.filePath).fileName();
    // The sheet shows the screen: edits not yet saved are not in the file it names.
    if (source.unsavedChanges && !source.filePath.isEmpty())
        file += QStringLiteral("（保存していない変更を含む）");
    sheet.header << SheetRow{QStringLiteral("設定ファイル"), file};
    // A page that comes loose is matched to its file by this date too; a record never saved has
    // none, and says so.
    QString saved = QStringLiteral("未保存");
    if (!source.filePath.isEmpty())
        saved = source.fileTime.isValid() ? source.fileTime.toString(dateTime) : QStringLiteral("不明");
    sheet.header << SheetRow{QStringLiteral("保存日時"), saved};
    sheet.header << SheetRow{QStringLiteral("印刷日"), source.printed.toString(QStringLiteral("yyyy/MM/dd"))};
    sheet.site << SheetRow{QStringLiteral("顧客名"), QString()}
               << SheetRow{QStringLiteral("設置場所"), QString()}
               << SheetRow{QStringLiteral("本体製造番号"), QString()};

    sheet.destinationsTitle = QStringLiteral("通報先の設定");
    sheet.destinationColumns = {QStringLiteral("通報先"), columnOf(QStringLiteral("通報種別1")),
                                columnOf(QStringLiteral("電話番号1")),
                                columnOf(QStringLiteral("センター番号1")),
                                columnOf(QStringLiteral("必ず通報する1"))};
    for (int i = 1; i <= 6; ++i)
        sheet.destinations << destinationOf(record, source.answers, i);

    sheet.optionsTitle = QStringLiteral("全体の設定");
    sheet.optionGroups << reportGroup(record) << inputGroup(record);
    // The A type takes no incoming calls.
    if (record.intModelType != model::AType)
        sheet.optionGroups << receiveGroup(record);

    sheet.messages.title = QStringLiteral("識別コードとメッセージ");
    sheet.messages.rows << SheetRow{FieldLabel(QStringLiteral("識別コード")),
                                    deviceText(record, record.strSikibetu, source.tables)};
    for (int i = 1; i <= 12; ++i)
        sheet.messages.rows << SheetRow{FieldLabel(numbered(u"接点メッセージ", i)),
                                        deviceText(record, record.strMessage(i), source.tables)};

    sheet.confirmation.title = QStringLiteral("設置の記録");
    sheet.confirmation.rows << SheetRow{QStringLiteral("設置者"), QString()}
                            << SheetRow{QStringLiteral("設置日"), QString()}
                            << SheetRow{QStringLiteral("お客様の確認印（署名）"), QString()};
    sheet.continued = QStringLiteral("（続き）");
    return sheet;
}
