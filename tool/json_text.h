#pragma once

// Texts of the user's files in JSON without the loss of a byte: JSON holds UTF-8 only, so a
// text that is not UTF-8 (a file in another code set) is given as {"bytes": its bytes in
// base64} rather than with U+FFFD in place of what it held.

#include <nlohmann/json.hpp>
#include <string_view>

namespace kx7 {

// Whether text is well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool isUtf8(std::string_view text);

// text as a JSON string when it is UTF-8, else as {"bytes": "<base64>"}.
nlohmann::ordered_json jsonText(std::string_view text);

}  // namespace kx7
