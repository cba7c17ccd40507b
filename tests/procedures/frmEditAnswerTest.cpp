// The answering-service editor driven through its real controls.
#include "frmEditAnswer.h"

#include "Globals.h"
#include "PrintQString.h"
#include "ReferenceLists.h"
#include "TestFolder.h"
#include "TextFile.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// These become entries 1 and 2 of the list, after the user's own entry 0. The second has a
// procedure but no line in the description section.
const QString kDengon = QStringLiteral("伝言ダイヤル");
const QString kNoHelp = QStringLiteral("説明なしセンター");

// Each test writes a small DEFAULT.CFG, loads it into the global lists and opens the dialog on
// them. The lists outlive a test, so SetUp loads them anew each time and no test may rely on what
// another left there.
class frmEditAnswerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to exist before LoadAnswerLists() reads it, and a failed write stops the
        // test here instead of showing up later as odd list contents.
        ASSERT_TRUE(
            textfile::writeLines(folder.filePath(QStringLiteral("DEFAULT.CFG")),
                                 {QStringLiteral("[留守番情報Ｄ]"), kDengon + QStringLiteral("=D5D0D8"),
                                  kNoHelp + QStringLiteral("=D6D1D9"), QStringLiteral("[留守番説明Ｆ]"),
                                  kDengon + QStringLiteral("=伝言を残すサービス"),
                                  QStringLiteral("(ユーザー設定)=手順を自分で書きます")}));
        G_ModelType = model::FType;
        LoadAnswerLists();
    }

    // Opens the editor as the destinations page does for a destination with this string.
    void openFor(const QString &procedure)
    {
        // Entry 0 receives the string before the search. For a listed string the search must still
        // find the service, so D5D0D8 opens entry 1 although entry 0 now holds the same text; D9
        // matches no service and opens entry 0.
        SetEntryText(G_AnswerList, 0, procedure);
        dialog.Init(FindAnswerIndex(procedure));
    }

    // Controls are found by type and object name, so renaming one in the dialog breaks these
    // tests. A missing control is reported by name, and the null pointer is still returned.
    template <typename W> W *child(const char *name)
    {
        W *w = dialog.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QComboBox *cmbCenter() { return child<QComboBox>("cmbCenter"); }
    QPlainTextEdit *txtCmd() { return child<QPlainTextEdit>("txtCmd"); }
    QPushButton *cmdOK() { return child<QPushButton>("cmdOK"); }
    QLabel *lblInfo() { return child<QLabel>("lblInfo"); }
    QColor lblCmdColor() { return child<QLabel>("lblCmd")->palette().color(QPalette::WindowText); }
    QStringList steps()
    {
        QStringList out;
        QListWidget *list = child<QListWidget>("lstCommand");
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }

    // Keys for ASCII; other characters arrive committed by the input method, as a Japanese IME
    // delivers full-width characters.
    void typeText(const QString &text)
    {
        // Text goes in at the cursor. Tests that expect D9 followed by D0 to give D9D0 rely on
        // Init leaving the cursor at the end.
        txtCmd()->setFocus();
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(txtCmd(), QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(txtCmd(), &commit);
            }
        }
    }

    // Members are built before SetUp runs, so the dialog exists before the lists are loaded and
    // has to take its entries from them in Init. The folder is declared first and therefore
    // outlives the dialog.
    TestFolder folder;
    frmEditAnswer dialog;
};

} // namespace

TEST_F(frmEditAnswerTest, listedServicePreselectedReadOnlyAndReturnedByOk)
{
    dialog.show();
    openFor(QStringLiteral("D5D0D8"));

    EXPECT_EQ(cmbCenter()->currentText(), kDengon);
    // The user's own entry and the two services from the file.
    EXPECT_EQ(cmbCenter()->count(), 3);
    EXPECT_EQ(txtCmd()->toPlainText(), QStringLiteral("D5D0D8"));
    EXPECT_FALSE(txtCmd()->isEnabled());
    EXPECT_EQ(lblInfo()->text(), QStringLiteral("伝言を残すサービス"));
    EXPECT_EQ(steps(), (QStringList{QStringLiteral("ONLINEを待つ"), QStringLiteral("1秒待つ"),
                                    QStringLiteral("メッセージ送信")}));

    QTest::mouseClick(cmdOK(), Qt::LeftButton);
    EXPECT_TRUE(dialog.Result);
    EXPECT_EQ(dialog.UserCmdString, QStringLiteral("D5D0D8"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(frmEditAnswerTest, unlistedStringOpensAsEditableUserEntry)
{
    dialog.show();
    openFor(QStringLiteral("D9"));

    // The whole string has to match a service: D9 also ends the second service's D6D1D9, yet it
    // opens as the user's own entry.
    EXPECT_EQ(cmbCenter()->currentIndex(), 0);
    EXPECT_EQ(cmbCenter()->currentText(), QStringLiteral("(ユーザー設定)"));
    EXPECT_TRUE(txtCmd()->isEnabled());
    EXPECT_EQ(txtCmd()->toPlainText(), QStringLiteral("D9"));
    EXPECT_EQ(steps(), QStringList{QStringLiteral("通報先電話番号送信")});
    EXPECT_EQ(lblInfo()->text(), QStringLiteral("手順を自分で書きます"));
}

TEST_F(frmEditAnswerTest, fiftyOneCharactersDisableOkUntilOneIsDeleted)
{
    dialog.show();
    openFor(QString());
    // Taken while the string is still acceptable, to compare with after the correction.
    const QColor normal = lblCmdColor();
    // 5 times 10 digits and the # make 51 characters, one too many, though each of them is
    // allowed.
    typeText(QStringLiteral("0123456789").repeated(5) + QLatin1Char('#'));

    EXPECT_FALSE(cmdOK()->isEnabled());
    EXPECT_EQ(lblCmdColor(), QColor(255, 0, 0));

    QTest::keyClick(txtCmd(), Qt::Key_Backspace);
    // The list entry follows each edit at once, before OK is pressed.
    EXPECT_EQ(G_AnswerList.GetObject(0).toString().size(), 50);
    EXPECT_TRUE(cmdOK()->isEnabled());
    EXPECT_EQ(lblCmdColor(), normal);
    // If the normal colour were red itself, the comparisons above would prove nothing.
    EXPECT_NE(normal, QColor(255, 0, 0));
}

namespace {

struct RejectCase
{
    const char *label;
    QString typed;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one inherited from frmEditAnswerTest.
class frmEditAnswerRejects : public frmEditAnswerTest, public ::testing::WithParamInterface<RejectCase>
{
};

} // namespace

TEST_P(frmEditAnswerRejects, unacceptableCharacterDisablesOkAndTurnsLabelRed)
{
    dialog.show();
    openFor(QStringLiteral("D5"));
    typeText(GetParam().typed);

    EXPECT_FALSE(cmdOK()->isEnabled()) << GetParam().label;
    EXPECT_EQ(lblCmdColor(), QColor(255, 0, 0)) << GetParam().label;
    // Nothing is refused: the text stays as typed, and the reason stands next to the label.
    EXPECT_EQ(txtCmd()->toPlainText(), QStringLiteral("D5") + GetParam().typed);
    // Looked up directly with an ASSERT because the pointer is used right after, and a null one
    // must end the test.
    auto *problem = dialog.findChild<QLabel *>(QStringLiteral("lblCmdProblem"));
    ASSERT_NE(problem, nullptr);
    // Only the end is compared, since the beginning names the character and differs from case to
    // case.
    EXPECT_TRUE(problem->text().endsWith(
        QStringLiteral("は使用できません。使用できるのは半角の 0～9 * # , D E です。")))
        << problem->text().toStdString();
    EXPECT_TRUE(problem->isVisible());
}

// Each text is typed after D5, giving D5A, D5d8, D5０ and D5-. In the second case the 8 is fine and
// the d alone causes the refusal.
INSTANTIATE_TEST_SUITE_P(Cases, frmEditAnswerRejects,
                         ::testing::Values(RejectCase{"letter other than D and E", QStringLiteral("A")},
                                           RejectCase{"lower-case d", QStringLiteral("d8")},
                                           RejectCase{"full-width digit", QStringLiteral("０")},
                                           RejectCase{"hyphen", QStringLiteral("-")}));

// A procedure string is one line: Enter confirms instead of breaking it, and does nothing while
// the string is refused.
TEST_F(frmEditAnswerTest, enterInTheTextConfirmsAnAcceptableString)
{
    dialog.show();
    openFor(QStringLiteral("D5"));
    typeText(QStringLiteral("A"));
    // First Enter, while the A makes the string unacceptable: the dialog stays open and no line
    // break gets into the text.
    QTest::keyClick(txtCmd(), Qt::Key_Return);
    EXPECT_FALSE(dialog.Result);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(txtCmd()->toPlainText(), QStringLiteral("D5A"));

    QTest::keyClick(txtCmd(), Qt::Key_Backspace);
    // Deleting the A has to clear the reason as well, before the second Enter is accepted.
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("lblCmdProblem"))->text().isEmpty());
    QTest::keyClick(txtCmd(), Qt::Key_Return);
    EXPECT_TRUE(dialog.Result);
    EXPECT_EQ(dialog.UserCmdString, QStringLiteral("D5"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(frmEditAnswerTest, editedUserStringSurvivesSwitchingToAServiceAndBack)
{
    dialog.show();
    openFor(QStringLiteral("D9"));
    typeText(QStringLiteral("D0"));

    // A service shows its own string and locks the field. The typed D9D0 must stay in entry 0
    // meanwhile, or it could not come back below.
    cmbCenter()->setCurrentIndex(1);
    EXPECT_EQ(txtCmd()->toPlainText(), QStringLiteral("D5D0D8"));
    EXPECT_FALSE(txtCmd()->isEnabled());

    cmbCenter()->setCurrentIndex(0);
    EXPECT_EQ(txtCmd()->toPlainText(), QStringLiteral("D9D0"));
    EXPECT_TRUE(txtCmd()->isEnabled());
    EXPECT_EQ(steps(), (QStringList{QStringLiteral("通報先電話番号送信"), QStringLiteral("1秒待つ")}));
    // The service kept its own string.
    EXPECT_EQ(G_AnswerList.GetObject(1).toString(), QStringLiteral("D5D0D8"));
}

TEST_F(frmEditAnswerTest, cancelReturnsNothingButKeepsTheTypedStringInEntryZero)
{
    // A value set beforehand shows that Cancel leaves the result field alone; an empty one could
    // not be told from a cleared one.
    dialog.UserCmdString = QStringLiteral("earlier");
    dialog.show();
    openFor(QStringLiteral("D9"));
    typeText(QStringLiteral("D8"));

    QTest::mouseClick(child<QPushButton>("cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog.Result);
    EXPECT_EQ(dialog.UserCmdString, QStringLiteral("earlier"));
    // Typing writes straight into entry 0, and Cancel does not undo that.
    EXPECT_EQ(G_AnswerList.GetObject(0).toString(), QStringLiteral("D9D8"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(frmEditAnswerTest, escapeCancels)
{
    dialog.show();
    openFor(QStringLiteral("D9"));
    // Sent to the dialog itself rather than to the text field, so it tests the dialog's own
    // handling of Escape.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.Result);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(frmEditAnswerTest, emptyUserStringIsAcceptedAndReturned)
{
    dialog.show();
    openFor(QStringLiteral("D9"));
    txtCmd()->selectAll();
    QTest::keyClick(txtCmd(), Qt::Key_Delete);

    // A disabled button ignores the click, and the checks after it would then fail without showing
    // why.
    ASSERT_TRUE(cmdOK()->isEnabled());
    QTest::mouseClick(cmdOK(), Qt::LeftButton);
    EXPECT_TRUE(dialog.Result);
    EXPECT_EQ(dialog.UserCmdString, QString());
}

TEST_F(frmEditAnswerTest, serviceWithoutDescriptionShowsEmptyInfo)
{
    dialog.show();
    // Starts on a service that has a description, so the empty text afterwards proves that the old
    // one was cleared and not merely never set.
    openFor(QStringLiteral("D5D0D8"));
    ASSERT_FALSE(lblInfo()->text().isEmpty());

    cmbCenter()->setCurrentIndex(2);
    EXPECT_EQ(lblInfo()->text(), QString());
    EXPECT_EQ(steps(), (QStringList{QStringLiteral("RINGを待つ"), QStringLiteral("5秒待つ"),
                                    QStringLiteral("通報先電話番号送信")}));
}

TEST_F(frmEditAnswerTest, initStartsOverAfterAnEarlierOk)
{
    dialog.show();
    openFor(QStringLiteral("D5D0D8"));
    QTest::mouseClick(cmdOK(), Qt::LeftButton);
    ASSERT_TRUE(dialog.Result);

    // The same dialog object is used again: Result must go back to false, and the box must be
    // refilled rather than added to, which would give 6 entries instead of 3.
    openFor(QStringLiteral("D6D1D9"));
    EXPECT_FALSE(dialog.Result);
    EXPECT_EQ(cmbCenter()->count(), 3);
    EXPECT_EQ(cmbCenter()->currentText(), kNoHelp);
}

TEST_F(frmEditAnswerTest, emptyServiceListOffersNothingToConfirm)
{
    // Even entry 0 is gone, so openFor(), which writes to it, is not used, and Init gets an index
    // with no entry behind it. The next test's SetUp loads the list again.
    G_AnswerList = CStringList();
    dialog.show();
    dialog.Init(0);

    EXPECT_EQ(cmbCenter()->count(), 0);
    EXPECT_FALSE(cmdOK()->isEnabled());
    EXPECT_FALSE(txtCmd()->isEnabled());
}
