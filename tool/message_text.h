#pragma once

#include <string>
#include <string_view>

namespace kx7 {

// text in single quotes for a message, each control byte as \xNN, so that a message stays
// on one line whatever it quotes. Other bytes are kept as they are.
std::string inQuotes(std::string_view text);

}  // namespace kx7
