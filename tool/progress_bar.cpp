#include "tool/progress_bar.h"

#include <unistd.h>

#include <cstdint>

namespace kx7::tool {
namespace {

constexpr std::size_t BAR_WIDTH = 30;

void drawOnStandardError(const std::string& text) {
    // Progress is a courtesy: a failed write of it changes nothing.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

ProgressBar::ProgressBar(std::size_t total)
    : ProgressBar(total, isatty(STDERR_FILENO) ? drawOnStandardError
                                               : std::function<void(const std::string&)>{}) {}

ProgressBar::ProgressBar(std::size_t total, std::function<void(const std::string&)> draw)
    : total_(total), draw_(std::move(draw)) {}

ProgressBar::~ProgressBar() {
    finish();
}

std::string ProgressBar::line(std::size_t done, std::size_t total, double seconds) {
    const std::size_t filled = total == 0 ? BAR_WIDTH : done * BAR_WIDTH / total;
    std::string out = "[" + std::string(filled, '#') + std::string(BAR_WIDTH - filled, ' ') + "] ";
    const auto rate = seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(done) / seconds)
                                  : std::uint64_t{0};
    return out + std::to_string(done) + " of " + std::to_string(total) + " files, " +
           std::to_string(rate) + " files/s";
}

void ProgressBar::update(std::size_t done, Clock::time_point now) {
    if (!draw_ || now - start_ < DELAY || (shown_ && now - drawn_ < REDRAW && done != total_)) {
        return;
    }
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Back to the start of the line, and whatever a longer line before left cleared.
    draw_("\r" + line(done, total_, seconds) + "\x1B[K");
    drawn_ = now;
    shown_ = true;
}

void ProgressBar::finish() {
    if (shown_) {
        draw_("\n");
        shown_ = false;
    }
}

}  // namespace kx7::tool
