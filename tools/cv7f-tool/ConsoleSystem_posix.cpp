/*
 * Serves the console straight from the process's standard descriptors, without buffering, and
 * watches standard input through the Qt event loop, so watchInputClose needs a running loop.
 */
#include "ConsoleSystem.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace console::sys {
namespace {

int descriptorOf(Stream stream)
{
    return stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO;
}

} // namespace

qint64 write(Stream stream, const char *data, qint64 size, int &error)
{
    for (;;) {
        const ssize_t written = ::write(descriptorOf(stream), data, static_cast<size_t>(size));
        if (written > 0)
            return written;
        if (written < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so EIO stands in and the caller never sees a stale value.
        error = written < 0 ? errno : EIO;
        return 0;
    }
}

bool isTerminal(Stream stream)
{
    return ::isatty(descriptorOf(stream)) == 1;
}

int terminalColumns(Stream stream)
{
    struct winsize size
    {
    };
    if (::ioctl(descriptorOf(stream), TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

std::unique_ptr<QObject> watchInputClose(std::function<void()> onClosed)
{
    struct stat st
    {
    };
    if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISFIFO(st.st_mode))
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QSocketNotifier *watch = notifier.get();
    QObject::connect(watch, &QSocketNotifier::activated, watch, [watch, onClosed = std::move(onClosed)] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Input is read only to be dropped, since unread bytes would keep the notifier firing. End
        // of file (0) or any other error counts as the close.
        if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR)))
            return;
        // A pipe at its end stays readable, so without this the notifier would fire again and
        // repeat the callback.
        watch->setEnabled(false);
        onClosed();
    });
    return notifier;
}

} // namespace console::sys
