/*
 * Writes the tool's one-line error reports to standard error; each line is built in full and
 * handed to a single fwrite call.
 */
#include "tool/tool_output.h"

#include <cstdio>
#include <string>

namespace kx7 {

void reportError(std::string_view message) {
    std::string line = "kx7resp-tool: ";
    line.append(message).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void reportAt(std::string_view place, std::string_view message) {
    std::string line(place);
    line.append(": ").append(message).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace kx7
