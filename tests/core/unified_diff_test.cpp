/*
 * Checks unifiedDiff on lines given as text: one test against exact expected output, one against
 * 2000 random pairs, one against a large change. Three helpers check any diff without knowing it
 * beforehand: applied replays it over the first text as a patch would, changedLines counts removed
 * and added lines, and longestCommon gives the length of the longest common subsequence, so the
 * fewest possible changes are a.size() + b.size() - 2 × that length.
 */
#include "text/unified_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kx7 {
namespace {

std::vector<DiffLine> linesOf(const std::vector<std::string>& texts) {
    std::vector<DiffLine> lines;
    for (const std::string& text : texts) {
        // Each line's text is used for both fields of DiffLine.
        lines.push_back({text, text});
    }
    return lines;
}

std::string diffOf(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return unifiedDiff(linesOf(a), linesOf(b), "a", "b");
}

// The diff applied to a as patch applies it: every context and removed line must be a's next
// line; what results.
std::vector<std::string> applied(const std::vector<std::string>& a, const std::string& diff) {
    std::vector<std::string> out;
    // at is the next line of a still to consume; line counts diff lines so that the two header
    // lines are skipped.
    std::size_t at = 0;
    std::size_t line = 0;
    for (std::size_t start = 0; start < diff.size();) {
        const std::size_t end = diff.find('\n', start);
        const std::string text = diff.substr(start, end - start);
        start = end + 1;
        if (line++ < 2) {
            continue;
        }
        if (text.starts_with("@@ -")) {
            // stoul reads a's first line number and stops at the comma or space. A count of 0
            // names the line before the hunk, so it is taken as is; otherwise 1 is taken off. The
            // comma counts only before the first space, so in "@@ -1 +0,0" the added side's comma
            // is ignored and from is 0; "@@ -7,5" gives 6, so a[0] to a[5] are copied before the
            // hunk.
            std::size_t from = std::stoul(text.substr(4));
            const std::size_t comma = text.find(',');
            const bool empty = comma < text.find(' ', 4) && text[comma + 1] == '0';
            from = empty ? from : from - 1;
            EXPECT_GE(from, at) << diff;
            while (at < from) {
                out.push_back(a[at++]);
            }
            continue;
        }
        // A "+" line is added output and consumes nothing of a; a " " or "-" line must match a's
        // next line, and only a " " line is kept.
        if (text[0] == '+') {
            out.push_back(text.substr(1));
            continue;
        }
        EXPECT_LT(at, a.size()) << diff;
        EXPECT_EQ(a[at], text.substr(1)) << diff;
        if (text[0] == ' ') {
            out.push_back(text.substr(1));
        }
        ++at;
    }
    // Lines after the last hunk are unchanged and copied through.
    while (at < a.size()) {
        out.push_back(a[at++]);
    }
    return out;
}

std::size_t changedLines(const std::string& diff) {
    std::size_t count = 0;
    // Starting after the first newline skips the "--- " header; "+++ " is excluded by compare and
    // hunk headers begin with "@". For an empty diff, npos + 1 wraps to 0 and the loop does not
    // run.
    for (std::size_t at = diff.find('\n') + 1; at < diff.size(); at = diff.find('\n', at) + 1) {
        count += (diff[at] == '-' || diff[at] == '+') && diff.compare(at, 4, "+++ ") != 0 ? 1 : 0;
    }
    return count;
}

std::size_t longestCommon(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // table[i][j] is the longest common subsequence of a's first i lines and b's first j lines.
    std::vector<std::vector<std::size_t>> table(a.size() + 1,
                                                std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1
                                               : std::max(table[i - 1][j], table[i][j - 1]);
        }
    }
    return table[a.size()][b.size()];
}

TEST(UnifiedDiff, WritesHunksAsDiffDoes) {
    // As diff -u writes it for the same lines: two hunks when more than twice the context
    // lies between two changes, one when no more does.
    const std::vector<std::string> a{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    std::vector<std::string> b = a;
    b[1] = "two";
    b.erase(b.begin() + 9);
    EXPECT_EQ(diffOf(a, b),
              "--- a\n+++ b\n@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n@@ -7,5 +7,4 @@\n 7\n"
              " 8\n 9\n-10\n 11\n");
    b = {"1", "two", "3", "4", "5", "6", "7", "8", "10", "11"};
    EXPECT_EQ(diffOf(a, b),
              "--- a\n+++ b\n@@ -1,11 +1,10 @@\n 1\n-2\n+two\n 3\n 4\n 5\n 6\n 7\n 8\n-9\n"
              " 10\n 11\n");
    // A whole removal leaves b empty, written +0,0; a one-line range drops its count, as in -1.
    EXPECT_EQ(diffOf({"x"}, {}), "--- a\n+++ b\n@@ -1 +0,0 @@\n-x\n");
    EXPECT_EQ(diffOf({}, {"x", "y"}), "--- a\n+++ b\n@@ -0,0 +1,2 @@\n+x\n+y\n");
    // Equal texts give an empty string, without even headers.
    EXPECT_EQ(diffOf(a, a), "");
}

// For random texts: the diff turns the first into the second, with the fewest changed lines.
TEST(UnifiedDiff, TurnsOneTextIntoTheOtherWithTheFewestChanges) {
    // A fixed seed keeps the rounds the same on each run; up to 13 lines from three letters make
    // repeated lines, and so many equally short diffs, common.
    std::mt19937 random(20);
    for (int round = 0; round < 2000; ++round) {
        const auto text = [&] {
            std::vector<std::string> lines(random() % 14);
            for (std::string& line : lines) {
                line = std::string(1, static_cast<char>('a' + random() % 3));
            }
            return lines;
        };
        const std::vector<std::string> a = text();
        const std::vector<std::string> b = text();
        const std::string diff = diffOf(a, b);
        ASSERT_EQ(applied(a, diff), b) << diff;
        // Each line outside a longest common subsequence must be removed or added exactly once.
        ASSERT_EQ(changedLines(diff), a.size() + b.size() - 2 * longestCommon(a, b)) << diff;
    }
}

// Texts too different to search are shown replaced whole, and still turn into each other.
TEST(UnifiedDiff, AMiddleTooDifferentToSearchIsReplacedWhole) {
    std::vector<std::string> a;
    std::vector<std::string> b;
    for (int i = 0; i < 1500; ++i) {
        a.push_back("a" + std::to_string(i));
        b.push_back("b" + std::to_string(i));
    }
    // Only the shared first line is common, so the fewest changes are 1501 + 1501 - 2 × 1 = 3000,
    // every other line removed and added.
    a.insert(a.begin(), "same");
    b.insert(b.begin(), "same");
    const std::string diff = diffOf(a, b);
    EXPECT_EQ(applied(a, diff), b);
    EXPECT_EQ(changedLines(diff), 3000u);
}

}  // namespace
}  // namespace kx7
