#include "Console.h"

#include "ConsoleSystem.h"
#include "Win32Errors.h"

#include <algorithm>
#include <cerrno>

namespace console {
namespace {

bool g_progressOpen = false;
QString g_lastProgress;
Capture *g_capture = nullptr;
// A stream that failed once is not written again: its reader is gone, and every later write
// would fail the same way.
bool g_outFailed = false;
bool g_errFailed = false;

QString stdoutFailureText(int error)
{
    QString reason = error == EPIPE ? QStringLiteral("出力先が閉じられました")
                                    : Win32ErrorText(Win32CodeFromErrno(error)).trimmed();
    if (reason.endsWith(QStringLiteral("。")))
        reason.chop(1);
    return QStringLiteral("標準出力に書き込めませんでした（") + reason +
           QStringLiteral("）。処理は続けますが、これ以降は標準出力に何も書きません。\n");
}

// Written straight to the stream, with nothing left in a buffer: data a failed write left behind
// would be flushed again at exit, into a reader that is gone.
void write(sys::Stream stream, const QByteArray &bytes)
{
    bool &failed = stream == sys::Stream::Out ? g_outFailed : g_errFailed;
    if (failed)
        return;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        int error = 0;
        const qint64 written = sys::write(stream, data, left, error);
        if (written > 0) {
            data += written;
            left -= written;
            continue;
        }
        // With SIGPIPE ignored during a transfer, a reader that went away (a pipe into "head",
        // a closed terminal) shows up here; the transfer must not end because of it. Said once,
        // on standard error while that still works.
        failed = true;
        if (stream == sys::Stream::Out) {
            endProgress();
            write(sys::Stream::Err, stdoutFailureText(error).toUtf8());
        }
        return;
    }
}

// The progress line on the terminal: drawn at the start of the line and cleared to its end (the
// new text may be shorter than the old), and erased before anything else is written there.
void drawProgress()
{
    write(sys::Stream::Err, (QStringLiteral("\r") + g_lastProgress + QStringLiteral("\x1b[K")).toUtf8());
}

void eraseProgress()
{
    write(sys::Stream::Err, QByteArrayLiteral("\r\x1b[K"));
}

// The code points of the text with the columns each takes.
struct Glyph
{
    QString text;
    int columns = 0;
};

int columnsOf(char32_t u)
{
    if (u < 0x20 || (u >= 0x7F && u < 0xA0))
        return 0;
    if (u < 0x7F)
        return 1;
    const QChar::Category category = QChar::category(u);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
        category == QChar::Other_Format || (u >= 0xFE00 && u <= 0xFE0F))
        return 0;
    if ((u >= 0xFF61 && u <= 0xFF9F) || (u >= 0xFFE8 && u <= 0xFFEE))
        return 1;
    struct Range
    {
        char32_t first;
        char32_t last;
    };
    // Full-width and wide characters, and the symbols of code page 932 that a Japanese terminal
    // draws full-width although Unicode leaves their width to the terminal: counted wide, a line
    // is at worst a little shorter than it could be, never wrapped.
    static constexpr Range wide[] = {
        {0x00A7, 0x00A8}, {0x00B0, 0x00B1}, {0x00B4, 0x00B4},   {0x00B6, 0x00B6},   {0x00D7, 0x00D7},
        {0x00F7, 0x00F7}, {0x0391, 0x03C9}, {0x0401, 0x0451},   {0x1100, 0x115F},   {0x2010, 0x2312},
        {0x2460, 0x27BF}, {0x2E80, 0x303E}, {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xE000, 0xF8FF},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},
        {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F000, 0x1FAFF}, {0x20000, 0x3FFFD},
    };
    for (const Range &range : wide) {
        if (u >= range.first && u <= range.last)
            return 2;
    }
    return 1;
}

QList<Glyph> glyphsOf(const QString &text)
{
    QList<Glyph> glyphs;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            glyphs.append({text.mid(i, 2), columnsOf(QChar::surrogateToUcs4(c, text.at(i + 1)))});
            ++i;
        } else {
            glyphs.append({QString(c), columnsOf(c.unicode())});
        }
    }
    return glyphs;
}

const QString kCut = QStringLiteral("...");

} // namespace

int columns(const QString &text)
{
    int total = 0;
    for (const Glyph &glyph : glyphsOf(text))
        total += glyph.columns;
    return total;
}

QString cutToColumns(const QString &text, int width)
{
    if (columns(text) <= width)
        return text;
    const QString mark = width >= columns(kCut) ? kCut : QString();
    const int room = width - columns(mark);
    QString kept;
    int used = 0;
    for (const Glyph &glyph : glyphsOf(text)) {
        if (used + glyph.columns > room)
            break;
        kept += glyph.text;
        used += glyph.columns;
    }
    return kept + mark;
}

QString cutStartToColumns(const QString &text, int width)
{
    if (columns(text) <= width)
        return text;
    const QString mark = width >= columns(kCut) ? kCut : QString();
    const int room = width - columns(mark);
    const QList<Glyph> glyphs = glyphsOf(text);
    QString kept;
    int used = 0;
    for (qsizetype i = glyphs.size() - 1; i >= 0; --i) {
        if (used + glyphs[i].columns > room)
            break;
        kept.prepend(glyphs[i].text);
        used += glyphs[i].columns;
    }
    // A combining mark never starts the text without its base.
    while (!kept.isEmpty() && columns(kept.left(1)) == 0 && !kept.at(0).isHighSurrogate())
        kept.remove(0, 1);
    return mark + kept;
}

QString expandTabs(const QString &text)
{
    QString result;
    int column = 0;
    for (const Glyph &glyph : glyphsOf(text)) {
        if (glyph.text == QLatin1String("\t")) {
            const int spaces = 8 - column % 8;
            result += QString(spaces, QLatin1Char(' '));
            column += spaces;
        } else {
            result += glyph.text;
            column += glyph.columns;
        }
    }
    return result;
}

int lineWidth(int terminalColumns)
{
    return terminalColumns > 0 ? std::max(1, terminalColumns - 1) : 79;
}

QString withLf(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            result += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}

void out(const QString &text)
{
    if (g_capture) {
        g_capture->out += withLf(text) + QLatin1Char('\n');
        return;
    }
    // Output that goes elsewhere leaves the progress line alone; on the same terminal the line
    // steps aside and is drawn again below.
    const bool sharesTerminal = g_progressOpen && sys::isTerminal(sys::Stream::Out);
    if (sharesTerminal)
        eraseProgress();
    write(sys::Stream::Out, (withLf(text) + QLatin1Char('\n')).toUtf8());
    if (sharesTerminal && g_progressOpen)
        drawProgress();
}

void outBytes(const QByteArray &bytes)
{
    write(sys::Stream::Out, bytes);
}

void err(const QString &text)
{
    if (g_capture) {
        g_capture->err += withLf(text) + QLatin1Char('\n');
        return;
    }
    const bool open = g_progressOpen;
    if (open)
        eraseProgress();
    write(sys::Stream::Err, (withLf(text) + QLatin1Char('\n')).toUtf8());
    if (open && g_progressOpen)
        drawProgress();
}

void errBytes(const QByteArray &bytes)
{
    if (g_capture) {
        g_capture->err += QString::fromUtf8(bytes);
        return;
    }
    write(sys::Stream::Err, bytes);
}

void progress(const QString &text)
{
    if (text == g_lastProgress)
        return;
    g_lastProgress = text;
    if (g_capture) {
        g_capture->err += text + QLatin1Char('\n');
        return;
    }
    if (sys::isTerminal(sys::Stream::Err)) {
        drawProgress();
        g_progressOpen = true;
    } else {
        // A file or a pipe gets plain lines, one per step, without a control character.
        write(sys::Stream::Err, (text + QLatin1Char('\n')).toUtf8());
    }
}

void endProgress()
{
    if (g_progressOpen) {
        // The messages that follow say how the transfer ended; the percentage has had its say.
        eraseProgress();
        g_progressOpen = false;
    }
    // The next transfer starts its progress afresh, even at the same percentage.
    g_lastProgress.clear();
}

Capture::Capture()
{
    g_capture = this;
}

Capture::~Capture()
{
    g_capture = nullptr;
}

} // namespace console
