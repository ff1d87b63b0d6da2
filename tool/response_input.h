#pragma once

// A response file read for a command, or standard input for "-": to its end as cat reads it,
// and no more than any response file holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx7 {

inline constexpr std::string_view STANDARD_INPUT = "-";
// How messages name standard input.
inline constexpr std::string_view STANDARD_INPUT_NAME = "<stdin>";

struct ResponseInput {
    std::string bytes;
    std::optional<std::uint32_t> mode;  // of a regular file only
    std::string error;                  // why it could not be read; empty when it was
};

ResponseInput readResponseInput(const std::string& name);

}  // namespace kx7
