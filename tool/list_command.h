#pragma once

// kx7resp-tool list: the products, a product's components, or the parameters a product's
// response file lists, one a line or as JSON.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace kx7 {

void addListCommand(CLI::App& app);

enum class ListFormat { Text, Json };

// The text to print, ending in a line end; the product is known.
std::string listProducts(ListFormat format);
std::string listComponents(std::uint32_t productRow, ListFormat format);
// The parameters that the product's file lists, or without a product every parameter. The
// JSON gives, for each, what a script or a form needs to offer exactly the values accepted:
// its value type and rule, bounds or words, the MAXAGENTS link, its description and the
// products it applies to.
std::string listParameters(std::optional<std::uint32_t> productRow, ListFormat format);

}  // namespace kx7
