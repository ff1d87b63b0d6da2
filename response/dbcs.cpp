#include "response/dbcs.h"

#include <algorithm>
#include <clocale>
#include <span>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace kx7 {
namespace {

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

constexpr bool isNormalized(std::string_view name) {
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '-' || c == '_' || (c >= 'a' && c <= 'z'); });
}
static_assert(std::all_of(std::begin(CODESETS), std::end(CODESETS),
                          [](const CodesetRow& row) { return isNormalized(row.name); }));

std::string normalized(std::string_view codeset) {
    std::string out;
    for (char c : codeset) {
        if (c == '-' || c == '_') {
            continue;
        }
        out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

LeadByteRanges& rangesInForce() {
    static LeadByteRanges ranges;
    return ranges;
}

// A lead byte just before the terminating NUL ends the text: nothing past the NUL is read.
const char* afterCharacter(const char* position, int length) {
    return length == 2 && position[1] == '\0' ? position + 1 : position + length;
}

bool sameCharacter(const char* a, int lengthA, const char* b, int lengthB) {
    return lengthA == lengthB && a[0] == b[0] && (lengthA == 1 || a[1] == b[1]);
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

void initLeadByteRanges() {
#ifdef _WIN32
    setLeadByteRanges(leadByteRangesForCodeset("CP" + std::to_string(GetACP())));
#else
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    setLeadByteRanges(codeset ? leadByteRangesForCodeset(codeset) : LeadByteRanges{});
#endif
}

const LeadByteRanges& leadByteRanges() {
    return rangesInForce();
}

void setLeadByteRanges(LeadByteRanges ranges) {
    rangesInForce() = std::move(ranges);
}

int dbcsCharLength(const char* position) {
    const auto byte = static_cast<unsigned char>(*position);
    if (byte == 0) {
        return 0;
    }
    for (const LeadByteRange& range : rangesInForce()) {
        if (range.first <= byte && byte <= range.last) {
            return 2;
        }
    }
    return 1;
}

const char* dbcsStrchr(const char* text, char character) {
    if (text == nullptr) {
        return nullptr;
    }
    for (const char* p = text; *p != '\0';) {
        const int length = dbcsCharLength(p);
        if (length == 1 && *p == character) {
            return p;
        }
        p = afterCharacter(p, length);
    }
    return nullptr;
}

const char* dbcsStrpbrk(const char* text, const char* set) {
    if (text == nullptr || set == nullptr) {
        return nullptr;
    }
    for (const char* p = text; *p != '\0';) {
        const int length = dbcsCharLength(p);
        for (const char* s = set; *s != '\0';) {
            const int setLength = dbcsCharLength(s);
            if (sameCharacter(p, length, s, setLength)) {
                return p;
            }
            s = afterCharacter(s, setLength);
        }
        p = afterCharacter(p, length);
    }
    return nullptr;
}

}  // namespace kx7
