// The main window: caption, instructions, version label, the tab strip with its two pages, the
// menus with the file commands, the recent-file entries and the hand-back from the wizard.
#pragma once

#include "DeviceSettings.h"
#include "Toolkit.h"
#include "TransferOwner.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class DestinationsPage;
class OptionsPage;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// How the main window opens the windows of the device link. The window starts with the real
// ones; tests put their own in place.
struct LinkWindows
{
    // Shows the transfer wizard without waiting; when it closes it makes the owner's window
    // visible again and calls DataReaded (read mode) or DataWrited (write mode).
    std::function<void(TransferOwner *owner, bool readMode)> showTransferWizard;
    // Asked when a read-mode wizard has closed: whether the read replaced G_Settings (a cancelled,
    // failed or empty-device read does not). Without it no read counts as having replaced it.
    std::function<bool()> readReplacedSettings;
    // The port selection, shown and waited for.
    std::function<void(QWidget *owner)> selectPort;
    // The line monitor, shown without waiting; it shows the owner again when it closes.
    std::function<void(QWidget *owner)> showLineMonitor;
};

class frmCV7F final : public QMainWindow, public TransferOwner
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCV7F)

public:
    static constexpr int kRecentEntries = 10;

    explicit frmCV7F(QWidget *parent = nullptr);
    ~frmCV7F() override;

    void UpdateCaption();

    // Record and screen: defaults as the saved state; the whole record onto both pages; what the
    // selected page shows, and the version label.
    void NewSettings();
    void ShowRecord();
    void RefreshPage();

    // Asks whether pending changes are to be saved: 0 go on (nothing to save, or No), 1 saved,
    // -1 stop (Cancel, or the save the user asked for did not happen).
    int ConfirmSave();
    // The same; failedUnexpectedly tells a -1 of a run-time failure (already reported) from the
    // user's cancel.
    int ConfirmSave(bool &failedUnexpectedly);
    // Loads a settings file and shows it; false when it could not be loaded.
    bool OpenSettingsFile(const QString &path);
    // Opens a file the user named (file dialog, recent entry, command line) and shows it; a file
    // that cannot be opened is reported.
    void openChosenFile(const QString &path);
    void AddRecentFile(const QString &path);
    void ShowRecentFiles();

    static LinkWindows realLinkWindows();
    void setLinkWindows(LinkWindows windows) { m_link = std::move(windows); }

    // TransferOwner
    QWidget *ownerWindow() override { return this; }
    void DataReaded() override;
    void DataWrited() override;
    bool readsForComparison() const override { return m_comparing.has_value(); }
    // The hand-back of a read: a record that replaced G_Settings becomes the untitled, unchanged
    // state; otherwise record, title and saved state stay as they were.
    void DataReaded(bool settingsReplaced);

    QWidget *Picture1(int index) const;
    // The pages and the instructions scroll inside the window when the screen cannot hold the
    // window's designed size (a scaled or small screen).
    QScrollArea *pageScroll() const { return m_scroll; }
    // The window's size for its controls at the current font, menu bar included.
    QSize designedSize() const;
    // Showing fits the window to its screen first.
    void setVisible(bool visible) override;
    QTabBar *TabStrip1() const { return m_TabStrip1; }
    DestinationsPage *destinationsPage() const { return m_destinations; }
    OptionsPage *optionsPage() const { return m_options; }

signals:
    // The window has closed for good; the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    // The steps of buildControls, in the order the controls are made: the instructions, the tab
    // strip's row, the two pages, their places in the window and the tab strip's keys and clicks.
    void buildInstructions(QWidget *central);
    void buildTabRow(QWidget *central);
    void buildPages(QWidget *central);
    void layOutControls(QWidget *central, QVBoxLayout *layout);
    void connectTabStrip();
    void buildMenus();
    QAction *addCommand(QMenu *menu, const char *name, const QString &caption, void (frmCV7F::*command)());

    void TabStrip1_Click();
    // ShowRecord, then the record as shown becomes the saved state.
    void showRecordAsStored();

    void mnuNewConfigFile_Click();
    // New for a chosen variant: the record, the reference lists and the caption of that variant.
    void newForModel(qint16 modelType);
    void mnuOpenConfigFile_Click();
    void mnuDeviceBackups_Click();
    void mnuOverwriteFile_Click() { saveFile(); }
    void mnuMakeConfigFile_Click() { saveFileAs(); }
    // The settings sheet of the record on screen: a print preview with the system's printers, or
    // a PDF file (frmCV7F_sheet.cpp).
    void mnuPrint_Click();
    void mnuSavePdf_Click();
    void mnuReadTransFile_Click();
    void mnuCompareDevice_Click();
    void mnuCompareFile_Click();
    void mnuLog_Click();
    void mnuEndOfApp_Click();
    // True when a batch that writes devices holds up closing: its window asks, and again runs
    // once the batch has ended.
    bool batchHoldsClose(const std::function<void()> &again);
    void mnuFileRef_Click(int index);
    void mnuSendData_Click();
    void mnuSelPort_Click();
    void mnuViewVersion_Click();
    void showDiagnostics();
    void openWizard(bool readMode);
    // The designed size where the screen holds it, else the room there is, the pages scrolling.
    void fitToScreen();

    // Save and Save As; true when the record was written.
    bool saveFile();
    bool saveFileAs();
    bool writeFile(QString path, bool overwrite);
    FileDialogRequest fileDialogRequest(bool save) const;
    void reportUnexpected(qint32 number, const QString &description);
    // The box for a settings file that could not be read, with the reason when there is one.
    void reportUnopenable(const QString &path);

    QFrame *m_Label4 = nullptr;
    QLabel *m_lblProsessMsg = nullptr;
    QLabel *m_lblVersion = nullptr;
    QTabBar *m_TabStrip1 = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_Picture1[2] = {nullptr, nullptr};
    DestinationsPage *m_destinations = nullptr;
    OptionsPage *m_options = nullptr;

    QAction *m_mnuSep1 = nullptr;
    QAction *m_mnuFileRef[kRecentEntries] = {};
    LinkWindows m_link;
    // The record as it stood when a comparison with the device began; put back when it ends.
    struct HeldRecord
    {
        DeviceSettings settings;
        DeviceSettings saved;
        qint16 modelType = 0;
        QString path;
    };
    std::optional<HeldRecord> m_comparing;
    void showComparison(const HeldRecord &held, bool deviceRead);

    // The exit command has asked its question; closing must not ask again.
    bool m_closeConfirmed = false;
};
