// The complete settings of one notifier device, and the two records the program keeps.
#pragma once

#include "VbArray.h"

#include <QString>

// Report type of a destination (intTelType).
namespace teltype {
constexpr qint16 Unused = 0;
constexpr qint16 Voice = 1;       // recorded voice report
constexpr qint16 RingHangUp = 2;  // ring and hang up ("タダ電通報")
constexpr qint16 ToneModem = 3;   // text message to a tone modem
} // namespace teltype

// Field order, widths and codings are those of the device record; Booleans hold any non-zero
// value as true. Arrays are addressed from 1.
struct DeviceSettings
{
    qint16 intModelType = 6;
    bool blnAllOffCall = false;
    bool blnEachOffCall = false;
    bool blnBlackOut = false;
    bool blnRegularMail = false;
    qint16 intCircuit = 1;
    VbArray<qint16, 4> intInputType;
    VbArray<bool, 6> blnMustCall;
    VbArray<QString, 6> strTelNum;
    VbArray<qint16, 6> intTelType;
    qint16 intMaxWideChars = 50;
    qint16 intMaxNarrowChars = 50;
    bool blnFreeMessage = false;
    bool blnExtFreeMessage = false;
    bool blnKutenCode = true;
    bool blnSikibetuUsable = true;
    qint16 intMojiLimit = 2;
    bool blnReceive = false;
    qint16 intCharWait = 10;
    qint16 intAbortTimer = 120;
    qint16 intCallTimer = 30;
    bool blnWakeUpTime = false;
    VbArray<qint32, 4> lngCT;
    qint32 lngBlackOutTime = 1000;
    qint16 intRedial = 255;
    qint16 intRegularTime = 24;
    VbArray<QString, 6> strRecNumber;
    bool blnReceiveOneMinute = false;
    bool blnNumberAuth = false;
    QString strSikibetu;
    VbArray<QString, 12> strMessage;
    VbArray<QString, 6> strCenter;

    bool operator==(const DeviceSettings &) const = default;
};

// Overwrites every field with its default; intModelType takes the given model code.
void SetDefaultSettings(DeviceSettings &settings, qint16 modelType);
// The same with the current G_ModelType.
void SetDefaultSettings(DeviceSettings &settings);

// The default message text of event 1..12.
QString DefaultMessageText(int index);

// The settings being edited, and the copy taken whenever they are known to be stored.
extern DeviceSettings G_Settings;
extern DeviceSettings G_SavedSettings;
