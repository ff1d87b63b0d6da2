// kx7resp-tool: the dialog's response files from the command line, and their check.
// Each command registers itself from its own file with one call.

#include <CLI/CLI.hpp>
#include <csignal>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "response/code_set.h"
#include "tool/check_command.h"
#include "tool/diff_command.h"
#include "tool/generate_command.h"
#include "tool/list_command.h"
#include "tool/lsp_command.h"
#include "tool/tool_output.h"
#include "tool/update_command.h"
#include "tool/usage_message.h"

namespace {

// Flags are shown without the values CLI11 adds to their names ("--no-backup{false}").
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

// "--directory=" asks for the empty directory, as "--directory ''" does; CLI11 would take it
// for a missing value. "-o=FILE" is "-o FILE", as "--output=FILE" is, rather than a file
// whose name begins with "="; "-o=" and "--output=" are an empty name, which is refused.
std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = argc - 1; i > 0; --i) {
        const std::string_view arg = argv[i];
        if (arg == "--directory=") {
            args.emplace_back("");
            args.emplace_back("--directory");
        } else if (arg.starts_with("-o=") || arg == "--output=") {
            args.emplace_back(arg.substr(arg.find('=') + 1));
            args.emplace_back("-o");
        } else {
            args.emplace_back(arg);
        }
    }
    return args;  // CLI11 takes them last first
}

}  // namespace

int main(int argc, char** argv) {
    // Directories and texts are walked in the user's character set, as the dialog walks
    // them; nothing else of the locale is taken.
    const kx7::CodeSet codeSet = kx7::CodeSet::ofUserLocale();
    // A write past the file size limit fails with EFBIG and is reported, wherever it goes.
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app{"Makes response files for unattended installations and checks edited ones.",
                 "kx7resp-tool"};
    app.formatter(std::make_shared<Formatter>());
    app.set_version_flag("--version", "kx7resp-tool " KX7_VERSION);
    app.require_subcommand(1);
    app.footer(
        "kx7resp-tool COMMAND --help shows a command's options.\n\n"
        "Exit status: 0 done, 1 input refused (nothing was written) or a checked file has "
        "errors, 2 usage error or a file that cannot be read.");
    kx7::addGenerateCommand(app, codeSet);
    kx7::addListCommand(app);
    kx7::addCheckCommand(app, codeSet);
    kx7::addDiffCommand(app);
    kx7::addUpdateCommand(app, codeSet);
    kx7::addLspCommand(app);

    try {
        std::vector<std::string> args = arguments(argc, argv);
        app.parse(args);
    } catch (const CLI::RuntimeError& e) {
        return e.get_exit_code();
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            return app.exit(e);  // --help or --version
        }
        kx7::reportError(kx7::usageMessage(app, e) + " (kx7resp-tool --help shows the usage)");
        return kx7::EXIT_USAGE;
    } catch (const std::bad_alloc&) {
        kx7::reportError("not enough memory");
        return kx7::EXIT_USAGE;
    } catch (const std::exception& e) {
        kx7::reportError(e.what());
        return kx7::EXIT_USAGE;
    }
    return kx7::EXIT_DONE;
}
