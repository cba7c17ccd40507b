// A COM port the user has assigned nothing to is the USB adapters in the order Linux numbered them.
#include "SystemPorts.h"

#include <gtest/gtest.h>

TEST(SystemPorts, aPortWithoutAnAssignmentIsTheSystemsPortOfItsNumber)
{
    EXPECT_EQ(defaultPortDevice(1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(defaultPortDevice(3), QStringLiteral("/dev/ttyUSB2"));
    EXPECT_EQ(defaultPortDevice(9), QStringLiteral("/dev/ttyUSB8"));
}
