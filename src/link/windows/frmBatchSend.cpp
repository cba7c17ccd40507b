/*
 * Shows a table with one row per assigned serial port and writes a chosen settings file to each
 * ticked device through a BatchRunner. fillRows builds m_rows and the table controls in step, so
 * one row index serves both; setRowFile attaches a file and judges it. start collects the ticked
 * rows, rechecks the port map, makes a report folder, builds a runner and hands it to beginRun.
 * From then on the runner's signals update the table, and isRunning decides what is enabled. A
 * close during a run is put off until runnerFinished, with m_closeWhenDone remembering it.
 */
#include "frmBatchSend.h"

#include "BatchRunner.h"
#include "Globals.h"
#include "PortAssignment.h"
#include "PortPreferences.h"
#include "Preferences.h"
#include "ScreenFit.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "SysLog.h"
#include "Toolkit.h"
#include "TransferFileCheck.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// The one open window, or null. The window deletes itself on close, and the QPointer then clears
// itself, so open() can tell that a new one has to be made.
QPointer<frmBatchSend> g_open;

const QString kTitle = QStringLiteral("複数台に書き込む");
const QColor kAlarm(0xC0, 0x00, 0x00);

// "COM１" ... "COM９", as the port dialogs name the ports.
QString portCaption(int n)
{
    // U+FF10 is the full-width digit zero, so 3 gives U+FF13, the full-width 3. This holds for a
    // single digit; 10 would land on the character after the full-width 9.
    return QStringLiteral("COM") + QChar(0xFF10 + n);
}

// The cv7f-tool beside the program, and what it needs to work in the same program folder.
QString toolProgram()
{
    return ProgramFilePath(QStringLiteral("cv7f-tool"));
}

QStringList toolLeadingArguments()
{
    // A program folder set for this run (another installation's, a test's) is handed on; the
    // executable's own folder the tool finds by itself, installed or portable.
    if (QDir::cleanPath(ProgramFolder()) == QDir::cleanPath(QCoreApplication::applicationDirPath()))
        return {};
    return {QStringLiteral("--program-folder"), ProgramFolder()};
}

// Whether the program that writes is there; false after telling the user it is not.
bool toolPresent(const QString &program)
{
    // False both for a file that is absent and for one that is there but may not be run, so the
    // same message covers the two cases.
    if (QFileInfo(program).isExecutable())
        return true;
    MsgBox(QStringLiteral("書き込みに使うプログラムが見つかりません。") + QStringLiteral("\r\n") +
               QDir::toNativeSeparators(program) + QStringLiteral("\r\n") +
               QStringLiteral("設定ソフトを入れ直してから、もう一度実行して下さい。"),
           kTitle, MsgButtons::Ok, MsgIcon::Exclamation);
    return false;
}

// A new folder under batches for this run's report and logs; nothing after telling the user it
// cannot be made.
std::optional<QString> makeReportFolder()
{
    FileError folderError;
    const std::optional<QString> made =
        CreateRunFolder(BatchRunsFolder(), LogNow(), &folderError);
    if (!made) {
        MsgBox(QStringLiteral("報告のフォルダを作れません。") + QStringLiteral("\r\n") +
                   QDir::toNativeSeparators(BatchRunsFolder()) +
                   QStringLiteral("\r\n") + folderError.text,
               kTitle, MsgButtons::Ok, MsgIcon::Exclamation);
    }
    return made;
}

// Brings the window forward again with the keyboard on the control that opened a box or a file
// dialog: once the dialog has gone the system hands activation to the dialog's owner, which for
// this tool window is the main window.
class FocusBack
{
public:
    // Made as a local before a box or dialog opens, so the destructor does its work on whichever
    // return leaves the function. A null control is allowed: the window is then brought forward
    // without moving the focus.
    FocusBack(QWidget *window, QWidget *control) : m_window(window), m_control(control) {}
    ~FocusBack()
    {
        if (!m_window || !m_window->isVisible())
            return;
        m_window->raise();
        m_window->activateWindow();
        // The control may have been disabled in the meantime. After a successful start(),
        // refreshEnabling has switched cmdStart off, so the focus is left where it is.
        if (m_control && m_control->isEnabled() && m_control->isVisible())
            m_control->setFocus(Qt::OtherFocusReason);
    }
    FocusBack(const FocusBack &) = delete;
    FocusBack &operator=(const FocusBack &) = delete;

private:
    // Guarded pointers, because a dialog runs its own event loop and the window or a table control
    // can be deleted before it returns.
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_control;
};

// The folder of a file that exists, or "".
QString folderOfExisting(const QString &path)
{
    if (path.trimmed().isEmpty())
        return {};
    const QFileInfo info(path);
    // Only the folder has to exist; the file itself may be gone, and its folder is still a useful
    // place to open a dialog.
    return info.dir().exists() ? info.absolutePath() : QString();
}

} // namespace

// ---- the table ------------------------------------------------------------------------------------

BatchDeviceTable::BatchDeviceTable(QWidget *parent) : QTableWidget(parent)
{
    setAcceptDrops(true);
    // A scroll area receives its drags through the viewport, so both switches matter;
    // refreshEnabling later turns the same two off and on together.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

// Gives the path only when the drag carries exactly one URL and that URL is local. Two files at
// once or a web link give an empty string, which the three drag handlers take as a refusal.
QString BatchDeviceTable::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return {};
    return url.toLocalFile();
}

// Judges only what is being dragged, not where. The pointer may enter over the empty part of the
// table and still reach a row, so the row is left to dragMoveEvent.
void BatchDeviceTable::dragEnterEvent(QDragEnterEvent *event)
{
    if (isEnabled() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Asked again as the pointer moves: rowAt gives -1 below the last row, so the drop is refused
// there and accepted again once the pointer is back over a row.
void BatchDeviceTable::dragMoveEvent(QDragMoveEvent *event)
{
    if (isEnabled() && !droppedFile(event->mimeData()).isEmpty() &&
        rowAt(event->position().toPoint().y()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

// Tests content and row once more for the final position, then only reports them. The window's
// setRowFile does the work, so the table knows nothing of files or checks.
void BatchDeviceTable::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    const int row = rowAt(event->position().toPoint().y());
    if (!isEnabled() || path.isEmpty() || row < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit fileDropped(row, path);
}

// ---- the window -----------------------------------------------------------------------------------

frmBatchSend::frmBatchSend(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmBatchSend"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    // The order matters: fillRows writes to the table, the message label and the tab order of the
    // buttons, so all of them must exist before it runs.
    buildControls();
    fillRows();
    refreshEnabling();
    resize(1100, 420);
}

// Defined here, where BatchRunner is a complete type, as deleting the runner requires.
frmBatchSend::~frmBatchSend() = default;

// Keeps to one window: a second call shows and raises the existing one, leaving its size, place
// and owner as they are. The rows are not refreshed either; start() catches a port map that has
// changed by then.
frmBatchSend *frmBatchSend::open(QWidget *owner)
{
    if (!g_open) {
        g_open = new frmBatchSend(owner);
        // An owner that is missing or hidden gives no place to open beside. The empty rectangle
        // passed on in that case makes besideOwner centre the window.
        const bool beside = owner && owner->isVisible();
        const QRect area = toolkit().availableScreenArea(beside ? owner->frameGeometry().center() : QPoint());
        // Without a known screen area the window keeps the constructor's 1100 by 420 and the
        // column widths from buildDeviceTable.
        if (!area.isEmpty()) {
            g_open->fitInto(area, beside ? owner->frameGeometry() : QRect());
            screenfit::PlaceAgainOnceFramed(g_open);
        }
    }
    g_open->show();
    g_open->raise();
    g_open->activateWindow();
    return g_open;
}

// Null when no window is open; unlike open(), this does not create one.
frmBatchSend *frmBatchSend::current()
{
    return g_open;
}

// The build steps come first because the layout and the connections use the controls they create.
void frmBatchSend::buildControls()
{
    buildComment();
    buildDeviceTable();
    buildCommands();
    layOutControls();

    connect(cmdFileForAll, &QPushButton::clicked, this, &frmBatchSend::chooseFileForAll);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmBatchSend::fillRows);
    connect(cmdOpenFolder, &QPushButton::clicked, this, &frmBatchSend::openFolder);
    connect(cmdStart, &QPushButton::clicked, this, &frmBatchSend::start);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBatchSend::cancel);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmBatchSend::buildComment()
{
    lblComment = new QLabel(
        QStringLiteral(
            "機器ごとに書き込む設定ファイルを選んで下さい（行にファイルをドロップしても選べます）。") +
            QStringLiteral("\r\n") + QStringLiteral("チェックした機器に「開始」で同時に書き込みます。"),
        this);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    lblComment->setTextFormat(Qt::PlainText);
}

void frmBatchSend::buildDeviceTable()
{
    grdDevices = new BatchDeviceTable(this);
    grdDevices->setObjectName(QStringLiteral("grdDevices"));
    grdDevices->setColumnCount(ColumnCount);
    grdDevices->setHorizontalHeaderLabels({QStringLiteral("ポート"), QStringLiteral("機器"),
                                           QStringLiteral("設定ファイル"), QString(), QStringLiteral("状態"),
                                           QStringLiteral("進み具合"), QStringLiteral("結果"),
                                           QStringLiteral("書き込む前の設定")});
    grdDevices->verticalHeader()->hide();
    grdDevices->setSelectionMode(QAbstractItemView::NoSelection);
    grdDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDevices->setWordWrap(false);
    // Tab moves on to the next control, not from cell to cell: the table holds nothing to edit.
    grdDevices->setTabKeyNavigation(false);
    QHeaderView *header = grdDevices->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(ColChoose, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    // A width of 0 means the column is not set here: the file buttons' column follows its contents
    // and the last one stretches over what remains. fitInto replaces these widths when the screen
    // area is known.
    const int widths[ColumnCount] = {80, 200, 140, 0, 240, 100, 290, 0};
    for (int c = 0; c < ColumnCount; ++c) {
        if (widths[c] > 0)
            grdDevices->setColumnWidth(c, widths[c]);
    }
    connect(grdDevices, &BatchDeviceTable::fileDropped, this,
            [this](int row, const QString &path) { setRowFile(row, path); });
}

void frmBatchSend::buildCommands()
{
    cmdFileForAll = new QPushButton(QStringLiteral("全部に同じファイル(&A)..."), this);
    cmdFileForAll->setObjectName(QStringLiteral("cmdFileForAll"));
    cmdRefresh = new QPushButton(QStringLiteral("最新の情報に更新(&R)"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    lblReportFolder = new QLabel(this);
    lblReportFolder->setObjectName(QStringLiteral("lblReportFolder"));
    lblReportFolder->setTextFormat(Qt::PlainText);
    lblReportFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Before the first run no folder exists yet, so the path ends in the words for date and time
    // in place of a real folder name. beginRun puts the real path here.
    lblReportFolder->setText(
        QStringLiteral("報告のフォルダ：開始すると %1 に作ります")
            .arg(QDir::toNativeSeparators(QDir(BatchRunsFolder()).filePath(QStringLiteral("日時")))));
    cmdOpenFolder = new QPushButton(QStringLiteral("フォルダを開く(&O)"), this);
    cmdOpenFolder->setObjectName(QStringLiteral("cmdOpenFolder"));
    cmdStart = new QPushButton(QStringLiteral("開始(&S)"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdStart->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&N)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdClose = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    // Long texts wrap or are cut rather than widen the window past a small screen.
    lblMessage->setWordWrap(true);
    // With the Ignored policy the length of the path no longer counts towards the window's width,
    // so the explicit minimum of ten average characters is what keeps the label from shrinking to
    // nothing.
    lblReportFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblReportFolder->setMinimumWidth(fontMetrics().averageCharWidth() * 10);
}

void frmBatchSend::layOutControls()
{
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(cmdFileForAll);
    rowButtons->addWidget(cmdRefresh);
    rowButtons->addStretch();
    auto *folder = new QHBoxLayout;
    folder->addWidget(lblReportFolder, 1);
    folder->addWidget(cmdOpenFolder);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblMessage, 1);
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdClose);

    auto *layout = new QVBoxLayout(this);
    // fitInto reads these margins back when it works out the window width: 12 left and 12 right
    // add 24 pixels to the columns.
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(lblComment);
    layout->addWidget(grdDevices, 1);
    layout->addLayout(rowButtons);
    layout->addLayout(folder);
    layout->addLayout(buttons);
}

// A row for each port whose device is there: assigned in the port map, or the port's default
// device present. Files already chosen stay with their ports.
void frmBatchSend::fillRows()
{
    // The old rows are set aside so their files can be looked up below. The clear() gives m_rows a
    // known empty state, which a moved-from vector does not promise.
    std::vector<Row> previous = std::move(m_rows);
    m_rows.clear();
    const ports::PortState state = ports::currentState(GetPrefsPath());
    const auto assigned = ports::resolve(state);
    for (int n = 1; n <= ports::kPorts; ++n) {
        const QString path = assigned[n].path;
        if (path.isEmpty() || comm::serialBackend().deviceKind(path) != comm::DeviceKind::Serial)
            continue;
        Row row;
        row.port = n;
        row.device = path;
        row.description = path;
        if (const comm::SerialDeviceInfo *present = ports::findDevice(path, state.devices)) {
            row.usbSerial = present->serialNumber;
            row.description = ports::deviceLabel(*present);
        }
        // Port and device must both match. If COM1 now leads to another device, its file is not
        // carried over, so a file picked for one device does not slip onto another.
        for (const Row &old : previous) {
            if (old.port == n && old.device == path)
                row.file = old.file;
        }
        m_rows.push_back(row);
    }

    // Rows and their controls are made afresh.
    grdDevices->setRowCount(0);
    // Going through 0 rows first makes the table delete the old cells and their controls; the new
    // ones are then created for every row, which chkPort, cmdFile and prgProgress rely on.
    grdDevices->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const Row &row = m_rows[static_cast<size_t>(r)];
        auto *check = new QCheckBox(portCaption(row.port), grdDevices);
        check->setObjectName(QStringLiteral("chkPort%1").arg(row.port));
        grdDevices->setCellWidget(r, ColPort, check);
        auto *choose = new QToolButton(grdDevices);
        choose->setObjectName(QStringLiteral("cmdFile%1").arg(row.port));
        choose->setText(QStringLiteral("..."));
        choose->setToolTip(QStringLiteral("%1 に書き込む設定ファイルを選ぶ").arg(portCaption(row.port)));
        // The captured index stays right because the button and m_rows are replaced together, in
        // this method.
        connect(choose, &QToolButton::clicked, this, [this, r] { chooseFile(r); });
        grdDevices->setCellWidget(r, ColChoose, choose);
        auto *progress = new QProgressBar(grdDevices);
        progress->setObjectName(QStringLiteral("prgProgress%1").arg(row.port));
        progress->setRange(0, 100);
        progress->setValue(0);
        grdDevices->setCellWidget(r, ColProgress, progress);

        setCell(r, ColDevice, row.description, row.description);
        for (const Column c : {ColFile, ColState, ColResult, ColBackup})
            setCell(r, c, QString());
        // Must follow the creation of this row's controls, since setRowFile uses the tick box and
        // the progress bar. It checks the file afresh and ticks the row again if the file can be
        // written, even if the user had cleared the tick.
        if (!row.file.isEmpty())
            setRowFile(r, row.file);
    }
    if (m_rows.empty())
        lblMessage->setText(
            QStringLiteral("機器のつながったポートがありません。「ﾎﾟｰﾄ割当」で機器を割り当てて下さい。"));
    else
        lblMessage->clear();
    orderTabs();
    refreshEnabling();
}

// Links the controls pairwise into one chain: with two rows it runs table, tick 1, file 1, tick 2,
// file 2, then the buttons. It is run after each fill because the controls in the cells are new.
void frmBatchSend::orderTabs()
{
    QWidget *previous = grdDevices;
    const auto next = [&previous](QWidget *widget) {
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    };
    for (int r = 0; r < rowCount(); ++r) {
        next(chkPort(r));
        next(cmdFile(r));
    }
    for (QWidget *button : {static_cast<QWidget *>(cmdFileForAll), static_cast<QWidget *>(cmdRefresh),
                            static_cast<QWidget *>(cmdOpenFolder), static_cast<QWidget *>(cmdStart),
                            static_cast<QWidget *>(cmdCancel), static_cast<QWidget *>(cmdClose)})
        next(button);
}

// Looks only at ports that have a row. A port that gained a device since the rows were made does
// not count as a change, as nothing would be written to it.
bool frmBatchSend::rowsMatchPortMap() const
{
    const auto assigned = ports::resolve(ports::currentState(GetPrefsPath()));
    for (const Row &row : m_rows) {
        if (assigned[row.port].path != row.device)
            return false;
    }
    return true;
}

int frmBatchSend::rowCount() const
{
    return static_cast<int>(m_rows.size());
}

// Gives -1 when the port has no row, which happens when nothing is assigned to it or its device is
// not a serial one.
int frmBatchSend::rowOfPort(int n) const
{
    for (int r = 0; r < rowCount(); ++r) {
        if (m_rows[static_cast<size_t>(r)].port == n)
            return r;
    }
    return -1;
}

// Null only if the cell holds no tick box. The callers here use the result unchecked, relying on
// fillRows having put a control in each row up to rowCount().
QCheckBox *frmBatchSend::chkPort(int row) const
{
    return qobject_cast<QCheckBox *>(grdDevices->cellWidget(row, ColPort));
}

QToolButton *frmBatchSend::cmdFile(int row) const
{
    return qobject_cast<QToolButton *>(grdDevices->cellWidget(row, ColChoose));
}

QProgressBar *frmBatchSend::prgProgress(int row) const
{
    return qobject_cast<QProgressBar *>(grdDevices->cellWidget(row, ColProgress));
}

QString frmBatchSend::cellText(int row, Column column) const
{
    const QTableWidgetItem *item = grdDevices->item(row, column);
    return item ? item->text() : QString();
}

// Puts a new item in the cell each time; the table owns it and deletes the one before. That also
// drops the old hint and alarm colour, so a red text does not leave its colour on the next one.
void frmBatchSend::setCell(int row, Column column, const QString &text, const QString &hint, bool alarm)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    if (!hint.isEmpty())
        item->setToolTip(hint);
    if (alarm)
        item->setForeground(kAlarm);
    grdDevices->setItem(row, column, item);
}

// The runner is kept after its batch ends, so having one is not enough to count as running.
bool frmBatchSend::isRunning() const
{
    return m_runner && m_runner->isRunning();
}

void frmBatchSend::refreshEnabling()
{
    const bool running = isRunning();
    // The table itself stays enabled during a run, so it can still be scrolled and its hints read.
    // Only the controls in its cells and the drops are switched off.
    grdDevices->setEnabled(true);
    for (int r = 0; r < rowCount(); ++r) {
        chkPort(r)->setEnabled(!running);
        cmdFile(r)->setEnabled(!running);
    }
    grdDevices->setAcceptDrops(!running);
    grdDevices->viewport()->setAcceptDrops(!running);
    cmdFileForAll->setEnabled(!running && !m_rows.empty());
    cmdRefresh->setEnabled(!running);
    cmdStart->setEnabled(!running && !m_rows.empty());
    cmdCancel->setEnabled(running);
    // Available from the first run on, also while sending, since beginRun sets the folder before
    // it calls this method.
    cmdOpenFolder->setEnabled(!m_reportFolder.isEmpty());
}

// ---- files ----------------------------------------------------------------------------------------

void frmBatchSend::chooseFile(int row)
{
    FileDialogRequest request;
    request.title =
        QStringLiteral("%1 に書き込む設定ファイル").arg(portCaption(m_rows[static_cast<size_t>(row)].port));
    request.filter = settingsfile::kFilter;
    const QString current = folderOfExisting(m_rows[static_cast<size_t>(row)].file);
    // Never the toolkit's own choice: that is the folder of whatever file dialog came last, the
    // port assignment's /dev as much as a settings folder.
    request.folder = current.isEmpty() ? settingsFolder() : current;
    const FocusBack back(this, cmdFile(row));
    const std::optional<QString> chosen = toolkit().fileDialog(request);
    if (chosen && !chosen->isEmpty())
        setRowFile(row, *chosen);
}

void frmBatchSend::chooseFileForAll()
{
    FileDialogRequest request;
    request.title = QStringLiteral("すべての機器に書き込む設定ファイル");
    request.filter = settingsfile::kFilter;
    request.folder = settingsFolder();
    const FocusBack back(this, cmdFileForAll);
    const std::optional<QString> chosen = toolkit().fileDialog(request);
    if (!chosen || chosen->isEmpty())
        return;
    // Takes in every row, ticked or not, and setRowFile ticks each one whose file can be written.
    // One file can replace several different ones chosen earlier.
    for (int r = 0; r < rowCount(); ++r)
        setRowFile(r, *chosen);
}

void frmBatchSend::setRowFile(int row, const QString &path)
{
    // Refuses a file during a run, because the row's texts then belong to the send in progress.
    // The test is needed besides the disabled controls, as a file dialog or a drop can deliver
    // late.
    if (row < 0 || row >= rowCount() || isRunning())
        return;
    // Stored as an absolute path so that its meaning does not depend on the working folder.
    m_rows[static_cast<size_t>(row)].file = QFileInfo(path).absoluteFilePath();
    m_lastFolder = QFileInfo(path).absolutePath();
    setCell(row, ColFile, QFileInfo(path).fileName(),
            QDir::toNativeSeparators(m_rows[static_cast<size_t>(row)].file));
    // Ticked first and judged afterwards: choosing a file means wanting to send it, but
    // untickLeftOut takes the tick away again when the file cannot be written. The other way
    // round, a refused file would end up ticked.
    chkPort(row)->setChecked(true);
    checkRow(row);
    showCheck(row);
    untickLeftOut(row);
    // The result, backup and progress of an earlier run belong to the file sent then, so they are
    // cleared with the new choice.
    for (const Column c : {ColResult, ColBackup})
        setCell(row, c, QString());
    prgProgress(row)->setValue(0);
}

// The checks of the transfer command, as a send starts: keys missing from a file take the F
// type's defaults there too.
void frmBatchSend::checkRow(int row)
{
    // Sorts the answer into fields the other methods read. Without a record the row is refused
    // outright; with a record but a problem, the user's setting on ignoring errors decides. The
    // short problem goes into the cell and the fuller list, or the refusal, into its hint.
    Row &r = m_rows[static_cast<size_t>(row)];
    const TransferFileCheck check = CheckFileForTransfer(r.file, model::FType);
    r.problem = TransferFileCheckSummary(check);
    r.problems = check.refusal.isEmpty() ? check.problems.join(QLatin1Char('\n')) : check.refusal;
    r.refused = !check.record.has_value();
    r.notes = check.notes;
    r.variant = check.record ? model::typeName(check.record->intModelType) : QString();
}

void frmBatchSend::showCheck(int row)
{
    // The cases run from mild to severe. A file with a record and one problem, for example, is
    // announced as written in spite of errors while errors are ignored, and as not writable when
    // they are not. Each case but the plain success uses the alarm colour.
    const Row &r = m_rows[static_cast<size_t>(row)];
    if (r.problem.isEmpty() && !r.notes.isEmpty())
        // Written all the same, but the technician must see what the device will not hold.
        setCell(row, ColState, QStringLiteral("書き込めます（%1）　").arg(r.variant) + r.notes.first(),
                r.notes.join(QLatin1Char('\n')), true);
    else if (r.problem.isEmpty())
        setCell(row, ColState, QStringLiteral("書き込めます（%1）").arg(r.variant));
    else if (!r.refused && GetIgnoreErrors())
        setCell(row, ColState, QStringLiteral("誤りがありますが書き込みます：") + r.problem, r.problems,
                true);
    else
        setCell(row, ColState, QStringLiteral("書き込めません：") + r.problem, r.problems, true);
}

// Ignoring errors helps only a file that still gave a record; a refused one is left out whatever
// the setting.
bool frmBatchSend::leftOut(int row) const
{
    const Row &r = m_rows[static_cast<size_t>(row)];
    return r.refused || (!r.problem.isEmpty() && !GetIgnoreErrors());
}

// Only removes a tick, never sets one, so a row the user has cleared stays cleared. The box is not
// disabled: the user may tick it again, and makeRunner then skips the row if it is still left out.
void frmBatchSend::untickLeftOut(int row)
{
    QCheckBox *check = chkPort(row);
    if (!leftOut(row)) {
        check->setToolTip(QString());
        return;
    }
    check->setChecked(false);
    check->setToolTip(QStringLiteral("書き込めません：") + m_rows[static_cast<size_t>(row)].problem);
}

// The first folder that exists wins: that of the last file chosen here, then that of the current
// settings file, then that of the most recent file. The documents folder follows, and the home
// folder is the last resort.
QString frmBatchSend::settingsFolder() const
{
    for (const QString &folder :
         {m_lastFolder, folderOfExisting(G_SettingsPath),
          folderOfExisting(RecentFiles.Count() > 0 ? RecentFiles.Strings(0) : QString())}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// ---- the batch ------------------------------------------------------------------------------------

void frmBatchSend::start()
{
    // The checks that write nothing come first and the report folder is made last, so a refusal by
    // any of them leaves no empty folder behind.
    if (isRunning())
        return;
    const FocusBack back(this, cmdStart);
    const std::optional<std::vector<int>> chosen = chosenRows();
    if (!chosen)
        return;
    const QString program = toolProgram();
    // The row indexes in chosen outlive this call safely: rowsStillCurrent rebuilds the rows only
    // when it returns false, and then they are not used again.
    if (!toolPresent(program) || !rowsStillCurrent())
        return;
    const std::optional<QString> made = makeReportFolder();
    if (!made)
        return;
    const QString folder = *made;

    std::unique_ptr<BatchRunner> runner = makeRunner(program, folder, *chosen);
    if (const std::optional<BatchRefusal> refusal = runner->createFiles({}, false)) {
        MsgBox(QStringLiteral("報告のファイルを作れません。") + QStringLiteral("\r\n") + refusal->why, kTitle,
               MsgButtons::Ok, MsgIcon::Exclamation);
        // rmdir removes the folder only if it is empty, so anything already written there is kept.
        // m_runner is still the earlier one, so the table and the last report folder stay as they
        // were.
        QDir().rmdir(folder);
        return;
    }
    beginRun(std::move(runner), folder, *chosen);
}

// Gives the ticked rows in table order, {0, 2} for the first and third. Nothing is returned after
// the user has been told why, either at the first ticked row without a file or when no row is
// ticked.
std::optional<std::vector<int>> frmBatchSend::chosenRows()
{
    std::vector<int> chosen;
    for (int r = 0; r < rowCount(); ++r) {
        if (!chkPort(r)->isChecked())
            continue;
        if (m_rows[static_cast<size_t>(r)].file.isEmpty()) {
            MsgBox(QStringLiteral("%1 に書き込む設定ファイルを選んで下さい。")
                       .arg(portCaption(m_rows[static_cast<size_t>(r)].port)),
                   kTitle, MsgButtons::Ok, MsgIcon::Exclamation);
            return std::nullopt;
        }
        chosen.push_back(r);
    }
    if (chosen.empty()) {
        MsgBox(QStringLiteral("書き込む機器にチェックを付けて下さい。"), kTitle, MsgButtons::Ok,
               MsgIcon::Exclamation);
        return std::nullopt;
    }
    return chosen;
}

bool frmBatchSend::rowsStillCurrent()
{
    // The device a row names is the device written: a port map changed since the rows were
    // made (the assignment window, cv7f-tool ports) is taken now, and shown before anything starts.
    if (rowsMatchPortMap())
        return true;
    // The rebuilt rows may name other devices, so the start is given up and the user has to press
    // the button again after looking at them.
    fillRows();
    MsgBox(QStringLiteral("ポートの割り当てが変わったので、機器の一覧を更新しました。") +
               QStringLiteral("\r\n") +
               QStringLiteral("書き込む機器を確かめてから、もう一度「開始」を押して下さい。"),
           kTitle, MsgButtons::Ok, MsgIcon::Exclamation);
    return false;
}

std::unique_ptr<BatchRunner> frmBatchSend::makeRunner(const QString &program, const QString &folder,
                                                      const std::vector<int> &chosen)
{
    auto runner = std::make_unique<BatchRunner>(program, toolLeadingArguments());
    runner->setReportPath(QDir(folder).filePath(QStringLiteral("report.csv")));
    // Read once, so that the runner and the skip test below go by the same value for the whole
    // batch.
    const bool ignoreErrors = GetIgnoreErrors();
    runner->setIgnoreErrors(ignoreErrors);
    // Indexes left from the last batch must go. If row 1 had index 0 then and row 0 gets it now,
    // both would match in runnerRowChanged, and the later row 1 would receive the messages meant
    // for row 0.
    for (Row &row : m_rows)
        row.runnerIndex = -1;
    for (const int r : chosen) {
        // Checked again: the file may have changed since it was chosen.
        checkRow(r);
        showCheck(r);
        Row &row = m_rows[static_cast<size_t>(r)];
        BatchDevice device;
        device.portText = QStringLiteral("COM%1").arg(row.port);
        // The send is given the device itself, so a map changed from now on changes nothing.
        device.portArgument = row.device;
        device.device = row.device;
        device.usbSerial = row.usbSerial;
        device.settingsPath = row.file;
        device.variant = row.variant;
        row.runnerIndex = runner->addDevice(device);
        // The device is added before it is skipped, so a row left out still has its place among
        // the runner's rows and shows its reason, while nothing is sent to it.
        if (row.refused || (!row.problem.isEmpty() && !ignoreErrors)) {
            runner->skip(row.runnerIndex, row.problem);
            untickLeftOut(r);
        }
    }
    return runner;
}

void frmBatchSend::beginRun(std::unique_ptr<BatchRunner> runner, const QString &folder,
                            const std::vector<int> &chosen)
{
    for (const int r : chosen) {
        for (const Column c : {ColResult, ColBackup})
            setCell(r, c, QString());
        prgProgress(r)->setValue(0);
    }
    // Replaces the runner of the previous batch. It has to be in place before start(), because
    // runnerRowChanged and runnerFinished read their data from m_runner.
    m_runner = std::move(runner);
    m_reportFolder = folder;
    lblReportFolder->setText(QStringLiteral("報告のフォルダ：") + QDir::toNativeSeparators(folder));
    // Connected before start(), so a change reported right at the start is not lost. The message
    // below is set before it too, or it could overwrite the closing text of a batch that ends at
    // once.
    connect(m_runner.get(), &BatchRunner::rowChanged, this, &frmBatchSend::runnerRowChanged);
    connect(m_runner.get(), &BatchRunner::finished, this, &frmBatchSend::runnerFinished);
    lblMessage->setText(QStringLiteral("書き込み中です..."));
    m_runner->start();
    // The rows left out are finished from the start; the others follow as their sends go on.
    for (int i = 0; i < m_runner->count(); ++i)
        runnerRowChanged(i);
    refreshEnabling();
}

void frmBatchSend::runnerRowChanged(int index)
{
    int r = -1;
    for (int i = 0; i < rowCount(); ++i) {
        if (m_rows[static_cast<size_t>(i)].runnerIndex == index)
            r = i;
    }
    // An index that no row carries has nothing to show.
    if (r < 0)
        return;
    const BatchRow &row = m_runner->row(index);
    const statuslines::DeviceStatus &status = row.status;
    // While a send is under way only the state and the progress change; the result and backup
    // cells stay empty until it has finished.
    if (!status.finished) {
        setCell(r, ColState, status.state, status.state);
        prgProgress(r)->setValue(status.percent);
        return;
    }
    QString state;
    // The first match wins, so a cancelled send reads as cancelled even if the device was left
    // incomplete. The alarm colour below follows the incomplete flag alone and still marks that
    // case.
    if (row.skipped)
        state = QStringLiteral("書き込みませんでした");
    else if (status.outcome == statuslines::Outcome::Cancelled)
        state = QStringLiteral("中止しました");
    else if (status.incomplete)
        // What the technician must not miss: the device cannot be installed like this.
        state = QStringLiteral("本体の設定は書き込み途中です");
    else
        state = QStringLiteral("終了しました");
    setCell(r, ColState, state, status.state, status.incomplete);
    // A good send shows a full bar even if its last reported percentage was lower; one that failed
    // at 60 stays at 60, showing how far it got.
    prgProgress(r)->setValue(row.good() ? 100 : status.percent);
    const QString result = statuslines::resultText(status);
    setCell(r, ColResult, result, result, !row.good());
    setCell(r, ColBackup, QFileInfo(status.backup).fileName(), QDir::toNativeSeparators(status.backup));
}

void frmBatchSend::runnerFinished()
{
    const int failed = m_runner->failedCount();
    // With three devices and one failure the text says that 1 of 3 did not finish: the first arg
    // fills %1 with the count, the second %2 with the failures.
    QString text = failed == 0
                       ? QStringLiteral("%1 台すべての書き込みが終わりました。").arg(m_runner->count())
                       : QStringLiteral("%1 台中 %2 台の書き込みが終わりませんでした。")
                             .arg(m_runner->count())
                             .arg(failed);
    if (!m_runner->reportWritten())
        text += QStringLiteral(" 報告を書けませんでした（%1）。").arg(m_runner->reportError().text);
    lblMessage->setText(text);
    refreshEnabling();
    // Completes a close that was put off during the run. It passes through closeEvent again, which
    // accepts it once isRunning() is false.
    if (m_closeWhenDone)
        close();
}

void frmBatchSend::cancel()
{
    if (!isRunning())
        return;
    lblMessage->setText(QStringLiteral("中止しています..."));
    // Only asks for the end; the rows and the final message follow through the runner's signals.
    m_runner->cancel();
}

void frmBatchSend::openFolder()
{
    if (m_reportFolder.isEmpty())
        return;
    const FocusBack back(this, cmdOpenFolder);
    if (!toolkit().openWithDesktop(m_reportFolder))
        MsgBox(QStringLiteral("フォルダを開けませんでした。") + QStringLiteral("\r\n") +
                   QDir::toNativeSeparators(m_reportFolder),
               kTitle, MsgButtons::Ok, MsgIcon::Exclamation);
}

void frmBatchSend::closeThen(std::function<void()> then)
{
    // Stored before close(), since closeEvent is what takes it. When idle it is passed on at once;
    // when the user agrees to cancel it waits until runnerFinished closes the window. Reading
    // members after close() is allowed because Qt deletes a window closed this way later, from the
    // event loop.
    m_afterClose = std::move(then);
    close();
    // Refused: the owner stays as it was.
    if (!m_closeWhenDone && isRunning())
        m_afterClose = nullptr;
}

// Closes without asking, unlike closeEvent. The flag is set before cancel(), so even a batch that
// ends within that call finds it and closes the window.
void frmBatchSend::endSession()
{
    if (!isRunning()) {
        close();
        return;
    }
    m_closeWhenDone = true;
    cancel();
}

void frmBatchSend::closeEvent(QCloseEvent *event)
{
    if (!isRunning()) {
        event->accept();
        // Queued on the application rather than on this window, whose pending calls would vanish
        // with it. The exchange empties the member, so the function runs once even if another
        // close event arrives.
        if (m_afterClose)
            // After the close is through: the owner may close in turn, and this window with it.
            QMetaObject::invokeMethod(qApp, std::exchange(m_afterClose, nullptr), Qt::QueuedConnection);
        return;
    }
    // The window goes once every send has taken its cancel path and said what its device holds.
    event->ignore();
    // The close is already agreed and the sends are stopping; a further attempt must not ask
    // again.
    if (m_closeWhenDone)
        return;
    const FocusBack back(this, focusWidget());
    if (MsgBox(QStringLiteral("書き込み中の機器があります。書き込みを中止して閉じますか？"), kTitle,
               MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return;
    m_closeWhenDone = true;
    cancel();
}

// A plain widget, unlike a dialog, has no Escape handling of its own. Escape with a modifier key
// goes to the base class like any other key.
void frmBatchSend::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

// During a run this offers to stop the sends but leaves the window open, because m_closeWhenDone
// is not set; closing by other means sets it.
void frmBatchSend::escape()
{
    if (!isRunning()) {
        close();
        return;
    }
    if (m_closeWhenDone)
        return;
    const FocusBack back(this, focusWidget());
    if (MsgBox(QStringLiteral("書き込み中の機器があります。書き込みを中止しますか？"), kTitle,
               MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return;
    // Asked while the box was up, the batch may have ended by itself.
    cancel();
}

// Settles column widths, window size and position together. It needs the rows to be filled, as the
// cells' widths count, and works with the outer frame, since the screen area has to hold the title
// bar and borders too.
void frmBatchSend::fitInto(const QRect &available, const QRect &owner)
{
    QHeaderView *header = grdDevices->horizontalHeader();
    // As wide as the texts need where there is room; where there is not, a column of texts may
    // narrow to its heading (a cut text keeps its whole in its hint), the ticks and the file
    // buttons never.
    QList<int> preferred;
    QList<int> minimum;
    // The designed widths add up to 1210; a longer heading or cell text raises its column. The
    // last column, left to stretch in buildDeviceTable, has a figure here so that its share counts
    // in the window's width.
    const int designed[ColumnCount] = {80, 200, 140, 0, 240, 100, 290, 160};
    for (int c = 0; c < ColumnCount; ++c) {
        const int cells = grdDevices->cellsWidth(c);
        const int heading = header->sectionSizeHint(c);
        minimum << (c == ColPort || c == ColChoose ? std::max(heading, cells) : heading);
        preferred << std::max({designed[c], heading, cells});
    }
    // What the window needs around the columns: its margins, the table's frame and a vertical
    // scroll bar, which appears once the rows outgrow the table.
    const QMargins margins = layout()->contentsMargins();
    const int around = margins.left() + margins.right() + 2 * grdDevices->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdDevices);
    const QMargins frameMargins = screenfit::FrameMargins(this);
    const QSize decoration(frameMargins.left() + frameMargins.right(), frameMargins.top() + frameMargins.bottom());
    const QSize room = available.size() - decoration;
    const int wanted = std::accumulate(preferred.begin(), preferred.end(), 0) + around;
    const QSize least = minimumSizeHint();
    // Wide enough for the columns, at least the smallest usable width, but not beyond the screen.
    // With 1300 wanted and a least of 700, a room of 1900 gives 1300, one of 1000 gives 1000 and
    // one of 600 gives 600.
    int width = std::max(std::min(wanted, room.width()), std::min(least.width(), room.width()));
    // Narrower beside the owner rather than over it, while the narrower window still shows
    // every heading and button.
    if (!owner.isEmpty()) {
        // The wider of the gaps right and left of the owner, less this window's borders. On a
        // screen from 0 to 1919 with an owner from 100 to 899 the gaps are 1020 and 100; with 16
        // for the borders, 1004 remain.
        const int beside =
            std::max(available.right() - owner.right(), owner.left() - available.left()) - decoration.width();
        const int usable =
            std::max(least.width(), std::accumulate(minimum.begin(), minimum.end(), 0) + around);
        // Narrows only if the gap is too small for the wished width yet large enough for the
        // headings and buttons. With a gap of 1004 a width of 1300 becomes 1004 if 900 is usable,
        // but stays 1300 if 1100 is needed.
        if (width > beside && beside >= usable)
            width = beside;
    }
    // The same rule as for the width, with 420 as the wish: a room of 300 and a least height of
    // 250 give 300.
    const int height = std::max(std::min(420, room.height()), std::min(least.height(), room.height()));

    // The columns share what is left inside the window. Two columns preferring 200 and 100 with
    // minimums of 100 and 50, given 240, must lose 60; they hold 100 and 50 above their minimums,
    // so they give up 40 and 20 and become 160 and 80.
    const QList<int> widths = placement::fitSections(preferred, minimum, width - around);
    for (int c = 0; c < ColumnCount; ++c) {
        if (c != ColChoose)
            grdDevices->setColumnWidth(c, widths[c]);
    }
    resize(width, height);
    // resize() takes the size without the frame, while move() places the frame's corner, so the
    // decoration is added here and only the corner is used. Both sizes were held within room, so
    // besideOwner has nothing to cut.
    const QRect frame = placement::besideOwner(owner, QSize(width, height) + decoration, available);
    move(frame.topLeft());
}
