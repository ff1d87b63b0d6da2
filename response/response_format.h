#pragma once

// The lines of a response file, stated once: the keyword lines and the values each takes, the
// width the names are padded to, the comment mark and the line end. The composer writes by
// these, and the reader and the checker read by them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx7 {

enum class Keyword : std::uint8_t { File, Comp, Overwrite, CfgUpdate, SaveBackup };

struct KeywordRow {
    Keyword keyword;
    std::string_view name;
    // The two values it takes, the one that says yes first; none for FILE and COMP, whose
    // values are a directory and a product's or a component's text.
    std::array<std::string_view, 2> values;
};

// In the order of the file's keyword lines; a row's place is its keyword's value.
// clang-format off
//  keyword                                name          values
inline constexpr std::array<KeywordRow, 5> KEYWORDS{{
    {Keyword::File,       "FILE",       {}},
    {Keyword::Comp,       "COMP",       {}},
    {Keyword::Overwrite,  "OVERWRITE",  {"YES", "NO"}},
    {Keyword::CfgUpdate,  "CFGUPDATE",  {"AUTO", "MANUAL"}},
    {Keyword::SaveBackup, "SAVEBACKUP", {"YES", "NO"}},
}};
// clang-format on

// Names are padded with blanks to this width and followed by NAME_END, so that the "=" of
// every keyword line stands in column 19 ("%-18s= "); on a parameter's comment line the
// comment mark before the name shifts it to column 20.
inline constexpr std::size_t NAME_WIDTH = 18;
inline constexpr std::string_view NAME_END = "= ";
// A line that starts with it is a comment: the header, a parameter's line, a note.
inline constexpr char COMMENT_MARK = '*';
// Every line of the file ends so.
inline constexpr std::string_view LINE_END = "\r\n";

namespace format_checks {
constexpr bool keywordsInOrder() {
    for (std::size_t i = 0; i < KEYWORDS.size(); ++i) {
        if (static_cast<std::size_t>(KEYWORDS[i].keyword) != i ||
            KEYWORDS[i].name.size() >= NAME_WIDTH) {
            return false;
        }
    }
    return true;
}
static_assert(keywordsInOrder(), "a keyword's row is its place, and its name is narrower");
}  // namespace format_checks

constexpr const KeywordRow& keywordRow(Keyword keyword) {
    return KEYWORDS[static_cast<std::size_t>(keyword)];
}

// The value of a keyword that takes two: the first when yes, else the second.
constexpr std::string_view keywordValue(Keyword keyword, bool yes) {
    return keywordRow(keyword).values[yes ? 0 : 1];
}

// "%-18s= ": the name, blanks up to NAME_WIDTH, then NAME_END; appended to out.
inline void appendNamed(std::string& out, std::string_view name) {
    out.append(name);
    if (name.size() < NAME_WIDTH) {
        out.append(NAME_WIDTH - name.size(), ' ');
    }
    out.append(NAME_END);
}

}  // namespace kx7
