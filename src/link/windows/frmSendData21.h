// The transfer wizard: prepare the device (STEP 1), switch it on, which runs the transfer
// (STEP 2), switch it off (STEP 3), and a closing page. Closing it, whichever way, closes the
// transfer port and hands control back to the window that opened it.
//
// How the main window opens it: frmSendData21::open(owner, readMode) hides the owner window,
// creates the wizard and shows it without waiting. When the wizard closes it makes the owner
// window visible again and calls owner->DataReaded() (read mode) or owner->DataWrited() (write
// mode), whatever the outcome, then deletes itself. A new wizard is made for every transfer.
#pragma once

#include "TransferFrontEnd.h"

#include <QWidget>

#include <optional>

class BottomMessageStrip;
class ClickGuard;
class CtsLamp;
class ElidedLabel;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TransferEngine;
class TransferOwner;

class frmSendData21 final : public QWidget, public TransferFrontEnd
{
    Q_OBJECT

public:
    // Loads the window: takes the preferred port and, for a fixed port that cannot be opened
    // now, tells the user and marks the transfer cancelled (the window then closes as soon as it
    // is shown). Shows STEP 1.
    frmSendData21(TransferOwner *owner, bool readMode, QWidget *parent = nullptr);
    ~frmSendData21() override;
    Q_DISABLE_COPY_MOVE(frmSendData21)

    // Hides the owner window and shows a new wizard; the wizard deletes itself after closing.
    static frmSendData21 *open(TransferOwner *owner, bool readMode);

    // Read from the device (true) or write to it (false).
    bool M_IsReadMode = false;
    // 1 = STEP 1; 2 = transfer running, failure page or closing page; 3 = STEP 3.
    qint16 M_Step = 1;

    // The protocol state: cancel flag, ports, CTS, and its line-watch timer tmr100ms.
    TransferEngine &engine() const { return *m_engine; }
    // A transfer runs: closing the window cancels it, and it ends at its next wait.
    bool transferRunning() const { return m_transferRunning; }

    void ShowStep1();
    // Runs the transfer: 0 done, 1 the device's version is not supported, -1 failed or cancelled.
    qint16 ShowStep2();
    void ShowFinish();
    // The bottom message; does nothing once the transfer is cancelled.
    void ShowBottomMsg(const QString &text, const QColor &color);

    QLabel *lblMainMsg = nullptr;
    QLabel *lblStepNumb = nullptr;
    QLabel *imgPctView = nullptr;
    QLabel *lblStepMsg = nullptr;
    // The port the transfer uses, with its device: the fixed port, or the port detection found.
    ElidedLabel *lblPort = nullptr;
    QWidget *pctProgress = nullptr;
    QProgressBar *prgCommStep = nullptr;
    BottomMessageStrip *pctBottomMsg = nullptr;
    CtsLamp *shpCts = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdCancel = nullptr;
    // On the closing and failure pages of a write that kept the device's previous settings:
    // opens the folder that holds them in the file manager.
    QPushButton *cmdOpenBackupFolder = nullptr;
    QTimer *tmr100ms = nullptr;

    // TransferFrontEnd
    void showBottomMessage(const QString &text, LinkColour colour) override;
    void showProgress(int percent) override;
    void setCtsIndicator(LinkColour colour) override;
    void requestClose() override;
    void lineWatched() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // The steps of buildControls, in the order the controls are made: the step's heading, picture
    // and text, the progress panel, the buttons, then their places on the page.
    void buildStepTexts();
    void buildProgressPanel();
    void buildButtons();
    void layOutControls();
    void showPicture(const QString &fileName);
    void cmdNext_Click();
    void cmdCancel_Click();
    void closeIfCancelled();
    // The port line, again when the port or the way it is chosen has changed.
    void showPortLine();
    QString portLineText() const;
    // The lamp of the failure page: red, and no longer following the line.
    void showFailedLamp();
    // The line naming the kept previous settings ("" when none were kept), and the folder button.
    QString previousSettingsText();
    void openBackupFolder();
    // Enter presses the page's main button, Escape its cancel button; true when one was pressed.
    bool pressByKey(const QKeyEvent *key);
    void deleteIfDone();
    // Runs a page operation, reporting an unexpected failure; false when one happened.
    template <typename Operation> bool guarded(Operation operation);

    TransferOwner *m_owner = nullptr;
    TransferEngine *m_engine = nullptr;
    ClickGuard *m_nextGuard = nullptr;
    ClickGuard *m_cancelGuard = nullptr;
    bool m_closed = false;
    bool m_transferRunning = false;
    bool m_deleteWhenClosed = false;
    // A read for a comparison with the record on screen, which it leaves as it is.
    bool m_comparing = false;
    // The failure page is shown.
    bool m_failed = false;
    // The port is found by detection (the preferences' choice for this wizard).
    bool m_detecting = false;
    struct PortShown
    {
        qint16 port = 0;
        qint16 watched = 0;
        bool operator==(const PortShown &) const = default;
    };
    std::optional<PortShown> m_portShown;
};
