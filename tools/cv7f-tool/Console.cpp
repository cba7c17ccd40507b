#include "Console.h"

#include <cstdio>
#include <unistd.h>

namespace console {
namespace {

bool g_progressOpen = false;
QString g_lastProgress;
Capture *g_capture = nullptr;

void write(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString withLf(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

void out(const QString &text)
{
    endProgress();
    if (g_capture) {
        g_capture->out += withLf(text) + QLatin1Char('\n');
        return;
    }
    write(stdout, (withLf(text) + QLatin1Char('\n')).toUtf8());
}

void outBytes(const QByteArray &bytes)
{
    write(stdout, bytes);
}

void err(const QString &text)
{
    endProgress();
    if (g_capture) {
        g_capture->err += withLf(text) + QLatin1Char('\n');
        return;
    }
    write(stderr, (withLf(text) + QLatin1Char('\n')).toUtf8());
}

void progress(const QString &text)
{
    if (text == g_lastProgress)
        return;
    g_lastProgress = text;
    if (::isatty(STDERR_FILENO)) {
        // Clear to the end of the line: the new text may be shorter than the old.
        write(stderr, (QStringLiteral("\r") + text + QStringLiteral("\x1b[K")).toUtf8());
        g_progressOpen = true;
    } else {
        write(stderr, (text + QLatin1Char('\n')).toUtf8());
    }
}

void endProgress()
{
    if (g_progressOpen) {
        write(stderr, QByteArrayLiteral("\n"));
        g_progressOpen = false;
        // The line is gone from view: the next progress is drawn even when it has not changed.
        g_lastProgress.clear();
    }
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
