#include "tool/batch_plan.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "text/ascii_text.h"
#include "tool/csv_records.h"
#include "tool/generate_request.h"

namespace kx7 {
namespace {

enum Column { FILE_COLUMN, PRODUCT, COMPONENTS, DIRECTORY, UPDATE_CONFIG, BACKUP, COLUMN_COUNT };

struct ColumnRow {
    Column column;
    const char* name;
    bool required;
};

// clang-format off
//  column          name             required
constexpr std::array<ColumnRow, COLUMN_COUNT> COLUMNS{{
    {FILE_COLUMN,   "file",          true},
    {PRODUCT,       "product",       true},
    {COMPONENTS,    "components",    false},
    {DIRECTORY,     "directory",     false},
    {UPDATE_CONFIG, "update_config", false},
    {BACKUP,        "backup",        false},
}};
// clang-format on

constexpr bool columnsInOrder() {
    for (std::size_t i = 0; i < COLUMNS.size(); ++i) {
        if (COLUMNS[i].column != static_cast<Column>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(columnsInOrder(), "a column's row is its place in COLUMNS");

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr char COMPONENT_SEPARATOR = ';';

std::string columnNames() {
    std::string out;
    for (const ColumnRow& known : COLUMNS) {
        out.append(out.empty() ? "" : ", ").append(known.name);
    }
    return out;
}

// Where each column stands in a row; nullopt for a column the header leaves out.
using ColumnPlaces = std::array<std::optional<std::size_t>, COLUMN_COUNT>;

ColumnPlaces readHeader(const CsvRecord& header, std::vector<BatchProblem>& problems) {
    ColumnPlaces places;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string_view name = trimmed(header.fields[i]);
        const auto known = std::find_if(COLUMNS.begin(), COLUMNS.end(), [&](const ColumnRow& s) {
            return equalIgnoringCase(name, s.name);
        });
        if (known == COLUMNS.end()) {
            problems.push_back({header.line, "unknown column " + inQuotes(header.fields[i]) +
                                                 "; the columns are " + columnNames()});
        } else if (places[known->column]) {
            problems.push_back({header.line, std::string("column ") + known->name +
                                                 " is named twice; name each column once"});
        } else {
            places[known->column] = i;
        }
    }
    for (const ColumnRow& known : COLUMNS) {
        if (known.required && !places[known.column]) {
            problems.push_back({header.line, std::string("the header names no ") + known.name +
                                                 " column; file and product are required, "
                                                 "and the columns are " +
                                                 columnNames()});
        }
    }
    return places;
}

// "yes", "no", or empty for the default; any letter case.
std::optional<bool> yesNo(std::string_view text, bool byDefault) {
    text = trimmed(text);
    if (text.empty()) {
        return byDefault;
    }
    if (equalIgnoringCase(text, "yes")) {
        return true;
    }
    if (equalIgnoringCase(text, "no")) {
        return false;
    }
    return std::nullopt;
}

std::vector<std::string> componentNames(std::string_view list) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(COMPONENT_SEPARATOR, at);
        end = end == std::string_view::npos ? list.size() : end;
        if (const std::string_view name = trimmed(list.substr(at, end - at)); !name.empty()) {
            names.emplace_back(name);
        }
        at = end + 1;
    }
    return names;
}

bool allEmpty(const CsvRecord& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& f) { return f.empty(); });
}

class Planner {
  public:
    Planner(BatchPlan& plan, const ColumnPlaces& places, std::size_t fieldCount,
            const CodeSet& codeSet)
        : plan_(plan), places_(places), fieldCount_(fieldCount), codeSet_(codeSet) {}

    void row(const CsvRecord& record) {
        if (allEmpty(record)) {
            return;
        }
        if (record.fields.size() != fieldCount_) {
            problem(record.line, std::to_string(record.fields.size()) +
                                     (record.fields.size() == 1 ? " field" : " fields") +
                                     " where the header has " + std::to_string(fieldCount_));
            return;
        }
        const std::size_t problemsBefore = plan_.problems.size();
        const std::string file(field(record, FILE_COLUMN));
        if (std::string p = fileNameProblem(file); !p.empty()) {
            problem(record.line, std::move(p));
        } else if (auto [seen, isNew] = lines_.try_emplace(file, record.line); !isNew) {
            problem(record.line, "file " + inQuotes(file) + " is already named on line " +
                                     std::to_string(seen->second) + "; give each row its own file");
        }

        GenerateRequest request;
        request.product = trimmed(field(record, PRODUCT));
        request.components = componentNames(field(record, COMPONENTS));
        if (places_[DIRECTORY]) {
            request.directory = field(record, DIRECTORY);
        }
        std::vector<std::string> optionProblems;
        request.updateConfig = option(record, UPDATE_CONFIG, request.updateConfig, optionProblems);
        request.saveBackup = option(record, BACKUP, request.saveBackup, optionProblems);
        ResolvedRequest resolved = resolveRequest(request, codeSet_);
        for (std::string& p : resolved.problems) {
            problem(record.line, std::move(p));
        }
        for (std::string& p : optionProblems) {
            problem(record.line, std::move(p));
        }
        if (plan_.problems.size() == problemsBefore) {
            plan_.entries.push_back({record.line, file, std::move(resolved.choices)});
        }
    }

  private:
    std::string_view field(const CsvRecord& record, Column column) const {
        return places_[column] ? std::string_view(record.fields[*places_[column]]) : "";
    }

    bool option(const CsvRecord& record, Column column, bool byDefault,
                std::vector<std::string>& problems) const {
        const std::optional<bool> value = yesNo(field(record, column), byDefault);
        if (!value) {
            problems.push_back(std::string(COLUMNS[column].name) + " is " +
                               inQuotes(field(record, column)) +
                               "; write yes or no, or leave it empty for the default (" +
                               (byDefault ? "yes" : "no") + ")");
        }
        return value.value_or(byDefault);
    }

    void problem(std::size_t line, std::string message) {
        plan_.problems.push_back({line, std::move(message)});
    }

    BatchPlan& plan_;
    const ColumnPlaces& places_;
    std::size_t fieldCount_;
    const CodeSet& codeSet_;
    std::unordered_map<std::string, std::size_t> lines_;  // the line that names each file
};

}  // namespace

std::string fileNameProblem(std::string_view name) {
    if (name.empty()) {
        return "the file name is empty; give a plain file name such as hub.rsp";
    }
    if (name == "." || name == "..") {
        return "file name " + inQuotes(name) + " names a directory; give a plain file name";
    }
    if (name.front() == '/') {
        return "file name " + inQuotes(name) +
               " is absolute; give a plain file name inside the output directory";
    }
    if (name.find('/') != std::string_view::npos) {
        return "file name " + inQuotes(name) +
               " holds a path separator; give a plain file name inside the output directory";
    }
    if (name.find('\0') != std::string_view::npos) {
        return "file name " + inQuotes(name) + " holds a NUL byte";
    }
    return {};
}

BatchPlan planBatch(std::string_view csv, const CodeSet& codeSet) {
    BatchPlan plan;
    if (csv.starts_with(BYTE_ORDER_MARK)) {
        csv.remove_prefix(BYTE_ORDER_MARK.size());
    }
    CsvContent content = readCsv(csv);
    if (content.records.empty() && !content.error) {
        plan.problems.push_back(
            {1, "there is no header row; the first row names the columns, of " + columnNames()});
        return plan;
    }
    if (!content.records.empty()) {
        const CsvRecord& header = content.records.front();
        const ColumnPlaces places = readHeader(header, plan.problems);
        if (plan.ok()) {
            Planner planner(plan, places, header.fields.size(), codeSet);
            for (std::size_t i = 1; i < content.records.size(); ++i) {
                planner.row(content.records[i]);
            }
        }
    }
    if (content.error) {
        plan.problems.push_back({content.error->line, std::move(content.error->message)});
    }
    return plan;
}

}  // namespace kx7
