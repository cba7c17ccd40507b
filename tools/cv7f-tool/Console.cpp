#include "Console.h"

#include "ConsoleSystem.h"
#include "Win32Errors.h"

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

} // namespace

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
