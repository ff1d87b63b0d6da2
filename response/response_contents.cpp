/*
 * Reads a parsed response document back into what it asks for, and ties each of the
 * administrator's comment lines to the line it precedes. The product names, product identifiers
 * and component names are loaded from the string table once, on first use. Every lookup compares
 * against them ignoring letter case. readResponseContents walks the lines in order, sorts keyword
 * and setting lines into their lists, and gives each run of notes the anchor of the next line that
 * ends it.
 */
#include "response/response_contents.h"

#include <string>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// The catalogue's texts, loaded once.
struct CatalogueTexts {
    std::array<std::string, PRODUCT_COUNT> productNames;
    std::array<std::string, PRODUCT_COUNT> productIdentifiers;
    // Every row of ComponentTable but its last is loaded, so componentOfText never returns the
    // last row.
    std::array<std::string, ComponentTable.size() - 1> componentNames;

    static const CatalogueTexts& get() {
        // A function-local static is built on the first call only, and the language makes that
        // build happen once even across threads; each text is cut to TEXT_BUFFER less one bytes.
        static const CatalogueTexts texts = [] {
            const auto load = [](std::uint32_t id) {
                return loadText(stringTable(), static_cast<ResourceId>(id), TEXT_BUFFER);
            };
            CatalogueTexts t;
            for (std::size_t row = 0; row < PRODUCT_COUNT; ++row) {
                t.productNames[row] = load(ProductTable[row].displayStringId);
                t.productIdentifiers[row] = load(ProductTable[row].componentIdStringId);
            }
            for (std::size_t row = 0; row < t.componentNames.size(); ++row) {
                t.componentNames[row] = load(ComponentTable[row].stringId);
            }
            return t;
        }();
        return texts;
    }
};

bool isKeyword(const NameMatch& match, Keyword keyword) {
    // The kind is checked first, so index is used into KEYWORDS only when it belongs to a keyword.
    return match.kind == NameKind::Keyword && KEYWORDS[match.index].keyword == keyword;
}

// Whether the first line is the header the composer writes: the comment mark and a
// product's name, in any letter case.
bool namesAProduct(std::string_view header) {
    for (const std::string& name : CatalogueTexts::get().productNames) {
        if (equalIgnoringCase(header, name)) {
            return true;
        }
    }
    return false;
}

ContentsLine contentsLine(const ResponseDocument& document, std::size_t index) {
    const DocumentLine& line = document.lines[index];
    // raw runs from the value's start to the end of the line's text, so it keeps the blanks after
    // the value that value drops.
    return {index, document.text(line.name), document.text(line.value),
            document.text({line.value.offset, line.text.end() - line.value.offset}), line.match};
}

}  // namespace

const std::string& productName(std::uint32_t row) {
    return CatalogueTexts::get().productNames.at(row);
}

const std::string& componentName(std::uint16_t row) {
    return CatalogueTexts::get().componentNames.at(row);
}

std::optional<std::uint32_t> productOfIdentifier(std::string_view text) {
    const auto& identifiers = CatalogueTexts::get().productIdentifiers;
    for (std::size_t row = 0; row < identifiers.size(); ++row) {
        if (equalIgnoringCase(text, identifiers[row])) {
            return static_cast<std::uint32_t>(row);
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> componentOfText(std::string_view text) {
    const auto& names = CatalogueTexts::get().componentNames;
    for (std::size_t row = 0; row < names.size(); ++row) {
        if (equalIgnoringCase(text, names[row])) {
            return static_cast<std::uint16_t>(row);
        }
    }
    return std::nullopt;
}

Anchor anchorOf(const ResponseDocument& document, const DocumentLine& line) {
    const NameMatch& match = line.match;
    switch (line.kind) {
        case LineKind::Keyword:
            // A COMP line's value decides its anchor: a product identifier gives Product with
            // index 0, a component's text gives that component's row, and any other value falls
            // back to the COMP keyword itself.
            if (isKeyword(match, Keyword::Comp)) {
                const std::string_view value = document.text(line.value);
                if (productOfIdentifier(value)) {
                    return {AnchorKind::Product, 0};
                }
                if (const auto component = componentOfText(value)) {
                    return {AnchorKind::Component, *component};
                }
            }
            return {AnchorKind::Keyword, match.index};
        case LineKind::Setting:
        case LineKind::ParameterComment:
            // A setting or comment line whose name is unknown gets no anchor, the same as a line
            // without a name.
            if (match.kind == NameKind::Parameter || match.kind == NameKind::Alias) {
                return {AnchorKind::Parameter, match.index};
            }
            break;
        case LineKind::Empty:
        case LineKind::Header:
        case LineKind::Comment:
        case LineKind::Unreadable:
            break;
    }
    return {};
}

ResponseContents readResponseContents(const ResponseDocument& document) {
    ResponseContents contents;
    std::size_t waiting = 0;  // notes at the end of the list that wait for a named line
    const auto anchorNotes = [&](Anchor anchor) {
        // Gives the last waiting notes this anchor and clears the count; for example, two comment
        // lines followed by a FILE line both get FILE's anchor.
        for (std::size_t i = contents.notes.size() - waiting; i < contents.notes.size(); ++i) {
            contents.notes[i].anchor = anchor;
        }
        waiting = 0;
    };
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const DocumentLine& line = document.lines[i];
        switch (line.kind) {
            case LineKind::Header:
            case LineKind::Comment:
                // A header that names a product is the composer's own and is not kept; any other
                // first-line comment becomes a note with header set.
                if (line.kind == LineKind::Header && namesAProduct(document.text(line.value))) {
                    break;
                }
                contents.notes.push_back({i, {}, line.kind == LineKind::Header});
                ++waiting;
                break;
            case LineKind::Keyword: {
                anchorNotes(anchorOf(document, line));
                ContentsLine read = contentsLine(document, i);
                if (!isKeyword(line.match, Keyword::Comp)) {
                    contents.keywords[line.match.index].push_back(read);
                } else if (const auto product = productOfIdentifier(read.value);
                           product && !contents.productRow) {
                    contents.productRow = *product;
                    contents.productLine = read;
                } else {
                    contents.components.push_back({read, componentOfText(read.value)});
                }
                break;
            }
            case LineKind::Setting:
                anchorNotes(anchorOf(document, line));
                contents.settings.push_back(contentsLine(document, i));
                break;
            case LineKind::ParameterComment:
            case LineKind::Unreadable:
                // These lines are not stored, but they still end the run of waiting notes; an
                // unreadable line gives those notes a None anchor.
                anchorNotes(anchorOf(document, line));
                break;
            // Empty lines neither anchor nor clear waiting notes, so a blank line between a
            // comment and the next named line does not separate them.
            case LineKind::Empty:
                break;
        }
    }
    // Notes still waiting here keep their default None anchor.
    return contents;
}

}  // namespace kx7
