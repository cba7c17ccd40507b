// Byte spacing of a 9600-baud line, on a made-up clock.
#include "BytePacer.h"

#include <gtest/gtest.h>

using sim::BytePacer;

namespace {
constexpr qint64 T = BytePacer::LineNsPerByte;
}

TEST(BytePacer, lineSpeed_isTenBitsAt9600Baud)
{
    // Ten bits a byte are a start bit, eight data bits and a stop bit: 10 / 9600 s is about
    // 1041666.67 ns. The constant is a whole number, hence the tolerance of 1 ns.
    EXPECT_NEAR(double(T), 1e9 * 10 / 9600, 1.0);
}

TEST(BytePacer, bytes_comeOutOneByteTimeApartInOrder)
{
    BytePacer pacer;
    // Queued at 1000, the four bytes are due at 1000 + T, + 2T, + 3T and + 4T. The tick at 3.5 T
    // therefore brings b and c together and leaves d.
    pacer.enqueue("abcd", 1000);
    EXPECT_EQ(pacer.nextDueNs(), 1000 + T);
    EXPECT_TRUE(pacer.takeDue(1000 + T - 1).isEmpty()) << "a byte is not there before its last bit";
    EXPECT_EQ(pacer.takeDue(1000 + T), QByteArray("a"));
    EXPECT_EQ(pacer.takeDue(1000 + 3 * T + T / 2), QByteArray("bc")) << "a late tick catches up";
    EXPECT_EQ(pacer.nextDueNs(), 1000 + 4 * T);
    EXPECT_EQ(pacer.takeDue(1000 + 100 * T), QByteArray("d"));
    EXPECT_TRUE(pacer.isEmpty());
    EXPECT_FALSE(pacer.nextDueNs());
}

TEST(BytePacer, bytesQueuedBehindABusyLine_waitForIt)
{
    BytePacer pacer;
    pacer.enqueue("ab", 0);
    EXPECT_EQ(pacer.takeDue(T), QByteArray("a"));
    // b holds the line until 2T, so c, though queued at T + 10, is due at 3T and not at 2T + 10.
    pacer.enqueue("c", T + 10);
    EXPECT_EQ(pacer.nextDueNs(), 2 * T) << "still behind b";
    EXPECT_EQ(pacer.takeDue(3 * T), QByteArray("bc"));
}

TEST(BytePacer, bytesAfterAnIdleGap_startWhenQueued)
{
    BytePacer pacer;
    pacer.enqueue("a", 0);
    EXPECT_EQ(pacer.takeDue(T), QByteArray("a"));
    // The line was free; a late catch-up tick must not let the next byte arrive early.
    pacer.enqueue("b", 5 * T);
    EXPECT_EQ(pacer.nextDueNs(), 6 * T);
    // Queued at the same moment as b, c still waits its turn until 7T, so the tick at 6T hands out
    // b alone.
    pacer.enqueue("c", 5 * T);
    EXPECT_EQ(pacer.takeDue(6 * T), QByteArray("b"));
}

TEST(BytePacer, finishedBurst_leavesTheLineBusyUntilItsLastByteIsOut)
{
    BytePacer pacer;
    pacer.enqueue("ab", 0);
    EXPECT_EQ(pacer.takeDue(2 * T), QByteArray("ab"));
    pacer.enqueue("c", 2 * T);
    EXPECT_EQ(pacer.nextDueNs(), 3 * T);
}

TEST(BytePacer, clear_dropsWhatWasNotSent)
{
    BytePacer pacer;
    pacer.enqueue("abc", 0);
    pacer.clear();
    EXPECT_TRUE(pacer.isEmpty());
    EXPECT_TRUE(pacer.takeDue(10 * T).isEmpty());
    // The dropped bytes would have ended at 3T; d, queued long after, starts at once.
    pacer.enqueue("d", 20 * T);
    EXPECT_EQ(pacer.nextDueNs(), 21 * T);
}
