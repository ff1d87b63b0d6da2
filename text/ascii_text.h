#pragma once

// Text helpers for bytes in any code set that look at ASCII only: letter case, blanks,
// trimming, joining, and control bytes written out for messages. Letters are the 52 ASCII
// ones whatever the user's locale; no byte of 0x80 or above is changed or matched.

#include <string>
#include <string_view>
#include <vector>

namespace kx7 {

constexpr char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Blanks around names, values and fields are spaces and tabs.
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A byte that would break a message's line or move a terminal's cursor: 0x00 to 0x1F and
// 0x7F.
constexpr bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool equalIgnoringCase(std::string_view a, std::string_view b);

// text without the blanks at both ends.
std::string_view trimmed(std::string_view text);

// The texts with separator between each two.
std::string joined(const std::vector<std::string>& texts, std::string_view separator);

// text with each control byte written as \xNN, so that a message stays on one line whatever
// it quotes; every other byte as it is. Appended to out.
void appendEscaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);

// text escaped, in single quotes: 'text'.
std::string inQuotes(std::string_view text);

}  // namespace kx7
