#pragma once

// kx7resp-tool generate: one response file from options that mirror the dialog, or one per
// row of a CSV file.

#include <CLI/CLI.hpp>
#include <string>

#include "response/code_set.h"
#include "tool/generate_request.h"

namespace kx7 {

// Directories are checked and written in the code set.
void addGenerateCommand(CLI::App& app, const CodeSet& codeSet);

// Each returns the exit code; every refusal has been reported on standard error.
// output: a file name, or "-" or empty for standard output.
int generateOne(const GenerateRequest& request, const std::string& output, bool force,
                const CodeSet& codeSet);
// batch: a CSV file name, or "-" for standard input.
int generateBatch(const std::string& batch, const std::string& outputDirectory, bool force,
                  const CodeSet& codeSet);

}  // namespace kx7
