#pragma once

// A batch file read and checked as a whole before anything is written: one response file
// per row, or every problem of every row.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "response/response_file.h"
#include "tool/setting_request.h"

namespace kx7 {

struct BatchEntry {
    std::size_t line = 0;  // where the row starts in the batch file
    std::string file;      // a plain name inside the output directory
    ResponseChoices choices;
    // What the row's own cells set, as written; the batch's shared settings are not repeated
    // here (BatchPlan::shared).
    ResponseSettings settings;
    bool secret = false;  // the file sets the password: made for its owner alone
};

struct BatchProblem {
    std::size_t line = 0;
    std::string message;
};

struct BatchPlan {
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

    // The settings of the entry's file, into out.
    void settingsOf(const BatchEntry& entry, ResponseSettings& out) const {
        mergeSettings(shared, entry.settings, out);
    }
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

// Why name is not a plain file name inside a directory, or nothing: empty, a directory's
// name, a path, a NUL or other control character, or longer than a file name may be.
std::string fileNameProblem(std::string_view name);

// What a FAT, HPFS or NTFS share, from which installations often read their response files,
// could not hold of the name, or nothing: a device name, a character those file systems do
// not take, or a final dot, which they drop.
std::string fileNameWarning(std::string_view name);

}  // namespace kx7
