/*
 * Holds the pointer to the installed toolkit and sends callers to it, or to a console toolkit
 * built on first need while none is set.
 */
#include "Toolkit.h"

#include "ConsoleToolkit.h"

namespace {
Toolkit *g_toolkit = nullptr;

Toolkit &consoleToolkit()
{
    static ConsoleToolkit console;
    return console;
}
} // namespace

Toolkit &toolkit()
{
    return g_toolkit ? *g_toolkit : consoleToolkit();
}

void setToolkit(Toolkit *toolkit)
{
    g_toolkit = toolkit;
}

MsgResult MsgBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon icon)
{
    return toolkit().messageBox(text, title, buttons, icon);
}
