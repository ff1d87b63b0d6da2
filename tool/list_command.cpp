/*
 * Builds the list command and its products, components and parameters subcommands, which print the
 * catalogue as one item a line or as indented JSON. Each callback comes from print, which looks up
 * --product when the listing takes a product, calls the listing with the chosen format, and writes
 * the result to standard output. One Options object, shared by every callback, receives the parsed
 * options. Only the parameters subcommand sets its all flag, which lets an empty --product mean
 * every parameter.
 */
#include "tool/list_command.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "catalogue/parameters.h"
#include "catalogue/value_check.h"
#include "check/response_check.h"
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
    // Indent of 2 with ensure_ascii off. The replace handler turns any byte that is not UTF-8 into
    // U+FFFD instead of throwing.
    return document.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

ordered_json componentArray(std::uint32_t productRow) {
    ordered_json components = ordered_json::array();
    for (const ComponentEntry* component : offeredComponents(productRow)) {
        // In the order offeredComponents gives, the same order resolveRequest writes the
        // components in.
        components.push_back(componentText(*component));
    }
    return components;
}

// The range description without its line end.
std::string description(const ParameterEntry& row, std::string_view orWord) {
    std::string text = formatRangeDescription(row, orWord);
    // Only one final line end is dropped. An empty description stays empty.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

const char* typeName(ValueType type) {
    switch (type) {
        case ValueType::Integer:
            return "integer";
        case ValueType::Float:
            return "float";
        case ValueType::Text:
            break;
    }
    // Text, and any value not listed, is named "text".
    return "text";
}

const char* ruleName(RuleKind kind) {
    switch (kind) {
        case RuleKind::WholeNumber:
            return "whole_number";
        case RuleKind::Number:
            return "number";
        case RuleKind::Length:
            // Length rules are named "text", and their limit goes out as max_length.
            return "text";
        case RuleKind::Word:
            return "word";
        case RuleKind::WordList:
            return "word_list";
        case RuleKind::Hexadecimal:
            return "hexadecimal";
        case RuleKind::NumberList:
            return "whole_number_list";
        case RuleKind::None:
            break;
    }
    // None, and any value not listed, is named "none".
    return "none";
}

// A bound as JSON: whole numbers as integers, the bound of a row without an end as null.
ordered_json bound(double value, RuleKind kind) {
    // A bound at or above the largest double, infinity included, is taken as no end and given as
    // null.
    if (value >= std::numeric_limits<double>::max()) {
        return nullptr;
    }
    // Only Number rules keep a fractional bound. Other kinds are truncated toward zero, so 2.9
    // gives 2.
    if (kind == RuleKind::Number) {
        return value;
    }
    return static_cast<long long>(value);
}

// What the row takes, from the rule beside its description.
ordered_json parameterJson(std::size_t index, std::string_view orWord) {
    const ParameterEntry& row = ParameterCatalogue[index];
    const ValueRule& rule = valueRuleFor(row);
    ordered_json parameter{{"name", row.name},
                           {"description", description(row, orWord)},
                           {"type", typeName(row.valueType)},
                           {"rule", ruleName(rule.kind)},
                           {"accepted", acceptedValues(row)}};
    if (!rule.ranges().empty()) {
        ordered_json ranges = ordered_json::array();
        for (const RuleRange& range : rule.ranges()) {
            ordered_json entry{
                {"min", bound(argumentValue(range.low, row, row.maximum), rule.kind)},
                {"max", bound(argumentValue(range.high, row, row.maximum), rule.kind)}};
            // max_from is added only for a high end whose source is MaxAgents. A low end never
            // gets it.
            if (range.high.source == ArgumentSource::MaxAgents) {
                entry["max_from"] = "MAXAGENTS";
            }
            ranges.push_back(std::move(entry));
        }
        parameter["ranges"] = std::move(ranges);
    }
    if (!rule.words().empty()) {
        ordered_json words = ordered_json::array();
        for (std::string_view word : rule.words()) {
            words.push_back(word);
        }
        parameter["words"] = std::move(words);
    }
    // row.maximum is a length for text and list rules and a count of digits for hexadecimal ones.
    // Other kinds get neither field.
    if (rule.kind == RuleKind::Length || rule.kind == RuleKind::WordList ||
        rule.kind == RuleKind::NumberList) {
        parameter["max_length"] = static_cast<long long>(row.maximum);
    }
    if (rule.kind == RuleKind::Hexadecimal) {
        parameter["digits"] = static_cast<long long>(row.maximum);
    }
    // Unlike the optional fields above, bounded_by is always present, null when MAXAGENTS does not
    // bound the row.
    parameter["bounded_by"] =
        boundedByMaxAgents(row) ? ordered_json("MAXAGENTS") : ordered_json(nullptr);
    // secret is true only for the parameter named SECRET_PARAMETER.
    parameter["secret"] = std::string_view(row.name) == SECRET_PARAMETER;
    ordered_json products = ordered_json::array();
    // Each product whose bit the row applies to, in the order productRows gives.
    for (std::uint32_t product : productRows()) {
        if (appliesToProduct(row, ProductTable[product].bit)) {
            products.push_back(productText(product));
        }
    }
    parameter["products"] = std::move(products);
    return parameter;
}

}  // namespace

std::string listProducts(ListFormat format) {
    // The text form gives names only. The JSON form adds each product's component id and offered
    // components.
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

std::string listParameters(std::optional<std::uint32_t> productRow, ListFormat format) {
    const std::string orWord = loadText(stringTable(), IDS_OR, OR_BUFFER);
    std::string out;
    ordered_json parameters = ordered_json::array();
    // The last catalogue entry is never listed. Writing i + 1 < size keeps an empty catalogue from
    // wrapping around.
    for (std::size_t i = 0; i + 1 < ParameterCatalogue.size(); ++i) {
        const ParameterEntry& row = ParameterCatalogue[i];
        // With a product, rows that do not apply to it are left out of both formats.
        if (productRow && !appliesToProduct(row, ProductTable[*productRow].bit)) {
            continue;
        }
        if (format == ListFormat::Text) {
            // As on the parameter's line of the response file, without the comment mark.
            appendNamed(out, row.name);
            out.append(description(row, orWord)).append("\n");
        } else {
            parameters.push_back(parameterJson(i, orWord));
        }
    }
    if (format == ListFormat::Text) {
        return out;
    }
    // Without a product the object has no "product" key.
    if (!productRow) {
        return dumped({{"parameters", parameters}});
    }
    return dumped({{"product", productText(*productRow)}, {"parameters", parameters}});
}

void addListCommand(CLI::App& app) {
    struct Options {
        std::string product;
        std::string format = "text";
        bool all = false;  // no product means every row

        ListFormat listFormat() const {
            return format == "json" ? ListFormat::Json : ListFormat::Text;
        }
    };
    // Held by shared_ptr because the callbacks run after this function returns, and CLI11 writes
    // the options into this object.
    auto options = std::make_shared<Options>();
    CLI::App* list = app.add_subcommand(
        "list",
        "Show the products, a product's components, or the parameters its response "
        "file lists.");
    // A bare "list" is a usage error: exactly one of its subcommands must follow.
    list->require_subcommand(1);
    const std::string footer =
        "Text: one item a line. JSON (--format json), for scripts:\n"
        "  products:   {\"products\": [{\"name\", \"component_id\", \"components\": [...]}]}\n"
        "  components: {\"product\", \"components\": [...]}\n"
        "  parameters: {\"product\", \"parameters\": [{\"name\", \"description\", \"type\", "
        "\"rule\", \"accepted\", \"ranges\": [{\"min\", \"max\", \"max_from\"}], \"words\", "
        "\"max_length\", \"digits\", \"bounded_by\", \"secret\", \"products\"}]}\n"
        "  (list parameters without --product: every parameter, without \"product\")\n\n"
        "Exit status: 0 done, 1 unknown product, 2 usage error.";
    list->footer(footer);
    const auto addFormat = [&](CLI::App* command) {
        command->footer(footer);
        // The format is written straight into the shared Options. IsMember makes any value but
        // text or json a usage error.
        command->add_option("--format", options->format, "text (the default) or json")
            ->type_name("FORMAT")
            ->check(CLI::IsMember({"text", "json"}));
    };
    const auto addProduct = [&](CLI::App* command, bool required) {
        command
            ->add_option("--product", options->product,
                         "The product, as the dialog lists it (++HubProd++) or as hubprod")
            ->required(required);
    };
    // Prints what the command made, or reports the unknown product.
    const auto print = [options](auto listing) {
        // The returned callback captures the listing function and the options by value, so it
        // stays valid after addListCommand returns.
        return [options, listing] {
            std::string text;
            // The listing's signature picks the path. listProducts takes only a format, so no
            // product is looked up for it.
            if constexpr (std::is_invocable_v<decltype(listing), ListFormat>) {
                text = listing(options->listFormat());
            } else {
                std::optional<std::uint32_t> row;
                // A product is looked up when one was given or when all is unset. components
                // requires --product, so only parameters without it reaches its listing with no
                // row.
                if (!options->product.empty() || !options->all) {
                    row = findProduct(options->product);
                    if (!row) {
                        reportError(unknownProductMessage(options->product));
                        // Its message is reported first, and then EXIT_REFUSED goes back through
                        // CLI11's RuntimeError.
                        throw CLI::RuntimeError(EXIT_REFUSED);
                    }
                }
                // Only listParameters takes an optional row. listComponents gets *row, which the
                // lookup above has always set, since an unknown product threw.
                if constexpr (std::is_invocable_v<decltype(listing), std::nullopt_t, ListFormat>) {
                    text = listing(row, options->listFormat());
                } else {
                    text = listing(*row, options->listFormat());
                }
            }
            // A failed write to standard output is reported and ends the command like an unknown
            // product.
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
    addProduct(components, true);
    addFormat(components);
    components->callback(print(listComponents));

    CLI::App* parameters =
        list->add_subcommand("parameters",
                             "The parameters a product's response file lists (without --product: "
                             "every parameter), with their permitted values as the file "
                             "describes them");
    addProduct(parameters, false);
    addFormat(parameters);
    // Runs as parameters begins parsing, so that print treats an empty --product as every
    // parameter rather than a lookup of the empty name.
    parameters->preparse_callback([options](std::size_t) { options->all = true; });
    parameters->callback(print(listParameters));
}

}  // namespace kx7
