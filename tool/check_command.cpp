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
#include "check/response_fix.h"
#include "files/read_file.h"
#include "response/response_document.h"
#include "text/ascii_text.h"
#include "tool/mend_diff.h"
#include "tool/output_files.h"
#include "tool/tool_output.h"

namespace kx7 {
namespace {

// The largest response file is a few kilobytes. The limit keeps a device that never ends from
// hanging the check, and the findings of a large file of nonsense (some hundred bytes each)
// within a small memory.
constexpr std::size_t LARGEST_FILE = 1024 * 1024;
constexpr std::string_view STANDARD_INPUT = "-";
constexpr std::string_view STANDARD_INPUT_NAME = "<stdin>";

std::string systemError(int error) {
    return std::strerror(error);
}

struct ReadFile {
    std::string bytes;
    std::optional<std::uint32_t> mode;  // of a regular file only
    std::string error;                  // why it could not be read; empty when it was
};

// The file, or standard input for "-", read to its end as cat reads it.
ReadFile readInput(const std::string& name) {
    const files::ReadOptions options{.limit = LARGEST_FILE};
    files::ReadResult read = name == STANDARD_INPUT ? files::readDescriptor(STDIN_FILENO, options)
                                                    : files::readFile(name, options);
    ReadFile file{std::move(read.bytes), read.mode, {}};
    if (read.tooLarge) {
        file.error = "larger than 1 MiB, which no response file is";
    } else if (!read.ok()) {
        file.error = systemError(read.error);
    }
    return file;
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

int runCheck(const CheckOptions& options, const CodeSet& codeSet) {
    const bool json = options.format == "json";
    // Mended standard input goes to standard output, so the report goes beside it.
    const bool mendedToOutput = options.fix && !options.diff && options.files.size() == 1 &&
                                options.files.front() == STANDARD_INPUT;
    std::FILE* const report = mendedToOutput ? stderr : stdout;
    int writeError = 0;  // the first failed write of the report
    const auto write = [&writeError, report](std::string_view text) {
        if (std::fwrite(text.data(), 1, text.size(), report) != text.size() && writeError == 0) {
            writeError = errno;
        }
    };
    Totals totals;
    bool toMend = false;  // --diff: a file has something to mend
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const std::string& name : options.files) {
        const std::string displayName =
            name == STANDARD_INPUT ? std::string(STANDARD_INPUT_NAME) : name;
        ++totals.files;
        ReadFile file = readInput(name);
        if (!file.error.empty()) {
            ++totals.unreadable;
            reportError("cannot read " + escaped(displayName) + ": " + file.error);
            if (json) {
                files.push_back({{"file", displayName}, {"readError", file.error}});
            }
            continue;
        }
        std::size_t mendedLines = 0;
        if (options.fix) {
            const std::string mended =
                applyFixes(file.bytes, findFixes(readResponseDocument(file.bytes)));
            if (options.diff) {
                const std::string diff = mendDiff(displayName, file.bytes, mended);
                toMend = toMend || !diff.empty();
                write(diff);
                continue;
            }
            if (name == STANDARD_INPUT) {
                if (const std::string failed = writeStandardOutput(mended); !failed.empty()) {
                    reportError(failed);
                    return EXIT_USAGE;
                }
            } else if (mended != file.bytes) {
                // Only a file of its own is replaced: a pipe or a device was read once.
                const std::string failed = file.mode ? writeFile(name, mended, true)
                                                     : "will not mend " + inQuotes(displayName) +
                                                           ": it is not a regular file";
                if (!failed.empty()) {
                    ++totals.unreadable;
                    reportError(failed);
                    if (json) {
                        files.push_back({{"file", displayName}, {"writeError", failed}});
                    }
                    continue;
                }
                mendedLines = changedLines(file.bytes, mended);
            }
            file.bytes = mended;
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
            nlohmann::ordered_json entry = {
                {"file", displayName}, {"errors", errors}, {"warnings", found.size() - errors}};
            if (options.fix) {
                entry["mendedLines"] = mendedLines;
            }
            files.push_back(std::move(entry));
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
        if (mendedLines > 0) {
            write(escaped(displayName) + ": mended " + counted(mendedLines, "line", "lines") +
                  "\n");
        }
        const std::string shownName = found.empty() ? std::string() : escaped(displayName);
        for (const Finding& finding : found) {
            write(shownName + ":" + std::to_string(finding.line) + ":" +
                  std::to_string(finding.column) + ": " + severityName(finding.severity) + ": " +
                  finding.message + "\n");
        }
    }
    if (json && !options.diff) {
        const nlohmann::ordered_json document = {{"files", std::move(files)},
                                                 {"findings", std::move(findings)},
                                                 {"errors", totals.errors},
                                                 {"warnings", totals.warnings}};
        // JSON is UTF-8: a byte of another character set in a name or message becomes U+FFFD.
        write(document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
              "\n");
    } else if (options.files.size() > 1 && !options.diff) {
        write(summaryLine(totals));
    }
    if (std::fflush(report) != 0 && writeError == 0) {
        writeError = errno;
    }
    if (writeError != 0 || std::ferror(report)) {
        reportError("cannot write the report: " + systemError(writeError != 0 ? writeError : EIO));
        return EXIT_USAGE;
    }
    if (totals.unreadable > 0) {
        return EXIT_USAGE;
    }
    if (options.diff) {
        return toMend ? EXIT_REFUSED : EXIT_DONE;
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
    CLI::Option* fix = check->add_flag(
        "--fix", options->fix,
        "Mend what has one right mend (line ends, byte-order mark, letter case, alias names, "
        "alignment) and save each file, then report what remains; - prints the mended bytes "
        "and reports on standard error");
    check
        ->add_flag("--diff", options->diff,
                   "With --fix: print the mends as a unified diff and write nothing; exit 1 "
                   "when there is something to mend")
        ->needs(fix);
    check->callback([options, codeSet] {
        if (std::count(options->files.begin(), options->files.end(), STANDARD_INPUT) > 1) {
            throw CLI::ValidationError("files", "- (standard input) can be named only once");
        }
        if (options->fix && !options->diff && options->files.size() > 1 &&
            std::count(options->files.begin(), options->files.end(), STANDARD_INPUT) > 0) {
            throw CLI::ValidationError(
                "files", "--fix prints mended standard input, so - must be the only file");
        }
        const int code = runCheck(*options, codeSet);
        if (code != EXIT_DONE) {
            throw CLI::RuntimeError(code);
        }
    });
}

}  // namespace kx7
