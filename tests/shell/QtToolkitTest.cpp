// The Qt toolkit of the windows, with its boxes answered as the user would while they are up.
#include "NamedCase.h"
#include "QtToolkit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// What the pointer and the box looked like while the box was up; the box is then closed.
struct SeenWhileUp
{
    std::optional<Qt::CursorShape> pointer;
    QWidget *box = nullptr;
    Qt::TextFormat format = Qt::AutoText;
    QString labelText;
};

void closeWhenUp(SeenWhileUp &seen)
{
    QTimer::singleShot(0, [&seen] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        seen.box = box;
        if (const QCursor *cursor = QApplication::overrideCursor())
            seen.pointer = cursor->shape();
        if (auto *message = qobject_cast<QMessageBox *>(box)) {
            seen.format = message->textFormat();
            if (auto *label = message->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                seen.labelText = label->text();
        }
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject();
    });
}

class QtToolkitTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    QtToolkit kit;
};

struct BoxCase
{
    const char *name;
    std::function<void(QtToolkit &)> show;
};

class WhileABoxIsUp : public QtToolkitTest, public ::testing::WithParamInterface<BoxCase>
{
};

// A question, a report or a dialog asks for the user: the busy pointer would say the opposite.
TEST_P(WhileABoxIsUp, thePointerIsTheNormalOneAndTheWaitPointerComesBack)
{
    kit.setWaitCursor(true);
    SeenWhileUp seen;
    closeWhenUp(seen);
    GetParam().show(kit);

    ASSERT_NE(seen.box, nullptr);
    ASSERT_TRUE(seen.pointer.has_value());
    EXPECT_EQ(*seen.pointer, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    kit.setWaitCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, WhileABoxIsUp,
    ::testing::Values(BoxCase{"messageBox",
                              [](QtToolkit &kit) {
                                  kit.messageBox(QStringLiteral("上書きしますか？"), QStringLiteral("設定ファイルの保存"),
                                                 MsgButtons::YesNo, MsgIcon::Question);
                              }},
                      BoxCase{"inputBox", [](QtToolkit &kit) { kit.inputBox(QStringLiteral("番号"), QStringLiteral("追加")); }},
                      BoxCase{"fileDialog",
                              [](QtToolkit &kit) {
                                  FileDialogRequest request;
                                  request.title = QStringLiteral("ﾌｧｲﾙを開く");
                                  request.filter = QStringLiteral("設定ファイル (*.INI)");
                                  kit.fileDialog(request);
                              }}),
    named::CaseName());

TEST_F(QtToolkitTest, withoutTheWaitPointerABoxLeavesThePointerAlone)
{
    SeenWhileUp seen;
    closeWhenUp(seen);
    kit.messageBox(QStringLiteral("text"), QStringLiteral("title"), MsgButtons::Ok, MsgIcon::None);
    ASSERT_NE(seen.box, nullptr);
    EXPECT_FALSE(seen.pointer.has_value());
}

// A file name may hold anything, tags included: the box shows it as it is.
TEST_F(QtToolkitTest, messageBoxesShowTheirTextAsPlainText)
{
    SeenWhileUp seen;
    closeWhenUp(seen);
    kit.messageBox(QStringLiteral("/tmp/<b>site</b>.INI\r\nは開けませんでした"), QStringLiteral("CV7F設定"),
                   MsgButtons::Ok, MsgIcon::Exclamation);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.labelText, QStringLiteral("/tmp/<b>site</b>.INI\nは開けませんでした"));
}

} // namespace
