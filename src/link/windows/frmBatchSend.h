// The window that writes settings files into several devices at once: a row for each of COM1 to
// COM9 whose device is there, a settings file per row (chosen, dropped onto the row, or one file
// for all), each file checked before anything starts, then one cv7f-tool send per device run side
// by side through the batch runner, each row showing its state, progress, result and the file
// the device's previous settings were kept in. The report and the devices' transfer logs go to a
// folder of the batch's own.
//
// A non-modal tool window beside the main window, one at a time, deleted once closed, sized to the
// screen it opens on. It works on files alone: the main window's record, its file name and its
// modified flag stay as they are. The keyboard reaches everything: Tab leaves the table, Esc
// cancels a running batch (asking first) or closes the window, and the window takes the keyboard
// back after each of its dialogs.
#pragma once

#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BatchRunner;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

// The table of the devices, taking a settings file dropped onto a row.
class BatchDeviceTable final : public QTableWidget
{
    Q_OBJECT

public:
    explicit BatchDeviceTable(QWidget *parent = nullptr);

    // The local file a drag carries, or "" when it carries anything else (several files, a link).
    static QString droppedFile(const QMimeData *data);
    // The width the column's cells ask for, their controls included.
    int cellsWidth(int column) const { return sizeHintForColumn(column); }

signals:
    void fileDropped(int row, const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class frmBatchSend final : public QWidget
{
    Q_OBJECT

public:
    enum Column
    {
        ColPort,
        ColDevice,
        ColFile,
        ColChoose,
        ColState,
        ColProgress,
        ColResult,
        ColBackup,
        ColumnCount
    };

    explicit frmBatchSend(QWidget *parent = nullptr);
    ~frmBatchSend() override;
    Q_DISABLE_COPY_MOVE(frmBatchSend)

    // Shows the window beside the owner, or brings forward the one already open.
    static frmBatchSend *open(QWidget *owner);
    // The window open now, or nullptr.
    static frmBatchSend *current();

    QLabel *lblComment = nullptr;
    BatchDeviceTable *grdDevices = nullptr;
    QPushButton *cmdFileForAll = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QLabel *lblReportFolder = nullptr;
    QPushButton *cmdOpenFolder = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *lblMessage = nullptr;

    // The rows: one per port whose device is there, in port order.
    int rowCount() const;
    // The row of COMn, or -1.
    int rowOfPort(int n) const;
    QCheckBox *chkPort(int row) const;
    QToolButton *cmdFile(int row) const;
    QProgressBar *prgProgress(int row) const;
    QString cellText(int row, Column column) const;
    // The settings file of the row, as the file dialog or a drop sets it: the file is checked and
    // the row included.
    void setRowFile(int row, const QString &path);

    // The batch running or last run; nullptr before the first start.
    const BatchRunner *runner() const { return m_runner.get(); }
    bool isRunning() const;
    // The folder of the report and the transfer logs of the last start; "" before.
    QString reportFolder() const { return m_reportFolder; }

    // Closes the window as its close button does (asking first while a batch runs), then runs
    // then, once the window has closed: at once when nothing runs, after every send has ended
    // and the report is written when the batch is cancelled, never when the user says no.
    void closeThen(std::function<void()> then);
    // The session ends: a running batch is cancelled without a question, and the window closes
    // once every send has said what its device holds and the report is written.
    void endSession();

    // The folder the window's file dialogs open in: the folder of the settings file last chosen
    // here, else of the main window's file or the most recent file, else the documents folder.
    QString settingsFolder() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Row
    {
        int port = 0;
        QString device;
        QString description; // as the assignment window names the device
        QString usbSerial;
        QString file;
        QString variant;
        QString problem;      // why the file fails its checks, "" when it passes
        QString problems;     // every problem, one per line, for the hint
        QStringList notes;    // what the device will not hold of the file
        bool refused = false; // cannot be sent at all, IgnoreErrors or not
        int runnerIndex = -1;
    };

    void buildControls();
    // The steps of buildControls, in the order the controls are made: the comment, the table of
    // devices, the buttons and labels below it, then their places in the window.
    void buildComment();
    void buildDeviceTable();
    void buildCommands();
    void layOutControls();
    // Whether every row still names the device its port stands for in the port map.
    bool rowsMatchPortMap() const;
    void fillRows();
    void chooseFile(int row);
    void chooseFileForAll();
    void checkRow(int row);
    void showCheck(int row);
    // Whether the row's file keeps it out of a batch: refused outright, or failing its checks
    // while errors are heeded.
    bool leftOut(int row) const;
    // The row unticked, saying why, when its file keeps it out.
    void untickLeftOut(int row);
    // The keyboard order: the table, each row's tick and file button, then the buttons below.
    void orderTabs();
    // Esc: a running batch is cancelled once the user agrees, an idle window closes.
    void escape();
    // Sizes the window for a screen whose free area is `available` and places it beside `owner`
    // (the owner's frame; empty: centred): every column and button shown where the area allows,
    // the frame inside the area whatever its size.
    void fitInto(const QRect &available, const QRect &owner);
    void start();
    // The rows checked for writing; nothing after telling the user a checked row has no file or
    // no row is checked.
    std::optional<std::vector<int>> chosenRows();
    // Whether the rows still name the devices of the port map; false after filling them afresh
    // and telling the user.
    bool rowsStillCurrent();
    // The runner of the chosen rows, each file checked again, the rows that cannot be written
    // skipped.
    std::unique_ptr<BatchRunner> makeRunner(const QString &program, const QString &folder,
                                            const std::vector<int> &chosen);
    // Takes the runner as the window's and starts it, the chosen rows cleared.
    void beginRun(std::unique_ptr<BatchRunner> runner, const QString &folder, const std::vector<int> &chosen);
    void cancel();
    void openFolder();
    void runnerRowChanged(int index);
    void runnerFinished();
    void refreshEnabling();
    void setCell(int row, Column column, const QString &text, const QString &hint = {}, bool alarm = false);

    std::vector<Row> m_rows;
    std::unique_ptr<BatchRunner> m_runner;
    QString m_reportFolder;
    bool m_closeWhenDone = false;
    std::function<void()> m_afterClose;
    QString m_lastFolder; // of the settings file last chosen here
};
