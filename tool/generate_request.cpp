#include "tool/generate_request.h"

#include <algorithm>
#include <cstdio>

#include "resources/text_resources.h"
#include "response/directory_rule.h"
#include "text/ascii_text.h"
#include "tool/catalogue_names.h"

namespace kx7 {
namespace {

bool isControl(unsigned char byte) {
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

}  // namespace

std::string directoryProblem(const std::string& directory, const CodeSet& codeSet) {
    if (directory.empty()) {
        return {};
    }
    if (directory.size() > DIRECTORY_FIELD_LIMIT) {
        return "directory is " + std::to_string(directory.size()) +
               " bytes long; the dialog's field holds at most " +
               std::to_string(DIRECTORY_FIELD_LIMIT);
    }
    const auto control = std::find_if(directory.begin(), directory.end(), [](char c) {
        return isControl(static_cast<unsigned char>(c));
    });
    if (control != directory.end()) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(*control));
        return "directory " + inQuotes(directory) + " holds the control character " + code +
               ", which the dialog's field does not take (Tab is the only one it does)";
    }
    if (!isFullyQualifiedDirectory(directory, codeSet)) {
        return "directory " + inQuotes(directory) + " is refused: \"" +
               loadText(messageTable(), MSG_BAD_DIRECTORY, TEXT_BUFFER) + "\"";
    }
    return {};
}

ResolvedRequest resolveRequest(const GenerateRequest& request, const CodeSet& codeSet) {
    ResolvedRequest resolved;
    ResponseChoices& choices = resolved.choices;
    choices.directory = request.directory;
    choices.updateConfig = request.updateConfig;
    choices.saveBackup = request.saveBackup;

    const std::optional<std::uint32_t> row = findProduct(request.product);
    if (!row) {
        resolved.problems.push_back(unknownProductMessage(request.product));
    } else {
        choices.productRow = *row;
        choices.productText = productText(*row);
        std::uint32_t given = 0;
        std::uint32_t repeated = 0;
        for (const std::string& name : request.components) {
            const ComponentEntry* component = findOfferedComponent(*row, name);
            if (component == nullptr) {
                resolved.problems.push_back("component " + inQuotes(name) + " is not offered for " +
                                            choices.productText + ", which offers " +
                                            offeredComponentList(*row));
            } else if ((given & component->bit) && !(repeated & component->bit)) {
                repeated |= component->bit;
                resolved.problems.push_back("component " + componentText(*component) +
                                            " is given more than once; give each component once");
            }
            given |= component ? component->bit : 0;
        }
        // Written in the order of the dialog's list, whatever the order given.
        for (const ComponentEntry* component : offeredComponents(*row)) {
            if (given & component->bit) {
                choices.components.push_back(componentText(*component));
            }
        }
    }
    if (std::string problem = directoryProblem(request.directory, codeSet); !problem.empty()) {
        resolved.problems.push_back(std::move(problem));
    }
    return resolved;
}

}  // namespace kx7
