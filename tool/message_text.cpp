/*
 * Quotes text for a one-line message, writing each byte below 0x20 and DEL as \x with two
 * uppercase hex digits; a tab becomes \x09.
 */
#include "tool/message_text.h"

namespace kx7 {

std::string inQuotes(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out = "'";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out.append("\\x").push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    return out + "'";
}

}  // namespace kx7
