// The main window driven as the user drives it: menus, file dialogs and boxes answered through
// the scripted toolkit, files in a temporary program folder.
#include "frmCV7F.h"
#include "Caption.h"
#include "DeviceSettings.h"
#include "EditorState.h"
#include "Globals.h"
#include "MainWindowFixture.h"
#include "NamedCase.h"
#include "Preferences.h"
#include "ScreenFit.h"
#include "ReferenceLists.h"
#include "ScriptedToolkit.h"
#include "SettingsFile.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "TransferProtocol.h"
#include "VbError.h"
#include "frmDontShow.h"
#include "frmSendData21.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// The caption behind the path for model 6. The tests compare whole titles, so this and the A-type
// caption below are exact texts.
const QString kFCaption = QStringLiteral("非常通報装置 Corvane 7Fの設定(携帯電話タイプ)");
const QString kACaption = QStringLiteral("非常通報装置 Corvane 7Aの設定(アナログ回線タイプ)");
// Title of the window's own boxes, such as a file that could not be opened or a reported run-time
// error.
const QString kMainTitle = QStringLiteral("CV7F設定");
// The text by which the tests recognise the unsaved-changes question; closing, New and a read from
// the device all ask it.
const QString kSaveQuestion = QStringLiteral("設定内容の変更があります。\r\n現在の設定を保存しますか？");

// A test starts the window by its first call of window(). Whatever the window looks at while
// loading, such as G_ModelType or the screen area, has to be set before that call.
class MainWindowTest : public MainWindowFixture
{
protected:
    // A settings file written by the program, holding the defaults of the model and a number.
    QString settingsFile(const QString &name, qint16 modelType, const QString &telNum)
    {
        // The variant is the caller's choice, because several tests need an A-type file in an
        // F-type run. The number is what later identifies the opened file.
        DeviceSettings record;
        SetDefaultSettings(record, modelType);
        record.intTelType(1) = teltype::Voice;
        record.strTelNum(1) = telNum;
        record.strCenter(1) = QStringLiteral("D9");
        return writeSettings(name, record);
    }

    // What the user typed since the record was stored.
    static void editRecord() { G_Settings.strTelNum(2) = QStringLiteral("0471234567"); }

    QString recentCaption(int i)
    {
        // Entries count from 0, while the digit in their caption counts from 1.
        return window().findChild<QAction *>(QStringLiteral("mnuFileRef(%1)").arg(i))->text();
    }
    bool recentVisible(int i)
    {
        // Entries exist in the menu from the start and are shown or hidden as the list grows, so
        // visibility tells whether one is in use.
        return window().findChild<QAction *>(QStringLiteral("mnuFileRef(%1)").arg(i))->isVisible();
    }
};

// ---- caption and load ---------------------------------------------------------------------------

struct CaptionCase
{
    // The first value is set before the window loads, the second is what the load must make of it.
    qint16 startModel;
    qint16 modelAfterLoad;
    QString product;
};

class CaptionByModel : public MainWindowTest, public ::testing::WithParamInterface<CaptionCase>
{
};

TEST_P(CaptionByModel, untitledCaptionNamesTheVariant)
{
    // Set before the first window() call, because the load picks the variant and builds the title
    // from it.
    G_ModelType = GetParam().startModel;
    EXPECT_EQ(window().windowTitle(), QStringLiteral("(無題) - ") + GetParam().product);
    EXPECT_EQ(G_ModelType, GetParam().modelAfterLoad);
    EXPECT_EQ(G_Settings.intModelType, GetParam().modelAfterLoad);
}

// Models 5 and 6 are kept. A value that stands for neither variant, here 0 and 7, becomes 5, the A
// type.
INSTANTIATE_TEST_SUITE_P(Models, CaptionByModel,
                         ::testing::Values(CaptionCase{6, 6, kFCaption}, CaptionCase{5, 5, kACaption},
                                           CaptionCase{0, 5, kACaption}, CaptionCase{7, 5, kACaption}));

TEST_F(MainWindowTest, loadShowsInstructionsAndUnknownVersionWithNothingToSave)
{
    frmCV7F &w = window();
    // The label holds the text with plain line feeds, while InstructionText() separates its lines
    // with CR LF, so the expected text is converted first.
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblProsessMsg"))->text(),
              QString(InstructionText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(InstructionText().count(QStringLiteral("\r\n")), 4);
    EXPECT_TRUE(
        InstructionText().endsWith(QStringLiteral("\r\n注意：各入力ボックスの左右横枠内に表示される文字が赤色"
                                                  "の場合は、使用できない文字か桁数オーバーの文字です。")));
    EXPECT_TRUE(InstructionText().startsWith(QStringLiteral(
        "このプログラムでは、非常通報装置(Corvane 7F)の動作設定を行います。設定の前に､Corvane 7F 本体､")));
    const QLabel *version = w.findChild<QLabel *>(QStringLiteral("lblVersion"));
    EXPECT_EQ(version->text(), QStringLiteral("本体バージョン ???"));
    EXPECT_EQ(version->toolTip(),
              QStringLiteral("設定を読み書きした時に得られる本体のチップバージョンを表示します"));
    EXPECT_EQ(w.findChild<QWidget *>(QStringLiteral("Label4"))->palette().color(QPalette::Window),
              QColor(255, 255, 192));
    // intLastTab counts from 1 and the tab bar from 0, so 1 is the first tab.
    EXPECT_EQ(intLastTab, 1);
    EXPECT_TRUE(blnFormReady);
    // Showing the fresh defaults is not an edit: quitting at once asks nothing.
    EXPECT_FALSE(IsSettingsChanged());
    // Without recent files there is nothing to set apart, so the separator is hidden as well.
    EXPECT_FALSE(w.findChild<QAction *>(QStringLiteral("mnuSep1"))->isVisible());
}

TEST_F(MainWindowTest, menusCarryTheirCaptionsAndShortcutsInOrder)
{
    // One row per command, in menu order. An empty shortcut is compared too, so a command that
    // gained one by accident would fail.
    struct Entry
    {
        const char *name;
        const char16_t *caption;
        QKeySequence shortcut;
    };
    const Entry fileMenu[] = {
        {"mnuNewConfigFile", u"新規作成(&N)", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mnuNewForModel", u"機種を選んで新規作成(&T)", {}},
        {"mnuOpenConfigFile", u"設定ファイルを開く(&O)...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuDeviceBackups", u"本体の以前の設定を開く(&B)...", {}},
        {"mnuOverwriteFile", u"上書き保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnuMakeConfigFile", u"名前を付けて保存(&A)...", {}},
        {"mnuReadTransFile", u"本体から設定を読み込む(&R)...", {}},
        {"mnuCompareDevice", u"本体の設定と比較(&C)...", {}},
        {"mnuCompareFile", u"設定ファイルと比較(&F)...", {}},
        {"mnuBatchSend", u"複数台に書き込む(&M)...", {}},
        {"mnuPrint", u"印刷(&P)...", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"mnuSavePdf", u"PDFに保存(&D)...", {}},
        {"mnuLog", u"ログ表示(&L)...", {}},
        {"mnuEndOfApp", u"終了(&X)", {}},
    };
    QMenu *file = window().findChild<QMenu *>(QStringLiteral("mnuFile"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    const QList<QAction *> actions = file->actions();
    const int commands = static_cast<int>(std::size(fileMenu));
    // The 14 commands of the table, one separator and the entries for recent files. Hidden recent
    // entries count as well, because they are actions of the menu all the time.
    ASSERT_EQ(actions.size(), commands + 1 + frmCV7F::kRecentEntries);
    for (int i = 0; i < commands; ++i) {
        EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(fileMenu[i].name));
        EXPECT_EQ(actions[i]->text(), QString::fromUtf16(fileMenu[i].caption));
        EXPECT_EQ(actions[i]->shortcut(), fileMenu[i].shortcut) << fileMenu[i].name;
    }
    EXPECT_EQ(actions[commands]->objectName(), QStringLiteral("mnuSep1"));
    EXPECT_TRUE(actions[commands]->isSeparator());
    EXPECT_EQ(actions[commands + 1]->objectName(), QStringLiteral("mnuFileRef(0)"));

    // Name and caption are joined into one string per menu, so a single comparison covers both,
    // and the order too.
    QStringList top;
    for (QAction *a : window().menuBar()->actions())
        top << a->objectName() + QLatin1Char('=') + a->text();
    EXPECT_EQ(
        top,
        QStringList({QStringLiteral("mnuFile=ﾌｧｲﾙ(&F)"), QStringLiteral("mnuSendData=設定ﾃﾞｰﾀ転送(&R)"),
                     QStringLiteral("mnuSelPort=通信ﾎﾟｰﾄ設定(&O)"), QStringLiteral("mnuHelp=ヘルプ(&H)")}));
    QMenu *help = window().findChild<QMenu *>(QStringLiteral("mnuHelp"));
    ASSERT_EQ(help->actions().size(), 1);
    EXPECT_EQ(help->actions()[0]->objectName(), QStringLiteral("mnuViewVersion"));
    EXPECT_EQ(help->actions()[0]->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
}

TEST_F(MainWindowTest, eachTabEnablesItsOwnPageOnly)
{
    QTabBar *tabs = window().TabStrip1();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("通報先の設定"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("全体の設定"));
    // The second tab comes first because the first is already selected after loading. In this
    // order both steps are real changes.
    for (int tab : {1, 0}) {
        tabs->setCurrentIndex(tab);
        EXPECT_EQ(intLastTab, tab + 1);
        EXPECT_TRUE(window().Picture1(tab)->isEnabled());
        // 1 - tab is the other page: 0 for tab 1 and 1 for tab 0.
        EXPECT_FALSE(window().Picture1(1 - tab)->isEnabled());
    }
}

// Clicking the selected tab does not change the index, so a tab bar sends no change signal for it.
// The rules that enable the page's boxes have to run from the click itself.
TEST_F(MainWindowTest, aClickOnTheSelectedTabRunsItsRulesAgain)
{
    DeviceSettings record;
    SetDefaultSettings(record, model::FType);
    // The destination type on which the periodic mail box depends; with the defaults the box is
    // disabled.
    record.intTelType(1) = teltype::ToneModem;
    record.strTelNum(1) = QStringLiteral("0312345678");
    record.strCenter(1) = QStringLiteral("D8");
    QString path = folder.filePath(QStringLiteral("text.ini"));
    ASSERT_EQ(settingsfile::write(path, true, record), 0);
    QTabBar *tabs = window().TabStrip1();
    tabs->setCurrentIndex(1);
    auto *periodic = window().findChild<QWidget *>(QStringLiteral("chkRegularMail"));
    ASSERT_FALSE(periodic->isEnabled());

    // Opened while the second tab is shown, the text destination does not enable the box yet.
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    // The file did arrive in the record. This rules out that the box stays disabled because
    // nothing was opened.
    ASSERT_EQ(G_Settings.intTelType(1), teltype::ToneModem);
    ASSERT_FALSE(periodic->isEnabled());

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(periodic->isEnabled());
}

struct TabKeyCase
{
    const char *name;
    // A plain int, turned back into Qt::Key where the key is sent.
    int key;
    Qt::KeyboardModifiers modifiers;
    // Tab bar indexes, counted from 0.
    int from;
    int to;
};

class TabKeys : public MainWindowTest, public ::testing::WithParamInterface<TabKeyCase>
{
};

// From the telephone number box, as a user who has just typed one.
TEST_P(TabKeys, switchTheTabFromWhereverTheFocusIs)
{
    const TabKeyCase &c = GetParam();
    QTabBar *tabs = window().TabStrip1();
    tabs->setCurrentIndex(c.from);
    window().activateWindow();
    // Focus and keys depend on the window being active, so the test waits for that before it sets
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // The key is sent to a box on the page in front, since the box of the other page is disabled
    // and could not take the focus.
    QWidget *focus = c.from == 0 ? window().findChild<QWidget *>(QStringLiteral("txtTelNum(1)"))
                                 : window().findChild<QWidget *>(QStringLiteral("chkRegularMail"));
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    // The input box sees the key first. The tab changes only if the window handles the key ahead
    // of the box's own use of it.
    QTest::keyClick(focus, static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(tabs->currentIndex(), c.to);
    EXPECT_EQ(intLastTab, c.to + 1);
}

// With two tabs, forwards from 1 and backwards from 0 both go round the end. Ctrl+Shift+Tab is
// sent as Key_Backtab, the key Qt reports when Shift is held with Tab.
INSTANTIATE_TEST_SUITE_P(
    Keys, TabKeys,
    ::testing::Values(TabKeyCase{"CtrlTab", Qt::Key_Tab, Qt::ControlModifier, 0, 1},
                      TabKeyCase{"CtrlTabGoesRound", Qt::Key_Tab, Qt::ControlModifier, 1, 0},
                      TabKeyCase{"CtrlPageDown", Qt::Key_PageDown, Qt::ControlModifier, 0, 1},
                      TabKeyCase{"CtrlPageUp", Qt::Key_PageUp, Qt::ControlModifier, 1, 0},
                      TabKeyCase{"CtrlPageUpGoesRound", Qt::Key_PageUp, Qt::ControlModifier, 0, 1},
                      TabKeyCase{"CtrlShiftTab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1,
                                 0}));

// The pages place their groups for the window's designed size: the window never gets smaller than
// that, so no window manager can push the groups over one another.
TEST_F(MainWindowTest, theWindowCannotBeMadeSmallerThanItsDesignedLayout)
{
    frmCV7F &w = window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The size the window chose for itself when shown, which must also be its minimum.
    const QSize designed = w.size();
    EXPECT_EQ(w.minimumSize(), designed);
    for (int tab : {0, 1}) {
        w.TabStrip1()->setCurrentIndex(tab);
        // Both pages are checked after being brought to the front, since their groups need
        // different amounts of room.
        EXPECT_GE(w.Picture1(tab)->width(), w.Picture1(tab)->minimumSizeHint().width());
        EXPECT_GE(w.Picture1(tab)->height(), w.Picture1(tab)->minimumSizeHint().height());
    }
    // Asking for half the size must change nothing, because the minimum size cuts the request back
    // to the designed size.
    w.resize(designed.width() / 2, designed.height() / 2);
    QApplication::processEvents();
    EXPECT_EQ(w.size(), designed);
}

// A 1920×1080 laptop screen at 200 %: 960×540 logical pixels, less a panel.
TEST_F(MainWindowTest, onAScaledScreenTheWindowFitsAndEveryControlScrollsIntoView)
{
    // 540 less 24 for the panel leaves 516 pixels of height.
    const QRect screen(0, 0, 960, 516);
    // Has to come before the first window() call, since the window fits itself to the screen when
    // it is shown.
    kit.setAvailableScreenArea(screen);
    frmCV7F &w = window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Every destination in use, so that each shows its number boxes and their buttons.
    for (int i = 1; i <= 6; ++i)
        G_Settings.intTelType(i) = teltype::Voice;
    w.ShowRecord();
    w.RefreshPage();
    const QSize designed = w.designedSize();
    // Makes sure that the case is a real one: were the designed size smaller than the screen,
    // everything would be in view without scrolling.
    ASSERT_GT(designed.width(), screen.width()) << "the window would fit without scrolling";
    ASSERT_GT(designed.height(), screen.height());

    // size() leaves out the title bar and borders, while pos() is already the corner of the frame.
    // Adding the margins gives the rectangle the window really takes on the screen.
    const QRect frame(w.pos(), w.size().grownBy(screenfit::FrameMargins(&w)));
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                        << frame.height();
    EXPECT_LE(w.menuBar()->sizeHint().width(), w.width()) << "a menu would fold away";

    QScrollArea *scroll = w.pageScroll();
    ASSERT_NE(scroll, nullptr);
    const QRect viewport = scroll->viewport()->rect();
    for (int tab : {0, 1}) {
        w.TabStrip1()->setCurrentIndex(tab);
        QApplication::processEvents();
        // findChildren goes through all levels, so boxes inside groups are found as well.
        QList<QWidget *> controls = w.Picture1(tab)->findChildren<QWidget *>();
        controls << w.TabStrip1() << w.findChild<QWidget *>(QStringLiteral("lblVersion"));
        int reached = 0;
        for (QWidget *control : controls) {
            const bool input = control->inherits("QAbstractButton") || control->inherits("QLineEdit") ||
                               control->inherits("QComboBox") || control->inherits("QAbstractSpinBox") ||
                               control == w.TabStrip1();
            // isVisibleTo asks whether the control would be seen if its parents were shown, so it
            // stays true for one that is merely scrolled away. Controls the Tab key cannot reach
            // are passed over.
            if (!input || !control->isVisibleTo(&w) || !(control->focusPolicy() & Qt::TabFocus))
                continue;
            // As far as the scroll bars go towards the control's corner: a control the pages
            // place beyond the scrolled area, or one larger than the view, stays partly hidden.
            const QPoint inPage = control->mapTo(scroll->widget(), QPoint(0, 0));
            scroll->horizontalScrollBar()->setValue(inPage.x());
            scroll->verticalScrollBar()->setValue(inPage.y());
            // Mapped again after scrolling, now into the view, where the whole rectangle of the
            // control has to lie.
            const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(viewport.contains(shown)) << tab << ' ' << control->objectName().toStdString()
                                                  << " stays out of view";
            ++reached;
        }
        // Guards against a loop that passes because it skipped nearly everything.
        EXPECT_GT(reached, 20) << "tab " << tab;
    }
    // The far corner of the pages, where the last groups sit.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const QPoint corner = w.Picture1(1)->mapTo(scroll->viewport(), QPoint(w.Picture1(1)->width(), w.Picture1(1)->height()));
    // The mapped corner is one pixel beyond the page's last one. In a view 900 wide that is x =
    // 900, while the view's rectangle ends at 899, so the rectangle is widened by one on both
    // sides concerned.
    EXPECT_TRUE(viewport.adjusted(0, 0, 1, 1).contains(corner));
}

TEST_F(MainWindowTest, onAScreenThatHoldsItTheWindowKeepsItsDesignedSizeWithoutScrollBars)
{
    kit.setAvailableScreenArea(QRect(0, 0, 1366, 738));
    frmCV7F &w = window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), w.designedSize());
    // Equal limits mean a fixed size: where the screen has room, the window can be made neither
    // smaller nor larger.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.pageScroll()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w.pageScroll()->verticalScrollBar()->isVisible());
}

TEST_F(MainWindowTest, versionLabelFollowsTheLastTransfer)
{
    window();
    // The transfer leaves the version in this global, and DataWrited() is what carries it into the
    // label.
    G_DeviceVersion = QStringLiteral("1.23");
    window().DataWrited();
    EXPECT_EQ(window().findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
              QStringLiteral("本体バージョン 1.23"));
}

TEST_F(MainWindowTest, versionWindowOpensOverADisabledMainWindow)
{
    trigger(QStringLiteral("mnuViewVersion"));
    QWidget *about = nullptr;
    // The version window is a top-level window of its own, so it is searched among those by object
    // name.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("frmAbout") && w->isVisible())
            about = w;
    }
    ASSERT_NE(about, nullptr);
    // The main window is disabled while the version window is open, and closing that one must
    // enable it again.
    EXPECT_FALSE(window().isEnabled());
    about->close();
    EXPECT_TRUE(window().isEnabled());
}

// ---- New ------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, newAnsweredCancelKeepsTheRecordButForgetsTheVersion)
{
    window();
    G_DeviceVersion = QStringLiteral("1.23");
    editRecord();
    const DeviceSettings edited = G_Settings;
    kit.answerNext(MsgResult::Cancel);
    trigger(QStringLiteral("mnuNewConfigFile"));

    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text, kSaveQuestion);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("設定内容の保存"));
    EXPECT_EQ(kit.boxes()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(kit.boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(G_Settings, edited);
    // The version is dropped before the question is answered, so even キャンセル leaves it empty. The
    // label follows with the next RefreshPage.
    EXPECT_TRUE(G_DeviceVersion.isEmpty());
    window().RefreshPage();
    EXPECT_EQ(window().findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
              QStringLiteral("本体バージョン ???"));
}

struct NewForModelCase
{
    const char *name;
    // Set as G_ModelType before the window starts.
    qint16 startWith;
    // Object name of the menu entry, triggered as a user would choose it.
    const char *entry;
    qint16 chosen;
};

class NewForModelTest : public MainWindowTest, public ::testing::WithParamInterface<NewForModelCase>
{
};

TEST_P(NewForModelTest, startsAnUntitledRecordOfTheChosenVariant)
{
    const NewForModelCase &c = GetParam();
    // Set before the window loads, so the window begins with this variant and the command has to
    // change it, or keep it.
    G_ModelType = c.startWith;
    window();
    editRecord();
    kit.answerNext(MsgResult::No);
    trigger(QString::fromLatin1(c.entry));

    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text, kSaveQuestion);
    // The global variant and the one stored in the record must agree, since titles and lists
    // depend on the variant.
    EXPECT_EQ(G_ModelType, c.chosen);
    EXPECT_EQ(G_Settings.intModelType, c.chosen);
    EXPECT_TRUE(G_SettingsPath.isEmpty());
    EXPECT_FALSE(IsSettingsChanged());
    // The title is compared with the one the program builds for an empty path, and below with the
    // literal caption, so a fault shared by both would still show.
    EXPECT_EQ(window().windowTitle(), WindowCaption(QString(), c.chosen));
    EXPECT_TRUE(window().windowTitle().contains(c.chosen == model::AType ? kACaption : kFCaption));
}

TEST_F(MainWindowTest, newForAVariantAnsweredCancelKeepsVariantAndEdits)
{
    G_ModelType = model::FType;
    window();
    editRecord();
    const DeviceSettings edited = G_Settings;
    kit.answerNext(MsgResult::Cancel);
    trigger(QStringLiteral("mnuNewAType"));
    // キャンセル must stop the command before it touches the variant; otherwise an F-type record would
    // remain under an A-type window.
    EXPECT_EQ(G_ModelType, model::FType);
    EXPECT_EQ(G_Settings, edited);
}

// The last case chooses the variant that is already in use. It must start a new record all the
// same.
INSTANTIATE_TEST_SUITE_P(Variants, NewForModelTest,
                         ::testing::Values(NewForModelCase{"FToA", model::FType, "mnuNewAType", model::AType},
                                           NewForModelCase{"AToF", model::AType, "mnuNewFType", model::FType},
                                           NewForModelCase{"AToA", model::AType, "mnuNewAType", model::AType}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, newAnsweredNoDiscardsTheEditsAndUntitles)
{
    const QString path = settingsFile(QStringLiteral("site.INI"), model::FType, QStringLiteral("0312345678"));
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    ASSERT_EQ(G_SettingsPath, path);
    editRecord();

    kit.answerNext(MsgResult::No);
    trigger(QStringLiteral("mnuNewConfigFile"));
    EXPECT_TRUE(G_SettingsPath.isEmpty());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("(無題) - ") + kFCaption);
    // The first number came from the file and the second from the edit, so both sources are seen
    // to be gone.
    EXPECT_TRUE(G_Settings.strTelNum(1).isEmpty());
    EXPECT_TRUE(G_Settings.strTelNum(2).isEmpty());
    EXPECT_FALSE(IsSettingsChanged());
}

// ---- the unsaved-changes question answered Yes ----------------------------------------------------

struct YesCase
{
    const char *name;
    bool fileChosen;     // the Save As dialog returns a path
    bool pathExists;     // ... of an existing file
    bool pathBlocked;    // ... under a file, so it cannot be written
    MsgResult overwrite; // answer to the overwrite question, when asked
    bool goesOn;         // the New command then replaces the record
};

class NewAfterYes : public MainWindowTest, public ::testing::WithParamInterface<YesCase>
{
};

TEST_P(NewAfterYes, replacesTheRecordOnlyWhenTheEditsWereStored)
{
    const YesCase &c = GetParam();
    // A plain file with this name makes blocker/new.INI impossible to write, because a file cannot
    // serve as a folder.
    folder.writeBytes(QStringLiteral("blocker"), "not a folder");
    // Written in every case, so the failing cases can also check that a file nearby keeps its
    // bytes.
    const QString existing =
        settingsFile(QStringLiteral("old.INI"), model::FType, QStringLiteral("0311111111"));
    const QByteArray existingBytes = folder.readBytes(QStringLiteral("old.INI"));
    QString chosen = folder.filePath(QStringLiteral("new.INI"));
    if (c.pathExists)
        chosen = existing;
    if (c.pathBlocked)
        chosen = folder.filePath(QStringLiteral("blocker/new.INI"));

    window();
    editRecord();
    const DeviceSettings edited = G_Settings;
    kit.answerNext(MsgResult::Yes);
    // An empty optional is a dialog that was cancelled.
    kit.answerNextFile(c.fileChosen ? std::optional<QString>(chosen) : std::nullopt);
    // Queued only when the overwrite question will be asked, so no answer is left over for a later
    // box.
    if (c.pathExists)
        kit.answerNext(c.overwrite);
    trigger(QStringLiteral("mnuNewConfigFile"));

    ASSERT_EQ(kit.fileRequests().size(), 1);
    EXPECT_TRUE(kit.fileRequests()[0].save);
    // Where the command goes on, the edit has to be in the chosen file, which is read back to
    // prove it. Being gone from the screen would not be enough.
    if (c.goesOn) {
        EXPECT_NE(G_Settings, edited);
        DeviceSettings stored;
        ASSERT_EQ(settingsfile::read(chosen, model::FType, stored), 0);
        EXPECT_EQ(stored.strTelNum(2), edited.strTelNum(2));
    } else {
        EXPECT_EQ(G_Settings, edited);
        // After a save that did not happen the record still counts as changed, so the next command
        // asks again.
        EXPECT_TRUE(IsSettingsChanged());
        EXPECT_TRUE(G_SettingsPath.isEmpty());
        EXPECT_EQ(folder.readBytes(QStringLiteral("old.INI")), existingBytes);
    }
}

// Two cases end with the edits stored. The other three stop at different points: in the dialog, at
// the overwrite question and while writing. はい in the rows without an existing file is not used.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, NewAfterYes,
    ::testing::Values(YesCase{"saved", true, false, false, MsgResult::Yes, true},
                      YesCase{"overwriteAccepted", true, true, false, MsgResult::Yes, true},
                      YesCase{"dialogCancelled", false, false, false, MsgResult::Yes, false},
                      YesCase{"overwriteDeclined", true, true, false, MsgResult::No, false},
                      YesCase{"writeFails", true, false, true, MsgResult::Yes, false}),
    named::CaseName());

// ---- Open -----------------------------------------------------------------------------------------

TEST_F(MainWindowTest, openAsksForAnExistingIniFileProposingTheCurrentPath)
{
    window();
    // No file is queued, which the dialog treats as cancelled: nothing is opened and no box is
    // shown.
    trigger(QStringLiteral("mnuOpenConfigFile"));
    ASSERT_EQ(kit.fileRequests().size(), 1);
    const FileDialogRequest first = kit.fileRequests()[0];
    EXPECT_FALSE(first.save);
    EXPECT_EQ(first.title, QStringLiteral("ﾌｧｲﾙを開く"));
    EXPECT_EQ(first.filter, QStringLiteral("設定ファイル (*.INI)"));
    EXPECT_EQ(first.defaultExtension, QStringLiteral("INI"));
    EXPECT_TRUE(first.fileName.isEmpty());
    EXPECT_TRUE(kit.boxes().isEmpty());

    const QString path = settingsFile(QStringLiteral("site.INI"), model::FType, QStringLiteral("0312345678"));
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    // The third request is the one checked: the file was opened by the second, so its path is now
    // the proposal. This dialog is cancelled again.
    trigger(QStringLiteral("mnuOpenConfigFile"));
    ASSERT_EQ(kit.fileRequests().size(), 3);
    EXPECT_EQ(kit.fileRequests()[2].fileName, path);
}

TEST_F(MainWindowTest, openingAnATypeFileInAnFTypeRunSwitchesTheWindowToTheAType)
{
    const QString path =
        settingsFile(QStringLiteral("analog.INI"), model::AType, QStringLiteral("0312345678"));
    window();
    // The run starts as F type, so the change checked below comes from the file and not from the
    // start.
    ASSERT_EQ(G_ModelType, model::FType);
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));

    EXPECT_TRUE(kit.boxes().isEmpty());
    EXPECT_EQ(G_ModelType, model::AType);
    EXPECT_EQ(window().windowTitle(), path + QStringLiteral(" - ") + kACaption);
    EXPECT_EQ(G_Settings.strTelNum(1), QStringLiteral("0312345678"));
    EXPECT_FALSE(IsSettingsChanged());
    // The lists of the A type: its answering services and its ring-and-hang-up procedure.
    EXPECT_GE(G_AnswerList.IndexOf(QStringLiteral("留守番サービスＡ")), 1);
    EXPECT_LT(G_AnswerList.IndexOf(QStringLiteral("携帯留守番サービスＡ")), 0);
    EXPECT_EQ(strTadaProc, QStringLiteral("D9D6D2D1D7"));
    EXPECT_EQ(recentCaption(0), QStringLiteral("&1 ") + path);
    EXPECT_TRUE(window().findChild<QAction *>(QStringLiteral("mnuSep1"))->isVisible());
    // The options page offers the line type and no incoming calls.
    window().TabStrip1()->setCurrentIndex(1);
    // The options page depends on the variant, so both directions are checked: a control the A
    // type has and one it lacks.
    EXPECT_TRUE(window().findChild<QWidget *>(QStringLiteral("optCircuit(0)"))->isEnabled());
    EXPECT_FALSE(window().findChild<QWidget *>(QStringLiteral("chkReceive"))->isEnabled());
}

TEST_F(MainWindowTest, aFileTheWindowShowsNormalisedOpensWithoutPendingChanges)
{
    DeviceSettings record;
    SetDefaultSettings(record, model::FType);
    record.lngBlackOutTime = 30000; // no option stands for it: shown as 10 minutes
    record.intMojiLimit = 0;        // another character kind: shown with kind 3
    record.blnExtFreeMessage = false;
    // The trailing blanks are cut when the record is shown, which is one more change the user did
    // not make.
    record.strMessage(1) = QStringLiteral("ABC   ");
    QString path = folder.filePath(QStringLiteral("odd.INI"));
    ASSERT_EQ(settingsfile::write(path, true, record), 0);
    const QByteArray bytes = folder.readBytes(QStringLiteral("odd.INI"));

    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    // 600000 milliseconds are the 10 minutes of the option shown instead of the file's 30000.
    EXPECT_EQ(G_Settings.lngBlackOutTime, 600000);
    EXPECT_EQ(G_Settings.intMojiLimit, 3);
    EXPECT_EQ(G_Settings.strMessage(1), QStringLiteral("ABC"));
    // Unchanged is measured against the record as the window shows it and not against the file.
    // Otherwise merely looking at this file would raise the save question on closing.
    EXPECT_FALSE(IsSettingsChanged());
    window().close();
    EXPECT_TRUE(kit.boxes().isEmpty());
    // Opening and closing must not write the adjusted values back.
    EXPECT_EQ(folder.readBytes(QStringLiteral("odd.INI")), bytes);
}

TEST_F(MainWindowTest, aRejectedFileLeavesRecordPathAndRecentListAlone)
{
    const QString good = settingsFile(QStringLiteral("good.INI"), model::FType, QStringLiteral("0312345678"));
    kit.answerNextFile(good);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    const DeviceSettings before = G_Settings;
    const QString bad = folder.filePath(QStringLiteral("bad.INI"));
    // Model 7 is no known variant, so reading the file fails.
    folder.writeBytes(QStringLiteral("bad.INI"),
                      textfile::encodeLines({QStringLiteral("[設定]"), QStringLiteral("Corvane の機種=7")}));
    // Forgets the dialog of the good file, so the boxes counted below belong to the bad one.
    kit.clear();

    kit.answerNextFile(bad);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    // Two boxes in a fixed order: first the reader's error with its own title, then the window's
    // message that the file could not be opened.
    ASSERT_EQ(kit.boxes().size(), 2);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("設定ファイル読み込みエラー"));
    EXPECT_EQ(kit.boxes()[1].text, bad + QStringLiteral("は開けませんでした"));
    EXPECT_EQ(kit.boxes()[1].title, kMainTitle);
    EXPECT_EQ(kit.boxes()[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(G_Settings, before);
    EXPECT_EQ(G_SettingsPath, good);
    EXPECT_EQ(RecentFiles.texts(), QStringList({good}));
    // The wait cursor must be off again on the failing path too.
    EXPECT_FALSE(kit.waitCursorOn());
}

// ---- Save and Save As -----------------------------------------------------------------------------

TEST_F(MainWindowTest, saveOverwritesTheOpenFileAndKeepsTheOldOneAsBackup)
{
    const QString path = settingsFile(QStringLiteral("site.INI"), model::FType, QStringLiteral("0312345678"));
    // Read before the save, for comparison with backup.ini, which has to hold the contents from
    // before it.
    const QByteArray before = folder.readBytes(QStringLiteral("site.INI"));
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    editRecord();
    const QString caption = window().windowTitle();

    trigger(QStringLiteral("mnuOverwriteFile"));
    // The one request is from opening. Saving under a known name must not show a dialog.
    EXPECT_EQ(kit.fileRequests().size(), 1); // only the Open dialog
    EXPECT_TRUE(kit.boxes().isEmpty());
    EXPECT_FALSE(IsSettingsChanged());
    EXPECT_EQ(folder.readBytes(QStringLiteral("backup.ini")), before);
    DeviceSettings stored;
    ASSERT_EQ(settingsfile::read(path, model::FType, stored), 0);
    // The file is read back and compared as a whole record, so a value lost in writing would be
    // noticed.
    EXPECT_EQ(stored, G_Settings);
    EXPECT_EQ(window().windowTitle(), caption);
}

TEST_F(MainWindowTest, saveOfAFileDeletedMeanwhileAsksForANewName)
{
    const QString path = settingsFile(QStringLiteral("site.INI"), model::FType, QStringLiteral("0312345678"));
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    editRecord();
    // The window still has the path, but there is no file to overwrite. Save then works like Save
    // As.
    ASSERT_TRUE(QFile::remove(path));

    const QString renamed = folder.filePath(QStringLiteral("renamed.INI"));
    kit.answerNextFile(renamed);
    trigger(QStringLiteral("mnuOverwriteFile"));
    ASSERT_EQ(kit.fileRequests().size(), 2);
    const FileDialogRequest &request = kit.fileRequests()[1];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, QStringLiteral("名前をつけて保存"));
    EXPECT_EQ(request.filter, QStringLiteral("設定ファイル (*.INI)"));
    EXPECT_EQ(request.defaultExtension, QStringLiteral("INI"));
    // The old path is proposed, so the user can restore the file under its name.
    EXPECT_EQ(request.fileName, path);
    EXPECT_EQ(G_SettingsPath, renamed);
    EXPECT_EQ(window().windowTitle(), renamed + QStringLiteral(" - ") + kFCaption);
    EXPECT_FALSE(IsSettingsChanged());
    // The new name goes to the head of the list and the old one stays, although its file is gone.
    EXPECT_EQ(RecentFiles.texts(), QStringList({renamed, path}));
}

TEST_F(MainWindowTest, saveAsOntoAnExistingFileAsksFirst)
{
    const QString other =
        settingsFile(QStringLiteral("other.INI"), model::FType, QStringLiteral("0311111111"));
    const QByteArray otherBytes = folder.readBytes(QStringLiteral("other.INI"));
    window();
    editRecord();

    kit.answerNextFile(other);
    kit.answerNext(MsgResult::No);
    trigger(QStringLiteral("mnuMakeConfigFile"));
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text,
              QStringLiteral("既に ") + other + QStringLiteral(" は存在します。\r\n上書きしますか？"));
    // いいえ must leave everything as if the command had not been chosen: no path, the old title, the
    // edit pending, the file's bytes and an empty recent list.
    EXPECT_TRUE(G_SettingsPath.isEmpty());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("(無題) - ") + kFCaption);
    EXPECT_TRUE(IsSettingsChanged());
    EXPECT_EQ(folder.readBytes(QStringLiteral("other.INI")), otherBytes);
    EXPECT_EQ(RecentFiles.Count(), 0);

    // The same command again with はい. Recorded boxes and requests are not cleared, because nothing
    // below counts them.
    kit.answerNextFile(other);
    kit.answerNext(MsgResult::Yes);
    trigger(QStringLiteral("mnuMakeConfigFile"));
    EXPECT_EQ(G_SettingsPath, other);
    EXPECT_FALSE(IsSettingsChanged());
    // The replaced file's contents are kept as the backup, even though it was never opened in the
    // window.
    EXPECT_EQ(folder.readBytes(QStringLiteral("backup.ini")), otherBytes);
}

// ---- recent files ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, recentListHoldsEachFileOnceNewestFirstAndAtMostTen)
{
    QStringList paths;
    // Eleven files for a list of ten, so opening the last one pushes site0 out.
    for (int i = 0; i < 11; ++i)
        paths << settingsFile(QStringLiteral("site%1.INI").arg(i), model::FType,
                              QStringLiteral("03%1").arg(i));
    window();
    for (const QString &path : paths) {
        kit.answerNextFile(path);
        trigger(QStringLiteral("mnuOpenConfigFile"));
    }
    // The same file again moves to the head instead of appearing twice.
    kit.answerNextFile(paths[5]);
    trigger(QStringLiteral("mnuOpenConfigFile"));

    // After the eleven files the order is 10, 9, 8 down to 1. Opening number 5 again takes it from
    // the middle to the head and leaves the others in their order.
    const QStringList expected = {paths[5], paths[10], paths[9], paths[8], paths[7],
                                  paths[6], paths[4],  paths[3], paths[2], paths[1]};
    EXPECT_EQ(RecentFiles.texts(), expected);
    for (int i = 0; i < frmCV7F::kRecentEntries; ++i) {
        EXPECT_TRUE(recentVisible(i));
        // The digit is the entry's number modulo 10, so entries 0 to 8 get 1 to 9 and entry 9 gets
        // 0.
        EXPECT_EQ(recentCaption(i), QStringLiteral("&%1 ").arg((i + 1) % 10) + expected[i]);
    }
}

TEST_F(MainWindowTest, recentListTreatsPathsDifferingInLetterCaseAsOneFile)
{
    QDir(folder.path()).mkdir(QStringLiteral("Sites"));
    // Where file names are case-sensitive these are two files with different numbers. The list
    // still keeps one entry, with the spelling opened last.
    const QString upper = settingsFile(QStringLiteral("Sites/HQ.INI"), model::FType, QStringLiteral("031"));
    const QString lower = settingsFile(QStringLiteral("Sites/hq.ini"), model::FType, QStringLiteral("032"));
    window();
    kit.answerNextFile(upper);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    kit.answerNextFile(lower);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    EXPECT_EQ(RecentFiles.texts(), QStringList({lower}));
    // The second entry has to stay hidden, since the list did not grow.
    EXPECT_FALSE(recentVisible(1));
}

TEST_F(MainWindowTest, recentEntryOpensItsFileAndAFailingOneStaysListed)
{
    const QString first = settingsFile(QStringLiteral("first.INI"), model::FType, QStringLiteral("031"));
    const QString second = settingsFile(QStringLiteral("second.INI"), model::AType, QStringLiteral("032"));
    window();
    for (const QString &path : {first, second}) {
        kit.answerNextFile(path);
        trigger(QStringLiteral("mnuOpenConfigFile"));
    }
    // The file opened last is entry 0, so entry 1 is the first file. Opening it moves it to the
    // head and returns the window from the A type to the F type.
    trigger(QStringLiteral("mnuFileRef(1)"));
    EXPECT_EQ(G_SettingsPath, first);
    EXPECT_EQ(G_ModelType, model::FType);
    EXPECT_EQ(RecentFiles.texts(), QStringList({first, second}));

    ASSERT_TRUE(QFile::remove(second));
    // After that move entry 1 is the second file, which has just been removed.
    trigger(QStringLiteral("mnuFileRef(1)"));
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].text, second + QStringLiteral("は開けませんでした"));
    EXPECT_EQ(G_SettingsPath, first);
    // The entry stays in its place: a file that is out of reach for the moment can be tried again
    // later.
    EXPECT_EQ(RecentFiles.texts(), QStringList({first, second}));
}

TEST_F(MainWindowTest, recentEntryOpensTheFileClickedEvenWhenSavingFirstReordersTheList)
{
    const QString listed = settingsFile(QStringLiteral("listed.INI"), model::FType, QStringLiteral("031"));
    kit.answerNextFile(listed);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    // There are no edits yet, so this asks nothing; it gives an untitled record while the opened
    // file remains entry 0.
    trigger(QStringLiteral("mnuNewConfigFile"));
    editRecord();

    const QString savedAs = folder.filePath(QStringLiteral("savedAs.INI"));
    kit.answerNext(MsgResult::Yes);
    kit.answerNextFile(savedAs);
    // はい saves the edits first, and that save puts savedAs.INI at the head. Entry 0 then names
    // another file, so the path must have been taken when the entry was clicked.
    trigger(QStringLiteral("mnuFileRef(0)"));
    EXPECT_EQ(G_SettingsPath, listed);
    EXPECT_EQ(G_Settings.strTelNum(1), QStringLiteral("031"));
    // savedAs.INI was added by the save and then pushed down by the opening that followed.
    EXPECT_EQ(RecentFiles.texts(), QStringList({listed, savedAs}));
}

TEST_F(MainWindowTest, recentListSurvivesTheNextRun)
{
    const QString path = settingsFile(QStringLiteral("site.INI"), model::FType, QStringLiteral("031"));
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    window().close();
    deleteWindow();

    // Empties the list in memory. What the next window shows must therefore come from what the
    // first run stored.
    RecentFiles.Clear();
    // The old window was deleted, so this call starts a new one.
    EXPECT_EQ(recentCaption(0), QStringLiteral("&1 ") + path);
    EXPECT_TRUE(recentVisible(0));
}

// ---- closing --------------------------------------------------------------------------------------

TEST_F(MainWindowTest, closingWithPendingChangesAsksOnceAndNoEndsWithoutSaving)
{
    window();
    editRecord();
    // The signal is counted, so that a close that is refused and one that is reported twice are
    // both noticed.
    QSignalSpy closed(&window(), &frmCV7F::closed);

    kit.answerNext(MsgResult::Cancel);
    // close() returns false when the window refuses, which is what キャンセル must bring about.
    EXPECT_FALSE(window().close());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(closed.count(), 0);

    kit.clear();
    kit.answerNext(MsgResult::No);
    EXPECT_TRUE(window().close());
    EXPECT_EQ(kit.boxTexts(), QStringList({kSaveQuestion}));
    EXPECT_EQ(closed.count(), 1);
    // いいえ must not lead to the Save As dialog.
    EXPECT_TRUE(kit.fileRequests().isEmpty());
}

TEST_F(MainWindowTest, exitWithPendingChangesAsksOnceAndEndsTheProgram)
{
    window();
    editRecord();
    QSignalSpy closed(&window(), &frmCV7F::closed);
    kit.answerNext(MsgResult::No);
    trigger(QStringLiteral("mnuEndOfApp"));
    // One question only. The menu command asks, and the closing of the window that follows must
    // not ask a second time.
    EXPECT_EQ(kit.boxTexts(), QStringList({kSaveQuestion}));
    EXPECT_TRUE(G_EndRequested);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(MainWindowTest, exitAnsweredCancelKeepsRunning)
{
    window();
    editRecord();
    kit.answerNext(MsgResult::Cancel);
    trigger(QStringLiteral("mnuEndOfApp"));
    // Both the request to end and the window's state are checked, since a request left set could
    // end the program later on.
    EXPECT_FALSE(G_EndRequested);
    EXPECT_TRUE(window().isVisible());
}

struct QuestionFailureCase
{
    const char *name;
    const char *command; // nullptr: the window's own close button
    // True for the commands that close the window. For the others the window and the edits have to
    // survive the error.
    bool ends;
};

class QuestionFailure : public MainWindowTest, public ::testing::WithParamInterface<QuestionFailureCase>
{
};

// The unsaved-changes question itself fails (a run-time error, reported): closing goes on after
// the report, or the window could never be closed; the file commands stop as before.
TEST_P(QuestionFailure, endsTheProgramOnlyWhenClosing)
{
    window();
    editRecord();
    const DeviceSettings edited = G_Settings;
    QSignalSpy closed(&window(), &frmCV7F::closed);
    bool failed = false;
    // Throws for the first box, which is the question, and lets later ones pass. std::exchange
    // returns the old value while setting the flag, so the report of the error can itself be
    // shown.
    kit.onMessageBox = [&failed](const ShownBox &) {
        if (!std::exchange(failed, true))
            throw VbError(vberr::Overflow, QStringLiteral("test"),
                          QStringLiteral("オーバーフローしました。"));
    };

    const bool closing = GetParam().ends;
    if (!GetParam().command)
        window().close();
    else
        trigger(QString::fromLatin1(GetParam().command));
    // Without this the test could pass because no question had been asked.
    ASSERT_TRUE(failed);
    // The question counts although it failed, because the toolkit records a box before it calls
    // the hook. The second box is the report.
    ASSERT_EQ(kit.boxes().size(), 2);
    EXPECT_EQ(kit.boxes()[1].title, kMainTitle); // the report
    EXPECT_TRUE(kit.boxes()[1].text.contains(QStringLiteral("frmCV7.")));
    // A closing command signals closed once, in spite of the error; another command does not
    // signal it.
    EXPECT_EQ(closed.count(), closing ? 1 : 0);
    EXPECT_EQ(window().isVisible(), !closing);
    if (!closing) {
        EXPECT_EQ(G_Settings, edited);
    }
}

// The close button and 終了 reach the end by different paths, so both are tried. New stands for the
// commands that must stop.
INSTANTIATE_TEST_SUITE_P(Commands, QuestionFailure,
                         ::testing::Values(QuestionFailureCase{"closeButton", nullptr, true},
                                           QuestionFailureCase{"exitCommand", "mnuEndOfApp", true},
                                           QuestionFailureCase{"newCommand", "mnuNewConfigFile", false}),
                         named::CaseName());

// ---- device and auxiliary windows ----------------------------------------------------------------

// Stands in for the link windows and records how the main window opened them.
struct LinkWindowsSpy
{
    // One entry for each opening of the wizard: true for reading from the device, false for
    // writing to it.
    QList<bool> wizardModes;
    // What the window is told when it asks whether a read brought a new record. A test sets it
    // after the wizard was opened.
    bool replaced = false;
    int portSelections = 0;
    int monitors = 0;

    // The functions keep a pointer to this spy, so it has to exist for as long as the window may
    // call them.
    LinkWindows windows()
    {
        LinkWindows w;
        w.showTransferWizard = [this](TransferOwner *owner, bool readMode) {
            // Checked at the moment of the call, because the window has to be hidden before the
            // wizard opens and not some time afterwards.
            EXPECT_FALSE(owner->ownerWindow()->isVisible());
            wizardModes << readMode;
        };
        // Reads the member when it is called, so a test can change the answer after handing the
        // functions over.
        w.readReplacedSettings = [this] { return replaced; };
        w.selectPort = [this](QWidget *) { ++portSelections; };
        w.showLineMonitor = [this](QWidget *owner) {
            EXPECT_FALSE(owner->isVisible());
            ++monitors;
        };
        return w;
    }
};

TEST_F(MainWindowTest, readFromDeviceAsksAboutPendingChangesFirst)
{
    LinkWindowsSpy link;
    window().setLinkWindows(link.windows());
    editRecord();

    kit.answerNext(MsgResult::Cancel);
    trigger(QStringLiteral("mnuReadTransFile"));
    EXPECT_EQ(kit.boxTexts(), QStringList({kSaveQuestion}));
    // キャンセル stops before the wizard, and the window stays visible because it is hidden only for a
    // wizard that opens.
    EXPECT_TRUE(link.wizardModes.isEmpty());
    EXPECT_TRUE(window().isVisible());

    kit.answerNext(MsgResult::No);
    trigger(QStringLiteral("mnuReadTransFile"));
    EXPECT_EQ(link.wizardModes, QList<bool>({true}));
    EXPECT_FALSE(window().isVisible());
}

TEST_F(MainWindowTest, transferToDeviceChecksTheRecordAndAsksNothingElse)
{
    LinkWindowsSpy link;
    window().setLinkWindows(link.windows());
    editRecord();
    G_Settings.intTelType(3) = teltype::Voice; // in use without a number

    trigger(QStringLiteral("mnuSendData"));
    // The box is the record check's error. Pending edits do not raise the save question here, as
    // sending does not replace the record.
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_EQ(kit.boxes()[0].title, QStringLiteral("設定エラー"));
    EXPECT_TRUE(link.wizardModes.isEmpty());
    // The destinations page is in front, since that is where the missing number belongs.
    EXPECT_EQ(window().TabStrip1()->currentIndex(), 0);

    kit.clear();
    G_Settings.strTelNum(3) = QStringLiteral("0312345678");
    trigger(QStringLiteral("mnuSendData"));
    EXPECT_TRUE(kit.boxes().isEmpty());
    // With the number filled in, the edits are still unsaved and the wizard opens without a box.
    EXPECT_EQ(link.wizardModes, QList<bool>({false}));
}

TEST_F(MainWindowTest, aJudgeTimeTypedAsTextStopsTheTransferWithTheCursorInItsBox)
{
    LinkWindowsSpy link;
    window().setLinkWindows(link.windows());
    window().TabStrip1()->setCurrentIndex(1);
    auto *judgeTime = window().findChild<QLineEdit *>(QStringLiteral("txtCT(2)"));
    ASSERT_NE(judgeTime, nullptr);
    // Selecting the old value first makes the typed letters replace it instead of being added to
    // it.
    judgeTime->selectAll();
    QTest::keyClicks(judgeTime, QStringLiteral("abc"));
    // The user leaves the page, so the check has to bring the second tab back before the cursor
    // can go into the box.
    window().TabStrip1()->setCurrentIndex(0);

    trigger(QStringLiteral("mnuSendData"));
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.contains(
        QStringLiteral("\r\n入力２の判定時間：200～600000ﾐﾘ秒の範囲で入力してください。\r\n")));
    EXPECT_TRUE(link.wizardModes.isEmpty());
    EXPECT_EQ(window().TabStrip1()->currentIndex(), 1);
    // focusWidget() gives the window's own focus child even when the window is not active, so no
    // wait is needed here.
    EXPECT_EQ(window().focusWidget(), judgeTime);
}

TEST_F(MainWindowTest, portSelectionAndLineMonitorOpenFromTheMenu)
{
    LinkWindowsSpy link;
    window().setLinkWindows(link.windows());
    trigger(QStringLiteral("mnuSelPort"));
    EXPECT_EQ(link.portSelections, 1);
    // The port selection opens over the visible window, whereas the line monitor takes its place
    // and hides it.
    EXPECT_TRUE(window().isVisible());
    trigger(QStringLiteral("mnuLog"));
    EXPECT_EQ(link.monitors, 1);
    EXPECT_FALSE(window().isVisible());
}

// What the transfer engine leaves behind when a read from an A-type device got through.
void deviceReadReplacedTheRecord()
{
    // The variant is switched before the defaults are filled in, as the call below names none
    // itself.
    G_ModelType = model::AType;
    SetDefaultSettings(G_Settings);
    G_Settings.intTelType(1) = teltype::RingHangUp;
    G_Settings.strTelNum(1) = QStringLiteral("0298765432");
    G_DeviceVersion = QStringLiteral("1.05");
}

TEST_F(MainWindowTest, aReadThatReplacedTheRecordShowsItUntitledAndUnchanged)
{
    const QString path = settingsFile(QStringLiteral("site.INI"), model::FType, QStringLiteral("0312345678"));
    LinkWindowsSpy link;
    window().setLinkWindows(link.windows());
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    // The spy takes the call and transfers nothing. The steps after it play the part of the
    // wizard: change the globals, show the window and report back.
    trigger(QStringLiteral("mnuReadTransFile"));

    deviceReadReplacedTheRecord();
    link.replaced = true;
    // The window was hidden when the wizard opened. It is shown again before DataReaded(), in the
    // order a wizard that closes would follow.
    window().show();
    window().DataReaded();

    EXPECT_TRUE(G_SettingsPath.isEmpty());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("(無題) - ") + kACaption);
    // The record from the device becomes the new reference for changes, although it is in no file.
    EXPECT_FALSE(IsSettingsChanged());
    EXPECT_EQ(window().findChild<QLineEdit *>(QStringLiteral("txtTelNum(1)"))->text(),
              QStringLiteral("0298765432"));
    // The ring-and-hang-up procedure follows the variant of the device, so the lists were loaded
    // again for the A type.
    EXPECT_EQ(strTadaProc, QStringLiteral("D9D6D2D1D7"));
    EXPECT_EQ(window().findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
              QStringLiteral("本体バージョン 1.05"));
}

TEST_F(MainWindowTest, aReadThatDidNotComeThroughLeavesRecordTitleAndPendingChanges)
{
    const QString path = settingsFile(QStringLiteral("site.INI"), model::FType, QStringLiteral("0312345678"));
    LinkWindowsSpy link;
    window().setLinkWindows(link.windows());
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    editRecord();
    // いいえ lets the read go ahead without saving. It does not throw the edits away, because no new
    // record has arrived yet.
    kit.answerNext(MsgResult::No);
    trigger(QStringLiteral("mnuReadTransFile"));
    const DeviceSettings edited = G_Settings;

    // The device answered as an A type, then the user cancelled.
    G_ModelType = model::AType;
    G_DeviceVersion = QStringLiteral("1.05");
    link.replaced = false;
    window().show();
    window().DataReaded();

    EXPECT_EQ(G_Settings, edited);
    EXPECT_EQ(G_ModelType, model::FType);
    EXPECT_EQ(G_SettingsPath, path);
    EXPECT_EQ(window().windowTitle(), path + QStringLiteral(" - ") + kFCaption);
    EXPECT_TRUE(IsSettingsChanged());
    EXPECT_EQ(strTadaProc, QStringLiteral("D9D6D2D2D7"));
    // The version was learned before the read was broken off, so it is shown although the record
    // stayed.
    EXPECT_EQ(window().findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
              QStringLiteral("本体バージョン 1.05"));
}

frmSendData21 *openWizard()
{
    // A wizard that was closed may still be in this list until it is deleted, so only a visible
    // one counts.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *wizard = qobject_cast<frmSendData21 *>(w); wizard && wizard->isVisible())
            return wizard;
    }
    return nullptr;
}

TEST_F(MainWindowTest, aReadCancelledInTheWizardLeavesTheEditsPending)
{
    const QString path = settingsFile(QStringLiteral("site.INI"), model::FType, QStringLiteral("0312345678"));
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    editRecord();
    const DeviceSettings edited = G_Settings;

    kit.answerNext(MsgResult::No);
    trigger(QStringLiteral("mnuReadTransFile"));
    frmSendData21 *wizard = openWizard();
    ASSERT_NE(wizard, nullptr);
    // The mode tells the read wizard from the write wizard, which is the same class.
    EXPECT_TRUE(wizard->M_IsReadMode);
    EXPECT_FALSE(window().isVisible());

    QTest::mouseClick(wizard->cmdCancel, Qt::LeftButton);
    // Carries out the wizard's deferred deletion, which waits for an event loop that the test does
    // not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openWizard(), nullptr);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(G_Settings, edited);
    EXPECT_EQ(G_SettingsPath, path);
    EXPECT_EQ(window().windowTitle(), path + QStringLiteral(" - ") + kFCaption);
    // The edits were declined for saving and then kept by the cancelled read, so they must still
    // count as unsaved.
    EXPECT_TRUE(IsSettingsChanged());
}

struct KeyCase
{
    const char *name;
    Qt::KeyboardModifiers modifiers;
    bool opens;
};

class DiagnosticsKey : public MainWindowTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(DiagnosticsKey, onlyCtrlShiftDOpensTheDiagnosticsWindow)
{
    frmDontShow diagnostics;
    // The window finds the diagnostics window through this global access, so the test first makes
    // sure that it leads to the object made here.
    ASSERT_EQ(DiagnosticsWindow(), &diagnostics);
    QLineEdit *number = window().findChild<QLineEdit *>(QStringLiteral("txtTelNum(1)"));
    ASSERT_NE(number, nullptr);
    // The number box is usable when its destination is in use. The record is changed directly, so
    // the page has to be shown and refreshed before the box can take the focus.
    G_Settings.intTelType(1) = teltype::Voice;
    window().ShowRecord();
    window().RefreshPage();
    number->setFocus();
    const QString before = number->text();

    QTest::keyClick(number, Qt::Key_D, GetParam().modifiers);
    EXPECT_EQ(diagnostics.isVisible(), GetParam().opens);
    EXPECT_TRUE(window().isVisible());
    if (GetParam().opens) {
        // Compared only where the key is taken, since in other cases, such as Shift+D, the box may
        // use it as typing.
        EXPECT_EQ(number->text(), before); // the window took the key; the box did not see it
    }
}

// The modifiers must match exactly: one too few and one too many are both tried, and the key alone
// as well.
INSTANTIATE_TEST_SUITE_P(
    Keys, DiagnosticsKey,
    ::testing::Values(KeyCase{"ctrlShift", Qt::ControlModifier | Qt::ShiftModifier, true},
                      KeyCase{"ctrl", Qt::ControlModifier, false}, KeyCase{"shift", Qt::ShiftModifier, false},
                      KeyCase{"ctrlAltShift", Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                              false},
                      KeyCase{"none", Qt::NoModifier, false}),
    named::CaseName());

TEST_F(MainWindowTest, closingTheMainWindowClosesTheDiagnosticsWindow)
{
    frmDontShow diagnostics;
    window();
    // Opened with the key from the tab strip this time, so the shortcut is seen to work outside a
    // text box too.
    QTest::keyClick(window().TabStrip1(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(diagnostics.isVisible());
    EXPECT_TRUE(window().close());
    // A diagnostics window left open would be a visible window without its program behind it.
    EXPECT_FALSE(diagnostics.isVisible());
}

} // namespace
