#include "TransferCommandWidget.h"

#include "DeviceSettings.h"
#include "Preferences.h"
#include "ReferenceLists.h"
#include "Toolkit.h"
#include "Validation.h"

#include <QTabBar>
#include <QWidget>

namespace {

void placeCursor(QWidget *mainWindow, const ValidationResult &result)
{
    if (!mainWindow || result.focus == FocusTarget::None)
        return;
    // Selecting the tab runs the main window's own tab handling, which enables the page.
    if (auto *tabs = mainWindow->findChild<QTabBar *>(QStringLiteral("TabStrip1")))
        tabs->setCurrentIndex(0);
    const QString name = result.focus == FocusTarget::TelNumber ? QStringLiteral("txtTelNum(%1)")
                                                                : QStringLiteral("cmbTelType(%1)");
    if (auto *control = mainWindow->findChild<QWidget *>(name.arg(result.focusDestination)))
        control->setFocus(Qt::OtherFocusReason);
}

} // namespace

bool ValidateSettings(QWidget *mainWindow)
{
    const ValidationResult result = ValidateSettings(G_Settings, G_NgNumberList.texts());
    if (!result.hasErrors())
        return false;
    placeCursor(mainWindow, result);
    MsgBox(ValidationReportText(result.lines), kValidationTitle, MsgButtons::Ok, MsgIcon::Exclamation);
    return true;
}

bool RunTransferChecks(QWidget *mainWindow)
{
    const bool ignoreErrors = GetIgnoreErrors();
    const bool errors = ValidateSettings(mainWindow);
    return ignoreErrors || !errors;
}
