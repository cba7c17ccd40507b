// Standard output and standard error of cv7f-tool. Text goes out in UTF-8 with LF line ends (the
// CR LF of the texts the program shares with its windows becomes LF). The progress of a transfer
// lives on standard error: on a terminal one line at the bottom, updated in place, which other
// output on that terminal passes above; into a file or a pipe plain lines without control
// characters.
#pragma once

#include <QByteArray>
#include <QString>

namespace console {

// The text and a line end on standard output.
void out(const QString &text);
// Bytes on standard output, unchanged.
void outBytes(const QByteArray &bytes);
// The text and a line end on standard error.
void err(const QString &text);
// Bytes on standard error, unchanged: a display that draws its own lines in place.
void errBytes(const QByteArray &bytes);

// Shows the progress text: rewritten in place when standard error is a terminal, otherwise
// written as a line of its own whenever it changes.
void progress(const QString &text);
// Ends the progress: a line left on the terminal is erased.
void endProgress();

// CR LF and lone CRs become LF.
QString withLf(const QString &text);
// Control characters taken from a file (ESC, NUL, BEL, CR, LF, ...) written out as \x1b and so
// on, so that a value can neither drive the terminal nor break its line.
QString escaped(const QString &text);

// While one lives, out() and err() write into it instead of the streams: the commands run inside
// a test's process.
class Capture
{
public:
    Capture();
    ~Capture();
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    QString out;
    QString err;
};

} // namespace console
