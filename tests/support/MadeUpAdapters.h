// USB serial adapters as the device list reports them, made up for the tests of the port
// assignment: a USB-serial bridge and a CDC device, each with its stable by-id name.
#pragma once

#include "SerialBackend.h"

#include <QString>

inline const QString kFtdiById =
    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3-if00-port0");
inline const QString kCdcById = QStringLiteral("/dev/serial/by-id/usb-Corvane_CDC_0001-if00");

inline comm::SerialDeviceInfo ftdi()
{
    return {QStringLiteral("/dev/ttyUSB0"),
            kFtdiById,
            QStringLiteral("FT232R USB UART"),
            QStringLiteral("FTDI"),
            QStringLiteral("A10K3"),
            0x0403,
            0x6001};
}

inline comm::SerialDeviceInfo cdc()
{
    return {QStringLiteral("/dev/ttyACM0"),
            kCdcById,
            QStringLiteral("Corvane CDC"),
            QString(),
            QString(),
            0x2e8a,
            0x000a};
}
