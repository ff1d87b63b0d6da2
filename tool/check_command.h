#pragma once

// `kx7resp-tool check FILE...`: reads each file (or standard input for "-"), reports the
// checker's findings of the rules not switched off in the format asked for, and ends with
// the exit code.

#include <CLI/CLI.hpp>
#include <array>
#include <string>
#include <vector>

#include "check/rules.h"
#include "response/code_set.h"
#include "tool/check_report.h"

namespace kx7 {

struct CheckOptions {
    std::vector<std::string> files;
    ReportFormat format = ReportFormat::Text;
    bool strict = false;  // warnings fail the check too
    // Which rules are reported, by the place of their row; --disable and --enable switch
    // them in the order given.
    std::array<bool, RULES.size()> reported = [] {
        std::array<bool, RULES.size()> all{};
        all.fill(true);
        return all;
    }();
};

// Registers the command on the tool's command line.
// Files are checked in the code set.
void addCheckCommand(CLI::App& app, const CodeSet& codeSet);

// Checks the files and writes the report to standard output; returns the exit code.
int runCheck(const CheckOptions& options, const CodeSet& codeSet);

}  // namespace kx7
