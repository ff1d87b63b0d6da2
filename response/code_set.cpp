/*
 * Maps a character set's name to the bytes that lead its double-byte characters, and walks text by
 * characters in that set. named normalizes the name, looks it up in CODESETS and marks each lead
 * byte of the found ranges in a 256-entry table, so isLeadByte is one index. A UTF-8 name finds no
 * row and sets the UTF-8 flag instead. ofUserLocale builds a name from the platform and hands it
 * to named.
 */
#include "response/code_set.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <span>

#include "text/ascii_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace kx7 {
namespace {

// Rows of CODESETS that share one of these arrays share its ranges; each range includes both of
// its ends.
constexpr LeadByteRange SHIFT_JIS_LEAD_BYTES[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
constexpr LeadByteRange EAST_ASIAN_LEAD_BYTES[] = {{0x81, 0xFE}};

struct CodesetRow {
    std::string_view name;
    std::span<const LeadByteRange> leadBytes;
};

// clang-format off
// codeset name, upper case without "-" and "_" | lead-byte ranges
constexpr CodesetRow CODESETS[] = {
    {"SHIFTJIS",   SHIFT_JIS_LEAD_BYTES},
    {"SJIS",       SHIFT_JIS_LEAD_BYTES},
    {"CP932",      SHIFT_JIS_LEAD_BYTES},
    {"WINDOWS31J", SHIFT_JIS_LEAD_BYTES},
    {"GBK",        EAST_ASIAN_LEAD_BYTES},
    {"CP936",      EAST_ASIAN_LEAD_BYTES},
    {"GB2312",     EAST_ASIAN_LEAD_BYTES},
    {"GB18030",    EAST_ASIAN_LEAD_BYTES},
    {"UHC",        EAST_ASIAN_LEAD_BYTES},
    {"CP949",      EAST_ASIAN_LEAD_BYTES},
    {"EUCKR",      EAST_ASIAN_LEAD_BYTES},
    {"BIG5",       EAST_ASIAN_LEAD_BYTES},
    {"CP950",      EAST_ASIAN_LEAD_BYTES},
    {"BIG5HKSCS",  EAST_ASIAN_LEAD_BYTES},
};
// clang-format on

constexpr std::string_view UTF8 = "UTF8";

constexpr bool isNormalized(std::string_view name) {
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '-' || c == '_' || (c >= 'a' && c <= 'z'); });
}
// A row holding a lower-case letter, "-" or "_" could never equal what normalized returns, so the
// build fails instead of the lookup silently missing.
static_assert(std::all_of(std::begin(CODESETS), std::end(CODESETS),
                          [](const CodesetRow& row) { return isNormalized(row.name); }));

// For example "Shift_JIS" becomes "SHIFTJIS" and "utf-8" becomes "UTF8", the forms that CODESETS
// and UTF8 are written in.
std::string normalized(std::string_view codeset) {
    std::string out;
    for (char c : codeset) {
        if (c == '-' || c == '_') {
            continue;
        }
        out += upperCase(c);
    }
    return out;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence at text[at] when it is whole and well formed, else 1.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Leads below 0xC2 (ASCII, continuation bytes and the two overlong leads) and above 0xF4 stand
    // alone; 0xE2, for example, asks for three bytes.
    const std::size_t length = lead < 0xC2   ? 1
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 1;
    // A sequence cut off by the end of text counts as one byte, so the caller still advances and
    // nothing past size() is read.
    if (length == 1 || at + length > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[at + i]))) {
            return 1;
        }
    }
    return length;
}

}  // namespace

LeadByteRanges leadByteRangesForCodeset(std::string_view codeset) {
    const std::string name = normalized(codeset);
    for (const CodesetRow& row : CODESETS) {
        if (row.name == name) {
            return LeadByteRanges(row.leadBytes.begin(), row.leadBytes.end());
        }
    }
    return {};
}

CodeSet::CodeSet(const LeadByteRanges& leadBytes) : ranges_(leadBytes) {
    for (const LeadByteRange& range : ranges_) {
        // The counter is unsigned rather than uint8_t so that a range ending at 0xFF stops instead
        // of wrapping; a range whose first is above its last marks nothing.
        for (unsigned byte = range.first; byte <= range.last; ++byte) {
            leadBytes_[byte] = true;
        }
    }
}

CodeSet CodeSet::named(std::string_view codeset) {
    CodeSet set(leadByteRangesForCodeset(codeset));
    set.name_ = codeset;
    // Only the UTF-8 name sets the flag; it has no row, so its lead-byte ranges stay empty.
    set.utf8_ = normalized(codeset) == UTF8;
    return set;
}

CodeSet CodeSet::ofUserLocale() {
#ifdef _WIN32
    return named("CP" + std::to_string(GetACP()));
#else
    // This call also sets LC_CTYPE from the environment, which is the category nl_langinfo reads
    // the codeset from.
    const char* locale = std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
        codeset == nullptr) {
        return named("UTF-8");
    }
    return named(codeset);
#endif
}

std::size_t CodeSet::characterLength(std::string_view text, std::size_t at) const {
    if (utf8_) {
        return utf8Length(text, at);
    }
    return isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

std::size_t CodeSet::countCharacters(std::string_view text) const {
    // With no lead bytes and no UTF-8, every byte is a character, so the walk is skipped.
    if (!utf8_ && ranges_.empty()) {
        return text.size();
    }
    std::size_t count = 0;
    // characterLength returns at least 1, so the loop always ends; in UTF-8 the bytes C3 A9 count
    // as one character, and a lone 0xE9 also counts as one.
    for (std::size_t at = 0; at < text.size(); ++count) {
        at += characterLength(text, at);
    }
    return count;
}

}  // namespace kx7
