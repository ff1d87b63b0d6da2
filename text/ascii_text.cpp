/*
 * Implements the ASCII-only text helpers: case-blind comparison, trimming of spaces and tabs,
 * joining with a separator, and escaping of control bytes as \xNN for messages. escaped and
 * inQuotes both build on appendEscaped.
 */
#include "text/ascii_text.h"

#include <algorithm>

namespace kx7 {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal also compares lengths, so "ab" against "ABC" is false rather
    // than a prefix match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upperCase(x) == upperCase(y); });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            out.append(separator);
        }
        out.append(texts[i]);
    }
    return out;
}

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (char c : text) {
        if (isControl(c)) {
            const auto byte = static_cast<unsigned char>(c);
            // append returns out, so the high digit follows the backslash-x at once; byte 0x1B
            // gives HEX[0x1] then HEX[0xB], written as \x1B.
            out.append("\\x").push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
}

std::string escaped(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

std::string inQuotes(std::string_view text) {
    std::string out = "'";
    appendEscaped(out, text);
    return out + "'";
}

}  // namespace kx7
