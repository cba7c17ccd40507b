/*
 * Shows the differences between the record on screen and another one, from the device or from a
 * file, in a window that only displays them. The short withDevice and withFile overloads take the
 * record's saved or unsaved state from the globals and pass it to the longer ones, which build the
 * texts. The constructor turns those texts and the finished difference list into a sentence and a
 * table. It compares nothing itself, so the list must be complete before open is called.
 */
#include "frmCompareDevice.h"

#include "FieldLabels.h"
#include "Globals.h"
#include "SettingsFile.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QString ScreenRecordName(ScreenRecord record)
{
    return record == ScreenRecord::Unsaved ? QStringLiteral("画面の設定(未保存)") : QStringLiteral("画面の設定");
}

ScreenRecord CurrentScreenRecord()
{
    // A record without a file counts as unsaved even when nothing was edited; the change check
    // runs only when there is a path.
    return G_SettingsPath.isEmpty() || IsSettingsChanged() ? ScreenRecord::Unsaved : ScreenRecord::Saved;
}

ComparisonTitles ComparisonTitles::withDevice(const QString &productName, ScreenRecord record)
{
    const QString screen = ScreenRecordName(record);
    return {QStringLiteral("本体の設定と比較"), screen, QStringLiteral("本体"), screen,
            productName + QStringLiteral("の設定")};
}

ComparisonTitles ComparisonTitles::withFile(const QString &otherFileName, ScreenRecord record)
{
    const QString screen = ScreenRecordName(record);
    return {QStringLiteral("設定ファイルと比較"), screen, otherFileName, screen,
            otherFileName + QStringLiteral(" の設定")};
}

ComparisonTitles ComparisonTitles::withDevice(const QString &fileName, const QString &productName)
{
    // Only whether fileName is empty matters: its text is not shown, and a name that is given
    // still leaves the answer to the global state.
    return withDevice(productName, fileName.isEmpty() ? ScreenRecord::Unsaved : CurrentScreenRecord());
}

ComparisonTitles ComparisonTitles::withFile(const QString &otherFileName)
{
    return withFile(otherFileName, CurrentScreenRecord());
}

frmCompareDevice::frmCompareDevice(const ComparisonTitles &titles,
                                   const QList<SettingsDifference> &differences, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompareDevice"));
    setWindowTitle(titles.window);
    auto *layout = new QVBoxLayout(this);

    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    // File names go into this text; as plain text, markup characters in them are shown literally.
    lblResult->setTextFormat(Qt::PlainText);
    lblResult->setWordWrap(true);
    // arg() binds to the last literal alone, before the joining, so a file named "a%1" keeps its
    // %1 while three differences give "3 項目".
    if (differences.isEmpty())
        lblResult->setText(titles.other + QStringLiteral("は、") + titles.record +
                           QStringLiteral("と同じです。"));
    else
        lblResult->setText(titles.other + QStringLiteral("は、") + titles.record +
                           QStringLiteral("と %1 項目違います。").arg(differences.size()));
    layout->addWidget(lblResult);

    lvwDifferences = new QTreeWidget(this);
    lvwDifferences->setObjectName(QStringLiteral("lvwDifferences"));
    lvwDifferences->setRootIsDecorated(false);
    lvwDifferences->setSelectionMode(QAbstractItemView::NoSelection);
    lvwDifferences->setHeaderLabels({QStringLiteral("項目"), titles.recordColumn, titles.otherColumn});
    for (const SettingsDifference &d : differences) {
        // Passing the tree as parent appends the row in list order and gives the tree ownership.
        auto *item = new QTreeWidgetItem(
            lvwDifferences, {FieldLabel(d.key), FieldValueText(d.value), FieldValueText(d.otherValue)});
        // The tooltip keeps the raw key within reach behind its label.
        item->setToolTip(0, d.key);
    }
    lvwDifferences->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvwDifferences->setVisible(!differences.isEmpty());
    layout->addWidget(lvwDifferences, 1);

    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(cmdClose, 0, Qt::AlignRight);
    resize(differences.isEmpty() ? QSize(420, 120) : QSize(720, 360));
}

frmCompareDevice::~frmCompareDevice() = default;

frmCompareDevice *frmCompareDevice::open(const ComparisonTitles &titles,
                                         const QList<SettingsDifference> &differences, QWidget *parent)
{
    // Returns without waiting. Closing deletes the window, by the button too, so the returned
    // pointer must not be used after that.
    auto *window = new frmCompareDevice(titles, differences, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Modality takes effect only if set before show().
    window->setWindowModality(Qt::WindowModal);
    window->show();
    return window;
}
