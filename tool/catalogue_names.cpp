/*
 * Finds the catalogue's products and components by the names a user gives, and lists them for
 * messages. Texts come from the string table by their ids. Products are the rows of ProductTable
 * before the first whose display id is 0, and components the entries of ComponentTable before the
 * first whose bit is 0. A component is offered by a product when its bit is in the product's
 * componentMask. Lookups use texts loaded once per run, matched by namesText.
 */
#include "tool/catalogue_names.h"

#include "resources/text_resources.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

std::string text(std::uint32_t stringId) {
    return loadText(stringTable(), static_cast<ResourceId>(stringId), TEXT_BUFFER);
}

}  // namespace

// A name matches exactly, or, when it holds no '+', as the text with its '+' signs skipped, letter
// by letter in either case. For example, "c" matches "C++": the '+' signs are skipped and 'c'
// equals 'C' in lower case, so at ends at 1, the given size. But "c+" does not match "C++", since
// a name holding '+' must match exactly.
bool namesText(std::string_view given, std::string_view text) {
    if (given == text) {
        return true;
    }
    if (given.find('+') != std::string_view::npos) {
        return false;
    }
    std::size_t at = 0;
    for (char c : text) {
        if (c == '+') {
            continue;
        }
        if (at == given.size() || lowerCase(given[at]) != lowerCase(c)) {
            return false;
        }
        ++at;
    }
    // Without the empty check, an empty name would match a text made only of '+' signs.
    return at == given.size() && !given.empty();
}

std::string productText(std::uint32_t row) {
    return text(ProductTable[row].displayStringId);
}

std::string productComponentId(std::uint32_t row) {
    return text(ProductTable[row].componentIdStringId);
}

std::string componentText(const ComponentEntry& component) {
    return text(component.stringId);
}

std::vector<std::uint32_t> productRows() {
    std::vector<std::uint32_t> rows;
    // The table ends with a row whose displayStringId is 0, so that row is never returned.
    for (std::uint32_t row = 0; ProductTable[row].displayStringId != 0; ++row) {
        rows.push_back(row);
    }
    return rows;
}

std::vector<const ComponentEntry*> offeredComponents(std::uint32_t productRow) {
    std::vector<const ComponentEntry*> offered;
    for (const ComponentEntry* component = ComponentTable.data(); component->bit != 0;
         ++component) {
        if (component->bit & ProductTable[productRow].componentMask) {
            offered.push_back(component);
        }
    }
    return offered;
}

namespace {

// The texts of the products and the components by their rows, loaded once: a batch looks up
// every row's.
const std::vector<std::string>& productTexts() {
    // Built on the first call only; the index in the vector is the product's row, since texts are
    // pushed in productRows order.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (std::uint32_t row : productRows()) {
            all.push_back(productText(row));
        }
        return all;
    }();
    return texts;
}

const std::vector<std::string>& componentTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (const ComponentEntry* component = ComponentTable.data(); component->bit != 0;
             ++component) {
            all.push_back(componentText(*component));
        }
        return all;
    }();
    return texts;
}

}  // namespace

std::optional<std::uint32_t> findProduct(std::string_view given) {
    const std::vector<std::string>& texts = productTexts();
    // The first row that matches wins, in table order.
    for (std::uint32_t row = 0; row < texts.size(); ++row) {
        if (namesText(given, texts[row])) {
            return row;
        }
    }
    return std::nullopt;
}

const ComponentEntry* findComponent(std::string_view given) {
    const std::vector<std::string>& texts = componentTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (namesText(given, texts[i])) {
            // Index i is also the position in ComponentTable, because componentTexts walks the
            // table in the same order up to the zero bit.
            return &ComponentTable[i];
        }
    }
    return nullptr;
}

const ComponentEntry* findOfferedComponent(std::uint32_t productRow, std::string_view given) {
    const std::vector<std::string>& texts = componentTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Components the product does not offer are skipped, even when their name matches.
        if ((ComponentTable[i].bit & ProductTable[productRow].componentMask) != 0 &&
            namesText(given, texts[i])) {
            return &ComponentTable[i];
        }
    }
    return nullptr;
}

std::string productList() {
    std::vector<std::string> texts;
    for (std::uint32_t row : productRows()) {
        texts.push_back(productText(row));
    }
    return joined(texts, ", ");
}

std::string offeredComponentList(std::uint32_t productRow) {
    std::vector<std::string> texts;
    for (const ComponentEntry* component : offeredComponents(productRow)) {
        texts.push_back(componentText(*component));
    }
    return joined(texts, ", ");
}

std::string unknownProductMessage(std::string_view given) {
    return "unknown product " + inQuotes(given) + "; the products are " + productList() +
           " (or their names without the + signs, in any letter case)";
}

}  // namespace kx7
