#include "tools/check/progress_bar.h"

#include <algorithm>

namespace datacheck {

ProgressBar::ProgressBar(std::FILE *stream, int total)
    : stream_(stream)
    , total_(std::max(total, 1))
    , terminal_(console::terminalOf(stream))
{
}

ProgressBar::~ProgressBar()
{
    clear();
}

void ProgressBar::show(int done, const std::string &current)
{
    if (!active())
        return;
    constexpr int kBarWidth = 30;
    const int filled = static_cast<int>(static_cast<long long>(kBarWidth) * done / total_);
    std::string line(1, '[');
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "] " + std::to_string(done) + "/" + std::to_string(total_) + " ";
    // Never wider than the terminal: a wrapped bar cannot be redrawn in place.
    const std::size_t room = static_cast<std::size_t>(std::max(console::columns(stream_) - 1, 0));
    line += current;
    if (line.size() > room)
        line.resize(room);
    draw(line);
    drawn_ = true;
}

void ProgressBar::clear()
{
    if (!drawn_)
        return;
    draw("");
    drawn_ = false;
}

void ProgressBar::draw(const std::string &line)
{
    std::string out;
    if (terminal_ == console::Terminal::Escapes) {
        out = "\r\033[K" + line;
    } else {
        // Blanks over what is left of the longer line before, then back.
        out = "\r" + line + std::string(drawnWidth_ > line.size() ? drawnWidth_ - line.size() : 0, ' ');
        if (out.size() - 1 > line.size())
            out += "\r" + line;
    }
    drawnWidth_ = line.size();
    console::write(stream_, out);
    std::fflush(stream_);
}

} // namespace datacheck
