#include "text/unified_diff.h"

#include <algorithm>
#include <cstdint>

namespace kx7 {
namespace {

// The most changes searched for before the middle is taken as replaced whole: the search
// keeps 2 * d + 3 numbers for the d-th change, some 8 MB at the most.
constexpr std::size_t MOST_EDITS = 1000;

enum class Op : std::uint8_t { Same, Removed, Added };

// The fewest removals and additions that turn a into b (Myers' greedy search), in order; a
// middle too different to search is removed and added whole.
std::vector<Op> editScript(const std::vector<DiffLine>& a, std::size_t aBegin, std::size_t aEnd,
                           const std::vector<DiffLine>& b, std::size_t bBegin, std::size_t bEnd) {
    const auto n = static_cast<std::ptrdiff_t>(aEnd - aBegin);
    const auto m = static_cast<std::ptrdiff_t>(bEnd - bBegin);
    const std::ptrdiff_t most = std::min<std::ptrdiff_t>(n + m, MOST_EDITS);
    const std::ptrdiff_t offset = most + 1;
    std::vector<std::ptrdiff_t> furthest(2 * static_cast<std::size_t>(offset) + 1, 0);
    // For each number of changes d, the furthest points reached with one change fewer, on
    // the diagonals -d - 1 to d + 1.
    std::vector<std::vector<std::ptrdiff_t>> trace;
    const auto same = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
        return a[aBegin + static_cast<std::size_t>(x)].bytes ==
               b[bBegin + static_cast<std::size_t>(y)].bytes;
    };
    std::ptrdiff_t found = -1;
    for (std::ptrdiff_t d = 0; d <= most && found < 0; ++d) {
        trace.emplace_back(furthest.begin() + (offset - d - 1),
                           furthest.begin() + (offset + d + 2));
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            std::ptrdiff_t x =
                k == -d || (k != d && furthest[static_cast<std::size_t>(offset + k - 1)] <
                                          furthest[static_cast<std::size_t>(offset + k + 1)])
                    ? furthest[static_cast<std::size_t>(offset + k + 1)]
                    : furthest[static_cast<std::size_t>(offset + k - 1)] + 1;
            std::ptrdiff_t y = x - k;
            while (x < n && y < m && same(x, y)) {
                ++x;
                ++y;
            }
            furthest[static_cast<std::size_t>(offset + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    std::vector<Op> script;
    if (found < 0) {
        script.assign(static_cast<std::size_t>(n), Op::Removed);
        script.insert(script.end(), static_cast<std::size_t>(m), Op::Added);
        return script;
    }
    // Back from the end: at each number of changes, the step that reached the point.
    std::ptrdiff_t x = n;
    std::ptrdiff_t y = m;
    for (std::ptrdiff_t d = found; d > 0; --d) {
        const std::vector<std::ptrdiff_t>& row = trace[static_cast<std::size_t>(d)];
        const auto at = [&](std::ptrdiff_t k) { return row[static_cast<std::size_t>(k + d + 1)]; };
        const std::ptrdiff_t k = x - y;
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        const std::ptrdiff_t previousK = down ? k + 1 : k - 1;
        const std::ptrdiff_t previousX = at(previousK);
        const std::ptrdiff_t previousY = previousX - previousK;
        while (x > (down ? previousX : previousX + 1) && y > (down ? previousY + 1 : previousY)) {
            script.push_back(Op::Same);
            --x;
            --y;
        }
        script.push_back(down ? Op::Added : Op::Removed);
        x = previousX;
        y = previousY;
    }
    while (x > 0 && y > 0) {
        script.push_back(Op::Same);
        --x;
        --y;
    }
    std::reverse(script.begin(), script.end());
    return script;
}

// "start,count" as diff -u writes a range: a single line by its number alone, no line by
// the number of the line before it.
std::string range(std::size_t start, std::size_t count) {
    if (count == 1) {
        return std::to_string(start + 1);
    }
    return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
}

}  // namespace

std::string unifiedDiff(const std::vector<DiffLine>& before, const std::vector<DiffLine>& after,
                        std::string_view beforeName, std::string_view afterName,
                        std::size_t context) {
    // The common start and end need no search.
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head].bytes == after[head].bytes) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail].bytes == after[after.size() - 1 - tail].bytes) {
        ++tail;
    }
    if (head == before.size() && head == after.size()) {
        return {};
    }
    std::vector<Op> script(head, Op::Same);
    const std::vector<Op> middle =
        editScript(before, head, before.size() - tail, after, head, after.size() - tail);
    script.insert(script.end(), middle.begin(), middle.end());
    script.insert(script.end(), tail, Op::Same);

    std::string out;
    out.append("--- ").append(beforeName).append("\n");
    out.append("+++ ").append(afterName).append("\n");
    // Where each step of the script stands in the two texts.
    std::vector<std::size_t> aAt(script.size() + 1, 0);
    std::vector<std::size_t> bAt(script.size() + 1, 0);
    for (std::size_t i = 0; i < script.size(); ++i) {
        aAt[i + 1] = aAt[i] + (script[i] != Op::Added ? 1 : 0);
        bAt[i + 1] = bAt[i] + (script[i] != Op::Removed ? 1 : 0);
    }
    for (std::size_t i = 0; i < script.size();) {
        if (script[i] == Op::Same) {
            ++i;
            continue;
        }
        // A hunk: from `context` lines before this change to `context` lines after the last
        // change that lies within twice the context of the one before it.
        const std::size_t first = i > context ? i - context : 0;
        std::size_t last = i;
        for (std::size_t j = i; j < script.size(); ++j) {
            if (script[j] != Op::Same) {
                last = j;
            } else if (j - last > 2 * context) {
                break;
            }
        }
        const std::size_t end = std::min(last + 1 + context, script.size());
        out.append("@@ -")
            .append(range(aAt[first], aAt[end] - aAt[first]))
            .append(" +")
            .append(range(bAt[first], bAt[end] - bAt[first]))
            .append(" @@\n");
        for (std::size_t j = first; j < end; ++j) {
            switch (script[j]) {
                case Op::Same:
                    out.append(" ").append(before[aAt[j]].shown);
                    break;
                case Op::Removed:
                    out.append("-").append(before[aAt[j]].shown);
                    break;
                case Op::Added:
                    out.append("+").append(after[bAt[j]].shown);
                    break;
            }
            out.push_back('\n');
        }
        i = end;
    }
    return out;
}

}  // namespace kx7
