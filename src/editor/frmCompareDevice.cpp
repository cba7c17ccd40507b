#include "frmCompareDevice.h"

#include "FieldLabels.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ComparisonTitles ComparisonTitles::withDevice(const QString &fileName, const QString &productName)
{
    // A record without a file is what the screen shows.
    const QString screen = QStringLiteral("画面の設定");
    return {QStringLiteral("本体の設定と比較"), fileName.isEmpty() ? screen : QStringLiteral("このファイル"),
            QStringLiteral("本体"), fileName.isEmpty() ? screen : fileName + QStringLiteral(" の設定"),
            productName + QStringLiteral("の設定")};
}

ComparisonTitles ComparisonTitles::withFile(const QString &otherFileName)
{
    // The record on screen may hold edits its own file does not: it is what the screen shows.
    const QString screen = QStringLiteral("画面の設定");
    return {QStringLiteral("設定ファイルと比較"), screen, otherFileName, screen,
            otherFileName + QStringLiteral(" の設定")};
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
    lblResult->setTextFormat(Qt::PlainText);
    lblResult->setWordWrap(true);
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
        auto *item = new QTreeWidgetItem(
            lvwDifferences, {FieldLabel(d.key), FieldValueText(d.value), FieldValueText(d.otherValue)});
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
    auto *window = new frmCompareDevice(titles, differences, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::WindowModal);
    window->show();
    return window;
}
