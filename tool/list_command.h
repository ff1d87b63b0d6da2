#pragma once

// kx7resp-tool list: the products, a product's components, or the parameters a product's
// response file lists, one a line or as JSON.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace kx7 {

void addListCommand(CLI::App& app);

enum class ListFormat { Text, Json };

// The text to print, ending in a line end; the product is known.
std::string listProducts(ListFormat format);
std::string listComponents(std::uint32_t productRow, ListFormat format);
std::string listParameters(std::uint32_t productRow, ListFormat format);

}  // namespace kx7
