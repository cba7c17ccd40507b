/*
 * Puts the shared state where commands expect it: no settings path, the starting variant, code
 * tables loaded. StartTool goes through its checks in order and stops at the first that fails.
 */
#include "ToolStartup.h"

#include "CodeTables.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "RecordAsShown.h"
#include "ReferenceLists.h"
#include "Startup.h"
#include "SysLog.h"
#include "Toolkit.h"

namespace {

// The texts of the windows' start-up; the wizard pictures it also checks are not needed here.
const QString kStartupTitle = QStringLiteral("プログラム起動エラー");
const QString kReinstall = QStringLiteral("再セットアップして下さい。");

// Takes two texts because the log and the box may word a failure differently; only the box adds
// the advice to set up again.
void failStart(const QString &logText, const QString &boxText)
{
    LogError(0, logText, QStringLiteral("mdlMain."), 0);
    MsgBox(boxText + QStringLiteral("\r\n") + kReinstall, kStartupTitle, MsgButtons::Ok, MsgIcon::None);
}

} // namespace

bool StartTool()
{
    G_SettingsPath.clear();
    G_ModelType = kStartModel;
    if (!CheckCodePage() || !PrepareWritableFolder())
        return false;
    if (!FileExists(GetDefaultCfgPath())) {
        failStart(QStringLiteral("設定ファイルが見つかりません。"),
                  QStringLiteral("コード変換用ファイルが見つかりません。"));
        return false;
    }
    QString reason;
    // The tables are loaded only once the sections have passed. An empty reason adds no blank line
    // to the box.
    if (!CheckDefaultCfgSections(GetDefaultCfgPath(), &reason) || !LoadCodeTables(&reason)) {
        const QString text = QStringLiteral("コード変換用ファイルが正しくありません。");
        failStart(text + reason, text + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
        return false;
    }
    return true;
}
