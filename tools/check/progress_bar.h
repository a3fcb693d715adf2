#pragma once

#include "tools/check/console.h"

#include <cstdio>
#include <string>

namespace datacheck {

// A one-line progress bar on a terminal: drawn only when its stream is a
// terminal, so piped or logged output holds the problem lines alone. Where
// the terminal takes no escape sequences it is overwritten with blanks.
class ProgressBar {
public:
    ProgressBar(std::FILE *stream, int total);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // Shows that `done` files are checked and `current` is next.
    void show(int done, const std::string &current);
    // Takes the bar off the line, so that other output starts clean.
    void clear();

    bool active() const { return terminal_ != console::Terminal::None; }

private:
    // Writes `line` over the one drawn before.
    void draw(const std::string &line);

    std::FILE *stream_;
    int total_;
    console::Terminal terminal_;
    std::size_t drawnWidth_ = 0;
    bool drawn_ = false;
};

} // namespace datacheck
