#include "Startup.h"

#include "Globals.h"
#include "ProgramFolder.h"
#include "SysLog.h"
#include "Toolkit.h"

namespace {

const QString kStartupTitle = QStringLiteral("プログラム起動エラー");
const QString kReinstall = QStringLiteral("再セットアップして下さい。");

void failStartup(const QString &logText, const QString &boxText)
{
    toolkit().setWaitCursor(false);
    LogError(0, logText, QStringLiteral("mdlMain."), 0);
    MsgBox(boxText + QStringLiteral("\r\n") + kReinstall, kStartupTitle, MsgButtons::Ok, MsgIcon::None);
    G_EndRequested = true;
}

} // namespace

StartupResult RunStartup(const StartupSteps &steps)
{
    G_EndRequested = false;
    toolkit().setWaitCursor(true);
    G_SettingsPath.clear();

    if (!FileExists(GetDefaultCfgPath())) {
        failStartup(QStringLiteral("設定ファイルが見つかりません。"),
                    QStringLiteral("コード変換用ファイルが見つかりません。"));
        return StartupResult::MissingDefaultCfg;
    }

    if (steps.loadCodeTables) {
        QString reason;
        if (!steps.loadCodeTables(&reason)) {
            const QString text = QStringLiteral("コード変換用ファイルが正しくありません。");
            failStartup(text + reason, text + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
            return StartupResult::BadDefaultCfg;
        }
    }

    for (const char *name : {"Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
        if (!FileExists(ProgramFilePath(QString::fromLatin1(name)))) {
            failStartup(QStringLiteral("転送説明用ファイルが見つかりません。"),
                        QStringLiteral("転送説明用ファイルが見つかりません。"));
            return StartupResult::MissingPictures;
        }
    }

    G_ModelType = model::FType;
    if (steps.showMainWindow)
        steps.showMainWindow();
    if (steps.loadDiagnosticsWindow)
        steps.loadDiagnosticsWindow();
    toolkit().setWaitCursor(false);
    return StartupResult::Started;
}
