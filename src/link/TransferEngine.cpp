#include "TransferEngine.h"

#include "ComuniStatus.h"
#include "Cp932.h"
#include "DeviceBackup.h"
#include "DeviceSettings.h"
#include "Globals.h"
#include "ImageErrorReport.h"
#include "PortAccess.h"
#include "Preferences.h"
#include "SysLog.h"
#include "Toolkit.h"
#include "TransferProtocol.h"
#include "mdlComm.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <span>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTransferTitle = QStringLiteral("設定内容の転送");
const QString kPortOpenTitle = QStringLiteral("ポートオープンエラー");
const QString kTransferFailed = QStringLiteral("設定内容の転送に失敗しました。");
const QString kRetryAfterOk = QStringLiteral("[OK]ボタンをクリックしてから再び転送処理を行ってください。");
const QString kIncompleteSettings =
    QStringLiteral("本体には新しい設定の一部だけが書き込まれています。このままでは正しく動作しません。") +
    QStringLiteral("\r\n") + QStringLiteral("もう一度設定内容を転送してからご使用下さい。");

// How long an idle wait sleeps when no port has anything to deliver; input ends it at once.
constexpr int kIdleWaitMs = 10;
// The line watch's period.
constexpr int kLineWatchMs = 100;
// Line-watch ticks the cable wait allows (about 3.1 s).
constexpr qint16 kCableTicks = 30;
constexpr int kBlockSize = 32;
constexpr int kFirstWrittenBlock = 0x20;

// The failure text of a block read request that could not be sent.
QString readRequestFailure(int address)
{
    return QStringLiteral("送信") + QStringLiteral("RO") + BlockAddress(address);
}

// The shortest image a device can hold: the fixed part and the data area's first bytes.
constexpr int kShortestImage = eeprom::kDataAreaAt + 2;
// The voice-slot end addresses lie at 0xE0-0xFF.
constexpr int kVoiceTableEnd = 0x100;

QString fixedPortMessage(qint16 port)
{
    return ports::withRemedy(
        QStringLiteral("選択されているポートは使用中、もしくは使用できません。") + kCrLf +
            QStringLiteral(
                "他のアプリケーションでご使用の場合は、別のポートを選択するかアプリケーションを終了"
                "して下さい。") +
            kCrLf +
            QStringLiteral("この設定ソフトのみをご使用の場合は、もう一度ポートを選択し直してみて下さい。"),
        ports::portPermissionLine(port));
}

const QString kNoPort =
    QStringLiteral("ポートはすべて使用中、もしくは使用できません。") + kCrLf +
    QStringLiteral("他のアプリケーションでご使用の場合は、そのアプリケーションを終了して下さい。") + kCrLf +
    QStringLiteral("この設定ソフトのみをご使用の場合は、他のパソコンで実行してみてください。");

QString noPortMessage()
{
    return ports::withRemedy(kNoPort, ports::allPortsPermissionLines());
}

// A device detection could not open, with the system's reason.
struct RefusedDevice
{
    QString path;
    QString reason;
};

// The one message of a detection that opened nothing: the devices it tried and why each was
// refused, then the remedy for those this user may not open.
QString noPortMessage(const QList<RefusedDevice> &refused)
{
    QStringList others;
    QStringList forbidden;
    for (const RefusedDevice &device : refused) {
        if (ports::permissionLines({device.path}).isEmpty())
            others << device.path + QStringLiteral("（") + device.reason + QStringLiteral("）");
        else
            forbidden << device.path;
    }
    QString text = kNoPort;
    if (!others.isEmpty())
        text += kCrLf + QStringLiteral("開けなかった機器：") + others.join(QStringLiteral("、"));
    return ports::withRemedy(text, ports::permissionLines(forbidden));
}

void message(const QString &text, const QString &title)
{
    MsgBox(text, title, MsgButtons::Ok, MsgIcon::Information);
}

void log(const QString &title, const QString &comment)
{
    G_viewComuniStatus(title, comment);
}

// One character per received byte, as the device's replies are plain single-byte text.
QString bytesText(std::span<const quint8> bytes)
{
    QString text;
    for (quint8 byte : bytes)
        text += cp932::decode(QByteArray(1, static_cast<char>(byte)));
    return text;
}

} // namespace

TransferEngine::TransferEngine(TransferFrontEnd *frontEnd, QObject *parent)
    : QObject(parent), m_frontEnd(frontEnd)
{
    m_timer.setObjectName(QStringLiteral("tmr100ms"));
    m_timer.setInterval(kLineWatchMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The waits may have taken this tick already (see idle()).
        if (!m_sinceTick.isValid() || m_sinceTick.elapsed() >= kLineWatchMs / 2)
            LineWatchTick();
    });
}

TransferEngine::~TransferEngine() = default;

bool TransferEngine::usesDetection() const
{
    return m_portChoice ? m_portChoice->autoDetect : GetComAuto();
}

qint16 TransferEngine::preferredPort() const
{
    return m_portChoice && !m_portChoice->autoDetect ? m_portChoice->port : GetComPort();
}

bool TransferEngine::Prepare()
{
    M_IsCanceled = false;
    M_CommPort = 0;
    M_WatchPort = preferredPort();
    if (!usesDetection() && G_CheckComm(M_WatchPort) == -1) {
        message(fixedPortMessage(M_WatchPort), kPortOpenTitle);
        M_IsCanceled = true;
    }
    return !M_IsCanceled;
}

qint16 TransferEngine::BeginTransfer()
{
    m_settingsReplaced = false;
    m_deviceEmpty = false;
    m_failureCause.clear();
    m_repliesTimed = false;
    m_deviceChanged = false;
    m_backup = {};
    m_writeIncomplete = false;
    m_incompleteTold = false;
    m_progressShown = 0;
    clearComuniStatus();
    log(QStringLiteral("日時"), LogNow().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    if (!M_IsReadMode)
        log(QStringLiteral("機種"), model::typeName(G_ModelType));

    m_autoDetect = usesDetection();
    if (m_autoDetect)
        return ConnectDevice();

    const qint16 port = M_WatchPort;
    log(QStringLiteral("ポートオープン"), QString::number(port));
    if (G_CommOpen(port) == -1) {
        log(QStringLiteral("結果"), QStringLiteral("失敗"));
        message(fixedPortMessage(port), kPortOpenTitle);
        if (m_frontEnd)
            m_frontEnd->requestClose();
        return kFailed;
    }
    log(QStringLiteral("結果"), QStringLiteral("成功"));
    M_CommPort = port;
    ConfigurePort(port);

    if (waitForCable() != kDone)
        return kFailed;
    return ConnectDevice();
}

qint16 TransferEngine::ConnectDevice()
{
    return m_autoDetect ? detectDevice() : connectFixedPort();
}

qint16 TransferEngine::waitForCable()
{
    M_TickCount = 0;
    m_timer.start();
    // The line as it is now: a cable that is in needs no wait for the timer's first tick.
    LineWatchTick();
    for (;;) {
        if (M_IsCtsOn)
            return kDone;
        if (M_IsCanceled)
            return kFailed;
        if (M_TickCount > kCableTicks) {
            log(QStringLiteral("通信ケーブル"), QStringLiteral("接続エラー"));
            showBottom(QStringLiteral("通信ケーブルを接続して下さい。"), LinkColour::Red);
            message(QStringLiteral("通信ケーブルにパソコンと") + model::productName(G_ModelType) +
                        QStringLiteral("が接続されていません。") + kCrLf + kRetryAfterOk,
                    kTransferTitle);
            return kFailed;
        }
        idle();
    }
}

void TransferEngine::showWrongVariant(qint16 connected)
{
    m_failureCause = model::productName(connected) + QStringLiteral("が接続されています。");
    log(QStringLiteral("エラー"), model::typeName(G_ModelType) + QStringLiteral("の接続"));
    message(model::productName(connected) + QStringLiteral("が接続されています。") + kCrLf +
                model::productName(G_ModelType) +
                QStringLiteral("に接続しなおしてから再び転送処理を行ってください。"),
            kTransferTitle);
}

qint16 TransferEngine::connectFixedPort()
{
    showBottom(QStringLiteral("本体の電源スイッチをONにして下さい。"), LinkColour::Black);
    log(QStringLiteral("受信"), QStringLiteral("機種ｺｰﾄﾞ待ち"));
    if (!WaitReceive(4))
        return kFailed;
    if (!receive(M_CommPort, 4))
        return kFailed;
    showBottom(QString(), LinkColour::Black);
    const QString code = bytesText(std::span(bytRcv).first(3));
    log(QStringLiteral("受信"), code);
    // The device is on: from now on it answers at once or not at all.
    m_repliesTimed = true;

    if (code == QLatin1String("C1A")) {
        if (G_ModelType == model::FType) {
            showWrongVariant(model::AType);
            return kFailed;
        }
    } else if (code == QLatin1String("C1F")) {
        if (G_ModelType == model::AType) {
            showWrongVariant(model::FType);
            return kFailed;
        }
    } else {
        log(QStringLiteral("エラー"), QStringLiteral("未知のコード受信"));
        m_failureCause = QStringLiteral("判別できない機種が接続されています。");
        message(QStringLiteral("判別不可能な機種が接続されています。") + kCrLf +
                    QStringLiteral("USBｹｰﾌﾞﾙを一旦抜いてから接続し直して再び転送処理を行ってください。"),
                kTransferTitle);
        return kFailed;
    }
    return transfer();
}

qint16 TransferEngine::detectDevice()
{
    std::vector<qint16> opened;
    QList<RefusedDevice> refused;
    {
        const HeldPortDevices devices;
        for (qint16 port = 1; port <= comm::kLastPort; ++port) {
            // Ports without a device are passed over quietly: most of the nine never exist.
            if (!CommPortPresent(port))
                continue;
            // A refused port is logged, not shown: one message below names them all.
            if (G_CommOpen(port, OpenFailure::Logged) != -1) {
                opened.push_back(port);
                ConfigurePort(port);
            } else {
                refused.append({CommDevicePath(port), G_LastErrorText});
            }
        }
        if (opened.empty()) {
            message(noPortMessage(refused), kPortOpenTitle);
            return kFailed;
        }
    }

    showBottom(QStringLiteral("本体の電源スイッチをONにして下さい。"), LinkColour::Black);
    log(QStringLiteral("受信"), QStringLiteral("機種ｺｰﾄﾞ待ち"));
    letUiRun();

    bool found = false;
    bool failed = false;
    bool hungUp = false;
    while (!found && !failed && !M_IsCanceled) {
        // A port that can no longer be asked (an adapter pulled out) has been reported once; it
        // is closed and left out rather than reported on every round. So is one whose far side
        // hung up: nothing will ever come from it.
        for (auto it = opened.begin(); it != opened.end();) {
            const bool unusable = G_GetReceiveLength(*it) < 0;
            const bool lost = !unusable && CommLineLost(*it);
            if (unusable || lost) {
                hungUp = hungUp || lost;
                G_CommClose(*it);
                it = opened.erase(it);
            } else {
                ++it;
            }
        }
        if (opened.empty()) {
            if (hungUp)
                lineLost();
            else
                message(noPortMessage(), kPortOpenTitle);
            return kFailed;
        }
        for (qint16 port : opened) {
            if (G_GetReceiveLength(port) >= 4) {
                if (receive(port, 4)) {
                    const QString code = bytesText(std::span(bytRcv).first(3));
                    log(QStringLiteral("受信"), code);
                    qint16 connected = 0;
                    if (code == QLatin1String("C1A"))
                        connected = model::AType;
                    else if (code == QLatin1String("C1F"))
                        connected = model::FType;
                    if (connected != 0) {
                        M_CommPort = port;
                        const qint16 other = connected == model::AType ? model::FType : model::AType;
                        if (G_ModelType == other && M_IsReadMode) {
                            G_ModelType = connected;
                        } else if (G_ModelType == other) {
                            showWrongVariant(connected);
                            failed = true;
                        }
                        found = !failed;
                        break;
                    }
                }
            }
            if (M_IsCanceled)
                break;
            letUiRun();
        }
        if (!found && !failed && !M_IsCanceled)
            idle();
    }
    if (failed)
        M_CommPort = 0;
    // A device that answered after the user cancelled is not kept: the window has already
    // closed its port, so nothing would close this one.
    if (M_IsCanceled)
        M_CommPort = 0;
    for (qint16 port : opened) {
        if (port != M_CommPort)
            G_CommClose(port);
    }
    if (M_IsCanceled || failed)
        return kFailed;

    M_WatchPort = M_CommPort;
    m_repliesTimed = true;
    if (waitForCable() != kDone)
        return kFailed;
    log(QStringLiteral("ポート自動検出"), QString::number(M_CommPort));
    showBottom(QString(), LinkColour::Black);
    return transfer();
}

qint16 TransferEngine::transfer()
{
    showBottom(QStringLiteral("設定内容を転送しています。"), LinkColour::Black);
    showProgress(0);
    const qint16 result = M_IsReadMode ? ReadFromDevice() : WriteToDevice();
    if (result == kDone) {
        showBottom(QStringLiteral("設定内容の転送が終了しました。"), LinkColour::Black);
        showProgress(100);
    }
    return result;
}

qint16 TransferEngine::exchangeVersion()
{
    log(QStringLiteral("送信"), QStringLiteral("V"));
    if (G_SendMsgByte(M_CommPort, QByteArrayLiteral("V\r")) != 0) {
        ShowSendError(QStringLiteral("送信") + QStringLiteral("V"));
        return kFailed;
    }
    if (!RcvLine()) {
        if (m_lineOverflow) {
            log(QStringLiteral("受信"), bytesText(bytRcv));
            m_failureCause = QStringLiteral("本体のバージョンの応答が正しくありません。");
            ShowSendError(QStringLiteral("受信") + QStringLiteral("V"));
        }
        return kFailed;
    }
    const QString reply = bytesText(std::span(bytRcv).first(static_cast<size_t>(m_lineLength - 1)));
    log(QStringLiteral("受信"), reply);
    if (!IsVersionSupported(ParseDeviceVersion(reply))) {
        const QString version = DeviceVersionText(reply);
        m_failureCause = QStringLiteral("本体のバージョン %1 には対応していません。")
                             .arg(version.isEmpty() ? reply : version);
        message(
            QStringLiteral("本体のバージョンが合いません。対応したバージョンの設定ソフトを使用してください"),
            kTransferTitle);
        return kVersionRefused;
    }
    return kDone;
}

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

bool TransferEngine::receive(qint16 port, int count)
{
    return G_RcvMsgByte(port, bytRcv, static_cast<qint16>(count)) == count;
}

qint16 TransferEngine::readBlock(int address, const QString &sendFailure)
{
    log(QStringLiteral("送信"), QStringLiteral("RO") + BlockAddress(address));
    if (G_SendMsgByte(M_CommPort, ReadRequest(address)) != 0) {
        ShowSendError(sendFailure);
        return kFailed;
    }
    if (!WaitReceive(kBlockSize) || !receive(M_CommPort, kBlockSize))
        return kFailed;
    G_viewComuniStatusBytes(QStringLiteral("受信"), std::span(bytRcv).first(kBlockSize));
    return kDone;
}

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
            message(failedMessage(), kTransferTitle);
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
    const std::optional<DeviceBackup> saved =
        SaveDeviceBackup(before, length, G_ModelType, LogNow(), folder, &reason, m_backupForm);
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

bool TransferEngine::replyOverdue(qint64 waitStart)
{
    if (!m_repliesTimed || CommClockMs() - waitStart < m_replyTimeoutMs)
        return false;
    log(QStringLiteral("エラー"), QStringLiteral("応答なし"));
    showBottom(QStringLiteral("本体から応答がありません。"), LinkColour::Red);
    message(QStringLiteral("本体から応答がありません。") + kCrLf +
                QStringLiteral("本体の電源とUSBケーブルを確認してから再び転送処理を行ってください。") +
                (m_deviceChanged ? kCrLf + incompleteMessage() : QString()),
            kTransferTitle);
    if (m_deviceChanged)
        m_incompleteTold = true;
    return true;
}

void TransferEngine::lineLost()
{
    log(QStringLiteral("エラー"), QStringLiteral("接続断"));
    showBottom(QStringLiteral("本体との接続が切れました。"), LinkColour::Red);
}

bool TransferEngine::RcvLine()
{
    m_lineOverflow = false;
    m_lineLength = 0;
    int count = 0;
    const qint64 start = CommClockMs();
    for (;;) {
        // A cancelled transfer does not touch the port again: the window has closed it.
        if (M_IsCanceled)
            return false;
        bool gotByte = false;
        if (G_GetReceiveLength(M_CommPort) > 0) {
            quint8 byte = 0;
            if (G_RcvMsgByte(M_CommPort, std::span(&byte, 1), 1) == 1) {
                gotByte = true;
                bytRcv[static_cast<size_t>(count++)] = byte;
                if (byte == '\r') {
                    m_lineLength = count;
                    return true;
                }
                if (count == static_cast<int>(bytRcv.size())) {
                    m_lineOverflow = true;
                    return false;
                }
            }
        }
        if (M_IsCanceled)
            return false;
        if (!M_IsCtsOn) {
            lineLost();
            return false;
        }
        if (gotByte) {
            letUiRun();
        } else {
            if (replyOverdue(start))
                return false;
            idle();
        }
    }
}

bool TransferEngine::WaitReceive(qint32 n)
{
    const qint64 start = CommClockMs();
    for (;;) {
        if (M_IsCanceled)
            return false;
        if (G_GetReceiveLength(M_CommPort) >= n)
            return true;
        if (!M_IsCtsOn) {
            lineLost();
            return false;
        }
        if (replyOverdue(start))
            return false;
        idle();
    }
}

void TransferEngine::LineWatchTick()
{
    m_lastTickMs = CommClockMs();
    m_sinceTick.start();
    if (M_IsCanceled)
        return;
    if (M_TickCount < 0)
        M_TickCount = 0;
    ++M_TickCount;
    if (M_TickCount > 30000)
        M_TickCount = 0;

    if (G_CommHandle(M_WatchPort) != -1) {
        qint16 cts = 0, dsr = 0, ring = 0, rlsd = 0;
        if (G_GetCommModemStatus(M_WatchPort, cts, dsr, ring, rlsd) != 0 || cts != 1) {
            if (m_frontEnd)
                m_frontEnd->setCtsIndicator(LinkColour::Red);
            M_IsCtsOn = false;
        } else {
            if (m_frontEnd)
                m_frontEnd->setCtsIndicator(LinkColour::Green);
            M_IsCtsOn = true;
        }
    }
    if (m_frontEnd)
        m_frontEnd->lineWatched();
}

void TransferEngine::ShowSendError(const QString &comment)
{
    log(QStringLiteral("エラー"), comment);
    showBottom(kTransferFailed, LinkColour::Red);
    message(failedMessage(), kTransferTitle);
    if (m_deviceChanged)
        m_incompleteTold = true;
}

void TransferEngine::ClosePort()
{
    m_timer.stop();
    if (M_CommPort == 0)
        return;
    const qint16 port = M_CommPort;
    M_CommPort = 0;
    log(QStringLiteral("ポートクローズ"), QString::number(port));
    const qint16 result = G_CommClose(port);
    log(QStringLiteral("ポートクローズ"), result == -1 ? QStringLiteral("失敗") : QStringLiteral("成功"));
}

void TransferEngine::showBottom(const QString &text, LinkColour colour)
{
    if (m_frontEnd && !M_IsCanceled)
        m_frontEnd->showBottomMessage(text, colour);
}

void TransferEngine::showProgress(int percent)
{
    // A read's first blocks are measured against a guessed length; once the device's own is
    // known the share done may come out smaller than the one already shown.
    if (percent < m_progressShown)
        return;
    m_progressShown = percent;
    if (m_frontEnd && !M_IsCanceled)
        m_frontEnd->showProgress(percent);
}

void TransferEngine::letUiRun()
{
    toolkit().processEvents();
}

void TransferEngine::idle()
{
    // Waiting first and then running the events means that input which arrives during the wait
    // is taken in before the next check; the other order would sleep on input already taken.
    if (!M_IsCanceled)
        WaitForCommInput(kIdleWaitMs);
    toolkit().processEvents();
    // The line watch keeps the ports' time: where the ports' clock runs apart from the timer's
    // (ports played in memory), the waits tick it themselves.
    if (m_timer.isActive() && CommClockMs() - m_lastTickMs >= kLineWatchMs)
        LineWatchTick();
}
