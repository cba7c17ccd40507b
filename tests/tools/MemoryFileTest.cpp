// The 4096-byte memory file.
#include "MemoryFile.h"
#include "DeviceModel.h"
#include "TestFolder.h"

#include <QDir>
#include <gtest/gtest.h>

using sim::DeviceModel;
using sim::MissingFile;

TEST(MemoryFile, missingFile_isAFreshDeviceOrAnError)
{
    TestFolder folder;
    const QString path = folder.filePath("absent.bin");
    // The caller decides what a missing file means: Erased turns it into a memory full of erased
    // bytes, Error into a failed load.
    const sim::MemoryLoad fresh = sim::loadMemoryFile(path, MissingFile::Erased);
    ASSERT_TRUE(fresh.ok()) << fresh.error.toStdString();
    EXPECT_EQ(fresh.memory, DeviceModel::erasedMemory());
    EXPECT_FALSE(sim::loadMemoryFile(path, MissingFile::Error).ok());
}

TEST(MemoryFile, saveThenLoad_givesTheSameBytes)
{
    TestFolder folder;
    QByteArray memory = DeviceModel::erasedMemory();
    // The bytes run from 0x20 over several blocks and wrap at 256: i = 20 gives 260, stored as 4.
    for (int i = 0; i < 300; ++i)
        memory[0x20 + i] = char(i * 13);
    const QString path = folder.filePath("mem.bin");
    ASSERT_TRUE(sim::saveMemoryFile(path, memory).isEmpty());
    // This byte was 0 in the first save, so the load below can match only if the second save
    // replaced it.
    memory[0x20] = 0x55;
    ASSERT_TRUE(sim::saveMemoryFile(path, memory).isEmpty()) << "replaces an existing file";

    const sim::MemoryLoad load = sim::loadMemoryFile(path, MissingFile::Error);
    ASSERT_TRUE(load.ok()) << load.error.toStdString();
    EXPECT_EQ(load.memory, memory);
}

class WrongSizeTest : public ::testing::TestWithParam<int>
{
};

TEST_P(WrongSizeTest, fileOfAnotherSize_isRefused)
{
    TestFolder folder;
    folder.writeBytes("mem.bin", QByteArray(GetParam(), '\0'));
    // Erased excuses a file that is absent, not one that is there with the wrong length.
    const sim::MemoryLoad load = sim::loadMemoryFile(folder.filePath("mem.bin"), MissingFile::Erased);
    EXPECT_FALSE(load.ok());
    EXPECT_TRUE(load.error.contains(QStringLiteral("4096")));
}

// An empty file, a single block, one byte short, one byte over, and double the size.
INSTANTIATE_TEST_SUITE_P(Sizes, WrongSizeTest, ::testing::Values(0, 32, 4095, 4097, 8192));

TEST(MemoryFile, folderInTheWay_failsWithAMessage)
{
    TestFolder folder;
    // A directory takes the file's name, so the path exists but can be neither written nor read as
    // a file.
    ASSERT_TRUE(QDir(folder.path()).mkpath("mem.bin"));
    const QString path = folder.filePath("mem.bin");
    EXPECT_FALSE(sim::saveMemoryFile(path, DeviceModel::erasedMemory()).isEmpty());
    EXPECT_FALSE(sim::loadMemoryFile(path, MissingFile::Erased).ok());
}

TEST(MemoryFile, saveOverALongerFile_leavesExactlyTheMemory)
{
    TestFolder folder;
    // Twice the memory's size: a save that did not cut the file would leave 4096 x bytes behind
    // the new content.
    folder.writeBytes("mem.bin", QByteArray(8192, 'x'));
    const QByteArray memory = DeviceModel::erasedMemory();
    ASSERT_TRUE(sim::saveMemoryFile(folder.filePath("mem.bin"), memory).isEmpty());
    EXPECT_EQ(folder.readBytes("mem.bin"), memory);
}
