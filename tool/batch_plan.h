#pragma once

// A batch file read and checked as a whole before anything is written: one response file
// per row, or every problem of every row.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "response/response_file.h"

namespace kx7 {

struct BatchEntry {
    std::size_t line = 0;  // where the row starts in the batch file
    std::string file;      // a plain name inside the output directory
    ResponseChoices choices;
};

struct BatchProblem {
    std::size_t line = 0;
    std::string message;
};

struct BatchPlan {
    std::vector<BatchEntry> entries;
    std::vector<BatchProblem> problems;  // in the order of the lines
    // What is written all the same, but may not be what was meant, in the order of the lines.
    std::vector<BatchProblem> warnings;

    bool ok() const { return problems.empty(); }
};

// The columns a header may name, in any order and letter case: file and product are
// required, and every field is taken without the blanks around it; components (separated by ";"),
// directory, update_config and backup ("yes" or "no", empty for the dialog's default) may be left
// out, which gives the dialog's initial choices. A row of empty fields only is no request and is
// passed over. A UTF-8 byte order mark at the start is ignored. Directories are checked in the
// code set.
BatchPlan planBatch(std::string_view csv, const CodeSet& codeSet);

// Why name is not a plain file name inside a directory, or nothing: empty, a directory's
// name, a path, a NUL or other control character, or longer than a file name may be.
std::string fileNameProblem(std::string_view name);

// What a FAT, HPFS or NTFS share, from which installations often read their response files,
// could not hold of the name, or nothing: a device name, a character those file systems do
// not take, or a final dot, which they drop.
std::string fileNameWarning(std::string_view name);

}  // namespace kx7
