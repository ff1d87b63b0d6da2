#pragma once

// What check --fix would change, as a unified diff that patch applies: each line of the diff
// carries the file's line with its own line end, CR included, so that a line whose end alone
// is mended shows as removed and added (cat -A shows the CR as ^M). Nothing of a line that may
// set the password is shown: its value, or the whole line when its name is not one the
// catalogue knows, reads (hidden), as the check's findings write it.

#include <cstddef>
#include <string>
#include <string_view>

namespace kx7 {

// The diff of before and after, named name on both sides; empty when they are the same. The
// mends never add or remove a line, so line i of one is line i of the other.
std::string mendDiff(std::string_view name, std::string_view before, std::string_view after);

// How many lines differ.
std::size_t changedLines(std::string_view before, std::string_view after);

}  // namespace kx7
