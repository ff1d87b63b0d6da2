#pragma once

// The character set that texts are walked and counted in: which bytes lead a double-byte
// character, and whether it is UTF-8. Each program's main reads it once from the user's
// locale and passes it down as a value to whatever walks text by characters (the directory
// rule, the composer's final backslash, the checker's counts and quotes); nothing reads it
// from anywhere else. A test builds the one it needs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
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

class CodeSet {
  public:
    // Every byte a character of its own (ASCII, Latin-1, or a set that is not known here),
    // so 0x5C is always a backslash and 0x7C always a vertical bar.
    CodeSet() = default;
    // A double-byte character set with these lead bytes.
    explicit CodeSet(const LeadByteRanges& leadBytes);

    // The set the C library names so: its lead bytes, and whether it is UTF-8.
    static CodeSet named(std::string_view codeset);
    // The set of the user's locale (LC_CTYPE is set from the environment first). The plain
    // C or POSIX locale means that no locale was chosen, not that the user wants ASCII: it
    // counts as UTF-8. For each program's main, once.
    static CodeSet ofUserLocale();

    // The name as the C library reports it; "UTF-8" for the plain locale, empty for a set
    // made of lead bytes alone.
    const std::string& name() const { return name_; }
    bool isUtf8() const { return utf8_; }
    const LeadByteRanges& leadByteRanges() const { return ranges_; }
    bool isLeadByte(unsigned char byte) const { return leadBytes_[byte]; }

    // The bytes of the character at text[at]: 2 for a lead byte with a byte after it, the
    // length of a whole UTF-8 sequence in UTF-8, else 1.
    std::size_t characterLength(std::string_view text, std::size_t at) const;
    // The characters of text, each counted once.
    std::size_t countCharacters(std::string_view text) const;

  private:
    std::string name_;
    bool utf8_ = false;
    LeadByteRanges ranges_;
    std::array<bool, 256> leadBytes_{};
};

}  // namespace kx7
