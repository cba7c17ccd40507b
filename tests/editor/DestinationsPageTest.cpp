// The destinations page standing alone, driven through its real controls with G_Settings behind
// it.
#include "DestinationsPage.h"

#include "DeviceSettings.h"
#include "EditorState.h"
#include "Globals.h"
#include "PrintQString.h"
#include "ReferenceLists.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "frmEditAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Readable failure messages.
static void PrintTo(const QColor &color, std::ostream *os)
{
    *os << "rgb(" << color.red() << ", " << color.green() << ", " << color.blue() << ')';
}

namespace {

// The procedure string that SetUp writes to DEFAULT.CFG as タダ電通報. The tests expect it in strCenter
// once a destination is switched to ring and hang up.
const QString kTadaProc = QStringLiteral("D9D6D2D2D7");
const QColor kRed(255, 0, 0);

// Each test starts with a configuration file of its own, the default record for the F type and a
// page already shown and ready for input. The tests then change G_Settings directly and call
// showRecord, or work the controls and look at what reached G_Settings.
class DestinationsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before the two loads below, which take the services and the procedure strings
        // from it. In the loaded list 伝言ダイヤル is entry 1 and 番号のみ is entry 2, the positions the
        // tests use later.
        ASSERT_TRUE(
            textfile::writeLines(folder.filePath(QStringLiteral("DEFAULT.CFG")),
                                 {QStringLiteral("[留守番情報Ｄ]"), QStringLiteral("伝言ダイヤル=D5D0D8"),
                                  QStringLiteral("番号のみ=D9"), QStringLiteral("[手順文字列Ｆ]"),
                                  QStringLiteral("タダ電通報=") + kTadaProc}));
        G_ModelType = model::FType;
        LoadAnswerLists();
        LoadProcedureStrings();
        SetDefaultSettings(G_Settings, model::FType);
        // The flag is down while the page is built, so that the signals its controls send as they
        // are filled are not taken for the user's input.
        blnFormReady = false;
        page = std::make_unique<DestinationsPage>();
        page->show();
        showRecord();
    }

    void TearDown() override
    {
        // The page goes first, while the folder and the globals it works with are still there.
        page.reset();
        blnFormReady = false;
    }

    // ShowRecord and RefreshPage as the main window runs them, for this page alone.
    void showRecord()
    {
        // The flag stays down while the controls take their values and is raised before the
        // refresh. With the flag up during showRecordPart, the page could store its own filling
        // back into the record.
        blnFormReady = false;
        page->showRecordPart();
        blnFormReady = true;
        refresh();
    }
    void refresh()
    {
        // A named object, so that it lives until refreshPart has returned.
        const FormFill fill;
        page->refreshPart();
    }

    // Finds a control by the object name the page gives it, such as lblInfo(2) for "lblInfo" and
    // 2. A missing control is reported by EXPECT, as ASSERT cannot be used in a function that
    // returns a value; the caller then gets null and must not go on to use it.
    template <typename W> W *control(const char *name, int i)
    {
        W *w = page->findChild<W *>(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
        EXPECT_NE(w, nullptr) << name << '(' << i << ')';
        return w;
    }
    QComboBox *cmbTelType(int i) { return control<QComboBox>("cmbTelType", i); }
    QLineEdit *txtTelNum(int i) { return control<QLineEdit>("txtTelNum", i); }
    QLabel *lblTelNum(int i) { return control<QLabel>("lblTelNum", i); }
    QLabel *lblInfo(int i) { return control<QLabel>("lblInfo", i); }
    QLabel *lblMailCenter(int i) { return control<QLabel>("lblMailCenter", i); }
    QPushButton *cmdCenter(int i) { return control<QPushButton>("cmdCenter", i); }
    DestinationFrame *frame(int i) { return control<DestinationFrame>("Frame2", i); }

    // Asks whether the control itself, or a parent below the page, has been hidden. The answer
    // does not depend on the page being visible on the screen.
    bool shown(QWidget *w) { return w->isVisibleTo(page.get()); }
    QColor textColor(QWidget *w) { return w->palette().color(QPalette::WindowText); }
    // The colour that valid labels are compared with. It comes from the page's ButtonText, whereas
    // textColor reads the label's own WindowText.
    QColor normalText() { return page->palette().color(QPalette::ButtonText); }

    // Collects the hints of all destinations instead of looking at one, so that a second hint left
    // showing by mistake fails the comparison too.
    QList<int> destinationsShowingHint()
    {
        QList<int> out;
        for (int i = 1; i <= DestinationsPage::kDestinations; ++i) {
            if (shown(lblInfo(i)))
                out.append(i);
        }
        return out;
    }

    // Characters typed into a number box: keys for ASCII, the input method for the rest.
    void typeNumber(int i, const QString &text)
    {
        // The text goes in at the cursor and replaces nothing: with 0120123456 in the box, typing
        // 7 gives 01201234567. A test that wants a fresh number clears the box first.
        txtTelNum(i)->setFocus();
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(txtTelNum(i), QString(c));
            } else {
                // A committed string is how an input method delivers finished characters. It
                // reaches the box as an edit by the user, unlike setText.
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(txtTelNum(i), &commit);
            }
        }
    }

    // Clicks the answering-service button of destination i and lets the test act in the editor
    // while it is shown modally.
    void useEditor(int i, const std::function<void(frmEditAnswer &)> &act)
    {
        bool seen = false;
        // Queued before the click, because the click does not return while the modal editor is
        // open. The timer fires inside the editor's own event loop, where act can reach it. The
        // locals captured by reference are still alive then, as this function is waiting in the
        // click.
        QTimer::singleShot(0, page.get(), [&] {
            auto *editor = qobject_cast<frmEditAnswer *>(QApplication::activeModalWidget());
            // Inside the lambda a failed ASSERT leaves the lambda alone. The test goes on, and
            // seen, still false, makes the check after the click fail as well.
            ASSERT_NE(editor, nullptr);
            seen = true;
            act(*editor);
        });
        // Returns once the editor has closed, so act has to end with a click on one of the
        // editor's buttons; otherwise the test would hang here.
        QTest::mouseClick(cmdCenter(i), Qt::LeftButton);
        EXPECT_TRUE(seen);
    }

    TestFolder folder;
    std::unique_ptr<DestinationsPage> page;
};

// The counterpart of control for the editor, whose controls carry plain names without an index.
template <typename W> W *editorControl(frmEditAnswer &editor, const char *name)
{
    W *w = editor.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

// Tab reads a destination as its frame is laid out: the type and the option buttons beside it on
// the first row, then the number, then the answering-machine button, then the next destination.
TEST_F(DestinationsPageTest, tabGoesThroughEachDestinationInReadingOrder)
{
    // Both destinations get a type, since without one the number box and the service button are
    // hidden and Tab would have nothing to stop at.
    for (int i : {1, 2}) {
        G_Settings.intTelType(i) = teltype::Voice;
        G_Settings.strTelNum(i) = QStringLiteral("0312345678");
    }
    // With the must-call button chosen, the stop expected in the option group is optMustCall(1)
    // and not optAnyOne(1).
    G_Settings.blnMustCall(1) = true;
    showRecord();
    page->activateWindow();
    // Keyboard focus exists only in an active window; before that, QApplication::focusWidget could
    // return null and the lines below would dereference it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto *first = page->findChild<QWidget *>(QStringLiteral("cmbTelType(1)"));
    first->setFocus();

    // The starting control counts as the first stop, so four presses of Tab give the five names
    // compared below.
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    // The option buttons are one group: Tab stops at the one chosen.
    EXPECT_EQ(visited, (QStringList{QStringLiteral("cmbTelType(1)"), QStringLiteral("optMustCall(1)"),
                                    QStringLiteral("txtTelNum(1)"), QStringLiteral("cmdCenter(1)"),
                                    QStringLiteral("cmbTelType(2)")}));
}

TEST_F(DestinationsPageTest, onlyTheFirstDestinationWithoutTypeShowsTheHint)
{
    EXPECT_EQ(destinationsShowingHint(), QList<int>{1});

    // Setting the index from code sends the same change signal as a pick from the list. The
    // teltype constants serve as list positions here.
    cmbTelType(1)->setCurrentIndex(teltype::Voice);
    EXPECT_EQ(destinationsShowingHint(), QList<int>{2});

    cmbTelType(2)->setCurrentIndex(teltype::RingHangUp);
    EXPECT_EQ(destinationsShowingHint(), QList<int>{3});

    // Destination 2 still has its type. The hint returns to 1 because the first gap counts, not
    // the place after the last one in use.
    cmbTelType(1)->setCurrentIndex(teltype::Unused);
    EXPECT_EQ(destinationsShowingHint(), QList<int>{1});
}

// Compares positions within one frame, with 12 pixels as the largest gap allowed above and below
// the hint. The limits are loose on purpose of the comparison: margins may vary with the style,
// but an overlap or a large empty strip fails.
TEST_F(DestinationsPageTest, hintFillsTheFrameBelowTheTypeList)
{
    const QRect list = cmbTelType(1)->geometry();
    const QRect info = lblInfo(1)->geometry();
    EXPECT_EQ(info.left(), list.left());
    EXPECT_EQ(info.width(), list.width());
    EXPECT_GT(info.top(), list.bottom());
    EXPECT_LT(info.top() - list.bottom(), 12);
    EXPECT_LT(info.bottom(), frame(1)->height());
    EXPECT_GT(info.bottom(), frame(1)->height() - 12);
    // Three lines of text fit.
    EXPECT_GE(info.height(), lblInfo(1)->sizeHint().height());

    // Frames 1-3 make the left column and 4-6 the right one, top to bottom.
    EXPECT_EQ(frame(4)->y(), frame(1)->y());
    // The right edge of a frame is x + width - 1, so being greater than that means the right
    // column starts past the last pixel of the left one.
    EXPECT_GT(frame(4)->x(), frame(1)->x() + frame(1)->width() - 1);
    EXPECT_GT(frame(2)->y(), frame(1)->y());
    EXPECT_GT(frame(6)->y(), frame(5)->y());
}

TEST_F(DestinationsPageTest, pickingVoiceSetsNumberOnlyProcedureAndNamesItsService)
{
    cmbTelType(1)->setCurrentIndex(teltype::Voice);

    EXPECT_EQ(G_Settings.intTelType(1), teltype::Voice);
    // D9 is the string listed as 番号のみ in the configuration file, which is why the label can show
    // that name for it.
    EXPECT_EQ(G_Settings.strCenter(1), QStringLiteral("D9"));
    EXPECT_EQ(lblMailCenter(1)->text(), QStringLiteral("番号のみ"));
    EXPECT_TRUE(shown(txtTelNum(1)));
    EXPECT_TRUE(shown(cmdCenter(1)));
    EXPECT_TRUE(shown(lblMailCenter(1)));
    EXPECT_EQ(textColor(lblMailCenter(1)), normalText());
}

TEST_F(DestinationsPageTest, pickingVoiceWithoutANumberOnlyServiceShowsUserDefined)
{
    // Entry 2 changes from D9 to D9D8, so no service in the list has the string D9 any more.
    // Picking voice still stores D9, which shows that the string does not come from the list, and
    // the label falls back to the text for user-defined strings.
    SetEntryText(G_AnswerList, 2, QStringLiteral("D9D8"));
    cmbTelType(3)->setCurrentIndex(teltype::Voice);

    EXPECT_EQ(G_Settings.strCenter(3), QStringLiteral("D9"));
    EXPECT_EQ(lblMailCenter(3)->text(), QStringLiteral("(ユーザー設定)"));
}

// The procedure comes from the タダ電通報 line of the configuration file. The number stays editable,
// but there is no service to choose for this type, so both the button and the label naming the
// service disappear.
TEST_F(DestinationsPageTest, pickingRingAndHangUpSetsItsProcedureAndHidesTheServiceButton)
{
    cmbTelType(2)->setCurrentIndex(teltype::RingHangUp);

    EXPECT_EQ(G_Settings.intTelType(2), teltype::RingHangUp);
    EXPECT_EQ(G_Settings.strCenter(2), kTadaProc);
    EXPECT_TRUE(shown(txtTelNum(2)));
    EXPECT_FALSE(shown(cmdCenter(2)));
    EXPECT_FALSE(shown(lblMailCenter(2)));
}

// Taking the type away hides the controls and leaves their contents in the record, so that picking
// a type again does not cost the user the number.
TEST_F(DestinationsPageTest, pickingNotSetKeepsNumberAndProcedure)
{
    G_Settings.intTelType(4) = teltype::Voice;
    G_Settings.strTelNum(4) = QStringLiteral("0312345678");
    G_Settings.strCenter(4) = QStringLiteral("D5D0D8");
    showRecord();

    cmbTelType(4)->setCurrentIndex(teltype::Unused);

    EXPECT_EQ(G_Settings.intTelType(4), teltype::Unused);
    EXPECT_EQ(G_Settings.strTelNum(4), QStringLiteral("0312345678"));
    EXPECT_EQ(G_Settings.strCenter(4), QStringLiteral("D5D0D8"));
    EXPECT_FALSE(shown(txtTelNum(4)));
    EXPECT_FALSE(shown(cmdCenter(4)));
}

TEST_F(DestinationsPageTest, showingTheRecordChangesNothingInIt)
{
    G_Settings.intTelType(1) = teltype::Voice;
    G_Settings.strTelNum(1) = QStringLiteral("0311112222");
    G_Settings.strCenter(1) = QStringLiteral("D5D0D8");
    G_Settings.intTelType(2) = teltype::RingHangUp;
    // Deliberately not the procedure that picking this type would store. If showing the record ran
    // the same code as a pick by the user, D9 would be replaced by the タダ電通報 string and the
    // comparison below would fail.
    G_Settings.strCenter(2) = QStringLiteral("D9");
    G_Settings.blnMustCall(2) = true;
    G_Settings.intTelType(3) = teltype::ToneModem;
    G_Settings.strTelNum(3) = QStringLiteral("0120");
    G_Settings.strCenter(3) = QStringLiteral("D4");
    // A full copy, taken before the page sees the values; comparing whole records also catches
    // changes in fields this test does not mention.
    const DeviceSettings before = G_Settings;

    showRecord();

    EXPECT_TRUE(G_Settings == before);
    EXPECT_EQ(cmbTelType(1)->currentIndex(), teltype::Voice);
    EXPECT_EQ(txtTelNum(1)->text(), QStringLiteral("0311112222"));
    EXPECT_EQ(lblMailCenter(1)->text(), QStringLiteral("伝言ダイヤル"));
    EXPECT_TRUE(control<QRadioButton>("optMustCall", 2)->isChecked());
    EXPECT_TRUE(control<QRadioButton>("optAnyOne", 1)->isChecked());
}

namespace {

// One text to type and whether the page should accept it as a number; the label names the case
// when a check fails.
struct NumberCase
{
    const char *label;
    QString typed;
    bool valid;
};

class DestinationsPageNumber : public DestinationsPageTest, public ::testing::WithParamInterface<NumberCase>
{
};

} // namespace

// An invalid number is stored exactly as typed. The red label is the warning; the text is neither
// cut nor cleaned up.
TEST_P(DestinationsPageNumber, numberLabelTurnsRedForAnInvalidNumber)
{
    // Ring and hang up shows the number box without a service button, which is all that is needed
    // here.
    cmbTelType(5)->setCurrentIndex(teltype::RingHangUp);
    typeNumber(5, GetParam().typed);

    EXPECT_EQ(G_Settings.strTelNum(5), GetParam().typed) << GetParam().label;
    EXPECT_EQ(textColor(lblTelNum(5)), GetParam().valid ? normalText() : kRed) << GetParam().label;
}

// The first two cases sit on either side of the length limit: 24 symbols pass and one more does
// not. The others are short enough and fail for a character that is not a dial symbol. The
// full-width digit also takes the input method path of typeNumber.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationsPageNumber,
    ::testing::Values(NumberCase{"24 dial symbols", QStringLiteral("0123456789#*,0123456789#"), true},
                      NumberCase{"25 dial symbols", QStringLiteral("0123456789#*,0123456789#*"), false},
                      NumberCase{"hyphen", QStringLiteral("03-1234-5678"), false},
                      NumberCase{"blank", QStringLiteral("03 12345678"), false},
                      NumberCase{"full-width digit", QStringLiteral("031234567８"), false}));

TEST_F(DestinationsPageTest, emptyNumberIsRedAndTypingOneFixesIt)
{
    cmbTelType(1)->setCurrentIndex(teltype::Voice);
    EXPECT_EQ(textColor(lblTelNum(1)), kRed);
    // Guards the checks around it: on a platform whose normal text were red, they could not tell a
    // valid number from an invalid one.
    EXPECT_NE(normalText(), kRed);

    typeNumber(1, QStringLiteral("117"));
    EXPECT_EQ(textColor(lblTelNum(1)), normalText());
}

TEST_F(DestinationsPageTest, numberShownByTheProgramIsNotStoredButTypingIs)
{
    G_Settings.intTelType(1) = teltype::Voice;
    G_Settings.strTelNum(1) = QStringLiteral("0311112222");
    showRecord();

    // The program filling the box while not ready stores nothing.
    blnFormReady = false;
    // setText sends a change signal just as typing does, so it is the lowered flag that keeps 999
    // out of the record.
    txtTelNum(1)->setText(QStringLiteral("999"));
    EXPECT_EQ(G_Settings.strTelNum(1), QStringLiteral("0311112222"));

    blnFormReady = true;
    // The box still holds the 999 set above; without clearing it, the typed digits would join it
    // to make 999999.
    txtTelNum(1)->clear();
    typeNumber(1, QStringLiteral("999"));
    EXPECT_EQ(G_Settings.strTelNum(1), QStringLiteral("999"));
}

namespace {

// One destination type with the look expected of its frame: the caption colour and whether the
// number and the service can be seen.
struct CaptionCase
{
    const char *label;
    qint16 code;
    QColor caption; // invalid: the platform's grey text
    bool numberShown;
    bool serviceShown;
};

class DestinationsPageCaption : public DestinationsPageTest, public ::testing::WithParamInterface<CaptionCase>
{
};

} // namespace

TEST_P(DestinationsPageCaption, captionColourAndControlsFollowTheType)
{
    G_Settings.intTelType(2) = GetParam().code;
    G_Settings.strCenter(2) = QStringLiteral("D9");
    showRecord();

    // The grey of disabled text depends on the platform, so it is read from the page's palette
    // when the case leaves the colour invalid; the other types have fixed colours.
    const QColor expected = GetParam().caption.isValid()
                                ? GetParam().caption
                                : page->palette().color(QPalette::Disabled, QPalette::WindowText);
    EXPECT_EQ(frame(2)->captionColor(), expected) << GetParam().label;
    EXPECT_EQ(shown(txtTelNum(2)), GetParam().numberShown) << GetParam().label;
    EXPECT_EQ(shown(lblTelNum(2)), GetParam().numberShown) << GetParam().label;
    EXPECT_EQ(shown(cmdCenter(2)), GetParam().serviceShown) << GetParam().label;
    EXPECT_EQ(shown(control<QRadioButton>("optMustCall", 2)), GetParam().code != teltype::Unused);
}

// The number is shown for each type except "not set", the service for voice alone.
INSTANTIATE_TEST_SUITE_P(
    Types, DestinationsPageCaption,
    ::testing::Values(CaptionCase{"not set", teltype::Unused, QColor(), false, false},
                      CaptionCase{"voice", teltype::Voice, QColor(64, 64, 128), true, true},
                      CaptionCase{"ring", teltype::RingHangUp, QColor(64, 128, 64), true, false},
                      CaptionCase{"tone modem", teltype::ToneModem, QColor(128, 64, 64), true, false}));

TEST_F(DestinationsPageTest, mustCallMakesTheCaptionBoldAndAnyOneNormal)
{
    cmbTelType(6)->setCurrentIndex(teltype::Voice);
    // Shows that a newly picked type does not start out bold, so the bold caption below is the
    // effect of the click.
    ASSERT_FALSE(frame(6)->captionBold());

    QTest::mouseClick(control<QRadioButton>("optMustCall", 6), Qt::LeftButton);
    EXPECT_TRUE(G_Settings.blnMustCall(6));
    EXPECT_TRUE(frame(6)->captionBold());

    QTest::mouseClick(control<QRadioButton>("optAnyOne", 6), Qt::LeftButton);
    EXPECT_FALSE(G_Settings.blnMustCall(6));
    EXPECT_FALSE(frame(6)->captionBold());
}

// The must-call flag may be set on a destination without a type. It has no visible effect then,
// but it is kept, and the caption turns bold as soon as a type is picked, with no further click.
TEST_F(DestinationsPageTest, captionIsNeverBoldWithoutAType)
{
    G_Settings.blnMustCall(3) = true;
    showRecord();
    EXPECT_FALSE(frame(3)->captionBold());

    cmbTelType(3)->setCurrentIndex(teltype::RingHangUp);
    EXPECT_TRUE(frame(3)->captionBold());
}

// In Qt, a font or palette set on a widget passes to its children. The caption's bold weight and
// colour therefore must not be applied to the frame as a whole, or the box, the label and the
// buttons inside would take them on.
TEST_F(DestinationsPageTest, captionLookLeavesTheControlsInsideAlone)
{
    G_Settings.intTelType(1) = teltype::Voice;
    G_Settings.blnMustCall(1) = true;
    G_Settings.strTelNum(1) = QStringLiteral("0311112222");
    showRecord();
    ASSERT_TRUE(frame(1)->captionBold());

    EXPECT_FALSE(txtTelNum(1)->font().bold());
    EXPECT_FALSE(lblTelNum(1)->font().bold());
    EXPECT_FALSE(control<QRadioButton>("optMustCall", 1)->font().bold());
    EXPECT_EQ(textColor(lblTelNum(1)), normalText());
}

// Reads the drawn pixels, as captionColor and captionBold only tell what the frame was asked to
// do.
TEST_F(DestinationsPageTest, captionIsPaintedInItsColourAndWeight)
{
    G_Settings.intTelType(1) = teltype::Voice;
    showRecord();
    // One line of text from the top of the frame, which takes in the caption.
    const int band = frame(1)->fontMetrics().height();
    const auto captionPixels = [&] {
        const QImage image = frame(1)->grab().toImage();
        int count = 0;
        for (int y = 0; y < band; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The voice colour 64, 64, 128 has blue 64 above the other two, well past the
                // margin of 30. Greys have equal channels and are not counted, while edge pixels
                // blended with the background count as long as enough blue is left.
                if (c.blue() > c.red() + 30 && c.blue() > c.green() + 30)
                    ++count;
            }
        }
        return count;
    };

    const int normal = captionPixels();
    QTest::mouseClick(control<QRadioButton>("optMustCall", 1), Qt::LeftButton);
    ASSERT_TRUE(frame(1)->captionBold());
    const int bold = captionPixels();

    // The first check makes sure that the caption was found at all; a bold caption then has to
    // cover more pixels than the normal one.
    EXPECT_GT(normal, 0);
    EXPECT_GT(bold, normal);
}

// The number is empty here as well, but that is reported by lblTelNum. This test looks at the
// label of the service, which has a warning colour of its own.
TEST_F(DestinationsPageTest, voiceWithoutProcedureShowsTheServiceNameInRed)
{
    G_Settings.intTelType(1) = teltype::Voice;
    G_Settings.strCenter(1) = QString();
    showRecord();
    EXPECT_EQ(textColor(lblMailCenter(1)), kRed);
    EXPECT_EQ(lblMailCenter(1)->text(), QStringLiteral("(ユーザー設定)"));
}

namespace {

class DestinationsPageUnlisted : public DestinationsPageTest, public ::testing::WithParamInterface<qint16>
{
};

} // namespace

// Showing a code that has no list entry must not change it: the list stays without a selection and
// its placeholder names the type. Typing a number leaves code and procedure alone, and both are
// replaced once the user picks an entry.
TEST_P(DestinationsPageUnlisted, typeWithoutListEntryIsNamedAndKeptUntilTheUserPicksOne)
{
    const qint16 code = GetParam();
    G_Settings.intTelType(1) = code;
    G_Settings.strTelNum(1) = QStringLiteral("0120123456");
    G_Settings.strCenter(1) = QStringLiteral("D4D8");
    showRecord();

    // An index of -1 means no selection, the state in which a combo box shows its placeholder
    // text.
    EXPECT_EQ(cmbTelType(1)->currentIndex(), -1);
    EXPECT_EQ(cmbTelType(1)->placeholderText(), DestinationsPage::unlistedTypeText(code));
    EXPECT_EQ(G_Settings.intTelType(1), code);
    // It is a destination with a type: its number can be edited, and the hint moves on.
    EXPECT_EQ(destinationsShowingHint(), QList<int>{2});
    typeNumber(1, QStringLiteral("7"));
    EXPECT_EQ(G_Settings.strTelNum(1), QStringLiteral("01201234567"));
    EXPECT_EQ(G_Settings.intTelType(1), code);
    EXPECT_EQ(G_Settings.strCenter(1), QStringLiteral("D4D8"));

    cmbTelType(1)->setCurrentIndex(teltype::RingHangUp);
    EXPECT_EQ(G_Settings.intTelType(1), teltype::RingHangUp);
    EXPECT_EQ(G_Settings.strCenter(1), kTadaProc);
}

// 3 has a text of its own and 9 is named by its number. -1 is also the index for no selection, so
// it would reveal code that confuses the stored type with the list position.
INSTANTIATE_TEST_SUITE_P(Codes, DestinationsPageUnlisted,
                         ::testing::Values(qint16(3), qint16(9), qint16(-1)));

TEST_F(DestinationsPageTest, unlistedTypesHaveTheirOwnTexts)
{
    EXPECT_EQ(DestinationsPage::unlistedTypeText(3), QStringLiteral("文字通報（トーンモデム）"));
    EXPECT_TRUE(DestinationsPage::unlistedTypeText(9).contains(QLatin1Char('9')));
}

TEST_F(DestinationsPageTest, pickingATypeMovesFocusToTheNumberOnlyWhileThePageIsEnabled)
{
    cmbTelType(1)->setFocus();
    cmbTelType(1)->setCurrentIndex(teltype::Voice);
    // The page's focusWidget names the child that last asked for the focus within the page, so
    // this works without the window being active.
    EXPECT_EQ(page->focusWidget(), txtTelNum(1));

    // On a disabled page a change of type comes from the program, not from a user about to type a
    // number, so the focus should stay where it is.
    page->setEnabled(false);
    cmbTelType(2)->setCurrentIndex(teltype::Voice);
    EXPECT_NE(page->focusWidget(), txtTelNum(2));
}

TEST_F(DestinationsPageTest, editorPreselectsTheServiceAndOkTakesTheChosenString)
{
    G_Settings.intTelType(1) = teltype::Voice;
    G_Settings.strCenter(1) = QStringLiteral("D5D0D8");
    showRecord();

    useEditor(1, [](frmEditAnswer &editor) {
        auto *list = editorControl<QComboBox>(editor, "cmbCenter");
        EXPECT_EQ(list->currentText(), QStringLiteral("伝言ダイヤル"));
        // Row 2 is 番号のみ with the string D9, the entry loaded from the configuration file in SetUp.
        list->setCurrentIndex(2);
        QTest::mouseClick(editorControl<QPushButton>(editor, "cmdOK"), Qt::LeftButton);
    });

    EXPECT_EQ(G_Settings.strCenter(1), QStringLiteral("D9"));
    EXPECT_EQ(lblMailCenter(1)->text(), QStringLiteral("番号のみ"));
}

TEST_F(DestinationsPageTest, editorConfirmedWithAnUnlistedStringShowsUserDefined)
{
    G_Settings.intTelType(2) = teltype::Voice;
    G_Settings.strCenter(2) = QStringLiteral("D9");
    showRecord();
    ASSERT_EQ(lblMailCenter(2)->text(), QStringLiteral("番号のみ"));

    useEditor(2, [](frmEditAnswer &editor) {
        // Row 0 is picked so that the string can be edited by hand; D9 stays in the text box, as
        // the result below shows.
        editorControl<QComboBox>(editor, "cmbCenter")->setCurrentIndex(0);
        auto *text = editorControl<QPlainTextEdit>(editor, "txtCmd");
        text->setFocus();
        // Typed text goes in at the cursor. From the end, D1D8 after D9 gives D9D1D8, which no
        // listed service has, hence the user-defined label.
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral("D1D8"));
        QTest::mouseClick(editorControl<QPushButton>(editor, "cmdOK"), Qt::LeftButton);
    });

    EXPECT_EQ(G_Settings.strCenter(2), QStringLiteral("D9D1D8"));
    EXPECT_EQ(lblMailCenter(2)->text(), QStringLiteral("(ユーザー設定)"));
}

TEST_F(DestinationsPageTest, editorCancelledLeavesTheStringAndAsksTheWindowToShowTheRecord)
{
    G_Settings.intTelType(1) = teltype::Voice;
    G_Settings.strCenter(1) = QStringLiteral("D9D8");
    showRecord();
    bool showRecordRequested = false;
    // Stands in for the main window, which reloads the whole record on this request. Here it is
    // enough to note that the page made it.
    page->requestShowRecord = [&] { showRecordRequested = true; };

    useEditor(1, [](frmEditAnswer &editor) {
        auto *text = editorControl<QPlainTextEdit>(editor, "txtCmd");
        EXPECT_EQ(text->toPlainText(), QStringLiteral("D9D8"));
        // D9D8 belongs to no listed service, and the editor opens with its text free to edit.
        EXPECT_TRUE(text->isEnabled());
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("D0"));
        QTest::mouseClick(editorControl<QPushButton>(editor, "cmdCancel"), Qt::LeftButton);
    });

    EXPECT_EQ(G_Settings.strCenter(1), QStringLiteral("D9D8"));
    EXPECT_TRUE(showRecordRequested);
}
