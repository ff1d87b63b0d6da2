#pragma once

// What a response file asks of an installation, read back from its document: the product,
// the components, the keyword lines, the settings, and the administrator's own comment lines
// with the line each stood before. The composer's inverse, for the commands that carry a
// file forward and that compare two. It judges nothing: what is wrong with a file is the
// checker's to say, and a line that is neither read nor kept here (an unreadable line, a
// parameter's comment line) is the caller's to refuse or to pass over.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "response/response_document.h"
#include "response/response_format.h"

namespace kx7 {

// A keyword line or a setting.
struct ContentsLine {
    std::size_t line = 0;    // its place in the document's lines
    std::string_view name;   // as written
    std::string_view value;  // as written, without the blanks around it
    std::string_view raw;    // from the value to the line's end, the blanks after it kept
    NameMatch match;         // of the name: a keyword, a parameter or its alias, or none
};

// What a line of the file stands for, so that a note can find the line it stood before
// again in another file: a keyword, the product's COMP line, a component's COMP line, or a
// parameter's line (its comment line or its setting alike).
enum class AnchorKind : std::uint8_t { None, Keyword, Product, Component, Parameter };

struct Anchor {
    AnchorKind kind = AnchorKind::None;
    std::uint16_t index = 0;  // into KEYWORDS, ComponentTable or ParameterCatalogue

    bool operator==(const Anchor&) const = default;
};

// A comment line of the administrator's own: a comment that is no parameter's line, or a
// first line that does not name a product.
struct Note {
    std::size_t line = 0;
    Anchor anchor;        // of the first line after it that has a name; None at the end of the file
    bool header = false;  // the first line, in the header's place
};

struct ResponseContents {
    // The product: the first COMP line whose value is a product's identifier, in any letter
    // case (the line that the checker takes for the product's).
    std::optional<std::uint32_t> productRow;
    std::optional<ContentsLine> productLine;
    // Every other COMP line in the file's order, with its component's row in ComponentTable
    // when its value is a component's text in any letter case.
    struct Component {
        ContentsLine line;
        std::optional<std::uint16_t> row;
    };
    std::vector<Component> components;
    // The lines of the other keywords (FILE, OVERWRITE, CFGUPDATE, SAVEBACKUP), by their
    // place in KEYWORDS, in the file's order; a keyword given twice has two.
    std::array<std::vector<ContentsLine>, KEYWORDS.size()> keywords;
    // NAME = value for any name that is no keyword, known (a parameter, or its alias) or not.
    std::vector<ContentsLine> settings;
    std::vector<Note> notes;
};

// The contents of a document read from bytes (readResponseDocument); they point into those
// bytes, which must outlive them.
ResponseContents readResponseContents(const ResponseDocument& document);

// What a line of the document stands for, as a note placed before it would remember it.
Anchor anchorOf(const ResponseDocument& document, const DocumentLine& line);

// The texts the dialog shows for a product and a component, by their rows.
const std::string& productName(std::uint32_t row);
const std::string& componentName(std::uint16_t row);

// The product whose COMP identifier the text is, in any letter case.
std::optional<std::uint32_t> productOfIdentifier(std::string_view text);
// The component whose text the text is, in any letter case.
std::optional<std::uint16_t> componentOfText(std::string_view text);

}  // namespace kx7
