#pragma once

// A progress bar on standard error for long batches: shown only when standard error is a
// terminal, and only once the work has taken longer than the delay.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace kx7::tool {

class ProgressBar {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds DELAY{1000};
    static constexpr std::chrono::milliseconds REDRAW{100};

    // Draws on standard error when it is a terminal, otherwise never.
    explicit ProgressBar(std::size_t total);
    // For tests: draws through draw whatever standard error is.
    ProgressBar(std::size_t total, std::function<void(const std::string&)> draw);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(std::size_t done, Clock::time_point now = Clock::now());
    // Ends the bar's line, if one was drawn.
    void finish();

    // "[#####     ] 500 of 1000 files, 250 files/s", the bar 30 characters wide.
    static std::string line(std::size_t done, std::size_t total, double seconds);

  private:
    std::size_t total_;
    std::function<void(const std::string&)> draw_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point drawn_{};
    bool shown_ = false;
};

}  // namespace kx7::tool
