#include "tools/check/progress_bar.h"

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace datacheck {

namespace {

#ifdef _WIN32

HANDLE consoleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// A console redraws the bar from its escape sequences only when asked to;
// one that cannot gets no bar.
bool isTerminal(int fd)
{
    DWORD mode = 0;
    return ::GetConsoleMode(consoleOf(fd), &mode)
        && ::SetConsoleMode(consoleOf(fd), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

int terminalColumns(int fd)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(consoleOf(fd), &info) && info.srWindow.Right > info.srWindow.Left)
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

#else

bool isTerminal(int fd)
{
    return ::isatty(fd) == 1;
}

int terminalColumns(int fd)
{
    winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

#endif

} // namespace

ProgressBar::ProgressBar(std::FILE *stream, int total)
    : stream_(stream)
    , total_(std::max(total, 1))
    , active_(isTerminal(::fileno(stream)))
{
}

ProgressBar::~ProgressBar()
{
    clear();
}

void ProgressBar::show(int done, const std::string &current)
{
    if (!active_)
        return;
    constexpr int kBarWidth = 30;
    const int filled = static_cast<int>(static_cast<long long>(kBarWidth) * done / total_);
    std::string line(1, '[');
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "] " + std::to_string(done) + "/" + std::to_string(total_) + " ";
    // Never wider than the terminal: a wrapped bar cannot be redrawn in place.
    const std::size_t room = static_cast<std::size_t>(std::max(terminalColumns(::fileno(stream_)) - 1, 0));
    line += current;
    if (line.size() > room)
        line.resize(room);
    std::fprintf(stream_, "\r\033[K%s", line.c_str());
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressBar::clear()
{
    if (!drawn_)
        return;
    std::fprintf(stream_, "\r\033[K");
    std::fflush(stream_);
    drawn_ = false;
}

} // namespace datacheck
