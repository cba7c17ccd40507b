// cv7f-tool as a whole: its commands, the help, the options before the command and the dispatch.
#pragma once

#include <QStringList>

// Runs the command line (arguments[0] is the program) and returns the exit status.
//   cv7f-tool [--program-folder DIR] COMMAND [ARGUMENTS...]
//   cv7f-tool --help | help [COMMAND] | --version
// --program-folder takes DEFAULT.CFG, the preferences and the logs from DIR instead of the
// executable's folder (or, installed, the installation's data and the per-user folder), as for
// another installation.
int RunTool(const QStringList &arguments);
