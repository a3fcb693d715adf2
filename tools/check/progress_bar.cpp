#include "tools/check/progress_bar.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace datacheck {

namespace {

int terminalColumns(int fd)
{
    winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

ProgressBar::ProgressBar(std::FILE *stream, int total)
    : stream_(stream)
    , total_(std::max(total, 1))
    , active_(::isatty(::fileno(stream)) == 1)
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
