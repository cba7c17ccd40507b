// The differences between the record on screen and other settings — a device's, or a settings
// file's — in the pages' own words: item, the record on screen, the other settings.
#pragma once

#include "SettingsComparison.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// What the window calls the two sides of a comparison.
struct ComparisonTitles
{
    QString window;       // the window's title
    QString recordColumn; // the column of the record on screen
    QString otherColumn;  // the column of the settings it is compared with
    QString record;       // the record in the result line ("画面の設定", "a.INI の設定")
    QString other;        // the other settings in the result line ("Corvane 7Fの設定")

    // The record, named by its file ("" when it has none: it is then "画面の設定"), against the
    // settings read from a device of the product.
    static ComparisonTitles withDevice(const QString &fileName, const QString &productName);
    // The record on screen against the settings file of that name.
    static ComparisonTitles withFile(const QString &otherFileName);
};

class frmCompareDevice final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCompareDevice)

public:
    frmCompareDevice(const ComparisonTitles &titles, const QList<SettingsDifference> &differences,
                     QWidget *parent = nullptr);
    ~frmCompareDevice() override;

    // Shows the window without waiting; it deletes itself when closed.
    static frmCompareDevice *open(const ComparisonTitles &titles,
                                  const QList<SettingsDifference> &differences, QWidget *parent);

    QLabel *lblResult = nullptr;
    QTreeWidget *lvwDifferences = nullptr;
    QPushButton *cmdClose = nullptr;
};
