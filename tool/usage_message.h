#pragma once

// What the tool says when its command line is wrong: CLI11's sentence, or a plainer one where
// CLI11's misleads (a misspelled command, an option taken for a file name), and the words it
// did not expect in the order they were given.

#include <CLI/CLI.hpp>
#include <string>

namespace kx7 {

// The sentence for `error`, thrown while `app` parsed its arguments.
std::string usageMessage(const CLI::App& app, const CLI::ParseError& error);

}  // namespace kx7
