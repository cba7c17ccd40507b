/*
 * Guards the write command: the record is validated, the first problem is turned into a cursor
 * position and the whole report into one message box. RunTransferChecks reads the preference,
 * calls the one-argument ValidateSettings, and combines both into the answer for its caller. The
 * record and the list of barred numbers come from globals, while the main window is searched by
 * object name only.
 */
#include "TransferCommandWidget.h"

#include "DeviceSettings.h"
#include "Preferences.h"
#include "ReferenceLists.h"
#include "Toolkit.h"
#include "Validation.h"

#include <QLineEdit>
#include <QTabBar>
#include <QWidget>

namespace {

void placeCursor(QWidget *mainWindow, const ValidationResult &result)
{
    if (!mainWindow || result.focus == FocusTarget::None)
        return;
    QString name;
    int tab = 0;
    // Destination 3 with a telephone number problem gives "txtTelNum(3)" on tab 0; a judge time
    // problem gives "txtCT(3)" on tab 1.
    switch (result.focus) {
    case FocusTarget::TelNumber:
        name = QStringLiteral("txtTelNum(%1)").arg(result.focusDestination);
        break;
    case FocusTarget::TelType:
        name = QStringLiteral("cmbTelType(%1)").arg(result.focusDestination);
        break;
    case FocusTarget::JudgeTime:
        name = QStringLiteral("txtCT(%1)").arg(result.focusDestination);
        tab = 1;
        break;
    case FocusTarget::RegularTime:
        name = QStringLiteral("txtRegularTime");
        tab = 1;
        break;
    case FocusTarget::None:
        return;
    }
    // Selecting the tab runs the main window's own tab handling, which enables the page.
    if (auto *tabs = mainWindow->findChild<QTabBar *>(QStringLiteral("TabStrip1")))
        tabs->setCurrentIndex(tab);
    if (auto *control = mainWindow->findChild<QWidget *>(name)) {
        control->setFocus(Qt::OtherFocusReason);
        // A typed number is selected whole, ready to be typed over.
        if (auto *box = qobject_cast<QLineEdit *>(control))
            box->selectAll();
    }
}

} // namespace

bool ValidateSettings(QWidget *mainWindow)
{
    const ValidationResult result = ValidateSettings(G_Settings, G_NgNumberList.texts());
    if (!result.hasErrors())
        return false;
    placeCursor(mainWindow, result);
    MsgBox(ValidationReportText(result.lines, result.notes), kValidationTitle, MsgButtons::Ok, MsgIcon::Exclamation);
    return true;
}

bool RunTransferChecks(QWidget *mainWindow)
{
    // The check is a statement of its own because || would skip it, and its box, when errors are
    // ignored.
    const bool ignoreErrors = GetIgnoreErrors();
    const bool errors = ValidateSettings(mainWindow);
    return ignoreErrors || !errors;
}
