#pragma once

#include <cstdio>
#include <string>

namespace datacheck {

// A one-line progress bar on a terminal: drawn only when its stream is a
// terminal, so piped or logged output holds the problem lines alone.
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

    bool active() const { return active_; }

private:
    std::FILE *stream_;
    int total_;
    bool active_;
    bool drawn_ = false;
};

} // namespace datacheck
