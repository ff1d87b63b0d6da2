// kx7resp-tool: the dialog's response files from the command line, and their check.
// Each command registers itself from its own file with one call.

#include <CLI/CLI.hpp>
#include <exception>

#include "response/dbcs.h"
#include "tool/check_command.h"
#include "tool/tool_output.h"

int main(int argc, char** argv) {
    // Directories and texts are walked under the user's double-byte character set, as the
    // dialog walks them; nothing else of the locale is taken.
    kx7::initLeadByteRanges();

    CLI::App app{"Makes response files for unattended installations and checks edited ones.",
                 "kx7resp-tool"};
    app.set_version_flag("--version", "kx7resp-tool " KX7_VERSION);
    app.require_subcommand(1);
    kx7::addCheckCommand(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& e) {
        return e.get_exit_code();
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            return app.exit(e);  // --help or --version
        }
        kx7::reportError(std::string(e.what()) + " (kx7resp-tool --help shows the usage)");
        return kx7::EXIT_USAGE;
    } catch (const std::exception& e) {
        kx7::reportError(e.what());
        return kx7::EXIT_USAGE;
    }
    return kx7::EXIT_DONE;
}
