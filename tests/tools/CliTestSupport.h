// Running cv7f-tool as a process in a test's program folder, and the records and images the
// main window would make of the same settings files, computed in the test's own process.
#pragma once

#include "DeviceSettings.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class TestFolder;

struct ToolResult
{
    bool finished = false;
    int status = -1;
    QString out;
    QString err;

    QStringList outLines() const;
};

// cv7f-tool running with the folder as its program folder.
class ToolProcess
{
public:
    ToolProcess(const TestFolder &folder, const QStringList &arguments);
    // Any program with its arguments: the Windows build under Wine, for one.
    ToolProcess(const QString &program, const QStringList &arguments);
    ~ToolProcess();
    ToolProcess(const ToolProcess &) = delete;
    ToolProcess &operator=(const ToolProcess &) = delete;

    // Waits until standard output or standard error holds the text; false when it never came.
    bool waitForText(const QString &text);
    // Ctrl+C.
    void interrupt();
    // Any other signal (SIGHUP, SIGTERM).
    void sendSignal(int signal);
    // Waits for the end and returns everything it wrote.
    ToolResult finish();

private:
    void collect();

    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

// Runs cv7f-tool to its end.
ToolResult RunTool(const TestFolder &folder, const QStringList &arguments);
// The same with standard output piped into "head -c 1", which ends after the first byte, as
// "cv7f-tool ... | head -c 1" in a shell. out stays empty; status is the tool's own.
ToolResult RunToolIntoHead(const TestFolder &folder, const QStringList &arguments);
// The same with a copy of the executable in the folder and no --program-folder: the program
// folder is then the executable's own.
ToolResult RunToolCopy(const TestFolder &folder, const QStringList &arguments);

// A program folder with DEFAULT.CFG, its code tables loaded in this process.
void PrepareProgramFolder(const TestFolder &folder);

// Writes the record as a settings file in the folder and returns its path.
QString WriteSettings(const TestFolder &folder, const QString &name, const DeviceSettings &record);

// What the main window holds after opening the file: read with the F type current, normalised
// as the pages show it. G_ModelType becomes the file's variant.
DeviceSettings WindowRecordOf(const QString &settingsPath);
// The image the wizard sends for a record the window holds: MakeOutsideEEPROMData on it.
QByteArray WizardImageOf(const DeviceSettings &windowRecord);

// Settings that pass the checks before a transfer and fill several blocks of the image.
DeviceSettings SendableSettings(qint16 modelType);
// SendableSettings with twelve messages as long as the checks and the device's memory let them
// be: a write of nearly every block.
DeviceSettings FullLengthSettings(qint16 modelType);
