// The per-user folder on Windows: cv7f in the user's local application data
// (%LOCALAPPDATA%\cv7f), which stays on the machine and is not roamed.
#include "ProgramFolder.h"
#include "PrintQString.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(UserDataFolder, isCv7fInTheUsersLocalApplicationData)
{
    const QString folder = UserDataFolder();
    EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/AppData/Local/cv7f"), Qt::CaseInsensitive)) << folder.toStdString();
}
