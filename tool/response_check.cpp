/*
 * Checks a response file's bytes and returns findings sorted by line and column. FileCheck splits
 * the bytes into lines and turns each line that is not blank or a comment into a Statement, which
 * holds its name as matched against the catalogue. run then works in passes. findProduct and
 * findMaxAgents first fix the product and the MAXAGENTS value, because the checks of single
 * statements read both. Then every statement is checked, followed by the header and the line ends.
 * The catalogue texts and the sorted name index are built once per process in function-local
 * statics; all views into the file's bytes live only for the call.
 */
#include "tool/response_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "response/dbcs.h"
#include "response/directory_rule.h"
#include "response/response_format.h"

namespace kx7 {
namespace {

// Every walk of the parameter catalogue stops one row short of its size.
constexpr std::size_t PARAMETER_ROWS = ParameterCatalogue.size() - 1;
constexpr std::string_view SECRET_PARAMETER = "VEXO_PASSWORD";
// The number of input bytes a quoted value shows before it is cut and followed by "...".
constexpr std::size_t SHOWN_VALUE_BYTES = 60;
constexpr std::size_t SUGGESTED_NAMES = 200;

// Longer than any keyword or parameter name or alias, so a longer name is none of them.
constexpr std::size_t LONGEST_NAME = 32;
// Evaluated at compile time. A catalogue name or alias longer than LONGEST_NAME fails the build,
// which keeps matchName's fixed buffer and editDistance's byte-sized table large enough.
static_assert([] {
    for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
        const ParameterEntry& row = ParameterCatalogue[i];
        if (std::string_view(row.name).size() > LONGEST_NAME ||
            (row.aliasName != nullptr && std::string_view(row.aliasName).size() > LONGEST_NAME)) {
            return false;
        }
    }
    return true;
}());

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isLeadByte(unsigned char byte) {
    for (const LeadByteRange& range : leadByteRanges()) {
        if (range.first <= byte && byte <= range.last) {
            return true;
        }
    }
    return false;
}

// A double-byte character of the character set in force counts once; a lead byte at the end
// of the text is a character of its own.
std::size_t countCharacters(std::string_view text) {
    // With no lead-byte ranges in force, every byte is a character of its own.
    if (leadByteRanges().empty()) {
        return text.size();
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        // A lead byte with any byte after it counts as one character for two bytes. For example,
        // lead, trail, 'A' counts 2.
        i += isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return count;
}

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// A text as messages quote it: control bytes written as \xNN so that a finding stays on one
// line (also where one follows a lead byte), long texts cut at a character's end, the empty
// text as "".
std::string shown(std::string_view text, std::size_t limit = SHOWN_VALUE_BYTES) {
    if (text.empty()) {
        return "\"\"";
    }
    std::string out;
    std::size_t i = 0;
    // The limit counts input bytes, not output. A pair that starts at limit - 1 is still taken
    // whole, so up to limit + 1 bytes can be shown, and escapes make the output longer still.
    while (i < text.size() && i < limit) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (isControl(byte)) {
            static constexpr char HEX[] = "0123456789ABCDEF";
            out.append("\\x").push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 0xF]);
            ++i;
            continue;
        }
        // A lead byte followed by a control byte is shown alone, so the control byte is still
        // escaped on the next pass.
        const bool pair = isLeadByte(byte) && i + 1 < text.size() &&
                          !isControl(static_cast<unsigned char>(text[i + 1]));
        out.append(text.substr(i, pair ? 2 : 1));
        i += pair ? 2 : 1;
    }
    if (i < text.size()) {
        out.append("...");
    }
    return out;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (const std::string& text : texts) {
        if (!out.empty()) {
            out.append(separator);
        }
        out.append(text);
    }
    return out;
}

std::string resourceText(std::uint32_t id) {
    return loadText(stringTable(), static_cast<ResourceId>(id), TEXT_BUFFER);
}

// The texts of the catalogue, loaded once.
struct Texts {
    std::array<std::string, PRODUCT_COUNT> productNames;
    std::array<std::string, PRODUCT_COUNT> productIdentifiers;
    std::array<std::string, ComponentTable.size() - 1> componentNames;
    std::string badDirectory;

    static const Texts& get() {
        static const Texts texts = [] {
            Texts t;
            for (int row = 0; row < PRODUCT_COUNT; ++row) {
                t.productNames[row] = resourceText(ProductTable[row].displayStringId);
                t.productIdentifiers[row] = resourceText(ProductTable[row].componentIdStringId);
            }
            for (std::size_t row = 0; row < t.componentNames.size(); ++row) {
                t.componentNames[row] = resourceText(ComponentTable[row].stringId);
            }
            t.badDirectory = loadText(messageTable(), MSG_BAD_DIRECTORY, TEXT_BUFFER);
            return t;
        }();
        return texts;
    }
};

enum class NameKind : std::uint8_t { Keyword, Parameter, Alias };

struct IndexedName {
    std::string_view name;
    NameKind kind;
    std::size_t index;  // into KEYWORDS or ParameterCatalogue
};

// Every name a line may start with, sorted for a binary search.
const std::vector<IndexedName>& nameIndex() {
    static const std::vector<IndexedName> index = [] {
        std::vector<IndexedName> names;
        for (std::size_t i = 0; i < KEYWORDS.size(); ++i) {
            names.push_back({KEYWORDS[i].name, NameKind::Keyword, i});
        }
        for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
            names.push_back({ParameterCatalogue[i].name, NameKind::Parameter, i});
            if (ParameterCatalogue[i].aliasName != nullptr) {
                names.push_back({ParameterCatalogue[i].aliasName, NameKind::Alias, i});
            }
        }
        std::sort(names.begin(), names.end(),
                  [](const IndexedName& a, const IndexedName& b) { return a.name < b.name; });
        return names;
    }();
    return index;
}

const IndexedName* findName(std::string_view name) {
    const auto& index = nameIndex();
    auto found = std::lower_bound(
        index.begin(), index.end(), name,
        [](const IndexedName& entry, std::string_view key) { return entry.name < key; });
    // lower_bound finds the first entry not less than the name, and the equality test rejects a
    // mere neighbour. The pointer refers into the static index and stays valid.
    return found != index.end() && found->name == name ? &*found : nullptr;
}

struct NameMatch {
    const IndexedName* entry = nullptr;
    bool otherCase = false;
};

// An exact match wins. Otherwise an upper-cased copy is looked up, so "maxagents" finds a name
// stored as MAXAGENTS, with otherCase set. Lower-case catalogue names are found only exactly, and
// names longer than the buffer cannot match anything.
NameMatch matchName(std::string_view name) {
    if (const IndexedName* exact = findName(name)) {
        return {exact, false};
    }
    char upper[LONGEST_NAME];
    if (name.size() > sizeof upper) {
        return {};
    }
    std::transform(name.begin(), name.end(), upper, upperCase);
    return {findName({upper, name.size()}), true};
}

// Edit distance with a swap of two neighbours as one edit, ignoring letter case; both texts
// are at most LONGEST_NAME bytes. Three rows of the table are kept: the swap looks two back.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // Byte-sized cells are enough because no distance can exceed LONGEST_NAME.
    std::array<std::uint8_t, LONGEST_NAME + 1> twoBack{}, previous{}, current{};
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = static_cast<std::uint8_t>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<std::uint8_t>(i);
        const char ai = upperCase(a[i - 1]);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const char bj = upperCase(b[j - 1]);
            // This takes the cheapest of a deletion, an insertion, or a substitution (free when
            // the letters are equal). Then a swap of the two previous letters, costing one, is
            // tried. For example, "MAXAGNETS" against "MAXAGENTS" scores 1 rather than 2.
            std::uint8_t best = std::min<std::uint8_t>(previous[j], current[j - 1]) + 1;
            best = std::min<std::uint8_t>(best, previous[j - 1] + (ai == bj ? 0 : 1));
            if (i > 1 && j > 1 && ai == upperCase(b[j - 2]) && upperCase(a[i - 2]) == bj) {
                best = std::min<std::uint8_t>(best, twoBack[j - 2] + 1);
            }
            current[j] = best;
        }
        // The rows shift by copying, so twoBack holds row i - 1 when row i + 1 is computed.
        twoBack = previous;
        previous = current;
    }
    return previous[b.size()];
}

// The closest keywords and parameter names, when one is close enough to be a slip.
std::vector<std::string> closestNames(std::string_view name) {
    // The tolerance grows with the length: up to 4 bytes allows 1 edit, 5 to 8 bytes allow 2, and
    // longer names allow 3.
    const std::size_t limit = name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3;
    std::vector<std::string> closest;
    if (name.size() > LONGEST_NAME) {
        return closest;
    }
    // Starting one above the limit keeps only candidates within the limit. A strictly closer
    // candidate clears the earlier ones, and ties are kept in catalogue order up to three. Aliases
    // are never offered.
    std::size_t best = limit + 1;
    const auto consider = [&](std::string_view candidate) {
        // Names that differ in length by more than the limit are further apart than it.
        if (candidate.size() + limit < name.size() || name.size() + limit < candidate.size()) {
            return;
        }
        const std::size_t distance = editDistance(name, candidate);
        if (distance < best) {
            best = distance;
            closest.clear();
        }
        if (distance == best && closest.size() < 3) {
            closest.emplace_back(candidate);
        }
    };
    for (const KeywordRow& keyword : KEYWORDS) {
        consider(keyword.name);
    }
    for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
        consider(ParameterCatalogue[i].name);
    }
    return closest;
}

enum class LineEnd : std::uint8_t { CrLf, Lf, Cr, None };

struct Line {
    std::string_view text;  // without its line end
    LineEnd end;
};

// A line ends at its first CR or LF. A CR is searched for only before the next LF, so
// "a\r\nb\rc\nd" gives "a" CrLf, "b" Cr, "c" Lf and "d" None. Empty input gives no lines, and a
// final line end does not add an empty line.
std::vector<Line> splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const char* start = bytes.data() + at;
        const std::size_t rest = bytes.size() - at;
        const void* lf = std::memchr(start, '\n', rest);
        const void* cr = std::memchr(start, '\r', lf ? static_cast<const char*>(lf) - start : rest);
        if (cr != nullptr) {
            const std::size_t length = static_cast<const char*>(cr) - start;
            // CR LF is taken only when the LF directly follows. A CR that is the last byte ends a
            // Cr line.
            const bool crLf = at + length + 1 < bytes.size() && start[length + 1] == '\n';
            lines.push_back({bytes.substr(at, length), crLf ? LineEnd::CrLf : LineEnd::Cr});
            at += length + (crLf ? 2 : 1);
        } else if (lf != nullptr) {
            const std::size_t length = static_cast<const char*>(lf) - start;
            lines.push_back({bytes.substr(at, length), LineEnd::Lf});
            at += length + 1;
        } else {
            lines.push_back({bytes.substr(at), LineEnd::None});
            at = bytes.size();
        }
    }
    return lines;
}

// A keyword line or a setting: NAME = value.
struct Statement {
    std::size_t line;
    std::string_view name;
    std::size_t nameColumn;
    std::string_view value;     // without the blanks around it
    std::string_view rawValue;  // with the blanks after it, as the directory check takes it
    std::size_t valueColumn;
    NameMatch match;
};

class FileCheck {
  public:
    FileCheck(std::string_view bytes, std::string_view displayName,
              std::optional<std::uint32_t> mode)
        : displayName_(displayName), mode_(mode), texts_(Texts::get()) {
        // The lines are views into bytes, so bytes must outlive the check.
        lines_ = splitLines(bytes);
    }

    // The order matters. Statements must exist before findProduct and findMaxAgents run, and those
    // two must run before checkStatement and checkHeader read product_, productLine_ and
    // maxAgents_. The stable sort keeps findings at the same position in the order they were
    // added.
    std::vector<Finding> run() {
        readLines();
        findProduct();
        findMaxAgents();
        for (const Statement& statement : statements_) {
            checkStatement(statement);
        }
        checkHeader();
        checkLineEnds();
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const Finding& a, const Finding& b) {
                             return a.line != b.line ? a.line < b.line : a.column < b.column;
                         });
        // findings_ is moved out, so a FileCheck gives its findings only once.
        return std::move(findings_);
    }

  private:
    void add(std::size_t line, std::size_t column, Severity severity, std::string_view parameter,
             std::string message) {
        findings_.push_back({line, column, severity, std::string(parameter), std::move(message)});
    }

    void readLines() {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            std::string_view text = lines_[i].text;
            std::size_t offset = 0;
            // A byte-order mark is looked for on the first line only. It is skipped, but columns
            // still count from the raw line start, so a setting after it starts at column 4.
            if (i == 0 && text.starts_with("\xEF\xBB\xBF")) {
                add(1, 1, Severity::Error, "",
                    "the file starts with a byte-order mark (EF BB BF), which the dialog never "
                    "writes; save it without one");
                offset = 3;
            }
            readLine(i + 1, text, offset);
        }
    }

    void readLine(std::size_t number, std::string_view text, std::size_t offset) {
        std::size_t at = offset;
        while (at < text.size() && isBlank(text[at])) {
            ++at;
        }
        // A line is a comment only when '*' is its first non-blank byte.
        if (at == text.size() || text[at] == '*') {
            return;  // an empty line or a comment
        }
        const std::size_t equals = text.find('=', at);
        const std::string_view name =
            trimmed(text.substr(at, equals == std::string_view::npos ? text.npos : equals - at));
        // The name is everything before the first '='. A line with no '=' or with nothing before
        // it is reported here and yields no statement.
        if (equals == std::string_view::npos || name.empty()) {
            const std::size_t wordEnd = std::min(text.find_first_of(" \t", at), text.size());
            const std::string_view word = text.substr(at, wordEnd - at);
            // A known name written without '=' is reported just after the word, under its
            // canonical name. Any other such line is reported as unreadable at its first non-blank
            // byte.
            if (equals == std::string_view::npos && matchName(word).entry != nullptr) {
                add(number, wordEnd + 1, Severity::Error, canonicalName(matchName(word)),
                    shown(word) + " has no \"=\": a setting is written NAME = value");
            } else {
                add(number, at + 1, Severity::Error, "",
                    shown(trimmed(text.substr(at))) +
                        " is neither a comment (* ...), a keyword line nor a setting "
                        "(NAME = value)");
            }
            return;
        }
        // The value column points past the blanks after '='. The value is also trimmed at its end,
        // while rawValue keeps the trailing blanks.
        std::size_t valueAt = equals + 1;
        while (valueAt < text.size() && isBlank(text[valueAt])) {
            ++valueAt;
        }
        // statements_ stops growing after readLines. firstComp_ and productLine_ point into it, so
        // adding later would leave them dangling.
        statements_.push_back({number, name, at + 1, trimmed(text.substr(valueAt)),
                               text.substr(valueAt), valueAt + 1, matchName(name)});
    }

    static std::string_view canonicalName(const NameMatch& match) {
        if (match.entry == nullptr) {
            return {};
        }
        return match.entry->kind == NameKind::Keyword ? KEYWORDS[match.entry->index].name
                                                      : ParameterCatalogue[match.entry->index].name;
    }

    static bool isKeyword(const Statement& statement, Keyword keyword) {
        return statement.match.entry != nullptr &&
               statement.match.entry->kind == NameKind::Keyword &&
               KEYWORDS[statement.match.entry->index].keyword == keyword;
    }

    static const ParameterEntry* parameterOf(const Statement& statement) {
        if (statement.match.entry == nullptr || statement.match.entry->kind == NameKind::Keyword) {
            return nullptr;
        }
        return &ParameterCatalogue[statement.match.entry->index];
    }

    // The product whose component identifier the value is, exactly or in other letters.
    std::optional<int> productNamedBy(std::string_view value) const {
        for (int row = 0; row < PRODUCT_COUNT; ++row) {
            if (equalIgnoringCase(value, texts_.productIdentifiers[row])) {
                return row;
            }
        }
        return std::nullopt;
    }

    // The first COMP line names the product; a later one that names a product stands in for
    // it, so that the rest of the file is still checked against a product.
    void findProduct() {
        for (const Statement& statement : statements_) {
            if (!isKeyword(statement, Keyword::Comp)) {
                continue;
            }
            if (firstComp_ == nullptr) {
                firstComp_ = &statement;
            }
            if (auto row = productNamedBy(statement.value)) {
                product_ = *row;
                productLine_ = &statement;
                return;
            }
        }
    }

    // The file's own MAXAGENTS, when it holds one that its row accepts.
    void findMaxAgents() {
        for (const Statement& statement : statements_) {
            const ParameterEntry* row = parameterOf(statement);
            if (row != nullptr && std::string_view(row->name) == "MAXAGENTS") {
                maxAgentsLine_ = statement.line;
                std::string_view digits = statement.value;
                if (digits.starts_with('+')) {
                    digits.remove_prefix(1);
                }
                long value = 0;
                if (!checkParameterValue(*row, statement.value) &&
                    std::from_chars(digits.data(), digits.data() + digits.size(), value).ec ==
                        std::errc{}) {
                    maxAgents_ = static_cast<double>(value);
                    maxAgentsText_ = statement.value;
                }
                return;
            }
        }
    }

    std::string productsText() const {
        std::vector<std::string> names(texts_.productIdentifiers.begin(),
                                       texts_.productIdentifiers.end());
        return joined(names, ", ");
    }

    // Components whose bit is in the product's mask, in table order.
    std::vector<std::string> offeredComponents(int product) const {
        std::vector<std::string> offered;
        for (std::size_t row = 0; row < texts_.componentNames.size(); ++row) {
            if ((ComponentTable[row].bit & ProductTable[product].componentMask) != 0) {
                offered.push_back(texts_.componentNames[row]);
            }
        }
        return offered;
    }

    // The closest names, worked out once for each unknown name and for no more than
    // SUGGESTED_NAMES of them: a file with more is no response file, and each costs a walk
    // of the catalogue.
    const std::vector<std::string>& closestNamesOf(std::string_view name) {
        static const std::vector<std::string> none;
        auto found = suggestions_.find(name);
        if (found != suggestions_.end()) {
            return found->second;
        }
        if (suggestions_.size() == SUGGESTED_NAMES) {
            return none;
        }
        return suggestions_.emplace(name, closestNames(name)).first->second;
    }

    void checkStatement(const Statement& statement) {
        const NameMatch& match = statement.match;
        // An unknown name gets only this error. Its value is not checked, since no row describes
        // it.
        if (match.entry == nullptr) {
            std::string message = "unknown parameter " + shown(statement.name);
            const auto& closest = closestNamesOf(statement.name);
            if (!closest.empty()) {
                message += "; did you mean " + joined(closest, " or ") + "?";
            }
            add(statement.line, statement.nameColumn, Severity::Error, statement.name,
                std::move(message));
            return;
        }
        const std::string_view canonical = canonicalName(match);
        // An alias gets only the alias warning, even when its case differs too.
        if (match.entry->kind == NameKind::Alias) {
            add(statement.line, statement.nameColumn, Severity::Warning, canonical,
                shown(statement.name) + " is the alias of " + std::string(canonical) +
                    ", the name the dialog writes");
        } else if (match.otherCase) {
            add(statement.line, statement.nameColumn, Severity::Warning, canonical,
                shown(statement.name) + " differs from " + std::string(canonical) +
                    " in letter case");
        }
        if (match.entry->kind == NameKind::Keyword) {
            checkKeyword(statement, KEYWORDS[match.entry->index]);
        } else {
            checkSetting(statement, match.entry->index);
        }
    }

    // A line count of 0 means the name was not seen yet, since lines start at 1. Only the first
    // line is recorded, and every later one is reported against it. The result is true for a
    // repeat.
    bool setTwice(const Statement& statement, std::size_t& firstLine, std::string_view name) {
        if (firstLine == 0) {
            firstLine = statement.line;
            return false;
        }
        add(statement.line, statement.nameColumn, Severity::Error, name,
            std::string(name) + " is set twice (first on line " + std::to_string(firstLine) + ")");
        return true;
    }

    void checkKeyword(const Statement& statement, const KeywordRow& keyword) {
        const auto index = static_cast<std::size_t>(keyword.keyword);
        // COMP may appear on many lines, so it skips the twice-set check and has its own checks.
        if (keyword.keyword == Keyword::Comp) {
            checkComp(statement);
            return;
        }
        setTwice(statement, keywordLines_[index], keyword.name);
        const auto subject = [&] {
            return std::string(keyword.name) + " = " + shown(statement.value);
        };
        if (keyword.keyword == Keyword::File) {
            // The directory check reads rawValue, with its trailing blanks, as the directory rule
            // takes it.
            if (!isFullyQualifiedDirectory(statement.rawValue)) {
                add(statement.line, statement.valueColumn, Severity::Error, keyword.name,
                    subject() +
                        " is not a fully qualified directory on a drive other than A or "
                        "B: \"" +
                        texts_.badDirectory + "\"");
            }
            return;
        }
        // An exact value is accepted silently, and a match that differs only in case gets a
        // warning. Anything else is an error naming the keyword's first two values.
        for (std::string_view value : keyword.values) {
            if (statement.value == value) {
                return;
            }
        }
        for (std::string_view value : keyword.values) {
            if (equalIgnoringCase(statement.value, value)) {
                add(statement.line, statement.valueColumn, Severity::Warning, keyword.name,
                    subject() + " differs from " + std::string(value) + " in letter case");
                return;
            }
        }
        add(statement.line, statement.valueColumn, Severity::Error, keyword.name,
            subject() + " is not " + std::string(keyword.values[0]) + " or " +
                std::string(keyword.values[1]));
    }

    void checkComp(const Statement& statement) {
        const auto subject = [&] { return "COMP = " + shown(statement.value); };
        const auto report = [&](Severity severity, std::string message) {
            add(statement.line, statement.valueColumn, severity, "COMP", std::move(message));
        };
        // A value that names a product is either the product's own line, which can only draw a
        // case warning, or a second product, which is an error. In both cases it is not checked as
        // a component.
        if (auto named = productNamedBy(statement.value)) {
            if (&statement == productLine_) {
                if (statement.value != texts_.productIdentifiers[*named]) {
                    report(Severity::Warning, subject() + " differs from " +
                                                  texts_.productIdentifiers[*named] +
                                                  " in letter case");
                }
            } else {
                report(Severity::Error, subject() + " names a second product; the file installs " +
                                            texts_.productNames[product_] + " (line " +
                                            std::to_string(productLine_->line) + ")");
            }
            return;
        }
        // The first COMP that names no product is reported once here. It then falls through, so a
        // component named on it is still checked.
        if (&statement == firstComp_) {
            if (productLine_ != nullptr) {
                report(Severity::Error, subject() +
                                            " stands before the product's COMP line (line " +
                                            std::to_string(productLine_->line) +
                                            "); the first COMP line names the product");
            } else {
                report(Severity::Error, subject() +
                                            " does not name a product; the first COMP line "
                                            "names the product: one of " +
                                            productsText());
            }
        }
        std::optional<std::size_t> component;
        for (std::size_t row = 0; row < texts_.componentNames.size(); ++row) {
            if (equalIgnoringCase(statement.value, texts_.componentNames[row])) {
                component = row;
                break;
            }
        }
        if (!component) {
            if (productLine_ != nullptr) {
                report(Severity::Error, subject() + " is not a component; " +
                                            texts_.productNames[product_] + " offers " +
                                            joined(offeredComponents(product_), ", "));
            } else if (&statement != firstComp_) {
                report(Severity::Error, subject() + " is not a component");
            }
            return;
        }
        const std::string& name = texts_.componentNames[*component];
        // Whether a component is offered is checked only once a product is known.
        if (productLine_ != nullptr &&
            (ComponentTable[*component].bit & ProductTable[product_].componentMask) == 0) {
            const auto offered = offeredComponents(product_);
            report(Severity::Error, subject() + " is not offered for " +
                                        texts_.productNames[product_] + "; it offers " +
                                        joined(offered, ", "));
            return;
        }
        // A component is recorded only once it has passed the checks above. A repeat is reported
        // against the first line, and its case is not checked.
        if (componentLines_[*component] != 0) {
            report(Severity::Error, subject() + " is listed twice (first on line " +
                                        std::to_string(componentLines_[*component]) + ")");
            return;
        }
        componentLines_[*component] = statement.line;
        if (statement.value != name) {
            report(Severity::Warning, subject() + " differs from " + name + " in letter case");
        }
    }

    void checkSetting(const Statement& statement, std::size_t rowIndex) {
        const ParameterEntry& row = ParameterCatalogue[rowIndex];
        const std::string_view name = row.name;
        const bool secret = name == SECRET_PARAMETER;
        // The permission check runs on the first line that sets the secret only, so it is reported
        // once per file.
        if (setTwice(statement, parameterLines_[rowIndex], name)) {
            // The value is still checked: both lines may need an edit.
        } else if (secret) {
            checkSecretMode(statement);
        }
        if (productLine_ != nullptr && !appliesToProduct(row, ProductTable[product_].bit)) {
            std::vector<std::string> products;
            for (int p = 0; p < PRODUCT_COUNT; ++p) {
                if (appliesToProduct(row, ProductTable[p].bit)) {
                    products.push_back(texts_.productNames[p]);
                }
            }
            add(statement.line, statement.nameColumn, Severity::Error, name,
                std::string(name) + " does not apply to " + texts_.productNames[product_] +
                    "; it applies to " + joined(products, ", "));
        }
        ValueContext context;
        context.maxAgents = maxAgents_;
        context.countCharacters = countCharacters;
        // ValueContext passes the file's MAXAGENTS, if it is valid, and the double-byte character
        // count to the catalogue's value rules.
        auto problem = checkParameterValue(row, statement.value, context);
        if (!problem) {
            return;
        }
        // The secret's value, or any part of it, is never quoted.
        const std::string value = secret ? "(hidden)" : shown(statement.value);
        // The message quotes the name as written, while the finding carries the canonical name.
        std::string message = std::string(statement.name) + " = " + value;
        // A problem covering the whole value reads "NAME = value message". One of zero length
        // reads "NAME = value: message". One covering a part quotes that part after the colon, and
        // the column moves to its offset.
        if (problem->offset == 0 && problem->length == statement.value.size()) {
            message += " " + problem->message;
        } else if (problem->length == 0) {
            message += ": " + problem->message;
        } else {
            message += ": " +
                       (secret ? "(hidden)"
                               : shown(statement.value.substr(problem->offset, problem->length))) +
                       " " + problem->message;
        }
        // Values bounded by MAXAGENTS say where the bound came from: the file's valid MAXAGENTS
        // with its line, an invalid one, or none at all, in which case the largest value counts.
        if (boundedByMaxAgents(row)) {
            const std::string line = std::to_string(maxAgentsLine_);
            message +=
                maxAgents_
                    ? " (MAXAGENTS = " + std::string(maxAgentsText_) + " on line " + line + ")"
                : maxAgentsLine_ != 0
                    ? " (MAXAGENTS on line " + line + " is not valid, so its largest value counts)"
                    : " (the file sets no MAXAGENTS, so its largest value counts)";
        }
        add(statement.line, statement.valueColumn + problem->offset, problem->severity, name,
            std::move(message));
    }

    void checkSecretMode(const Statement& statement) {
        // Octal 040 is the group-read bit and 004 the others-read bit. Without a known mode, or
        // with neither bit set, there is nothing to report. For example, mode 0644 gives "group
        // and others" and "0644".
        if (!mode_ || (*mode_ & 044) == 0) {
            return;
        }
        const char* readers = (*mode_ & 040) && (*mode_ & 004) ? "group and others"
                              : (*mode_ & 040)                 ? "its group"
                                                               : "others";
        char octal[8];
        // "%04o" of a value masked to 07777 takes at most four digits plus the terminator, so
        // eight bytes are enough.
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(*mode_ & 07777));
        add(statement.line, statement.nameColumn, Severity::Warning, SECRET_PARAMETER,
            shown(displayName_, displayName_.size()) + " sets " + std::string(SECRET_PARAMETER) +
                " and may be read by " + readers + " (mode " + octal +
                "); let only its owner read it (chmod go-rwx)");
    }

    void checkHeader() {
        // With no product, only a file with no COMP line at all is reported here.
        if (productLine_ == nullptr) {
            // A first COMP line that names no product is reported as such.
            if (firstComp_ == nullptr) {
                add(1, 1, Severity::Error, "COMP",
                    "the file has no COMP line; the first one names the product: one of " +
                        productsText());
            }
            return;
        }
        if (lines_.empty()) {
            return;
        }
        std::string_view header = lines_[0].text;
        if (header.starts_with("\xEF\xBB\xBF")) {
            header.remove_prefix(3);
        }
        if (!header.starts_with('*')) {
            return;
        }
        // A first line of "* name" is compared, regardless of case, against every other product's
        // name. The column is measured from the raw line, counting a byte-order mark.
        const std::string_view named = trimmed(header.substr(1));
        for (int row = 0; row < PRODUCT_COUNT; ++row) {
            if (row != product_ && equalIgnoringCase(named, texts_.productNames[row])) {
                add(1, static_cast<std::size_t>(named.data() - lines_[0].text.data()) + 1,
                    Severity::Warning, "",
                    "the header names " + texts_.productNames[row] +
                        ", but the COMP line on line " + std::to_string(productLine_->line) +
                        " installs " + texts_.productNames[product_]);
            }
        }
    }

    void checkLineEnds() {
        std::size_t lfOnly = 0, crOnly = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const LineEnd end = lines_[i].end;
            // Lines ending in None are not counted here. Only the final line can end that way, and
            // it gets its own warning below.
            if (end == LineEnd::Lf || end == LineEnd::Cr) {
                (end == LineEnd::Lf ? lfOnly : crOnly) += 1;
                first = first == 0 ? i + 1 : first;
            }
        }
        const std::string count = std::to_string(lines_.size());
        if (first != 0) {
            std::string message;
            if (lfOnly > 0) {
                message = std::to_string(lfOnly) + " of " + count + " lines end in LF only";
            }
            if (crOnly > 0) {
                message += message.empty()
                               ? std::to_string(crOnly) + " of " + count + " lines end in CR only"
                               : " and " + std::to_string(crOnly) + " in CR only";
            }
            // One warning is placed just past the text of the first LF-only or CR-only line. For
            // example, with 10 lines, 3 LF and 1 CR, it reads "3 of 10 lines end in LF only and 1
            // in CR only".
            add(first, lines_[first - 1].text.size() + 1, Severity::Warning, "",
                message + "; the dialog ends every line with CR LF");
        }
        if (!lines_.empty() && lines_.back().end == LineEnd::None) {
            add(lines_.size(), lines_.back().text.size() + 1, Severity::Warning, "",
                "the last line has no line end; the dialog ends every line with CR LF");
        }
    }

    std::string_view displayName_;
    std::optional<std::uint32_t> mode_;
    const Texts& texts_;
    std::vector<Line> lines_;
    std::vector<Statement> statements_;
    std::vector<Finding> findings_;
    // Both pointers refer into statements_, and product_ is meaningful only while productLine_ is
    // set.
    const Statement* firstComp_ = nullptr;
    const Statement* productLine_ = nullptr;
    int product_ = 0;
    std::optional<double> maxAgents_;
    std::string_view maxAgentsText_;
    // 0 means that the file has no MAXAGENTS.
    std::size_t maxAgentsLine_ = 0;
    // These hold, for each keyword, component or row, the first line that set it, and 0 when it is
    // unset.
    std::array<std::size_t, KEYWORDS.size()> keywordLines_{};
    std::array<std::size_t, ComponentTable.size()> componentLines_{};
    std::array<std::size_t, PARAMETER_ROWS> parameterLines_{};
    std::map<std::string_view, std::vector<std::string>> suggestions_;
};

}  // namespace

// bytes and displayName must stay alive for the call, while the findings own their texts. An empty
// mode skips the check of who may read a file that holds the secret.
std::vector<Finding> checkResponseFile(std::string_view bytes, std::string_view displayName,
                                       std::optional<std::uint32_t> mode) {
    return FileCheck(bytes, displayName, mode).run();
}

}  // namespace kx7
