// The checks a settings file passes before a batch sends it, made without touching the program's
// current record or variant.
#include "TransferFileCheck.h"

#include "CodeTables.h"
#include "Globals.h"
#include "SettingsFile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

// A record that passes the checks: the defaults for the model plus one voice number made of
// digits. Tests copy it and spoil single fields.
DeviceSettings sendable(qint16 modelType)
{
    DeviceSettings s;
    SetDefaultSettings(s, modelType);
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = QStringLiteral("0312345678");
    return s;
}

class TransferFileCheckTest : public ::testing::Test
{
protected:
    // The data files are installed before the code tables are loaded, and a failed load stops the
    // test before a file is checked.
    void SetUp() override
    {
        folder.installDataFiles();
        ASSERT_TRUE(LoadCodeTables());
    }

    QString write(const QString &name, const DeviceSettings &record)
    {
        QString path = folder.filePath(name);
        // A result of 0 means written. EXPECT is used because ASSERT cannot stand in a function
        // that returns a value.
        EXPECT_EQ(settingsfile::write(path, true, record), 0);
        return path;
    }

    TestFolder folder;
};

TEST_F(TransferFileCheckTest, eachFileGetsItsVerdictAndTheProgramsRecordStaysAsItWas)
{
    // The hyphens make this number invalid, which is one problem. The copy below adds ABC as a
    // second number and so has two.
    DeviceSettings badNumber = sendable(model::FType);
    badNumber.strTelNum(1) = QStringLiteral("03-1234-5678");
    DeviceSettings twoBad = badNumber;
    twoBad.intTelType(2) = teltype::Voice;
    twoBad.strTelNum(2) = QStringLiteral("ABC");
    folder.writeBytes(QStringLiteral("empty.ini"), "");
    folder.writeBytes(QStringLiteral("other.ini"), "[別]\r\nx=1\r\n");
    // The section, but not one key of the record in it: what a write that failed can leave.
    folder.writeBytes(QStringLiteral("nokeys.ini"), QStringLiteral("[設定]\r\n謎=1\r\n").toUtf8());

    // Errors in the content can be ignored on request, so the bad numbers turn sendable. A file
    // that is missing or holds no settings stays refused either way, and it has no list of
    // problems, just a summary.
    struct Case
    {
        QString path;
        bool sendable;
        bool sendableIgnoringErrors;
        int problems;
        QString summaryStart;
    };
    const QList<Case> cases{
        {write(QStringLiteral("good.ini"), sendable(model::FType)), true, true, 0, QString()},
        {write(QStringLiteral("a.ini"), sendable(model::AType)), true, true, 0, QString()},
        {write(QStringLiteral("bad.ini"), badNumber), false, true, 1,
         QStringLiteral("設定内容に誤りがあります：")},
        {write(QStringLiteral("twobad.ini"), twoBad), false, true, 2,
         QStringLiteral("設定内容に誤りがあります：")},
        {folder.filePath(QStringLiteral("empty.ini")), false, false, 0,
         QStringLiteral("設定が入っていません")},
        {folder.filePath(QStringLiteral("other.ini")), false, false, 0,
         QStringLiteral("設定ファイルではありません")},
        {folder.filePath(QStringLiteral("nokeys.ini")), false, false, 0,
         QStringLiteral("設定が入っていません")},
        {folder.filePath(QStringLiteral("gone.ini")), false, false, 0,
         QStringLiteral("設定ファイルがありません")},
    };

    G_Settings = sendable(model::FType);
    // A value that the checked files do not have, so a check that overwrote the program's record
    // would be noticed in the last comparison.
    G_Settings.strSikibetu = QStringLiteral("ﾒｲﾝ");
    const DeviceSettings mainRecord = G_Settings;
    G_ModelType = model::FType;
    for (const Case &c : cases) {
        // The model passed in is F for all files, including the one written for the A type.
        const TransferFileCheck check = CheckFileForTransfer(c.path, model::FType);
        EXPECT_EQ(check.sendable(false), c.sendable) << c.path.toStdString();
        EXPECT_EQ(check.sendable(true), c.sendableIgnoringErrors) << c.path.toStdString();
        EXPECT_EQ(check.problems.size(), c.problems) << c.path.toStdString();
        // A file that passes has no summary at all; one that does not begins with its reason.
        const QString summary = TransferFileCheckSummary(check);
        EXPECT_TRUE(c.summaryStart.isEmpty() ? summary.isEmpty() : summary.startsWith(c.summaryStart))
            << c.path.toStdString() << ": " << summary.toStdString();
    }
    // cases[3] is twobad.ini: the summary tells one of its two problems and counts the other, 2 -
    // 1 = 1. The indexes here and below depend on the order of the list above.
    EXPECT_TRUE(TransferFileCheckSummary(CheckFileForTransfer(cases[3].path, model::FType))
                    .endsWith(QStringLiteral(" ほか 1 件")));
    // The record read from a.ini keeps the A type of its file although F was passed in.
    EXPECT_EQ(CheckFileForTransfer(cases[1].path, model::FType).record->intModelType, model::AType);
    EXPECT_EQ(G_ModelType, model::FType) << "checking an A-type file leaves the current variant";
    EXPECT_TRUE(G_Settings == mainRecord);
}

} // namespace
