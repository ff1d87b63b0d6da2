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

    bool ok() const { return problems.empty(); }
};

// The columns a header may name, in any order and letter case: file and product are
// required; components (separated by ";"), directory, update_config and backup ("yes" or
// "no", empty for the dialog's default) may be left out, which gives the dialog's initial
// choices. A row of empty fields only is no request and is passed over. A UTF-8 byte order
// mark at the start is ignored.
// Directories are checked in the code set.
BatchPlan planBatch(std::string_view csv, const CodeSet& codeSet);

// Why name is not a plain file name inside a directory, or nothing.
std::string fileNameProblem(std::string_view name);

}  // namespace kx7
