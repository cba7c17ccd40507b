// Qt's dialogs in Japanese and the choice of a user-interface font with Japanese glyphs.
#include "DesktopLocale.h"
#include "NamedCase.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// One call to JapaneseUiFamily and its answer. The expected family equals the current one in two
// situations: the current font already has Japanese, or the list of Japanese families is empty and
// there is nothing to change to.
struct FamilyCase
{
    const char *name;
    QString current;
    bool currentHasJapanese;
    QStringList japaneseFamilies;
    QString expected;
};

class JapaneseUiFamilyTest : public ::testing::TestWithParam<FamilyCase>
{
};

TEST_P(JapaneseUiFamilyTest, ChoosesFamily)
{
    const FamilyCase &c = GetParam();
    EXPECT_EQ(desktop::JapaneseUiFamily(c.current, c.currentHasJapanese, c.japaneseFamilies), c.expected);
}

// The order of the lists carries the test. In NotoPreferredOverFirstListed the wanted family
// stands last, so taking the first entry gives "Droid Sans Fallback", and taking the first Noto
// name gives "Noto Sans CJK SC"; both fail. "VL Gothic" likewise wins from second place, and the
// fallback font is accepted when it is the sole entry.
INSTANTIATE_TEST_SUITE_P(
    Families, JapaneseUiFamilyTest,
    ::testing::Values(
        FamilyCase{
            "DesktopFontHasJapanese", "IPAGothic", true, {"Noto Sans CJK JP", "IPAGothic"}, "IPAGothic"},
        FamilyCase{"NotoPreferredOverFirstListed",
                   "DejaVu Sans",
                   false,
                   {"Droid Sans Fallback", "Noto Sans CJK SC", "Noto Sans CJK JP"},
                   "Noto Sans CJK JP"},
        FamilyCase{"OtherJapaneseFamilyWhenNoNoto",
                   "DejaVu Sans",
                   false,
                   {"Droid Sans Fallback", "VL Gothic"},
                   "VL Gothic"},
        FamilyCase{
            "AnyFamilyWithJapanese", "DejaVu Sans", false, {"Droid Sans Fallback"}, "Droid Sans Fallback"},
        FamilyCase{"NoJapaneseFontInstalled", "DejaVu Sans", false, {}, "DejaVu Sans"}),
    named::CaseName());

// The installed fonts: a desktop font without Japanese is replaced, its size kept.
TEST(UseJapaneseUiFontTest, ReplacesFontWithoutJapanese)
{
    // Requiring Latin as well keeps symbol fonts, which also lack Japanese, from being picked as
    // the desktop font.
    QString latinOnly;
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese) &&
            QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin)) {
            latinOnly = family;
            break;
        }
    }
    if (latinOnly.isEmpty() || QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        GTEST_SKIP() << "needs a font without Japanese and one with it";

    // The application font is shared by every test in the process, so the result is copied into
    // "now" and the saved font put back before anything is checked.
    const QFont saved = QApplication::font();
    QFont desktopFont(latinOnly, 11);
    QApplication::setFont(desktopFont);

    const QString family = desktop::UseJapaneseUiFont();
    const QFont now = QApplication::font();
    QApplication::setFont(saved);

    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
        << family.toStdString();
    // QFontInfo names the family the font system really matched, while QFont would only repeat the
    // family that was asked for.
    EXPECT_TRUE(QFontDatabase::writingSystems(QFontInfo(now).family()).contains(QFontDatabase::Japanese))
        << QFontInfo(now).family().toStdString();
    EXPECT_EQ(now.pointSize(), 11);
    if (QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP"))) {
        EXPECT_EQ(family, QStringLiteral("Noto Sans CJK JP"));
    }
}

// Translators stay installed on the application object after a test ends, so each test here
// removes them; otherwise the next one would start with Japanese dialogs.
class QtJapaneseTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Only translators that are children of qApp are found. The returned list is separate from
        // the child list, so deleting a child does not upset the loop.
        for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

// Qt's own file dialog and input box show Japanese once the system's translations are loaded.
TEST_F(QtJapaneseTest, StandardDialogsSpeakJapanese)
{
    ASSERT_TRUE(desktop::InstallQtJapanese(qApp))
        << "Qt's Japanese translations are missing (qt6-translations-l10n)";

    QFileDialog files(nullptr, QStringLiteral("開く"));
    // A native dialog has no Qt labels or button box, and the lookups by object name below would
    // return null.
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    auto *fileName = files.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(lookIn, nullptr);
    ASSERT_NE(fileName, nullptr);
    // The labels need only differ from Qt's English source text, so a reworded translation still
    // passes; the Cancel button is held to its exact text.
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    EXPECT_NE(fileName->text(), QStringLiteral("File &name:"));
    auto *buttons = files.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    const QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));

    QInputDialog input;
    // QInputDialog creates its child widgets when it is first shown, so the button box cannot be
    // found before this.
    input.show();
    auto *inputButtons = input.findChild<QDialogButtonBox *>();
    ASSERT_NE(inputButtons, nullptr);
    EXPECT_EQ(inputButtons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    input.hide();
}

TEST_F(QtJapaneseTest, MissingTranslationsLeaveDialogsAsTheyAre)
{
    EXPECT_FALSE(desktop::InstallQtJapanese(qApp, QStringLiteral("/nonexistent")));
    EXPECT_TRUE(qApp->findChildren<QTranslator *>().isEmpty());
}

} // namespace

// The icon comes from the program itself: the same installed or run from the build folder.
TEST(ProgramIconTest, hasEverySizeTheDesktopDrawsFromTheProgramsOwnResources)
{
    const QIcon icon = desktop::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // QIcon scales pictures down but not up: with a 256 picture alone, pixmap(16) would still
        // measure 16 by 16. The list of available sizes proves that each size has its own picture.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size)) << size;
    }
}
