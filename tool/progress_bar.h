#pragma once

// A progress bar on standard error for long batches: drawn only when standard error is a
// terminal, and only once the batch has taken longer than a delay (about a second). The time
// comes from a clock that tests give.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace kx7 {

class ProgressBar {
  public:
    using Clock = std::chrono::steady_clock;
    using Draw = std::function<void(const std::string&)>;
    using Now = std::function<Clock::time_point()>;
    static constexpr std::chrono::milliseconds DELAY{1000};
    static constexpr std::chrono::milliseconds REDRAW{100};

    // Draws on standard error when it is a terminal, otherwise never; the batch started at
    // start.
    ProgressBar(std::size_t total, Clock::time_point start);
    // Draws through draw, whatever standard error is, and reads the time from now; for tests.
    ProgressBar(std::size_t total, Clock::time_point start, std::chrono::milliseconds delay,
                Draw draw, Now now);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Runs work while a second thread redraws the bar every REDRAW with the files done so far,
    // as done tells them (or, without it, with the time taken so far); then draws the bar
    // full, with the rate.
    void run(const std::function<void()>& work, const std::function<std::size_t()>& done = {});

    // Draws the bar as it stands at the clock's time, once the delay has passed: with the
    // files done, or moving with the time when nothing counts them.
    void redraw(const std::function<std::size_t()>& done);
    // Draws the bar full, with the rate.
    void finish();

    // "[#####                         ] 500 of 3000 files, 250 files/s", 30 characters wide.
    static std::string doneLine(std::size_t done, std::size_t total, double seconds);
    // "[      ===                     ] 3000 files, 2.5 s": the marker moves with the time.
    static std::string waitingLine(std::size_t total, double seconds);

  private:
    void draw(const std::string& line, Clock::time_point now);

    std::size_t total_;
    Clock::time_point start_;
    std::chrono::milliseconds delay_;
    Draw draw_;
    Now now_;
    std::mutex drawing_;
    bool shown_ = false;
};

}  // namespace kx7
