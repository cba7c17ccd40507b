// What showing a record in the main window does to it. The window stores the value of the choice
// it shows, so a stored value outside the offered choices is replaced; the message texts take
// character kind 3 and lose what the device cannot keep. Everything here runs without the window,
// so that a record sent without it is the record the window would send.
#pragma once

#include "DeviceSettings.h"

class CharKindTable;

// The options page's part: the power-failure delay, the line type, the contact types and the
// incoming-call choice become the values of the options shown. Judge times, the periodic-report
// interval and the accepted numbers are shown as stored and stay unchanged.
void NormalizeOptionsAsShown(DeviceSettings &record);

// The message part: the record's own kind, then kind 3, is loaded (the identification code is
// emptied when kind 3 forbids it); the identification code and the twelve texts are cut before a
// NUL character and lose their trailing blanks, half-width and full-width.
void NormalizeMessageTexts(DeviceSettings &record, const CharKindTable &kinds);

// Both, as the window's ShowRecord applies them.
void NormalizeRecordAsShown(DeviceSettings &record, const CharKindTable &kinds);
