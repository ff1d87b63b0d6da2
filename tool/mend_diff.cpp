/*
 * Builds a unified diff between two versions of a response file, reading each through
 * readResponseDocument so that every line keeps its exact end bytes. linesOf gives each line two
 * forms: its raw bytes, used for comparing, and a shown form in which a line that maySetPassword
 * flags is cut before its value and followed by HIDDEN. Lines are compared by index, never
 * realigned, so changedLines counts the indices where the raw forms differ or only one side has a
 * line, and mendDiff groups nearby differing indices into hunks framed by CONTEXT unchanged lines.
 */
#include "tool/mend_diff.h"

#include <algorithm>
#include <vector>

#include "check/secret_line.h"
#include "response/response_document.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Unchanged lines shown on each side of a change, as diff -u shows by default.
constexpr std::size_t CONTEXT = 3;

struct Lines {
    std::string whole;  // every line as the diff shows it, each ended by the diff's own LF
    std::vector<std::string> shown;
    std::vector<std::string> raw;  // the bytes of each line with its end, for the comparison
};

Lines linesOf(std::string_view bytes) {
    const ResponseDocument document = readResponseDocument(bytes);
    Lines lines;
    for (const DocumentLine& line : document.lines) {
        const std::string_view text = document.text(line.text);
        const std::string_view end = lineEndBytes(line.end);
        lines.raw.push_back(std::string(text).append(end));
        std::string shown;
        if (maySetPassword(trimmed(text))) {
            // A line whose name matched one the catalogue knows keeps everything up to its value's
            // offset; any other line keeps only its leading blanks, and the rest of it is hidden.
            const bool named = (line.kind == LineKind::Setting || line.kind == LineKind::Keyword) &&
                               line.match.kind != NameKind::None;
            const std::size_t kept =
                named ? line.value.offset - line.text.offset
                      : static_cast<std::size_t>(
                            std::find_if_not(text.begin(), text.end(), isBlank) - text.begin());
            shown.append(text.substr(0, kept)).append(HIDDEN);
        } else {
            shown.append(text);
        }
        // The first LF ends the diff line itself; the marker after it is the one patch reads for a
        // last line without an end.
        if (line.end == LineEnd::None) {
            shown.append("\n\\ No newline at end of file\n");
        } else if (line.end == LineEnd::Lf) {
            shown.append("\n");
        } else {
            // CR LF, or CR alone, which the diff's own LF follows.
            shown.append("\r\n");
        }
        lines.shown.push_back(std::move(shown));
    }
    return lines;
}

// For example, start 5 with 3 lines gives "5,3", and start 5 with 0 lines gives "4,0".
std::string range(std::size_t start, std::size_t count) {
    // A hunk of no lines names the line before it.
    return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
}

}  // namespace

std::size_t changedLines(std::string_view before, std::string_view after) {
    const Lines a = linesOf(before);
    const Lines b = linesOf(after);
    std::size_t changed = 0;
    // A line present on one side only counts once: 4 lines against 5 that differ at index 2 give
    // 2.
    for (std::size_t i = 0; i < std::max(a.raw.size(), b.raw.size()); ++i) {
        changed += i >= a.raw.size() || i >= b.raw.size() || a.raw[i] != b.raw[i] ? 1 : 0;
    }
    return changed;
}

std::string mendDiff(std::string_view name, std::string_view before, std::string_view after) {
    // Identical bytes need no parsing and give an empty diff.
    if (before == after) {
        return {};
    }
    const Lines a = linesOf(before);
    const Lines b = linesOf(after);
    const std::size_t count = std::max(a.raw.size(), b.raw.size());
    const auto differs = [&](std::size_t i) {
        return i >= a.raw.size() || i >= b.raw.size() || a.raw[i] != b.raw[i];
    };
    const std::string shownName = escaped(name);
    std::string out = "--- " + shownName + "\n+++ " + shownName + "\n";
    for (std::size_t i = 0; i < count;) {
        if (!differs(i)) {
            ++i;
            continue;
        }
        // A hunk runs from CONTEXT lines before the first change to CONTEXT lines after the
        // last one that lies within 2 * CONTEXT unchanged lines of the one before it.
        const std::size_t first = i > CONTEXT ? i - CONTEXT : 0;
        std::size_t last = i;
        // last moves on as changes are found, so the window reaches on: changes at 5 and 10 give
        // first 2, the scan runs to 16, and with no later change end is 14.
        for (std::size_t j = i; j < count && j <= last + 2 * CONTEXT; ++j) {
            if (differs(j)) {
                last = j;
            }
        }
        const std::size_t end = std::min(count, last + CONTEXT + 1);
        std::string removed, added, body;
        std::size_t oldCount = 0, newCount = 0;
        // Within a run of changes, all removed lines are written before all added ones; a run ends
        // at each unchanged line and at the hunk's end.
        const auto flush = [&] {
            body += removed + added;
            removed.clear();
            added.clear();
        };
        for (std::size_t j = first; j < end; ++j) {
            if (!differs(j)) {
                flush();
                body += " " + a.shown[j];
                ++oldCount;
                ++newCount;
                continue;
            }
            // An index past one side's end appears only on the other side and counts only towards
            // that side's total.
            if (j < a.shown.size()) {
                removed += "-" + a.shown[j];
                ++oldCount;
            }
            if (j < b.shown.size()) {
                added += "+" + b.shown[j];
                ++newCount;
            }
        }
        flush();
        // Both ranges start at first + 1 because line i is line i on both sides; first 2 gives
        // "-3,…" and "+3,…".
        out += "@@ -" + range(first + 1, oldCount) + " +" + range(first + 1, newCount) + " @@\n" +
               body;
        // The next change lies more than 2 * CONTEXT lines past last, so its leading context
        // starts at or after end and hunks never overlap.
        i = end;
    }
    return out;
}

}  // namespace kx7
