// What every test of the main window starts from: a program folder holding the installed data
// files, no recent files and no device version known, boxes and file dialogs answered by the
// toolkit the test scripts, and the main window itself.
#pragma once

#include "DeviceSettings.h"
#include "ScriptedToolkit.h"
#include "TestFolder.h"
#include "frmCV7F.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window, made and shown on first use, so a test can set up the program's state
    // (ports, variant, files) that the window reads as it starts.
    frmCV7F &window();
    // Deletes the window; the next window() makes a new one, as the program's next run would.
    void deleteWindow();

    // Chooses the window's menu entry of that object name, as a click on it would; an entry the
    // window lacks fails the test.
    void trigger(const QString &name);
    // Opens the settings file through 開く and its file dialog.
    void open(const QString &path);
    // Writes the record as the program does, under name in the program folder; its path.
    QString writeSettings(const QString &name, const DeviceSettings &record);

    TestFolder folder;
    ScriptedToolkit kit;

private:
    std::unique_ptr<frmCV7F> m_window;
};
