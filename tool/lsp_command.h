#pragma once

// `kx7resp-tool lsp`: the language server over standard input and output, until the editor
// says exit or its input ends.

#include <CLI/CLI.hpp>

namespace kx7 {

// Registers the command on the tool's command line.
void addLspCommand(CLI::App& app);

// Serves input and output until the end; returns the exit code.
int runLanguageServer(int input, int output);

}  // namespace kx7
