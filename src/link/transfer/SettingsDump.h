// The settings dump of the diagnostics window: the memory image built from the current settings,
// field by field in hexadecimal, with the message strings decoded back to text, so that a
// technician can compare what the tool sends with what the device shows.
#pragma once

#include "EepromImage.h"

#include <QString>

// The dump of an image of the given length. Offsets that lead outside the buffer give empty
// strings; the text is a function of the image (and the code tables used to decode messages).
QString ComposeSettingsDump(EepromView image, qint32 length);

// The dump of the image of G_Settings (built with MakeOutsideEEPROMData, which reports its own
// failures).
QString CurrentSettingsDump();
