#pragma once

// Two texts' lines compared and written as a unified diff, as diff -u writes one, for a
// person to read before anything is written. What a line shows is the caller's (a value to
// hide, a control byte to write out); lines are compared by the bytes they are given.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx7 {

struct DiffLine {
    std::string_view bytes;  // what is compared: the line with its end
    std::string shown;       // what the diff shows of it, without a line end
};

// "--- beforeName", "+++ afterName", then each hunk: "@@ -start,count +start,count @@" and
// its lines, " " for a line both have, "-" and "+" for the removed and the added, with
// `context` unchanged lines around the changes; each output line ends in "\n". Empty when the
// lines are the same. Past a few thousand changed lines, the changed middle is shown removed
// and added whole rather than searched for the fewest changes.
std::string unifiedDiff(const std::vector<DiffLine>& before, const std::vector<DiffLine>& after,
                        std::string_view beforeName, std::string_view afterName,
                        std::size_t context = 3);

}  // namespace kx7
