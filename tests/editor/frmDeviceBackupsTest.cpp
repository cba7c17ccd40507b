// The list of the device's previous settings, opened from the main window's File menu, and the
// read-only way the window treats a file from their folder.
#include "frmDeviceBackups.h"
#include "DeviceBackup.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "Globals.h"
#include "NamedCase.h"
#include "Preferences.h"
#include "PrintQString.h"
#include "ScriptedToolkit.h"
#include "SettingsFile.h"
#include "TestFolder.h"
#include "TextFile.h"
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

// Failing cases are shown by their names.
using named::PrintTo;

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

    // A backup as a write keeps it: the memory holding the record, taken at the given time, with
    // the note of the write's origin when one is given.
    DeviceBackup keep(const DeviceSettings &record, const QDateTime &when, const BackupOrigin &origin = {})
    {
        std::array<quint8, eeprom::kBufferSize> memory{};
        const qint32 length = BuildEepromImage(record, memory);
        const std::optional<DeviceBackup> kept = SaveDeviceBackup(
            memory, length, record.intModelType, when, DeviceBackupFolder(), nullptr, {}, origin);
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
            QStringList row;
            for (int column = 0; column < item->columnCount(); ++column)
                row << item->text(column);
            shown.append(row);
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
    // Backups kept without a note of their write list with the port and the file blank.
    EXPECT_EQ(rows(list), (QList<QStringList>{
                              {QStringLiteral("2027/01/04"), QStringLiteral("17:30:00"),
                               QStringLiteral("Corvane 7A"), QString(), QString(),
                               QStringLiteral("20270104-173000-7A.INI")},
                              {QStringLiteral("2026/12/15"), QStringLiteral("09:05:07"),
                               QStringLiteral("Corvane 7F"), QString(), QString(),
                               QStringLiteral("20261215-090507-7F.INI")},
                          }));
    const QTreeWidgetItem *header = list->lvwBackups->headerItem();
    EXPECT_EQ(header->text(3), QStringLiteral("ポート"));
    EXPECT_EQ(header->text(4), QStringLiteral("書き込んだ設定ファイル"));
    EXPECT_EQ(header->text(5), QStringLiteral("保存したファイル"));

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
    EXPECT_EQ(rows(list).value(0).value(5), QStringLiteral("20260102-030405-7F.bin"));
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

// Two writes within one second, through two ports with two files: the list tells their backups
// apart by the port and its device and by the file each write sent, kept in a note beside each.
TEST_F(DeviceBackupsTest, twoBackupsOfOneSecondShowThePortAndTheFileOfTheirWrites)
{
    const QDateTime when(QDate(2026, 12, 15), QTime(9, 5, 7));
    const QString site = folder.filePath(QStringLiteral("site.INI"));
    const DeviceBackup first = keep(siteWith(model::FType, QStringLiteral("0311112222")), when,
                                    {QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0"), site, false});
    const DeviceBackup second = keep(siteWith(model::FType, QStringLiteral("0322223333")), when,
                                     {QStringLiteral("COM4"), QStringLiteral("/dev/ttyUSB1"), QString(), true});
    ASSERT_FALSE(first.originPath.isEmpty());

    frmDeviceBackups *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rows(list), (QList<QStringList>{
                              {QStringLiteral("2026/12/15"), QStringLiteral("09:05:07"),
                               QStringLiteral("Corvane 7F"), QStringLiteral("COM4 (/dev/ttyUSB1)"),
                               QStringLiteral("(無題)"), QStringLiteral("20261215-090507-7F-2.INI")},
                              {QStringLiteral("2026/12/15"), QStringLiteral("09:05:07"),
                               QStringLiteral("Corvane 7F"), QStringLiteral("COM3 (/dev/ttyUSB0)"),
                               QStringLiteral("site.INI"), QStringLiteral("20261215-090507-7F.INI")},
                          }));
    EXPECT_EQ(list->lvwBackups->topLevelItem(1)->toolTip(4), QDir::toNativeSeparators(site));

    // The note is a small settings-style file of the program's own kind: code page 932, CR LF.
    EXPECT_EQ(first.originPath, QDir(DeviceBackupFolder()).filePath(QStringLiteral("20261215-090507-7F.txt")));
    EXPECT_EQ(bytes(first.originPath),
              textfile::encodeLines({QStringLiteral("[書き込み]"), QStringLiteral("ポート=COM3"),
                                     QStringLiteral("機器=/dev/ttyUSB0"),
                                     QStringLiteral("設定ファイル=") + QDir::toNativeSeparators(site),
                                     QStringLiteral("未保存=0")}));
    EXPECT_TRUE(bytes(first.originPath).contains("\r\n"));
}

// What the file column says for each kind of write, read back from the note.
struct WrittenCase
{
    const char *name;
    QString settingsFile;
    bool unsaved;
    QString shown; // the file column
};

class WrittenFileColumn : public DeviceBackupsTest, public ::testing::WithParamInterface<WrittenCase>
{
};

TEST_P(WrittenFileColumn, saysWhatTheWriteSent)
{
    const WrittenCase &c = GetParam();
    keep(siteWith(model::FType, QStringLiteral("0311112222")), QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)),
         {QStringLiteral("COM3"), QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0"),
          c.settingsFile, c.unsaved});
    const QList<KeptBackup> kept = ListDeviceBackups();
    ASSERT_EQ(kept.size(), 1);
    const QStringList row = DeviceBackupRow(kept[0]);
    ASSERT_EQ(row.size(), 6);
    EXPECT_EQ(row[3], QStringLiteral("COM3 (/dev/serial/by-id/usb-FTDI_FT232R_A50285BI-if00-port0)"));
    EXPECT_EQ(row[4], c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WrittenFileColumn,
    ::testing::Values(
        WrittenCase{"aSavedFile", QStringLiteral("/home/tech/現場/site.INI"), false, QStringLiteral("site.INI")},
        WrittenCase{"aFileWithEditsItDidNotHold", QStringLiteral("/home/tech/site.INI"), true, QStringLiteral("site.INI(未保存)")},
        WrittenCase{"anUntitledRecord", QString(), true, QStringLiteral("(無題)")},
        // A name code page 932 cannot hold is left out of the note, not turned into "?": the file
        // is unknown, and the row does not pretend the record was untitled.
        WrittenCase{"aNameTheCodePageCannotHold", QStringLiteral("/home/tech/café/site.INI"), false, QString()},
        WrittenCase{"aNameWithALineEnd", QStringLiteral("/home/tech/a\nb.INI"), false, QString()}),
    named::CaseName());

// A name taken by a stray note is passed over: the new backup never takes over a note it did not
// write. A note that is a link is not read as a backup's origin.
TEST_F(DeviceBackupsTest, aStrayNoteIsNeitherTakenOverNorReadThroughALink)
{
    QDir().mkpath(DeviceBackupFolder());
    const QDir backups(DeviceBackupFolder());
    ASSERT_TRUE(textfile::writeLines(backups.filePath(QStringLiteral("20261215-090507-7F.txt")),
                                     {QStringLiteral("[書き込み]"), QStringLiteral("ポート=COM9")}));
    const DeviceBackup kept = keep(siteWith(model::FType, QStringLiteral("0311112222")),
                                   QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)),
                                   {QStringLiteral("COM3"), QString(), QString(), false});
    EXPECT_TRUE(kept.iniPath.endsWith(QStringLiteral("20261215-090507-7F-2.INI"))) << kept.iniPath.toStdString();

    // A backup without a note, and a link in the note's place.
    keep(siteWith(model::FType, QStringLiteral("0311112222")), QDateTime(QDate(2026, 12, 16), QTime(8, 0, 0)));
    ASSERT_TRUE(QFile::link(kept.originPath, backups.filePath(QStringLiteral("20261216-080000-7F.txt"))));

    const QList<KeptBackup> listed = ListDeviceBackups();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0].origin.isEmpty()) << listed[0].origin.port.toStdString();
    EXPECT_EQ(listed[1].origin.port, QStringLiteral("COM3"));
}
