#pragma once

// `kx7resp-tool diff A B`: what an installation would do differently with B than with A, one
// line a difference or as JSON; exit 0 when the two would install the same, 1 when they
// differ, 2 when a file cannot be read, as diff(1) does.

#include <CLI/CLI.hpp>
#include <string>

namespace kx7 {

struct DiffOptions {
    std::string before;
    std::string after;
    std::string format = "text";  // "text" or "json"
};

void addDiffCommand(CLI::App& app);

// Compares the files and writes the report to standard output; returns the exit code.
int runDiff(const DiffOptions& options);

}  // namespace kx7
