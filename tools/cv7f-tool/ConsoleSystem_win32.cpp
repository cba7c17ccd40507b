#include "ConsoleSystem.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <cerrno>

#include <windows.h>

namespace console::sys {
namespace {

HANDLE handleOf(Stream stream)
{
    return ::GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The console takes the progress line's escapes ("\r", "\x1b[K") once it processes them.
void allowEscapes(HANDLE handle)
{
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode))
        ::SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

int errnoOf(DWORD code)
{
    switch (code) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    default:
        return EIO;
    }
}

// Reads standard input until it closes, on a thread of its own (a pipe cannot be waited on with
// the event loop on Windows), then hands the close to the event loop.
class InputCloseWatch final : public QObject
{
public:
    explicit InputCloseWatch(std::function<void()> onClosed) : m_onClosed(std::move(onClosed))
    {
        m_thread = ::CreateThread(nullptr, 0, &InputCloseWatch::run, this, 0, nullptr);
    }
    ~InputCloseWatch() override
    {
        if (!m_thread)
            return;
        ::CancelSynchronousIo(m_thread);
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
    }

private:
    static DWORD WINAPI run(void *self)
    {
        auto *watch = static_cast<InputCloseWatch *>(self);
        char buffer[256];
        DWORD n = 0;
        while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr) && n > 0) {
        }
        if (::GetLastError() == ERROR_OPERATION_ABORTED)
            return 0;
        QMetaObject::invokeMethod(
            watch, [target = QPointer<InputCloseWatch>(watch)] {
                if (target && target->m_onClosed)
                    target->m_onClosed();
            },
            Qt::QueuedConnection);
        return 0;
    }

    std::function<void()> m_onClosed;
    HANDLE m_thread = nullptr;
};

} // namespace

qint64 write(Stream stream, const char *data, qint64 size, int &error)
{
    const HANDLE handle = handleOf(stream);
    if (isConsole(handle)) {
        static const bool prepared = [handle] {
            allowEscapes(handle);
            return true;
        }();
        (void)prepared;
        // The program's text is UTF-8; the console shows UTF-16 whatever its code page.
        const std::wstring text = QString::fromUtf8(data, static_cast<qsizetype>(size)).toStdWString();
        DWORD written = 0;
        if (!::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
            error = errnoOf(::GetLastError());
            return 0;
        }
        return size;
    }
    DWORD written = 0;
    if (!::WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) {
        error = errnoOf(::GetLastError());
        return 0;
    }
    return written;
}

bool isTerminal(Stream stream)
{
    return isConsole(handleOf(stream));
}

int terminalColumns(Stream stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(handleOf(stream), &info))
        return 0;
    // The window shows this much; the buffer wraps at its own width, which may be wider (the
    // window then scrolls sideways) but never narrower.
    const int window = info.srWindow.Right - info.srWindow.Left + 1;
    return window > 0 && window < info.dwSize.X ? window : info.dwSize.X;
}

std::unique_ptr<QObject> watchInputClose(std::function<void()> onClosed)
{
    if (::GetFileType(::GetStdHandle(STD_INPUT_HANDLE)) != FILE_TYPE_PIPE)
        return nullptr;
    return std::make_unique<InputCloseWatch>(std::move(onClosed));
}

} // namespace console::sys
