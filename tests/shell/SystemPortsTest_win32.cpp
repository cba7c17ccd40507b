// A COM port the user has assigned nothing to is Windows' own port of the same number.
#include "SystemPorts.h"

#include <gtest/gtest.h>

TEST(SystemPorts, aPortWithoutAnAssignmentIsTheSystemsPortOfItsNumber)
{
    EXPECT_EQ(defaultPortDevice(1), QStringLiteral("\\\\.\\COM1"));
    EXPECT_EQ(defaultPortDevice(3), QStringLiteral("\\\\.\\COM3"));
    EXPECT_EQ(defaultPortDevice(9), QStringLiteral("\\\\.\\COM9"));
}
