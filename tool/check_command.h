#pragma once

// `kx7resp-tool check FILE...`: reads each file (or standard input for "-"), prints the
// checker's findings as compilers do or as one JSON document, and ends with the exit code.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "check/response_check.h"
#include "response/code_set.h"

namespace kx7 {

struct CheckOptions {
    std::vector<std::string> files;
    std::string format = "text";  // "text" or "json"
    bool strict = false;          // warnings fail the check too
};

// Registers the command on the tool's command line.
// Files are checked in the code set.
void addCheckCommand(CLI::App& app, const CodeSet& codeSet);

// A finding as the report gives it, "FILE:LINE:COLUMN: error: message" and a line end; the
// file's name with its control bytes written out.
std::string findingLine(std::string_view displayName, const Finding& finding);

// Checks the files and writes the report to standard output; returns the exit code.
int runCheck(const CheckOptions& options, const CodeSet& codeSet);

}  // namespace kx7
