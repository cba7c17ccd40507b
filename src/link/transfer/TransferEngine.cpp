#include "TransferEngine.h"

#include "ComuniStatus.h"
#include "Globals.h"
#include "Preferences.h"
#include "SysLog.h"
#include "Toolkit.h"
#include "TransferSteps.h"
#include "mdlComm.h"

using namespace transfer_steps;

namespace {

// How long the answer to a request may follow a model code that came in its place before the
// request is taken as unheard; the device answers at once.
constexpr int kLateAnswerMs = 300;
// How many model codes in a row may come in place of the version before the reply counts as one.
constexpr int kMostModelCodes = 3;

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
    // A model code in place of the answer means the device has just been switched on again, or
    // that its code came late. A late one is followed by the answer at once; a device switched on
    // anew never saw the request, which then goes once more.
    QString reply;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0 && M_IsCanceled)
            return kFailed;
        if (attempt == 0 || !replyBegins(kLateAnswerMs)) {
            log(QStringLiteral("送信"), QStringLiteral("V"));
            if (G_SendMsgByte(M_CommPort, QByteArrayLiteral("V\r")) != 0) {
                ShowSendError(QStringLiteral("送信") + QStringLiteral("V"));
                return kFailed;
            }
        }
        if (!RcvLine()) {
            if (m_lineOverflow) {
                log(QStringLiteral("受信"), bytesText(bytRcv));
                m_failureCause = QStringLiteral("本体のバージョンの応答が正しくありません。");
                ShowSendError(QStringLiteral("受信") + QStringLiteral("V"));
            }
            return kFailed;
        }
        reply = bytesText(std::span(bytRcv).first(static_cast<size_t>(m_lineLength - 1)));
        log(QStringLiteral("受信"), reply);
        const bool modelCode = reply == QLatin1String("C1A") || reply == QLatin1String("C1F");
        if (!modelCode || attempt == kMostModelCodes)
            break;
    }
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

bool TransferEngine::replyOverdue(qint64 waitStart)
{
    if (!m_repliesTimed || CommClockMs() - waitStart < m_replyTimeoutMs)
        return false;
    log(QStringLiteral("エラー"), QStringLiteral("応答なし"));
    showBottom(QStringLiteral("本体から応答がありません。"), LinkColour::Red);
    tellFailure(QStringLiteral("本体から応答がありません。") + kCrLf +
                QStringLiteral("本体の電源とUSBケーブルを確認してから再び転送処理を行ってください。") +
                (m_deviceChanged ? kCrLf + incompleteMessage() : QString()));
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

bool TransferEngine::replyBegins(int ms)
{
    const qint64 start = CommClockMs();
    while (!M_IsCanceled && M_IsCtsOn && CommClockMs() - start < ms) {
        if (G_GetReceiveLength(M_CommPort) > 0)
            return true;
        idle();
    }
    return false;
}

bool TransferEngine::WaitReceive(qint32 n)
{
    const qint64 start = CommClockMs();
    for (;;) {
        if (M_IsCanceled)
            return false;
        const qint32 have = G_GetReceiveLength(M_CommPort);
        if (have >= n)
            return true;
        if (!M_IsCtsOn) {
            lineLost();
            return false;
        }
        if (replyOverdue(start))
            return false;
        idle(n);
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
    tellFailure(failedMessage());
    if (m_deviceChanged)
        m_incompleteTold = true;
}

void TransferEngine::tellFailure(const QString &text) const
{
    MsgBox(text, kTransferTitle, MsgButtons::Ok, m_deviceChanged ? MsgIcon::Exclamation : MsgIcon::Information);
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

void TransferEngine::idle(qint32 wanted)
{
    // Waiting first and then running the events means that input which arrives during the wait
    // is taken in before the next check; the other order would sleep on input already taken.
    // Without input the wait lasts until the line watch's next tick, no longer: the windows' events
    // and the line watch keep their pace, and a device nobody switches on costs a few wake-ups a
    // second rather than a hundred.
    if (!M_IsCanceled) {
        const qint64 now = CommClockMs();
        const qint64 nextTick = m_timer.isActive() ? m_lastTickMs + kLineWatchMs : now + kLineWatchMs;
        const int ms = static_cast<int>(qBound<qint64>(1, nextTick - now, qint64(kLineWatchMs)));
        if (wanted > 0 && M_CommPort != 0)
            WaitForCommBytes(M_CommPort, wanted, ms);
        else
            WaitForCommInput(ms);
    }
    toolkit().processEvents();
    // The line watch keeps the ports' time: where the ports' clock runs apart from the timer's
    // (ports played in memory), the waits tick it themselves.
    if (m_timer.isActive() && CommClockMs() - m_lastTickMs >= kLineWatchMs)
        LineWatchTick();
}
