/*
 * Runs the start-up checks in a fixed order and stops at the first failure, with a message box,
 * G_EndRequested set and a result naming the cause. Code page and writable folder come first
 * because the later failures go through failStartup, which writes to the log and so needs both.
 * The windows open only after every check has passed.
 */
#include "Startup.h"

#include "Cp932.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "SysLog.h"
#include "Toolkit.h"

#include <QDir>

namespace {

const QString kStartupTitle = QStringLiteral("プログラム起動エラー");
const QString kReinstall = QStringLiteral("再セットアップして下さい。");

void failStartup(const QString &logText, const QString &boxText)
{
    // The wait cursor is ended before the box, which waits for the user.
    toolkit().setWaitCursor(false);
    LogError(0, logText, QStringLiteral("mdlMain."), 0);
    MsgBox(boxText + QStringLiteral("\r\n") + kReinstall, kStartupTitle, MsgButtons::Ok, MsgIcon::None);
    G_EndRequested = true;
}

} // namespace

bool CheckCodePage(const std::function<bool()> &available)
{
    // An empty function falls back to the system's converter, so a caller can substitute the
    // answer.
    if (available ? available() : cp932::isAvailable())
        return true;
    MsgBox(QStringLiteral("文字コード（シフトJIS、コードページ932）の変換ができません。\r\n"
                          "このままではファイルを正しく読み書きできないため、終了します。\r\n"
                          "システムの文字コード変換モジュール（glibc の gconv）を確認して下さい。"),
           kStartupTitle, MsgButtons::Ok, MsgIcon::None);
    return false;
}

bool PrepareWritableFolder()
{
    if (EnsureWritableFolder())
        return true;
    MsgBox(QStringLiteral("データを保存するフォルダを作成できません。\r\n") +
               QDir::toNativeSeparators(WritableFolder()) +
               QStringLiteral("\r\nフォルダの場所と書き込みの権限を確認して下さい。"),
           kStartupTitle, MsgButtons::Ok, MsgIcon::None);
    return false;
}

StartupResult RunStartup(const StartupSteps &steps)
{
    // Cleared on entry so that a flag left from an earlier run does not count as a failure of this
    // one.
    G_EndRequested = false;
    G_SettingsPath.clear();
    if (!CheckCodePage(steps.codePageAvailable)) {
        G_EndRequested = true;
        return StartupResult::NoCodePage;
    }
    if (!PrepareWritableFolder()) {
        G_EndRequested = true;
        return StartupResult::NoWritableFolder;
    }
    // Set only after the first two checks, whose failure paths do not restore the cursor. From
    // here on, failStartup or the end of this function does.
    toolkit().setWaitCursor(true);

    if (!FileExists(GetDefaultCfgPath())) {
        failStartup(QStringLiteral("設定ファイルが見つかりません。"),
                    QStringLiteral("コード変換用ファイルが見つかりません。"));
        return StartupResult::MissingDefaultCfg;
    }

    // An empty step is skipped and counts as success, as with the window steps below.
    if (steps.loadCodeTables) {
        QString reason;
        if (!steps.loadCodeTables(&reason)) {
            const QString text = QStringLiteral("コード変換用ファイルが正しくありません。");
            // The log gets the reason on the same line as the text; the box shows it on its own
            // line, or leaves that line out when there is no reason.
            failStartup(text + reason, text + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
            return StartupResult::BadDefaultCfg;
        }
    }

    // The first missing picture ends the start-up; the message is the same for all three.
    for (const char *name : {"Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
        if (!FileExists(DataFilePath(QString::fromLatin1(name)))) {
            failStartup(QStringLiteral("転送説明用ファイルが見つかりません。"),
                        QStringLiteral("転送説明用ファイルが見つかりません。"));
            return StartupResult::MissingPictures;
        }
    }

    // Set before the window steps, so code they run already sees the model type.
    G_ModelType = model::FType;
    if (steps.showMainWindow)
        steps.showMainWindow();
    if (steps.loadDiagnosticsWindow)
        steps.loadDiagnosticsWindow();
    toolkit().setWaitCursor(false);
    return StartupResult::Started;
}
