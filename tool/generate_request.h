#pragma once

// What the command line or a batch row asks for, as plain texts, turned into the dialog's
// choices and the parameters set: the product and components looked up as the dialog lists
// them, the directory held to what the dialog's field takes and checked as the dialog checks
// it, the settings checked by check's rules against the product.

#include <string>
#include <vector>

#include "resources/first_state.h"
#include "response/response_file.h"
#include "tool/setting_request.h"

namespace kx7 {

struct GenerateRequest {
    std::string product;
    std::vector<std::string> components;  // in any order
    // What the dialog starts with; an empty directory: no FILE line.
    std::string directory = INITIAL_DIRECTORY;
    bool updateConfig = initiallyChecked(CK_UPDATE_CONFIG);
    bool saveBackup = initiallyChecked(CK_SAVE_BACKUP);
    // The parameters set, in any order: of one parameter the one of the later origin counts.
    std::vector<SettingText> settings{};
};

struct ResolvedRequest {
    ResponseChoices choices;
    ResponseSettings settings;
    // One sentence per thing refused, each naming what would be right; empty when the
    // choices are good to write.
    std::vector<RequestProblem> problems;

    bool ok() const { return problems.empty(); }
    // Whether the file sets the password, and is to be made for its owner alone.
    bool secret() const { return ok() && setsSecret(settings, choices.productRow); }
};

// The directory is checked in the code set.
ResolvedRequest resolveRequest(const GenerateRequest& request, const CodeSet& codeSet);

// What is wrong with a directory text, or nothing; the empty text is accepted (no FILE line).
std::string directoryProblem(const std::string& directory, const CodeSet& codeSet);

}  // namespace kx7
