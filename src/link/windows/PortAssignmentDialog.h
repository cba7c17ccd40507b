// The port assignment window: for each of COM1 to COM9, the serial device it stands for, chosen
// from the devices present or left to the default. Opened modally from the port dialog; OK stores
// the map in the preferences file, cancel stores nothing. The list is read again when the window
// is shown and on the refresh button, so that an adapter plugged in meanwhile can be chosen. The
// last entry of each list, "その他...", takes any device by its path (a pseudo-terminal, a device
// the system's list misses), typed or chosen in a file dialog opened at /dev.
#pragma once

#include "PortAssignment.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class PortAssignmentDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit PortAssignmentDialog(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(PortAssignmentDialog)

    // The device list of COMn, n = 1 to 9. Each entry's data is the name stored for it ("" for
    // the default); the last entry, "その他...", has none (an invalid QVariant).
    QComboBox *cmbDevice(int n) const;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *lblComment = nullptr;

    // The choices as the window shows them now: port -> stored name, without the defaults.
    QMap<int, QString> choices() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    // Reads the devices present and fills the lists, keeping the choices.
    void refresh();
    void fillLists();
    void fillList(int n, bool defaultTaken);
    void deviceChosen(int n);
    // Asks for a device path for COMn; "" when the user cancelled or the path cannot serve.
    QString otherDevice(int n);
    void cmdOk_Click();

    QComboBox *m_lists[ports::kPorts] = {};
    QList<comm::SerialDeviceInfo> m_devices;
    QMap<int, QString> m_choices;
    bool m_filling = false;
};
