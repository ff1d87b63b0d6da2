#pragma once

// `kx7resp-tool check FILE...`: reads each file (or standard input for "-"), prints the
// checker's findings as compilers do or as one JSON document, and ends with the exit code.
// With --fix it first mends what has one right mend and saves the file (standard input: the
// mended bytes go to standard output, the findings to standard error); with --diff it shows
// the mends and writes nothing.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "response/code_set.h"

namespace kx7 {

struct CheckOptions {
    std::vector<std::string> files;
    std::string format = "text";  // "text" or "json"
    bool strict = false;          // warnings fail the check too
    bool fix = false;             // mend what has one right mend, then check what remains
    bool diff = false;            // with fix: print the mends as a unified diff, write nothing
};

// Registers the command on the tool's command line.
// Files are checked in the code set.
void addCheckCommand(CLI::App& app, const CodeSet& codeSet);

// Checks the files and writes the report to standard output; returns the exit code.
int runCheck(const CheckOptions& options, const CodeSet& codeSet);

}  // namespace kx7
