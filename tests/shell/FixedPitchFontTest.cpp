// The telephone numbers and the dump are shown in a font whose characters are all as wide: "1" and
// "W" take the same room, whatever font the system names for that.
#include "FixedPitchFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(FixedPitchFont, givesEveryDigitAndLetterTheSameWidth)
{
    const QFont font = FixedPitchFont();
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
    const QFontMetrics metrics(font);
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("1111")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
}
