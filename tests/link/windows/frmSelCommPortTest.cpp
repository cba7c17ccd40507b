// The port dialog on the offscreen platform: which options can be chosen, how they look with and
// without automatic detection, and what OK and cancel store.
#include "frmSelCommPort.h"
#include "Cls_Ini.h"
#include "LinkTestSupport.h"
#include "NamedCase.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "ScriptedToolkit.h"
#include "TestFolder.h"
#include "mdlComm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// COM2 free, COM3 in use by another program, COM5 held open by this program; the other ports
// do not exist.
class SelCommPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCommPorts();
        MapPorts({{2, free.slavePath()}, {3, busy.slavePath()}, {5, held.slavePath()}});
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        ASSERT_EQ(G_CommOpen(5), 0);
    }
    void TearDown() override
    {
        dialog.reset();
        ResetCommPorts();
    }

    frmSelCommPort &load(qint16 storedPort, bool storedAuto)
    {
        SetComPort(storedPort);
        SetComAuto(storedAuto);
        dialog = std::make_unique<frmSelCommPort>();
        dialog->show();
        return *dialog;
    }

    // Forgets what is stored, so that a later read shows exactly what the dialog wrote.
    void forgetChoice() const
    {
        Cls_Ini ini;
        ini.SetPath(GetPrefsPath());
        ini.Read();
        ini.Delete(QStringLiteral("CV7設定"), QStringLiteral("COMポート"));
        ini.Delete(QStringLiteral("CV7設定"), QStringLiteral("COM自動"));
        ini.Save();
    }
    QString storedValue(const QString &key) const
    {
        Cls_Ini ini;
        ini.SetPath(GetPrefsPath());
        ini.Read();
        ini.SetSection(QStringLiteral("CV7設定"));
        return ini.GetString(key, QStringLiteral("(none)"));
    }

    TestFolder folder;
    ScriptedToolkit kit;
    PtyPair free, busy, held;
    QSerialPort other{busy.slavePath()};
    std::unique_ptr<frmSelCommPort> dialog;
};

QColor textColor(const QRadioButton *option)
{
    return option->palette().color(QPalette::Active, QPalette::WindowText);
}

QColor disabledTextColor()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

TEST_F(SelCommPortTest, offersOnlyThePortsThatCouldBeOpenedWhenItLoaded)
{
    frmSelCommPort &d = load(2, false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("通信ﾎﾟｰﾄ設定"));
    EXPECT_EQ(d.lblComment->text(),
              QStringLiteral("USBケーブルはシリアル機器として認識され、「ﾎﾟｰﾄ割当」で選択できます。\r\n"
                             "設定内容を送信するシリアルポートを選択して下さい。"));
    // No driver is to be looked for on this system.
    EXPECT_FALSE(d.lblComment->text().contains(QStringLiteral("ドライバ")));
    EXPECT_EQ(d.lblFormBottomMsg->text(),
              QStringLiteral("選択できないポートは他で使用されているか、無い場合です。"));
    EXPECT_EQ(d.chkComAuto->text(), QStringLiteral("通信ﾎﾟｰﾄを自動的に検出する"));
    EXPECT_EQ(d.Frame1->title(), QStringLiteral("通信ﾎﾟｰﾄ指定"));

    const QStringList captions = {QStringLiteral("COM１"), QStringLiteral("COM２"), QStringLiteral("COM３"),
                                  QStringLiteral("COM４"), QStringLiteral("COM５"), QStringLiteral("COM６"),
                                  QStringLiteral("COM７"), QStringLiteral("COM８"), QStringLiteral("COM９")};
    for (int n = 1; n <= 9; ++n) {
        QRadioButton *option = d.optCommNumber(n);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->objectName(), QStringLiteral("optCommNumber%1").arg(n));
        EXPECT_EQ(option->text(), captions[n - 1]);
        // Only the free port: the busy one, the one this program holds and the absent ones are
        // not offered.
        const bool offered = n == 2;
        EXPECT_EQ(d.tag(n), offered ? QStringLiteral("1") : QStringLiteral("0")) << n;
        EXPECT_EQ(option->isEnabled(), offered) << n;
        // The hint names the device the number stands for.
        EXPECT_TRUE(option->toolTip().contains(GetPortDevicePath(static_cast<qint16>(n)))) << n;
    }
    EXPECT_TRUE(d.optCommNumber(2)->toolTip().contains(free.slavePath()));
    // COM１ to COM５ above COM６ to COM９.
    EXPECT_LT(d.optCommNumber(5)->y(), d.optCommNumber(6)->y());
    EXPECT_EQ(d.optCommNumber(1)->y(), d.optCommNumber(5)->y());
    EXPECT_LT(d.optCommNumber(6)->x(), d.optCommNumber(9)->x());

    // Testing left every port as it was: the free one closed and usable, ours still open.
    EXPECT_EQ(G_CommHandle(2), -1);
    QSerialPort probe(free.slavePath());
    EXPECT_TRUE(probe.open(QIODevice::ReadWrite));
    EXPECT_NE(G_CommHandle(5), -1);
    EXPECT_NE(G_CommHandle(5), 0);
}

TEST_F(SelCommPortTest, detectionDisablesTheFrameAndGreysTheFreeOptions)
{
    frmSelCommPort &d = load(2, true);
    EXPECT_TRUE(d.chkComAuto->isChecked());
    EXPECT_FALSE(d.Frame1->isEnabled());
    EXPECT_EQ(textColor(d.optCommNumber(2)), disabledTextColor());
    EXPECT_TRUE(d.optCommNumber(2)->isChecked());

    d.chkComAuto->click();
    EXPECT_TRUE(d.Frame1->isEnabled());
    EXPECT_TRUE(d.optCommNumber(2)->isEnabled());
    EXPECT_EQ(textColor(d.optCommNumber(2)), QColor(Qt::black));
    // A port tagged unavailable stays so for the life of the dialog.
    EXPECT_FALSE(d.optCommNumber(3)->isEnabled());
    EXPECT_FALSE(d.optCommNumber(5)->isEnabled());

    d.chkComAuto->click();
    EXPECT_FALSE(d.Frame1->isEnabled());
    EXPECT_EQ(textColor(d.optCommNumber(2)), disabledTextColor());
}

TEST_F(SelCommPortTest, aBusyStoredPortIsShownSelectedButDisabledAndStoredAgainOnOk)
{
    frmSelCommPort &d = load(3, false);
    EXPECT_TRUE(d.optCommNumber(3)->isChecked());
    EXPECT_FALSE(d.optCommNumber(3)->isEnabled());
    EXPECT_TRUE(d.Frame1->isEnabled());

    forgetChoice();
    d.cmdOk->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(storedValue(QStringLiteral("COMポート")), QStringLiteral("3"));
    EXPECT_FALSE(GetComAuto());
    EXPECT_TRUE(kit.boxes().isEmpty());
}

struct ChoiceCase
{
    const char *name;
    qint16 storedPort;
    bool storedAuto;
    int chosenPort; // 0: the user leaves the options alone
    bool toggleAuto;
    bool ok;
    const char *expectedPort;
    const char *expectedAuto;
};

class Choice : public SelCommPortTest, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(Choice, okStoresWhatTheDialogShowsAndCancelStoresNothing)
{
    const ChoiceCase c = GetParam();
    frmSelCommPort &d = load(c.storedPort, c.storedAuto);
    if (c.chosenPort != 0)
        d.optCommNumber(c.chosenPort)->click();
    if (c.toggleAuto)
        d.chkComAuto->click();
    forgetChoice();
    (c.ok ? d.cmdOk : d.cmdCancel)->click();

    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(storedValue(QStringLiteral("COMポート")), QString::fromUtf8(c.expectedPort));
    EXPECT_EQ(storedValue(QStringLiteral("COM自動")), QString::fromUtf8(c.expectedAuto));
    EXPECT_TRUE(kit.boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Choice,
    ::testing::Values(
        // The stored port is absent (disabled); the user picks the free one and detection.
        ChoiceCase{"pickFreePortThenTickDetection", 1, false, 2, true, true, "2", "True"},
        // With detection ticked the selected port number is still stored.
        ChoiceCase{"detectionKeepsTheSelectedPort", 2, true, 0, false, true, "2", "True"},
        ChoiceCase{"untickDetection", 2, true, 0, true, true, "2", "False"},
        // A stored number outside 1 to 9 selects nothing, and nothing is stored for it.
        ChoiceCase{"noOptionSelected", 12, false, 0, true, true, "(none)", "True"},
        ChoiceCase{"cancel", 1, false, 2, true, false, "(none)", "(none)"}),
    named::CaseName());

TEST_F(SelCommPortTest, aChoiceThatCannotBeStoredIsReported)
{
    frmSelCommPort &d = load(2, false);
    // Something in the way of the preferences file: it cannot be written.
    ASSERT_TRUE(QFile::remove(GetPrefsPath()));
    ASSERT_TRUE(QDir().mkdir(GetPrefsPath()));
    d.cmdOk->click();

    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text,
              QStringLiteral("通信ポートの設定を保存できませんでした。\r\n") + GetPrefsPath());
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("通信ﾎﾟｰﾄ設定"));
    EXPECT_FALSE(d.isVisible());
}

} // namespace
