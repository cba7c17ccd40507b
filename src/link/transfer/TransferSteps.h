// What the steps of a transfer share (TransferEngine.cpp, TransferReach.cpp, TransferRead.cpp,
// TransferWrite.cpp): the texts of its boxes, the block geometry, and the log and box calls.
#pragma once

#include "ComuniStatus.h"
#include "Cp932.h"
#include "EepromImage.h"
#include "Toolkit.h"
#include "TransferProtocol.h"

#include <QString>

#include <span>

namespace transfer_steps {

inline const QString kCrLf = QStringLiteral("\r\n");
inline const QString kTransferTitle = QStringLiteral("設定内容の転送");
inline const QString kPortOpenTitle = QStringLiteral("ポートオープンエラー");
inline const QString kTransferFailed = QStringLiteral("設定内容の転送に失敗しました。");
inline const QString kRetryAfterOk =
    QStringLiteral("[OK]ボタンをクリックしてから再び転送処理を行ってください。");

// The line watch's period.
constexpr int kLineWatchMs = 100;
constexpr int kBlockSize = 32;
// The shortest image a device can hold: the fixed part and the data area's first bytes.
constexpr int kShortestImage = eeprom::kDataAreaAt + 2;

// The failure text of a block read request that could not be sent.
inline QString readRequestFailure(int address)
{
    return QStringLiteral("送信") + QStringLiteral("RO") + BlockAddress(address);
}

// The box of a fixed port that cannot be opened, with the remedy when this user may not open it.
QString fixedPortMessage(qint16 port);

inline void message(const QString &text, const QString &title)
{
    MsgBox(text, title, MsgButtons::Ok, MsgIcon::Information);
}

inline void log(const QString &title, const QString &comment)
{
    G_viewComuniStatus(title, comment);
}

// One character per received byte, as the device's replies are plain single-byte text.
inline QString bytesText(std::span<const quint8> bytes)
{
    QString text;
    for (quint8 byte : bytes)
        text += cp932::decode(QByteArray(1, static_cast<char>(byte)));
    return text;
}

} // namespace transfer_steps
