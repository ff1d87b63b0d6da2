// The tool's batch file: any bytes read as CSV, checked row by row and planned into files.
//
// Input: the whole of it is the batch file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "tool/batch_plan.h"
#include "tool/catalogue_names.h"
#include "tool/generate_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view csv(reinterpret_cast<const char*>(bytes), size);
    const kx7::BatchPlan plan = kx7::planBatch(csv, {}, kx7::CodeSet());
    // Lines end in CR LF, LF or CR: no more lines than line end characters, and one.
    const auto lineEnds =
        std::count_if(csv.begin(), csv.end(), [](char c) { return c == '\r' || c == '\n'; });
    const std::size_t lines = static_cast<std::size_t>(lineEnds) + 1;

    // Every problem names a line of the file, in the file's order, in one line of text.
    std::size_t previous = 1;
    for (const kx7::BatchProblem& problem : plan.problems) {
        KX7_FUZZ_CHECK(problem.line >= previous && problem.line <= lines);
        KX7_FUZZ_CHECK(!problem.message.empty());
        KX7_FUZZ_CHECK(problem.message.find_first_of("\r\n") == std::string::npos);
        previous = problem.line;
    }
    KX7_FUZZ_CHECK(plan.ok() || !plan.problems.empty());
    previous = 1;
    for (const kx7::BatchProblem& warning : plan.warnings) {
        KX7_FUZZ_CHECK(warning.line >= previous && warning.line <= lines);
        KX7_FUZZ_CHECK(warning.message.find_first_of("\r\n") == std::string::npos);
        previous = warning.line;
    }

    // Every planned file is a plain name of its own, and its choices are the dialog's.
    std::set<std::string> files;
    std::size_t lastLine = 1;
    for (const kx7::BatchEntry& entry : plan.entries) {
        KX7_FUZZ_CHECK(entry.line > lastLine && entry.line <= lines);
        lastLine = entry.line;
        KX7_FUZZ_CHECK(kx7::fileNameProblem(plan.fileOf(entry)).empty());
        KX7_FUZZ_CHECK(files.insert(std::string(plan.fileOf(entry))).second);
        const kx7::ResponseChoices choices = plan.choicesOf(entry);
        KX7_FUZZ_CHECK(choices.productRow < static_cast<std::uint32_t>(kx7::PRODUCT_COUNT));
        KX7_FUZZ_CHECK(choices.productText == kx7::productText(choices.productRow));
        KX7_FUZZ_CHECK(kx7::directoryProblem(choices.directory, kx7::CodeSet()).empty());
        std::size_t next = 0;
        const auto offered = kx7::offeredComponents(choices.productRow);
        for (const std::string& component : choices.components) {
            while (next < offered.size() && kx7::componentText(*offered[next]) != component) {
                ++next;
            }
            KX7_FUZZ_CHECK(next < offered.size());  // offered, once, in the list's order
            ++next;
        }
        const std::string file = kx7::composeResponseFile(choices, "or", kx7::CodeSet());
        KX7_FUZZ_CHECK(file.starts_with("* ") && file.ends_with("\r\n"));
    }
    return 0;
}
