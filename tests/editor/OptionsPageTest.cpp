/*
 * Drives the options page on its own with mouse and key events and checks the shared record
 * G_Settings, the enabled state of the controls and how often the page asks for a refresh. A test
 * first sets G_Settings, then calls showPage, which fills the page while blnFormReady is down,
 * raises the flag and refreshes once. From then on clicks and typing go into the record, and the
 * page's requests arrive through requestRefresh, which the fixture counts. A test that changes the
 * record after showPage has to ask for the update itself.
 */
#include "OptionsPage.h"
#include "CharKinds.h"
#include "DeviceSettings.h"
#include "EditorState.h"
#include "Globals.h"
#include "NamedCase.h"
#include "OptsFixture.h"
#include "RecordNormalization.h"
#include "ScriptedToolkit.h"
#include "TestFolder.h"
#include "UpDownWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// The page is declared after the folder and the toolkit, so it is destroyed before them. By then
// TearDown has lowered blnFormReady, and signals sent while the controls go away do not count as
// input.
class OptionsPageTest : public ::testing::Test
{
protected:
    void SetUp() override { SetDefaultSettings(G_Settings); }
    void TearDown() override { blnFormReady = false; }

    // As the main window does: ShowRecord, then the tab selection and RefreshPage.
    void showPage()
    {
        page = std::make_unique<OptionsPage>();
        // Plays the main window's part. A request is counted even when the flag is down, but the
        // refresh itself is skipped then, as the page is still being filled from the record.
        page->requestRefresh = [this] {
            ++refreshes;
            if (!blnFormReady)
                return;
            // Lives until refreshPart has returned, so it spans the whole refresh.
            FormFill fill;
            page->refreshPart();
        };
        blnFormReady = false;
        page->showRecordPart();
        blnFormReady = true;
        page->tabSelected();
        page->requestRefresh();
        // Forgets the requests made while the page was being set up; the tests count from here.
        refreshes = 0;
        page->show();
        // The clicks are aimed at positions taken from the layout, which is settled once the
        // window is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Looks a control up by object name. Without a type argument it finds any widget, which is
    // enough for asking whether it is enabled.
    template <typename T = QWidget> T *child(const QString &name) const
    {
        T *widget = page->findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    bool enabled(const QString &name) const { return child(name)->isEnabled(); }

    // Check boxes and option buttons take the click on their indicator, at their left edge.
    void click(const QString &name)
    {
        QWidget *widget = child(name);
        const bool indicator = qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget);
        const QPoint at = indicator ? QPoint(8, widget->height() / 2) : widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    }

    void selectEntry(int row)
    {
        // The entries are drawn on the list's viewport, and visualItemRect gives their place in
        // its coordinates, so the click has to go to the viewport and not to the list.
        auto *list = child<QListWidget>(QStringLiteral("lstRecNumber"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    void typeInto(const QString &name, const QString &text)
    {
        // Empties the box with a key and then types, so the page sees the same edits as from a
        // user; setText would skip the keyboard path.
        auto *box = child<QLineEdit>(name);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    QStringList listEntries() const
    {
        QStringList entries;
        auto *list = child<QListWidget>(QStringLiteral("lstRecNumber"));
        for (int row = 0; row < list->count(); ++row)
            entries << list->item(row)->text();
        return entries;
    }

    // All six places of the record, empty ones included, whereas listEntries gives what the page
    // displays.
    QStringList recNumbers() const
    {
        return {G_Settings.strRecNumber.begin(), G_Settings.strRecNumber.end()};
    }

    TestFolder folder;
    ScriptedToolkit kit;
    std::unique_ptr<OptionsPage> page;
    int refreshes = 0;
};

struct VariantCase
{
    const char *name;
    qint16 model;
};

class OptionsPageVariantTest : public OptionsPageTest, public ::testing::WithParamInterface<VariantCase>
{
};

TEST_P(OptionsPageVariantTest, lineTypeForATypeIncomingCallsForFType)
{
    G_ModelType = GetParam().model;
    // Both flags are on, so incoming calls and their number list are fully in use. Whatever is
    // disabled for the A type is then disabled because of the model and not because of these
    // settings.
    G_Settings.blnReceive = true;
    G_Settings.blnNumberAuth = true;
    G_Settings.strRecNumber(1) = QStringLiteral("0311112222");
    showPage();
    const bool aType = GetParam().model == model::AType;

    for (const char *name : {"Frame3", "optCircuit(0)", "optCircuit(1)", "optCircuit(2)"})
        EXPECT_EQ(enabled(QString::fromLatin1(name)), aType) << name;
    for (const char *name : {"Frame6", "chkReceive", "optReceive(0)", "optReceive(1)", "optReceive(2)",
                             "lblRecList", "lstRecNumber", "cmdAdd"})
        EXPECT_EQ(enabled(QString::fromLatin1(name)), !aType) << name;
    // No entry of the list is selected yet, so there is nothing to delete for either model.
    EXPECT_FALSE(enabled(QStringLiteral("cmdDelete")));

    // The explanation stands out while it applies and greys out like any disabled text when not.
    const QWidget *label = child(QStringLiteral("lblRecList"));
    // A widget takes its colours from the palette group that matches its state, so the check reads
    // the group the label is really drawn with.
    const QPalette::ColorGroup drawn = label->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor expected = aType
                                ? QApplication::palette(label).color(QPalette::Disabled, QPalette::WindowText)
                                : label->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(label->palette().color(drawn, QPalette::WindowText), expected);
    // Without this difference, the colour check above could pass with the label in the wrong
    // state.
    EXPECT_NE(label->palette().color(QPalette::Disabled, QPalette::WindowText),
              label->palette().color(QPalette::Active, QPalette::Highlight));
}

INSTANTIATE_TEST_SUITE_P(Variants, OptionsPageVariantTest,
                         ::testing::Values(VariantCase{"aType", model::AType},
                                           VariantCase{"fType", model::FType}),
                         named::CaseName());

TEST_F(OptionsPageTest, sixAcceptedNumbersFillTheListUntilOneIsDeleted)
{
    G_Settings.blnReceive = true;
    G_Settings.blnNumberAuth = true;
    // Fills all six places, from 09000000001 to 09000000006, so there is no room to add another.
    for (int i = 1; i <= 6; ++i)
        G_Settings.strRecNumber(i) = QStringLiteral("0900000000") + QString::number(i);
    showPage();
    EXPECT_FALSE(enabled(QStringLiteral("cmdAdd")));
    EXPECT_FALSE(enabled(QStringLiteral("cmdDelete")));

    // Rows count from 0 and the record from 1: row 2 is strRecNumber(3), 09000000003. The numbers
    // behind it move up and the last place becomes empty, which lets a number be added again.
    selectEntry(2);
    EXPECT_TRUE(enabled(QStringLiteral("cmdDelete")));
    EXPECT_FALSE(enabled(QStringLiteral("cmdAdd")));

    click(QStringLiteral("cmdDelete"));
    EXPECT_EQ(recNumbers(),
              QStringList({"09000000001", "09000000002", "09000000004", "09000000005", "09000000006", ""}));
    EXPECT_EQ(listEntries(), recNumbers().mid(0, 5));
    EXPECT_TRUE(enabled(QStringLiteral("cmdAdd")));
}

TEST_F(OptionsPageTest, listStopsAtTheFirstEmptyNumber)
{
    G_Settings.blnReceive = true;
    G_Settings.blnNumberAuth = true;
    G_Settings.strRecNumber(1) = QStringLiteral("111");
    // Place 2 is left empty, so this number lies behind a gap. It is not listed, but showing the
    // page must not remove it from the record either.
    G_Settings.strRecNumber(3) = QStringLiteral("333");
    showPage();
    EXPECT_EQ(listEntries(), QStringList{QStringLiteral("111")});
    EXPECT_EQ(G_Settings.strRecNumber(3), QStringLiteral("333"));
}

// Gives the entries the list should show for the stored numbers: everything before the first empty
// one, or all of them if none is empty. A null QString compares equal to an empty one, so the
// search finds "" as well.
QStringList untilEmpty(const QStringList &numbers)
{
    const qsizetype end = numbers.indexOf(QString());
    return end < 0 ? numbers : numbers.mid(0, end);
}

// An answer to the input box, the first three stored numbers expected after it and how many
// message boxes should have appeared.
struct AddCase
{
    const char *name;
    const char16_t *answer;
    QStringList stored; // strRecNumber(1..3) afterwards
    int boxes;
};

class OptionsPageAddTest : public OptionsPageTest, public ::testing::WithParamInterface<AddCase>
{
};

TEST_P(OptionsPageAddTest, answerIsStoredAsItsDigits)
{
    G_Settings.blnReceive = true;
    G_Settings.blnNumberAuth = true;
    G_Settings.strRecNumber(1) = QStringLiteral("0311112222");
    showPage();
    // Queued before the click, because the input box opens and is answered while the click is
    // being handled.
    kit.answerNextInput(QString::fromUtf16(GetParam().answer));
    click(QStringLiteral("cmdAdd"));

    EXPECT_EQ(kit.inputPrompts(), QStringList{QStringLiteral("着信を許可する電話番号を入力してください")});
    EXPECT_EQ(recNumbers().mid(0, 3), GetParam().stored);
    EXPECT_EQ(listEntries(), untilEmpty(GetParam().stored));
    EXPECT_EQ(kit.boxes().size(), GetParam().boxes);
    // One refresh is due whatever the answer was, a cancelled or refused one included.
    EXPECT_EQ(refreshes, 1);
}

// Everything but the digits 0 to 9 is dropped, so "(03) 9876 5432" is stored as 0398765432. An
// answer that leaves no digit is refused with a message box, and full-width digits fall under this
// too. Cancelling stores nothing and shows no box.
INSTANTIATE_TEST_SUITE_P(
    Answers, OptionsPageAddTest,
    ::testing::Values(AddCase{"hyphens", u"090-1234-5678", {"0311112222", "09012345678", ""}, 0},
                      AddCase{"blanksAndBrackets", u"(03) 9876 5432", {"0311112222", "0398765432", ""}, 0},
                      AddCase{"cancelled", u"", {"0311112222", "", ""}, 0},
                      AddCase{"noDigitRefused", u"abc-", {"0311112222", "", ""}, 1},
                      AddCase{"fullWidthDigitsAreNotDigits", u"０９０", {"0311112222", "", ""}, 1}),
    named::CaseName());

// Showing the page writes to the record here: a value that no button stands for is replaced by
// that of the button selected. The delay of 30000 becomes 600000, circuit 5 becomes 2 and input
// type 4 becomes 1, so the record agrees with the screen.
TEST_F(OptionsPageTest, storedValuesOutsideTheChoicesBecomeTheChoiceShown)
{
    G_Settings.lngBlackOutTime = 30000;
    G_Settings.intCircuit = 5;
    G_Settings.intInputType(2) = 4;
    showPage();
    EXPECT_EQ(G_Settings.lngBlackOutTime, 600000);
    EXPECT_EQ(G_Settings.intCircuit, 2);
    EXPECT_EQ(G_Settings.intInputType(2), 1);
    EXPECT_TRUE(child<QRadioButton>(QStringLiteral("optBlackOut(3)"))->isChecked());
    EXPECT_TRUE(child<QRadioButton>(QStringLiteral("optCircuit(2)"))->isChecked());
    EXPECT_TRUE(child<QCheckBox>(QStringLiteral("chkInputType(2)"))->isChecked());
}

// The same odd record goes two ways, through NormalizeRecordAsShown and through the window, and
// has to come out the same. A change to the correction rules on one side must be made on the other
// as well, or this test fails.
TEST_F(OptionsPageTest, windowLeavesTheRecordAsTheCoreNormalisationDoes)
{
    WriteDefaultCfg(folder, CharKindLines());
    G_Settings.lngBlackOutTime = -1;
    G_Settings.intCircuit = 9;
    G_Settings.intInputType(4) = -3;
    G_Settings.blnNumberAuth = G_Settings.blnReceiveOneMinute = true;
    G_Settings.intRegularTime = -7;
    G_Settings.lngCT(1) = 2147483647;
    G_Settings.strRecNumber(2) = QStringLiteral("12");
    G_Settings.intMojiLimit = 1;
    G_Settings.strMessage(9) = QStringLiteral("ALL\u3000");
    // Copied before the page is shown, so the core function starts from the uncorrected values and
    // not from what the page has already put right.
    DeviceSettings expected = G_Settings;
    NormalizeRecordAsShown(expected, CharKindTable::loadDefault());

    showPage();
    // The message texts are not part of the options page, so their share of the corrections has to
    // be run separately.
    ShowMessageTexts();
    EXPECT_EQ(G_Settings, expected);
}

// 50 and 500 lie outside the ranges the arrows keep to, 200 to 600000 for the judge times and up
// to 120 for the hours. Those limits apply to stepping; a stored number is shown and kept as it
// is.
TEST_F(OptionsPageTest, showingLeavesTypedNumbersAsStored)
{
    G_Settings.lngCT(3) = 50;
    G_Settings.intRegularTime = 500;
    const DeviceSettings before = G_Settings;
    showPage();
    EXPECT_EQ(G_Settings, before);
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtCT(3)"))->text(), QStringLiteral("50"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("txtRegularTime"))->text(), QStringLiteral("500"));
}

// A box, the text typed into it and the number the record should hold afterwards.
struct TypedCase
{
    const char *box;
    const char16_t *typed;
    qint32 stored;
};

void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << c.box;
}

class OptionsPageTypingTest : public OptionsPageTest, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(OptionsPageTypingTest, typedTextStoresItsLeadingNumber)
{
    // The box for the hours is disabled without the periodic report and would not take the keys.
    G_Settings.blnRegularMail = true;
    showPage();
    typeInto(QString::fromLatin1(GetParam().box), QString::fromUtf16(GetParam().typed));
    const QString box = QString::fromLatin1(GetParam().box);
    // Position 6 of a name such as txtCT(2) is the digit in the brackets, which is also the index
    // into lngCT.
    const qint32 stored = box == QStringLiteral("txtRegularTime") ? G_Settings.intRegularTime
                                                                  : G_Settings.lngCT(box.mid(6, 1).toInt());
    EXPECT_EQ(stored, GetParam().stored);
}

// Text after the leading number is ignored, and text without one counts as 0. 900000 is above the
// limit of the arrows and still stored, as typing is not held to their range. 99999 stops at
// 32767, the largest signed 16-bit value.
INSTANTIATE_TEST_SUITE_P(Texts, OptionsPageTypingTest,
                         ::testing::Values(TypedCase{"txtCT(2)", u"12abc", 12},
                                           TypedCase{"txtCT(4)", u"abc", 0},
                                           TypedCase{"txtCT(1)", u"900000", 900000},
                                           TypedCase{"txtRegularTime", u"48h", 48},
                                           TypedCase{"txtRegularTime", u"99999", 32767}));

TEST_F(OptionsPageTest, holdingAJudgeTimeArrowAccelerates)
{
    G_Settings.lngCT(1) = 200;
    G_Settings.lngCT(2) = 700;
    showPage();
    // The spinners count from 0 and the boxes from 1, so UpDownCT(0) belongs to txtCT(1).
    auto *spinner = child<UpDownWidget>(QStringLiteral("UpDownCT(0)"));
    auto *box = child<QLineEdit>(QStringLiteral("txtCT(1)"));

    QTest::mousePress(spinner->upButton(), Qt::LeftButton);
    EXPECT_TRUE(spinner->repeatTimer().isActive());
    // The press makes the first step and the 19 ticks called here the rest: 20 steps of 100 take
    // 200 to 2200. The next 20 ticks step by 500 and add 10000, giving 12200. Calling the tick
    // directly saves waiting for the timer.
    for (int tick = 1; tick < 20; ++tick)
        spinner->autoRepeatTick();
    EXPECT_EQ(box->text(), QStringLiteral("2200"));
    EXPECT_EQ(G_Settings.lngCT(1), 2200);
    for (int tick = 0; tick < 20; ++tick)
        spinner->autoRepeatTick();
    EXPECT_EQ(G_Settings.lngCT(1), 12200);

    QTest::mouseRelease(spinner->upButton(), Qt::LeftButton);
    EXPECT_FALSE(spinner->repeatTimer().isActive());
    // A tick that arrives after the release must not change the value.
    spinner->autoRepeatTick();
    EXPECT_EQ(G_Settings.lngCT(1), 12200);
    // Back at the base step after the release: 12200 less 100 is 12100.
    QTest::mouseClick(spinner->downButton(), Qt::LeftButton);
    EXPECT_EQ(G_Settings.lngCT(1), 12100);
    EXPECT_EQ(G_Settings.lngCT(2), 700);
}

// The Up and Down keys in the box are the arrows: a key held down (the keyboard repeating it)
// accelerates as an arrow held, and letting it go returns to the base step.
TEST_F(OptionsPageTest, upAndDownKeysStepTheBoxAsTheArrowsDo)
{
    G_Settings.lngCT(3) = 200;
    G_Settings.intRegularTime = 24;
    G_Settings.blnRegularMail = true;
    showPage();
    auto *box = child<QLineEdit>(QStringLiteral("txtCT(3)"));
    // Built by hand because the event needs the auto-repeat flag, which tells a key held down from
    // one pressed again and which QTest::keyClick offers no way to set.
    const auto key = [box](QEvent::Type type, Qt::Key which, bool repeat) {
        QKeyEvent event(type, which, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(box, &event);
    };

    // The same sums as for the arrow held down: the first press and 19 repeats add 20 times 100,
    // and 20 more repeats add 20 times 500.
    key(QEvent::KeyPress, Qt::Key_Up, false);
    for (int repeat = 1; repeat < 20; ++repeat)
        key(QEvent::KeyPress, Qt::Key_Up, true);
    EXPECT_EQ(G_Settings.lngCT(3), 2200);
    for (int repeat = 0; repeat < 20; ++repeat)
        key(QEvent::KeyPress, Qt::Key_Up, true);
    EXPECT_EQ(G_Settings.lngCT(3), 12200);
    key(QEvent::KeyRelease, Qt::Key_Up, false);
    EXPECT_EQ(box->text(), QStringLiteral("12200"));

    key(QEvent::KeyPress, Qt::Key_Down, false);
    key(QEvent::KeyRelease, Qt::Key_Down, false);
    EXPECT_EQ(G_Settings.lngCT(3), 12100);

    // The periodic report's hours, and the bounds of the range.
    auto *hours = child<QLineEdit>(QStringLiteral("txtRegularTime"));
    QTest::keyClick(hours, Qt::Key_Down);
    EXPECT_EQ(G_Settings.intRegularTime, 23);
    // Puts the box at its upper bound, where a further step up must leave 120 in place.
    hours->setText(QStringLiteral("120"));
    QTest::keyClick(hours, Qt::Key_Up);
    EXPECT_EQ(G_Settings.intRegularTime, 120);
}

TEST_F(OptionsPageTest, judgeTimeArrowsStayWithinTheirRange)
{
    // 50 below the upper bound, half a step: the first click would reach 600050 and is held at
    // 600000, and the second changes nothing.
    G_Settings.lngCT(1) = 599950;
    G_Settings.lngCT(2) = 50;
    showPage();
    QTest::mouseClick(child<UpDownWidget>(QStringLiteral("UpDownCT(0)"))->upButton(), Qt::LeftButton);
    QTest::mouseClick(child<UpDownWidget>(QStringLiteral("UpDownCT(0)"))->upButton(), Qt::LeftButton);
    EXPECT_EQ(G_Settings.lngCT(1), 600000);
    // A step from 50 gives 150, still below the range, so the value is raised to the lower bound
    // of 200.
    QTest::mouseClick(child<UpDownWidget>(QStringLiteral("UpDownCT(1)"))->upButton(), Qt::LeftButton);
    EXPECT_EQ(G_Settings.lngCT(2), 200);
}

TEST_F(OptionsPageTest, regularTimeSpinnerEditsTheIntervalOnlyWhileEnabled)
{
    G_Settings.intRegularTime = 24;
    showPage();
    auto *spinner = child<UpDownWidget>(QStringLiteral("UpDownRT"));
    EXPECT_FALSE(spinner->isEnabled());
    EXPECT_FALSE(enabled(QStringLiteral("txtRegularTime")));

    // The record is changed behind the page's back here, so the spinner stays disabled until a
    // refresh is asked for.
    G_Settings.blnRegularMail = true;
    page->requestRefresh();
    QTest::mouseClick(spinner->upButton(), Qt::LeftButton);
    EXPECT_EQ(G_Settings.intRegularTime, 25);
    // One refresh is the request made above, the other comes from the click on the arrow.
    EXPECT_EQ(refreshes, 2);
}

TEST_F(OptionsPageTest, powerFailureBoxEnablesTheDelaysAndKeepsTheDelay)
{
    G_Settings.blnBlackOut = true;
    G_Settings.lngBlackOutTime = 10000;
    showPage();
    EXPECT_TRUE(enabled(QStringLiteral("optBlackOut(2)")));
    // The third delay button stands for 60000. Choosing a delay affects no other control, so no
    // refresh is asked for.
    click(QStringLiteral("optBlackOut(2)"));
    EXPECT_EQ(G_Settings.lngBlackOutTime, 60000);
    EXPECT_EQ(refreshes, 0);

    click(QStringLiteral("chkBlackOut"));
    EXPECT_FALSE(G_Settings.blnBlackOut);
    for (const char *name : {"Frame5", "lblBlackOut", "optBlackOut(0)", "optBlackOut(3)"})
        EXPECT_FALSE(enabled(QString::fromLatin1(name))) << name;
    // Switching the function off disables the delay buttons but keeps the chosen delay for when it
    // is switched on again.
    EXPECT_EQ(G_Settings.lngBlackOutTime, 60000);
}

// One click, the change it should make to the record and whether the page should ask for a refresh
// after it.
struct ClickCase
{
    const char *control;
    qint16 model;
    std::function<void(DeviceSettings &)> expected; // applied to the record before the click
    bool refreshes;
};

void PrintTo(const ClickCase &c, std::ostream *os)
{
    *os << c.control;
}

class OptionsPageClickTest : public OptionsPageTest, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(OptionsPageClickTest, clickStoresItsFieldAndRefreshesAsDue)
{
    G_ModelType = GetParam().model;
    // SetUp filled the record before this case's model was set, so it is filled again.
    SetDefaultSettings(G_Settings);
    G_Settings.blnReceive = true;
    G_Settings.intTelType(1) = 3; // the periodic report and the clear calls are offered
    showPage();
    // Copied after showPage, so corrections made by showing are in both records. Comparing the
    // whole record then proves that the click changed its own field and nothing else.
    DeviceSettings expected = G_Settings;
    GetParam().expected(expected);

    click(QString::fromLatin1(GetParam().control));
    EXPECT_EQ(G_Settings, expected);
    EXPECT_EQ(refreshes, GetParam().refreshes ? 1 : 0);
}

// The model of each case is one that has the control enabled: the circuit buttons need the A type
// and chkReceive the F type. chkReceive starts ticked, so its click clears the flag.
INSTANTIATE_TEST_SUITE_P(
    Controls, OptionsPageClickTest,
    ::testing::Values(
        ClickCase{"chkWakeUpTime", model::FType, [](auto &r) { r.blnWakeUpTime = true; }, true},
        ClickCase{"chkRegularMail", model::FType, [](auto &r) { r.blnRegularMail = true; }, true},
        ClickCase{"chkEachOffCall", model::AType, [](auto &r) { r.blnEachOffCall = true; }, true},
        ClickCase{"chkAllOffCall", model::FType, [](auto &r) { r.blnAllOffCall = true; }, true},
        ClickCase{"chkReceive", model::FType, [](auto &r) { r.blnReceive = false; }, true},
        ClickCase{"chkInputType(3)", model::FType, [](auto &r) { r.intInputType(3) = 1; }, false},
        ClickCase{"optCircuit(0)", model::AType, [](auto &r) { r.intCircuit = 0; }, false},
        ClickCase{"optCircuit(2)", model::AType, [](auto &r) { r.intCircuit = 2; }, false}),
    [](const auto &info) {
        std::string name = info.param.control;
        // GoogleTest does not accept brackets in test names, so chkInputType(3) becomes
        // chkInputType3.
        std::erase_if(name, [](char c) { return c == '(' || c == ')'; });
        return name;
    });

// The buttons share two flags that exclude each other here: button 2 sets the one-minute flag and
// clears the number check, button 1 does the reverse. The number list can be used only with the
// number check on.
TEST_F(OptionsPageTest, receiveOptionsSetBothFlags)
{
    G_Settings.blnReceive = true;
    showPage();
    click(QStringLiteral("optReceive(2)"));
    EXPECT_TRUE(G_Settings.blnReceiveOneMinute);
    EXPECT_FALSE(G_Settings.blnNumberAuth);
    EXPECT_FALSE(enabled(QStringLiteral("lstRecNumber")));
    click(QStringLiteral("optReceive(1)"));
    EXPECT_FALSE(G_Settings.blnReceiveOneMinute);
    EXPECT_TRUE(G_Settings.blnNumberAuth);
    EXPECT_TRUE(enabled(QStringLiteral("lstRecNumber")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdAdd")));
}

TEST_F(OptionsPageTest, periodicReportAndEachClearCallAreOfferedOnlyWithATextDestination)
{
    G_Settings.blnRegularMail = true;
    showPage();
    EXPECT_FALSE(enabled(QStringLiteral("chkRegularMail")));
    EXPECT_FALSE(enabled(QStringLiteral("chkEachOffCall")));
    // The tick stays although the box is disabled: the setting is kept and merely cannot be
    // changed at the moment.
    EXPECT_TRUE(child<QCheckBox>(QStringLiteral("chkRegularMail"))->isChecked());

    // The last destination is enough; a text destination need not be the first.
    G_Settings.intTelType(6) = 3;
    // Destinations are edited on another page, so selecting the tab is the moment when this page
    // looks at them again.
    page->tabSelected();
    EXPECT_TRUE(enabled(QStringLiteral("chkRegularMail")));
    EXPECT_TRUE(enabled(QStringLiteral("chkEachOffCall")));
}

} // namespace
