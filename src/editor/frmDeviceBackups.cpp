/*
 * Shows the kept backups of one folder as rows and hands the chosen one's settings file to a
 * callback. The constructor reads the folder once into m_backups and adds one row per entry in the
 * same order, so a row number is also an index into m_backups. openSelected depends on that match,
 * and sorting or filtering the tree alone would open the wrong backup. The window stays up for a
 * backup that has no settings file, and closes before the callback runs otherwise.
 */
#include "frmDeviceBackups.h"

#include "Globals.h"
#include "Toolkit.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("本体の以前の設定");
const QString kCrLf = QStringLiteral("\r\n");
// These two must follow the order of DeviceBackupRow and of the header labels, counted from 0:
// date, time, variant, port, settings file, backup file.
constexpr int kPortColumn = 3;
constexpr int kWrittenColumn = 4;

} // namespace

QStringList DeviceBackupRow(const KeptBackup &backup)
{
    // A backup without a settings file is listed under the name of its memory image, so the last
    // column still tells which file it is.
    const QString file = backup.iniPath.isEmpty() ? backup.binPath : backup.iniPath;
    const BackupOrigin &origin = backup.origin;
    QString port = origin.port;
    // The separating blank is added only after a port: port "COM3" with device "X" gives "COM3
    // (X)", and no port gives "(X)".
    if (!origin.device.isEmpty())
        port += (port.isEmpty() ? QStringLiteral("(") : QStringLiteral(" (")) + origin.device + QLatin1Char(')');
    QString written;
    // An unknown file stays blank, which keeps it apart from a record known to have had no file,
    // shown as untitled. The unsaved mark is added to file names only.
    if (!origin.isEmpty() && !origin.fileUnknown) {
        written = origin.settingsFile.isEmpty() ? QStringLiteral("(無題)")
                                                : QFileInfo(origin.settingsFile).fileName() +
                                                      (origin.unsaved ? QStringLiteral("(未保存)") : QString());
    }
    return {backup.when.toString(QStringLiteral("yyyy/MM/dd")),
            backup.when.toString(QStringLiteral("HH:mm:ss")),
            model::productName(backup.modelType),
            port,
            written,
            QFileInfo(file).fileName()};
}

// The list is filled here and not refreshed, so a backup kept while the window is open appears
// only in the next window.
frmDeviceBackups::frmDeviceBackups(const QString &folder, std::function<void(const QString &)> openFile,
                                   QWidget *parent)
    : QDialog(parent), m_folder(folder), m_openFile(std::move(openFile)), m_backups(ListDeviceBackups(folder))
{
    setObjectName(QStringLiteral("frmDeviceBackups"));
    setWindowTitle(kTitle);
    auto *layout = new QVBoxLayout(this);

    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    // The text contains a path. With the default format QLabel guesses whether a text is rich
    // text, and could then read part of the path as markup.
    lblFolder->setTextFormat(Qt::PlainText);
    lblFolder->setWordWrap(true);
    // Lets the user copy the path out of the label.
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QString where = QDir::toNativeSeparators(folder);
    lblFolder->setText(
        m_backups.isEmpty()
            ? QStringLiteral("本体の以前の設定はまだありません（保存先: ") + where + QStringLiteral("）。") +
                  QStringLiteral("\n") +
                  QStringLiteral("設定を書き込むと、書き込む前の本体の設定がここに保存されます。")
            : QStringLiteral("設定を書き込む前の本体の設定です（保存先: ") + where + QStringLiteral("）。") +
                  QStringLiteral("\n") +
                  QStringLiteral("開いた設定は、名前を付けて保存するか本体へ転送できます。"));
    layout->addWidget(lblFolder);

    lvwBackups = new QTreeWidget(this);
    lvwBackups->setObjectName(QStringLiteral("lvwBackups"));
    lvwBackups->setRootIsDecorated(false);
    lvwBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwBackups->setHeaderLabels({QStringLiteral("日付"), QStringLiteral("時刻"), QStringLiteral("機種"),
                                 QStringLiteral("ポート"), QStringLiteral("書き込んだ設定ファイル"),
                                 QStringLiteral("保存したファイル")});
    for (const KeptBackup &backup : std::as_const(m_backups)) {
        // Giving the tree as parent appends the item at the end, which keeps row and index in
        // m_backups equal.
        auto *item = new QTreeWidgetItem(lvwBackups, DeviceBackupRow(backup));
        // The whole path where the column shows a name.
        item->setToolTip(kPortColumn, item->text(kPortColumn));
        // An untitled or unknown file has an empty path here, and an empty tooltip is not shown.
        item->setToolTip(kWrittenColumn, QDir::toNativeSeparators(backup.origin.settingsFile));
    }
    for (int column = 0; column < lvwBackups->columnCount(); ++column)
        lvwBackups->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // With a current row from the start, the default button works at once without a click in the
    // list.
    if (!m_backups.isEmpty())
        lvwBackups->setCurrentItem(lvwBackups->topLevelItem(0));
    layout->addWidget(lvwBackups, 1);

    cmdOpen = new QPushButton(QStringLiteral("開く(&O)"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setDefault(true);
    cmdOpen->setEnabled(!m_backups.isEmpty());
    // Stays enabled for an empty list, since openFolder creates the folder when it does not exist
    // yet.
    cmdOpenFolder = new QPushButton(QStringLiteral("フォルダを開く(&F)"), this);
    cmdOpenFolder->setObjectName(QStringLiteral("cmdOpenFolder"));
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOpenFolder);
    buttons->addStretch(1);
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, &frmDeviceBackups::openSelected);
    connect(cmdOpenFolder, &QPushButton::clicked, this, &frmDeviceBackups::openFolder);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The signal's item and column are dropped: openSelected works from the current item, as it
    // does for the button.
    connect(lvwBackups, &QTreeWidget::itemActivated, this, [this] { openSelected(); });
    resize(760, 320);
}

// The label, the list and the buttons are children of the dialog, which deletes them; the public
// pointers own nothing.
frmDeviceBackups::~frmDeviceBackups() = default;

frmDeviceBackups *frmDeviceBackups::open(const QString &folder, std::function<void(const QString &)> openFile,
                                         QWidget *parent)
{
    auto *window = new frmDeviceBackups(folder, std::move(openFile), parent);
    // The returned pointer is valid only until the window closes, so a caller must not keep it
    // beyond that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks input to the parent window while this one is up, although show() returns at once.
    window->setWindowModality(Qt::WindowModal);
    window->show();
    return window;
}

void frmDeviceBackups::openSelected()
{
    // Without a current item the index is -1, and the call ends here.
    const int row = lvwBackups->indexOfTopLevelItem(lvwBackups->currentItem());
    if (row < 0 || row >= m_backups.size())
        return;
    const KeptBackup &backup = m_backups[row];
    if (backup.iniPath.isEmpty()) {
        // The image reader rejected the memory: the bytes are all there is.
        MsgBox(QDir::toNativeSeparators(backup.binPath) + kCrLf +
                   QStringLiteral(
                       "この本体の設定は、設定ファイルにできなかったためメモリの内容だけを保存しています。") +
                   kCrLf + QStringLiteral("設定画面では開けません。"),
               kTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        // Returns without closing the window, so that another backup can be chosen.
        return;
    }
    // Path and callback are copied to locals because accept() closes the window, and one made by
    // open() is then due for deletion. Nothing after accept() should use a member or the reference
    // into m_backups.
    const QString path = backup.iniPath;
    // The window goes first: the main window may ask about unsaved changes before it opens the file.
    const auto openFile = m_openFile;
    accept();
    // Calling an empty std::function would throw; without a callback the window just closes.
    if (openFile)
        openFile(path);
}

void frmDeviceBackups::openFolder()
{
    // mkpath also succeeds for a folder that exists. The file manager is tried only after that,
    // and both failures give the same message.
    if (!QDir().mkpath(m_folder) || !toolkit().openWithDesktop(m_folder))
        MsgBox(QStringLiteral("フォルダを開けませんでした。") + kCrLf + QDir::toNativeSeparators(m_folder),
               kTitle, MsgButtons::Ok, MsgIcon::Exclamation);
}
