/*
 * Holds the two global settings records and fills a record with defaults, laying array values and
 * texts over a fresh DeviceSettings.
 */
#include "DeviceSettings.h"

#include "Globals.h"

DeviceSettings G_Settings;
DeviceSettings G_SavedSettings;

QString DefaultMessageText(int index)
{
    static const char16_t *const texts[12] = {
        u"ﾆﾕｳﾘﾖｸ1ON", u"ﾆﾕｳﾘﾖｸ1OFF", u"ﾆﾕｳﾘﾖｸ2ON", u"ﾆﾕｳﾘﾖｸ2OFF",
        u"ﾆﾕｳﾘﾖｸ3ON", u"ﾆﾕｳﾘﾖｸ3OFF", u"ﾆﾕｳﾘﾖｸ4ON", u"ﾆﾕｳﾘﾖｸ4OFF",
        u"ALLOFF",     u"ﾃｲﾃﾞﾝ",       u"ﾌｸﾃﾞﾝ",       u"ﾃｲｷﾂｳﾎｳ",
    };
    Q_ASSERT(index >= 1 && index <= 12);
    // Events count from 1, the table from 0: event 9 gives "ALLOFF" from texts[8].
    return QString::fromUtf16(texts[index - 1]);
}

void SetDefaultSettings(DeviceSettings &s, qint16 modelType)
{
    // Must come first, since it would wipe the values set below.
    s = DeviceSettings{};
    s.intModelType = modelType;
    s.intInputType.fill(0);
    s.blnMustCall.fill(false);
    s.intTelType.fill(teltype::Unused);
    s.lngCT.fill(700);
    s.strSikibetu = QStringLiteral("ﾃｽﾄ");
    for (int i = 1; i <= 12; ++i)
        s.strMessage(i) = DefaultMessageText(i);
}

void SetDefaultSettings(DeviceSettings &s)
{
    SetDefaultSettings(s, G_ModelType);
}
