// The device's previous settings, kept before each write in a folder the file dialog hides: a
// list, newest first, from which one opens in the main window.
#pragma once

#include "DeviceBackup.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// The row of a backup as the list shows it: date, time, variant, the port of the write (with its
// device), the settings file the write sent ("(無題)" for an untitled record, "(未保存)" after the
// name of one with edits its file did not hold) and the backup's own file name. The port and the
// settings file are blank for a backup kept without a note of them.
QStringList DeviceBackupRow(const KeptBackup &backup);

class frmDeviceBackups final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmDeviceBackups)

public:
    // Lists the backups in folder. openFile is called with the settings file chosen; the window
    // closes first.
    frmDeviceBackups(const QString &folder, std::function<void(const QString &)> openFile,
                     QWidget *parent = nullptr);
    ~frmDeviceBackups() override;

    // Shows the window without waiting; it deletes itself when closed.
    static frmDeviceBackups *open(const QString &folder, std::function<void(const QString &)> openFile,
                                  QWidget *parent);

    const QList<KeptBackup> &backups() const { return m_backups; }
    // Opens the selected backup (the 開く button, a double click, Enter).
    void openSelected();
    // Opens the folder in the file manager.
    void openFolder();

    QLabel *lblFolder = nullptr;
    QTreeWidget *lvwBackups = nullptr;
    QPushButton *cmdOpen = nullptr;
    QPushButton *cmdOpenFolder = nullptr;
    QPushButton *cmdClose = nullptr;

private:
    QString m_folder;
    std::function<void(const QString &)> m_openFile;
    QList<KeptBackup> m_backups;
};
