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

// The columns a terminal gives the text: 2 for a full-width character (kanji, kana, full-width
// forms, and the symbols that code page 932 writes full-width, such as ○ ※ → or Greek letters,
// which a Japanese terminal draws two columns wide), 1 for half-width katakana and other
// characters, 0 for combining marks and control characters.
int columns(const QString &text);
// The text cut to at most `width` columns on a character boundary, ending in "..." when cut.
QString cutToColumns(const QString &text, int width);
// The same, cut at its start: "..." and the text's end, for a path whose end names the file.
QString cutStartToColumns(const QString &text, int width);
// Tabs as spaces up to the next tab stop, every 8 columns, as a terminal shows them.
QString expandTabs(const QString &text);
// The columns a line may take on a terminal `terminalColumns` wide without ever wrapping: one
// fewer, since a console that wraps as soon as the last column is written (the Windows console)
// starts a new line there. A terminal that does not say its width is taken as 80 columns.
int lineWidth(int terminalColumns);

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
