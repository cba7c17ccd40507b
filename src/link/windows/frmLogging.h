// The line monitor, a maintenance window: it listens on every free serial port, locks onto the
// first one that delivers data, and shows each event line the device reports with a short
// description, writing it to SYSTEM.LOG as well. It only listens; it never sends anything.
//
// The main window opens it with frmLogging::open(this), which hides the main window and shows the
// monitor without waiting. Closing the monitor releases its ports, shows the owner window again
// and deletes the monitor.
#pragma once

#include "MonitorLine.h"

#include <QWidget>

#include <array>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class frmLogging final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint16 kPorts = 9;

    // Loads the window: opens every free port and tells the user when none could be opened.
    explicit frmLogging(QWidget *owner, QWidget *parent = nullptr);
    ~frmLogging() override;
    Q_DISABLE_COPY_MOVE(frmLogging)

    // Hides the owner, shows a new monitor without waiting; the monitor deletes itself once closed.
    static frmLogging *open(QWidget *owner);

    // The port being listened to; 0 while none has been chosen.
    qint16 monitoredPort() const { return m_monitoredPort; }
    // The port whose device went away and is waited for; 0 when none is.
    qint16 lostPort() const { return m_lostPort; }
    // The box's text as the monitor keeps it: every line followed by CR LF.
    const QString &logText() const { return m_log.text(); }

    QMenuBar *menuBar = nullptr;
    QMenu *mnuConnect = nullptr;
    QPlainTextEdit *txtLog = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *cmdClose = nullptr;
    QTimer *Timer1 = nullptr;
    // Looks for the device of a port that went away, while Timer1 rests.
    QTimer *tmrReconnect = nullptr;
    // The entry of COMn, n = 1 to 9.
    QAction *mnuCOM(int n) const;

    // The configuration of a port to listen on; false when it cannot be opened.
    static bool OpenMonitorPort(qint16 n);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void Timer1_Timer();
    void mnuConnect_Opened();
    void mnuCOM_Click(qint16 n);
    void Command1_Click();
    void closeHeldPorts();
    void completeLine(const QString &line);
    void showPort(qint16 n);
    void lineLost(qint16 n);
    void tryReconnect();
    void stopWaitingForLostPort();

    QWidget *m_owner = nullptr;
    qint16 m_monitoredPort = 0;
    qint16 m_lostPort = 0;
    std::array<bool, kPorts + 1> m_opened{};
    QString m_lostPath; // the device file of m_lostPort when it went away
    monitor::LineAssembler m_line;
    monitor::MonitorLog m_log;
    monitor::MonitorSysLog m_sysLog;
    std::array<QAction *, kPorts + 1> m_mnuCOM{};
    bool m_inTick = false;
    bool m_closed = false;
};
