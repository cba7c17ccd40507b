// The port dialog: automatic detection over COM1 to COM9, or one fixed port. Each port is tested
// once, when the dialog opens; only the ports that could be opened then can be chosen. OK stores
// the two preferences COM自動 and COMポート, cancel stores nothing. Each option's hint names the
// device the port stands for; the port assignment window, opened from beside the options, changes
// that, after which the ports are tested again.
//
// The main window runs it with frmSelCommPort::showModal(this), which returns when it closes.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmSelCommPort final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPorts = 9;

    explicit frmSelCommPort(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(frmSelCommPort)

    // Shows the dialog modally over the owner and returns once it has closed.
    static void showModal(QWidget *owner);

    QLabel *lblComment = nullptr;
    QCheckBox *chkComAuto = nullptr;
    QGroupBox *Frame1 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdPortAssign = nullptr;
    QWidget *pctFormBottomMsg = nullptr;
    QLabel *lblFormBottomMsg = nullptr;

    // The option of COMn, n = 1 to 9.
    QRadioButton *optCommNumber(int n) const;
    // "1" when the port could be opened when the dialog loaded, "0" when not.
    QString tag(int n) const;

private:
    void buildControls();
    // Tests each port, tags and enables its option and writes its hint.
    void testPorts();
    void refreshEnabling();
    void cmdPortAssign_Click();
    void cmdOk_Click();

    QRadioButton *m_options[kPorts] = {};
    QButtonGroup *m_group = nullptr;
};
