// The write: the image built from the record, the device's blocks read first, the memory it held
// kept before the first block changes, then only the differing blocks written and read back.
#include "TransferEngine.h"

#include "DeviceBackup.h"
#include "DeviceSettings.h"
#include "Globals.h"
#include "ImageErrorReport.h"
#include "SysLog.h"
#include "TransferProtocol.h"
#include "TransferSteps.h"
#include "mdlComm.h"

#include <QDir>

#include <algorithm>
#include <span>
#include <vector>

using namespace transfer_steps;

namespace {

constexpr int kFirstWrittenBlock = 0x20;
const QString kIncompleteSettings =
    QStringLiteral("本体には新しい設定の一部だけが書き込まれています。このままでは正しく動作しません。") +
    QStringLiteral("\r\n") + QStringLiteral("もう一度設定内容を転送してからご使用下さい。");

} // namespace

bool TransferEngine::buildImage(qint32 &length)
{
    ImageError error;
    length = MakeOutsideEEPROMData(bytData, error);
    if (length >= kShortestImage && length <= eeprom::kMaxLength)
        return true;
    // The builder has told the user why; an incomplete image is never sent or compared.
    m_failureCause = error.summary.isEmpty() ? error.description : error.summary;
    log(QStringLiteral("エラー"), QStringLiteral("設定データ作成"));
    showBottom(kTransferFailed, LinkColour::Red);
    message(kTransferFailed + kCrLf + kRetryAfterOk, kTransferTitle);
    return false;
}

qint16 TransferEngine::sendAndAcknowledge(const QByteArray &bytes)
{
    if (G_SendMsgByte(M_CommPort, bytes) != 0) {
        ShowSendError(QStringLiteral("送信(書き込み)"));
        return kFailed;
    }
    if (!WaitReceive(3) || !receive(M_CommPort, 3))
        return kFailed;
    log(QStringLiteral("受信"), QStringLiteral("OK"));
    return kDone;
}

qint16 TransferEngine::WriteToDevice()
{
    qint32 total = 0;
    if (!buildImage(total))
        return kFailed;
    const qint16 version = exchangeVersion();
    if (version != kDone)
        return version;

    const qint16 result = writeBlocks(total);
    if (result != kDone && m_deviceChanged) {
        // Cancelled, cut off or failed after the device took new data: it now holds a mix of
        // old and new settings, which the user must not leave it with.
        m_writeIncomplete = true;
        log(QStringLiteral("エラー"), QStringLiteral("書き込み途中で終了"));
        if (!m_incompleteTold) {
            m_incompleteTold = true;
            MsgBox(incompleteMessage(), kTransferTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        }
    }
    return result;
}

qint16 TransferEngine::writeBlocks(qint32 total)
{
    const auto block = std::span(bytRcv).first(kBlockSize);

    // First every block that decides is read: those of the new image, and those of an older,
    // longer image, which the backup keeps whole. The first block read carries the device's
    // stored length; an empty device (high byte 0xFF) has none.
    std::array<quint8, eeprom::kBufferSize> before{};
    std::vector<int> differing;
    int readEnd = total;
    int keptLength = 0; // the bytes of the device's memory a backup keeps; none on an empty device
    for (int address = kFirstWrittenBlock; address < readEnd; address += kBlockSize) {
        if (readBlock(address, readRequestFailure(address)) != kDone)
            return kFailed;
        std::copy_n(block.begin(), kBlockSize, before.begin() + address);
        if (address == kFirstWrittenBlock && before[0x21] != 0xFF) {
            const int stored = before[0x21] * 256 + before[0x20];
            // A length the device cannot hold bounds nothing: only the new image's blocks are read,
            // and kept.
            const bool holdable = stored >= kShortestImage && stored <= eeprom::kMaxLength;
            readEnd = holdable ? std::max(total, stored) : total;
            keptLength = holdable ? stored : total;
        }
        if (address < total && !std::equal(block.begin(), block.end(), bytData.begin() + address))
            differing.push_back(address);
        showProgress(CalcProgress(address + kBlockSize, readEnd) / 2);
    }

    // Before the first block changes, the device's present memory is kept.
    if (!differing.empty() && keptLength > 0 && !keepPreviousMemory(before, keptLength))
        return kFailed;

    for (size_t i = 0; i < differing.size(); ++i) {
        const int address = differing[i];
        const auto image = std::span(bytData).subspan(static_cast<size_t>(address), kBlockSize);
        log(QStringLiteral("送信"), QStringLiteral("WO") + BlockAddress(address));
        if (sendAndAcknowledge(WriteRequest(address)) != kDone)
            return kFailed;
        G_viewComuniStatusBytes(QStringLiteral("送信"), image);
        const QByteArray data(reinterpret_cast<const char *>(image.data()), kBlockSize);
        m_deviceChanged = true;
        if (sendAndAcknowledge(data) != kDone)
            return kFailed;
        if (readBlock(address, QStringLiteral("送信(読み込み)")) != kDone)
            return kFailed;
        if (!std::equal(block.begin(), block.end(), image.begin())) {
            log(QStringLiteral("照合"), QStringLiteral("エラー"));
            m_failureCause = QStringLiteral("アドレス %1 のブロックが照合で一致しませんでした。")
                                 .arg(BlockAddress(address));
            showBottom(kTransferFailed, LinkColour::Red);
            tellFailure(failedMessage());
            m_incompleteTold = true;
            return kFailed;
        }
        log(QStringLiteral("照合"), QStringLiteral("正常"));
        showProgress(50 +
                     CalcProgress(static_cast<qint32>(i + 1), static_cast<qint32>(differing.size())) / 2);
    }
    showProgress(100);
    return kDone;
}

bool TransferEngine::keepPreviousMemory(std::array<quint8, eeprom::kBufferSize> &before, int length)
{
    // The block at 0x00 is not otherwise read by a write; the backup holds it as a read from the
    // device would.
    if (readBlock(0x0000, readRequestFailure(0x0000)) != kDone)
        return false;
    std::copy_n(bytRcv.begin(), kBlockSize, before.begin());
    QString reason;
    const QString folder = m_backupFolder.isEmpty() ? DeviceBackupFolder() : m_backupFolder;
    const BackupOrigin origin{QStringLiteral("COM") + QString::number(M_CommPort), CommDevicePath(M_CommPort),
                              m_writtenFile, m_writtenUnsaved};
    const std::optional<DeviceBackup> saved =
        SaveDeviceBackup(before, length, G_ModelType, LogNow(), folder, &reason, m_backupForm, origin);
    if (!saved) {
        log(QStringLiteral("エラー"), QStringLiteral("本体設定の保存"));
        m_failureCause = QStringLiteral("本体の設定を保存できませんでした。");
        showBottom(kTransferFailed, LinkColour::Red);
        message(
            kTransferFailed + kCrLf +
                QStringLiteral("書き込む前の本体の設定を保存できないため、本体には何も書き込んでいません。") +
                kCrLf + reason + kCrLf + kRetryAfterOk,
            kTransferTitle);
        return false;
    }
    m_backup = *saved;
    log(QStringLiteral("保存"), QDir::toNativeSeparators(saved->binPath));
    return true;
}

QString TransferEngine::failedMessage() const
{
    return kTransferFailed + kCrLf + (m_deviceChanged ? incompleteMessage() : kRetryAfterOk);
}

QString TransferEngine::incompleteMessage() const
{
    // The moment the user needs the way back: the box names the file that holds it.
    if (m_backup.binPath.isEmpty())
        return kIncompleteSettings;
    return kIncompleteSettings + kCrLf + PreviousSettingsLine(m_backup) + kCrLf +
           QStringLiteral("元の設定に戻すときは、このファイルを開いて設定内容を転送して下さい。");
}
