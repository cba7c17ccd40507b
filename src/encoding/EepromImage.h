// The device's settings memory (an external EEPROM of 4096 bytes) as a byte image: built from a
// settings record before a transfer, and read back into a record after the device was read.
//
// Layout, byte n of the image being the device's address n; numbers of two bytes are
// little-endian, and an offset is an image index:
//    0- 31  the device's own area, 0            74     settings bits 1     79  b-contact inputs
//   32- 33  image length                        75     settings bits 2     80  must-call flags
//   34- 35  offset of the identification code  76- 78 report types, two per byte (low first)
//   36- 59  offsets of the 12 messages         81-152 telephone numbers, 12 bytes each
//   60- 71  offsets of the 6 procedure strings 153-155 char wait, abort timer, call timer
//   72- 73  offset of the caller table         156-165 judge times of inputs 1-4 and power, 10 ms
//  166 redial count, 167 periodic report hours; from 168 the data area: the strings in that
//  order as terminated dial strings, the caller table (offsets, ended by 0) and its 13-byte
//  caller records.
#pragma once

#include "DeviceSettings.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <span>

namespace eeprom {
// Callers hold the image in a buffer one byte longer than the device memory.
constexpr int kBufferSize = 4097;
// The longest image: the device's memory.
constexpr int kMaxLength = 4096;

constexpr int kLengthAt = 32;
constexpr int kSikibetuAt = 34;
constexpr int kMessageAt = 36; // message i at 36 + 2 (i - 1)
constexpr int kCenterAt = 60;  // destination i at 60 + 2 (i - 1)
constexpr int kRecTableAt = 72;
constexpr int kBits1At = 74;
constexpr int kBits2At = 75;
constexpr int kTelTypeAt = 76;
constexpr int kInputTypeAt = 79;
constexpr int kMustCallAt = 80;
constexpr int kTelNumAt = 81; // destination i at 81 + 12 (i - 1)
constexpr int kTelNumBytes = 12;
constexpr int kCharWaitAt = 153;
constexpr int kAbortTimerAt = 154;
constexpr int kCallTimerAt = 155;
constexpr int kJudgeTimeAt = 156; // input i at 156 + 2 (i - 1)
constexpr int kBlackOutTimeAt = 164;
constexpr int kRedialAt = 166;
constexpr int kRegularTimeAt = 167;
constexpr int kDataAreaAt = 168;

// What a build returns when it fails; no image has this length.
constexpr qint32 kBuildFailed = -1;
} // namespace eeprom

using EepromBuffer = std::span<quint8, eeprom::kBufferSize>;
using EepromView = std::span<const quint8, eeprom::kBufferSize>;

// Why an image could not be built or read: an error number and a description for the log.
struct ImageError
{
    qint32 number = 0;
    QString description;
    // What went wrong in one short line for the user ("定期通報時間の値 300 が範囲（1～255）を
    // 外れています。"); "" when the description says it already.
    QString summary;
    // For a record too large for the device memory: the length its image would need; 0 otherwise.
    qint32 neededLength = 0;
};

// Builds the image of the record into the buffer and returns its length (170 to 4096). Bytes
// from the length on are left as they were. Fails, returning eeprom::kBuildFailed with the
// error filled, when the data area would pass the device memory (nothing is written past it)
// or a field does not fit its place in the image (one-byte fields 0-255, report types 0-15,
// judge times 0-655359 ms). A failed build leaves an incomplete image: it must not be sent.
qint32 BuildEepromImage(const DeviceSettings &settings, EepromBuffer image, ImageError *error = nullptr);

// The build of the record's image as the transfer makes it: a failure is reported as
// MakeOutsideEEPROMData reports it, and also returned.
qint32 MakeEepromImage(const DeviceSettings &record, EepromBuffer image, ImageError &error);

// The build of MakeOutsideEEPROMData as the transfer makes it: the failure is reported as there,
// and also returned.
qint32 MakeOutsideEEPROMData(EepromBuffer image, ImageError &error);

// The image of G_Settings. A failure is reported (SYSTEM.LOG and a warning box), the error hook
// runs, and eeprom::kBuildFailed is returned.
qint32 MakeOutsideEEPROMData(EepromBuffer image);

// Fills the fields the image carries into the record, in the order of the image; the others
// keep their values. Fails when an offset or a string leads outside the device memory or an
// offset is 32768 or more; fields read before the fault keep their new values.
bool ReadEepromImage(EepromView image, DeviceSettings &settings, ImageError *error = nullptr);

// Reads the image into the record as ReadOutsideEEPROMData reads it into G_Settings: false after a
// failure, which is reported as there.
bool ReadEepromImageReported(EepromView image, DeviceSettings &record);

// Reads the image into G_Settings: 0 on success; -1 after a failure, which is reported
// (SYSTEM.LOG and a warning box) before the error hook runs.
qint16 ReadOutsideEEPROMData(EepromView image);

// Called after every failure the two procedures above report; the diagnostics window refreshes
// its recorded messages here. Empty by default.
void SetImageErrorHook(std::function<void()> hook);

// Whether an image from a file holds everything the reader follows within its stored length:
// "" when it does, otherwise what lies outside, in words for the user. A device keeps its
// strings between the data area and the length; a file cut short, or one whose length field was
// changed, has offsets that lead into bytes the file never held.
QString ImageOutsideItsLength(EepromView image, int length);

// The bytes of the terminated string at the offset, up to and including the first byte that
// holds an end nibble, and at most maxBytes of them; nothing when the offset lies outside the
// device memory or the memory ends before the string does.
std::optional<QByteArray> TerminatedBytesAt(EepromView image, int offset, int maxBytes = eeprom::kMaxLength);
