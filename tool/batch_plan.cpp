/*
 * Turns a CSV batch file into a plan of response files to write, one per good row. BatchReader
 * takes bytes in any number of feed calls, drops a leading byte order mark and passes them to a
 * CsvStream, whose records reach State::take. The first record is read as the header; each later
 * one goes to a Planner, which checks the row, resolves its choices and settings, and packs a good
 * row into the plan's byte store through BatchPlan::add. After the last feed, finish must be
 * called once: it runs Planner::finish for the checks that need every row, such as names given
 * twice, and then checks the shared settings against the products seen. The plan's accessors
 * unpack each entry from the store in the order add wrote it.
 */
#include "tool/batch_plan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "catalogue/parameters.h"
#include "check/response_check.h"
#include "response/response_document.h"
#include "text/ascii_text.h"
#include "tool/catalogue_names.h"
#include "tool/csv_records.h"
#include "tool/generate_request.h"

namespace kx7 {
namespace {

// Each value indexes COLUMNS and ColumnPlaces::fixed; COLUMN_COUNT is the number of fixed columns.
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
// option() looks up COLUMNS[column].name, which is right only while each row stands at its own
// enum value.
static_assert(columnsInOrder(), "a column's row is its place in COLUMNS");

// clang-format off
// The device names of the systems whose file systems an installation share may have; a file
// may not bear one, with or without an extension, in any letter case.
constexpr std::array<std::string_view, 27> DEVICE_NAMES{{
    "CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "KBD$", "SCREEN$", "MOUSE$", "POINTER$",
    "COM1", "COM2", "COM3", "COM4", "COM5",   "COM6", "COM7",    "COM8",   "COM9",
    "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",   "LPT6", "LPT7",    "LPT8",   "LPT9",
}};
// clang-format on
// Besides '/' and control characters, which no name here may hold.
constexpr std::string_view SHARE_FORBIDDEN = ":*?\"<>|\\";
// The most bytes a file name may have, on Linux as on those file systems.
constexpr std::size_t LONGEST_FILE_NAME = 255;
// A name longer than this is shown cut in the middle.
constexpr std::size_t SHOWN_NAME = 60;

// The UTF-8 byte order mark, which a spreadsheet may put before the header.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr char COMPONENT_SEPARATOR = ';';

// A file name in quotes for a message, cut in the middle when it is long.
std::string shownName(std::string_view name) {
    // Example: a 100-byte name is shown as its first 40 bytes, "..." and its last 17, 60 bytes
    // inside the quotes.
    if (name.size() <= SHOWN_NAME) {
        return inQuotes(name);
    }
    return inQuotes(std::string(name.substr(0, SHOWN_NAME - 20)) + "..." +
                    std::string(name.substr(name.size() - 17)));
}

// All six fixed column names in table order, comma separated, for messages.
std::string columnNames() {
    std::string out;
    for (const ColumnRow& known : COLUMNS) {
        out.append(out.empty() ? "" : ", ").append(known.name);
    }
    return out;
}

// Where each column stands in a row: the fixed ones (nullopt for one the header leaves out),
// and the parameters' by their rows, in the header's order.
struct ColumnPlaces {
    // Indexed by Column; parameters holds pairs of a field's place in the row and its catalogue
    // row.
    std::array<std::optional<std::size_t>, COLUMN_COUNT> fixed;
    std::vector<std::pair<std::size_t, std::uint16_t>> parameters;
};

std::string columnsSentence() {
    return "the columns are " + columnNames() + " and the parameters' names";
}

// What a name that is no column could have meant.
std::string unknownColumnMessage(std::string_view name, std::string_view written) {
    // Built on the first call and kept: every fixed column and every catalogue row's name except
    // the last row, for closestNames to choose from.
    static const std::vector<std::string_view> candidates = [] {
        std::vector<std::string_view> all;
        for (const ColumnRow& known : COLUMNS) {
            all.emplace_back(known.name);
        }
        for (std::size_t i = 0; i + 1 < ParameterCatalogue.size(); ++i) {
            all.emplace_back(ParameterCatalogue[i].name);
        }
        return all;
    }();
    std::string message = "unknown column " + inQuotes(written) + "; " + columnsSentence();
    const std::vector<std::string> closest = closestNames(name, candidates);
    return closest.empty() ? message : message + "; did you mean " + joined(closest, " or ") + "?";
}

// Each header field is trimmed and matched without regard to case, first against the fixed
// columns, then through matchName; a column named twice keeps its first place and reports the
// rest. Any problem here stops every row from being planned, because State::take makes no Planner
// then.
ColumnPlaces readHeader(const CsvRecord& header, std::vector<BatchProblem>& problems) {
    ColumnPlaces places;
    // Indexed by catalogue row, so a parameter and one of its aliases in the same header count as
    // the same column named twice.
    std::vector<bool> parameterNamed(ParameterCatalogue.size(), false);
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string_view name = trimmed(header.fields[i]);
        const auto known = std::find_if(COLUMNS.begin(), COLUMNS.end(), [&](const ColumnRow& s) {
            return equalIgnoringCase(name, s.name);
        });
        if (known != COLUMNS.end()) {
            if (places.fixed[known->column]) {
                problems.push_back({header.line, std::string("column ") + known->name +
                                                     " is named twice; name each column once"});
            } else {
                places.fixed[known->column] = i;
            }
            continue;
        }
        const NameMatch match = matchName(name);
        if (match.kind == NameKind::Parameter || match.kind == NameKind::Alias) {
            if (parameterNamed[match.index]) {
                problems.push_back({header.line, "column " + std::string(canonicalName(match)) +
                                                     " is named twice; name each column once"});
            } else {
                parameterNamed[match.index] = true;
                places.parameters.emplace_back(i, match.index);
            }
        } else if (match.kind == NameKind::Keyword) {
            problems.push_back(
                {header.line, "column " + inQuotes(header.fields[i]) +
                                  " names a keyword line, which the batch writes from a row's "
                                  "choices; " +
                                  columnsSentence()});
        } else {
            problems.push_back({header.line, unknownColumnMessage(name, header.fields[i])});
        }
    }
    // Only file and product are required; the other fixed columns fall back to "" through field().
    for (const ColumnRow& known : COLUMNS) {
        if (known.required && !places.fixed[known.column]) {
            problems.push_back({header.line, std::string("the header names no ") + known.name +
                                                 " column; file and product are required, "
                                                 "and the columns are " +
                                                 columnNames()});
        }
    }
    // A row's settings in catalogue order.
    std::sort(places.parameters.begin(), places.parameters.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return places;
}

// "yes", "no", or empty for the default; any letter case.
std::optional<bool> yesNo(std::string_view text, bool byDefault) {
    // Examples: " YES " gives true, "" gives byDefault, and "maybe" gives nullopt for the caller
    // to report.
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
    // The bound is <= so that the piece after the last separator is read too; empty pieces are
    // dropped, so "a; b;;c" gives a, b and c, and "" gives none.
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

// Only fields with no bytes count: a row such as ",,," is skipped, while a field of spaces makes
// the row one to check.
bool allEmpty(const CsvRecord& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& f) { return f.empty(); });
}

// Checks the data rows one at a time, writing problems into the plan and packing good rows into
// it; row is called for each record after the header, then finish once. plan and places are held
// by reference and must outlive the Planner.
class Planner {
  public:
    Planner(BatchPlan& plan, const ColumnPlaces& places, std::size_t fieldCount,
            std::span<const FoundSetting> shared, const CodeSet& codeSet)
        : plan_(plan),
          places_(places),
          fieldCount_(fieldCount),
          shared_(shared),
          codeSet_(codeSet) {}

    // The product bits of the rows planned, good or not, whose product is known.
    std::uint32_t productsSeen() const { return productsSeen_; }

    // A row is kept only when it adds no problem; problems are gathered in this order: file name,
    // request, yes/no options, settings.
    void row(const CsvRecord& record) {
        if (allEmpty(record)) {
            return;
        }
        // Example: "4 fields where the header has 6"; no further check is made, since the places
        // from the header would not fit the row.
        if (record.fields.size() != fieldCount_) {
            problem(record.line, std::to_string(record.fields.size()) +
                                     (record.fields.size() == 1 ? " field" : " fields") +
                                     " where the header has " + std::to_string(fieldCount_));
            return;
        }
        // plan_.problems already holds the earlier rows' problems, so the count before this row
        // tells whether this row added any.
        const std::size_t problemsBefore = plan_.problems.size();
        const std::string_view file = trimmed(field(record, FILE_COLUMN));
        const bool named = fileNameProblem(file).empty();
        if (!named) {
            problem(record.line, fileNameProblem(file));
        }

        GenerateRequest request;
        request.product = trimmed(field(record, PRODUCT));
        request.components = componentNames(field(record, COMPONENTS));
        // field() gives "" for a missing column, which would replace the request's default
        // directory; so the directory is set only when the header has the column.
        if (places_.fixed[DIRECTORY]) {
            request.directory = field(record, DIRECTORY);
        }
        std::vector<std::string> optionProblems;
        // The default for an empty cell is the request's own starting value.
        request.updateConfig = option(record, UPDATE_CONFIG, request.updateConfig, optionProblems);
        request.saveBackup = option(record, BACKUP, request.saveBackup, optionProblems);
        ResolvedRequest resolved = resolveRequest(request, codeSet_);
        for (RequestProblem& p : resolved.problems) {
            problem(record.line, std::move(p.message));
        }
        for (std::string& p : optionProblems) {
            problem(record.line, std::move(p));
        }
        ResponseSettings own;
        bool secret = false;
        // Settings are checked only against a known product. productsSeen_ takes the product's bit
        // even when the row turns out bad, because the shared-settings check in
        // BatchReader::finish needs every product the batch names.
        if (const std::optional<std::uint32_t> product = findProduct(request.product)) {
            productsSeen_ |= ProductTable[*product].bit;
            std::vector<RequestProblem> settingProblems;
            own = settingsFor(overlaid(shared_, cells(record)), *product,
                              SharedSettings::CheckedOnce, codeSet_, settingProblems);
            for (RequestProblem& p : settingProblems) {
                problem(record.line, std::move(p.message));
            }
            secret = setsSecret(own, *product) || setsSecret(plan_.shared, *product);
        }
        // A good row gets an entry; a bad row with a good name keeps only its name, so that finish
        // still finds a file named twice; a row with a bad name goes into named_ not at all.
        if (plan_.problems.size() == problemsBefore) {
            plan_.entries.push_back(plan_.add(record.line, file, resolved.choices, own, secret));
            named_.push_back({plan_.entries.back().at, record.line, plan_.entries.size() - 1});
        } else if (named) {
            named_.push_back({plan_.addName(file), record.line, NO_ENTRY});
        }
    }

    // What only the whole batch tells: a file named twice, and names that a share could not
    // hold, or would take for one. Their problems and warnings join the others in the order
    // of the lines, a name's problem first on its line as it is found first.
    void finish() {
        // Indices into named_, which is in line order, so the stable sort that follows keeps equal
        // names in line order.
        std::vector<std::size_t> order(named_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Equal names in the order of their lines.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return nameOf(a) < nameOf(b); });
        std::vector<char> twice(named_.size(), 0);
        std::vector<BatchProblem> found;
        for (std::size_t k = 1, first = 0; k < order.size(); ++k) {
            if (nameOf(order[k]) != nameOf(order[first])) {
                first = k;
            } else {
                twice[order[k]] = 1;
                found.push_back(
                    {named_[order[k]].line, "file " + inQuotes(nameOf(order[k])) +
                                                " is already named on line " +
                                                std::to_string(named_[order[first]].line) +
                                                "; give each row its own file"});
            }
        }
        // found is in name order and must be in line order for std::merge; plan_.problems is
        // already in line order, because rows are checked in turn.
        std::stable_sort(
            found.begin(), found.end(),
            [](const BatchProblem& a, const BatchProblem& b) { return a.line < b.line; });
        std::vector<BatchProblem> merged;
        merged.reserve(found.size() + plan_.problems.size());
        // On equal lines std::merge takes from the first range first, so a name's problem comes
        // before the other problems of its line.
        std::merge(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()),
                   std::make_move_iterator(plan_.problems.begin()),
                   std::make_move_iterator(plan_.problems.end()), std::back_inserter(merged),
                   [](const BatchProblem& a, const BatchProblem& b) { return a.line < b.line; });
        plan_.problems = std::move(merged);

        // Names equal in small letters: each after the first of its kind is warned about.
        std::erase_if(order, [&](std::size_t i) { return twice[i] != 0; });
        // Back to line order, so the case-blind stable sort leaves each group in line order with
        // its first line first.
        std::sort(order.begin(), order.end());
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return std::lexicographical_compare(
                nameOf(a).begin(), nameOf(a).end(), nameOf(b).begin(), nameOf(b).end(),
                [](char x, char y) { return lowerCase(x) < lowerCase(y); });
        });
        // For each name, the index of the earliest name that differs from it only in letter case,
        // or NO_ENTRY. Byte-equal repeats were removed above, so a name is never warned about
        // against an exact copy of itself.
        std::vector<std::size_t> foldedFirst(named_.size(), NO_ENTRY);
        for (std::size_t k = 1, first = 0; k < order.size(); ++k) {
            if (equalIgnoringCase(nameOf(order[k]), nameOf(order[first]))) {
                foldedFirst[order[k]] = order[first];
            } else {
                first = k;
            }
        }
        // Warnings go in line order; on a line, the share-name warning comes before the
        // letter-case warning.
        for (std::size_t i = 0; i < named_.size(); ++i) {
            if (twice[i] != 0) {
                continue;
            }
            const std::size_t line = named_[i].line;
            if (std::string warning = fileNameWarning(nameOf(i)); !warning.empty()) {
                plan_.warnings.push_back({line, std::move(warning)});
            }
            if (const std::size_t first = foldedFirst[i]; first != NO_ENTRY) {
                plan_.warnings.push_back(
                    {line, "file name " + shownName(nameOf(i)) + " differs from " +
                               shownName(nameOf(first)) + " on line " +
                               std::to_string(named_[first].line) +
                               " only in letter case; a FAT, HPFS or NTFS share holds only one of "
                               "them"});
            }
        }
        // A file named twice is written for neither of its later rows.
        std::vector<char> drop(plan_.entries.size(), 0);
        // Only the later rows of a repeated name are marked, so the row on the first line keeps
        // its entry.
        for (std::size_t i = 0; i < named_.size(); ++i) {
            if (twice[i] != 0 && named_[i].entry != NO_ENTRY) {
                drop[named_[i].entry] = 1;
            }
        }
        std::size_t kept = 0;
        // Compacts in place and keeps the order; the dropped entries' bytes stay in the store,
        // unreachable from any entry.
        for (std::size_t i = 0; i < plan_.entries.size(); ++i) {
            if (drop[i] == 0) {
                plan_.entries[kept++] = plan_.entries[i];
            }
        }
        plan_.entries.resize(kept);
        named_ = {};
    }

  private:
    // "" when the header has no such column.
    std::string_view field(const CsvRecord& record, Column column) const {
        return places_.fixed[column] ? std::string_view(record.fields[*places_.fixed[column]]) : "";
    }

    // What the row's cells set: each non-empty cell of a parameter's column, without the
    // blanks around it, as every field is taken.
    std::vector<FoundSetting> cells(const CsvRecord& record) const {
        std::vector<FoundSetting> set;
        for (const auto& [place, row] : places_.parameters) {
            const std::string_view value = trimmed(record.fields[place]);
            if (!value.empty()) {
                // The last member is true only for the column whose catalogue name is
                // SECRET_PARAMETER.
                set.push_back({row,
                               std::string(value),
                               SettingOrigin::Cell,
                               {},
                               std::string_view(ParameterCatalogue[row].name) == SECRET_PARAMETER});
            }
        }
        return set;
    }

    // A value that is neither yes nor no is reported, and the default stands in for it so that the
    // rest of the row can still be checked.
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

    // Reads the name back from the plan's store at the offset kept in named_.
    std::string_view nameOf(std::size_t i) const { return plan_.nameAt(named_[i].at); }

    BatchPlan& plan_;
    const ColumnPlaces& places_;
    std::size_t fieldCount_;
    std::span<const FoundSetting> shared_;
    const CodeSet& codeSet_;
    std::uint32_t productsSeen_ = 0;
    // Every row with a good file name, in the order of the lines: where the name is kept,
    // the row's line, and its entry if the row is good.
    struct Named {
        std::size_t at;
        std::size_t line;
        std::size_t entry;
    };
    // The largest size_t; it marks a row with no entry, and in foldedFirst a name with no earlier
    // fold.
    static constexpr std::size_t NO_ENTRY = static_cast<std::size_t>(-1);
    std::vector<Named> named_;
};

}  // namespace

namespace {

// The store holds numbers in seven-bit groups, the lowest first, each with the high bit set
// when another follows; a text is its length so, then its bytes.
void putNumber(std::string& store, std::size_t number) {
    // Example: 300 is 0x12C; the first byte is 0x2C | 0x80 = 0xAC, then 300 >> 7 = 2 is written as
    // 0x02. Numbers below 0x80 take one byte.
    while (number >= 0x80) {
        store.push_back(static_cast<char>((number & 0x7F) | 0x80));
        number >>= 7;
    }
    store.push_back(static_cast<char>(number));
}

void putText(std::string& store, std::string_view text) {
    putNumber(store, text.size());
    store.append(text);
}

// Reads what putNumber and putText wrote, in turn, from a place in the store.
class Unpacker {
  public:
    Unpacker(std::string_view store, std::size_t at) : store_(store), at_(at) {}

    std::size_t number() {
        std::size_t number = 0;
        // Example: 0xAC then 0x02 gives 0x2C | (2 << 7) = 300; the byte without its high bit ends
        // the number.
        for (unsigned shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(store_[at_++]);
            number |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return number;
            }
        }
    }

    std::string_view text() {
        const std::size_t size = number();
        // A view into the store, which lasts only until the store next grows and reallocates.
        const std::string_view text = store_.substr(at_, size);
        at_ += size;
        return text;
    }

  private:
    std::string_view store_;
    std::size_t at_;
};

// The texts of each product and of the components it offers, in the dialog's order, made once
// for every row of every batch.
struct ProductTexts {
    std::string product;
    std::vector<std::pair<std::uint32_t, std::string>> components;  // bit and text
};

const ProductTexts& textsOf(std::uint32_t productRow) {
    // Built on the first call, so the product and component texts are made once for the whole
    // program rather than for each row.
    static const std::array<ProductTexts, PRODUCT_COUNT> texts = [] {
        std::array<ProductTexts, PRODUCT_COUNT> all;
        for (std::uint32_t row = 0; row < PRODUCT_COUNT; ++row) {
            all[row].product = productText(row);
            for (const ComponentEntry* component : offeredComponents(row)) {
                all[row].components.emplace_back(component->bit, componentText(*component));
            }
        }
        return all;
    }();
    return texts[productRow];
}

// Bits of the single flags number that add writes.
constexpr unsigned UPDATE_CONFIG_BIT = 1;
constexpr unsigned SAVE_BACKUP_BIT = 2;

}  // namespace

// Writes one entry at the end of the store: name, product row, component bits, directory, flags,
// the count of own settings, then each setting's row and value. choicesOf and settingsOf read it
// back in this order. A chosen component text not among the product's offered components sets no
// bit.
BatchEntry BatchPlan::add(std::size_t line, std::string_view file, const ResponseChoices& choices,
                          const ResponseSettings& own, bool secret) {
    const std::size_t at = addName(file);
    // The product and its components by their rows: their texts follow from those.
    putNumber(store_, choices.productRow);
    std::uint32_t components = 0;
    for (const auto& [bit, text] : textsOf(choices.productRow).components) {
        if (std::find(choices.components.begin(), choices.components.end(), text) !=
            choices.components.end()) {
            components |= bit;
        }
    }
    putNumber(store_, components);
    putText(store_, choices.directory);
    putNumber(store_, (choices.updateConfig ? UPDATE_CONFIG_BIT : 0) |
                          (choices.saveBackup ? SAVE_BACKUP_BIT : 0));
    putNumber(store_, own.values.size());
    for (const ParameterSetting& setting : own.values) {
        putNumber(store_, setting.row);
        putText(store_, setting.value);
    }
    // at is where the name starts, so the same offset serves fileOf and the unpacking of the whole
    // entry.
    return {at, line, secret};
}

// Returns the offset where the name starts; add places every entry's name first, so nameAt works
// for entries and bare names alike.
std::size_t BatchPlan::addName(std::string_view file) {
    const std::size_t at = store_.size();
    putText(store_, file);
    return at;
}

std::string_view BatchPlan::nameAt(std::size_t at) const {
    return Unpacker(store_, at).text();
}

std::string_view BatchPlan::fileOf(const BatchEntry& entry) const {
    return nameAt(entry.at);
}

// The components come back in the order the product offers them, not the row's order; the stored
// bit mask is what keeps them.
void BatchPlan::choicesOf(const BatchEntry& entry, ResponseChoices& out) const {
    Unpacker in(store_, entry.at);
    in.text();
    out.productRow = static_cast<std::uint32_t>(in.number());
    const ProductTexts& texts = textsOf(out.productRow);
    out.productText = texts.product;
    const std::size_t components = in.number();
    out.components.clear();
    for (const auto& [bit, text] : texts.components) {
        if ((components & bit) != 0) {
            out.components.push_back(text);
        }
    }
    out.directory.assign(in.text());
    const std::size_t flags = in.number();
    out.updateConfig = (flags & UPDATE_CONFIG_BIT) != 0;
    out.saveBackup = (flags & SAVE_BACKUP_BIT) != 0;
}

void BatchPlan::settingsOf(const BatchEntry& entry, ResponseSettings& out) const {
    Unpacker in(store_, entry.at);
    // Skips name, product row, component bits, directory and flags to reach the settings count.
    in.text();
    in.number();
    in.number();
    in.text();
    in.number();
    // Without shared settings the row's own are the file's.
    ResponseSettings own;
    // With no shared settings the row's own are read straight into out; otherwise they go into own
    // and are merged with the shared ones.
    ResponseSettings& into = shared.empty() ? out : own;
    into.values.resize(in.number());
    for (ParameterSetting& setting : into.values) {
        setting.row = static_cast<std::uint16_t>(in.number());
        setting.value.assign(in.text());
    }
    if (!shared.empty()) {
        mergeSettings(shared, own, out);
    }
}

// Checks run in order, and only the first one that fails is reported: empty, dot names, absolute,
// separator, control byte, then length in bytes. A name that passes is never empty, which
// fileNameWarning relies on.
std::string fileNameProblem(std::string_view name) {
    if (name.empty()) {
        return "the file name is empty; give a plain file name such as hub.rsp";
    }
    if (name == "." || name == "..") {
        return "file name " + inQuotes(name) + " names a directory; give a plain file name";
    }
    if (name.front() == '/') {
        return "file name " + shownName(name) +
               " is absolute; give a plain file name inside the output directory";
    }
    if (name.find('/') != std::string_view::npos) {
        return "file name " + shownName(name) +
               " holds a path separator; give a plain file name inside the output directory";
    }
    const auto control = std::find_if(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (control != name.end()) {
        // "0x" and two hex digits, with the terminating zero, take 5 of the 8 bytes.
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(*control));
        return "file name " + shownName(name) + " holds the control character " + code +
               "; give a name without control characters";
    }
    if (name.size() > LONGEST_FILE_NAME) {
        return "file name " + shownName(name) + " is " + std::to_string(name.size()) +
               " bytes long; a file name holds at most " + std::to_string(LONGEST_FILE_NAME);
    }
    return {};
}

std::string fileNameWarning(std::string_view name) {
    // The stem runs up to the first dot: "con.rsp" and "Con.tar.gz" both give a device name, and a
    // name with no dot is its own stem.
    const std::string_view stem = name.substr(0, name.find('.'));
    const auto device =
        std::find_if(DEVICE_NAMES.begin(), DEVICE_NAMES.end(),
                     [&](std::string_view d) { return equalIgnoringCase(stem, d); });
    if (device != DEVICE_NAMES.end()) {
        return "file name " + shownName(name) + " is the device " + std::string(*device) +
               " on a FAT, HPFS or NTFS share, which holds no file of that name";
    }
    // Only the first forbidden byte is named.
    if (const std::size_t at = name.find_first_of(SHARE_FORBIDDEN); at != std::string_view::npos) {
        return "file name " + shownName(name) + " holds " + inQuotes(name.substr(at, 1)) +
               ", which a FAT, HPFS or NTFS share does not take in a name";
    }
    // name is not empty here, since only names that passed fileNameProblem reach this function.
    if (name.back() == '.') {
        return "file name " + shownName(name) +
               " ends in a dot, which a FAT, HPFS or NTFS share drops";
    }
    return {};
}

// The stream's callback holds this; State is built once by make_unique in BatchReader and never
// moved, so the pointer stays valid.
struct BatchReader::State {
    State(std::span<const SettingText> shared, const CodeSet& codeSet)
        : codeSet(codeSet), stream([this](CsvRecord& record) { take(record); }) {
        // The shared settings are found and checked once here, before any row, and their problems
        // go to settingProblems.
        found = findSettings(shared, plan.settingProblems);
        plan.shared = checkShared(found, codeSet, plan.settingProblems);
    }

    // The header's record is kept whole; each row is planned as it is read, and kept packed.
    void take(CsvRecord& record) {
        // The first record is the header. When readHeader reports any problem, no Planner is made,
        // and later records are passed over, so only the header's problems are reported.
        if (!header) {
            header = record;
            places = readHeader(*header, plan.problems);
            if (plan.problems.empty()) {
                planner.emplace(plan, *places, header->fields.size(), found, codeSet);
            }
        } else if (planner) {
            planner->row(record);
        }
    }

    // The first bytes, without a byte order mark.
    void start(bool last) {
        // Three bytes are needed to tell whether a mark is there; until finish, fewer are held
        // back. Example: a first feed of "\xEF\xBB" waits for the next feed.
        if (head.size() < BYTE_ORDER_MARK.size() && !last) {
            return;
        }
        started = true;
        std::string_view bytes = head;
        if (bytes.starts_with(BYTE_ORDER_MARK)) {
            bytes.remove_prefix(BYTE_ORDER_MARK.size());
        }
        stream.feed(bytes);
        // head is not read again once started is set.
        head = std::string();
    }

    const CodeSet& codeSet;
    BatchPlan plan;
    std::vector<FoundSetting> found;
    std::optional<CsvRecord> header;
    std::optional<ColumnPlaces> places;
    std::optional<Planner> planner;
    CsvStream stream;
    bool started = false;
    std::string head;
};

// expected is the batch file's size in bytes; example: 1000 gives a reserve of 1500.
BatchReader::BatchReader(std::span<const SettingText> shared, const CodeSet& codeSet,
                         std::size_t expected)
    : state_(std::make_unique<State>(shared, codeSet)) {
    // A row keeps fewer bytes than it takes in the batch file, give or take a few.
    state_->plan.reserve(expected + expected / 2);
}

BatchReader::~BatchReader() = default;

// After the first three bytes, or after finish started the stream, bytes go straight to the
// stream.
void BatchReader::feed(std::string_view bytes) {
    State& state = *state_;
    if (state.started) {
        state.stream.feed(bytes);
        return;
    }
    state.head.append(bytes);
    state.start(false);
}

// A batch shorter than the byte order mark is started here. No header and no CSV error means there
// was no record at all. The CSV error, when there is one, is added last, after the rows' problems.
BatchPlan BatchReader::finish() {
    State& state = *state_;
    if (!state.started) {
        state.start(true);
    }
    std::optional<CsvError> error = state.stream.finish();
    BatchPlan& plan = state.plan;
    if (!state.header && !error) {
        plan.problems.push_back(
            {1, "there is no header row; the first row names the columns, of " + columnNames()});
        return std::move(plan);
    }
    if (state.planner) {
        state.planner->finish();
        // A shared setting that no row's product takes is no setting at all.
        const std::uint32_t seen = state.planner->productsSeen();
        for (const FoundSetting& setting : state.found) {
            const ParameterEntry& row = ParameterCatalogue[setting.row];
            // When no row named a known product, seen is 0 and the check is skipped rather than
            // reporting every shared setting.
            if (seen != 0 && !appliesToProduct(row, seen)) {
                const std::string_view option = optionOf(setting.origin);
                plan.settingProblems.push_back(
                    {setting.place, (option.empty() ? "" : std::string(option) + ": ") + row.name +
                                        " applies to none of the batch's products; it applies to " +
                                        productsOfParameter(row)});
            }
        }
    }
    if (error) {
        plan.problems.push_back({error->line, std::move(error->message)});
    }
    return std::move(plan);
}

// The whole text in a single feed, with its size as the reserve.
BatchPlan planBatch(std::string_view csv, std::span<const SettingText> shared,
                    const CodeSet& codeSet) {
    BatchReader reader(shared, codeSet, csv.size());
    reader.feed(csv);
    return reader.finish();
}

}  // namespace kx7
