/*
 * Turns the checker's bytes into text that each report format can carry. One strict per-character
 * UTF-8 scanner, utf8Length, is shared by isValidUtf8 and utf8Shown. Text that is not UTF-8 goes
 * into the JSON report as a base64 object. Paths and workflow-command texts are percent-encoded
 * byte by byte through appendPercent, and only the set of bytes to encode differs between them. No
 * function keeps state, so each can be called on its own in any order.
 */
#include "tool/report_text.h"

#include <cstdint>

namespace kx7 {
namespace {

constexpr char HEX[] = "0123456789ABCDEF";

// The length of the UTF-8 character at text[at], or 0 where none starts: no overlong form,
// no surrogate, nothing above U+10FFFF.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // These bounds change only for the four leads below. E0 needs at least A0, which rejects
    // overlong three-byte forms. ED stops at 9F, which rejects the surrogates. F0 needs at least
    // 90, which rejects overlong four-byte forms. F4 stops at 8F, so nothing goes above U+10FFFF.
    // C0 and C1 are refused outright because they only start overlong two-byte forms.
    std::uint8_t low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is checked before any later byte is read, so a sequence cut off at the end of the
    // text counts as invalid rather than reading past it.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = at + 2; i < at + length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

void appendPercent(std::string& out, char c) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(HEX[byte >> 4]);
    out.push_back(HEX[byte & 0xF]);
}

bool inPathSegment(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@").find(c) != std::string_view::npos;
}

std::string escapedFor(std::string_view text, std::string_view escaped) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (escaped.find(c) != std::string_view::npos) {
            appendPercent(out, c);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string base64(std::string_view bytes) {
    static constexpr char DIGITS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes becomes four digits. For example, 4 bytes make 2 groups,
    // which is 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        // Up to three bytes are packed into 24 bits, and missing bytes are zero. Digit i is
        // written only while i <= count. For example, "M" (0x4D) gives group 0x4D0000, whose top
        // six bits are 19 ('T') and next six are 16 ('Q'), so the output is "TQ==".
        for (std::size_t i = 0; i < 3; ++i) {
            group = group << 8 | (i < count ? static_cast<std::uint8_t>(bytes[at + i]) : 0u);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            out.push_back(i <= count ? DIGITS[(group >> (18 - 6 * i)) & 0x3F] : '=');
        }
    }
    return out;
}

nlohmann::ordered_json losslessText(std::string_view text) {
    if (isValidUtf8(text)) {
        return std::string(text);
    }
    // An object rather than a string, so that a reader can tell re-encoded bytes from text that
    // was carried unchanged.
    return {{"bytes", base64(text)}};
}

std::string utf8Shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(text, at);
        if (length == 0) {
            // Only the single byte that starts no character is escaped, and the scan resumes at
            // the next byte, so valid characters after it are kept as they are.
            out.append("\\x").push_back(HEX[static_cast<std::uint8_t>(text[at]) >> 4]);
            out.push_back(HEX[static_cast<std::uint8_t>(text[at]) & 0xF]);
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string uriReference(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    bool firstSegment = true;
    for (char c : path) {
        if (c == '/') {
            firstSegment = false;
            out.push_back(c);
        } else if (inPathSegment(c) && !(c == ':' && firstSegment)) {
            out.push_back(c);
        } else {
            appendPercent(out, c);
        }
    }
    return out;
}

std::string workflowMessage(std::string_view text) {
    // The '%' sign is escaped along with CR and LF, so every '%' in the output starts an escape.
    return escapedFor(text, "%\r\n");
}

std::string workflowProperty(std::string_view text) {
    return escapedFor(text, "%\r\n:,");
}

}  // namespace kx7
