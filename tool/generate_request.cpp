/*
 * Turns the plain texts of a request into the dialog's choices and checked settings, and collects
 * every refusal in problems instead of stopping at the first. resolveRequest copies the directory
 * and check boxes, then looks up the product and its components, then checks the directory through
 * directoryProblem, then the settings. The settings are checked against a product only when one
 * was found.
 */
#include "tool/generate_request.h"

#include "check/response_check.h"
#include "resources/text_resources.h"
#include "response/directory_rule.h"
#include "text/ascii_text.h"
#include "tool/catalogue_names.h"

namespace kx7 {
std::string directoryProblem(const std::string& directory, const CodeSet& codeSet) {
    if (directory.empty()) {
        return {};
    }
    const std::optional<DirectoryProblem> problem = checkDirectoryText(directory, codeSet);
    if (!problem) {
        return {};
    }
    // A directory that is not fully qualified is refused with the dialog's own message, loaded
    // from the message table and quoted.
    if (problem->fault == DirectoryFault::NotFullyQualified) {
        return "directory " + inQuotes(directory) + " is refused: \"" +
               loadText(messageTable(), MSG_BAD_DIRECTORY, TEXT_BUFFER) + "\"";
    }
    // For a directory that is too long, the text itself is left out of the sentence. For any other
    // fault it is quoted before the predicate.
    return (problem->fault == DirectoryFault::TooLong ? std::string("directory")
                                                      : "directory " + inQuotes(directory)) +
           " " + directoryFieldPredicate(*problem, directory);
}

ResolvedRequest resolveRequest(const GenerateRequest& request, const CodeSet& codeSet) {
    ResolvedRequest resolved;
    ResponseChoices& choices = resolved.choices;
    choices.directory = request.directory;
    choices.updateConfig = request.updateConfig;
    choices.saveBackup = request.saveBackup;

    const std::optional<std::uint32_t> row = findProduct(request.product);
    const auto problem = [&](std::string message) {
        resolved.problems.push_back({{}, std::move(message)});
    };
    if (!row) {
        problem(unknownProductMessage(request.product));
    } else {
        choices.productRow = *row;
        choices.productText = productText(*row);
        // given and repeated are bit sets over the components' bits. A name given three times
        // gives one problem: the second sets repeated, and the third finds it set.
        std::uint32_t given = 0;
        std::uint32_t repeated = 0;
        for (const std::string& name : request.components) {
            const ComponentEntry* component = findOfferedComponent(*row, name);
            if (component == nullptr) {
                problem("component " + inQuotes(name) + " is not offered for " +
                        choices.productText + ", which offers " + offeredComponentList(*row));
            } else if ((given & component->bit) && !(repeated & component->bit)) {
                repeated |= component->bit;
                problem("component " + componentText(*component) +
                        " is given more than once; give each component once");
            }
            // An unknown name adds no bit, so it is neither written nor counted as a repeat.
            given |= component ? component->bit : 0;
        }
        // Written in the order of the dialog's list, whatever the order given.
        for (const ComponentEntry* component : offeredComponents(*row)) {
            if (given & component->bit) {
                choices.components.push_back(componentText(*component));
            }
        }
    }
    if (std::string wrong = directoryProblem(request.directory, codeSet); !wrong.empty()) {
        problem(std::move(wrong));
    }
    // Setting names are looked up even for an unknown product, so their own problems are still
    // reported.
    const std::vector<FoundSetting> settings = findSettings(request.settings, resolved.problems);
    // With an unknown product, resolved.settings stays default-constructed, and the product's
    // problem alone speaks for them.
    if (row) {
        resolved.settings =
            settingsFor(settings, *row, SharedSettings::Check, codeSet, resolved.problems);
    }
    return resolved;
}

}  // namespace kx7
