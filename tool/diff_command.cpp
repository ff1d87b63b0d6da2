/*
 * Implements the diff subcommand. Both named inputs are read first, and each one that cannot be
 * read is reported. Only when both could be read are the parsed documents compared, and the
 * differences are printed as text lines or as one ordered JSON document. The exit code follows
 * diff(1): 0 same, 1 different, 2 trouble. The callback turns any code but 0 into a
 * CLI::RuntimeError that carries it.
 */
#include "tool/diff_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "check/response_diff.h"
#include "text/ascii_text.h"
#include "tool/report_text.h"
#include "tool/response_input.h"
#include "tool/tool_output.h"

namespace kx7 {
namespace {

// diff(1)'s exit codes: the files are the same, they differ, or there was trouble.
constexpr int EXIT_SAME = 0;
constexpr int EXIT_DIFFERENT = 1;
constexpr int EXIT_TROUBLE = 2;
// The trouble code is the shared usage code, so a bad file and a bad command line end with the
// same status.
static_assert(EXIT_TROUBLE == EXIT_USAGE, "usage errors end every command alike");

const char* changeName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Changed:
            return "changed";
        case ChangeKind::Added:
            return "added";
        case ChangeKind::Removed:
            return "removed";
    }
    // Reached only for a value outside the three enumerators; it gives an empty change name.
    return "";
}

std::string displayName(const std::string& name) {
    return name == STANDARD_INPUT ? std::string(STANDARD_INPUT_NAME) : name;
}

std::string jsonReport(const DiffOptions& options, const std::vector<Difference>& differences) {
    using nlohmann::ordered_json;
    ordered_json list = ordered_json::array();
    for (const Difference& difference : differences) {
        ordered_json item = {{"name", difference.name}, {"change", changeName(difference.kind)}};
        // A secret difference carries only its name and kind, never a before or after value.
        if (difference.secret) {
            item["secret"] = true;
        } else {
            // An added item has no before value, and a removed item has no after value.
            if (difference.kind != ChangeKind::Added) {
                item["before"] = losslessText(difference.before);
            }
            if (difference.kind != ChangeKind::Removed) {
                item["after"] = losslessText(difference.after);
            }
        }
        list.push_back(std::move(item));
    }
    // ordered_json keeps insertion order, so the keys come out as before, after, same,
    // differences. "same" is true exactly when the list is empty.
    const ordered_json document = {{"before", losslessText(displayName(options.before))},
                                   {"after", losslessText(displayName(options.after))},
                                   {"same", differences.empty()},
                                   {"differences", std::move(list)}};
    return document.dump(2) + "\n";
}

}  // namespace

int runDiff(const DiffOptions& options) {
    const ResponseInput before = readResponseInput(options.before);
    const ResponseInput after = readResponseInput(options.after);
    bool unreadable = false;
    // Reports an unreadable input but does not return, so both failures are shown in one run
    // before the trouble exit.
    const auto report = [&](const std::string& name, const ResponseInput& input) {
        if (!input.error.empty()) {
            reportError("cannot read " + inQuotes(displayName(name)) + ": " + input.error);
            unreadable = true;
        }
    };
    report(options.before, before);
    report(options.after, after);
    if (unreadable) {
        return EXIT_TROUBLE;
    }
    const std::vector<Difference> differences =
        compareResponseFiles(readResponseDocument(before.bytes), readResponseDocument(after.bytes));
    std::string out;
    if (options.format == "json") {
        out = jsonReport(options, differences);
    } else {
        for (const Difference& difference : differences) {
            out.append(differenceLine(difference)).push_back('\n');
        }
    }
    // The flush makes sure the buffered report really reached the output, and errno then names why
    // it did not.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        reportError(std::string("cannot write the report: ") + std::strerror(errno));
        return EXIT_TROUBLE;
    }
    // An empty list gives 0, with an empty text report or JSON whose "same" is true.
    return differences.empty() ? EXIT_SAME : EXIT_DIFFERENT;
}

void addDiffCommand(CLI::App& app) {
    // The options are held by shared_ptr because the callback runs after parsing and must still
    // see the values CLI11 wrote into them.
    auto options = std::make_shared<DiffOptions>();
    CLI::App* diff = app.add_subcommand(
        "diff",
        "Compare what an installation would do with two response files: product, components, "
        "directory, options and settings");
    diff->add_option("before", options->before, "The first response file; - reads standard input")
        ->required()
        ->type_name("A");
    diff->add_option("after", options->after, "The second response file; - reads standard input")
        ->required()
        ->type_name("B");
    diff->add_option("--format", options->format, "text (one line a difference) or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->type_name("FORMAT");
    diff->footer(
        "Names are compared in any letter case, and values as check reads them: blanks around "
        "them ignored, the words of a word-valued parameter in any letter case, numbers by "
        "their value. Comment lines, alignment, line ends and the order of the lines make no "
        "difference. The password is compared but never shown.\n\n"
        "Exit status: 0 the files would install the same, 1 they differ, 2 a file cannot be "
        "read or a usage error.");
    diff->callback([options] {
        // Standard input can be read only once, so naming it for both sides is refused before
        // anything is read.
        if (options->before == STANDARD_INPUT && options->after == STANDARD_INPUT) {
            throw CLI::ValidationError("files", "- (standard input) can be named only once");
        }
        const int code = runDiff(*options);
        // runDiff returns 0 when the files are the same. Both 1 (they differ) and 2 (trouble)
        // leave through RuntimeError, which carries the code out as the exit status.
        if (code != EXIT_DONE) {
            throw CLI::RuntimeError(code);
        }
    });
}

}  // namespace kx7
