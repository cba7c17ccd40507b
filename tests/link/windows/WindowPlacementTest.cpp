// Where a tool window opens beside its owner and how its table's columns share a width, on plain
// rectangles.
#include "WindowPlacement.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// One sharing problem: the three lists run side by side, one entry per column, and the width is
// what those columns have to share.
struct SectionsCase
{
    const char *name;
    QList<int> preferred;
    QList<int> minimum;
    int width;
    QList<int> expected;
};

class FitSections : public ::testing::TestWithParam<SectionsCase>
{
};

// The exact result is checked first, then two rules that hold whatever the numbers: no column
// falls below its minimum, and the sum stays within the width unless the minimums alone exceed it.
TEST_P(FitSections, shareTheWidthAboveTheirMinimums)
{
    const SectionsCase &c = GetParam();
    const QList<int> widths = placement::fitSections(c.preferred, c.minimum, c.width);
    EXPECT_EQ(widths, c.expected);
    // The loop below indexes both lists with one counter, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(widths.size(), c.minimum.size());
    for (qsizetype i = 0; i < widths.size(); ++i)
        EXPECT_GE(widths[i], c.minimum[i]) << i;
    const int sum = std::accumulate(widths.begin(), widths.end(), 0);
    const int least = std::accumulate(c.minimum.begin(), c.minimum.end(), 0);
    // With 120 to share and minimums of 40, 50 and 60, the limit is 150, not 120: the minimums win
    // over the width.
    EXPECT_LE(sum, std::max(c.width, least));
}

// In halfTheSpare, 265 less 150 leaves 115 of the 230 wanted, so the columns get 40+20, 50+75 and
// 60+20. In roundingGoesToTheFirst, a third of 100 is 33, and the one left over makes the first
// column 34.
INSTANTIATE_TEST_SUITE_P(
    Widths, FitSections,
    ::testing::Values(SectionsCase{"roomForAll", {80, 200, 100}, {40, 50, 60}, 500, {80, 200, 100}},
                      SectionsCase{"preferredBelowMinimum", {10, 200}, {40, 50}, 500, {40, 200}},
                      // 380 wanted, 150 least, 230 to give: each keeps half of what it has above.
                      SectionsCase{"halfTheSpare", {80, 200, 100}, {40, 50, 60}, 265, {60, 125, 80}},
                      SectionsCase{"roundingGoesToTheFirst", {100, 100, 100}, {0, 0, 0}, 100, {34, 33, 33}},
                      SectionsCase{"notEvenTheMinimums", {80, 200, 100}, {40, 50, 60}, 120, {40, 50, 60}}),
    named::CaseName());

struct PlaceCase
{
    const char *name;
    QRect owner;
    QSize frame;
    QRect available;
    QRect expected;
};

class BesideOwner : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(BesideOwner, opensWhereItLeavesTheOwnerUncoveredWithinTheScreen)
{
    const PlaceCase &c = GetParam();
    const QRect placed = placement::besideOwner(c.owner, c.frame, c.available);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(c.available.contains(placed));
}

// Right is tried before left, and left before below. In the left case the right side would need
// 1900+700 of 1920, so the frame goes to 1100-700=400. Pulled up, its top is 1040-400=640. Without
// an owner, a null rectangle, it is centred: 1920+(1000-400)/2=2220.
INSTANTIATE_TEST_SUITE_P(
    Places, BesideOwner,
    ::testing::Values(PlaceCase{"right", QRect(0, 0, 800, 600), QSize(700, 400), QRect(0, 0, 1920, 1040),
                                QRect(800, 0, 700, 400)},
                      PlaceCase{"rightPulledUpIntoTheScreen", QRect(0, 800, 800, 200), QSize(700, 400),
                                QRect(0, 0, 1920, 1040), QRect(800, 640, 700, 400)},
                      PlaceCase{"left", QRect(1100, 0, 800, 600), QSize(700, 400), QRect(0, 0, 1920, 1040),
                                QRect(400, 0, 700, 400)},
                      PlaceCase{"below", QRect(300, 0, 800, 500), QSize(700, 400), QRect(0, 0, 1366, 1040),
                                QRect(300, 500, 700, 400)},
                      // No room anywhere: pushed back into the screen from its right, it covers the least.
                      PlaceCase{"leastCovered", QRect(0, 0, 1200, 700), QSize(700, 400),
                                QRect(0, 0, 1366, 728), QRect(666, 0, 700, 400)},
                      PlaceCase{"cutToTheScreen", QRect(), QSize(2200, 900), QRect(0, 0, 960, 520),
                                QRect(0, 0, 960, 520)},
                      PlaceCase{"centredWithoutOwner", QRect(), QSize(400, 200), QRect(1920, 0, 1000, 600),
                                QRect(2220, 200, 400, 200)}),
    named::CaseName());

} // namespace
