#include "frmSelCommPort.h"

#include "PortAccess.h"
#include "PortAssignment.h"
#include "PortAssignmentDialog.h"
#include "PortPreferences.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "Toolkit.h"
#include "mdlComm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char *const kTagProperty = "tag";

// "COM１" ... "COM９": the dialog shows the port numbers in full-width digits.
QString optionCaption(int n)
{
    return QStringLiteral("COM") + QChar(0xFF10 + n);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget->setPalette(palette);
}

} // namespace

frmSelCommPort::frmSelCommPort(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmSelCommPort"));
    setWindowTitle(QStringLiteral("通信ﾎﾟｰﾄ設定"));
    setModal(true);
    buildControls();

    // No driver is installed on this system: the cable's USB adapter is a serial device the
    // moment it is plugged in, and the port that stands for it is set in the assignment window.
    lblComment->setText(
        QStringLiteral("USBケーブルはシリアル機器として認識され、「ﾎﾟｰﾄ割当」で選択できます。") +
        QStringLiteral("\r\n") + QStringLiteral("設定内容を送信するシリアルポートを選択して下さい。"));
    lblFormBottomMsg->setText(QStringLiteral("選択できないポートは他で使用されているか、無い場合です。"));

    chkComAuto->setChecked(GetComAuto());
    const qint16 stored = GetComPort();
    if (stored >= 1 && stored <= kPorts)
        m_options[stored - 1]->setChecked(true);

    testPorts();
    refreshEnabling();
    connect(chkComAuto, &QCheckBox::clicked, this, &frmSelCommPort::refreshEnabling);

    setFixedSize(sizeHint());
}

void frmSelCommPort::testPorts()
{
    const ports::PortState state = ports::currentState(GetPrefsPath());
    const auto assigned = ports::resolve(state);
    const HeldPortDevices held(assigned);
    for (int n = 1; n <= kPorts; ++n) {
        QRadioButton *option = m_options[n - 1];
        const auto port = static_cast<qint16>(n);
        // A port held open by this program (1) is as unavailable here as one used elsewhere.
        const bool free = G_CheckComm(port) == 0;
        option->setProperty(kTagProperty, free ? QStringLiteral("1") : QStringLiteral("0"));
        option->setEnabled(free);

        const QString device = assigned[n].path;
        QString hint =
            QStringLiteral("COM%1: ").arg(n) + (device.isEmpty() ? QStringLiteral("なし") : device);
        if (const comm::SerialDeviceInfo *present = ports::findDevice(device, state.devices)) {
            const QString details = ports::deviceDetails(*present);
            if (!details.isEmpty())
                hint += QStringLiteral("（") + details + QStringLiteral("）");
        }
        option->setToolTip(ports::withRemedy(hint, free ? QString() : ports::portPermissionLine(port)));
    }
}

void frmSelCommPort::cmdPortAssign_Click()
{
    PortAssignmentDialog assignment(this);
    if (assignment.exec() != QDialog::Accepted)
        return;
    // The numbers now stand for other devices: what could be opened then says nothing now.
    testPorts();
    refreshEnabling();
}

void frmSelCommPort::showModal(QWidget *owner)
{
    frmSelCommPort dialog(owner);
    dialog.exec();
}

void frmSelCommPort::buildControls()
{
    lblComment = new QLabel(this);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    lblComment->setTextFormat(Qt::PlainText);

    chkComAuto = new QCheckBox(QStringLiteral("通信ﾎﾟｰﾄを自動的に検出する"), this);
    chkComAuto->setObjectName(QStringLiteral("chkComAuto"));

    Frame1 = new QGroupBox(QStringLiteral("通信ﾎﾟｰﾄ指定"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    auto *grid = new QGridLayout(Frame1);
    for (int n = 1; n <= kPorts; ++n) {
        auto *option = new QRadioButton(optionCaption(n), Frame1);
        option->setObjectName(QStringLiteral("optCommNumber%1").arg(n));
        m_options[n - 1] = option;
        m_group->addButton(option, n);
        // COM１ to COM５ in the upper row, COM６ to COM９ below.
        grid->addWidget(option, n <= 5 ? 0 : 1, n <= 5 ? n - 1 : n - 6);
    }

    // Beside the frame, not in it: the assignment matters to automatic detection as well, while
    // the frame is disabled.
    cmdPortAssign = new QPushButton(QStringLiteral("ﾎﾟｰﾄ割当(&A)..."), this);
    cmdPortAssign->setObjectName(QStringLiteral("cmdPortAssign"));
    auto *options = new QHBoxLayout;
    options->addWidget(Frame1, 1);
    auto *beside = new QVBoxLayout;
    beside->addWidget(cmdPortAssign);
    beside->addStretch();
    options->addLayout(beside);

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOk->setDefault(true);

    pctFormBottomMsg = new QWidget(this);
    pctFormBottomMsg->setObjectName(QStringLiteral("pctFormBottomMsg"));
    lblFormBottomMsg = new QLabel(pctFormBottomMsg);
    lblFormBottomMsg->setObjectName(QStringLiteral("lblFormBottomMsg"));
    lblFormBottomMsg->setTextFormat(Qt::PlainText);
    auto *bottom = new QHBoxLayout(pctFormBottomMsg);
    bottom->setContentsMargins(8, 4, 8, 4);
    bottom->addWidget(lblFormBottomMsg);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(12, 12, 12, 8);
    content->addWidget(lblComment);
    content->addWidget(chkComAuto);
    content->addLayout(options);
    content->addLayout(buttons);

    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addLayout(content);
    window->addWidget(pctFormBottomMsg);

    connect(cmdOk, &QPushButton::clicked, this, &frmSelCommPort::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPortAssign, &QPushButton::clicked, this, &frmSelCommPort::cmdPortAssign_Click);
}

QRadioButton *frmSelCommPort::optCommNumber(int n) const
{
    return n >= 1 && n <= kPorts ? m_options[n - 1] : nullptr;
}

QString frmSelCommPort::tag(int n) const
{
    const QRadioButton *option = optCommNumber(n);
    return option ? option->property(kTagProperty).toString() : QString();
}

void frmSelCommPort::refreshEnabling()
{
    const bool automatic = chkComAuto->isChecked();
    Frame1->setEnabled(!automatic);
    // The free options are greyed too, so that nothing in the frame looks choosable.
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    for (int n = 1; n <= kPorts; ++n) {
        if (tag(n) == QLatin1String("1"))
            setTextColor(m_options[n - 1], automatic ? grey : QColor(Qt::black));
    }
}

void frmSelCommPort::cmdOk_Click()
{
    bool stored = true;
    const int chosen = m_group->checkedId();
    if (chosen >= 1 && chosen <= kPorts)
        stored = SetComPort(static_cast<qint16>(chosen));
    stored = SetComAuto(chkComAuto->isChecked()) && stored;
    if (!stored) {
        // Without this the choice would silently be gone at the next transfer.
        MsgBox(QStringLiteral("通信ポートの設定を保存できませんでした。") + QStringLiteral("\r\n") +
                   GetPrefsPath(),
               windowTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
    }
    accept();
}
