#pragma once

// What an installation would do differently with one response file than with another: the
// product, the components as a set, the directory, the three options and the settings, each
// read as the checker reads it (names in any letter case, values by their rule). Comment
// lines, alignment, line ends and the order of the lines make no difference. No I/O.

#include <cstdint>
#include <string>
#include <vector>

#include "response/response_document.h"

namespace kx7 {

enum class ChangeKind : std::uint8_t { Changed, Added, Removed };

struct Difference {
    ChangeKind kind = ChangeKind::Changed;
    // COMP for the product and the components, a keyword, or a parameter as the catalogue
    // spells it; a name the catalogue does not know, in capitals.
    std::string name;
    // As written in each file, without the blanks around them; "; " between the values of a
    // name set more than once. Empty on the side where the name is missing.
    std::string before;
    std::string after;
    // A value that may be the password: compared, never to be shown.
    bool secret = false;

    bool operator==(const Difference&) const = default;
};

// The differences from `before` to `after`: the product, the directory, the components, the
// options, then the settings in catalogue order and those of unknown names by name.
std::vector<Difference> compareResponseFiles(const ResponseDocument& before,
                                             const ResponseDocument& after);

// One line for a difference, as the diff command prints it: "DIAGLEVEL: 2 -> 3",
// "+ COMP ++LensComp++", "- DIAGPATH (was C:\LOGS)", "VEXO_PASSWORD: changed". Control bytes
// of values are written as \xNN.
std::string differenceLine(const Difference& difference);

}  // namespace kx7
