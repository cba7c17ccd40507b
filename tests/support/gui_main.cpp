// main() of the tests that drive real windows (on the offscreen platform under ctest).
#include "PortPreferences.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The port map of the preferences file, as the programs have it.
    ports::usePreferencesPortMap();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
