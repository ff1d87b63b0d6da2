#pragma once

// Walking NUL-terminated byte texts one character at a time, where a lead byte of the
// process's double-byte character set starts a two-byte character.

#include <cstdint>
#include <string_view>
#include <vector>

namespace kx7 {

struct LeadByteRange {
    std::uint8_t first;
    std::uint8_t last;

    bool operator==(const LeadByteRange&) const = default;
};

using LeadByteRanges = std::vector<LeadByteRange>;

// The lead-byte ranges of the character set named by codeset as the C library reports it
// (nl_langinfo(CODESET)); case, "-" and "_" do not matter. Empty for UTF-8, for every
// single-byte set and for any name that is not known here.
LeadByteRanges leadByteRangesForCodeset(std::string_view codeset);

// Reads the character set of the user's locale once (LC_CTYPE is set from the environment
// first) and keeps its ranges for the life of the process. Call it before the dialog exists.
// When the character set cannot be determined every byte is a character of its own, so
// 0x5C is always a backslash and 0x7C always a vertical bar.
void initLeadByteRanges();

// The ranges in force: empty until initLeadByteRanges() or setLeadByteRanges() runs.
const LeadByteRanges& leadByteRanges();
// Replaces the ranges in force; for tests, and for start-up on systems that report them in
// another way.
void setLeadByteRanges(LeadByteRanges ranges);

// The length of the character at position: 0 at the terminating NUL, 2 at a lead byte (the
// byte after it is not looked at), 1 otherwise.
int dbcsCharLength(const char* position);

// The first one-byte character equal to character; nullptr when there is none or text is
// nullptr. The second byte of a double-byte character is never compared.
const char* dbcsStrchr(const char* text, char character);

// The first character of text that equals a character of set (same length, same bytes);
// nullptr when there is none, or when either text is nullptr or empty.
//
// Both walks end at the terminating NUL even when a lead byte stands just before it: the
// lead byte then forms a character of its own and nothing past the NUL is read.
const char* dbcsStrpbrk(const char* text, const char* set);

}  // namespace kx7
