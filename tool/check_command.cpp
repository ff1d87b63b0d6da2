#include "tool/check_command.h"

#include <unistd.h>
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "check/response_check.h"
#include "text/ascii_text.h"
#include "tool/response_input.h"
#include "tool/tool_output.h"

namespace kx7 {
namespace {

std::string systemError(int error) {
    return std::strerror(error);
}

// A list of codes as --disable and --enable take it: "KX301,kx108".
std::vector<Rule> rulesOf(const std::string& option, const std::string& codes) {
    std::vector<Rule> rules;
    for (std::size_t start = 0;;) {
        const std::size_t comma = std::min(codes.find(',', start), codes.size());
        const std::string_view code = trimmed(std::string_view(codes).substr(start, comma - start));
        if (code.empty()) {
            throw CLI::ValidationError(option, "an empty code in " + inQuotes(codes));
        }
        const auto rule = ruleOfCode(code);
        if (!rule) {
            throw CLI::ValidationError(option, "unknown code " + inQuotes(code) +
                                                   "; the closest is " +
                                                   std::string(closestCode(code)));
        }
        rules.push_back(*rule);
        if (comma == codes.size()) {
            return rules;
        }
        start = comma + 1;
    }
}

}  // namespace

int runCheck(const CheckOptions& options, const CodeSet& codeSet) {
    int writeError = 0;  // the first failed write of the report
    const auto write = [&writeError](std::string_view text) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && writeError == 0) {
            writeError = errno;
        }
    };
    const auto report = makeCheckReport(options.format, codeSet, KX7_VERSION);
    CheckTotals totals;
    for (const std::string& name : options.files) {
        const std::string displayName =
            name == STANDARD_INPUT ? std::string(STANDARD_INPUT_NAME) : name;
        ++totals.files;
        const ResponseInput file = readResponseInput(name);
        if (!file.error.empty()) {
            ++totals.unreadable;
            reportError("cannot read " + escaped(displayName) + ": " + file.error);
            write(report->unreadable(displayName, file.error));
            continue;
        }
        auto found = checkResponseFile(file.bytes, codeSet, displayName, file.mode);
        std::erase_if(found, [&](const Finding& finding) {
            return !options.reported[static_cast<std::size_t>(finding.rule)];
        });
        for (const Finding& finding : found) {
            (finding.severity == Severity::Error ? totals.errors : totals.warnings) += 1;
        }
        totals.filesWithFindings += found.empty() ? 0 : 1;
        write(report->file(displayName, file.bytes, found));
    }
    write(report->end(totals));
    if (std::fflush(stdout) != 0 && writeError == 0) {
        writeError = errno;
    }
    if (writeError != 0 || std::ferror(stdout)) {
        reportError("cannot write the report: " + systemError(writeError != 0 ? writeError : EIO));
        return EXIT_USAGE;
    }
    if (totals.unreadable > 0) {
        return EXIT_USAGE;
    }
    if (totals.errors > 0 || (options.strict && totals.warnings > 0)) {
        return EXIT_REFUSED;
    }
    return EXIT_DONE;
}

void addCheckCommand(CLI::App& app, const CodeSet& codeSet) {
    auto options = std::make_shared<CheckOptions>();
    // --disable and --enable in the order given, each with its list of codes.
    auto switches = std::make_shared<std::vector<std::pair<bool, std::string>>>();
    CLI::App* check = app.add_subcommand(
        "check", "Check hand-edited response files: keyword lines, settings and their values");
    check->add_option("files", options->files, "Response files to check; - reads standard input")
        ->required()
        ->type_name("FILE");
    std::map<std::string, ReportFormat> formats;
    for (const ReportFormatName& format : REPORT_FORMATS) {
        formats.emplace(format.name, format.format);
    }
    check
        ->add_option("--format", options->format,
                     "text (one line a finding), json, sarif (SARIF 2.1.0 for code scanning) or "
                     "github (workflow commands that annotate the lines)")
        ->transform(CLI::CheckedTransformer(formats))
        ->type_name("FORMAT");
    check->add_flag("--strict", options->strict, "Warnings fail the check as errors do");
    check
        ->add_option_function<std::string>(
            "--disable",
            [switches](const std::string& codes) { switches->emplace_back(false, codes); },
            "Report nothing of these rules (codes such as KX108, separated by commas)")
        ->trigger_on_parse()
        ->type_name("CODE[,CODE...]");
    check
        ->add_option_function<std::string>(
            "--enable",
            [switches](const std::string& codes) { switches->emplace_back(true, codes); },
            "Report these rules again after a --disable before it")
        ->trigger_on_parse()
        ->type_name("CODE[,CODE...]");
    check->callback([options, switches, codeSet] {
        if (std::count(options->files.begin(), options->files.end(), STANDARD_INPUT) > 1) {
            throw CLI::ValidationError("files", "- (standard input) can be named only once");
        }
        for (const auto& [enable, codes] : *switches) {
            for (Rule rule : rulesOf(enable ? "--enable" : "--disable", codes)) {
                options->reported[static_cast<std::size_t>(rule)] = enable;
            }
        }
        const int code = runCheck(*options, codeSet);
        if (code != EXIT_DONE) {
            throw CLI::RuntimeError(code);
        }
    });
}

}  // namespace kx7
