// The start of every cv7f-tool command that does work: the checks and tables of the configuration
// tool's own start-up that a program without windows needs.
#pragma once

// The program's file name as the windows' program knows it: cv7f-tool shares its preferences file
// (port choice, IgnoreErrors, port map) with the windows.
inline constexpr char kSharedProgramName[] = "cv7f";

// Checks that code page 932 can be converted, creates the folder the program writes to when it
// is missing, checks that DEFAULT.CFG is where
// the program reads its data and loads its code tables; the variant starts as the F type, as in
// the windows. On a failure the start-up message has been shown (standard error) and, where the
// log can be written, logged, and false is returned.
bool StartTool();
