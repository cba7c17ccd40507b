// Reaching the device: the fixed port and its cable, or detection over every port present, then
// the model code that tells which variant is on the line.
#include "TransferEngine.h"

#include "Globals.h"
#include "PortAccess.h"
#include "TransferSteps.h"
#include "mdlComm.h"

#include <QHash>

#include <span>
#include <vector>

using namespace transfer_steps;

namespace {

// Line-watch ticks the cable wait allows (about 3.1 s).
constexpr qint16 kCableTicks = 30;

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

// Opens every port with a device for detection; none after telling the user they all failed.
std::vector<qint16> openPresentPorts()
{
    std::vector<qint16> opened;
    QList<RefusedDevice> refused;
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
    if (opened.empty())
        message(noPortMessage(refused), kPortOpenTitle);
    return opened;
}

// A port that can no longer be asked (an adapter pulled out) has been reported once; it is closed
// and left out rather than reported on every round. So is one whose far side hung up: nothing will
// ever come from it, and hungUp is set.
void dropDeadPorts(std::vector<qint16> &opened, bool &hungUp)
{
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
}

} // namespace

QString transfer_steps::fixedPortMessage(qint16 port)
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
    // The line above names the variant the settings are for; this one says what is on the line.
    log(QStringLiteral("本体の機種"), model::typeName(connected) + QStringLiteral("（設定は") +
                                       model::typeName(G_ModelType) + QStringLiteral("）"));
    message(model::productName(connected) + QStringLiteral("が接続されています。") + kCrLf +
                model::productName(G_ModelType) +
                QStringLiteral("に接続しなおしてから再び転送処理を行ってください。"),
            kTransferTitle);
}

bool TransferEngine::takeCodeBytes(qint16 port, QByteArray &pending)
{
    // No more than the code needs: what follows it is the device's answer to what comes next.
    const qint32 wanted = qMin(G_GetReceiveLength(port), qint32(kModelCodeLength - pending.size()));
    if (wanted <= 0)
        return wanted == 0;
    if (!receive(port, wanted))
        return false;
    pending.append(reinterpret_cast<const char *>(bytRcv.data()), wanted);
    return true;
}

qint16 TransferEngine::connectFixedPort()
{
    showBottom(QStringLiteral("本体の電源スイッチをONにして下さい。"), LinkColour::Black);
    log(QStringLiteral("受信"), QStringLiteral("機種ｺｰﾄﾞ待ち"));
    QByteArray pending;
    std::optional<QByteArray> taken;
    while (!taken) {
        if (!WaitReceive(1) || !takeCodeBytes(M_CommPort, pending))
            return kFailed;
        taken = TakeModelCode(pending);
    }
    showBottom(QString(), LinkColour::Black);
    const QString code = QString::fromLatin1(*taken);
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
    std::vector<qint16> opened = openPresentPorts();
    if (opened.empty())
        return kFailed;

    showBottom(QStringLiteral("本体の電源スイッチをONにして下さい。"), LinkColour::Black);
    log(QStringLiteral("受信"), QStringLiteral("機種ｺｰﾄﾞ待ち"));
    letUiRun();

    Detection detection = Detection::Waiting;
    bool hungUp = false;
    QHash<qint16, QByteArray> pending; // what each port has sent towards its model code
    while (detection == Detection::Waiting && !M_IsCanceled) {
        dropDeadPorts(opened, hungUp);
        if (opened.empty()) {
            if (hungUp)
                lineLost();
            else
                message(noPortMessage(), kPortOpenTitle);
            return kFailed;
        }
        detection = pollModelCodes(opened, pending);
        if (detection == Detection::Waiting && !M_IsCanceled)
            idle();
    }
    const bool failed = detection == Detection::Failed;
    closeOtherPorts(opened, failed);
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

TransferEngine::Detection TransferEngine::pollModelCodes(const std::vector<qint16> &opened,
                                                         QHash<qint16, QByteArray> &pending)
{
    for (qint16 port : opened) {
        QByteArray &bytes = pending[port];
        if (G_GetReceiveLength(port) > 0 && takeCodeBytes(port, bytes)) {
            if (const std::optional<QByteArray> taken = TakeModelCode(bytes)) {
                const QString code = QString::fromLatin1(*taken);
                log(QStringLiteral("受信"), code);
                if (const Detection detection = acceptModelCode(port, code); detection != Detection::Waiting)
                    return detection;
            }
        }
        if (M_IsCanceled)
            break;
        letUiRun();
    }
    return Detection::Waiting;
}

TransferEngine::Detection TransferEngine::acceptModelCode(qint16 port, const QString &code)
{
    qint16 connected = 0;
    if (code == QLatin1String("C1A"))
        connected = model::AType;
    else if (code == QLatin1String("C1F"))
        connected = model::FType;
    if (connected == 0)
        return Detection::Waiting;
    M_CommPort = port;
    const qint16 other = connected == model::AType ? model::FType : model::AType;
    if (G_ModelType == other && M_IsReadMode) {
        G_ModelType = connected;
    } else if (G_ModelType == other) {
        showWrongVariant(connected);
        return Detection::Failed;
    }
    return Detection::Found;
}

void TransferEngine::closeOtherPorts(const std::vector<qint16> &opened, bool failed)
{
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
}
