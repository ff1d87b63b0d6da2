#include "tool/check_command.h"

#include <unistd.h>
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "check/response_check.h"
#include "text/ascii_text.h"
#include "tool/response_input.h"
#include "tool/tool_output.h"

namespace kx7 {
namespace {

std::string systemError(int error) {
    return std::strerror(error);
}

const char* severityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

struct Totals {
    std::size_t files = 0;
    std::size_t unreadable = 0;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t filesWithFindings = 0;
};

std::string summaryLine(const Totals& totals) {
    std::string line = "checked " + counted(totals.files, "file", "files") + ": ";
    if (totals.errors + totals.warnings == 0) {
        line += "no errors or warnings";
    } else {
        line += counted(totals.errors, "error", "errors") + " and " +
                counted(totals.warnings, "warning", "warnings") + " in " +
                counted(totals.filesWithFindings, "file", "files");
    }
    if (totals.unreadable > 0) {
        line += "; " + counted(totals.unreadable, "file", "files") + " could not be read";
    }
    return line + "\n";
}

}  // namespace

std::string findingLine(std::string_view displayName, const Finding& finding) {
    return escaped(displayName) + ":" + std::to_string(finding.line) + ":" +
           std::to_string(finding.column) + ": " + severityName(finding.severity) + ": " +
           finding.message + "\n";
}

int runCheck(const CheckOptions& options, const CodeSet& codeSet) {
    const bool json = options.format == "json";
    int writeError = 0;  // the first failed write of the report
    const auto write = [&writeError](std::string_view text) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && writeError == 0) {
            writeError = errno;
        }
    };
    Totals totals;
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const std::string& name : options.files) {
        const std::string displayName =
            name == STANDARD_INPUT ? std::string(STANDARD_INPUT_NAME) : name;
        ++totals.files;
        const ResponseInput file = readResponseInput(name);
        if (!file.error.empty()) {
            ++totals.unreadable;
            reportError("cannot read " + escaped(displayName) + ": " + file.error);
            if (json) {
                files.push_back({{"file", displayName}, {"readError", file.error}});
            }
            continue;
        }
        const auto found = checkResponseFile(file.bytes, codeSet, displayName, file.mode);
        std::size_t errors = 0;
        for (const Finding& finding : found) {
            errors += finding.severity == Severity::Error ? 1 : 0;
        }
        totals.errors += errors;
        totals.warnings += found.size() - errors;
        totals.filesWithFindings += found.empty() ? 0 : 1;
        if (json) {
            files.push_back(
                {{"file", displayName}, {"errors", errors}, {"warnings", found.size() - errors}});
            for (const Finding& finding : found) {
                findings.push_back({{"file", displayName},
                                    {"line", finding.line},
                                    {"column", finding.column},
                                    {"severity", severityName(finding.severity)},
                                    {"parameter", finding.parameter.empty()
                                                      ? nlohmann::ordered_json(nullptr)
                                                      : nlohmann::ordered_json(finding.parameter)},
                                    {"message", finding.message}});
            }
            continue;
        }
        for (const Finding& finding : found) {
            write(findingLine(displayName, finding));
        }
    }
    if (json) {
        const nlohmann::ordered_json document = {{"files", std::move(files)},
                                                 {"findings", std::move(findings)},
                                                 {"errors", totals.errors},
                                                 {"warnings", totals.warnings}};
        // JSON is UTF-8: a byte of another character set in a name or message becomes U+FFFD.
        write(document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
              "\n");
    } else if (options.files.size() > 1) {
        write(summaryLine(totals));
    }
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
    CLI::App* check = app.add_subcommand(
        "check", "Check hand-edited response files: keyword lines, settings and their values");
    check->add_option("files", options->files, "Response files to check; - reads standard input")
        ->required()
        ->type_name("FILE");
    check->add_option("--format", options->format, "text (one line a finding) or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->type_name("FORMAT");
    check->add_flag("--strict", options->strict, "Warnings fail the check as errors do");
    check->callback([options, codeSet] {
        if (std::count(options->files.begin(), options->files.end(), STANDARD_INPUT) > 1) {
            throw CLI::ValidationError("files", "- (standard input) can be named only once");
        }
        const int code = runCheck(*options, codeSet);
        if (code != EXIT_DONE) {
            throw CLI::RuntimeError(code);
        }
    });
}

}  // namespace kx7
