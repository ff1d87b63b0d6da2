/*
 * Looks up a rule by its code, letter case aside, and picks the table code nearest to a mistyped
 * one. The nearness is a case-blind edit distance over at most the first 16 characters of each
 * text.
 */
#include "check/rules.h"

#include <algorithm>
#include <array>

#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Edit distance of two short texts, letter case aside.
std::size_t distance(std::string_view a, std::string_view b) {
    constexpr std::size_t LONGEST = 16;
    // Each text is cut to LONGEST characters so the fixed arrays always fit; anything past 16
    // characters does not count.
    a = a.substr(0, LONGEST);
    b = b.substr(0, LONGEST);
    std::array<std::size_t, LONGEST + 1> previous{}, current{};
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t changed = upperCase(a[i - 1]) == upperCase(b[j - 1]) ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + changed});
        }
        previous = current;
    }
    return previous[b.size()];
}

}  // namespace

std::optional<Rule> ruleOfCode(std::string_view code) {
    for (const RuleRow& row : RULES) {
        if (equalIgnoringCase(code, row.code)) {
            return row.rule;
        }
    }
    return std::nullopt;
}

std::string_view closestCode(std::string_view text) {
    // Only a strictly smaller distance replaces the best row, so ties keep the earliest row. For
    // example, "KX10" is one edit from both KX101 and KX102, and gives KX101.
    const RuleRow* best = &RULES[0];
    std::size_t bestDistance = distance(text, best->code);
    for (const RuleRow& row : RULES) {
        const std::size_t d = distance(text, row.code);
        if (d < bestDistance) {
            best = &row;
            bestDistance = d;
        }
    }
    return best->code;
}

}  // namespace kx7
