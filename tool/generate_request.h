#pragma once

// What the command line or a batch row asks for, as plain texts, turned into the dialog's
// choices: the product and components looked up as the dialog lists them, the directory
// held to what the dialog's field takes and checked as the dialog checks it.

#include <string>
#include <vector>

#include "response/response_file.h"

namespace kx7 {

// The dialog's initial directory.
inline constexpr const char* DEFAULT_DIRECTORY = "C:\\PENTAK";
// The dialog's directory field holds this many bytes at most.
inline constexpr std::size_t DIRECTORY_FIELD_LIMIT = 259;

struct GenerateRequest {
    std::string product;
    std::vector<std::string> components;        // in any order
    std::string directory = DEFAULT_DIRECTORY;  // empty: no FILE line
    bool updateConfig = true;
    bool saveBackup = false;
};

struct ResolvedRequest {
    ResponseChoices choices;
    // One sentence per thing refused, each naming what would be right; empty when the
    // choices are good to write.
    std::vector<std::string> problems;

    bool ok() const { return problems.empty(); }
};

// The directory is checked in the code set.
ResolvedRequest resolveRequest(const GenerateRequest& request, const CodeSet& codeSet);

// What is wrong with a directory text, or nothing; the empty text is accepted (no FILE line).
std::string directoryProblem(const std::string& directory, const CodeSet& codeSet);

}  // namespace kx7
