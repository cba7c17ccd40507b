/*
 * Peels the folder options off the front of an argument list in one left-to-right pass, stopping
 * at the first argument that does not begin with the option's name.
 */
#include "ProgramFolderOption.h"

ProgramFolderOptions SplitProgramFolderOptions(const QStringList &arguments)
{
    ProgramFolderOptions options;
    qsizetype i = 0;
    while (i < arguments.size() && arguments.at(i).startsWith(kProgramFolderOption)) {
        const QString &a = arguments.at(i);
        if (a == kProgramFolderOption && i + 1 < arguments.size()) {
            options.folders << arguments.at(i + 1);
            options.given << a << arguments.at(i + 1);
            i += 2;
        } else if (a.startsWith(kProgramFolderOption + QLatin1Char('='))) {
            options.folders << a.mid(kProgramFolderOption.size() + 1);
            options.given << a;
            ++i;
        } else {
            // The index is not moved on, so the faulty option stays first in rest.
            options.incomplete = true;
            break;
        }
    }
    options.rest = arguments.mid(i);
    return options;
}
