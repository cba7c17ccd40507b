// The port assignment window: for each of COM1 to COM9, the serial device it stands for, chosen
// from the devices present or left to the default. Opened modally from the port dialog; OK stores
// the map in the preferences file, cancel stores nothing. The list is read again when the window
// is shown and on the refresh button, so that an adapter plugged in meanwhile can be chosen.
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
    // the default).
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
    void cmdOk_Click();

    QComboBox *m_lists[ports::kPorts] = {};
    QList<comm::SerialDeviceInfo> m_devices;
    QMap<int, QString> m_choices;
    bool m_filling = false;
};
