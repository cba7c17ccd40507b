// The simulated device's side of the conversation, fed byte by byte or in batches.
#include "DeviceModel.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using sim::DeviceModel;
using sim::DeviceOutput;
using sim::Faults;
using sim::Variant;

namespace {

// Byte i is seed + 7 * i, cut to eight bits: pattern(1) begins 1, 8, 15. As 7 is odd, the 32
// values in a block all differ, so a shifted or reordered block cannot compare equal.
QByteArray pattern(int seed)
{
    QByteArray block(DeviceModel::BlockSize, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(seed + i * 7);
    return block;
}

// A powered device whose memory holds its own address's low byte everywhere, so every block
// read shows where it came from.
DeviceModel addressedDevice()
{
    DeviceModel device;
    // The values repeat every 256 bytes, so a block tells its place within a 256-byte page: 0x0020
    // and 0x0120 read alike.
    QByteArray memory(DeviceModel::MemorySize, Qt::Uninitialized);
    for (int i = 0; i < memory.size(); ++i)
        memory[i] = char(i & 0xFF);
    // EXPECT and not ASSERT, because ASSERT_* returns from the function without a value and so
    // needs one that returns void.
    EXPECT_TRUE(device.setMemory(memory));
    device.powerOn();
    return device;
}

// Works from the address alone and never asks the device, so it stays an independent check. The
// mask makes addresses above 0xFF fit: 0x0FE0 gives E0 to FF.
QByteArray expectedBlock(int address)
{
    QByteArray block;
    for (int i = 0; i < DeviceModel::BlockSize; ++i)
        block += char((address + i) & 0xFF);
    return block;
}

// Writes one block the way the tool does and returns everything the device answered.
QByteArray writeBlock(DeviceModel &device, const QByteArray &request, const QByteArray &data)
{
    // The request has to go first, since it is what makes the device take the next 32 bytes as
    // data. A healthy device answers each part, so the result is "OK\rOK\r"; a silent one gives an
    // empty array. Written addresses and a hang-up are not passed on.
    QByteArray replies = device.receive(request).bytes;
    replies += device.receive(data).bytes;
    return replies;
}

} // namespace

// One row: the variant the device is built as, the fault laid over it, and the whole announcement
// including its CR.
struct ModelCodeCase
{
    Variant variant;
    Faults::ModelCode fault;
    const char *expected;
};

class ModelCodeTest : public ::testing::TestWithParam<ModelCodeCase>
{
};

TEST_P(ModelCodeTest, powerOn_announcesModelCodeAndCarriageReturn)
{
    DeviceModel device(GetParam().variant);
    // Set before powerOn, because the announcement is what powerOn itself returns; a fault set
    // afterwards would come too late for it.
    device.faults().modelCode = GetParam().fault;
    EXPECT_EQ(device.powerOn(), QByteArray(GetParam().expected));
    EXPECT_TRUE(device.isPoweredOn());
}

// OtherVariant is relative to the variant built: an A device announces C1F and an F device C1A.
// Unknown gives a code that belongs to neither.
INSTANTIATE_TEST_SUITE_P(
    Variants, ModelCodeTest,
    ::testing::Values(ModelCodeCase{Variant::A, Faults::ModelCode::Normal, "C1A\r"},
                      ModelCodeCase{Variant::F, Faults::ModelCode::Normal, "C1F\r"},
                      ModelCodeCase{Variant::A, Faults::ModelCode::OtherVariant, "C1F\r"},
                      ModelCodeCase{Variant::F, Faults::ModelCode::OtherVariant, "C1A\r"},
                      ModelCodeCase{Variant::F, Faults::ModelCode::Unknown, "C1X\r"}));

// Covers both ways of being off: never switched on, and switched on and then off again.
TEST(DeviceModel, switchedOff_ignoresRequests)
{
    DeviceModel device;
    EXPECT_TRUE(device.receive("V\rRO0020\r").bytes.isEmpty());
    device.powerOn();
    device.powerOff();
    EXPECT_TRUE(device.receive("V\r").bytes.isEmpty());
}

TEST(DeviceModel, freshDevice_isErasedSoItsLengthReadsAsEmpty)
{
    DeviceModel device;
    device.powerOn();
    const QByteArray block = device.receive("RO0020\r").bytes;
    ASSERT_EQ(block.size(), DeviceModel::BlockSize);
    // The cast matters where char is signed: there the stored byte would be compared as -1 and not
    // as 0xFF. The size is asserted first so that the index is valid.
    EXPECT_EQ(quint8(block[1]), 0xFF) << "length high byte";
    EXPECT_EQ(block, QByteArray(DeviceModel::BlockSize, char(0xFF)));
}

// One row: the version text given to the constructor, a reply that a fault puts in its place
// (nullopt for no fault), and the bytes expected on the line.
struct VersionCase
{
    const char *configured;
    std::optional<QByteArray> faultReply;
    QByteArray expected;
};

class VersionTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionTest, versionRequest_repliesTextAndCarriageReturn)
{
    DeviceModel device(Variant::F, GetParam().configured);
    // The fault replaces the text only, the device still adds the CR: "123" configured with "200"
    // as the fault gives "200\r". The overlong reply goes out whole and is not cut to length.
    device.faults().versionReply = GetParam().faultReply;
    device.powerOn();
    EXPECT_EQ(device.receive("V\r").bytes, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Replies, VersionTest,
                         ::testing::Values(VersionCase{"123", std::nullopt, "123\r"},
                                           VersionCase{"099", std::nullopt, "099\r"},
                                           VersionCase{"123", QByteArray("200"), "200\r"},
                                           VersionCase{"123", DeviceModel::overlongVersionReply(),
                                                       DeviceModel::overlongVersionReply() + '\r'}));

TEST(DeviceModel, overlongVersionReply_doesNotFitTheToolsReplyBuffer)
{
    // The tool keeps at most 33 bytes including the CR.
    EXPECT_GT(DeviceModel::overlongVersionReply().size() + 1, 33);
}

TEST(DeviceModel, versionText_mustFitTheReplyBufferWithoutControlCharacters)
{
    DeviceModel device;
    // 32 characters and the CR make 33 bytes, just what the tool keeps; one character more would
    // make 34. An empty text and one with a CR inside, which would end the reply early, are
    // refused as well.
    EXPECT_TRUE(device.setVersion(QByteArray(32, '1')));
    EXPECT_FALSE(device.setVersion(QByteArray(33, '1')));
    EXPECT_FALSE(device.setVersion(""));
    EXPECT_FALSE(device.setVersion("1\r2"));
    // Three refused calls later the last accepted text is still there: a refusal changes nothing.
    EXPECT_EQ(device.version(), QByteArray(32, '1'));
}

struct ReadCase
{
    const char *request;
    // The address after decoding, which need not be the number in the request.
    int address;
};

class BlockReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(BlockReadTest, readRequest_returnsThe32BytesAtTheAddress)
{
    DeviceModel device = addressedDevice();
    EXPECT_EQ(device.receive(GetParam().request).bytes, expectedBlock(GetParam().address));
}

// RO0FE0 is the last block that fits whole, as 0x0FE0 + 32 = 0x1000. In RO1040 the leading 1 is
// dropped, leaving 0x040.
INSTANTIATE_TEST_SUITE_P(Addresses, BlockReadTest,
                         ::testing::Values(ReadCase{"RO0000\r", 0x0000}, ReadCase{"RO0020\r", 0x0020},
                                           ReadCase{"RO0FE0\r", 0x0FE0},
                                           // 12 address bits: the top digit is not decoded.
                                           ReadCase{"RO1040\r", 0x0040}));

TEST(DeviceModel, readPastTheEnd_wrapsToTheStart)
{
    DeviceModel device = addressedDevice();
    const QByteArray block = device.receive("RO0FF0\r").bytes;
    ASSERT_EQ(block.size(), DeviceModel::BlockSize);
    // 16 bytes remain from 0x0FF0 to the end at 0x1000, reading F0 to FF. The other 16 come from
    // address 0 and read 00 to 0F.
    EXPECT_EQ(block.left(16), expectedBlock(0x0FF0).left(16));
    EXPECT_EQ(block.mid(16), expectedBlock(0x0000).left(16));
}

TEST(DeviceModel, writeThenRead_storesTheBlockWithTwoAcknowledgements)
{
    DeviceModel device;
    device.powerOn();
    const QByteArray data = pattern(0x30);

    // The request alone is acknowledged but stores nothing; the block is written once its 32 data
    // bytes are in.
    const DeviceOutput announce = device.receive("WO0040\r");
    EXPECT_EQ(announce.bytes, QByteArray("OK\r"));
    EXPECT_TRUE(announce.writtenBlocks.isEmpty());
    const DeviceOutput stored = device.receive(data);
    EXPECT_EQ(stored.bytes, QByteArray("OK\r"));
    // The list holds byte addresses, not block numbers: 0x40, not 2.
    EXPECT_EQ(stored.writtenBlocks, QList<int>{0x40});

    EXPECT_EQ(device.receive("RO0040\r").bytes, data);
    // The memory is also checked directly, so that a write and a read that were wrong in the same
    // way could not hide each other. 0x60 is the first byte after the block, 0x40 + 32.
    EXPECT_EQ(device.memory().mid(0x40, 32), data);
    EXPECT_EQ(device.memory().left(0x40), QByteArray(0x40, char(0xFF))) << "neighbours untouched";
    EXPECT_EQ(device.memory().mid(0x60), QByteArray(DeviceModel::MemorySize - 0x60, char(0xFF)));
    EXPECT_EQ(device.blocksWritten(), 1);
}

TEST(DeviceModel, blockData_isTakenRawEvenWhenItHoldsCarriageReturns)
{
    DeviceModel device;
    device.powerOn();
    // 16 + 9 + 7 = 32 bytes. The middle holds two complete requests, which would bring a block and
    // a version reply if the device looked for requests inside data. The zeros are made by count
    // because a zero byte ends a string literal.
    const QByteArray data = QByteArray(16, '\r') + QByteArray("RO0020\rV\r") + QByteArray(7, '\0');
    ASSERT_EQ(data.size(), DeviceModel::BlockSize);
    // Fed a byte at a time, as a slow line delivers it.
    QByteArray replies;
    for (char c : QByteArray("WO0020\r") + data)
        replies += device.receive(QByteArrayView(&c, 1)).bytes;
    // Two acknowledgements and nothing more: one for the request, one after the 32nd data byte,
    // although the bytes came singly.
    EXPECT_EQ(replies, QByteArray("OK\rOK\r"));
    EXPECT_EQ(device.receive("RO0020\r").bytes, data);
}

TEST(DeviceModel, requestsInOneBatch_areAnsweredInOrder)
{
    DeviceModel device = addressedDevice();
    // One call may carry several requests, and their replies come back joined in request order.
    // 123 is the version of a device built without one.
    EXPECT_EQ(device.receive("V\rRO0060\rV\r").bytes, QByteArray("123\r") + expectedBlock(0x60) + "123\r");
}

class GarbageTest : public ::testing::TestWithParam<QByteArray>
{
};

// Unknown lines must leave no trace: no reply, no change in memory, and no waiting for data. Had
// "WO002\r" been taken as a write, the following "V\r" would vanish into its block and the reply
// would be missing.
TEST_P(GarbageTest, unknownRequest_isIgnoredAndTheNextOneAnswered)
{
    DeviceModel device;
    device.powerOn();
    const DeviceOutput ignored = device.receive(GetParam());
    EXPECT_TRUE(ignored.bytes.isEmpty());
    EXPECT_FALSE(ignored.requests.isEmpty()) << "shows up in the request log";
    EXPECT_EQ(device.receive("V\r").bytes, QByteArray("123\r"));
    EXPECT_EQ(device.memory(), DeviceModel::erasedMemory());
}

// Near misses of the real requests: lower case, a digit too few or too many, a character that is
// no hex digit, a line feed in front, a line with nothing in it, and one far longer than a
// request. The zero byte is appended as a character since a literal would stop there.
INSTANTIATE_TEST_SUITE_P(Lines, GarbageTest,
                         ::testing::Values(QByteArray("v\r"), QByteArray("VV\r"), QByteArray("\r"),
                                           QByteArray("\nV\r"), QByteArray("RO002\r"),
                                           QByteArray("RO00200\r"), QByteArray("ro0020\r"),
                                           QByteArray("RO00g0\r"), QByteArray("RO0x20\r"),
                                           QByteArray("WO002\r"), QByteArray("wo0020\r"),
                                           QByteArray(QByteArray("WO0020") + '\0' + '\r'),
                                           QByteArray(200, 'V') + '\r'));

TEST(DeviceModel, randomNoise_neverLeavesTheDeviceStuck)
{
    // The fixed seed gives the same noise on every run, so a failing round can be repeated.
    QRandomGenerator random(7);
    // One device serves all rounds, so whatever a round leaves behind is carried into the next.
    DeviceModel device;
    device.powerOn();
    for (int round = 0; round < 200; ++round) {
        // The upper bound is exclusive: 1 to 79 bytes, enough to span more than one block of data.
        QByteArray noise(int(random.bounded(1, 80)), Qt::Uninitialized);
        for (char &c : noise)
            c = char(random.bounded(256));
        device.receive(noise);
        // After a CR ends whatever the noise started, the device must answer again. (A block
        // write that the noise announced swallows 32 bytes first; send them as filler.)
        const QByteArray resync = QByteArray(DeviceModel::BlockSize, '\r');
        // A write that still lacks 20 bytes takes 20 of these CRs; the other 12 are empty
        // requests, which get no answer.
        device.receive(resync);
        EXPECT_EQ(device.receive("V\r").bytes, QByteArray("123\r")) << "round " << round;
    }
}

TEST(DeviceModel, verifyMismatch_storesTheBlockWrongly)
{
    DeviceModel device;
    // With no mismatchAddress set the fault applies whatever the block's address is. The
    // acknowledgements stay normal, so the damage can be found only by reading back.
    device.faults().verifyMismatch = true;
    device.powerOn();
    const QByteArray data = pattern(1);

    EXPECT_EQ(writeBlock(device, "WO0020\r", data), QByteArray("OK\rOK\r")) << "acknowledged as usual";
    const QByteArray readBack = device.receive("RO0020\r").bytes;
    ASSERT_EQ(readBack.size(), data.size());
    // Just the first byte is changed; the remaining 31 are stored as sent.
    EXPECT_NE(readBack[0], data[0]);
    EXPECT_EQ(readBack.mid(1), data.mid(1));
}

TEST(DeviceModel, verifyMismatchAtOneAddress_spoilsOnlyThatBlock)
{
    DeviceModel device;
    device.faults().verifyMismatch = true;
    // Narrows the fault to the block at 0x40, so the write to 0x20 before it has to come back
    // intact.
    device.faults().mismatchAddress = 0x40;
    device.powerOn();

    writeBlock(device, "WO0020\r", pattern(1));
    writeBlock(device, "WO0040\r", pattern(2));
    EXPECT_EQ(device.receive("RO0020\r").bytes, pattern(1));
    EXPECT_NE(device.receive("RO0040\r").bytes, pattern(2));
}

TEST(DeviceModel, silence_swallowsEveryRequest)
{
    DeviceModel device;
    device.faults().silent = true;
    device.powerOn();
    EXPECT_TRUE(device.receive("V\r").bytes.isEmpty());
    EXPECT_TRUE(device.receive("RO0020\r").bytes.isEmpty());
    // Neither half of the write is answered, and the data is not stored behind the silence either.
    EXPECT_TRUE(writeBlock(device, "WO0020\r", pattern(3)).isEmpty());
    EXPECT_EQ(device.memory(), DeviceModel::erasedMemory());

    device.faults().silent = false;
    // Also shows that bytes sent during the silence are not kept: pattern(3) holds no CR, so its
    // leftovers would run into this V and spoil the request.
    EXPECT_EQ(device.receive("V\r").bytes, QByteArray("123\r")) << "speaks again once the fault is cleared";
}

TEST(DeviceModel, hangUpAfterBlocks_answersThatManyBlockRequestsThenDropsTheLine)
{
    DeviceModel device = addressedDevice();
    // The count runs over reads and writes together: RO0020 is the first, WO0040 with its data the
    // second, and the third block request drops the line.
    device.faults().hangUpAfterBlocks = 2;

    EXPECT_EQ(device.receive("V\r").bytes, QByteArray("123\r")) << "the version request is not a block";
    EXPECT_EQ(device.receive("RO0020\r").bytes, expectedBlock(0x20));
    EXPECT_EQ(writeBlock(device, "WO0040\r", pattern(4)), QByteArray("OK\rOK\r"));

    // The V sits in the same batch behind the fatal request and must stay unanswered, as the
    // device is off by then.
    const DeviceOutput last = device.receive("RO0040\rV\r");
    EXPECT_TRUE(last.hangUp);
    EXPECT_TRUE(last.bytes.isEmpty());
    EXPECT_FALSE(device.isPoweredOn());
    // The fault clears itself when it fires, which is why the read after the next powerOn is
    // answered.
    EXPECT_FALSE(device.faults().hangUpAfterBlocks) << "fires once";
    EXPECT_EQ(device.memory().mid(0x40, 32), pattern(4)) << "what was written before stays";

    device.powerOn();
    EXPECT_EQ(device.receive("RO0040\r").bytes, pattern(4));
}

TEST(DeviceModel, hangUpAfterWrites_countsOnlyWriteRequests)
{
    DeviceModel device = addressedDevice();
    device.faults().hangUpAfterWrites = 1;

    // Reads 0x20 to 0x1E0, 15 blocks, far more than the limit of 1. arg pads to four hex digits in
    // lower case and toUpper raises them: 0x1A0 becomes RO01A0.
    for (int address = 0x20; address < 0x200; address += 0x20)
        EXPECT_EQ(
            device
                .receive(QStringLiteral("RO%1\r").arg(address, 4, 16, QLatin1Char('0')).toUpper().toLatin1())
                .bytes,
            expectedBlock(address))
            << "reads do not count";
    EXPECT_EQ(writeBlock(device, "WO0020\r", pattern(2)), QByteArray("OK\rOK\r"));
    EXPECT_EQ(device.receive("RO0020\r").bytes, pattern(2));

    // The second write request is cut off at its announcement, before any data is sent, so the
    // count of written blocks stays at 1.
    const DeviceOutput last = device.receive("WO0040\r");
    EXPECT_TRUE(last.hangUp);
    EXPECT_TRUE(last.bytes.isEmpty());
    EXPECT_FALSE(device.faults().hangUpAfterWrites) << "fires once";
    EXPECT_EQ(device.blocksWritten(), 1);
}

TEST(DeviceModel, powerOn_forgetsAHalfReceivedRequest)
{
    DeviceModel device;
    device.powerOn();
    device.receive("WO0020\r");
    // 10 of the 32 data bytes. Without the reset, the V and its CR would be taken as bytes 11 and
    // 12 and get no answer.
    device.receive("0123456789");
    // powerOn on a device that is already on works as a restart; no powerOff is needed before it.
    device.powerOn();
    EXPECT_EQ(device.receive("V\r").bytes, QByteArray("123\r"));
    EXPECT_EQ(device.memory(), DeviceModel::erasedMemory());
}

TEST(DeviceModel, setMemory_refusesAWrongSize)
{
    DeviceModel device;
    EXPECT_FALSE(device.setMemory(QByteArray(100, 'x')));
    // A refused array is not copied in part: the first 100 bytes are still erased.
    EXPECT_EQ(device.memory(), DeviceModel::erasedMemory());
}

TEST(DeviceModel, faultDescription_namesEveryActiveFault)
{
    Faults faults;
    EXPECT_EQ(faults.describe(), QStringLiteral("none"));
    EXPECT_FALSE(faults.any());
    faults.silent = true;
    faults.hangUpAfterBlocks = 3;
    faults.verifyMismatch = true;
    faults.mismatchAddress = 0x1A0;
    faults.hangUpAfterWrites = 2;
    // The order is fixed by describe and not by the order of setting: silent was set first but
    // comes second. The address is written as four upper-case hex digits.
    EXPECT_EQ(faults.describe(),
              QStringLiteral("verify-mismatch=01A0,silence,hangup-after=3,hangup-after-writes=2"));
    EXPECT_TRUE(faults.any());
}
