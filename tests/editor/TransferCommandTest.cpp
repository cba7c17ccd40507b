/*
 * Checks what happens before a transfer to the device: whether the record in G_Settings is
 * reported as faulty, whether the command may go on, and where the cursor lands. The fixture
 * builds a small window from a tab strip and a real destinations page, while a scripted toolkit
 * records the message boxes. Tests change G_Settings first and then call showWindow, which fills
 * the page from it. Some run RunTransferChecks for its result and boxes, others ValidateSettings
 * for the current tab and focus. G_Settings, G_NgNumberList and blnFormReady are globals, so the
 * fixture resets them around each test.
 */
#include "DestinationsPage.h"
#include "DeviceSettings.h"
#include "EditorState.h"
#include "CharKinds.h"
#include "CodeTables.h"
#include "NamedCase.h"
#include "ProgramFolder.h"
#include "RecordNormalization.h"
#include "ReferenceLists.h"
#include "ScriptedToolkit.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "TransferCommandWidget.h"
#include "Validation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// The parts of the main window the command works on: the tab strip, left on the second tab, and
// the destinations page with its number boxes and type lists.
class TransferCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record as the window shows it, with the code tables and character kinds the program
        // always starts with: the device's texts are judged by them.
        folder.installDataFiles();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the code tables.
        ASSERT_TRUE(LoadCodeTables());
        SetDefaultSettings(G_Settings);
        NormalizeRecordAsShown(G_Settings, CharKindTable::loadDefault());
        // Cleared first so that 110 is the only refused number, whatever ran before.
        G_NgNumberList.Clear();
        G_NgNumberList.Add(QStringLiteral("110"));
    }

    void TearDown() override
    {
        G_NgNumberList.Clear();
        blnFormReady = false;
    }

    // Call it after the record is set up. The ASSERT near its end returns from this helper only,
    // so the calling test still carries on.
    void showWindow()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        tabs = new QTabBar(window.get());
        tabs->setObjectName(QStringLiteral("TabStrip1"));
        tabs->addTab(QStringLiteral("通報先の設定"));
        tabs->addTab(QStringLiteral("全体の設定"));
        // Starting on the second tab makes a jump to the destinations tab, index 0, visible to the
        // tests.
        tabs->setCurrentIndex(1);
        page = new DestinationsPage(window.get());
        layout->addWidget(tabs);
        layout->addWidget(page);
        // Stays false until the page holds the record, and is raised only then.
        blnFormReady = false;
        page->showRecordPart();
        page->refreshPart();
        blnFormReady = true;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->setFocus();
    }

    // Writes the value out even when off, which keeps that case distinct from having no preference
    // written.
    void setIgnoreErrors(bool on)
    {
        textfile::writeLines(GetPrefsPath(), {QStringLiteral("[CV7設定]"),
                                              QStringLiteral("IgnoreErrors=") + (on ? "True" : "False")});
    }

    // Asks the window for its own focus widget, so the answer does not depend on the desktop
    // having made the window active.
    QWidget *focused() const { return window->focusWidget(); }
    QWidget *control(const QString &name) const { return window->findChild<QWidget *>(name); }

    TestFolder folder;
    ScriptedToolkit kit;
    std::unique_ptr<QWidget> window;
    QTabBar *tabs = nullptr;
    DestinationsPage *page = nullptr;
};

struct CommandCase
{
    const char *name;
    bool ignoreErrors;
    bool problem;
    bool wizardOpens;
};

class TransferCommandCaseTest : public TransferCommandTest, public ::testing::WithParamInterface<CommandCase>
{
};

// A problem gives exactly one box whether or not errors are ignored; the preference changes only
// the returned value. With 110 and IgnoreErrors=True the box appears and the result is still true.
TEST_P(TransferCommandCaseTest, problemsStopTheTransferUnlessIgnored)
{
    setIgnoreErrors(GetParam().ignoreErrors);
    G_Settings.intTelType(1) = teltype::Voice;
    G_Settings.strTelNum(1) = GetParam().problem ? QStringLiteral("110") : QStringLiteral("0312345678");
    showWindow();

    EXPECT_EQ(RunTransferChecks(window.get()), GetParam().wizardOpens);
    if (GetParam().problem) {
        ASSERT_EQ(kit.boxes().size(), 1);
        const ShownBox &box = kit.boxes().first();
        EXPECT_EQ(box.title, QStringLiteral("設定エラー"));
        EXPECT_EQ(box.icon, MsgIcon::Exclamation);
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(box.text, ValidationReportText({QStringLiteral("通報先1：この電話番号は登録できません。")}));
    } else {
        EXPECT_TRUE(kit.boxes().isEmpty());
        EXPECT_EQ(tabs->currentIndex(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Preferences, TransferCommandCaseTest,
                         ::testing::Values(CommandCase{"problemStops", false, true, false},
                                           CommandCase{"ignoredProblemStillShownThenGoesOn", true, true, true},
                                           CommandCase{"cleanRecordGoesOn", false, false, true},
                                           CommandCase{"cleanRecordWithIgnore", true, false, true}),
                         named::CaseName());

TEST_F(TransferCommandTest, missingPreferencesFileDoesNotIgnoreErrors)
{
    // setIgnoreErrors is not called here, so the result rests on the default.
    G_Settings.intTelType(2) = teltype::RingHangUp;
    showWindow();
    EXPECT_FALSE(RunTransferChecks(window.get()));
    EXPECT_EQ(kit.boxes().size(), 1);
}

struct CursorCase
{
    const char *name;
    std::function<void(DeviceSettings &)> setup;
    const char *focus; // objectName of the control that gets the focus; nullptr: it stays
};

class CursorTest : public TransferCommandTest, public ::testing::WithParamInterface<CursorCase>
{
};

// ValidateSettings returns true when it finds a problem, the opposite sense to RunTransferChecks.
TEST_P(CursorTest, cursorGoesToTheFirstProblemOnTheDestinationsTab)
{
    GetParam().setup(G_Settings);
    showWindow();
    QWidget *before = focused();
    EXPECT_TRUE(ValidateSettings(window.get()));
    if (GetParam().focus) {
        EXPECT_EQ(tabs->currentIndex(), 0);
        // Without this check a misspelt control name would give nullptr, and the comparison below
        // would say little.
        ASSERT_NE(control(QString::fromLatin1(GetParam().focus)), nullptr);
        EXPECT_EQ(focused(), control(QString::fromLatin1(GetParam().focus)));
    } else {
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_EQ(focused(), before);
    }
}

void voice(DeviceSettings &r, int i, const QString &number)
{
    r.intTelType(i) = teltype::Voice;
    r.strTelNum(i) = number;
    r.strCenter(i) = QStringLiteral("D9");
}

INSTANTIATE_TEST_SUITE_P(
    Problems, CursorTest,
    ::testing::Values(
        CursorCase{"emptyNumberBeforeTooLong",
                   [](DeviceSettings &r) {
                       // Destinations 2 and 5 are both faulty; the cursor must go to 2, the
                       // earlier one.
                       voice(r, 2, QString());
                       voice(r, 5, QString(25, u'9'));
                   },
                   "txtTelNum(2)"},
        CursorCase{"undialableCharacter", [](DeviceSettings &r) { voice(r, 4, QStringLiteral("03-1234-5678")); },
                   "txtTelNum(4)"},
        CursorCase{"textDestinationWithoutProcedure",
                   [](DeviceSettings &r) {
                       // The number itself is good, so the cursor goes to the type list and not to
                       // the number box. Destination 5 is faulty too, but comes later.
                       r.intTelType(3) = teltype::ToneModem;
                       r.strTelNum(3) = QStringLiteral("0312345678");
                       r.strSikibetu.clear();
                       voice(r, 5, QString());
                   },
                   "cmbTelType(3)"},
        CursorCase{"messageProblemLeavesTheCursor",
                   [](DeviceSettings &r) {
                       // The fault lies in strSikibetu and not in a destination's controls, so
                       // both tab and focus stay.
                       r.intTelType(3) = teltype::ToneModem;
                       r.strTelNum(3) = QStringLiteral("0312345678");
                       r.strCenter(3) = QStringLiteral("D8");
                       r.strSikibetu = QStringLiteral("☃");
                   },
                   nullptr}),
    named::CaseName());

} // namespace
