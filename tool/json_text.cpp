/*
 * Tells whether bytes are well-formed UTF-8 and builds the JSON for a text from that. A passing
 * text becomes a JSON string. Any other text becomes an object holding its base64, so no byte is
 * replaced.
 */
#include "tool/json_text.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace kx7 {
namespace {

std::string base64(std::string_view bytes) {
    static constexpr char DIGITS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes takes four digits. For example, 4 bytes give (4 + 2) / 3 *
    // 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        // Up to three bytes are packed big-endian into 24 bits, with missing ones as zero, and
        // each six bits index DIGITS. One byte 'M' (77) gives 19 and 16, so "TQ==".
        std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
        group |= left > 1 ? static_cast<unsigned char>(bytes[at + 1]) << 8 : 0;
        group |= left > 2 ? static_cast<unsigned char>(bytes[at + 2]) : 0;
        out.push_back(DIGITS[group >> 18 & 63]);
        out.push_back(DIGITS[group >> 12 & 63]);
        out.push_back(left > 1 ? DIGITS[group >> 6 & 63] : '=');
        out.push_back(left > 2 ? DIGITS[group & 63] : '=');
    }
    return out;
}

}  // namespace

bool isUtf8(std::string_view text) {
    // The forms of a character of two, three and four bytes: the lead bytes, the bits the
    // lead byte gives, and the least code point that needs as many bytes.
    struct Form {
        unsigned char firstLead, lastLead, leadBits;
        std::uint32_t least;
    };
    static constexpr Form FORMS[] = {
        {0xC2, 0xDF, 0x1F, 0x80}, {0xE0, 0xEF, 0x0F, 0x800}, {0xF0, 0xF4, 0x07, 0x10000}};
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t least = 0;
        // The lead byte's range picks the form. 0x80 to 0xC1 and 0xF5 to 0xFF match none and are
        // refused.
        for (std::size_t form = 0; form < std::size(FORMS); ++form) {
            if (lead >= FORMS[form].firstLead && lead <= FORMS[form].lastLead) {
                length = form + 2;
                code = lead & FORMS[form].leadBits;
                least = FORMS[form].least;
            }
        }
        // A character cut off by the end of the text is refused.
        if (length == 0 || text.size() - at < length) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3F);
        }
        // An overlong form decodes below its form's least: E0 80 80 gives 0, less than 0x800.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        at += length;
    }
    return true;
}

nlohmann::ordered_json jsonText(std::string_view text) {
    if (isUtf8(text)) {
        return std::string(text);
    }
    return {{"bytes", base64(text)}};
}

}  // namespace kx7
