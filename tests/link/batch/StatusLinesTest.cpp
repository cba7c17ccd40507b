// What a send's status lines make of a device's row.
#include "StatusLines.h"

#include <gtest/gtest.h>

namespace {

// The lines come from the same functions that a send writes them with, so writer and reader are
// checked as a pair.
TEST(StatusLines, aSendsLinesBecomeTheRowsResult)
{
    using namespace statuslines;
    struct Case
    {
        QStringList lines;
        QString result;
    };
    // The true in resultLine() marks a device left half written, which adds the note in brackets.
    // In "a\tb\r\nc" the tab and the CR LF each become one space, because a tab divides fields and
    // a line end divides lines. The last case never gets a result line and therefore counts as
    // failed.
    const QList<Case> cases{
        {{progressLine(100), blocksLine(3), versionLine(QStringLiteral("1.23")),
          resultLine(Outcome::Written, false, QString())},
         QStringLiteral("書き込み完了")},
        {{resultLine(Outcome::Unchanged, false, QString())}, QStringLiteral("変更なし")},
        {{stateLine(QStringLiteral("本体との接続が切れました。")),
          resultLine(Outcome::Failed, true, QStringLiteral("本体との接続が切れました。"))},
         QStringLiteral("失敗：本体との接続が切れました。（本体の設定は書き込み途中です）")},
        {{resultLine(Outcome::Failed, false, QStringLiteral("a\tb\r\nc"))}, QStringLiteral("失敗：a b c")},
        {{resultLine(Outcome::Cancelled, false, QString())}, QStringLiteral("失敗：転送を中止しました。")},
        {{progressLine(40)}, QStringLiteral("失敗：設定内容の転送に失敗しました。")},
    };
    for (const Case &c : cases) {
        DeviceStatus status;
        for (const QString &line : c.lines)
            EXPECT_TRUE(apply(line, status)) << line.toStdString();
        EXPECT_EQ(resultText(status), c.result) << c.lines.join(QLatin1Char('|')).toStdString();
        // The parts must join to the same text. A note is there only for a half-written device,
        // and the cause is empty only after a written or unchanged end.
        const ResultParts parts = resultParts(status);
        EXPECT_EQ(parts.head + parts.cause + parts.note, c.result);
        EXPECT_EQ(parts.note.isEmpty(), !status.incomplete);
        EXPECT_EQ(parts.cause.isEmpty(), status.finished && status.outcome != Outcome::Failed &&
                                             status.outcome != Outcome::Cancelled);
    }
    // Ordinary output is refused, while status lines add up in one status.
    DeviceStatus status;
    EXPECT_FALSE(apply(QStringLiteral("日時：2026/12/16 10:00"), status));
    EXPECT_TRUE(apply(blocksLine(7), status));
    EXPECT_TRUE(apply(backupLine(QStringLiteral("/b/x.ini")), status));
    EXPECT_EQ(status.blocksWritten, 7);
    EXPECT_EQ(status.backup, QStringLiteral("/b/x.ini"));
}

} // namespace
