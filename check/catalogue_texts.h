#pragma once

// The texts of the catalogue that the checker, the fix engine and the editor's help compare
// and show: the products' names and component identifiers, the components' names and the word
// that stands between alternatives. Loaded once from the string table.

#include <array>
#include <string>

#include "catalogue/products.h"

namespace kx7 {

struct CatalogueTexts {
    std::array<std::string, PRODUCT_COUNT> productNames;
    std::array<std::string, PRODUCT_COUNT> productIdentifiers;
    std::array<std::string, ComponentTable.size() - 1> componentNames;
    std::string orWord;

    static const CatalogueTexts& get();
};

}  // namespace kx7
