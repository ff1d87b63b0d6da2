#pragma once

// The check command's report in each format: as compilers write findings, one JSON
// document, a SARIF log for code scanning, or workflow commands that annotate the lines of a
// CI run. Each takes the files in turn and gives back what to write at once; a format that
// is one document writes it at the end.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/response_check.h"
#include "response/code_set.h"

namespace kx7 {

enum class ReportFormat : std::uint8_t { Text, Json, Sarif, Github };

struct ReportFormatName {
    ReportFormat format;
    std::string_view name;
};

// clang-format off
inline constexpr std::array<ReportFormatName, 4> REPORT_FORMATS{{
    {ReportFormat::Text,   "text"},
    {ReportFormat::Json,   "json"},
    {ReportFormat::Sarif,  "sarif"},
    {ReportFormat::Github, "github"},
}};
// clang-format on

struct CheckTotals {
    std::size_t files = 0;
    std::size_t unreadable = 0;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t filesWithFindings = 0;
};

class CheckReport {
  public:
    virtual ~CheckReport() = default;
    // A file that was read, its bytes and the findings to report of it.
    virtual std::string file(std::string_view name, std::string_view bytes,
                             const std::vector<Finding>& findings) = 0;
    // A file that could not be read, and why; standard error has said so already.
    virtual std::string unreadable(std::string_view name, std::string_view error) = 0;
    virtual std::string end(const CheckTotals& totals) = 0;
};

// The report of the format. Columns of SARIF and workflow commands count the characters of
// the code set, as editors do; the others count bytes. version is the tool's.
std::unique_ptr<CheckReport> makeCheckReport(ReportFormat format, const CodeSet& codeSet,
                                             std::string_view version);

}  // namespace kx7
