// Parsing of the simulator's control lines and of the fault names.
#include "ControlCommand.h"

#include <gtest/gtest.h>

using sim::ControlCommand;
using sim::Faults;
using Kind = sim::ControlCommand::Kind;

// One accepted line with the command expected from it. A row that leaves out bytes or path still
// checks them: the defaults are empty, so "on" must yield neither.
struct ParseCase
{
    const char *line;
    Kind kind;
    QByteArray bytes = {};
    QString path = {};
};

class ParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTest, line_givesCommandAndArguments)
{
    const ControlCommand c = sim::parseControlLine(GetParam().line);
    EXPECT_EQ(c.kind, GetParam().kind) << GetParam().line << ": " << c.error.toStdString();
    EXPECT_EQ(c.bytes, GetParam().bytes);
    EXPECT_EQ(c.path, GetParam().path);
}

// Only the first blank after the command word separates, so "event" followed by two blanks keeps
// the second one in its text. An event gets a closing CR after its escapes are decoded, while send
// passes on just the bytes given: "event !A7\n" ends in LF CR, "send !A" in A. The QByteArray
// needs its explicit length of 3, because its first byte is NUL and would otherwise end it at
// once. The fault rows check only the kind and that bytes and path stay empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    ::testing::Values(ParseCase{"", Kind::Blank}, ParseCase{"   \r\n", Kind::Blank},
                      ParseCase{"on", Kind::On}, ParseCase{"on\r\n", Kind::On}, ParseCase{"off", Kind::Off},
                      ParseCase{"status", Kind::Status}, ParseCase{"quit", Kind::Quit},
                      ParseCase{"help", Kind::Help}, ParseCase{"event !A7", Kind::Event, "!A7\r"},
                      // The text keeps its blanks and control bytes: the line monitor shows them as received.
                      ParseCase{"event  !A7 0", Kind::Event, " !A7 0\r"},
                      ParseCase{"event !A7\\n", Kind::Event, "!A7\n\r"},
                      ParseCase{"event", Kind::Event, "\r"}, ParseCase{"send !A", Kind::Send, "!A"},
                      ParseCase{"send 7\\r", Kind::Send, "7\r"},
                      ParseCase{"send \\x00\\xfF\\\\", Kind::Send, QByteArray("\x00\xff\\", 3)},
                      ParseCase{"dump", Kind::Dump},
                      ParseCase{"dump /tmp/my memory.bin", Kind::Dump, {}, "/tmp/my memory.bin"},
                      ParseCase{"load /tmp/a.bin", Kind::Load, {}, "/tmp/a.bin"},
                      ParseCase{"fault silence", Kind::Fault},
                      ParseCase{"fault hangup-after 3", Kind::Fault}));

class InvalidTest : public ::testing::TestWithParam<const char *>
{
};

// A refusal has to carry a text as well as the Invalid kind.
TEST_P(InvalidTest, line_isRefusedWithAReason)
{
    const ControlCommand c = sim::parseControlLine(GetParam());
    EXPECT_EQ(c.kind, Kind::Invalid) << GetParam();
    EXPECT_FALSE(c.error.isEmpty());
}

// Several rows sit just beyond an accepted form. "peek 0FF0 17" would end at 0x1001, one byte past
// the 0x1000 that a count of 16 reaches. A bare "event" is valid, but a bare "send" is not.
// Command words are case-sensitive, and an escape must be known and complete.
INSTANTIATE_TEST_SUITE_P(Lines, InvalidTest,
                         ::testing::Values("reboot", "ON", "on now", "quit 1", "send", "send \\q",
                                           "event \\x4", "event \\", "load", "fault", "fault melt",
                                           "fault silence 1", "fault hangup-after", "fault hangup-after -1",
                                           "fault hangup-after x", "fault verify-mismatch 0021",
                                           "fault verify-mismatch 1000", "fault verify-mismatch 20",
                                           "fault refused-version 1234567890123456789012345678901234",
                                           "fault a b c", "peek", "peek 20", "peek 0FF0 17", "peek 0020 0",
                                           "peek 0020 x"));

// The address is hexadecimal in either letter case, the count decimal. Without a count 32 is used,
// which from 0x0FE0 ends exactly at 0x1000.
TEST(ControlCommand, peek_takesAddressAndCount)
{
    ControlCommand c = sim::parseControlLine("peek 0fe0");
    ASSERT_EQ(c.kind, Kind::Peek);
    EXPECT_EQ(c.address, 0x0FE0);
    EXPECT_EQ(c.count, 32);
    c = sim::parseControlLine("peek 0FF0 16");
    ASSERT_EQ(c.kind, Kind::Peek);
    EXPECT_EQ(c.address, 0x0FF0);
    EXPECT_EQ(c.count, 16);
}

// Parsing leaves the argument as text; applyFault turns "0040" into the number 0x40.
TEST(ControlCommand, faultCommand_keepsNameAndArgument)
{
    const ControlCommand c = sim::parseControlLine("fault verify-mismatch 0040");
    ASSERT_EQ(c.kind, Kind::Fault);
    EXPECT_EQ(c.faultName, QStringLiteral("verify-mismatch"));
    EXPECT_EQ(c.faultArgument, QStringLiteral("0040"));
}

// applyFault gives a result that tests false when it accepts the fault, hence EXPECT_FALSE on each
// call.
TEST(ControlCommand, faults_combineUntilClearedByNone)
{
    Faults faults;
    EXPECT_FALSE(sim::applyFault(faults, "other-model", {}));
    EXPECT_FALSE(sim::applyFault(faults, "refused-version", {}));
    EXPECT_FALSE(sim::applyFault(faults, "verify-mismatch", "0040"));
    EXPECT_FALSE(sim::applyFault(faults, "silence", {}));
    EXPECT_FALSE(sim::applyFault(faults, "hangup-after", "5"));
    EXPECT_FALSE(sim::applyFault(faults, "hangup-after-writes", "2"));
    EXPECT_EQ(faults.modelCode, Faults::ModelCode::OtherVariant);
    // The reply used when refused-version comes without an argument.
    EXPECT_EQ(faults.versionReply, QByteArray("200"));
    EXPECT_TRUE(faults.verifyMismatch);
    EXPECT_EQ(faults.mismatchAddress, 0x40);
    EXPECT_TRUE(faults.silent);
    // The two hang-up faults keep separate counts, so setting one leaves the other in force.
    EXPECT_EQ(faults.hangUpAfterBlocks, 5);
    EXPECT_EQ(faults.hangUpAfterWrites, 2);

    // A later fault of the same kind replaces the earlier one.
    EXPECT_FALSE(sim::applyFault(faults, "unknown-model", {}));
    EXPECT_FALSE(sim::applyFault(faults, "refused-version", "12A"));
    EXPECT_FALSE(sim::applyFault(faults, "verify-mismatch", {}));
    EXPECT_EQ(faults.modelCode, Faults::ModelCode::Unknown);
    EXPECT_EQ(faults.versionReply, QByteArray("12A"));
    // Repeating the fault without an address must drop the earlier 0x40, not keep it.
    EXPECT_FALSE(faults.mismatchAddress);

    EXPECT_FALSE(sim::applyFault(faults, "none", {}));
    EXPECT_FALSE(faults.any());
}

TEST(ControlCommand, longVersionFault_repliesMoreThanTheToolBuffers)
{
    Faults faults;
    EXPECT_FALSE(sim::applyFault(faults, "long-version", {}));
    // Stops the test here if no reply was set, since the next line dereferences it.
    ASSERT_TRUE(faults.versionReply);
    EXPECT_GT(faults.versionReply->size(), 33);
}

TEST(ControlCommand, refusedFault_leavesTheFaultsAsTheyWere)
{
    Faults faults;
    // Set beforehand so that a refused call which reset the faults would show up.
    faults.silent = true;
    EXPECT_TRUE(sim::applyFault(faults, "hangup-after", "-2"));
    // These are full-width Unicode digits, which a general digit test would let through; the
    // version takes none of them.
    EXPECT_TRUE(sim::applyFault(faults, "refused-version", QStringLiteral("１２３")));
    EXPECT_TRUE(faults.silent);
    EXPECT_FALSE(faults.hangUpAfterBlocks);
    EXPECT_FALSE(faults.versionReply);
}
