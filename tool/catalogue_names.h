#pragma once

// The products and components by the texts the dialog shows, for a command line: a text
// is taken as the dialog lists it, or without its "+" signs in any letter case
// ("hubprod" for "++HubProd++").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/products.h"

namespace kx7 {

// Whether given names the catalogue text: the text itself, or a text without "+" signs
// that equals the catalogue text without its "+" signs, ASCII letters in any case.
bool namesText(std::string_view given, std::string_view text);

// The product's text as the product list shows it.
std::string productText(std::uint32_t row);
// The product's component identifier, its first COMP line.
std::string productComponentId(std::uint32_t row);
std::string componentText(const ComponentEntry& component);

// The rows of ProductTable, in table order.
std::vector<std::uint32_t> productRows();
// The components the dialog offers for the product, in the order of its list.
std::vector<const ComponentEntry*> offeredComponents(std::uint32_t productRow);

std::optional<std::uint32_t> findProduct(std::string_view given);
// Among all components, whatever the product.
const ComponentEntry* findComponent(std::string_view given);
// Among the components offered for the product.
const ComponentEntry* findOfferedComponent(std::uint32_t productRow, std::string_view given);

// "++HubProd++, ++LoneProd++, ..." for messages.
std::string productList();
std::string offeredComponentList(std::uint32_t productRow);

// What to tell a user whose product text names no product.
std::string unknownProductMessage(std::string_view given);

}  // namespace kx7
