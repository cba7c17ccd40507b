// The options page of the main window ("全体の設定"): how the four inputs are judged, power-failure
// and periodic reports, clear calls, the line type of the A type and, for the F type, incoming
// calls that ask for the device's state. Every edit goes straight into G_Settings.
//
// Enabling follows the variant in G_ModelType, read by refreshPart(): the line type is offered
// only for the A type, incoming calls only for the other variant.
#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class UpDownWidget;
struct DeviceSettings;

class OptionsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionsPage)

public:
    explicit OptionsPage(QWidget *parent = nullptr);
    ~OptionsPage() override;

    // ShowOptions: copies G_Settings onto the page (it runs with blnFormReady false). The record
    // first takes the values of the choices the page shows, so window and record agree.
    // The must-call options of the destinations are the destinations page's.
    void showRecordPart();
    void ShowOptions() { showRecordPart(); }
    // The options part of RefreshPage: what is enabled.
    void refreshPart();
    // Run at every tab selection: the periodic report and the clear call of each input are
    // offered only while some destination takes text messages.
    void tabSelected();

    // Set by the main window to its RefreshPage. Without it the page refreshes only itself
    // (while blnFormReady is true), which is what a page standing alone needs.
    std::function<void()> requestRefresh;

private:
    void buildGeneral(QWidget *column);
    void buildInputs(QWidget *column);
    void buildReceive(QWidget *column);
    void SetToolTips();

    void checkBoxClicked(QCheckBox *box, bool DeviceSettings::*field);
    void chkInputType_Click(int i);
    void optBlackOut_Click();
    void optCircuit_Click();
    void optReceive_Click(int k);
    void txtRegularTime_Change();
    void txtCT_Change(int i);
    void cmdAdd_Click();
    void cmdDelete_Click();
    void storeRecNumbers();

    void judgeTimeMouseDown();
    void judgeTimeChanged(UpDownWidget *spinner);
    void judgeTimeMouseUp(UpDownWidget *spinner);

    void runRefresh();

    QCheckBox *chkWakeUpTime = nullptr;
    QCheckBox *chkRegularMail = nullptr;
    QLineEdit *txtRegularTime = nullptr;
    UpDownWidget *UpDownRT = nullptr;
    QLabel *lblRegularMail = nullptr;
    QCheckBox *chkBlackOut = nullptr;
    QGroupBox *Frame5 = nullptr;
    QLabel *lblBlackOut = nullptr;
    std::array<QRadioButton *, 4> optBlackOut{};
    QGroupBox *Frame7 = nullptr;
    QCheckBox *chkEachOffCall = nullptr;
    QCheckBox *chkAllOffCall = nullptr;
    QGroupBox *Frame3 = nullptr;
    std::array<QRadioButton *, 3> optCircuit{};
    QGroupBox *Frame4 = nullptr;
    QLabel *Label19 = nullptr;
    std::array<QCheckBox *, 4> chkInputType{}; // inputs 1..4 at 0..3
    QGroupBox *Frame1 = nullptr;
    std::array<QLabel *, 4> lblCT{};
    std::array<QLineEdit *, 4> txtCT{};
    std::array<UpDownWidget *, 4> UpDownCT{};
    QLabel *Label3 = nullptr;
    QCheckBox *chkReceive = nullptr;
    QGroupBox *Frame6 = nullptr;
    std::array<QRadioButton *, 3> optReceive{};
    QLabel *lblRecList = nullptr;
    QListWidget *lstRecNumber = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDelete = nullptr;

    // Changes made by the judge-time spinners since a mouse button went down on one of them.
    int m_judgeTimeChanges = 0;
};
