// What the console needs of the system, behind one seam: ConsoleSystem_posix.cpp writes to the
// file descriptors, ConsoleSystem_win32.cpp to the console in UTF-16 (so Japanese shows whatever
// the console's code page) or, when redirected, to the file or pipe in UTF-8.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace console::sys {

enum class Stream
{
    Out,
    Err
};

// Writes the start of the bytes once: how many went out (more than 0), or 0 with the error as an
// errno value (EPIPE: the reader has gone). An interrupted write is tried again.
qint64 write(Stream stream, const char *data, qint64 size, int &error);

// True when the stream is a terminal (a console window on Windows).
bool isTerminal(Stream stream);

// How many columns wide the terminal of the stream is now; 0 when the stream is no terminal or
// the terminal does not say.
int terminalColumns(Stream stream);

// When standard input is a pipe from the program that started this one, calls onClosed once, on
// the event loop, after the pipe closes (the starter has ended or gone away). Nothing is watched
// otherwise. The watch lasts as long as the object returned.
std::unique_ptr<QObject> watchInputClose(std::function<void()> onClosed);

} // namespace console::sys
