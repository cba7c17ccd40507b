#include "frmLogging.h"

#include "ProgramFolder.h"
#include "SysLog.h"
#include "Toolkit.h"
#include "mdlComm.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace {

const QString kCaptionSuffix = QStringLiteral(" - CV7");
// The window holds the ports it listens on from the moment it opens: its title says first of all
// that it is the line monitor, then which port it holds.
const QString kCaptionPrefix = QStringLiteral("回線モニター - ");

QString caption(const QString &state)
{
    return kCaptionPrefix + state + kCaptionSuffix;
}
const QString kCrLf = QStringLiteral("\r\n");
// Bytes taken from the port per tick; the port's queue holds 1024.
constexpr qint32 kReadChunk = 1024;

QString initialText()
{
    return kCrLf + QStringLiteral("　【この画面はメンテナンス専用です】") + kCrLf + kCrLf +
           QStringLiteral("　通常は操作する必要はありません。") + kCrLf +
           QStringLiteral("　「閉じる」ボタンを押してください。") + kCrLf;
}

// The box shows CR LF as one line break.
QString shownText(QString text)
{
    return text.replace(kCrLf, QStringLiteral("\n"));
}

QString closedCaption()
{
    return caption(QStringLiteral("ポートは閉じています"));
}

} // namespace

frmLogging::frmLogging(QWidget *owner, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner), m_log(initialText())
{
    setObjectName(QStringLiteral("frmLogging"));
    buildControls();
    setFixedSize(sizeHint());
    if (m_owner)
        move(m_owner->frameGeometry().center() - rect().center());

    m_line.clear();
    m_monitoredPort = 0;
    bool anyOpened = false;
    const HeldPortDevices devices;
    for (qint16 n = 1; n <= kPorts; ++n) {
        m_opened[n] = false;
        // Most of the nine ports never exist on a machine; those are passed over quietly.
        if (CommPortPresent(n) && OpenMonitorPort(n)) {
            m_opened[n] = true;
            anyOpened = true;
        }
    }
    if (anyOpened) {
        setWindowTitle(caption(QStringLiteral("通信ポート監視中")));
    } else {
        setWindowTitle(closedCaption());
        MsgBox(QStringLiteral("ポートは全て使用中、もしくは使用できません") + kCrLf,
               QStringLiteral("ポートのオープンエラー"), MsgButtons::Ok, MsgIcon::Information);
    }
    Timer1->start();
}

frmLogging::~frmLogging()
{
    closeHeldPorts();
}

frmLogging *frmLogging::open(QWidget *owner)
{
    if (owner)
        owner->hide();
    auto *window = new frmLogging(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void frmLogging::buildControls()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuConnect = menuBar->addMenu(QStringLiteral("接続(&C)"));
    mnuConnect->setObjectName(QStringLiteral("mnuConnect"));
    for (qint16 n = 1; n <= kPorts; ++n) {
        QAction *entry = mnuConnect->addAction(QStringLiteral("COM") + QString::number(n));
        entry->setObjectName(QStringLiteral("mnuCOM%1").arg(n));
        entry->setCheckable(true);
        connect(entry, &QAction::triggered, this, [this, n] { mnuCOM_Click(n); });
        m_mnuCOM[n] = entry;
    }
    connect(mnuConnect, &QMenu::aboutToShow, this, &frmLogging::mnuConnect_Opened);

    txtLog = new QPlainTextEdit(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    // Lines only ever arrive; an undo history would keep every one of them.
    txtLog->setUndoRedoEnabled(false);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setMinimumSize(520, 320);
    txtLog->setPlainText(shownText(m_log.text()));

    Command1 = new QPushButton(QStringLiteral("ログファイルを開く"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    tmrReconnect = new QTimer(this);
    tmrReconnect->setObjectName(QStringLiteral("tmrReconnect"));
    tmrReconnect->setInterval(monitor::kReconnectIntervalMs);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(txtLog);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &frmLogging::Command1_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes the monitor as its close button does, wherever the focus is in it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, cmdClose,
            &QPushButton::click);
    connect(Timer1, &QTimer::timeout, this, &frmLogging::Timer1_Timer);
    connect(tmrReconnect, &QTimer::timeout, this, &frmLogging::tryReconnect);
}

QAction *frmLogging::mnuCOM(int n) const
{
    return n >= 1 && n <= kPorts ? m_mnuCOM[static_cast<size_t>(n)] : nullptr;
}

bool frmLogging::OpenMonitorPort(qint16 n)
{
    if (G_CommOpen(n) == -1)
        return false;
    ConfigurePort(n);
    return true;
}

void frmLogging::showPort(qint16 n)
{
    setWindowTitle(caption(QStringLiteral("COM") + QString::number(n) + QStringLiteral("オープン中")));
}

void frmLogging::Timer1_Timer()
{
    // A report box raised from inside a tick lets further ticks run; they wait for this one.
    if (m_inTick || m_closed)
        return;
    m_inTick = true;

    if (m_monitoredPort == 0) {
        qint16 found = 0;
        bool anyLeft = false;
        for (qint16 n = 1; n <= kPorts && found == 0; ++n) {
            if (!m_opened[n])
                continue;
            const qint32 waiting = G_GetReceiveLength(n);
            if (waiting < 0) {
                // A port that can no longer be asked (an adapter pulled out) has been reported
                // once; it is let go rather than reported on every tick.
                G_CommClose(n);
                m_opened[n] = false;
            } else if (waiting > 0) {
                found = n;
            } else {
                anyLeft = true;
            }
        }
        if (found == 0 && !anyLeft && windowTitle() != closedCaption())
            setWindowTitle(closedCaption());
        if (found != 0) {
            m_monitoredPort = found;
            for (qint16 n = 1; n <= kPorts; ++n) {
                if (m_opened[n] && n != found)
                    G_CommClose(n);
                m_opened[n] = false;
            }
            showPort(found);
            // The data that decided the choice is read on the next tick.
        }
    } else {
        const qint16 port = m_monitoredPort;
        const qint32 waiting = G_GetReceiveLength(port);
        if (waiting < 0 || (waiting == 0 && CommLineLost(port))) {
            // The device has gone (switched off, an adapter pulled out): stop listening rather
            // than poll a dead port, and take it up again when the device is back.
            lineLost(port);
        } else if (waiting > 0) {
            std::vector<quint8> buffer(static_cast<size_t>(qMin(waiting, kReadChunk)));
            const qint16 got = G_RcvMsgByte(port, buffer, static_cast<qint16>(buffer.size()));
            if (got > 0) {
                const QByteArray bytes(reinterpret_cast<const char *>(buffer.data()), got);
                for (const QString &line : m_line.feed(bytes))
                    completeLine(line);
            }
        }
    }
    m_inTick = false;
}

void frmLogging::lineLost(qint16 n)
{
    m_lostPath = CommDevicePath(n);
    G_CommClose(n);
    m_monitoredPort = 0;
    m_lostPort = n;
    m_line.clear();
    setWindowTitle(closedCaption());
    m_sysLog.flush();
    WriteSysLogMsg(monitor::LineLostText(n));
    Timer1->stop();
    tmrReconnect->start();
}

void frmLogging::tryReconnect()
{
    const qint16 n = m_lostPort;
    if (n == 0 || m_closed) {
        tmrReconnect->stop();
        return;
    }
    if (!monitor::DeviceFileMayBeBack(n, m_lostPath))
        return;
    // Quietly: a device that is not back yet is no failure to report.
    const HeldPortDevices devices;
    if (!CommPortPresent(n) || G_CheckComm(n) != 0)
        return;
    if (!OpenMonitorPort(n))
        return;
    if (CommLineLost(n)) {
        G_CommClose(n);
        return;
    }
    stopWaitingForLostPort();
    m_monitoredPort = n;
    showPort(n);
    WriteSysLogMsg(monitor::LineBackText(n));
}

void frmLogging::stopWaitingForLostPort()
{
    m_lostPort = 0;
    tmrReconnect->stop();
    if (!m_closed)
        Timer1->start();
}

void frmLogging::completeLine(const QString &line)
{
    const QString entry = monitor::DescribeLine(line);
    if (m_log.append(entry)) {
        txtLog->setPlainText(shownText(m_log.text()));
    } else {
        QTextCursor end(txtLog->document());
        end.movePosition(QTextCursor::End);
        end.insertText(shownText(entry + kCrLf));
    }
    m_sysLog.write(entry);
    txtLog->moveCursor(QTextCursor::End);
    txtLog->ensureCursorVisible();
    txtLog->verticalScrollBar()->setValue(txtLog->verticalScrollBar()->maximum());
}

void frmLogging::mnuConnect_Opened()
{
    for (qint16 n = 1; n <= kPorts; ++n) {
        m_mnuCOM[n]->setChecked(n == m_monitoredPort);
        // Free ports and the port this window holds stay selectable.
        m_mnuCOM[n]->setEnabled(G_CheckComm(n) != -1);
    }
}

void frmLogging::mnuCOM_Click(qint16 n)
{
    m_sysLog.flush();
    closeHeldPorts();
    stopWaitingForLostPort();
    // A piece of a line from the port left behind does not belong to the new port's first line.
    m_line.clear();
    if (OpenMonitorPort(n)) {
        m_monitoredPort = n;
        showPort(n);
    } else {
        setWindowTitle(closedCaption());
    }
    for (qint16 k = 1; k <= kPorts; ++k)
        m_mnuCOM[k]->setChecked(k == m_monitoredPort);
}

void frmLogging::closeHeldPorts()
{
    if (m_monitoredPort != 0) {
        G_CommClose(m_monitoredPort);
        m_monitoredPort = 0;
        return;
    }
    for (qint16 n = 1; n <= kPorts; ++n) {
        if (m_opened[n])
            G_CommClose(n);
        m_opened[n] = false;
    }
}

void frmLogging::Command1_Click()
{
    const QString path = GetSysLogPath();
    if (!FileExists(path)) {
        MsgBox(QStringLiteral("ログファイルはまだありません。") + kCrLf + path, QStringLiteral("CV7F設定"),
               MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // A file URL handed to the desktop, never a command line.
    if (!toolkit().openWithDesktop(path)) {
        MsgBox(QStringLiteral("ログファイルを開けませんでした。") + kCrLf + path, QStringLiteral("CV7F設定"),
               MsgButtons::Ok, MsgIcon::Exclamation);
    }
}

void frmLogging::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    Timer1->stop();
    tmrReconnect->stop();
    m_sysLog.flush();
    closeHeldPorts();
    if (m_owner)
        m_owner->show();
}
