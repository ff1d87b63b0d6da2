#pragma once

// What every command of the tool shares: its exit codes and its one-line error reports.

#include <string_view>

namespace kx7 {

inline constexpr int EXIT_DONE = 0;     // done; no file has an error
inline constexpr int EXIT_REFUSED = 1;  // input refused, or a checked file has errors
inline constexpr int EXIT_USAGE = 2;    // wrong usage, or a file that cannot be read

// One line on standard error: "kx7resp-tool: " and the message.
void reportError(std::string_view message);

// One line on standard error about a place in a file the user gave, as compilers write them:
// "FILE:LINE: " and the message.
void reportAt(std::string_view place, std::string_view message);

}  // namespace kx7
