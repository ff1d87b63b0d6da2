/*
 * Implements the check subcommand. addCheckCommand registers the options with CLI11 and records
 * each --disable and --enable in the order given. Its callback validates the file list, applies
 * those switches to options->reported, and then calls runCheck. runCheck reads each file and,
 * under --fix, mends it: it writes the file back, prints the mended standard input, or prints a
 * diff. It then checks the resulting bytes, drops findings of rules that are switched off, and
 * writes what the CheckReport returns. Write failures are kept in writeError until the end, where
 * they decide the exit code ahead of the findings.
 */
#include "tool/check_command.h"

#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "check/response_check.h"
#include "check/response_fix.h"
#include "check/secret_line.h"
#include "response/response_document.h"
#include "text/ascii_text.h"
#include "text/unified_diff.h"
#include "tool/output_files.h"
#include "tool/response_input.h"
#include "tool/tool_output.h"

namespace kx7 {
namespace {

std::string systemError(int error) {
    return std::strerror(error);
}

// A list of codes as --disable and --enable take it: "KX301,kx108".
std::vector<Rule> rulesOf(const std::string& option, const std::string& codes) {
    // Splits on commas and trims each piece. "KX301,kx108" gives "KX301" (comma at 5), then
    // "kx108" (comma clamped to 11), and the loop returns. An empty list, a doubled comma or a
    // trailing comma leaves an empty piece, which is refused.
    std::vector<Rule> rules;
    for (std::size_t start = 0;;) {
        // find returns npos after the last code; clamping it to the size makes the last piece run
        // to the end of the list and ends the loop.
        const std::size_t comma = std::min(codes.find(',', start), codes.size());
        const std::string_view code = trimmed(std::string_view(codes).substr(start, comma - start));
        if (code.empty()) {
            throw CLI::ValidationError(option, "an empty code in " + inQuotes(codes));
        }
        const auto rule = ruleOfCode(code);
        if (!rule) {
            // The message names the nearest known code, so a mistyped code points the user at the
            // right one.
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

// The lines of a file for the diff of its mends, each shown with its own line end, CR
// included, so that patch applies the diff: a line whose end alone is mended shows as removed
// and added (cat -A shows the CR as ^M). Nothing of a line that may set the password is shown:
// its value, or the whole line when its name is not one the catalogue knows, reads (hidden),
// as the findings write it.
std::vector<DiffLine> mendDiffLines(const ResponseDocument& document) {
    // Each DiffLine pairs the line's raw bytes, line end included, with the text printed for it.
    // Because the ends are part of the bytes, two lines that differ only in CR LF against LF still
    // compare as different.
    std::vector<DiffLine> lines;
    lines.reserve(document.lines.size());
    for (const DocumentLine& line : document.lines) {
        const std::string_view text = document.text(line.text);
        // The span covers the text plus its end bytes, so a mend that changes only the end still
        // shows up in the diff.
        const Span whole{line.text.offset, line.text.length + lineEndBytes(line.end).size()};
        std::string shown;
        if (maySetSecret(text)) {
            // Only a setting or keyword line whose name the catalogue matched has a value offset
            // to cut at. Any other line keeps just its leading blanks, so not even its name is
            // shown.
            const bool named = (line.kind == LineKind::Setting || line.kind == LineKind::Keyword) &&
                               line.match.kind != NameKind::None;
            const std::size_t kept =
                named ? line.value.offset - line.text.offset
                      : static_cast<std::size_t>(
                            std::find_if_not(text.begin(), text.end(), isBlank) - text.begin());
            shown.append(text.substr(0, kept)).append(HIDDEN);
        } else {
            shown.append(text);
        }
        if (line.end == LineEnd::None) {
            shown.append("\n\\ No newline at end of file");
        } else if (line.end != LineEnd::Lf) {
            shown.push_back('\r');  // CR LF, or CR alone, which the diff's own LF follows
        }
        lines.push_back({document.text(whole), std::move(shown)});
    }
    return lines;
}

// How many lines the mends changed: they never add or remove one, so line i of one is line i
// of the other.
std::size_t changedLines(const ResponseDocument& before, const ResponseDocument& after) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < std::max(before.lines.size(), after.lines.size()); ++i) {
        const auto whole = [](const ResponseDocument& document, std::size_t at) {
            const DocumentLine& line = document.lines[at];
            return document.bytes.substr(line.text.offset,
                                         line.text.length + lineEndBytes(line.end).size());
        };
        changed += i >= before.lines.size() || i >= after.lines.size() ||
                           whole(before, i) != whole(after, i)
                       ? 1
                       : 0;
    }
    return changed;
}

}  // namespace

int runCheck(const CheckOptions& options, const CodeSet& codeSet) {
    // Mended standard input goes to standard output, so the report goes beside it.
    const bool mendedToOutput = options.fix && !options.diff && options.files.size() == 1 &&
                                options.files.front() == STANDARD_INPUT;
    // All report text goes through write into out, so under the stdin --fix case, standard output
    // carries only the mended bytes.
    std::FILE* const out = mendedToOutput ? stderr : stdout;
    int writeError = 0;  // the first failed write of the report
    // fwrite is still called after a failure, but only the first errno is kept, and it is reported
    // once after the loop.
    const auto write = [&writeError, out](std::string_view text) {
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size() && writeError == 0) {
            writeError = errno;
        }
    };
    // Any failure to read or mend a file still calls report->unreadable, so JSON and SARIF list
    // the file even though standard error has named it.
    const auto report = makeCheckReport(options.format, codeSet, KX7_VERSION);
    CheckTotals totals;
    bool toMend = false;  // --diff: a file has something to mend
    for (const std::string& name : options.files) {
        const std::string displayName =
            name == STANDARD_INPUT ? std::string(STANDARD_INPUT_NAME) : name;
        ++totals.files;
        ResponseInput file = readResponseInput(name);
        if (!file.error.empty()) {
            ++totals.unreadable;
            reportError("cannot read " + escaped(displayName) + ": " + file.error);
            // Under --diff, only the diff goes to out, so report entries are left out there too.
            if (!options.diff) {
                write(report->unreadable(displayName, file.error));
            }
            continue;
        }
        std::size_t mendedLines = 0;
        if (options.fix) {
            // Fixes are found on the parsed document but applied to the raw bytes. The result is
            // then parsed again, so that the diff and changedLines see its lines.
            const ResponseDocument before = readResponseDocument(file.bytes);
            const std::string mended = applyFixes(file.bytes, findFixes(before));
            const ResponseDocument after = readResponseDocument(mended);
            if (options.diff) {
                const std::string shownName = escaped(displayName);
                const std::string diff =
                    unifiedDiff(mendDiffLines(before), mendDiffLines(after), shownName, shownName);
                toMend = toMend || !diff.empty();
                write(diff);
                // With --diff, no file is checked or reported; only the diff is written, and
                // nothing is saved.
                continue;
            }
            // Mended standard input is printed whole even when nothing changed, since the caller
            // takes standard output as the file. A failure here stops the run, which is safe
            // because the callback allows "-" only as the sole file when --fix is given.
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
                // A file that cannot be saved counts as unreadable and is not checked, since its
                // mends were not kept.
                if (!failed.empty()) {
                    ++totals.unreadable;
                    reportError(failed);
                    write(report->unreadable(displayName, failed));
                    continue;
                }
                // Counted only for a file that was saved, so mended standard input never prints a
                // "mended" line.
                mendedLines = changedLines(before, after);
            }
            // The check that follows runs on the mended bytes, so it reports only what the fixes
            // left.
            file.bytes = mended;
        }
        auto found = checkResponseFile(file.bytes, codeSet, displayName, file.mode);
        // reported is indexed by the rule's enum value, the same place its row has in RULES.
        std::erase_if(found, [&](const Finding& finding) {
            return !options.reported[static_cast<std::size_t>(finding.rule)];
        });
        for (const Finding& finding : found) {
            (finding.severity == Severity::Error ? totals.errors : totals.warnings) += 1;
        }
        totals.filesWithFindings += found.empty() ? 0 : 1;
        // Only the text format gets this line; in JSON or SARIF, text outside the document would
        // break it.
        if (mendedLines > 0 && options.format == ReportFormat::Text) {
            write(escaped(displayName) + ": mended " + std::to_string(mendedLines) +
                  (mendedLines == 1 ? " line\n" : " lines\n"));
        }
        write(report->file(displayName, file.bytes, found));
    }
    if (!options.diff) {
        write(report->end(totals));
    }
    // Buffered bytes may fail only at the flush, so the flush's errno is kept as well.
    if (std::fflush(out) != 0 && writeError == 0) {
        writeError = errno;
    }
    // ferror can be set with no errno recorded, in which case EIO stands in for the message.
    if (writeError != 0 || std::ferror(out)) {
        reportError("cannot write the report: " + systemError(writeError != 0 ? writeError : EIO));
        return EXIT_USAGE;
    }
    // A file that could not be read or saved outweighs any findings and gives the usage exit code.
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
    // The options and switches are held by shared_ptr because CLI11 writes into them and the
    // callback uses them after this function has returned.
    auto options = std::make_shared<CheckOptions>();
    // --disable and --enable in the order given, each with its list of codes.
    auto switches = std::make_shared<std::vector<std::pair<bool, std::string>>>();
    CLI::App* check = app.add_subcommand(
        "check", "Check hand-edited response files: keyword lines, settings and their values");
    check->add_option("files", options->files, "Response files to check; - reads standard input")
        ->required()
        ->type_name("FILE");
    // CheckedTransformer accepts only these names, so --format takes one of the four
    // REPORT_FORMATS.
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
    // trigger_on_parse runs the function once for each occurrence as it is parsed. Each list is
    // therefore appended in command-line order, together with whether it enables or disables.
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
        // Standard input can be read only once, so it is refused if it is named twice.
        if (std::count(options->files.begin(), options->files.end(), STANDARD_INPUT) > 1) {
            throw CLI::ValidationError("files", "- (standard input) can be named only once");
        }
        if (options->fix && !options->diff && options->files.size() > 1 &&
            std::count(options->files.begin(), options->files.end(), STANDARD_INPUT) > 0) {
            throw CLI::ValidationError(
                "files", "--fix prints mended standard input, so - must be the only file");
        }
        // The switches are applied in order, so the later one wins: "--disable KX108 --enable
        // KX108" reports KX108 again. A bad code throws here, before any file is read.
        for (const auto& [enable, codes] : *switches) {
            for (Rule rule : rulesOf(enable ? "--enable" : "--disable", codes)) {
                options->reported[static_cast<std::size_t>(rule)] = enable;
            }
        }
        const int code = runCheck(*options, codeSet);
        // CLI11 turns the RuntimeError into the process exit code; EXIT_DONE returns normally and
        // exits with CLI11's success code.
        if (code != EXIT_DONE) {
            throw CLI::RuntimeError(code);
        }
    });
}

}  // namespace kx7
