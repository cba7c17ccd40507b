// The version window: which program and which version is running.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAbout)

public:
    // mainWindow is disabled while the window is open (for a known model code).
    explicit frmAbout(QWidget *mainWindow);
    ~frmAbout() override;

    static QString versionText();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void restoreMainWindow();

    QWidget *m_mainWindow = nullptr;
    QLabel *m_lblTitle = nullptr;
    QLabel *m_lblVersion = nullptr;
    QLabel *m_lblDescription = nullptr;
    QPushButton *m_cmdOK = nullptr;
    bool m_restored = false;
};
