// The main window's settings sheet: its print preview, with the printers the system offers, and
// the same sheet saved as a PDF file.
#include "frmCV7F.h"

#include "CodeTables.h"
#include "DeviceBackup.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "ReferenceLists.h"
#include "SafeFile.h"
#include "SettingsFile.h"
#include "ScreenFit.h"
#include "SettingsSheet.h"
#include "SheetContent.h"
#include "Toolkit.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kPdfTitle = QStringLiteral("PDFに保存");
const QString kCrLf = QStringLiteral("\r\n");

// The record on screen with its file, as the sheet names them.
SettingsSheetContent currentSheet()
{
    SheetSource source;
    source.tables = &G_CodeTables;
    source.filePath = G_SettingsPath;
    if (!G_SettingsPath.isEmpty() && FileExists(G_SettingsPath))
        source.fileTime = QFileInfo(G_SettingsPath).lastModified();
    source.unsavedChanges = IsSettingsChanged();
    source.printed = QDateTime::currentDateTime();
    source.answers = G_AnswerList;
    return MakeSettingsSheet(G_Settings, source);
}

// Beside the settings file and named after it; a backup's name without its hidden folder.
QString proposedPdfName()
{
    if (G_SettingsPath.isEmpty())
        return QStringLiteral("設定記録票.pdf");
    const QFileInfo file(G_SettingsPath);
    const QString name = file.completeBaseName() + QStringLiteral(".pdf");
    return IsInDeviceBackupFolder(G_SettingsPath) ? name : file.dir().filePath(name);
}

// Qt's preview ends its tool bar with page setup and print. On a scaled screen the bar is wider
// than the window and its last buttons go behind the overflow arrow, print among them; moved to
// the front, with its name beside its icon, print stays in sight at any width.
void bringPrintToFront(QPrintPreviewDialog &preview)
{
    auto *bar = preview.findChild<QToolBar *>();
    if (!bar || bar->actions().size() < 3)
        return;
    const QList<QAction *> actions = bar->actions();
    QAction *print = actions.last();
    QAction *pageSetup = actions.at(actions.size() - 2);
    const QActionGroup *group = print->actionGroup();
    if (!group || group != pageSetup->actionGroup() || group->actions().size() != 2)
        return;
    QAction *first = actions.first();
    bar->removeAction(print);
    bar->removeAction(pageSetup);
    bar->insertAction(first, print);
    bar->insertAction(first, pageSetup);
    bar->insertSeparator(first);
    print->setObjectName(QStringLiteral("printAction"));
    pageSetup->setObjectName(QStringLiteral("pageSetupAction"));
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(print)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

// Wide enough for the whole tool bar and as tall as the screen allows (the page is tall), but
// never larger than the part of the screen a window may take, and placed inside it, over the main
// window where there is room.
void fitPreviewToScreen(QPrintPreviewDialog &preview, const QWidget &owner)
{
    const QPoint centre = owner.frameGeometry().center();
    const QRect area = toolkit().availableScreenArea(centre);
    if (area.isEmpty())
        return;
    const QSize room = screenfit::RoomIn(&preview, area);
    QSize size = preview.sizeHint();
    if (const auto *bar = preview.findChild<QToolBar *>())
        size.setWidth(std::max(size.width(), bar->sizeHint().width() + 16));
    size.setHeight(room.height());
    size = size.boundedTo(room).expandedTo(preview.minimumSize());
    preview.resize(size);
    QRect placed(QPoint(), size.grownBy(screenfit::FrameMargins(&preview)));
    placed.moveCenter(centre);
    preview.move(screenfit::FitFrame(placed, area).topLeft());
}

} // namespace

void frmCV7F::mnuPrint_Click()
{
    const SettingsSheetContent sheet = currentSheet();
    // The preview owns its printer, which the system's print dialog behind its print button sets up.
    auto *preview = new QPrintPreviewDialog(this);
    preview->setObjectName(QStringLiteral("frmPrintPreview"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(QStringLiteral("印刷プレビュー - ") + sheet.title);
    QPrinter *printer = preview->printer();
    SetSheetPageLayout(*printer);
    printer->setDocName(sheet.title);
    connect(preview, &QPrintPreviewDialog::paintRequested, preview,
            [sheet](QPrinter *target) { PaintSettingsSheet(*target, sheet); });
    bringPrintToFront(*preview);
    fitPreviewToScreen(*preview, *this);
    preview->open();
    // Shown, the window has the frame the window manager gave it, which must fit too.
    screenfit::PlaceAgainOnceFramed(preview);
}

void frmCV7F::mnuSavePdf_Click()
{
    FileDialogRequest request;
    request.save = true;
    request.title = kPdfTitle;
    request.filter = QStringLiteral("PDF ファイル (*.pdf)");
    request.defaultExtension = QStringLiteral("pdf");
    request.fileName = proposedPdfName();
    const std::optional<QString> chosen = toolkit().fileDialog(request);
    if (!chosen)
        return;
    if (FileExists(*chosen) && MsgBox(QStringLiteral("既に ") + *chosen + QStringLiteral(" は存在します。") +
                                          kCrLf + QStringLiteral("上書きしますか？"),
                                      kPdfTitle, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return;

    FileError error;
    bool written = false;
    {
        WaitCursor wait;
        // Written beside the target and moved over it once complete: a full disk or a folder that
        // cannot be written leaves no partial PDF and any earlier file as it was.
        written = safefile::replace(*chosen, SettingsSheetPdf(currentSheet()), &error);
    }
    if (!written)
        MsgBox(QDir::toNativeSeparators(*chosen) + QStringLiteral(" に PDF を保存できませんでした。") +
                   kCrLf + error.text + kCrLf +
                   QStringLiteral("保存先のフォルダに書き込めるか、空き容量が足りているかを確かめて、"
                                  "もう一度保存して下さい。"),
               kPdfTitle, MsgButtons::Ok, MsgIcon::Exclamation);
}
