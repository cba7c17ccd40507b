// The main window: caption, instructions, version label, the tab strip with its two pages, the
// menus with the file commands, the recent-file entries and the hand-back from the wizard.
#pragma once

#include <QMainWindow>

class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;

class frmCV7F final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCV7F)

public:
    explicit frmCV7F(QWidget *parent = nullptr);
    ~frmCV7F() override;

    void UpdateCaption();

    // The page containers under tab 1 (destinations) and tab 2 (options).
    QWidget *Picture1(int index) const;
    QTabBar *TabStrip1() const { return m_TabStrip1; }

private:
    void buildControls();
    void buildMenus();
    void TabStrip1_Click();

    QLabel *m_Label4 = nullptr;
    QLabel *m_lblProsessMsg = nullptr;
    QLabel *m_lblVersion = nullptr;
    QTabBar *m_TabStrip1 = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_Picture1[2] = {nullptr, nullptr};
};
