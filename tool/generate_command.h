#pragma once

// kx7resp-tool generate: one response file from options that mirror the dialog, or one per
// row of a CSV file.

#include <CLI/CLI.hpp>
#include <span>
#include <string>
#include <vector>

#include "response/code_set.h"
#include "tool/generate_request.h"

namespace kx7 {

// Directories are checked and written in the code set.
void addGenerateCommand(CLI::App& app, const CodeSet& codeSet);

// The settings as the options give them.
struct SettingOptions {
    std::string values;                    // a values file; empty for none
    std::vector<std::string> set;          // NAME=VALUE
    std::vector<std::string> setFromFile;  // NAME=PATH
    std::vector<std::string> setFromEnv;   // NAME=VARIABLE
};

// --set, --set-from-file, --set-from-env and --values, in the help's group; returns --values.
CLI::Option* addSettingOptions(CLI::App& command, SettingOptions& settings,
                               const std::string& group);

// The settings' texts, the values file's first, with the values read from their files and
// the environment. A file that cannot be read is reported and gives EXIT_USAGE; every other
// problem goes to problems (EXIT_DONE).
int gatherSettings(const SettingOptions& options, std::vector<SettingText>& texts,
                   std::vector<RequestProblem>& problems);

// Each returns the exit code; every refusal has been reported on standard error.
// output: a file name, or "-" or empty for standard output.
// problems: those found already, in the settings' options.
int generateOne(const GenerateRequest& request, const std::string& output, bool force,
                std::vector<RequestProblem> problems, const CodeSet& codeSet);
// batch: a CSV file name, or "-" for standard input; settings: those every row shares.
// dryRun: check the batch and list what it would do to each file, writing nothing.
int generateBatch(const std::string& batch, const std::string& outputDirectory, bool force,
                  bool dryRun, std::span<const SettingText> settings,
                  std::vector<RequestProblem> problems, const CodeSet& codeSet);

}  // namespace kx7
