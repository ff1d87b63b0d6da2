/*
 * Implements the generate subcommand, which makes either one response file or one file for each
 * row of a CSV batch. The callback first checks which options may go together. gatherSettings then
 * collects the shared parameter settings and hands them to generateOne or generateBatch. A batch
 * is planned row by row as it is read, and each file is compared with what the output directory
 * already holds. Every problem is reported in line order, and only when none remains are the
 * changed files written, under a progress bar. Any status other than done leaves the callback as a
 * CLI::RuntimeError carrying that exit code.
 */
#include "tool/generate_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "files/read_file.h"
#include "resources/text_resources.h"
#include "text/ascii_text.h"
#include "tool/batch_plan.h"
#include "tool/interruption.h"
#include "tool/output_files.h"
#include "tool/progress_bar.h"
#include "tool/tool_output.h"

namespace kx7 {
namespace {

// "-" names standard input for --batch and standard output for -o.
constexpr std::string_view STANDARD_STREAM = "-";

std::string orWord() {
    // Loaded on each call; generateBatch calls it once and reuses the word for every file it
    // composes.
    return loadText(stringTable(), IDS_OR, OR_BUFFER);
}

// A batch file holds a row of some dozens of bytes for each response file: 256 MiB is room for
// a few million of them, and keeps a device that never ends, or a file that is no batch file,
// from filling the memory.
constexpr std::size_t LARGEST_BATCH_FILE = std::size_t{256} * 1024 * 1024;

// The file, or standard input for "-", read in blocks that go to the reader as they come; an
// error sentence otherwise.
std::string readBatch(const std::string& name, BatchReader& reader) {
    // Blocks go straight to the reader as they arrive, so the batch is never held whole, and the
    // limit stops reading past 256 MiB.
    const files::ReadOptions options{.limit = LARGEST_BATCH_FILE,
                                     .blocks = [&](std::string_view bytes) { reader.feed(bytes); }};
    const files::ReadResult read = name == STANDARD_STREAM
                                       ? files::readDescriptor(STDIN_FILENO, options)
                                       : files::readFile(name, options);
    // tooLarge is checked before ok() so the message explains the limit rather than giving a
    // system error.
    if (read.tooLarge) {
        return "cannot read " + inQuotes(name) +
               ": larger than 256 MiB, which no batch file is (a row for each response file)";
    }
    if (!read.ok()) {
        return "cannot read " + inQuotes(name) + ": " + errorText(read.error);
    }
    return {};
}

// The size of a regular file, or of standard input for "-" when it is one; else 0.
std::size_t sizeOf(const std::string& name) {
    // A size of 0 stands for unknown: a pipe, a device, or a name that stat cannot find. It is
    // handed to BatchReader as its third argument. For example, a regular file of 5000 bytes gives
    // 5000.
    struct stat status {};
    const int found =
        name == STANDARD_STREAM ? fstat(STDIN_FILENO, &status) : stat(name.c_str(), &status);
    return found == 0 && S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
}

// A values file is a fragment of a response file, which holds at most 1 MiB; a value read
// from a file is at most a few hundred bytes (the longest a parameter takes is 1024
// characters), so 64 KiB is room enough and keeps a device that never ends out.
constexpr std::size_t LARGEST_VALUES_FILE = 1024 * 1024;
constexpr std::size_t LARGEST_VALUE_FILE = 64 * 1024;

void reportProblems(std::span<const RequestProblem> problems) {
    for (const RequestProblem& problem : problems) {
        // A problem with no place is reported plainly; one with a place goes through reportAt.
        if (problem.place.empty()) {
            reportError(problem.message);
        } else {
            reportAt(problem.place, problem.message);
        }
    }
}

// The value a file holds for --set-from-file: its bytes without one final LF or CR LF.
std::string valueOfFile(std::string bytes) {
    // Only one final line end is taken off: "abc\n\n" gives "abc\n", "abc\r\n" gives "abc", and a
    // trailing lone "\r" stays.
    if (bytes.ends_with('\n')) {
        bytes.pop_back();
        if (bytes.ends_with('\r')) {
            bytes.pop_back();
        }
    }
    return bytes;
}

// The word that a dry run puts before each file's name, padded to one width.
constexpr std::array<std::string_view, 3> CHANGE_WORDS{"created   ", "changed   ", "unchanged "};
// The words are indexed by FileChange, so this ties the array's length to the last enumerator.
static_assert(static_cast<std::size_t>(FileChange::Unchanged) + 1 == CHANGE_WORDS.size());

// The batch's last line: how many files it made, replaced and left as they were.
std::string summary(const std::array<std::size_t, 3>& counts, bool dryRun) {
    // For example, counts {2, 1, 4} on a dry run read "2 would be created, 1 would change, 4
    // unchanged".
    const auto count = [&](FileChange change) {
        return std::to_string(counts[static_cast<std::size_t>(change)]);
    };
    return count(FileChange::Created) + (dryRun ? " would be created, " : " created, ") +
           count(FileChange::Changed) + (dryRun ? " would change, " : " changed, ") +
           count(FileChange::Unchanged) + " unchanged\n";
}

}  // namespace

// Settings are appended in this order: values file, --set, --set-from-file, --set-from-env, each
// in command-line order. A malformed argument, an empty name or a missing variable is collected in
// problems and the loop goes on. A file that cannot be read is reported at once and ends with
// EXIT_USAGE, keeping what was gathered so far.
int gatherSettings(const SettingOptions& options, std::vector<SettingText>& texts,
                   std::vector<RequestProblem>& problems) {
    if (!options.values.empty()) {
        const files::ReadResult read =
            files::readFile(options.values, {.limit = LARGEST_VALUES_FILE});
        // A values file that cannot be read is a usage error, reported now rather than collected
        // as a problem.
        if (!read.ok()) {
            reportError("cannot read " + inQuotes(options.values) + ": " +
                        (read.tooLarge ? std::string("larger than 1 MiB, which no values file is")
                                       : errorText(read.error)));
            return EXIT_USAGE;
        }
        for (SettingText& text : readValuesFile(read.bytes, options.values, problems)) {
            texts.push_back(std::move(text));
        }
    }
    for (const std::string& argument : options.set) {
        // splitSetting records its own problem and gives nothing back for a malformed argument.
        if (auto text = splitSetting(argument, SettingOrigin::Set, problems)) {
            texts.push_back(std::move(*text));
        }
    }
    for (const std::string& argument : options.setFromFile) {
        auto text = splitSetting(argument, SettingOrigin::SetFromFile, problems);
        if (!text) {
            continue;
        }
        // "NAME=" with nothing after it is a collected problem; it is never tried as a path.
        if (text->value.empty()) {
            problems.push_back({{}, "--set-from-file: " + text->name + "= names no file"});
            continue;
        }
        // The value file is read whole, up to 64 KiB; a larger one is refused as a usage error.
        const files::ReadResult read = files::readFile(text->value, {.limit = LARGEST_VALUE_FILE});
        if (!read.ok()) {
            reportError("cannot read " + inQuotes(text->value) + " for " + inQuotes(text->name) +
                        ": " +
                        (read.tooLarge ? std::string("larger than 64 KiB, which no value is")
                                       : errorText(read.error)));
            return EXIT_USAGE;
        }
        // The file's bytes replace the path, so from here on the setting holds the value itself.
        text->value = valueOfFile(read.bytes);
        texts.push_back(std::move(*text));
    }
    for (const std::string& argument : options.setFromEnv) {
        auto text = splitSetting(argument, SettingOrigin::SetFromEnv, problems);
        if (!text) {
            continue;
        }
        // An empty variable name is never looked up. An empty name and an unset variable both
        // become problems, while a variable set to the empty string gives an empty value.
        const char* value = text->value.empty() ? nullptr : std::getenv(text->value.c_str());
        if (value == nullptr) {
            problems.push_back(
                {{},
                 "--set-from-env: " + (text->value.empty()
                                           ? text->name + "= names no variable"
                                           : "the environment has no variable " +
                                                 inQuotes(text->value) + " for " + text->name)});
            continue;
        }
        text->value = value;
        texts.push_back(std::move(*text));
    }
    return EXIT_DONE;
}

// The problems from gathering are printed together with those from resolving, so every one appears
// before the refusal. Any of them refuses the file, and nothing is composed or written.
int generateOne(const GenerateRequest& request, const std::string& output, bool force,
                std::vector<RequestProblem> problems, const CodeSet& codeSet) {
    const ResolvedRequest resolved = resolveRequest(request, codeSet);
    reportProblems(problems);
    reportProblems(resolved.problems);
    if (!problems.empty() || !resolved.ok()) {
        return EXIT_REFUSED;
    }
    const std::string bytes =
        composeResponseFile(resolved.choices, resolved.settings, orWord(), codeSet);
    // An empty output name and "-" both mean standard output. Otherwise writeFile is told about
    // force and whether the resolved request holds a secret.
    const std::string failure = output.empty() || output == STANDARD_STREAM
                                    ? writeStandardOutput(bytes)
                                    : writeFile(output, bytes, force, resolved.secret());
    if (!failure.empty()) {
        reportError(failure);
        return EXIT_REFUSED;
    }
    return EXIT_DONE;
}

int generateBatch(const std::string& batch, const std::string& outputDirectory, bool force,
                  bool dryRun, std::span<const SettingText> settings,
                  std::vector<RequestProblem> problems, const CodeSet& codeSet) {
    // Taken before the batch is read, so the progress bar's clock covers the whole run.
    const ProgressBar::Clock::time_point start = ProgressBar::Clock::now();
    const Interruption interruption;
    // Reports which signal came and at what stage, then hands the signal to Interruption::endBy.
    const auto interrupted = [](const char* when) {
        const int signal = Interruption::signal();
        reportError(std::string("interrupted by ") + Interruption::nameOf(signal) + " " + when +
                    "; nothing was written");
        Interruption::endBy(signal);
    };
    // Each row is planned as it is read: no more of the batch file is held than a line.
    BatchReader reader(settings, codeSet, sizeOf(batch));
    if (std::string failure = readBatch(batch, reader); !failure.empty()) {
        // A read that failed while a signal is pending is reported as the interruption first.
        if (Interruption::signal() != 0) {
            interrupted("while reading the batch file");
        }
        reportError(failure);
        return EXIT_USAGE;
    }
    // Every batch problem line is printed under this name, with "<stdin>" standing for standard
    // input.
    const std::string batchName = batch == STANDARD_STREAM ? "<stdin>" : batch;
    BatchPlan plan = reader.finish();
    // Problems from the shared settings go in front of those the reader found about settings.
    plan.settingProblems.insert(plan.settingProblems.begin(),
                                std::make_move_iterator(problems.begin()),
                                std::make_move_iterator(problems.end()));

    std::vector<std::string_view> names;
    names.reserve(plan.entries.size());
    // The names are views into plan, which stays alive and unchanged until the batch is finished.
    for (const BatchEntry& entry : plan.entries) {
        names.push_back(plan.fileOf(entry));
    }
    // Each file is composed when its turn comes: only one file's bytes are held at a time.
    const std::string word = orWord();
    ResponseChoices choicesOfFile;
    ResponseSettings settingsOfFile;
    // Refills the two reused buffers with this entry's choices and settings, then appends the
    // composed file to bytes, and always reports success. The same lambda serves both comparing
    // and writing, so the bytes compared are the bytes written.
    const auto compose = [&](std::size_t file, std::string& bytes) {
        plan.choicesOf(plan.entries[file], choicesOfFile);
        plan.settingsOf(plan.entries[file], settingsOfFile);
        appendResponseFile(bytes, choicesOfFile, settingsOfFile, word, codeSet);
        return true;
    };
    const auto secret = [&](std::size_t file) { return plan.entries[file].secret; };
    // One FileChange for each name, in the same order; the code below indexes it by file.
    const std::vector<FileChange> changes = compareBatch(outputDirectory, names, compose, secret);
    bool directoryRefused = false;
    for (BatchNameProblem& problem : checkBatchNames(outputDirectory, names, force)) {
        // A problem whose file index equals names.size() concerns the output directory itself
        // rather than a row, and it refuses the whole batch.
        if (problem.file == names.size()) {
            reportError(problem.message);
            directoryRefused = true;
        } else if (changes[problem.file] != FileChange::Unchanged || problem.sameFile) {
            // A file left as it is needs neither --force nor the right to write it.
            plan.problems.push_back({plan.entries[problem.file].line, std::move(problem.message)});
        }
    }
    // The shared settings' problems first, at their own places; then the batch file's
    // problems and warnings in the order of their lines, as a compiler gives them.
    reportProblems(plan.settingProblems);
    std::vector<std::pair<const BatchProblem*, bool>> said;
    for (const BatchProblem& problem : plan.problems) {
        said.emplace_back(&problem, false);
    }
    for (const BatchProblem& warning : plan.warnings) {
        said.emplace_back(&warning, true);
    }
    std::stable_sort(said.begin(), said.end(),
                     [](const auto& a, const auto& b) { return a.first->line < b.first->line; });
    for (const auto& [problem, warning] : said) {
        const std::string line = batchName + ":" + std::to_string(problem->line) + ": " +
                                 (warning ? "warning: " : "") + problem->message + "\n";
        // Written straight to standard error without the program prefix, in the form FILE:LINE:
        // message, for example "rows.csv:12: warning: ..."; a failed write is ignored.
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    }
    if (!plan.ok() || directoryRefused) {
        // The count takes in setting problems but neither warnings nor a refused directory. When
        // only the directory was refused, the count is 0 and no summary line is printed. The batch
        // name is left out of the line when some problems belong to the settings.
        const std::size_t count = plan.problems.size() + plan.settingProblems.size();
        if (count != 0) {
            reportError(std::to_string(count) + (count == 1 ? " problem" : " problems") +
                        (plan.settingProblems.empty() ? " in " + inQuotes(batchName) : "") +
                        "; nothing was written");
        }
        return EXIT_REFUSED;
    }
    // A signal that came during checking stops the batch here, before any file in the directory is
    // touched.
    if (Interruption::signal() != 0) {
        interrupted("before the batch was written");
    }

    // For example, changes {Created, Unchanged, Changed, Unchanged} give counts {1, 1, 2}.
    std::array<std::size_t, 3> counts{};
    for (const FileChange change : changes) {
        ++counts[static_cast<std::size_t>(change)];
    }
    // A dry run lists every file, unchanged ones included, then the counts, and writes nothing
    // into the directory.
    if (dryRun) {
        std::string lines;
        for (std::size_t i = 0; i < names.size(); ++i) {
            lines.append(CHANGE_WORDS[static_cast<std::size_t>(changes[i])]);
            lines.append(names[i]);
            lines.push_back('\n');
        }
        lines += summary(counts, true);
        if (const std::string failure = writeStandardOutput(lines); !failure.empty()) {
            reportError(failure);
            return EXIT_REFUSED;
        }
        return EXIT_DONE;
    }

    // Only the files that change are written; an unchanged one keeps its name, its bytes and
    // its times. Where none is unchanged, the batch's own names serve.
    std::vector<std::size_t> written;
    std::vector<std::string_view> changedNames;
    // When some files are unchanged, written maps each position in writtenNames back to its batch
    // entry. When none is unchanged, written stays empty and entryOf returns its argument. For
    // example, changes {Changed, Unchanged, Created} give written {0, 2}, so file 1 of
    // writtenNames is entry 2.
    if (counts[static_cast<std::size_t>(FileChange::Unchanged)] != 0) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (changes[i] != FileChange::Unchanged) {
                written.push_back(i);
                changedNames.push_back(names[i]);
            }
        }
    }
    const std::span<const std::string_view> writtenNames =
        counts[static_cast<std::size_t>(FileChange::Unchanged)] != 0 ? changedNames : names;
    const auto entryOf = [&](std::size_t file) { return written.empty() ? file : written[file]; };
    BatchWrite outcome;
    {
        // Each file counts twice, once written and once under its name.
        std::atomic<std::size_t> steps{0};
        // steps is atomic because the bar reads it while writeBatch advances it; relaxed order is
        // enough for a count that is only displayed.
        ProgressBar bar(writtenNames.size(), start);
        bar.run(
            [&] {
                outcome = writeBatch(
                    outputDirectory, writtenNames,
                    [&](std::size_t file, std::string& bytes) {
                        return compose(entryOf(file), bytes);
                    },
                    [&](std::size_t file) { return secret(entryOf(file)); }, force,
                    Interruption::signal, &steps);
            },
            [&] { return steps.load(std::memory_order_relaxed) / 2; });
    }
    // The failure is reported before a signal ends the process, so its message is not lost.
    if (!outcome.failure.empty()) {
        reportError(outcome.failure);
    }
    // A nonzero signal means a signal undid the batch, and the process is ended by that same
    // signal.
    if (outcome.signal != 0) {
        Interruption::endBy(outcome.signal);
    }
    if (!outcome.failure.empty()) {
        return EXIT_REFUSED;
    }
    // The files are written whether or not the count reaches anyone.
    if (const std::string failure = writeStandardOutput(summary(counts, false)); !failure.empty()) {
        reportError(failure);
    }
    return EXIT_DONE;
}

// Adds the four setting options under one help group and returns --values, so the caller can tell
// an empty --values from none given. allow_extra_args(false) makes each occurrence take exactly
// one argument, so more settings are given by repeating the option.
CLI::Option* addSettingOptions(CLI::App& command, SettingOptions& settings,
                               const std::string& group) {
    command
        .add_option("--set", settings.set,
                    "Set a parameter: its comment line becomes NAME = VALUE. Repeat for more; "
                    "kx7resp-tool list parameters shows them and their values")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false)
        ->group(group);
    command
        .add_option("--set-from-file", settings.setFromFile,
                    "Set a parameter to what FILE holds (without one final line end), so that "
                    "a password stays out of the command line")
        ->type_name("NAME=FILE")
        ->allow_extra_args(false)
        ->group(group);
    command
        .add_option("--set-from-env", settings.setFromEnv,
                    "Set a parameter to the value of an environment variable")
        ->type_name("NAME=VARIABLE")
        ->allow_extra_args(false)
        ->group(group);
    CLI::Option* values =
        command
            .add_option("--values", settings.values,
                        "Set the parameters that FILE sets, as NAME = value lines of a response "
                        "file (comment lines allowed); --set and a batch's columns override them")
            ->type_name("FILE")
            ->group(group);
    return values;
}

void addGenerateCommand(CLI::App& app, const CodeSet& codeSet) {
    // All option values live in one shared struct, so the callback, which runs after parsing, sees
    // what CLI11 stored in them.
    struct Options {
        GenerateRequest request;
        std::string output;
        bool force = false;
        bool dryRun = false;
        std::string batch;
        std::string outputDirectory;
        SettingOptions settings;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(
        "generate",
        "Write a response file for the choices given, as the dialog writes it; or, with "
        "--batch, one response file per row of a CSV file.");
    command->footer(
        "The product and the components are named as the dialog lists them (kx7resp-tool list "
        "products, kx7resp-tool list components --product TEXT), or without their + signs in "
        "any letter case: hubprod for ++HubProd++.\n\n"
        "Without -o the file goes to standard output.\n\n"
        "Batch file: a CSV file (RFC 4180) with a header row naming the columns file and "
        "product, and any of components (separated by ;), directory, update_config and "
        "backup (yes or no; empty for the dialog's default). A column left out takes the "
        "dialog's initial choice; an empty directory writes no FILE line. A column named as a "
        "parameter sets it for its row; an empty cell sets nothing. Every row is "
        "checked before anything is written, and every problem is reported as FILE:LINE: "
        "message; nothing is written unless all rows are good. A failure, Ctrl-C, SIGTERM or "
        "SIGHUP while the files are written undoes the batch.\n\n"
        "Settings: each parameter set becomes NAME = value in the place of its comment line. "
        "Of one parameter the most specific counts: --values, then --set (and its -from- "
        "forms), then a row's cell. Every value is checked as check checks it before anything "
        "is written; a value given from a file or the environment, and the password, are "
        "never shown, and a file that sets the password is made for its owner alone (mode "
        "0600).\n\n"
        "Exit status: 0 done, 1 input refused (nothing written), 2 usage error or a batch, "
        "values or value file that cannot be read, 128 + the signal when a signal undid the "
        "batch.");
    GenerateRequest& request = options->request;
    const std::string single = "One file";
    const std::string many = "Many files";
    CLI::Option* product =
        command
            ->add_option("--product", request.product,
                         "The product, as the dialog lists it (++HubProd++) or as hubprod")
            ->type_name("TEXT")
            ->group(single);
    CLI::Option* component =
        command
            ->add_option("--component", request.components,
                         "An optional component the dialog offers for the product; repeat for "
                         "more. Written in the dialog's list order")
            ->type_name("TEXT")
            ->allow_extra_args(false)
            ->group(single);
    CLI::Option* directory =
        command
            ->add_option("--directory", request.directory,
                         "The installation directory, checked as the dialog checks it; an "
                         "empty text ('') writes no FILE line")
            ->type_name("TEXT")
            ->capture_default_str()
            ->group(single);
    // The "!" form sets the flag false, so --no-update-config clears request.updateConfig.
    CLI::Option* update =
        command
            ->add_flag("--update-config,!--no-update-config", request.updateConfig,
                       "Let the installer update CONFIG.SYS, or not (default: it may)")
            ->option_text(" ")
            ->group(single);
    CLI::Option* backup = command
                              ->add_flag("--backup,!--no-backup", request.saveBackup,
                                         "Keep a backup of an installation already there, or "
                                         "not (default: not)")
                              ->option_text(" ")
                              ->group(single);
    CLI::Option* output =
        command
            ->add_option("-o,--output", options->output,
                         "Write the response file to FILE (- for standard output, the default)")
            ->type_name("FILE")
            ->group(single);
    CLI::Option* batch = command
                             ->add_option("--batch", options->batch,
                                          "Read the choices from a CSV file (- for standard "
                                          "input), one response file per row")
                             ->type_name("CSV")
                             ->group(many);
    CLI::Option* outputDirectory =
        command
            ->add_option("--output-dir", options->outputDirectory,
                         "The directory that receives the batch's files (it must exist)")
            ->type_name("DIR")
            ->group(many);
    CLI::Option* dryRun =
        command
            ->add_flag("--dry-run", options->dryRun,
                       "Write nothing: check the batch and list each file as created, changed or "
                       "unchanged, then their numbers")
            ->group(many);
    command->add_flag("--force", options->force,
                      "Replace files that exist already (with -o FILE, or in DIR, where their "
                      "bytes change)");
    const std::string both = "Settings (one file or many)";
    CLI::Option* values = addSettingOptions(*command, options->settings, both);

    // front() must stay --product, because the callback uses it to require --product when there is
    // no --batch.
    const std::vector<CLI::Option*> singleOnly{product, component, directory,
                                               update,  backup,    output};
    command->callback(
        [options, singleOnly, output, batch, outputDirectory, values, dryRun, codeSet] {
            const auto usage = [](const std::string& message) {
                return CLI::RequiredError(message, CLI::ExitCodes::RequiredError);
            };
            // Without --batch, the batch-only options are refused and --product is required. With
            // --batch, every single-file option is refused and --output-dir is required.
            if (batch->count() == 0) {
                if (outputDirectory->count() != 0) {
                    throw usage("--output-dir needs --batch CSV");
                }
                if (singleOnly.front()->count() == 0) {
                    throw usage("--product is required (or --batch CSV with --output-dir DIR)");
                }
                if (dryRun->count() != 0) {
                    throw usage("--dry-run needs --batch CSV");
                }
                // -o with an empty name is refused, while leaving out -o altogether means standard
                // output.
                if (output->count() != 0 && options->output.empty()) {
                    throw usage("-o needs a file name, or - for standard output");
                }
            } else {
                for (const CLI::Option* option : singleOnly) {
                    if (option->count() != 0) {
                        throw usage(option->get_name() +
                                    " cannot go with --batch: the batch file gives each row's "
                                    "choices");
                    }
                }
                if (outputDirectory->count() == 0) {
                    throw usage("--batch needs --output-dir DIR");
                }
            }
            if (options->settings.values.empty() && values->count() != 0) {
                throw usage("--values needs a file name");
            }
            std::vector<SettingText> texts;
            std::vector<RequestProblem> problems;
            // The settings are gathered once. For one file they move into the request; for a batch
            // they go to generateBatch and are shared by every row.
            int status = gatherSettings(options->settings, texts, problems);
            if (status == EXIT_DONE && batch->count() == 0) {
                options->request.settings = std::move(texts);
                status = generateOne(options->request, options->output, options->force,
                                     std::move(problems), codeSet);
            } else if (status == EXIT_DONE) {
                status = generateBatch(options->batch, options->outputDirectory, options->force,
                                       options->dryRun, texts, std::move(problems), codeSet);
            }
            // Every status but done, including 1, 2 and a refusal, leaves through RuntimeError so
            // that CLI11 ends the program with that code.
            if (status != EXIT_DONE) {
                throw CLI::RuntimeError(status);
            }
        });
}

}  // namespace kx7
