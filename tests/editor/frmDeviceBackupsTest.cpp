// The list of the device's previous settings, opened from the main window's File menu, and the
// read-only way the window treats a file from their folder.
#include "frmDeviceBackups.h"
#include "DeviceBackup.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "Globals.h"
#include "Preferences.h"
#include "ScriptedToolkit.h"
#include "SettingsFile.h"
#include "TestFolder.h"
#include "frmCV7F.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

DeviceSettings siteWith(qint16 modelType, const QString &telNum)
{
    DeviceSettings record;
    SetDefaultSettings(record, modelType);
    record.intTelType(1) = teltype::Voice;
    record.strTelNum(1) = telNum;
    record.strCenter(1) = QStringLiteral("D9");
    return record;
}

class DeviceBackupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.installDataFiles();
        RecentFiles.Clear();
        G_ModelType = model::FType;
        window = std::make_unique<frmCV7F>();
        window->show();
    }

    // A backup as a write keeps it: the memory holding the record, taken at the given time.
    DeviceBackup keep(const DeviceSettings &record, const QDateTime &when)
    {
        std::array<quint8, eeprom::kBufferSize> memory{};
        const qint32 length = BuildEepromImage(record, memory);
        const std::optional<DeviceBackup> kept =
            SaveDeviceBackup(memory, length, record.intModelType, when, DeviceBackupFolder());
        EXPECT_TRUE(kept.has_value());
        return kept.value_or(DeviceBackup{});
    }

    frmDeviceBackups *openList()
    {
        window->findChild<QAction *>(QStringLiteral("mnuDeviceBackups"))->trigger();
        return window->findChild<frmDeviceBackups *>();
    }

    static QList<QStringList> rows(const frmDeviceBackups *list)
    {
        QList<QStringList> shown;
        for (int i = 0; i < list->lvwBackups->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->lvwBackups->topLevelItem(i);
            shown.append({item->text(0), item->text(1), item->text(2), item->text(3)});
        }
        return shown;
    }

    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestFolder folder;
    ScriptedToolkit kit;
    std::unique_ptr<frmCV7F> window;
};

} // namespace

TEST_F(DeviceBackupsTest, theListShowsTheBackupsNewestFirstAndOpensTheChosenOne)
{
    const DeviceBackup older = keep(siteWith(model::FType, QStringLiteral("0311112222")),
                                    QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)));
    keep(siteWith(model::AType, QStringLiteral("0333334444")),
         QDateTime(QDate(2027, 1, 4), QTime(17, 30, 0)));
    // Pending edits on screen: the open asks about them first.
    G_Settings.strTelNum(2) = QStringLiteral("0471234567");

    frmDeviceBackups *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(rows(list), (QList<QStringList>{
                              {QStringLiteral("2027/01/04"), QStringLiteral("17:30:00"),
                               QStringLiteral("Corvane 7A"), QStringLiteral("20270104-173000-7A.INI")},
                              {QStringLiteral("2026/12/15"), QStringLiteral("09:05:07"),
                               QStringLiteral("Corvane 7F"), QStringLiteral("20261215-090507-7F.INI")},
                          }));

    list->lvwBackups->setCurrentItem(list->lvwBackups->topLevelItem(1));
    kit.answerNext(MsgResult::No);
    list->cmdOpen->click();
    EXPECT_EQ(kit.boxTexts(),
              QStringList{QStringLiteral("設定内容の変更があります。\r\n現在の設定を保存しますか？")});
    EXPECT_EQ(G_SettingsPath, older.iniPath);
    EXPECT_EQ(G_Settings.strTelNum(1), QStringLiteral("0311112222"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<frmDeviceBackups *>(), nullptr);
}

TEST_F(DeviceBackupsTest, theFolderButtonOpensTheFolderInTheFileManager)
{
    frmDeviceBackups *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(rows(list).isEmpty());
    EXPECT_FALSE(list->cmdOpen->isEnabled());
    EXPECT_TRUE(list->lblFolder->text().startsWith(QStringLiteral("本体の以前の設定はまだありません")));
    list->cmdOpenFolder->click();
    EXPECT_EQ(kit.openedFiles(), QStringList{DeviceBackupFolder()});
}

TEST_F(DeviceBackupsTest, aBackupThatHoldsOnlyBytesSaysItCannotBeOpened)
{
    std::array<quint8, eeprom::kBufferSize> memory{};
    const qint32 length = BuildEepromImage(siteWith(model::FType, QStringLiteral("0311112222")), memory);
    memory[eeprom::kMessageAt] = 0xFF;
    memory[eeprom::kMessageAt + 1] = 0x7F;
    const auto kept = SaveDeviceBackup(memory, length, model::FType,
                                       QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), DeviceBackupFolder());
    ASSERT_TRUE(kept && kept->iniPath.isEmpty());
    const QString before = G_SettingsPath;

    frmDeviceBackups *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rows(list).value(0).value(3), QStringLiteral("20260102-030405-7F.bin"));
    list->cmdOpen->click();
    ASSERT_EQ(kit.boxes().size(), 1);
    EXPECT_TRUE(kit.boxes()[0].text.contains(QStringLiteral("設定画面では開けません。")));
    EXPECT_EQ(G_SettingsPath, before);
    EXPECT_TRUE(list->isVisible());
}

// A backup is the device's past: the save command does not overwrite it but asks for a new name,
// proposing the backup's name outside its hidden folder.
TEST_F(DeviceBackupsTest, saveOfAnOpenedBackupAsksForANewNameAndLeavesTheBackupAlone)
{
    const DeviceBackup kept = keep(siteWith(model::FType, QStringLiteral("0311112222")),
                                   QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)));
    const QByteArray original = bytes(kept.iniPath);
    kit.answerNextFile(kept.iniPath);
    window->findChild<QAction *>(QStringLiteral("mnuOpenConfigFile"))->trigger();
    ASSERT_EQ(G_SettingsPath, kept.iniPath);
    G_Settings.strTelNum(2) = QStringLiteral("0471234567");

    const QString copy = folder.filePath(QStringLiteral("restored.INI"));
    kit.answerNextFile(copy);
    window->findChild<QAction *>(QStringLiteral("mnuOverwriteFile"))->trigger();
    ASSERT_EQ(kit.fileRequests().size(), 2);
    EXPECT_TRUE(kit.fileRequests()[1].save);
    EXPECT_EQ(kit.fileRequests()[1].fileName, QStringLiteral("20261215-090507-7F.INI"));
    EXPECT_EQ(bytes(kept.iniPath), original);
    EXPECT_EQ(G_SettingsPath, copy);
    DeviceSettings saved;
    ASSERT_EQ(settingsfile::read(copy, model::FType, saved), 0);
    EXPECT_EQ(saved.strTelNum(2), QStringLiteral("0471234567"));
    EXPECT_FALSE(QFile::exists(settingsfile::backupPath())) << "a new file needs no backup.ini";

    // Save As into the folder of the backups is refused too.
    kit.answerNextFile(QDir(DeviceBackupFolder()).filePath(QStringLiteral("mine.INI")));
    window->findChild<QAction *>(QStringLiteral("mnuMakeConfigFile"))->trigger();
    ASSERT_FALSE(kit.boxes().isEmpty());
    EXPECT_TRUE(kit.boxes().last().text.startsWith(
        QStringLiteral("本体の以前の設定を保存するフォルダには保存できません。")));
    EXPECT_FALSE(QFile::exists(QDir(DeviceBackupFolder()).filePath(QStringLiteral("mine.INI"))));
    EXPECT_EQ(G_SettingsPath, copy);
}
