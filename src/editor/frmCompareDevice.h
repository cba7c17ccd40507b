// The differences between the record on screen and the settings read from a device, in the
// pages' own words: item, this file, the device.
#pragma once

#include "SettingsComparison.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

class frmCompareDevice final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCompareDevice)

public:
    // fileName: the name of the record's file; "" when the record has none (it is then called
    // "画面の設定").
    frmCompareDevice(const QString &fileName, const QString &productName,
                     const QList<SettingsDifference> &differences, QWidget *parent = nullptr);
    ~frmCompareDevice() override;

    // Shows the window without waiting; it deletes itself when closed.
    static frmCompareDevice *open(const QString &fileName, const QString &productName,
                                  const QList<SettingsDifference> &differences, QWidget *parent);

    QLabel *lblResult = nullptr;
    QTreeWidget *lvwDifferences = nullptr;
    QPushButton *cmdClose = nullptr;
};
