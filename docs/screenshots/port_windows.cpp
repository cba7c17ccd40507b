// Draws the port dialog and the port assignment window for the README, with two USB adapters made
// up through the memory serial backend (the machine that takes the pictures has none): an FTDI
// adapter assigned to COM1 and a CDC device not yet assigned.
//   port_windows OUTPUT_FOLDER      (run under an X server with a Japanese font, see take.sh)
#include "MemorySerial.h"
#include "PortAssignmentDialog.h"
#include "PortPreferences.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "frmSelCommPort.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

namespace {

void save(QWidget &window, const QString &path)
{
    window.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    window.grab().save(path);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The port map of the preferences file, as cv7f and cv7f-tool have it.
    ports::usePreferencesPortMap();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir folder;
    SetProgramFolder(folder.path());

    comm::MemorySerialBackend backend;
    const QString ftdi = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");
    const QString cdc = QStringLiteral("/dev/serial/by-id/usb-Corvane_Corvane_7F_0001-if00");
    backend.deviceList = {
        {QStringLiteral("/dev/ttyACM0"), cdc, QStringLiteral("Corvane 7F"), QStringLiteral("Corvane"),
         QStringLiteral("0001"), 0x2e8a, 0x000a},
        {QStringLiteral("/dev/ttyUSB0"), ftdi, QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
         QStringLiteral("A10K3XYZ"), 0x0403, 0x6001},
    };
    for (const comm::SerialDeviceInfo &device : backend.deviceList) {
        backend.device(device.path);
        backend.device(device.stablePath);
    }
    prefs::setPortMap(GetPrefsPath(), {{1, ftdi}});
    SetComAuto(false);
    SetComPort(1);

    frmSelCommPort dialog;
    save(dialog, out + QStringLiteral("/port-dialog.png"));
    dialog.hide();

    PortAssignmentDialog assignment;
    assignment.show();
    assignment.cmbDevice(3)->setCurrentIndex(assignment.cmbDevice(3)->findData(cdc));
    save(assignment, out + QStringLiteral("/port-assignment.png"));
    assignment.hide();

    // A pseudo-terminal no list holds, given to COM2 through "その他...".
    const QString pty = QStringLiteral("/dev/pts/3");
    backend.device(pty);
    prefs::setPortMap(GetPrefsPath(), {{1, ftdi}, {2, pty}});
    PortAssignmentDialog other;
    other.show();
    save(other, out + QStringLiteral("/port-assignment-other.png"));

    // The list of a port opened, with "その他..." at its end: the popup is a window of its own, so
    // the picture is taken from the screen.
    other.cmbDevice(3)->showPopup();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const QRect frame = other.frameGeometry();
    QRect area = frame;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top != &other)
            area = area.united(top->frameGeometry());
    }
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(out + QStringLiteral("/port-assignment-list.png"));
    return 0;
}
