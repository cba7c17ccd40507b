/*
 * Tests the diagnostics window against the global state it displays: the settings in G_Settings,
 * the steps recorded through G_viewComuniStatus and the voice lengths set with SetVoiceLength. The
 * fixture builds one window per test from default settings; a test then changes that state, clicks
 * a button or sends an event, and reads the widgets back. The state outlives any single window, so
 * it is reset before and after each test. ScriptedToolkit stands in for the message boxes and the
 * available screen area, which lets a test choose a screen or react to a box.
 */
#include "frmDontShow.h"
#include "ComuniStatus.h"
#include "DeviceSettings.h"
#include "ScreenFit.h"
#include "ScriptedToolkit.h"
#include "SettingsDump.h"
#include "TestFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

class frmDontShowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset and defaults come before the window, because a new window already shows the
        // recorded steps and a dump of G_Settings; built first, it would show what an earlier test
        // left.
        ResetDiagnostics();
        SetDefaultSettings(G_Settings, 6);
        window = std::make_unique<frmDontShow>();
    }
    void TearDown() override
    {
        // The window is destroyed while the toolkit and the folder still exist, and before the
        // shared record is cleared, so the reset finds no window of this test.
        window.reset();
        ResetDiagnostics();
    }

    template <typename T> T *control(const char *name) const
    {
        // findChild matches both type and object name and gives null when either differs, so a
        // renamed control shows up here and not as a build error.
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    TestFolder folder;
    ScriptedToolkit kit;
    std::unique_ptr<frmDontShow> window;
};

TEST_F(frmDontShowTest, loadsHiddenWithItsControlsAndTheSettingsDump)
{
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(DiagnosticsWindow(), window.get());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("非表示用フォーム"));
    const std::array<std::pair<const char *, QString>, 4> labels = {{
        {"Label1", QStringLiteral("送信コード")},
        {"Label3", QStringLiteral("通信プロセス")},
        {"Label5", QStringLiteral("記録済みのログ")},
        {"Label2", QStringLiteral("録音音声")},
    }};
    for (const auto &[name, caption] : labels) {
        QLabel *label = control<QLabel>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), caption);
    }
    for (const char *name : {"txtSendValue", "txtComuniStatus", "txtLog"})
        EXPECT_NE(control<QPlainTextEdit>(name), nullptr) << name;
    EXPECT_NE(control<QWidget>("Picture1"), nullptr);
    EXPECT_EQ(control<QPushButton>("cmdDelComuniMemo")->text(), QStringLiteral("通信ログ削除"));
    EXPECT_EQ(control<QPushButton>("cmdClose")->text(), QStringLiteral("閉じる"));

    // The dump separates lines with CR LF while toPlainText() returns bare LF, so the line ends
    // are converted first. replace() changes the string in place, hence the non-const variable.
    QString dump = CurrentSettingsDump();
    EXPECT_EQ(window->txtSendValue->toPlainText(),
              dump.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(window->txtLog->toPlainText().isEmpty());
}

TEST_F(frmDontShowTest, showsEachStepAndItsButtonDeletesTheLog)
{
    G_viewComuniStatus(QStringLiteral("送信"), QStringLiteral("V"));
    G_viewComuniStatus(QStringLiteral("受信"), QStringLiteral("123"));
    EXPECT_EQ(window->txtComuniStatus->toPlainText(), QStringLiteral("送信：V\n受信：123\n"));
    // The log file must exist before the click; otherwise its absence afterwards would prove
    // nothing about the button.
    ASSERT_TRUE(QFileInfo::exists(TransferLogPath()));

    QTest::mouseClick(window->cmdDelComuniMemo, Qt::LeftButton);
    EXPECT_TRUE(window->txtComuniStatus->toPlainText().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TransferLogPath()));
}

TEST_F(frmDontShowTest, aWindowMadeLaterShowsTheStepsSoFar)
{
    // This step is recorded while no window exists. The second window can show it only if the text
    // is kept outside the window and read on construction.
    window.reset();
    G_viewComuniStatus(QStringLiteral("日時"), QStringLiteral("2026/12/15 09:05"));
    window = std::make_unique<frmDontShow>();
    EXPECT_EQ(window->txtComuniStatus->toPlainText(), QStringLiteral("日時：2026/12/15 09:05\n"));
}

TEST_F(frmDontShowTest, closeHidesTheWindowAndKeepsItsTexts)
{
    ShowDiagnosticsWindow(nullptr);
    ASSERT_TRUE(window->isVisible());
    G_viewComuniStatus(QStringLiteral("照合"), QStringLiteral("正常"));
    QTest::mouseClick(window->cmdClose, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->txtComuniStatus->toPlainText(), QStringLiteral("照合：正常\n"));
}

// A 1920×1080 laptop screen at 200 %: the window gives up some of its text boxes' size so that it
// and its buttons stay on the screen. A screen that holds it leaves its designed size.
TEST_F(frmDontShowTest, opensWithinAScaledScreenWithItsButtonsOnIt)
{
    // Taken before the first showing, since ShowDiagnosticsWindow may shrink the window to fit. At
    // 200 % the 1080 rows become 540, of which 516 are available here.
    const QSize designed = window->size();
    const QRect screen(0, 0, 960, 516);
    ASSERT_GT(designed.grownBy(screenfit::FrameMargins(window.get())).height(), screen.height())
        << "the window would fit the screen anyway";
    kit.setAvailableScreenArea(screen);
    ShowDiagnosticsWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // pos() is the corner of the outer frame but size() leaves the frame out, so the margins are
    // added to the size alone to get the whole outer rectangle.
    const QRect frame(window->pos(), window->size().grownBy(screenfit::FrameMargins(window.get())));
    EXPECT_TRUE(screen.contains(frame));
    for (QPushButton *button : {window->cmdClose, window->cmdDelComuniMemo})
        EXPECT_TRUE(window->rect().contains(QRect(button->mapTo(window.get(), QPoint()), button->size())));
    // Shrinking has a floor: the text box has to stay at least 80 high and may not give up all its
    // height for the buttons.
    EXPECT_GE(window->txtSendValue->height(), 80);
}

TEST_F(frmDontShowTest, keepsItsDesignedSizeOnAScreenThatHoldsIt)
{
    const QSize designed = window->size();
    kit.setAvailableScreenArea(QRect(0, 0, 1366, 738));
    ShowDiagnosticsWindow(nullptr);
    EXPECT_EQ(window->size(), designed);
}

TEST_F(frmDontShowTest, escapeHidesTheWindowWhicheverBoxHasTheFocus)
{
    for (QPlainTextEdit *box : {window->txtSendValue, window->txtComuniStatus, window->txtLog}) {
        // Shown anew on each pass, because Escape has hidden the window on the pass before. The
        // box can take the focus only once the window is active.
        ShowDiagnosticsWindow(nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << box->objectName().toStdString();
    }
}

TEST_F(frmDontShowTest, everyActivationDumpsTheCurrentSettingsAgain)
{
    G_Settings.intRedial = 0x2A;
    // Changing the setting alone leaves the old dump in place; 0x2A appears as the hexadecimal
    // text 2A only after the activation event below.
    EXPECT_FALSE(window->txtSendValue->toPlainText().contains(QStringLiteral("リダイヤル数:2A")));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_TRUE(window->txtSendValue->toPlainText().contains(QStringLiteral("リダイヤル数:2A")));
}

// Each warning box of a failed build deactivates the window, and closing it activates the window
// again: the box must not come back for the same record, or the program can never be closed.
TEST_F(frmDontShowTest, aRecordThatCannotBeBuiltIsReportedOncePerRecordState)
{
    QEvent activate(QEvent::WindowActivate);
    int reports = 0;
    // The hook runs inside the activation that raised the box, so its event re-enters the handler
    // before the outer call returns. The failed record must therefore be remembered before the box
    // is shown, not after it.
    kit.onMessageBox = [&](const ShownBox &) {
        // As the window manager would, once the box is gone; bounded so a loop ends the test.
        if (++reports < 10)
            QApplication::sendEvent(window.get(), &activate);
    };
    G_Settings.intTelType(1) = 16; // a report type no image can hold

    window->show();
    QApplication::sendEvent(window.get(), &activate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(kit.boxes().size(), 1);

    // A changed record is built again; still failing, it is reported once more.
    G_Settings.intTelType(2) = 17;
    // Only the second entry differs from the record already reported, yet that makes it a new
    // state: reports goes from 1 to 2, and the activation nested in the hook adds none.
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_EQ(reports, 2);

    // Mended, the dump shows it without a box.
    G_Settings.intTelType(1) = 1;
    G_Settings.intTelType(2) = 0;
    // A visible marker: finding 2A in the dump proves that the text was rebuilt, not left over
    // from before the failures.
    G_Settings.intRedial = 0x2A;
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(window->txtSendValue->toPlainText().contains(QStringLiteral("リダイヤル数:2A")));
    window->close();
    EXPECT_FALSE(window->isVisible());
}

// The dump mixes full-width labels with half-width colons and digits: in a font whose half-width
// characters take half a full-width one, its columns line up.
TEST_F(frmDontShowTest, theTextBoxesUseAFixedWidthFont)
{
    for (const char *name : {"txtSendValue", "txtComuniStatus", "txtLog"}) {
        const QFontMetrics metrics(control<QPlainTextEdit>(name)->font());
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("1")),
                  metrics.horizontalAdvance(QStringLiteral(":")))
            << name;
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("設")),
                  2 * metrics.horizontalAdvance(QStringLiteral("1")))
            << name;
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("　")),
                  metrics.horizontalAdvance(QStringLiteral("：")))
            << name;
    }
}

TEST_F(frmDontShowTest, theVoiceGraphDrawsEachSlotsShareOfTheHeight)
{
    // A slot's end is a 16-bit number, its high byte at 0xE0 + slot and its low byte at 0xF0 +
    // slot. The graph draws the end minus the slot's start.
    std::array<quint8, 4097> image{};
    // Slot 0 holds 152 bytes (half the scale), slot 1 nothing, slot 15 the full 304.
    image[0xF0] = 152;
    // 320 is 1 × 256 + 64, so the two bytes are 1 and 64. The end equals the start of slot 1,
    // which makes its length zero.
    image[0xE1] = 320 >> 8;
    image[0xF1] = 320 & 0xFF;
    // Slot 15 starts at 7104, so its end is 7408 = 28 × 256 + 240, stored as the bytes 28 and 240.
    const int end15 = 7104 + 304;
    image[0xEF] = static_cast<quint8>(end15 >> 8);
    image[0xFF] = static_cast<quint8>(end15 & 0xFF);
    SetVoiceLength(image);

    QWidget *graph = window->Picture1;
    // grab() renders the widget even though the window was never shown.
    const QImage picture = graph->grab().toImage();
    const int h = graph->height();
    const int slot = graph->width() / 16;
    auto black = [&](int x, int y) { return picture.pixelColor(x, y) == QColor(Qt::black); };
    // Samples are taken in the middle of a slot's column. Slot 0 is 152 / 304, so it is black just
    // below half height and not just above; the two pixels either way absorb rounding.
    EXPECT_TRUE(black(slot / 2, h - 2));
    EXPECT_TRUE(black(slot / 2, h / 2 + 2));
    EXPECT_FALSE(black(slot / 2, h / 2 - 2));
    EXPECT_FALSE(black(slot + slot / 2, h - 2));
    EXPECT_TRUE(black(15 * slot + slot / 2, 1));
}

} // namespace
