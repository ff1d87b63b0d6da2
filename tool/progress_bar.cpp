/*
 * Draws a one-line progress bar on standard error while work runs: a second thread redraws it
 * every REDRAW until the work returns, then finish draws it once as complete. Nothing is drawn
 * before delay_ has passed since start_, nor when draw_ is empty, which the plain constructor
 * makes so when standard error is not a terminal; run then just calls the work. A done count gives
 * a filled bar with a rate, while its absence gives a marker sweeping back and forth. drawing_
 * keeps draws from different threads apart, and shown_ tells the destructor to end the line.
 */
#include "tool/progress_bar.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <thread>

namespace kx7 {
namespace {

constexpr std::size_t BAR_WIDTH = 30;
constexpr std::size_t MARKER_WIDTH = 3;
// The marker must fit inside the bar, or SPAN in waitingLine would wrap around as an unsigned
// value.
static_assert(MARKER_WIDTH < BAR_WIDTH);

void drawOnStandardError(const std::string& text) {
    // Progress is a courtesy: a failed write of it changes nothing.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
}

double secondsSince(ProgressBar::Clock::time_point start, ProgressBar::Clock::time_point now) {
    return std::chrono::duration<double>(now - start).count();
}

}  // namespace

// An empty Draw when standard error is not a terminal keeps redirected output free of carriage
// returns and escapes.
ProgressBar::ProgressBar(std::size_t total, Clock::time_point start)
    : ProgressBar(total, start, DELAY, isatty(STDERR_FILENO) ? Draw(drawOnStandardError) : Draw(),
                  Clock::now) {}

ProgressBar::ProgressBar(std::size_t total, Clock::time_point start,
                         std::chrono::milliseconds delay, Draw draw, Now now)
    : total_(total), start_(start), delay_(delay), draw_(std::move(draw)), now_(std::move(now)) {}

// Ends the bar's line so that whatever follows starts on a fresh one.
ProgressBar::~ProgressBar() {
    if (shown_) {
        draw_("\n");
    }
}

std::string ProgressBar::doneLine(std::size_t done, std::size_t total, double seconds) {
    // total 120 with 30 done fills 30 * 30 / 120 = 7 columns; total 0 shows a full bar. 30 files
    // in 2.5 s is 12 files/s, and zero seconds gives 0 rather than dividing.
    const std::size_t filled = total == 0 ? BAR_WIDTH : done * BAR_WIDTH / total;
    const auto rate = seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(done) / seconds)
                                  : std::uint64_t{0};
    std::string line = "[";
    line.append(filled, '#').append(BAR_WIDTH - filled, ' ').append("] ");
    line.append(std::to_string(done)).append(" of ").append(std::to_string(total));
    return line.append(" files, ").append(std::to_string(rate)).append(" files/s");
}

std::string ProgressBar::waitingLine(std::size_t total, double seconds) {
    // Back and forth across the bar, once a second each way.
    constexpr std::size_t SPAN = BAR_WIDTH - MARKER_WIDTH;
    // SPAN is 27: at 0.5 s step is 13 and the marker sits at 13; at 1.5 s step is 40, past SPAN,
    // so it sits at 54 - 40 = 14 on its way back.
    const auto step = static_cast<std::size_t>(seconds * SPAN) % (2 * SPAN);
    const std::size_t at = step <= SPAN ? step : 2 * SPAN - step;
    // Truncated, not rounded: 2.37 s shows as 2.3 s.
    const auto tenths = static_cast<std::uint64_t>(seconds * 10);
    std::string line = "[";
    line.append(at, ' ').append(MARKER_WIDTH, '=').append(SPAN - at, ' ').append("] ");
    line.append(std::to_string(total)).append(" files, ").append(std::to_string(tenths / 10));
    return line.append(".").append(std::to_string(tenths % 10)).append(" s");
}

void ProgressBar::draw(const std::string& line, Clock::time_point now) {
    std::lock_guard lock(drawing_);
    // The delay keeps work that ends quickly from drawing at all.
    if (!draw_ || now - start_ < delay_) {
        return;
    }
    // Back to the start of the line, and whatever a longer line before left cleared.
    draw_("\r" + line + "\x1B[K");
    shown_ = true;
}

void ProgressBar::redraw(const std::function<std::size_t()>& done) {
    const Clock::time_point now = now_();
    const double seconds = secondsSince(start_, now);
    draw(done ? doneLine(done(), total_, seconds) : waitingLine(total_, seconds), now);
}

void ProgressBar::finish() {
    const Clock::time_point now = now_();
    draw(doneLine(total_, total_, secondsSince(start_, now)), now);
}

void ProgressBar::run(const std::function<void()>& work, const std::function<std::size_t()>& done) {
    if (!draw_) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    std::thread redrawing([&] {
        // Signals are for the thread that does the work, which may be waiting in a call that
        // one should interrupt.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        std::unique_lock lock(mutex);
        // wait_for returns true only once finished is set, so each timeout of REDRAW without it
        // draws once more.
        while (!finishedSignal.wait_for(lock, REDRAW, [&] { return finished; })) {
            redraw(done);
        }
    });
    work();
    {
        // Set under the mutex so that the waiting thread cannot miss it between its check and its
        // wait.
        std::lock_guard lock(mutex);
        finished = true;
    }
    finishedSignal.notify_one();
    // Joined before finish, so the complete line is drawn after the last redraw and nothing
    // overwrites it.
    redrawing.join();
    finish();
}

}  // namespace kx7
