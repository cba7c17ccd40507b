#include "frmCompareDevice.h"

#include "FieldLabels.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmCompareDevice::frmCompareDevice(const QString &fileName, const QString &productName,
                                   const QList<SettingsDifference> &differences, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompareDevice"));
    setWindowTitle(QStringLiteral("本体の設定と比較"));
    auto *layout = new QVBoxLayout(this);

    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setTextFormat(Qt::PlainText);
    lblResult->setWordWrap(true);
    // A record without a file is what the screen shows.
    const QString record =
        fileName.isEmpty() ? QStringLiteral("画面の設定") : fileName + QStringLiteral(" の設定");
    if (differences.isEmpty())
        lblResult->setText(productName + QStringLiteral("の設定は、") + record +
                           QStringLiteral("と同じです。"));
    else
        lblResult->setText(productName + QStringLiteral("の設定は、") + record +
                           QStringLiteral("と %1 項目違います。").arg(differences.size()));
    layout->addWidget(lblResult);

    lvwDifferences = new QTreeWidget(this);
    lvwDifferences->setObjectName(QStringLiteral("lvwDifferences"));
    lvwDifferences->setRootIsDecorated(false);
    lvwDifferences->setSelectionMode(QAbstractItemView::NoSelection);
    lvwDifferences->setHeaderLabels(
        {QStringLiteral("項目"),
         fileName.isEmpty() ? QStringLiteral("画面の設定") : QStringLiteral("このファイル"),
         QStringLiteral("本体")});
    for (const SettingsDifference &d : differences) {
        auto *item = new QTreeWidgetItem(
            lvwDifferences, {FieldLabel(d.key), FieldValueText(d.fileValue), FieldValueText(d.deviceValue)});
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

frmCompareDevice *frmCompareDevice::open(const QString &fileName, const QString &productName,
                                         const QList<SettingsDifference> &differences, QWidget *parent)
{
    auto *window = new frmCompareDevice(fileName, productName, differences, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::WindowModal);
    window->show();
    return window;
}
