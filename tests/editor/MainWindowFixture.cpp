/*
 * Clears the globals that outlive a single test and works the main window through its menu
 * actions, building the window when a test first needs it.
 */
#include "MainWindowFixture.h"

#include "Globals.h"
#include "Preferences.h"
#include "SettingsFile.h"
#include "TransferProtocol.h"

#include <QAction>

void MainWindowFixture::SetUp()
{
    folder.installDataFiles();
    RecentFiles.Clear();
    G_DeviceVersion.clear();
}

void MainWindowFixture::TearDown()
{
    deleteWindow();
}

frmCV7F &MainWindowFixture::window()
{
    if (!m_window) {
        m_window = std::make_unique<frmCV7F>();
        m_window->show();
    }
    return *m_window;
}

void MainWindowFixture::deleteWindow()
{
    m_window.reset();
}

void MainWindowFixture::trigger(const QString &name)
{
    QAction *action = window().findChild<QAction *>(name);
    ASSERT_NE(action, nullptr) << name.toStdString();
    action->trigger();
}

void MainWindowFixture::open(const QString &path)
{
    // Queued before the trigger, because the file dialog opens and is answered before trigger
    // returns.
    kit.answerNextFile(path);
    trigger(QStringLiteral("mnuOpenConfigFile"));
    ASSERT_EQ(G_SettingsPath, path);
}

QString MainWindowFixture::writeSettings(const QString &name, const DeviceSettings &record)
{
    QString path = folder.filePath(name);
    // EXPECT and not ASSERT, since the function has to return a path.
    EXPECT_EQ(settingsfile::write(path, true, record), 0);
    return path;
}
