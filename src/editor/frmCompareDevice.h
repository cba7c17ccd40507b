// The differences between the record on screen and other settings — a device's, or a settings
// file's — in the pages' own words: item, the record on screen, the other settings.
#pragma once

#include "SettingsComparison.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// Whether the record on screen is what its settings file holds. A record without a file, or with
// edits its file does not hold, is unsaved: naming the file for it would tell the user that the
// file was compared.
enum class ScreenRecord
{
    Saved,
    Unsaved
};

// "画面の設定", or "画面の設定(未保存)" for an unsaved record: what the windows call the record on screen.
QString ScreenRecordName(ScreenRecord record);

// The state of the main window's record: its file (G_SettingsPath) and its changes (G_Settings
// against G_SavedSettings).
ScreenRecord CurrentScreenRecord();

// What the window calls the two sides of a comparison.
struct ComparisonTitles
{
    QString window;       // the window's title
    QString recordColumn; // the column of the record on screen
    QString otherColumn;  // the column of the settings it is compared with
    QString record;       // the record in the result line ("画面の設定", "画面の設定(未保存)")
    QString other;        // the other settings in the result line ("Corvane 7Fの設定")

    // The record on screen against the settings read from a device of the product.
    static ComparisonTitles withDevice(const QString &productName, ScreenRecord record);
    // The record on screen against the settings file of that name.
    static ComparisonTitles withFile(const QString &otherFileName, ScreenRecord record);

    // The same for the main window's record as it stands (CurrentScreenRecord). The record's own
    // file name only tells whether it has one: an unchanged record is what the screen shows too.
    static ComparisonTitles withDevice(const QString &fileName, const QString &productName);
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
