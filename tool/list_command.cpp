#include "tool/list_command.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "catalogue/parameters.h"
#include "resources/text_resources.h"
#include "response/response_format.h"
#include "text/ascii_text.h"
#include "tool/catalogue_names.h"
#include "tool/output_files.h"
#include "tool/tool_output.h"

namespace kx7 {
namespace {

using nlohmann::ordered_json;

// The texts are those of the catalogue, plain ASCII; nothing of the user's is in them.
std::string dumped(const ordered_json& document) {
    return document.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

ordered_json componentArray(std::uint32_t productRow) {
    ordered_json components = ordered_json::array();
    for (const ComponentEntry* component : offeredComponents(productRow)) {
        components.push_back(componentText(*component));
    }
    return components;
}

// The range description without its line end.
std::string description(const ParameterEntry& row, std::string_view orWord) {
    std::string text = formatRangeDescription(row, orWord);
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string listProducts(ListFormat format) {
    if (format == ListFormat::Text) {
        std::string out;
        for (std::uint32_t row : productRows()) {
            out.append(productText(row)).append("\n");
        }
        return out;
    }
    ordered_json products = ordered_json::array();
    for (std::uint32_t row : productRows()) {
        products.push_back({{"name", productText(row)},
                            {"component_id", productComponentId(row)},
                            {"components", componentArray(row)}});
    }
    return dumped({{"products", products}});
}

std::string listComponents(std::uint32_t productRow, ListFormat format) {
    if (format == ListFormat::Text) {
        std::string out;
        for (const ComponentEntry* component : offeredComponents(productRow)) {
            out.append(componentText(*component)).append("\n");
        }
        return out;
    }
    return dumped(
        {{"product", productText(productRow)}, {"components", componentArray(productRow)}});
}

std::string listParameters(std::uint32_t productRow, ListFormat format) {
    const std::string orWord = loadText(stringTable(), IDS_OR, OR_BUFFER);
    const std::uint32_t bit = ProductTable[productRow].bit;
    std::string out;
    ordered_json parameters = ordered_json::array();
    for (const ParameterEntry& row : ParameterCatalogue) {
        if (row.name == nullptr) {
            break;
        }
        if (!appliesToProduct(row, bit)) {
            continue;
        }
        if (format == ListFormat::Text) {
            // As on the parameter's line of the response file, without the comment mark.
            appendNamed(out, row.name);
            out.append(description(row, orWord)).append("\n");
        } else {
            parameters.push_back({{"name", row.name}, {"description", description(row, orWord)}});
        }
    }
    if (format == ListFormat::Text) {
        return out;
    }
    return dumped({{"product", productText(productRow)}, {"parameters", parameters}});
}

void addListCommand(CLI::App& app) {
    struct Options {
        std::string product;
        std::string format = "text";

        ListFormat listFormat() const {
            return format == "json" ? ListFormat::Json : ListFormat::Text;
        }
    };
    auto options = std::make_shared<Options>();
    CLI::App* list = app.add_subcommand(
        "list",
        "Show the products, a product's components, or the parameters its response "
        "file lists.");
    list->require_subcommand(1);
    const std::string footer =
        "Text: one item a line. JSON (--format json), for scripts:\n"
        "  products:   {\"products\": [{\"name\", \"component_id\", \"components\": [...]}]}\n"
        "  components: {\"product\", \"components\": [...]}\n"
        "  parameters: {\"product\", \"parameters\": [{\"name\", \"description\"}]}\n\n"
        "Exit status: 0 done, 1 unknown product, 2 usage error.";
    list->footer(footer);
    const auto addFormat = [&](CLI::App* command) {
        command->footer(footer);
        command->add_option("--format", options->format, "text (the default) or json")
            ->type_name("FORMAT")
            ->check(CLI::IsMember({"text", "json"}));
    };
    const auto addProduct = [&](CLI::App* command) {
        command
            ->add_option("--product", options->product,
                         "The product, as the dialog lists it (++HubProd++) or as hubprod")
            ->required();
    };
    // Prints what the command made, or reports the unknown product.
    const auto print = [options](auto listing) {
        return [options, listing] {
            std::string text;
            if constexpr (std::is_invocable_v<decltype(listing), ListFormat>) {
                text = listing(options->listFormat());
            } else {
                const std::optional<std::uint32_t> row = findProduct(options->product);
                if (!row) {
                    reportError(unknownProductMessage(options->product));
                    throw CLI::RuntimeError(EXIT_REFUSED);
                }
                text = listing(*row, options->listFormat());
            }
            if (std::string failure = writeStandardOutput(text); !failure.empty()) {
                reportError(failure);
                throw CLI::RuntimeError(EXIT_REFUSED);
            }
        };
    };

    CLI::App* products = list->add_subcommand("products", "The products, one a line");
    addFormat(products);
    products->callback(print(listProducts));

    CLI::App* components =
        list->add_subcommand("components", "The components the dialog offers for a product");
    addProduct(components);
    addFormat(components);
    components->callback(print(listComponents));

    CLI::App* parameters =
        list->add_subcommand("parameters",
                             "The parameters a product's response file lists, with their permitted "
                             "values as the file describes them");
    addProduct(parameters);
    addFormat(parameters);
    parameters->callback(print(listParameters));
}

}  // namespace kx7
