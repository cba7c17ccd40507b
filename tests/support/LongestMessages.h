// A record with twelve messages as long as the checks before a transfer and the device's memory
// let them be, made from a record that passes the checks: a write of nearly every block. For the
// tests and the benchmarks that write full-length settings.
#pragma once

#include "CharKinds.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "RecordNormalization.h"
#include "Validation.h"

#include <array>

inline DeviceSettings WithLongestMessages(const DeviceSettings &base)
{
    DeviceSettings longest = base;
    for (int chars = 1;; ++chars) {
        DeviceSettings s = base;
        for (int i = 1; i <= 12; ++i)
            s.strMessage(i) = QString(chars, QChar(0x8B66)); // 警
        // Checked and imaged as the window shows it after opening the file.
        DeviceSettings shown = s;
        NormalizeRecordAsShown(shown, CharKindTable::loadDefault());
        std::array<quint8, eeprom::kBufferSize> image{};
        if (BuildEepromImage(shown, image) <= 0 || ValidateBeforeTransfer(shown).hasErrors())
            return longest;
        longest = s;
    }
}
