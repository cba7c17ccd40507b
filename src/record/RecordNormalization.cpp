#include "RecordNormalization.h"

#include "CharKinds.h"
#include "DeviceSettings.h"
#include "OptionsRules.h"

namespace {

QString trimmedMessage(QString text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\u3000'))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

void NormalizeOptionsAsShown(DeviceSettings &record)
{
    record.lngBlackOutTime = BlackOutTimeOfOption(BlackOutOption(record.lngBlackOutTime));
    record.intCircuit = CircuitOfOption(CircuitOption(record.intCircuit));
    for (qint16 &type : record.intInputType)
        type = type != 0 ? 1 : 0;
    SetReceiveOption(record, ReceiveOption(record.blnNumberAuth, record.blnReceiveOneMinute));
}

void NormalizeMessageTexts(DeviceSettings &record, const CharKindTable &kinds)
{
    // The record ends on kind 3 whatever kind it came with, so only kind 3 decides whether the
    // identification code may stay: the kind it came with cannot take it away.
    const QString sikibetu = record.strSikibetu;
    ApplyCharKind(record, kinds, record.intMojiLimit);
    record.strSikibetu = sikibetu;
    ApplyCharKind(record, kinds, kUsedCharKind);
    record.strSikibetu = trimmedMessage(record.strSikibetu);
    for (QString &message : record.strMessage)
        message = trimmedMessage(message);
}

void NormalizeRecordAsShown(DeviceSettings &record, const CharKindTable &kinds)
{
    NormalizeOptionsAsShown(record);
    NormalizeMessageTexts(record, kinds);
}
