// main() of the tests that need no windows.
#include "PortPreferences.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The port map of the preferences file, as the programs have it.
    ports::usePreferencesPortMap();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
