#pragma once

// A batch file read and checked as a whole before anything is written: one response file
// per row, or every problem of every row.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "response/response_file.h"
#include "tool/setting_request.h"

namespace kx7 {

// A row's file, held packed in its plan (BatchPlan::fileOf, choicesOf, settingsOf), so that a
// batch of a million rows keeps some dozens of bytes for each rather than its strings.
struct BatchEntry {
    std::size_t at = 0;    // where the row's name, choices and settings start in the plan's store
    std::size_t line = 0;  // where the row starts in the batch file
    bool secret = false;   // the file sets the password: made for its owner alone
};

struct BatchProblem {
    std::size_t line = 0;
    std::string message;
};

class BatchPlan {
  public:
    std::vector<BatchEntry> entries;
    // The settings every row shares (the values file's and the options'), as written; a file
    // has those whose parameters its product takes, overlaid by its own.
    ResponseSettings shared;
    // What is wrong with the shared settings, at their own places.
    std::vector<RequestProblem> settingProblems;
    std::vector<BatchProblem> problems;  // in the order of the lines
    // What is written all the same, but may not be what was meant, in the order of the lines.
    std::vector<BatchProblem> warnings;

    bool ok() const { return problems.empty() && settingProblems.empty(); }

    // The file's name, a plain name inside the output directory.
    std::string_view fileOf(const BatchEntry& entry) const;
    void choicesOf(const BatchEntry& entry, ResponseChoices& out) const;
    ResponseChoices choicesOf(const BatchEntry& entry) const {
        ResponseChoices out;
        choicesOf(entry, out);
        return out;
    }
    // The settings of the entry's file: the shared ones, overlaid by the row's own cells.
    void settingsOf(const BatchEntry& entry, ResponseSettings& out) const;

    // Keeps a row's file packed; the entry that tells where.
    BatchEntry add(std::size_t line, std::string_view file, const ResponseChoices& choices,
                   const ResponseSettings& own, bool secret);
    // Keeps a file name alone (of a row that is not written), and tells where; nameAt gives
    // back the name kept at such a place, or at an entry's.
    std::size_t addName(std::string_view file);
    // Room for what a batch file of `bytes` bytes keeps, taken from the system as it is used,
    // so that the store grows without copies.
    void reserve(std::size_t bytes) { store_.reserve(bytes); }
    std::string_view nameAt(std::size_t at) const;

  private:
    std::string store_;
};

// The columns a header may name, in any order and letter case: file and product are
// required, and every field is taken without the blanks around it; components (separated by ";"),
// directory, update_config and backup ("yes" or "no", empty for the dialog's default) may be left
// out, which gives the dialog's initial choices. A column named as a parameter (in any letter
// case) sets it for its row; an empty cell sets nothing. A row of empty fields only is no request
// and is passed over. A UTF-8 byte order mark at the start is ignored. Directories are checked in
// the code set.
//
// shared: the settings given for every row (the values file's, the options'). Each is checked
// once, with the MAXAGENTS among them; a row whose product does not take one is written
// without it, and one that no row's product takes is a problem. A row's cells override them
// for that row, and are checked with the MAXAGENTS that the row's file will have.
BatchPlan planBatch(std::string_view csv, std::span<const SettingText> shared,
                    const CodeSet& codeSet);

// The same for a batch file that comes in blocks, each planned as it comes, so that no more of
// the file is held than a line. expected: the file's size, if known. The code set is held by
// reference until finish.
class BatchReader {
  public:
    BatchReader(std::span<const SettingText> shared, const CodeSet& codeSet,
                std::size_t expected = 0);
    ~BatchReader();
    BatchReader(const BatchReader&) = delete;
    BatchReader& operator=(const BatchReader&) = delete;

    void feed(std::string_view bytes);
    BatchPlan finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Why name is not a plain file name inside a directory, or nothing: empty, a directory's
// name, a path, a NUL or other control character, or longer than a file name may be.
std::string fileNameProblem(std::string_view name);

// What a FAT, HPFS or NTFS share, from which installations often read their response files,
// could not hold of the name, or nothing: a device name, a character those file systems do
// not take, or a final dot, which they drop.
std::string fileNameWarning(std::string_view name);

}  // namespace kx7
