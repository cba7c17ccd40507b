// The read: the device's memory block by block, its length from its second block, and the
// record replaced only when the whole image reads.
#include "TransferEngine.h"

#include "DeviceSettings.h"
#include "Globals.h"
#include "TransferProtocol.h"
#include "TransferSteps.h"

#include <algorithm>

using namespace transfer_steps;

namespace {

// The voice-slot end addresses lie at 0xE0-0xFF.
constexpr int kVoiceTableEnd = 0x100;

} // namespace

qint16 TransferEngine::ReadFromDevice()
{
    const qint16 version = exchangeVersion();
    if (version != kDone)
        return version;
    return readImage();
}

qint16 TransferEngine::readImage()
{
    // A read sends nothing of the record on screen: its image, when it can be built, only gives
    // the progress a scale until the device's own length is known. A record that cannot be
    // built does not stop a read, and is not reported here.
    std::array<quint8, eeprom::kBufferSize> shown{};
    const qint32 shownLength = BuildEepromImage(G_Settings, shown);
    // Only the device's bytes: what a short or broken image lacks reads as 0, never as the
    // record on screen.
    bytData.fill(0);

    int length = 0;
    for (int address : {0x0000, 0x0020}) {
        if (readBlock(address, readRequestFailure(address)) != kDone)
            return kFailed;
        std::copy_n(bytRcv.begin(), kBlockSize, bytData.begin() + address);
        if (address == 0x0020)
            length = bytData[0x21] * 256 + bytData[0x20];
        // The device's own length as soon as it is known and can be; until then the guess.
        const bool lengthKnown = length >= kShortestImage && length <= eeprom::kMaxLength;
        const qint32 scale = lengthKnown || shownLength == eeprom::kBuildFailed ? length : shownLength;
        if (scale > 0)
            showProgress(CalcProgress(address + kBlockSize, scale));
    }
    // A length high byte of 0xFF is an empty device: nothing to parse, and the record stays.
    if (bytData[0x21] == 0xFF) {
        m_deviceEmpty = true;
        SetVoiceLength({});
        return kDone;
    }
    // The image the builder writes is 170 to 4096 bytes long; the device's memory holds
    // nothing else.
    if (length < kShortestImage || length > eeprom::kMaxLength) {
        log(QStringLiteral("エラー"), QStringLiteral("設定データの長さ ") + QString::number(length));
        failRead(QStringLiteral("本体の設定データの長さ（%1 バイト）が正しくありません。").arg(length));
        return kFailed;
    }

    for (int address = 0x40; address < length; address += kBlockSize) {
        if (readBlock(address, QStringLiteral("送信(読み込み)")) != kDone)
            return kFailed;
        std::copy_n(bytRcv.begin(), kBlockSize, bytData.begin() + address);
        showProgress(CalcProgress(address + kBlockSize, length));
    }
    // The voice table as the device holds it; a device whose image ends before it has none.
    if (length >= kVoiceTableEnd)
        SetVoiceLength(bytData);
    else
        SetVoiceLength({});

    // The device's settings replace the record only when the whole image reads: a rejected image
    // (already reported by the reader) leaves the user's record as it was and fails the read.
    const DeviceSettings previous = G_Settings;
    SetDefaultSettings(G_Settings);
    if (ReadOutsideEEPROMData(bytData) != 0) {
        G_Settings = previous;
        log(QStringLiteral("エラー"), QStringLiteral("設定データ読み込み"));
        m_failureCause = QStringLiteral("本体の設定データを読み取れませんでした。");
        showBottom(kTransferFailed, LinkColour::Red);
        return kFailed;
    }
    m_settingsReplaced = true;
    return kDone;
}

void TransferEngine::failRead(const QString &cause)
{
    m_failureCause = cause;
    showBottom(kTransferFailed, LinkColour::Red);
    message(kTransferFailed + kCrLf + cause + kCrLf + kRetryAfterOk, kTransferTitle);
}
