#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tool/progress_bar.h"

namespace kx7 {
namespace {

using namespace std::chrono_literals;

TEST(ProgressBar, Lines) {
    EXPECT_EQ(ProgressBar::doneLine(500, 3000, 2.0),
              "[#####                         ] 500 of 3000 files, 250 files/s");
    EXPECT_EQ(ProgressBar::doneLine(3000, 3000, 0.0),
              "[##############################] 3000 of 3000 files, 0 files/s");
    EXPECT_EQ(ProgressBar::waitingLine(3000, 0.0),
              "[===                           ] 3000 files, 0.0 s");
    EXPECT_EQ(ProgressBar::waitingLine(3000, 1.0),
              "[                           ===] 3000 files, 1.0 s");
    EXPECT_EQ(ProgressBar::waitingLine(3000, 2.54).substr(31), "] 3000 files, 2.5 s");
    for (double seconds = 0; seconds < 5; seconds += 0.013) {
        ASSERT_EQ(ProgressBar::waitingLine(7, seconds).find(']'), 31u) << seconds;
    }
}

TEST(ProgressBar, DrawnWhileTheWorkRunsOnceTheDelayHasPassed) {
    std::vector<std::string> drawn;
    {
        ProgressBar bar(10, ProgressBar::Clock::now(), 0ms,
                        [&](const std::string& text) { drawn.push_back(text); });
        bar.run([] { std::this_thread::sleep_for(350ms); });
    }
    ASSERT_GE(drawn.size(), 3u) << "a few redraws, the full bar and the end of its line";
    EXPECT_TRUE(drawn[0].starts_with("\r[")) << drawn[0];
    EXPECT_NE(drawn[0].find("] 10 files, 0."), std::string::npos) << drawn[0];
    EXPECT_TRUE(
        drawn[drawn.size() - 2].starts_with("\r[##############################] 10 of 10 files, "))
        << drawn[drawn.size() - 2];
    EXPECT_EQ(drawn.back(), "\n");
}

// Work that counts the files it has written shows how many, of how many, while it runs.
TEST(ProgressBar, ShowsTheFilesCountedSoFar) {
    std::vector<std::string> drawn;
    std::atomic<std::size_t> done{0};
    {
        ProgressBar bar(10, ProgressBar::Clock::now(), 0ms,
                        [&](const std::string& text) { drawn.push_back(text); });
        bar.run(
            [&] {
                for (std::size_t i = 1; i <= 4; ++i) {
                    std::this_thread::sleep_for(120ms);
                    done = i;
                }
            },
            [&] { return done.load(); });
    }
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_TRUE(drawn[0].starts_with("\r[")) << drawn[0];
    const bool showedSome = std::any_of(drawn.begin(), drawn.end(), [](const std::string& line) {
        for (const char* count : {"] 1 of 10 files", "] 2 of 10 files", "] 3 of 10 files"}) {
            if (line.find(count) != std::string::npos) {
                return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(showedSome) << "the count moves while the work runs";
    EXPECT_TRUE(drawn[drawn.size() - 2].starts_with("\r[##############################] 10 of 10"))
        << drawn[drawn.size() - 2];
}

TEST(ProgressBar, NothingForWorkShorterThanTheDelay) {
    std::vector<std::string> drawn;
    {
        ProgressBar bar(10, ProgressBar::Clock::now(), 10s,
                        [&](const std::string& text) { drawn.push_back(text); });
        bar.run([] { std::this_thread::sleep_for(150ms); });
    }
    EXPECT_TRUE(drawn.empty());
}

}  // namespace
}  // namespace kx7
