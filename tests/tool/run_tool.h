#pragma once

// Runs the built kx7resp-tool as a user would, and gives back what it said and how it ended.

#include <string>
#include <vector>

namespace kx7::test {

struct ToolRun {
    int exitCode = -1;  // -1 when the process did not end normally
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;

    // The lines of standard output or error, without their line ends.
    std::vector<std::string> outLines() const;
    std::vector<std::string> errLines() const;
};

// args after the program's name; input goes to its standard input; it runs in directory.
ToolRun runTool(const std::vector<std::string>& args, const std::string& input = "",
                const std::string& directory = ".");

// Any program, found on PATH, with its arguments; as runTool otherwise.
ToolRun runCommand(const std::vector<std::string>& command, const std::string& input = "",
                   const std::string& directory = ".");

}  // namespace kx7::test
