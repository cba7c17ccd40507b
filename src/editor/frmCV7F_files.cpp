// The main window's file commands: the unsaved-changes question, New, Open, Save, Save As, the
// comparison with another settings file and the recent-file entries.
#include "frmCV7F.h"

#include "Caption.h"
#include "CharKinds.h"
#include "ComuniStatus.h"
#include "DeviceBackup.h"
#include "Globals.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "RecordNormalization.h"
#include "ReferenceLists.h"
#include "SettingsComparison.h"
#include "SettingsFile.h"
#include "SysLog.h"
#include "Toolkit.h"
#include "TransferProtocol.h"
#include "VbError.h"
#include "frmCompareDevice.h"
#include "frmDeviceBackups.h"

#include <QAction>
#include <QFileInfo>

#include <exception>

namespace {

const QString kMainTitle = QStringLiteral("CV7F設定");
const QString kErrorSource = QStringLiteral("frmCV7.");
const QString kCompareFileTitle = QStringLiteral("設定ファイルと比較");

// A run-time failure the window did not foresee, with what ReportError needs.
struct Failure
{
    qint32 number = 0;
    QString description;
};

Failure failureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VbError &e) {
        return {e.number, e.description};
    } catch (const std::exception &e) {
        return {0, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {0, QStringLiteral("unknown error")};
    }
}

} // namespace

int frmCV7F::ConfirmSave()
{
    bool failedUnexpectedly = false;
    return ConfirmSave(failedUnexpectedly);
}

int frmCV7F::ConfirmSave(bool &failedUnexpectedly)
{
    failedUnexpectedly = false;
    try {
        if (!IsSettingsChanged())
            return 0;
        const MsgResult answer =
            MsgBox(QStringLiteral("設定内容の変更があります。\r\n現在の設定を保存しますか？"),
                   QStringLiteral("設定内容の保存"), MsgButtons::YesNoCancel, MsgIcon::Question);
        switch (answer) {
        case MsgResult::Yes:
            // The user asked to keep the changes: when they were not stored, the command that
            // would replace them must not go on.
            return saveFile() ? 1 : -1;
        case MsgResult::No:
            return 0;
        default:
            return -1;
        }
    } catch (...) {
        failedUnexpectedly = true;
        const Failure f = failureOf(std::current_exception());
        reportUnexpected(f.number, f.description);
        return -1;
    }
}

FileDialogRequest frmCV7F::fileDialogRequest(bool save) const
{
    FileDialogRequest request;
    request.save = save;
    request.title = save ? QStringLiteral("名前をつけて保存") : QStringLiteral("ﾌｧｲﾙを開く");
    request.filter = settingsfile::kFilter;
    request.defaultExtension = settingsfile::kExtension;
    if (!G_SettingsPath.trimmed().isEmpty())
        request.fileName = G_SettingsPath;
    // A backup is saved elsewhere: the dialog proposes its name, not its hidden folder.
    if (save && IsInDeviceBackupFolder(G_SettingsPath))
        request.fileName = QFileInfo(G_SettingsPath).fileName();
    return request;
}

void frmCV7F::mnuNewConfigFile_Click()
{
    G_DeviceVersion.clear();
    if (ConfirmSave() == -1)
        return;
    NewSettings();
    showRecordAsStored();
    RefreshPage();
}

void frmCV7F::newForModel(qint16 modelType)
{
    G_DeviceVersion.clear();
    if (ConfirmSave() == -1)
        return;
    G_ModelType = modelType;
    LoadAnswerLists();
    LoadProcedureStrings();
    NewSettings();
    showRecordAsStored();
    RefreshPage();
}

void frmCV7F::mnuOpenConfigFile_Click()
{
    if (ConfirmSave() == -1)
        return;
    const std::optional<QString> chosen = toolkit().fileDialog(fileDialogRequest(false));
    if (!chosen)
        return;
    openChosenFile(*chosen);
}

void frmCV7F::mnuDeviceBackups_Click()
{
    // The list opens its choice as the open command would: pending edits get their question first.
    frmDeviceBackups::open(
        DeviceBackupFolder(),
        [this](const QString &path) {
            if (ConfirmSave() == -1)
                return;
            openChosenFile(path);
        },
        this);
}

void frmCV7F::mnuFileRef_Click(int index)
{
    if (index < 0 || index >= RecentFiles.Count())
        return;
    const QString path = RecentFiles.Strings(index);
    if (ConfirmSave() == -1)
        return;
    openChosenFile(path);
}

void frmCV7F::openChosenFile(const QString &path)
{
    if (OpenSettingsFile(path)) {
        RefreshPage();
        return;
    }
    reportUnopenable(path);
}

void frmCV7F::mnuCompareFile_Click()
{
    FileDialogRequest request = fileDialogRequest(false);
    request.title = kCompareFileTitle;
    const std::optional<QString> chosen = toolkit().fileDialog(request);
    if (!chosen)
        return;
    // Read as Open reads a file, into a record of its own: the record on screen, its file and the
    // variant stay as they are.
    DeviceSettings other;
    int read = -1;
    {
        WaitCursor wait;
        read = settingsfile::read(*chosen, G_ModelType, other);
    }
    if (read != 0) {
        reportUnopenable(*chosen);
        return;
    }
    const QString otherName = QFileInfo(*chosen).fileName();
    if (other.intModelType != G_ModelType) {
        MsgBox(otherName + QStringLiteral(" は ") + model::productName(other.intModelType) +
                   QStringLiteral(" の設定で、画面の設定は ") + model::productName(G_ModelType) +
                   QStringLiteral(" の設定です。機種が違うため比べられません。"),
               kCompareFileTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    // The file as the pages would show it, so that only what opening it would show differs.
    NormalizeRecordAsShown(other, CharKindTable::loadDefault());
    frmCompareDevice::open(ComparisonTitles::withFile(otherName), CompareSettingsFiles(G_Settings, other),
                           this);
}

void frmCV7F::reportUnopenable(const QString &path)
{
    // The reason goes under the usual line: a value that cannot be read, or a file that is none.
    QString text = path + QStringLiteral("は開けませんでした");
    if (const QString problem = settingsfile::lastReadProblem(); !problem.isEmpty())
        text += QStringLiteral("\r\n") + problem;
    MsgBox(text, kMainTitle, MsgButtons::Ok, MsgIcon::Exclamation);
}

bool frmCV7F::OpenSettingsFile(const QString &path)
{
    WaitCursor wait;
    try {
        if (ReadSettingsFile(path) != 0)
            return false;
        G_SettingsPath = path;
        G_ModelType = G_Settings.intModelType;
        LoadAnswerLists();
        LoadProcedureStrings();
        UpdateCaption();
        showRecordAsStored();
        AddRecentFile(path);
        ShowRecentFiles();
        return true;
    } catch (...) {
        const Failure f = failureOf(std::current_exception());
        reportUnexpected(f.number, f.description);
        return false;
    }
}

bool frmCV7F::saveFile()
{
    // The device's previous settings are its record of the past and are opened read-only.
    if (G_SettingsPath.isEmpty() || !FileExists(G_SettingsPath) || IsInDeviceBackupFolder(G_SettingsPath))
        return saveFileAs();
    WaitCursor wait;
    if (!writeFile(G_SettingsPath, true))
        return false;
    G_SavedSettings = G_Settings;
    return true;
}

bool frmCV7F::saveFileAs()
{
    const std::optional<QString> chosen = toolkit().fileDialog(fileDialogRequest(true));
    if (!chosen)
        return false;
    if (IsInDeviceBackupFolder(*chosen)) {
        MsgBox(QStringLiteral("本体の以前の設定を保存するフォルダには保存できません。") +
                   QStringLiteral("\r\n") + QStringLiteral("別のフォルダを選んで保存して下さい。"),
               kMainTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    WaitCursor wait;
    if (!writeFile(*chosen, false))
        return false;
    try {
        G_SettingsPath = *chosen;
        UpdateCaption();
        G_SavedSettings = G_Settings;
        AddRecentFile(*chosen);
        ShowRecentFiles();
    } catch (...) {
        const Failure f = failureOf(std::current_exception());
        reportUnexpected(f.number, f.description);
    }
    return true;
}

bool frmCV7F::writeFile(QString path, bool overwrite)
{
    // A write that fails has said why in its own box; a declined one needs no word.
    try {
        return WriteSettingsFile(path, overwrite) == 0;
    } catch (...) {
        const Failure f = failureOf(std::current_exception());
        reportUnexpected(f.number, f.description);
        return false;
    }
}

void frmCV7F::reportUnexpected(qint32 number, const QString &description)
{
    toolkit().setWaitCursor(false);
    ReportError(number, description, kErrorSource, 0);
    G_showLogMsg();
}

void frmCV7F::AddRecentFile(const QString &path)
{
    prefs::addRecentFile(RecentFiles, path);
}

void frmCV7F::ShowRecentFiles()
{
    m_mnuSep1->setVisible(false);
    for (QAction *entry : m_mnuFileRef)
        entry->setVisible(false);
    const int count = std::min<int>(RecentFiles.Count(), kRecentEntries);
    for (int i = 0; i < count; ++i) {
        m_mnuFileRef[i]->setText(RecentEntryCaption(i, RecentFiles.Strings(i)));
        m_mnuFileRef[i]->setVisible(true);
        m_mnuSep1->setVisible(true);
    }
}
