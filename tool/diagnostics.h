#pragma once

// How the tool ends and what it says when it refuses something.

#include <string>
#include <string_view>

namespace kx7::tool {

inline constexpr std::string_view PROGRAM_NAME = "kx7resp-tool";

// The exit codes, as --help and the manual page document them.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_REFUSED = 1;  // the input or the output was refused; nothing written
inline constexpr int EXIT_USAGE = 2;    // the command line, or a file it names cannot be read

// text in single quotes for a message, each control byte as \xNN, so that a message stays
// on one line whatever it quotes. Other bytes are kept as they are.
std::string inQuotes(std::string_view text);

// "kx7resp-tool: message" and a line end on standard error, in one write.
void reportError(std::string_view message);

}  // namespace kx7::tool
