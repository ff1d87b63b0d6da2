#pragma once

// The mends of a hand-edited response file that have exactly one right answer, each as edits
// of the file's bytes: line ends to CR LF, no byte-order mark, names and words in the
// catalogue's spelling (letter case, alias names), and the blanks around "=" of every keyword
// line and known setting as the dialog writes them ("%-18s= "). Nothing else is mended: an
// unknown name or a value out of range has no single right answer. Bytes in, edits out; no
// file, no terminal.
//
// Applying every edit gives a file in which findFixes finds nothing more, so a second mend
// changes nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/rules.h"
#include "response/response_document.h"

namespace kx7 {

// The bytes of range, replaced by replacement; an empty range inserts.
struct ByteEdit {
    Span range;
    std::string replacement;

    bool operator==(const ByteEdit&) const = default;
};

enum class FixKind : std::uint8_t {
    ByteOrderMark,  // the UTF-8 byte-order mark at the start
    LineEnds,       // every line that ends in LF or CR alone
    LastLineEnd,    // the last line, which has no line end
    NameCase,       // a keyword's or parameter's name in other letters
    AliasName,      // a parameter's alias name (…RF)
    ValueCase,      // a keyword's word, a component's or product's text or a value's word(s)
    Alignment,      // the blanks before the name and around "="
};

struct Fix {
    FixKind kind;
    // The rule of the checker's finding that it mends; none for an alignment, which is no
    // finding.
    std::optional<Rule> rule;
    // Where the checker's finding that it mends points, from 1; an alignment, which is no
    // finding, points at its line's first byte.
    std::size_t line;
    std::size_t column;
    std::string title;  // what it does, for a menu: "write YES", "end every line with CR LF"
    std::vector<ByteEdit> edits;  // in order of the bytes, none overlapping another

    bool operator==(const Fix&) const = default;
};

// Every mend of the document, ordered by line and column. A document read as UTF-16 has none.
std::vector<Fix> findFixes(const ResponseDocument& document);

// Only the alignments, for formatting; with comments, the parameters' comment lines
// ("*NAME = description") are aligned too, as the dialog writes them.
std::vector<Fix> findAlignments(const ResponseDocument& document, bool comments);

// The edits of the fixes as they are applied together: in order of the bytes, an edit that two
// fixes share once, and one that overlaps an edit before it left out.
std::vector<const ByteEdit*> editsToApply(const std::vector<Fix>& fixes);

// bytes with the edits of every fix applied, as editsToApply gives them.
std::string applyFixes(std::string_view bytes, const std::vector<Fix>& fixes);

}  // namespace kx7
