// kx7resp-tool: response files from the command line, byte for byte as the dialog writes
// them. No Qt and no display.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "response/dbcs.h"
#include "tool/diagnostics.h"
#include "tool/generate_command.h"
#include "tool/list_command.h"

namespace {

// "--directory=" asks for the empty directory, as "--directory ''" does; CLI11 would take it
// for a missing value.
std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = argc - 1; i > 0; --i) {
        if (std::string_view(argv[i]) == "--directory=") {
            args.emplace_back("");
            args.emplace_back("--directory");
        } else {
            args.emplace_back(argv[i]);
        }
    }
    return args;  // CLI11 takes them in reverse order
}

// Flags are shown without the values CLI11 gives their names ("--no-backup{false}").
class Formatter : public CLI::Formatter {
  public:
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        std::string name = CLI::Formatter::make_option_name(option, positional);
        for (std::size_t open = name.find('{'); open != std::string::npos; open = name.find('{')) {
            name.erase(open, name.find('}', open) - open + 1);
        }
        return name;
    }
};

// The command whose help a usage error points to: the last one given.
std::string helpCommand(const CLI::App& app) {
    std::string command(kx7::tool::PROGRAM_NAME);
    for (const CLI::App* at = &app;;) {
        const auto given = at->get_subcommands();
        if (given.empty()) {
            return command + " --help";
        }
        at = given.front();
        command += " " + at->get_name();
    }
}

std::string oneLine(std::string text) {
    for (char& c : text) {
        c = c == '\n' ? ' ' : c;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kx7::tool;
    // Directories are walked under the lead bytes of the user's character set, as the dialog
    // walks them.
    kx7::initLeadByteRanges();

    CLI::App app("Response files for the unattended installation of a product, from the "
                 "command line: the same bytes as the kx7resp dialog writes.",
                 std::string(PROGRAM_NAME));
    app.formatter(std::make_shared<Formatter>());
    app.set_version_flag("--version", std::string(PROGRAM_NAME) + " " KX7_VERSION);
    app.require_subcommand(1);
    app.footer(
        "Run kx7resp-tool COMMAND --help for a command's options.\n\n"
        "Exit status: 0 done, 1 input refused (nothing was written), 2 usage error.");
    addGenerateCommand(app);
    addListCommand(app);

    try {
        std::vector<std::string> args = arguments(argc, argv);
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::RuntimeError& e) {
        return e.get_exit_code();
    } catch (const CLI::ParseError& e) {
        reportError(oneLine(e.what()) + " (see " + helpCommand(app) + ")");
        return EXIT_USAGE;
    } catch (const std::bad_alloc&) {
        reportError("out of memory; nothing was written");
        return EXIT_REFUSED;
    }
    return EXIT_DONE;
}
