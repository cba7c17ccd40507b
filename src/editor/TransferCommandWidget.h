// The checks of the command that writes the settings to the device ("設定ﾃﾞｰﾀ転送(&R)"), with the
// error box they show and the cursor they place in the main window.
#pragma once

class QWidget;

// Checks G_Settings against the numbers that may not be registered (G_NgNumberList) and the code
// tables. When there are problems, the cursor goes to the first one where it has a control on the
// destinations tab (the tab is selected and the control found by its objectName in mainWindow),
// and the report is shown in the "設定エラー" box. True when the box was shown.
bool ValidateSettings(QWidget *mainWindow);

// Runs the checks of the transfer command and tells whether the wizard may open in write mode:
// when the record passes, or when the preference "IgnoreErrors" is set (the box is still shown).
// The caller hides the main window and opens the wizard.
bool RunTransferChecks(QWidget *mainWindow);
