// The three pictures of the transfer wizard as installed in the program folder.
#include "TestFolder.h"
#include "TextFile.h"

#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QString pictureName(int step)
{
    return QStringLiteral("Step%1.bmp").arg(step);
}

class WizardPicture : public ::testing::TestWithParam<int>
{
};

TEST_P(WizardPicture, isTheCommittedSquare24BitBitmap)
{
    const std::optional<QByteArray> installed =
        textfile::readBytes(BuildBinDir() + u'/' + pictureName(GetParam()));
    const std::optional<QByteArray> committed =
        textfile::readBytes(SourceDir() + QStringLiteral("/data/") + pictureName(GetParam()));
    ASSERT_TRUE(installed && committed);
    EXPECT_EQ(*installed, *committed);

    // An uncompressed Windows bitmap with 24 bits per pixel, which every image loader reads.
    ASSERT_GE(installed->size(), 54);
    const auto *header = reinterpret_cast<const uchar *>(installed->constData());
    EXPECT_EQ(installed->left(2), QByteArray("BM"));
    EXPECT_EQ(qFromLittleEndian<quint16>(header + 28), 24);
    EXPECT_EQ(qFromLittleEndian<quint32>(header + 30), 0u);

    QImage image;
    ASSERT_TRUE(image.loadFromData(*installed, "BMP"));
    // The wizard stretches the picture into a square box.
    EXPECT_EQ(image.width(), image.height());
    EXPECT_GE(image.width(), 100);
}

INSTANTIATE_TEST_SUITE_P(Steps, WizardPicture, ::testing::Values(1, 2, 3));

TEST(WizardPictures, eachStepHasItsOwnPicture)
{
    QList<QImage> images;
    for (int step = 1; step <= 3; ++step) {
        images.append(QImage(BuildBinDir() + u'/' + pictureName(step)));
        ASSERT_FALSE(images.last().isNull()) << step;
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_NE(images[0], images[2]);
    EXPECT_EQ(images[0].size(), images[1].size());
    EXPECT_EQ(images[1].size(), images[2].size());
}

} // namespace
