/*
 * Builds one shared set of catalogue texts from the string table on the first call of get, and
 * returns that same object to every later caller.
 */
#include "check/catalogue_texts.h"

#include "resources/text_resources.h"

namespace kx7 {
namespace {

std::string resourceText(std::uint32_t id, std::size_t buffer = TEXT_BUFFER) {
    return loadText(stringTable(), static_cast<ResourceId>(id), buffer);
}

}  // namespace

const CatalogueTexts& CatalogueTexts::get() {
    static const CatalogueTexts texts = [] {
        CatalogueTexts t;
        for (int row = 0; row < PRODUCT_COUNT; ++row) {
            t.productNames[row] = resourceText(ProductTable[row].displayStringId);
            t.productIdentifiers[row] = resourceText(ProductTable[row].componentIdStringId);
        }
        // componentNames holds one fewer entry than ComponentTable has rows, so the table's last
        // row is never read.
        for (std::size_t row = 0; row < t.componentNames.size(); ++row) {
            t.componentNames[row] = resourceText(ComponentTable[row].stringId);
        }
        t.orWord = resourceText(IDS_OR, OR_BUFFER);
        return t;
    }();
    return texts;
}

}  // namespace kx7
