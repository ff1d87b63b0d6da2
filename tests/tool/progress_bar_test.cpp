/*
 * Checks ProgressBar in two ways. The static line builders are tested on their own. The fixture
 * then makes bars whose clock and drawing are both the test's, so each test can set the time and
 * read back every string drawn. Drawing waits for the delay. A counted bar shows hashes and a
 * rate, and an uncounted one shows a moving marker. finish() and the end of run() add the last
 * full line and a line end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tool/progress_bar.h"

namespace kx7 {
namespace {

using namespace std::chrono_literals;

TEST(ProgressBar, Lines) {
    // 500 of 3000 fills 5 of the 30 cells, and 500 files over 2.0 s gives 250 files/s.
    EXPECT_EQ(ProgressBar::doneLine(500, 3000, 2.0),
              "[#####                         ] 500 of 3000 files, 250 files/s");
    // With no time elapsed the rate shows as 0 rather than dividing by zero.
    EXPECT_EQ(ProgressBar::doneLine(3000, 3000, 0.0),
              "[##############################] 3000 of 3000 files, 0 files/s");
    EXPECT_EQ(ProgressBar::waitingLine(3000, 0.0),
              "[===                           ] 3000 files, 0.0 s");
    EXPECT_EQ(ProgressBar::waitingLine(3000, 1.0),
              "[                           ===] 3000 files, 1.0 s");
    // Seconds show with one decimal, so 2.54 prints as 2.5; the bar plus its brackets takes 32
    // characters.
    EXPECT_EQ(ProgressBar::waitingLine(3000, 2.54).substr(31), "] 3000 files, 2.5 s");
    // Over many times the closing bracket stays at index 31, so the marker never widens or shifts
    // the bar.
    for (double seconds = 0; seconds < 5; seconds += 0.013) {
        ASSERT_EQ(ProgressBar::waitingLine(7, seconds).find(']'), 31u) << seconds;
    }
}

// A bar on a clock of the test's own: what it draws depends on the time that clock gives and
// on nothing else.
class ProgressBarOnAClock : public ::testing::Test {
  protected:
    // The clock lambda returns now_, so the bar sees time move only when a test assigns now_.
    ProgressBar bar(std::size_t total, std::chrono::milliseconds delay) {
        return ProgressBar(
            total, start_, delay, [this](const std::string& text) { drawn_.push_back(text); },
            [this] { return now_; });
    }

    // Starts far from the clock's epoch so that start_ + at never needs a time before it.
    const ProgressBar::Clock::time_point start_{std::chrono::hours(1000)};
    ProgressBar::Clock::time_point now_ = start_;
    std::vector<std::string> drawn_;
};

TEST_F(ProgressBarOnAClock, DrawsTheFilesDoneOnceTheDelayHasPassed) {
    std::size_t done = 0;
    {
        ProgressBar progress = bar(10, 1000ms);
        for (const auto& [at, count] :
             {std::pair{500ms, 1u}, {999ms, 2u}, {1000ms, 4u}, {2000ms, 5u}, {4000ms, 10u}}) {
            now_ = start_ + at;
            done = count;
            // At 500 ms and 999 ms nothing is drawn. At 1000 ms, 4 of 10 gives 12 hashes and 4
            // files/s. At 2000 ms, 5 files give 2.5/s, shown as 2.
            progress.redraw([&] { return done; });
        }
        // finish() draws the current line once more and then "\n"; each line starts with "\r" and
        // ends with the erase-to-line-end escape.
        progress.finish();
    }
    EXPECT_EQ(drawn_,
              (std::vector<std::string>{
                  "\r[############                  ] 4 of 10 files, 4 files/s\x1B[K",
                  "\r[###############               ] 5 of 10 files, 2 files/s\x1B[K",
                  "\r[##############################] 10 of 10 files, 2 files/s\x1B[K",
                  "\r[##############################] 10 of 10 files, 2 files/s\x1B[K", "\n"}))
        << "nothing before the delay; the end of the line once the bar was drawn";
}

TEST_F(ProgressBarOnAClock, WithoutACountTheMarkerMovesWithTheTime) {
    ProgressBar progress = bar(7, 0ms);
    for (const auto at : {0ms, 500ms, 1000ms, 1500ms}) {
        now_ = start_ + at;
        // An empty count function makes the waiting line; with a 0 ms delay the first redraw
        // already draws.
        progress.redraw({});
    }
    EXPECT_EQ(drawn_, (std::vector<std::string>{
                          "\r[===                           ] 7 files, 0.0 s\x1B[K",
                          "\r[             ===              ] 7 files, 0.5 s\x1B[K",
                          "\r[                           ===] 7 files, 1.0 s\x1B[K",
                          "\r[              ===             ] 7 files, 1.5 s\x1B[K"}));
}

// run() ends with the full bar at the rate the clock gives, and draws nothing for work that
// ends before the delay.
TEST_F(ProgressBarOnAClock, RunEndsWithTheFullBar) {
    {
        ProgressBar progress = bar(3000, 1000ms);
        // The count says 0, yet the last line is full: 3000 over the 2 s that the work moved the
        // clock gives 1500 files/s.
        progress.run([&] { now_ = start_ + 2000ms; }, [] { return std::size_t{0}; });
    }
    // At least two lines are needed before drawn_.size() - 2 can be indexed.
    ASSERT_GE(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[drawn_.size() - 2],
              "\r[##############################] 3000 of 3000 files, 1500 files/s\x1B[K");
    EXPECT_EQ(drawn_.back(), "\n");

    drawn_.clear();
    now_ = start_;
    {
        ProgressBar progress = bar(3000, 1000ms);
        progress.run([&] { now_ = start_ + 999ms; });
    }
    // Work that ends at 999 ms, before the 1000 ms delay, leaves no line and no line end.
    EXPECT_TRUE(drawn_.empty());
}

}  // namespace
}  // namespace kx7
