#pragma once

// `kx7resp-tool update FILE...`: each response file read, changed as the options ask and
// written again as generate would write it, with the settings and notes of its own that still
// apply. Every file is read and checked before any is written; then all are written, or none.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "response/code_set.h"
#include "tool/generate_command.h"

namespace kx7 {

struct UpdateOptions {
    std::vector<std::string> files;
    std::optional<std::string> product;
    std::vector<std::string> components;
    bool noComponents = false;
    std::optional<std::string> directory;
    std::optional<bool> updateConfig;
    std::optional<bool> saveBackup;
    SettingOptions settings;         // as generate takes them
    std::vector<std::string> unset;  // NAME
    std::string output;              // empty: each file in place
    bool force = false;              // -o may replace an existing file
    bool dryRun = false;
    bool drop = false;
};

// Directories are checked and texts counted in the code set.
void addUpdateCommand(CLI::App& app, const CodeSet& codeSet);

// Returns the exit code; every refusal has been reported on standard error.
int runUpdate(const UpdateOptions& options, const CodeSet& codeSet);

}  // namespace kx7
