/*
 * Implements the update command. The command line is resolved once into an UpdateRequest, then
 * every named file is read, checked and updated before any file is written. UpdateRun's first pass
 * refuses a file whose check finds an error the update does not replace, or whose update fails,
 * and any refusal or unreadable file stops all writing. One file is written from the bytes kept in
 * the first pass. Several go through writeFiles, each rebuilt from the file read again and
 * accepted only if its size and hash still match. addUpdateCommand binds the options with CLI11
 * and turns a nonzero status into a CLI11 runtime error.
 */
#include "tool/update_command.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "catalogue/parameters.h"
#include "check/response_check.h"
#include "check/response_update.h"
#include "check/rules.h"
#include "resources/text_resources.h"
#include "response/response_format.h"
#include "text/ascii_text.h"
#include "text/unified_diff.h"
#include "tool/catalogue_names.h"
#include "tool/check_report.h"
#include "tool/generate_request.h"
#include "tool/interruption.h"
#include "tool/output_files.h"
#include "tool/response_input.h"
#include "tool/setting_request.h"
#include "tool/tool_output.h"

namespace kx7 {
namespace {

std::string orWord() {
    // The text of IDS_OR, loaded once into word_ and passed to every updateResponseFile call.
    return loadText(stringTable(), IDS_OR, OR_BUFFER);
}

std::string displayName(const std::string& name) {
    // Messages name "-" as STANDARD_INPUT_NAME; every other name stands as given.
    return name == STANDARD_INPUT ? std::string(STANDARD_INPUT_NAME) : name;
}

// One line of standard error about one file.
void reportAbout(const std::string& name, const std::string& sentence) {
    reportError(escaped(displayName(name)) + ": " + sentence);
}

// The parameter a name gives, in any letter case or as its alias.
std::optional<std::uint16_t> parameterNamed(std::string_view name) {
    // Blanks around the name are dropped first. Keyword and unknown matches give nullopt, so
    // resolve refuses such names for --unset.
    const NameMatch match = matchName(trimmed(name));
    if (match.kind == NameKind::Parameter || match.kind == NameKind::Alias) {
        return match.index;
    }
    return std::nullopt;
}

// The command line turned into what every file is to get, or its problems.
struct Request {
    UpdateRequest request;
    // Each problem is one line, already prefixed with its place or option; run prints them all.
    std::vector<std::string> problems;
    int exitCode = EXIT_DONE;  // EXIT_USAGE when a file of the settings cannot be read
};

Request resolve(const UpdateOptions& options, const CodeSet& codeSet) {
    // Gathers every problem rather than stopping at the first. The product is resolved before the
    // components, so that with --product a component is looked up only among those the product
    // offers, and the message lists them. Without --product, any known component is accepted.
    Request resolved;
    UpdateRequest& request = resolved.request;
    std::vector<std::string>& problems = resolved.problems;
    if (options.product) {
        if (const auto row = findProduct(*options.product)) {
            request.productRow = *row;
        } else {
            problems.push_back(unknownProductMessage(*options.product));
        }
    }
    for (const std::string& name : options.components) {
        const ComponentEntry* component = request.productRow
                                              ? findOfferedComponent(*request.productRow, name)
                                              : findComponent(name);
        if (component == nullptr) {
            problems.push_back(request.productRow
                                   ? "component " + inQuotes(name) + " is not offered for " +
                                         productText(*request.productRow) + ", which offers " +
                                         offeredComponentList(*request.productRow)
                                   : "unknown component " + inQuotes(name));
            continue;
        }
        // The row is the entry's index in ComponentTable, so findComponent and
        // findOfferedComponent must return pointers into that table. Two names that find the same
        // entry count as one component given twice.
        const auto row = static_cast<std::uint16_t>(component - ComponentTable.data());
        if (std::find(request.components.begin(), request.components.end(), row) !=
            request.components.end()) {
            problems.push_back("component " + componentText(*component) +
                               " is given more than once; give each component once");
            continue;
        }
        request.components.push_back(row);
    }
    request.noComponents = options.noComponents;
    if (options.directory) {
        // The directory is kept in the request even when it has a problem; the problem alone
        // refuses the run.
        if (std::string problem = directoryProblem(*options.directory, codeSet); !problem.empty()) {
            problems.push_back(std::move(problem));
        }
        request.directory = options.directory;
    }
    request.updateConfig = options.updateConfig;
    request.saveBackup = options.saveBackup;
    for (const std::string& name : options.unset) {
        if (const auto row = parameterNamed(name)) {
            request.unset.push_back(*row);
        } else {
            problems.push_back("--unset " + inQuotes(name) + ": no parameter has that name");
        }
    }
    std::vector<SettingText> texts;
    std::vector<RequestProblem> settingProblems;
    // A status other than EXIT_DONE makes run return it before any of the problems gathered here
    // is printed. findSettings still runs on whatever texts were gathered.
    resolved.exitCode = gatherSettings(options.settings, texts, settingProblems);
    std::vector<FoundSetting> found = findSettings(texts, settingProblems);
    for (const RequestProblem& problem : settingProblems) {
        // A file's problem reads like "values.rsp:4: message"; an option's message already starts
        // with its option.
        problems.push_back(problem.place.empty() ? problem.message
                                                 : problem.place + ": " + problem.message);
    }
    // Each value by its rule, those that MAXAGENTS bounds by the MAXAGENTS set beside them;
    // the file's own MAXAGENTS is held to when the file is updated.
    std::optional<double> maxAgents;
    // findSettings leaves at most one MAXAGENTS, so this sets maxAgents once at most. When
    // maxAgentsValue gives no number, maxAgents stays empty, and every bounded value is checked
    // with nullopt.
    for (const FoundSetting& setting : found) {
        if (std::string_view(ParameterCatalogue[setting.row].name) == "MAXAGENTS") {
            maxAgents = maxAgentsValue(setting.value);
        }
    }
    for (const FoundSetting& setting : found) {
        const ParameterEntry& row = ParameterCatalogue[setting.row];
        ValueToWrite checked = valueToWrite(row, row.name, setting.value, maxAgents, codeSet,
                                            setting.hidden || row.name == SECRET_PARAMETER);
        if (checked.problem) {
            // Without a place, the option's name and a blank prefix the message, e.g.
            // "--set-from-env " followed by the message.
            problems.push_back((setting.place.empty() ? std::string(optionOf(setting.origin)) + " "
                                                      : setting.place + ": ") +
                               checked.problem->message);
        } else {
            request.set.set(setting.row, std::move(checked.value));
        }
    }
    // Only values that passed their check are in request.set. A --set whose value failed is
    // therefore reported once, for its value, and never again as a clash with --unset.
    for (std::uint16_t row : request.unset) {
        if (request.set.find(row) != nullptr) {
            problems.push_back(std::string(ParameterCatalogue[row].name) +
                               " is given to both --set and --unset; give one of them");
        }
    }
    request.drop = options.drop;
    return resolved;
}

// Whether a finding of the checker stands in the way of the update: an error on a line that
// the update does not replace anyway.
bool blocks(const Finding& finding, const UpdateRequest& request) {
    // Warnings never block. With --directory the FILE keyword line is written anew, and with
    // --no-components the component lines are left out. A parameter that --set or --unset rewrites
    // loses its old line as well. Errors on those lines are let through, and any other error
    // blocks the file.
    if (finding.severity != Severity::Error) {
        return false;
    }
    if (request.directory && finding.parameter == keywordRow(Keyword::File).name) {
        return false;
    }
    if (request.noComponents &&
        (finding.rule == Rule::UnknownComponent || finding.rule == Rule::ComponentNotOffered ||
         finding.rule == Rule::ComponentTwice)) {
        return false;
    }
    // Findings are matched to rows by the parameter's catalogue name.
    const auto replaced = [&](std::uint16_t row) {
        return finding.parameter == ParameterCatalogue[row].name;
    };
    return std::none_of(request.unset.begin(), request.unset.end(), replaced) &&
           std::none_of(request.set.values.begin(), request.set.values.end(),
                        [&](const ParameterSetting& setting) { return replaced(setting.row); });
}

// A line as the dry run shows it: control bytes but Tab written out, what may be the password
// hidden, and a line end other than CR LF named.
std::string shownLine(std::string_view text, LineEnd end) {
    std::string shown;
    // A line that maySetSecret flags keeps only its name part, so the dry run's diff never prints
    // the value.
    if (maySetSecret(text)) {
        const std::size_t equals = text.find('=');
        // With "=", the cut falls just after it. Without one, it falls after the first word past
        // leading blanks and "*". For "  *KEY rest", find_first_not_of gives 3 and the next blank
        // is at 6, so "  *KEY (hidden)" is shown. With no blank after the word, the whole text is
        // kept.
        const std::size_t cut =
            equals != std::string_view::npos
                ? equals + 1
                : std::min(text.find_first_of(" \t", text.find_first_not_of(" \t*")), text.size());
        appendEscaped(shown, text.substr(0, cut));
        shown.append(" (hidden)");
    } else {
        // Each byte is escaped on its own, so only Tab passes through raw.
        for (char c : text) {
            if (c == '\t') {
                shown.push_back(c);
            } else {
                appendEscaped(shown, std::string_view(&c, 1));
            }
        }
    }
    // CR LF is the expected line end, so only other ends are named.
    switch (end) {
        case LineEnd::CrLf:
            break;
        case LineEnd::Lf:
            shown.append("    (ends in LF only)");
            break;
        case LineEnd::Cr:
            shown.append("    (ends in CR only)");
            break;
        case LineEnd::None:
            shown.append("    (no line end)");
            break;
    }
    return shown;
}

std::vector<DiffLine> diffLines(const ResponseDocument& document) {
    std::vector<DiffLine> lines;
    lines.reserve(document.lines.size());
    for (const DocumentLine& line : document.lines) {
        // The compared text includes the line-end bytes, so a line that differs only in its end
        // shows as changed, and shownLine names the end.
        const Span whole{line.text.offset, line.text.length + lineEndBytes(line.end).size()};
        lines.push_back({document.text(whole), shownLine(document.text(line.text), line.end)});
    }
    return lines;
}

// What the first pass learnt of a file that will be written: enough to make its bytes again
// when its turn comes, and to see that it did not change meanwhile.
struct Planned {
    // A view of the string in options_.files, which lives as long as the run.
    std::string_view name;  // as the command line gives it
    // Set from the update's holdsSecret, so the file is written for its owner alone.
    bool ownerOnly = false;
    // Size and std::hash of the bytes read in the first pass. compose accepts the file again only
    // if both still match.
    std::size_t size = 0;
    std::size_t hash = 0;
};

class UpdateRun {
  public:
    // The text report is made once and used for every file's findings.
    UpdateRun(const UpdateOptions& options, const CodeSet& codeSet)
        : options_(options),
          codeSet_(codeSet),
          word_(orWord()),
          textReport_(makeCheckReport(ReportFormat::Text, codeSet, {})) {}

    // Order matters: resolve must pass before any file is read. Every file then gets its first
    // pass, even after one is refused, and only after all passes is anything written.
    int run() {
        const Request resolved = resolve(options_, codeSet_);
        // A status from reading the settings files is returned at once, ahead of the other
        // problems.
        if (resolved.exitCode != EXIT_DONE) {
            return resolved.exitCode;
        }
        for (const std::string& problem : resolved.problems) {
            reportError(problem);
        }
        if (!resolved.problems.empty()) {
            return EXIT_REFUSED;
        }
        request_ = resolved.request;
        for (const std::string& name : options_.files) {
            firstPass(name);
        }
        // planned_ never outgrows options_.files, so this holds whenever some file is planned and
        // more than one file was given. Any problem checkFileNames finds then refuses the whole
        // run.
        if (planned_.size() > 1 || (planned_.size() == 1 && options_.files.size() > 1)) {
            std::vector<std::string_view> paths;
            for (const Planned& file : planned_) {
                paths.emplace_back(file.name);
            }
            for (const BatchNameProblem& problem : checkFileNames(paths)) {
                reportError(problem.message);
                refused_ = true;
            }
        }
        // An unreadable file outranks a refusal, so EXIT_USAGE wins over EXIT_REFUSED.
        if (unreadable_ || refused_) {
            reportError("nothing was written");
            return unreadable_ ? EXIT_USAGE : EXIT_REFUSED;
        }
        // A dry run has already printed its diffs in the first pass.
        if (options_.dryRun) {
            summarize();
            return EXIT_DONE;
        }
        const int status = write();
        // The summary follows only a write that succeeded in full.
        if (status == EXIT_DONE) {
            summarize();
        }
        return status;
    }

  private:
    // Findings on standard error, as check prints them.
    void printFindings(const std::string& name, std::string_view bytes,
                       const std::vector<Finding>& findings) const {
        // Findings go to standard error, so standard output carries only diffs, the update of a
        // file sent there, and the summary.
        const std::string lines = textReport_->file(displayName(name), bytes, findings);
        std::fwrite(lines.data(), 1, lines.size(), stderr);
    }

    // The file read, checked and updated; its diff shown on a dry run; what is needed to
    // write it kept when it changes.
    void firstPass(const std::string& name) {
        // An unreadable file sets unreadable_ and is skipped; the other files still get their
        // pass.
        const ResponseInput input = readResponseInput(name);
        if (!input.error.empty()) {
            reportError("cannot read " + inQuotes(displayName(name)) + ": " + input.error);
            unreadable_ = true;
            return;
        }
        const std::vector<Finding> findings =
            checkResponseFile(input.bytes, codeSet_, displayName(name), input.mode);
        // The file is refused only for findings that block. Everything is shown except the errors
        // the update replaces, so warnings stay.
        if (std::any_of(findings.begin(), findings.end(),
                        [&](const Finding& finding) { return blocks(finding, request_); })) {
            std::vector<Finding> shown = findings;
            std::erase_if(shown, [&](const Finding& finding) {
                return finding.severity == Severity::Error && !blocks(finding, request_);
            });
            printFindings(name, input.bytes, shown);
            reportAbout(name, "check finds errors in it (above); mend them first");
            refused_ = true;
            return;
        }
        const ResponseDocument document = readResponseDocument(input.bytes);
        const UpdateOutcome outcome = updateResponseFile(document, request_, word_, codeSet_);
        // Refusals are reported even when the outcome fails; dropped items are named only for a
        // file that goes ahead.
        for (const std::string& refusal : outcome.refusals) {
            reportAbout(name, refusal);
        }
        if (!outcome.ok()) {
            refused_ = true;
            return;
        }
        for (const std::string& dropped : outcome.dropped) {
            reportAbout(name, dropped);
        }
        // With -o, or for "-", the file counts as changed even when its bytes are equal, so the
        // update is still written to its output.
        const bool changed =
            outcome.bytes != input.bytes || !options_.output.empty() || name == STANDARD_INPUT;
        if (!changed) {
            ++unchanged_;
            // A file that is not written keeps its mode, however loosely it keeps the password.
            std::vector<Finding> readable = findings;
            std::erase_if(readable, [](const Finding& finding) {
                return finding.rule != Rule::PasswordReadable;
            });
            printFindings(name, input.bytes, readable);
            return;
        }
        if (options_.dryRun) {
            // The diff compares the document read with the updated bytes read back through the
            // same reader, and both sides are labelled with the escaped file name.
            const std::string diff =
                unifiedDiff(diffLines(document), diffLines(readResponseDocument(outcome.bytes)),
                            escaped(displayName(name)), escaped(displayName(name)) + " (updated)");
            std::fwrite(diff.data(), 1, diff.size(), stdout);
        }
        // Only a one-file run keeps the new bytes; a batch rebuilds them in compose.
        if (options_.files.size() == 1) {
            single_ = outcome.bytes;
        }
        // The size and hash are taken from the bytes read, not the update, so compose compares
        // like with like.
        planned_.push_back({name, outcome.holdsSecret, input.bytes.size(),
                            std::hash<std::string_view>{}(input.bytes)});
    }

    int write() {
        // Nothing planned, as when every file is unchanged, means nothing is written and the run
        // succeeds.
        if (planned_.empty()) {
            return EXIT_DONE;
        }
        // One file: with no -o and not "-", it is replaced in place, with writeFile's third
        // argument true. With no -o on "-", or with -o -, the bytes go to standard output.
        // Otherwise they go to the -o file, which an existing file blocks unless --force is given.
        if (options_.files.size() == 1) {
            const std::string& output = options_.output;
            const std::string name(planned_.front().name);
            const bool ownerOnly = planned_.front().ownerOnly;
            std::string failure;
            if (output.empty() && name != STANDARD_INPUT) {
                failure = writeFile(name, single_, true, ownerOnly);
            } else if (output.empty() || output == STANDARD_INPUT) {
                failure = writeStandardOutput(single_);
            } else {
                failure = writeFile(output, single_, options_.force, ownerOnly);
            }
            if (!failure.empty()) {
                reportError(failure);
                return EXIT_REFUSED;
            }
            return EXIT_DONE;
        }
        // Every file or none; each file's bytes are made again when its turn comes.
        const Interruption interruption;
        std::vector<std::string_view> paths;
        paths.reserve(planned_.size());
        for (const Planned& file : planned_) {
            paths.emplace_back(file.name);
        }
        // writeFiles asks for each file by index: its bytes through compose, its mode through
        // ownerOnly, and the message to show when compose rejects it.
        const BatchWrite outcome = writeFiles(
            paths,
            [&](std::size_t file, std::string& bytes) { return compose(planned_[file], bytes); },
            [&](std::size_t file) { return planned_[file].ownerOnly; },
            [&](std::size_t file) {
                return inQuotes(planned_[file].name) +
                       " changed after it was read, or cannot be read again";
            },
            Interruption::signal);
        if (!outcome.failure.empty()) {
            reportError(outcome.failure);
        }
        if (outcome.signal != 0) {
            Interruption::endBy(outcome.signal);
        }
        return outcome.failure.empty() ? EXIT_DONE : EXIT_REFUSED;
    }

    // The new bytes of a planned file, made again from the file as it is now; false when the
    // file is no longer what was read and checked.
    bool compose(const Planned& file, std::string& bytes) const {
        // The file is read again as at first, under the same limit. A read error, a different size
        // or a different hash rejects it, while the same size with the same hash is taken as
        // unchanged.
        const ResponseInput input = readResponseInput(std::string(file.name));
        if (!input.error.empty() || input.bytes.size() != file.size ||
            std::hash<std::string_view>{}(input.bytes) != file.hash) {
            return false;
        }
        // With the same bytes, the same request_ and word_ give the same update as in the first
        // pass.
        UpdateOutcome outcome =
            updateResponseFile(readResponseDocument(input.bytes), request_, word_, codeSet_);
        if (!outcome.ok()) {
            return false;
        }
        bytes = std::move(outcome.bytes);
        return true;
    }

    void summarize() const {
        // A single file gets no summary line. With more, e.g. 3 files given and 2 planned, it
        // prints "2 changed, 1 unchanged", or "would change" on a dry run.
        if (options_.files.size() < 2) {
            return;
        }
        const std::string line = std::to_string(planned_.size()) +
                                 (options_.dryRun ? " would change, " : " changed, ") +
                                 std::to_string(unchanged_) + " unchanged\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }

    // Held by reference, so the UpdateOptions must outlive the run; the names in Planned view its
    // files.
    const UpdateOptions& options_;
    const CodeSet& codeSet_;
    const std::string word_;
    const std::unique_ptr<CheckReport> textReport_;
    // Copied from resolve's result in run before any pass. blocks, updateResponseFile and compose
    // all read it.
    UpdateRequest request_;
    std::vector<Planned> planned_;
    // The update of the only file, kept for write when exactly one file is given.
    std::string single_;
    std::size_t unchanged_ = 0;
    // unreadable_ and refused_ collect over all the first passes, and either one stops every
    // write.
    bool unreadable_ = false;
    bool refused_ = false;
};

}  // namespace

int runUpdate(const UpdateOptions& options, const CodeSet& codeSet) {
    // Each call builds a fresh UpdateRun, so no state carries from one call to the next.
    return UpdateRun(options, codeSet).run();
}

void addUpdateCommand(CLI::App& app, const CodeSet& codeSet) {
    // The texts and flags as parsed; whether each was given is the option's count.
    struct Parsed {
        UpdateOptions options;
        std::string product;
        std::string directory;
        bool updateConfig = false;
        bool saveBackup = false;
    };
    // The values CLI11 writes live in a shared Parsed that the callback captures, so they outlive
    // this function.
    auto parsed = std::make_shared<Parsed>();
    UpdateOptions& options = parsed->options;
    CLI::App* command = app.add_subcommand(
        "update",
        "Carry response files forward: change their choices and settings and write each as "
        "generate would, keeping the settings and notes that still apply");
    command
        ->add_option("files", options.files,
                     "Response files to update; - reads standard input and writes standard "
                     "output")
        ->required()
        ->type_name("FILE");
    const std::string choices = "Choices";
    const std::string settings = "Settings";
    CLI::Option* product =
        command
            ->add_option("--product", parsed->product,
                         "The product, as the dialog lists it or as hubprod; the file's "
                         "components and settings must suit it")
            ->type_name("TEXT")
            ->group(choices);
    command
        ->add_option("--component", options.components,
                     "Add a component the product offers; repeat for more")
        ->type_name("TEXT")
        ->allow_extra_args(false)
        ->group(choices);
    command
        ->add_flag("--no-components", options.noComponents,
                   "Leave out the file's components first, so that only those given remain")
        ->group(choices);
    CLI::Option* directory =
        command
            ->add_option("--directory", parsed->directory,
                         "The installation directory, checked as the dialog checks it; '' "
                         "writes no FILE line")
            ->type_name("TEXT")
            ->group(choices);
    // --no-update-config sets the flag false and still counts, so the callback can tell a given
    // false from a flag not given.
    CLI::Option* update =
        command
            ->add_flag("--update-config,!--no-update-config", parsed->updateConfig,
                       "Let the installer update CONFIG.SYS, or not")
            ->option_text(" ")
            ->group(choices);
    CLI::Option* backup = command
                              ->add_flag("--backup,!--no-backup", parsed->saveBackup,
                                         "Keep a backup of an installation already there, or not")
                              ->option_text(" ")
                              ->group(choices);
    // addSettingOptions binds the settings options into options.settings and returns the --values
    // option, which the callback checks.
    CLI::Option* values = addSettingOptions(*command, options.settings, settings);
    command
        ->add_option("--unset", options.unset,
                     "Turn a setting back into its parameter's comment line; repeat for more")
        ->type_name("NAME")
        ->allow_extra_args(false)
        ->group(settings);
    CLI::Option* output =
        command
            ->add_option("-o,--output", options.output,
                         "Write the one file's update to FILE (- for standard output) and "
                         "leave the file as it is")
            ->type_name("FILE");
    command->add_flag("--force", options.force, "With -o FILE, replace FILE if it exists");
    command->add_flag("--dry-run", options.dryRun,
                      "Write nothing: show a unified diff of each file that would change");
    command->add_flag("--drop", options.drop,
                      "Drop the settings and components that the new product or MAXAGENTS "
                      "does not take, naming each on standard error, rather than refuse the "
                      "file");
    command->footer(
        "Each file is read and checked as check checks it; a file with an error (but on a "
        "line the options replace), or with something the changes cannot carry, is refused "
        "with one line for each problem, and then no file is written. Otherwise every file "
        "that changes is written, all or none; a file whose bytes would not change is not "
        "written at all. A file that sets VEXO_PASSWORD is written for its owner alone.\n\n"
        "Exit status: 0 done, 1 refused (nothing written), 2 usage error or a file that "
        "cannot be read, 128 + the signal when a signal undid the writing.");
    command->callback([parsed, product, directory, update, backup, output, values, codeSet] {
        UpdateOptions& options = parsed->options;
        // An option's count decides whether it was given; an option not given becomes nullopt
        // rather than Parsed's default.
        options.product = product->count() != 0 ? std::optional(parsed->product) : std::nullopt;
        options.directory =
            directory->count() != 0 ? std::optional(parsed->directory) : std::nullopt;
        options.updateConfig =
            update->count() != 0 ? std::optional(parsed->updateConfig) : std::nullopt;
        options.saveBackup =
            backup->count() != 0 ? std::optional(parsed->saveBackup) : std::nullopt;
        const auto usage = [](const std::string& message) {
            return CLI::RequiredError(message, CLI::ExitCodes::RequiredError);
        };
        // An empty -o is refused, because an empty output means the file is updated in place.
        if (output->count() != 0 && options.output.empty()) {
            throw usage("-o needs a file name, or - for standard output");
        }
        // The --values option was given, yet no values file name reached options.settings.
        if (options.settings.values.empty() && values->count() != 0) {
            throw usage("--values needs a file name");
        }
        if (!options.output.empty() && options.files.size() != 1) {
            throw usage(
                "-o takes the update of one file; without it each file is updated in "
                "place");
        }
        // "-" is accepted only alone, because its update goes to standard output.
        if (std::count(options.files.begin(), options.files.end(), STANDARD_INPUT) != 0 &&
            options.files.size() != 1) {
            throw usage("- (standard input) can be updated only alone");
        }
        // A nonzero status becomes a CLI::RuntimeError carrying it, so CLI11's error handling
        // passes it on as the exit code.
        const int status = runUpdate(options, codeSet);
        if (status != EXIT_DONE) {
            throw CLI::RuntimeError(status);
        }
    });
}

}  // namespace kx7
