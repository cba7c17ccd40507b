// Pieces of the device conversation that hold no state of their own: the version check, the
// progress scale and the wire format of the requests.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Version text of the device as the last transfer reported it ("1.23"); "" before any.
extern QString G_DeviceVersion;

// The version number the first three characters of a version reply form (123 for "123"), or 0
// when one of them is not a digit. A version reply also sets G_DeviceVersion ("1.23"), even one
// that is then refused.
qint32 ParseDeviceVersion(const QString &reply);
// The version as "1.23", or nothing when the reply is not a version.
QString DeviceVersionText(const QString &reply);
// Versions 100 to 199 are spoken by this tool.
bool IsVersionSupported(qint32 version);

// The percentage of done in total, rounded half to even; done past total counts as 100.
qint16 CalcProgress(qint32 done, qint32 total);

// Four upper-case hexadecimal digits: 0x20 -> "0020".
QString BlockAddress(int address);
// "RO0020" CR and "WO0020" CR.
QByteArray ReadRequest(int address);
QByteArray WriteRequest(int address);

// The length of a model code on the wire: three characters and a CR.
constexpr int kModelCodeLength = 4;
// Takes a model code ("C1F") from the front of what a device sent while its code was awaited,
// once all four bytes are there. A piece whose start was lost (the port's queue cleared while the
// code was on its way) ends in a CR before the fourth byte: it is dropped up to that CR and put in
// dropped, as no code can begin with it.
std::optional<QByteArray> TakeModelCode(QByteArray &pending, QByteArray *dropped = nullptr);
