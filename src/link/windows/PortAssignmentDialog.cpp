/*
 * Edits a working copy of the port map, m_choices, and writes it to the preferences only on OK.
 * The constructor loads the choices and the devices; showing the window or pressing the refresh
 * button reads the devices again. A pick in a list goes to deviceChosen, which has ports::assign
 * work out the new map and then refills the lists, since one port's choice can change what the
 * others show. m_filling marks these refills, so that the index changes they cause are not taken
 * for picks by the user.
 */
#include "PortAssignmentDialog.h"

#include "PortPreferences.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "Toolkit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// "COM１" ... "COM９", as the port dialog names the ports.
QString portCaption(int n)
{
    // 0xFF10 is the full-width zero, so n = 3 gives U+FF13, "３"; only 0 to 9 yield a digit.
    return QStringLiteral("COM") + QChar(0xFF10 + n);
}

} // namespace

PortAssignmentDialog::PortAssignmentDialog(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("PortAssignmentDialog"));
    setWindowTitle(QStringLiteral("ﾎﾟｰﾄ割当"));
    setModal(true);
    // The combo boxes must exist before fillLists() writes to them at the end.
    buildControls();
    const ports::PortState state = ports::currentState(GetPrefsPath());
    m_choices = ports::initialChoices(state);
    m_devices = state.devices;
    fillLists();
}

void PortAssignmentDialog::buildControls()
{
    lblComment = new QLabel(
        QStringLiteral("各ポートに使うシリアル機器を選択して下さい。") + QStringLiteral("\r\n") +
            QStringLiteral("「既定」では COM１ が /dev/ttyUSB0、COM２ が /dev/ttyUSB1 … になります。"),
        this);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    lblComment->setTextFormat(Qt::PlainText);

    auto *grid = new QGridLayout;
    for (int n = 1; n <= ports::kPorts; ++n) {
        auto *caption = new QLabel(portCaption(n), this);
        auto *list = new QComboBox(this);
        list->setObjectName(QStringLiteral("cmbDevice%1").arg(n));
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        list->setMinimumContentsLength(40);
        caption->setBuddy(list);
        m_lists[n - 1] = list;
        grid->addWidget(caption, n - 1, 0);
        grid->addWidget(list, n - 1, 1);
        // The lambda holds its own copy of n because the signal carries the new row and not the
        // port.
        connect(list, &QComboBox::currentIndexChanged, this, [this, n] { deviceChosen(n); });
    }
    grid->setColumnStretch(1, 1);

    cmdRefresh = new QPushButton(QStringLiteral("最新の情報に更新(&R)"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdRefresh);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(lblComment);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(cmdRefresh, &QPushButton::clicked, this, &PortAssignmentDialog::refresh);
    connect(cmdOk, &QPushButton::clicked, this, &PortAssignmentDialog::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Ports count from 1 and m_lists from 0, so COM1 is m_lists[0]; a number out of range gives null
// instead of a read past the array.
QComboBox *PortAssignmentDialog::cmbDevice(int n) const
{
    return n >= 1 && n <= ports::kPorts ? m_lists[n - 1] : nullptr;
}

QMap<int, QString> PortAssignmentDialog::choices() const
{
    return m_choices;
}

void PortAssignmentDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}

void PortAssignmentDialog::refresh()
{
    m_devices = comm::serialBackend().devices();
    fillLists();
}

void PortAssignmentDialog::fillLists()
{
    // What the choices would make of the ports left to their default: a default device that
    // another port has taken leaves its port without one.
    const auto resolved = ports::resolve(ports::PortState{m_choices, m_devices, 0});
    for (int n = 1; n <= ports::kPorts; ++n)
        fillList(n, resolved[n].source == ports::Source::None);
}

// The default first, then every device present, then the chosen device when it is not listed
// (an adapter unplugged keeps its port until another is chosen).
void PortAssignmentDialog::fillList(int n, bool defaultTaken)
{
    QComboBox *list = m_lists[n - 1];
    const QString chosen = m_choices.value(n);
    // clear(), the first addItem() and setCurrentIndex() can each raise currentIndexChanged. The
    // flag must stay set until the last of them, or deviceChosen would change the map and start
    // another refill from within this one.
    m_filling = true;
    list->clear();
    list->addItem(defaultTaken
                      ? QStringLiteral("なし（%1 は他のポートに割当済み）").arg(ports::defaultDevice(n))
                      : QStringLiteral("既定（%1）").arg(ports::defaultDevice(n)),
                  QString());
    // Row 0 is the default entry, so a value still 0 after the loop also means that no listed
    // device matched the choice.
    int current = 0;
    for (const comm::SerialDeviceInfo &device : m_devices) {
        const QString name = ports::storedName(device);
        list->addItem(ports::deviceLabel(device), name);
        list->setItemData(list->count() - 1, name, Qt::ToolTipRole);
        if (ports::sameDevice(chosen, name, m_devices))
            current = list->count() - 1;
    }
    if (!chosen.isEmpty() && current == 0) {
        // A device that is not in the list may still be there: a pseudo-terminal is no adapter.
        const comm::DeviceKind kind = comm::serialBackend().deviceKind(chosen);
        // A serial device that the list misses is shown by its bare path; otherwise the reason it
        // cannot serve follows in brackets.
        QString label = chosen;
        if (kind == comm::DeviceKind::Missing)
            label += QStringLiteral("（接続されていません）");
        else if (kind != comm::DeviceKind::Serial)
            label += QStringLiteral("（シリアル機器ではありません：%1）").arg(ports::notSerialText(kind));
        list->addItem(label, chosen);
        current = list->count() - 1;
    }
    // Added without data, which is how deviceChosen knows it. Its row cannot serve for that, as it
    // moves with the devices: with two listed and no extra entry it is row 3, with none it is row
    // 1.
    list->addItem(QStringLiteral("その他..."));
    list->setCurrentIndex(current);
    m_filling = false;
}

void PortAssignmentDialog::deviceChosen(int n)
{
    if (m_filling)
        return;
    const QVariant data = m_lists[n - 1]->currentData();
    QString device = data.toString();
    // toString() gives an empty string for the default as well as for the last entry; only
    // isValid() tells the two apart.
    if (!data.isValid()) {
        device = otherDevice(n);
        if (device.isEmpty()) {
            // Nothing chosen: the list shows the port's device again.
            fillLists();
            return;
        }
    }
    // A device is the device of one port: the port that had it goes back to its default.
    m_choices = ports::assign(m_choices, n, device, m_devices);
    // The port that lost the device and the texts of the default entries may have changed too, so
    // one list is not enough.
    fillLists();
}

QString PortAssignmentDialog::otherDevice(int n)
{
    FileDialogRequest request;
    request.title = QStringLiteral("%1 のシリアル機器").arg(portCaption(n));
    request.filter = QStringLiteral("すべてのファイル (*)");
    request.folder = QStringLiteral("/dev");
    const std::optional<QString> given = toolkit().fileDialog(request);
    if (!given || given->isEmpty())
        return {};
    const QString device = ports::wholePath(*given);
    QString problem = ports::nameProblem(device);
    // The device is looked up only when its name has passed, so the box gives the first reason
    // found.
    if (problem.isEmpty()) {
        const comm::DeviceKind kind = comm::serialBackend().deviceKind(device);
        if (kind == comm::DeviceKind::Missing)
            problem = device + QStringLiteral(" には機器がありません。");
        else if (kind != comm::DeviceKind::Serial)
            problem = device + QStringLiteral(" はシリアル機器ではありません（") +
                      ports::notSerialText(kind) + QStringLiteral("）。");
    }
    if (!problem.isEmpty()) {
        MsgBox(problem + QStringLiteral("\r\n") +
                   QStringLiteral("%1 には別の機器を選んで下さい。").arg(portCaption(n)),
               windowTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
        return {};
    }
    return device;
}

// Checks the names, then saves, and closes the window only when both succeed. After a bad name or
// a failed save it stays open with the choices kept, so the user can change them or press OK
// again.
void PortAssignmentDialog::cmdOk_Click()
{
    // A name the preferences file cannot hold as it is would be stored as another device's.
    for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it) {
        // A QMap runs in key order, so with bad names on ports 2 and 5 the box speaks of port 2
        // and the check ends there.
        if (const QString problem = ports::nameProblem(it.value()); !problem.isEmpty()) {
            MsgBox(problem + QStringLiteral("\r\n") +
                       QStringLiteral("%1 には別の機器を選んで下さい。").arg(portCaption(it.key())),
                   windowTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
    }
    if (!prefs::setPortMap(GetPrefsPath(), m_choices)) {
        // Without this the assignment would silently be gone at the next transfer.
        MsgBox(QStringLiteral("ポート割当を保存できませんでした。") + QStringLiteral("\r\n") + GetPrefsPath(),
               windowTitle(), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    accept();
}
