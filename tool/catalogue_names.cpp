#include "tool/catalogue_names.h"

#include "resources/text_resources.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

std::string text(std::uint32_t stringId) {
    return loadText(stringTable(), static_cast<ResourceId>(stringId), TEXT_BUFFER);
}

}  // namespace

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

std::optional<std::uint32_t> findProduct(std::string_view given) {
    for (std::uint32_t row : productRows()) {
        if (namesText(given, productText(row))) {
            return row;
        }
    }
    return std::nullopt;
}

const ComponentEntry* findComponent(std::string_view given) {
    for (const ComponentEntry* component = ComponentTable.data(); component->bit != 0;
         ++component) {
        if (namesText(given, componentText(*component))) {
            return component;
        }
    }
    return nullptr;
}

const ComponentEntry* findOfferedComponent(std::uint32_t productRow, std::string_view given) {
    for (const ComponentEntry* component : offeredComponents(productRow)) {
        if (namesText(given, componentText(*component))) {
            return component;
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
