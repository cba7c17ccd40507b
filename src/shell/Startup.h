// The start-up sequence: checks the installed files, loads the code tables, fixes the model
// code and opens the windows.
#pragma once

#include <QString>
#include <functional>

struct StartupSteps
{
    // Whether the system can convert code page 932; empty: the system's converter is asked.
    std::function<bool()> codePageAvailable;
    // Loads the code tables from DEFAULT.CFG; returns false (with a reason) when the file is
    // malformed.
    std::function<bool(QString *reason)> loadCodeTables;
    // Shows the main window (not modal).
    std::function<void()> showMainWindow;
    // Loads the diagnostics window without showing it.
    std::function<void()> loadDiagnosticsWindow;
};

enum class StartupResult
{
    Started,
    NoCodePage,
    NoWritableFolder,
    MissingDefaultCfg,
    MissingPictures,
    BadDefaultCfg
};

// Creates the folder the program writes to when it is missing (the per-user folder of an
// installed program, on first use). When it cannot be created the start-up error naming the
// folder is shown and false is returned; nothing is logged, as the log lives in that folder.
bool PrepareWritableFolder();

// Checks that code page 932 can be converted; when not, the start-up error says so (nothing is
// logged: the log is written in that code page) and false is returned.
bool CheckCodePage(const std::function<bool()> &available = {});

// Runs the start-up steps in order. On a failure the log line and the box have been written and
// shown; the caller ends the process with a non-zero status and opens no window.
StartupResult RunStartup(const StartupSteps &steps);
