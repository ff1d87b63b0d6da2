/*
 * Checks a response file, already read into a ResponseDocument, against the parameter and product
 * catalogues and returns its findings sorted by line and column. FileCheck::run first sorts the
 * lines into statements and flagged comment lines. It then finds the product and the file's
 * MAXAGENTS, because the checks of COMP lines, settings and bounds read them. Only after that does
 * it check each statement, then the comment lines, the missing keyword lines, the header and the
 * line ends. The statement pass records the first line of each keyword, component and parameter,
 * and the later passes read those records, so the order of these calls in run matters. The free
 * functions at the end expose the same message building to other callers.
 */
#include "check/response_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "check/catalogue_texts.h"
#include "check/secret_line.h"
#include "resources/dialog_template.h"
#include "resources/first_state.h"
#include "resources/text_resources.h"
#include "response/code_set.h"
#include "response/directory_rule.h"
#include "response/response_document.h"
#include "response/response_format.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Counts every catalogue row but the last; each per-parameter array below, and the descriptions in
// Texts, has this many entries.
constexpr std::size_t PARAMETER_ROWS = ParameterCatalogue.size() - 1;
// Bytes of a value that a message quotes before shownText cuts it and appends "...".
constexpr std::size_t SHOWN_VALUE_BYTES = 60;
// Limit on the distinct unknown names for which closestNamesOf works out suggestions.
constexpr std::size_t SUGGESTED_NAMES = 200;

// A text as messages quote it: control bytes written as \xNN so that a finding stays on one
// line (also where one follows a lead byte), long texts cut at a character's end, the empty
// text as "".
std::string shownText(std::string_view text, const CodeSet& codeSet, std::size_t limit) {
    // Returns a pair of quote marks, so a message about an empty value still shows one.
    if (text.empty()) {
        return "\"\"";
    }
    // The end of the last character that starts before the limit; a control byte after a
    // lead byte is a character of its own.
    std::size_t end = 0;
    // Advances by whole characters, so the cut may end up to one character past limit: with limit
    // 60 and a two-byte character starting at byte 59, end becomes 61.
    while (end < text.size() && end < limit) {
        // A control byte counts as one byte on its own, so characterLength never folds it into a
        // longer character and escaped can write it as \xNN.
        std::size_t length = isControl(text[end]) ? 1 : codeSet.characterLength(text, end);
        // Outside UTF-8, a lead byte followed by a control byte is taken alone; the control byte
        // is then read on the next pass and escaped rather than hidden inside a pair.
        if (length == 2 && !codeSet.isUtf8() && isControl(text[end + 1])) {
            length = 1;
        }
        end += length;
    }
    std::string out = escaped(text.substr(0, end));
    // The ellipsis marks a cut text only; a text that fits is quoted whole.
    if (end < text.size()) {
        out.append("...");
    }
    return out;
}

// The rule of a value's fault; each has the fault's severity.
constexpr Rule ruleOf(ValueFault fault) {
    // NotAccepted and OutOfRange both break out of the switch and so share ValueNotAccepted; each
    // other fault has a rule of its own.
    switch (fault) {
        case ValueFault::ControlCharacter:
            return Rule::ControlCharacter;
        case ValueFault::NotAccepted:
        case ValueFault::OutOfRange:
            break;
        case ValueFault::TooLong:
            return Rule::ValueTooLong;
        case ValueFault::LongerInBytes:
            return Rule::ValueLongerInBytes;
        case ValueFault::Beyond32Bits:
            return Rule::ValueBeyond32Bits;
        case ValueFault::LetterCase:
            return Rule::LetterCase;
    }
    return Rule::ValueNotAccepted;
}

// Evaluated at compile time over all seven faults. Changing a rule's severity or a fault's
// severity without the other stops the build here.
constexpr bool faultsKeepTheirSeverity() {
    for (auto fault : {ValueFault::ControlCharacter, ValueFault::NotAccepted,
                       ValueFault::OutOfRange, ValueFault::TooLong, ValueFault::LongerInBytes,
                       ValueFault::Beyond32Bits, ValueFault::LetterCase}) {
        if (ruleRow(ruleOf(fault)).severity != severityOf(fault)) {
            return false;
        }
    }
    return true;
}
static_assert(faultsKeepTheirSeverity(), "a value's fault and its rule agree on the severity");

// A parameter's description as the dialog writes it, and the same split where the word for
// "or" goes: a file composed with another word (of at most OR_BUFFER - 1 bytes) holds the
// description too.
struct Description {
    std::string text;                // with the resources' word, without the line end
    std::vector<std::string> parts;  // around each place of the word
};

// A byte that no description holds, to mark where the word for "or" goes.
constexpr std::string_view OR_MARK = "\x01";

// Formats the description twice: once with the resources' word for "or", and once with OR_MARK,
// whose positions split the marked copy into parts. pop_back drops the formatter's trailing byte,
// so neither text nor parts holds the line end.
Description descriptionOf(const ParameterEntry& row, const std::string& orWord) {
    Description description{formatRangeDescription(row, orWord), {}};
    description.text.pop_back();
    std::string marked = formatRangeDescription(row, OR_MARK);
    marked.pop_back();
    // find gives npos after the last mark and min clamps it to the end, so the last part runs to
    // the end of the text. For example, "A\x01B\x01C" gives the parts A, B and C. A description
    // without the word gives one part, the whole text.
    for (std::size_t start = 0;;) {
        const std::size_t mark = std::min(marked.find(OR_MARK, start), marked.size());
        description.parts.push_back(marked.substr(start, mark - start));
        if (mark == marked.size()) {
            return description;
        }
        start = mark + OR_MARK.size();
    }
}

// Whether text is the description, in any letter case, with one word for "or" in each of
// its places.
bool isDescription(std::string_view text, const Description& description) {
    // The bytes not taken by the parts are split evenly among the places. For example, the parts
    // "ab" and "cd" (4 fixed bytes) and the text "abXXcd" give one place and the two-byte word
    // "XX".
    const auto& parts = description.parts;
    const std::size_t places = parts.size() - 1;
    std::size_t fixed = 0;
    for (const std::string& part : parts) {
        fixed += part.size();
    }
    // The length must divide evenly, and the word must be shorter than OR_BUFFER. When there is no
    // place at all, the text must equal the single part in any letter case. A word of zero bytes
    // passes the test.
    if (places == 0 || text.size() < fixed || (text.size() - fixed) % places != 0 ||
        (text.size() - fixed) / places >= OR_BUFFER) {
        return places == 0 && equalIgnoringCase(text, parts[0]);
    }
    const std::size_t wordLength = (text.size() - fixed) / places;
    // The word at the first place is the reference; every later place must repeat it byte for
    // byte, while the parts around it may differ in letter case.
    const std::string_view word = text.substr(parts[0].size(), wordLength);
    std::size_t at = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!equalIgnoringCase(text.substr(at, parts[i].size()), parts[i])) {
            return false;
        }
        at += parts[i].size();
        if (i < places) {
            if (text.substr(at, wordLength) != word) {
                return false;
            }
            at += wordLength;
        }
    }
    return true;
}

// "char(N)", a length's description, which a text parameter would also take as a value.
bool isLengthDescription(std::string_view text) {
    // At least one byte must stand between "char(" and ")", and every byte there must be a digit.
    // "CHAR(12)" passes, while "char()" and "char(1a)" fail.
    constexpr std::string_view OPEN = "char(";
    if (text.size() <= OPEN.size() + 1 || !equalIgnoringCase(text.substr(0, OPEN.size()), OPEN) ||
        text.back() != ')') {
        return false;
    }
    const std::string_view digits = text.substr(OPEN.size(), text.size() - OPEN.size() - 1);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text of a control of the dialog's template.
std::string_view controlText(ControlId control) {
    // A linear search over the template's items; an id that no item carries gives the empty text.
    for (const DialogItem& item : DialogItems) {
        if (item.id == control) {
            return item.text;
        }
    }
    return {};
}

// The keyword lines that follow a check box of the dialog.
struct KeywordBox {
    Keyword keyword;
    ControlId control;
};
// clang-format off
constexpr std::array<KeywordBox, 2> KEYWORD_BOXES{{
    {Keyword::CfgUpdate,  CK_UPDATE_CONFIG},
    {Keyword::SaveBackup, CK_SAVE_BACKUP},
}};
// clang-format on

// What the dialog writes on a keyword line of two values: "OVERWRITE = YES in every file",
// "CFGUPDATE = AUTO when "Update CONFIG.SYS" is checked (as it is at first), else MANUAL".
std::string writtenByTheDialog(Keyword keyword) {
    // values[0] is what the dialog writes when the check box is checked and values[1] otherwise.
    // The sentence quotes the box's text from the template and tells whether initiallyChecked
    // starts it checked. Keywords without a box get "in every file".
    const KeywordRow& row = keywordRow(keyword);
    const std::string yes = std::string(row.name) + " = " + std::string(row.values[0]);
    for (const KeywordBox& box : KEYWORD_BOXES) {
        if (box.keyword == keyword) {
            return yes + " when \"" + std::string(controlText(box.control)) + "\" is checked (" +
                   (initiallyChecked(box.control) ? "as it is" : "it is not") +
                   " at first), else " + std::string(row.values[1]);
        }
    }
    return yes + " in every file";
}

// The texts of the catalogue, loaded once.
// The catalogue's texts, and those only the checker quotes.
struct Texts : CatalogueTexts {
    std::string badDirectory;
    std::array<Description, PARAMETER_ROWS> descriptions;

    // The texts are built once, in a function-local static, on the first call. They start from
    // CatalogueTexts and then build each row's description with the loaded word for "or", so the
    // descriptions match what the dialog writes with these resources.
    static const Texts& get() {
        static const Texts texts = [] {
            Texts t;
            static_cast<CatalogueTexts&>(t) = CatalogueTexts::get();
            for (std::size_t row = 0; row < PARAMETER_ROWS; ++row) {
                t.descriptions[row] = descriptionOf(ParameterCatalogue[row], t.orWord);
            }
            t.badDirectory = loadText(messageTable(), MSG_BAD_DIRECTORY, TEXT_BUFFER);
            return t;
        }();
        return texts;
    }
};

// Edit distance with a swap of two neighbours as one edit, ignoring letter case; both texts
// are at most LONGEST_NAME bytes. Three rows of the table are kept: the swap looks two back.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // The distance ignores letter case and counts a swap of two neighbours as one edit.
    // "MAXAGNETS" against "MAXAGENTS" gives 1, not 2. Row 0 is the distances 0..b.size() from the
    // empty prefix. An empty a returns b.size().
    std::array<std::uint8_t, LONGEST_NAME + 1> twoBack{}, previous{}, current{};
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = static_cast<std::uint8_t>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<std::uint8_t>(i);
        const char ai = upperCase(a[i - 1]);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const char bj = upperCase(b[j - 1]);
            // Deletion from the row above, or insertion from the cell to the left, costs one edit.
            std::uint8_t best = std::min<std::uint8_t>(previous[j], current[j - 1]) + 1;
            // The diagonal step is free when the two bytes agree in any letter case, and costs one
            // edit as a substitution otherwise.
            best = std::min<std::uint8_t>(best, previous[j - 1] + (ai == bj ? 0 : 1));
            // Reached only when the last two bytes of each prefix are the same pair in swapped
            // order; the cost is one more than the cell two rows and two columns back.
            if (i > 1 && j > 1 && ai == upperCase(b[j - 2]) && upperCase(a[i - 2]) == bj) {
                best = std::min<std::uint8_t>(best, twoBack[j - 2] + 1);
            }
            current[j] = best;
        }
        // The rows rotate, so after the last row previous holds the finished row. twoBack first
        // holds row 0, which is what the swap needs at i = 2.
        twoBack = previous;
        previous = current;
    }
    return previous[b.size()];
}

// The closest of the candidates that consider is called with, when one is close enough to
// be a slip; at most three, in the candidates' order.
template <typename EachCandidate>
std::vector<std::string> closestAmong(std::string_view name, EachCandidate eachCandidate) {
    // Up to 4 bytes allow one edit, 5 to 8 allow two, and longer names allow three. For example,
    // "COMPP" (5 bytes) accepts candidates up to 2 edits away.
    const std::size_t limit = name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3;
    std::vector<std::string> closest;
    // A name longer than LONGEST_NAME gets no suggestion. This also keeps editDistance within its
    // fixed arrays.
    if (name.size() > LONGEST_NAME) {
        return closest;
    }
    // best starts one past the limit, so only candidates within the limit are ever kept.
    std::size_t best = limit + 1;
    const auto consider = [&](std::string_view candidate) {
        // Names that differ in length by more than the limit are further apart than it.
        if (candidate.size() > LONGEST_NAME || candidate.size() + limit < name.size() ||
            name.size() + limit < candidate.size()) {
            return;
        }
        const std::size_t distance = editDistance(name, candidate);
        // A strictly closer candidate replaces the list. Ties are appended up to three, in the
        // order eachCandidate offers them, and later ties are dropped.
        if (distance < best) {
            best = distance;
            closest.clear();
        }
        if (distance == best && closest.size() < 3) {
            closest.emplace_back(candidate);
        }
    };
    eachCandidate(consider);
    return closest;
}

// The closest keywords and parameter names.
std::vector<std::string> closestKnownNames(std::string_view name) {
    // Keywords are offered before parameter names, so on equal distance a keyword comes first.
    return closestAmong(name, [](const auto& consider) {
        for (const KeywordRow& keyword : KEYWORDS) {
            consider(keyword.name);
        }
        for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
            consider(ParameterCatalogue[i].name);
        }
    });
}

// A keyword line or a setting: NAME = value.
struct Statement {
    // The line number counts from 1, as readLines gives it (i + 1).
    std::size_t line;
    std::string_view name;
    std::size_t nameColumn;
    std::string_view value;     // without the blanks around it
    std::string_view rawValue;  // with the blanks after it, as the directory check takes it
    std::size_t valueColumn;
    // How the name matched: a keyword, a parameter, an alias or nothing. index is a row of
    // KEYWORDS or ParameterCatalogue.
    NameMatch match;
    bool secret;  // the line may set the password: no message quotes its text
};

// The line's text from its first character but blanks.
Span rawStart(const DocumentLine& line) {
    // Used for maySetSecret and for quoting an unreadable line, so blanks before the name are left
    // out.
    return {line.name.offset, line.text.end() - line.name.offset};
}

// A single-use check of one document. run moves findings_ out, and firstComp_ and productLine_
// point into statements_, so statements_ must not grow after findProduct.
class FileCheck {
  public:
    // Stores references and views: the document, the code set and the display name must outlive
    // the FileCheck.
    FileCheck(const ResponseDocument& document, const CodeSet& codeSet,
              std::string_view displayName, std::optional<std::uint32_t> mode)
        : document_(document),
          codeSet_(codeSet),
          displayName_(displayName),
          mode_(mode),
          texts_(Texts::get()) {}

    // The order of the calls is required. findProduct and findMaxAgents need statements_ from
    // readLines. checkStatement fills keywordLines_, componentLines_ and parameterLines_, which
    // checkCommentLines and checkKeywordLinesThere read.
    std::vector<Finding> run() {
        if (document_.encoding != Encoding::Bytes) {
            // Every line would be a finding of its own.
            add(1, 1, 1, Rule::Utf16File, "", utf16Message());
            return std::move(findings_);
        }
        readLines();
        findProduct();
        findMaxAgents();
        for (const Statement& statement : statements_) {
            checkStatement(statement);
        }
        checkCommentLines();
        checkKeywordLinesThere();
        checkHeader();
        checkLineEnds();
        // The stable sort keeps findings at the same line and column in the order the passes added
        // them.
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const Finding& a, const Finding& b) {
                             return a.line != b.line ? a.line < b.line : a.column < b.column;
                         });
        return std::move(findings_);
    }

  private:
    std::string shown(std::string_view text, std::size_t limit = SHOWN_VALUE_BYTES) const {
        return shownText(text, codeSet_, limit);
    }

    // A text of the statement's line as a message quotes it; nothing of a line that may set
    // the password.
    std::string quoted(const Statement& statement, std::string_view text) const {
        // HIDDEN stands in for the whole text, so no part of a line that may set the password
        // reaches a message.
        return statement.secret ? std::string(HIDDEN) : shown(text);
    }

    std::string utf16Message() const {
        const bool littleEndian = document_.encoding == Encoding::Utf16LittleEndian;
        // FF FE marks little-endian and FE FF big-endian. With a mark, the suggested iconv source
        // is plain "UTF-16", which reads the mark; without one, it names the byte order.
        const bool marked = document_.bytes.starts_with(littleEndian ? "\xFF\xFE" : "\xFE\xFF");
        const std::string from = marked ? "UTF-16" : littleEndian ? "UTF-16LE" : "UTF-16BE";
        // The target is the code set's name, or UTF-8 when the code set has no name.
        const std::string to = codeSet_.name().empty() ? "UTF-8" : codeSet_.name();
        return std::string("the file is UTF-16 (") +
               (littleEndian ? "little-endian" : "big-endian") +
               (marked ? ", with a byte-order mark" : "") +
               "), which the dialog never writes: its lines are read as bytes of the code set; "
               "convert it, for example with iconv -f " +
               from + " -t " + to;
    }

    void add(std::size_t line, std::size_t column, std::size_t endColumn, Rule rule,
             std::string_view parameter, std::string message) {
        // The end column is raised to at least the start, so a finding's span never runs
        // backwards.
        findings_.push_back({line, column, std::max(column, endColumn), rule,
                             ruleRow(rule).severity, std::string(parameter), std::move(message)});
    }

    // A finding about the statement's name, or about its value.
    void addAtName(const Statement& statement, Rule rule, std::string_view parameter,
                   std::string message) {
        add(statement.line, statement.nameColumn, statement.nameColumn + statement.name.size(),
            rule, parameter, std::move(message));
    }
    void addAtValue(const Statement& statement, Rule rule, std::string_view parameter,
                    std::string message) {
        add(statement.line, statement.valueColumn, statement.valueColumn + statement.value.size(),
            rule, parameter, std::move(message));
    }

    // The statements in the document's order, and what is wrong with the lines that are none.
    void readLines() {
        // The finding spans the three mark bytes at the file's start.
        if (document_.byteOrderMark) {
            add(1, 1, 1 + UTF8_BYTE_ORDER_MARK.size(), Rule::ByteOrderMark, "",
                "the file starts with a byte-order mark (EF BB BF), which the dialog never "
                "writes; save it without one");
        }
        for (std::size_t i = 0; i < document_.lines.size(); ++i) {
            const DocumentLine& line = document_.lines[i];
            const auto column = [&](Span span) { return document_.column(line, span.offset); };
            if (line.kind == LineKind::Keyword || line.kind == LineKind::Setting) {
                // rawValue runs from the value to the end of the line's text and keeps the
                // trailing blanks that the directory check counts.
                const Span rawValue{line.value.offset, line.text.end() - line.value.offset};
                statements_.push_back({i + 1, document_.text(line.name), column(line.name),
                                       document_.text(line.value), document_.text(rawValue),
                                       column(line.value), line.match,
                                       maySetSecret(document_.text(rawStart(line)))});
            } else if (line.kind == LineKind::ParameterComment && !holdsItsDescription(line)) {
                commentLines_.push_back(i);
            } else if (line.kind == LineKind::Unreadable) {
                const std::string_view word = document_.text(line.name);
                const std::string_view rest = document_.text(rawStart(line));
                const bool secret = maySetSecret(rest);
                const auto quote = [&](std::string_view text) {
                    return secret ? std::string(HIDDEN) : shown(text);
                };
                // The first word is a known name, so the line lacks only its "=". The finding is
                // an empty span just after the word, where the "=" belongs.
                if (line.match.kind != NameKind::None) {
                    const std::size_t after = column(line.name) + word.size();
                    add(i + 1, after, after, Rule::MissingEquals, canonicalName(line.match),
                        quote(word) + " has no \"=\": a setting is written NAME = value");
                } else {
                    // The finding spans the line's trimmed text from its first non-blank byte.
                    add(i + 1, column(line.name), column(line.name) + trimmed(rest).size(),
                        Rule::UnreadableLine, "",
                        quote(trimmed(rest)) +
                            " is neither a comment (* ...), a keyword line nor a setting "
                            "(NAME = value)");
                }
            }
        }
    }

    static bool isKeyword(const Statement& statement, Keyword keyword) {
        return statement.match.kind == NameKind::Keyword &&
               KEYWORDS[statement.match.index].keyword == keyword;
    }

    // An alias points at the same catalogue row as its parameter, so both share the row's checks
    // and its parameterLines_ slot.
    static const ParameterEntry* parameterOf(const Statement& statement) {
        if (statement.match.kind != NameKind::Parameter &&
            statement.match.kind != NameKind::Alias) {
            return nullptr;
        }
        return &ParameterCatalogue[statement.match.index];
    }

    // The product whose component identifier the value is, exactly or in other letters.
    std::optional<int> productNamedBy(std::string_view value) const {
        // Compares with each product's component identifier in any letter case; the first matching
        // row wins.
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
        // firstComp_ is the first COMP line of any kind. productLine_ is the first one whose value
        // names a product, which may be the same line or a later one. Without such a line,
        // product_ stays 0 and productLine_ null; every use of product_ below first checks
        // productLine_.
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
        // Only the first MAXAGENTS setting, by name or alias, counts. Its line is kept even when
        // the value is invalid, so messages can tell an invalid MAXAGENTS from a missing one.
        for (const Statement& statement : statements_) {
            const ParameterEntry* row = parameterOf(statement);
            if (row != nullptr && std::string_view(row->name) == "MAXAGENTS") {
                maxAgentsLine_ = statement.line;
                maxAgents_ = maxAgentsValue(statement.value);
                if (maxAgents_) {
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

    // Components whose bit is in the product's mask, in the order of ComponentTable.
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
        // The map is keyed by views into the document's bytes, so a name written several times is
        // looked up once. The reference returned stays valid, because std::map does not move its
        // elements on later inserts. Once SUGGESTED_NAMES names are stored, a new name gets the
        // shared empty list.
        static const std::vector<std::string> none;
        auto found = suggestions_.find(name);
        if (found != suggestions_.end()) {
            return found->second;
        }
        if (suggestions_.size() == SUGGESTED_NAMES) {
            return none;
        }
        return suggestions_.emplace(name, closestKnownNames(name)).first->second;
    }

    void checkStatement(const Statement& statement) {
        const NameMatch& match = statement.match;
        if (match.kind == NameKind::None) {
            // An unknown name on a line that may set the password is quoted as HIDDEN and leaves
            // the finding's parameter empty.
            std::string message = "unknown parameter " + quoted(statement, statement.name);
            const auto& closest = closestNamesOf(statement.name);
            if (!closest.empty()) {
                message += "; did you mean " + joined(closest, " or ") + "?";
            }
            addAtName(statement, Rule::UnknownParameter,
                      statement.secret ? std::string_view() : statement.name, std::move(message));
            return;
        }
        const std::string_view canonical = canonicalName(match);
        // An alias gets only the alias finding, even when its letter case also differs. The value
        // is checked in either case.
        if (match.kind == NameKind::Alias) {
            addAtName(statement, Rule::AliasName, canonical,
                      quoted(statement, statement.name) + " is the alias of " +
                          std::string(canonical) + ", the name the dialog writes");
        } else if (match.otherCase) {
            addAtName(statement, Rule::LetterCase, canonical,
                      quoted(statement, statement.name) + " differs from " +
                          std::string(canonical) + " in letter case");
        }
        if (match.kind == NameKind::Keyword) {
            checkKeyword(statement, KEYWORDS[match.index]);
        } else {
            checkSetting(statement, match.index);
        }
    }

    // 0 means no line yet, since lines count from 1. The first line is recorded and each later one
    // is reported against it; true means this line repeats the name.
    bool setTwice(const Statement& statement, std::size_t& firstLine, std::string_view name) {
        if (firstLine == 0) {
            firstLine = statement.line;
            return false;
        }
        addAtName(
            statement, Rule::SetTwice, name,
            std::string(name) + " is set twice (first on line " + std::to_string(firstLine) + ")");
        return true;
    }

    void checkKeyword(const Statement& statement, const KeywordRow& keyword) {
        const auto index = static_cast<std::size_t>(keyword.keyword);
        // COMP may appear once for each component, so it skips the check for a repeated keyword
        // and gets its own checks.
        if (keyword.keyword == Keyword::Comp) {
            checkComp(statement);
            return;
        }
        setTwice(statement, keywordLines_[index], keyword.name);
        const auto subject = [&] {
            return std::string(keyword.name) + " = " + shown(statement.value);
        };
        if (keyword.keyword == Keyword::File) {
            // The rule generate holds its directory to; the value as written, blanks after it
            // included, is what the dialog's field held.
            const auto problem = checkDirectoryText(statement.rawValue, codeSet_);
            if (!problem) {
                return;
            }
            if (problem->fault == DirectoryFault::NotFullyQualified) {
                addAtValue(statement, Rule::DirectoryNotQualified, keyword.name,
                           subject() +
                               " is not a fully qualified directory on a drive other than A or "
                               "B: \"" +
                               texts_.badDirectory + "\"");
            } else if (problem->fault == DirectoryFault::TooLong) {
                addAtValue(statement, Rule::DirectoryTooLong, keyword.name,
                           subject() + " " + directoryFieldPredicate(*problem, statement.rawValue));
            } else {
                const std::size_t at = statement.valueColumn + problem->offset;
                add(statement.line, at, at + 1, Rule::ControlCharacter, keyword.name,
                    subject() + " " + directoryFieldPredicate(*problem, statement.rawValue));
            }
            return;
        }
        // The exact match is tried against every value first, so a value that equals one exactly
        // never gets a letter-case finding from another.
        for (std::string_view value : keyword.values) {
            if (statement.value == value) {
                return;
            }
        }
        for (std::string_view value : keyword.values) {
            if (equalIgnoringCase(statement.value, value)) {
                addAtValue(statement, Rule::LetterCase, keyword.name,
                           subject() + " differs from " + std::string(value) + " in letter case");
                return;
            }
        }
        // Reached only when no value matches even in other letters; the message names both of the
        // keyword's two values.
        addAtValue(statement, Rule::KeywordValue, keyword.name,
                   subject() + " is not " + std::string(keyword.values[0]) + " or " +
                       std::string(keyword.values[1]));
    }

    void checkComp(const Statement& statement) {
        const auto subject = [&] { return "COMP = " + shown(statement.value); };
        const auto report = [&](Rule rule, std::string message) {
            addAtValue(statement, rule, "COMP", std::move(message));
        };
        // Only productLine_ can name the product. Any other COMP line naming one is later than it,
        // and is a second product.
        if (auto named = productNamedBy(statement.value)) {
            if (&statement == productLine_) {
                if (statement.value != texts_.productIdentifiers[*named]) {
                    report(Rule::LetterCase, subject() + " differs from " +
                                                 texts_.productIdentifiers[*named] +
                                                 " in letter case");
                }
            } else {
                report(Rule::SecondProduct, subject() +
                                                " names a second product; the file installs " +
                                                texts_.productNames[product_] + " (line " +
                                                std::to_string(productLine_->line) + ")");
            }
            return;
        }
        // The first COMP line without a product is reported once here: as standing before the
        // product line when one follows, or as naming no product.
        if (&statement == firstComp_) {
            if (productLine_ != nullptr) {
                report(Rule::ComponentBeforeProduct,
                       subject() + " stands before the product's COMP line (line " +
                           std::to_string(productLine_->line) +
                           "); the first COMP line names the product");
            } else {
                report(Rule::NoProduct, subject() +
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
        // Without a product, the first line has already been reported as naming none, so only
        // later unknown values are reported.
        if (!component) {
            if (productLine_ != nullptr) {
                report(Rule::UnknownComponent, subject() + " is not a component; " +
                                                   texts_.productNames[product_] + " offers " +
                                                   joined(offeredComponents(product_), ", "));
            } else if (&statement != firstComp_) {
                report(Rule::UnknownComponent, subject() + " is not a component");
            }
            return;
        }
        const std::string& name = texts_.componentNames[*component];
        // A component the product does not offer is not recorded in componentLines_, so a repeat
        // of it is reported as not offered again rather than as listed twice.
        if (productLine_ != nullptr &&
            (ComponentTable[*component].bit & ProductTable[product_].componentMask) == 0) {
            const auto offered = offeredComponents(product_);
            report(Rule::ComponentNotOffered, subject() + " is not offered for " +
                                                  texts_.productNames[product_] + "; it offers " +
                                                  joined(offered, ", "));
            return;
        }
        // A repeat returns before the letter-case check, so the line gets only the duplicate
        // finding.
        if (componentLines_[*component] != 0) {
            report(Rule::ComponentTwice, subject() + " is listed twice (first on line " +
                                             std::to_string(componentLines_[*component]) + ")");
            return;
        }
        componentLines_[*component] = statement.line;
        if (statement.value != name) {
            report(Rule::LetterCase, subject() + " differs from " + name + " in letter case");
        }
    }

    void checkSetting(const Statement& statement, std::size_t rowIndex) {
        const ParameterEntry& row = ParameterCatalogue[rowIndex];
        const std::string_view name = row.name;
        // A line counts as secret when the row is the password parameter or when maySetSecret
        // flags its text.
        const bool secretRow = name == SECRET_PARAMETER;
        const bool secret = secretRow || statement.secret;
        // The file-mode check runs only for the first line that sets the password; a repeat gets
        // the duplicate finding instead.
        if (setTwice(statement, parameterLines_[rowIndex], name)) {
            // The value is still checked: both lines may need an edit.
        } else if (secretRow) {
            checkSecretMode(statement);
        }
        // Checked only when the file names a product; without one, every parameter passes this
        // test.
        if (productLine_ != nullptr && !appliesToProduct(row, ProductTable[product_].bit)) {
            addAtName(statement, Rule::NotForProduct, name, notForProductMessage(row, product_));
        }
        // The name as written, or on a line that may set the password as the catalogue
        // spells it.
        auto problem = checkSettingValue(row, secret ? name : statement.name, statement.value,
                                         maxAgents_, codeSet_, secret);
        if (!problem) {
            return;
        }
        std::string message = std::move(problem->message);
        // For bounds that depend on MAXAGENTS, the message tells which value applied: the file's
        // own valid MAXAGENTS, an invalid one (the largest value then counts), or none at all.
        if (boundedByMaxAgents(row)) {
            const std::string line = std::to_string(maxAgentsLine_);
            message +=
                maxAgents_
                    ? " (MAXAGENTS = " + std::string(maxAgentsText_) + " on line " + line + ")"
                : maxAgentsLine_ != 0
                    ? " (MAXAGENTS on line " + line + " is not valid, so its largest value counts)"
                    : " (the file sets no MAXAGENTS, so its largest value counts)";
        }
        // The finding spans the faulty part within the value; a problem of zero length gives an
        // empty span at its offset.
        const std::size_t at = statement.valueColumn + problem->offset;
        add(statement.line, at, at + problem->length, ruleOf(problem->fault), name,
            std::move(message));
    }

    void checkSecretMode(const Statement& statement) {
        // Nothing is reported when no mode is given, or when neither the group-read bit (040) nor
        // the others-read bit (004) is set.
        if (!mode_ || (*mode_ & 044) == 0) {
            return;
        }
        // For example, mode 0644 has both bits and reads "group and others", 0640 reads "its
        // group", and 0604 reads "others".
        const char* readers = (*mode_ & 040) && (*mode_ & 004) ? "group and others"
                              : (*mode_ & 040)                 ? "its group"
                                                               : "others";
        char octal[8];
        // "%04o" of a value masked to 07777 needs at most five bytes with its terminator, which
        // fits octal[8].
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(*mode_ & 07777));
        // The display name is quoted up to its own length, so it is never cut.
        addAtName(statement, Rule::PasswordReadable, SECRET_PARAMETER,
                  shown(displayName_, displayName_.size()) + " sets " +
                      std::string(SECRET_PARAMETER) + " and may be read by " + readers + " (mode " +
                      octal + "); let only its owner read it (chmod go-rwx)");
    }

    void checkHeader() {
        // A file whose COMP lines name no product has already been reported in checkComp. Only a
        // file without any COMP line is reported here.
        if (productLine_ == nullptr) {
            // A first COMP line that names no product is reported as such.
            if (firstComp_ == nullptr) {
                add(1, 1, 1, Rule::NoProduct, "COMP",
                    "the file has no COMP line; the first one names the product: one of " +
                        productsText());
            }
            return;
        }
        if (document_.lines.empty() || document_.lines[0].kind != LineKind::Header) {
            return;
        }
        const DocumentLine& header = document_.lines[0];
        const std::string_view named = document_.text(header.value);
        // Reports each other product whose name equals the header's value in any letter case. A
        // header naming the installed product, or nothing known, passes.
        for (int row = 0; row < PRODUCT_COUNT; ++row) {
            if (row != product_ && equalIgnoringCase(named, texts_.productNames[row])) {
                add(1, document_.column(header, header.value.offset),
                    document_.column(header, header.value.end()), Rule::HeaderProduct, "",
                    "the header names " + texts_.productNames[row] +
                        ", but the COMP line on line " + std::to_string(productLine_->line) +
                        " installs " + texts_.productNames[product_]);
            }
        }
    }

    void checkLineEnds() {
        std::size_t lfOnly = 0, crOnly = 0;
        std::size_t first = 0;
        const auto& lines = document_.lines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const LineEnd end = lines[i].end;
            // Lines with no line end are left out of both counts; the last line without one gets
            // its own finding below.
            if (end == LineEnd::Lf || end == LineEnd::Cr) {
                (end == LineEnd::Lf ? lfOnly : crOnly) += 1;
                // first holds the 1-based number of the first such line, and 0 while there is
                // none.
                first = first == 0 ? i + 1 : first;
            }
        }
        const std::string count = std::to_string(lines.size());
        if (first != 0) {
            std::string message;
            // For example, 10 lines with 3 ending in LF and 1 in CR give "3 of 10 lines end in LF
            // only and 1 in CR only".
            if (lfOnly > 0) {
                message = std::to_string(lfOnly) + " of " + count + " lines end in LF only";
            }
            if (crOnly > 0) {
                message += message.empty()
                               ? std::to_string(crOnly) + " of " + count + " lines end in CR only"
                               : " and " + std::to_string(crOnly) + " in CR only";
            }
            // One finding for the whole file, placed just after the text of the first line that
            // ends wrongly.
            const std::size_t end = lines[first - 1].text.length + 1;
            add(first, end, end, Rule::LineEnd, "",
                message + "; the dialog ends every line with CR LF");
        }
        if (!lines.empty() && lines.back().end == LineEnd::None) {
            const std::size_t end = lines.back().text.length + 1;
            add(lines.size(), end, end, Rule::LastLineUnended, "",
                "the last line has no line end; the dialog ends every line with CR LF");
        }
    }

    ValueContext valueContext() const {
        ValueContext context;
        context.maxAgents = maxAgents_;
        // The function keeps this, so the context must not outlive the FileCheck.
        context.countCharacters = [this](std::string_view text) {
            return codeSet_.countCharacters(text);
        };
        if (codeSet_.isUtf8()) {
            context.wideCharacter = "character of several bytes";
        }
        return context;
    }

    // Whether a parameter's comment line holds its description byte for byte, as the dialog
    // wrote it: the question for every such line, so asked as cheaply as it can be.
    bool holdsItsDescription(const DocumentLine& line) const {
        // A cheap test first: the lengths must agree before the bytes are compared, letter case
        // included. line.match.index is the row of the parameter whose comment this is.
        const std::string& description = texts_.descriptions[line.match.index].text;
        if (line.value.length != description.size()) {
            return false;
        }
        return std::memcmp(document_.bytes.data() + line.value.offset, description.data(),
                           description.size()) == 0;
    }

    // A parameter's comment line holds its description. A value the parameter accepts there
    // does nothing, since the line is a comment, unless the file sets the parameter on a line
    // of its own and keeps an old value aside; any other text is a description of another
    // catalogue or of an edit.
    void checkCommentLines() {
        for (const std::size_t i : commentLines_) {
            const DocumentLine& line = document_.lines[i];
            const std::size_t index = line.match.index;
            const std::string_view text = document_.text(line.value);
            const Description& description = texts_.descriptions[index];
            // isDescription accepts other letter case and another word for "or"; such a line is
            // the description of a differently built file and is left alone.
            if (isDescription(text, description)) {
                continue;
            }
            const ParameterEntry& row = ParameterCatalogue[index];
            const std::string_view name = row.name;
            const bool secret =
                name == SECRET_PARAMETER || maySetSecret(document_.text(rawStart(line)));
            const auto quote = [&](std::string_view part) {
                return secret ? std::string(HIDDEN) : shown(part);
            };
            // Appended in turn: gcc 12 at -O3 takes "*" + a temporary for an overlapping copy.
            std::string subject(1, COMMENT_MARK);
            subject.append(name).append(" = ").append(quote(text));
            const std::size_t column = document_.column(line, line.value.offset);
            const std::size_t end = column + text.size();
            // The outer optional says the text reads as a value; the inner one holds the error the
            // value would have as a setting.
            if (const auto value = asValue(row, text)) {
                // parameterLines_ is filled by checkSetting, so a parameter also set on a line of
                // its own means the commented value is an old one kept aside, and nothing is
                // reported.
                if (parameterLines_[index] != 0) {
                    continue;
                }
                std::string message = subject + " is a comment, so the value is not used";
                if (*value) {
                    const ValueProblem& problem = **value;
                    message += "; without the asterisk it is an error too: " +
                               quote(text.substr(problem.offset, problem.length)) + " " +
                               problem.message;
                }
                add(i + 1, column, end, Rule::ValueBehindAsterisk, name, std::move(message));
                continue;
            }
            // The text is neither the description nor a value, and the message gives this
            // catalogue's description for comparison.
            add(i + 1, column, end, Rule::OtherDescription, name,
                subject + " differs from this catalogue's description: " + description.text);
        }
    }

    // Whether a comment line's text is a value of the row rather than a description: one the
    // row accepts, or one of its form that is out of its range or too long (with the error a
    // setting would have). None for a text of another form, the empty one and "char(N)" too.
    std::optional<std::optional<ValueProblem>> asValue(const ParameterEntry& row,
                                                       std::string_view text) const {
        // Empty text, and "char(N)" for a parameter with a length rule, are descriptions rather
        // than values.
        if (text.empty() ||
            (valueRuleFor(row).kind == RuleKind::Length && isLengthDescription(text))) {
            return std::nullopt;
        }
        auto problem = checkParameterValue(row, text, valueContext());
        // No problem, or only a warning, means the row accepts the text: a value with no error.
        if (!problem || problem->severity == Severity::Warning) {
            return std::optional<ValueProblem>();
        }
        // A value of the right form, but out of range or too long, is still a value, and its
        // problem goes with it. Any other fault means the text is of another form.
        if (problem->fault == ValueFault::OutOfRange || problem->fault == ValueFault::TooLong) {
            return problem;
        }
        return std::nullopt;
    }

    // The keyword lines of two values, which the dialog writes in every file. In a file that
    // names no product, that is the finding; what else it lacks comes after.
    void checkKeywordLinesThere() {
        // Without a product, the missing product is the file's finding, and these lines are not
        // asked for.
        if (productLine_ == nullptr) {
            return;
        }
        for (const Keyword keyword :
             {Keyword::Overwrite, Keyword::CfgUpdate, Keyword::SaveBackup}) {
            // keywordLines_ is filled by checkKeyword, which ran for every statement before this
            // pass.
            if (keywordLines_[static_cast<std::size_t>(keyword)] != 0) {
                continue;
            }
            const std::string_view name = keywordRow(keyword).name;
            const std::string said = "; the dialog writes " + writtenByTheDialog(keyword);
            // A commented-out keyword line is pointed at directly: the finding spans its trimmed
            // text.
            if (const auto commented = commentedKeywordLine(keyword)) {
                const DocumentLine& line = document_.lines[*commented];
                const std::string_view text = trimmed(document_.text(line.text));
                const std::size_t column = document_.column(
                    line, static_cast<std::size_t>(text.data() - document_.bytes.data()));
                add(*commented + 1, column, column + text.size(), Rule::KeywordLineMissing, name,
                    "the file has no " + std::string(name) + " line: " + shown(text) +
                        " is a comment" + said);
                continue;
            }
            // Where the dialog would have written it: after the last keyword line before it.
            std::size_t after = 0;
            for (const Statement& statement : statements_) {
                if (statement.match.kind == NameKind::Keyword &&
                    KEYWORDS[statement.match.index].keyword < keyword) {
                    after = std::max(after, statement.line);
                }
            }
            const std::size_t column = after == 0 ? 1 : document_.lines[after - 1].text.length + 1;
            add(std::max<std::size_t>(after, 1), column, column, Rule::KeywordLineMissing, name,
                "the file has no " + std::string(name) + " line" + said);
        }
    }

    // The comment line that holds the keyword line: "*OVERWRITE = YES".
    std::optional<std::size_t> commentedKeywordLine(Keyword keyword) const {
        const std::string_view name = keywordRow(keyword).name;
        for (std::size_t i = 0; i < document_.lines.size(); ++i) {
            const DocumentLine& line = document_.lines[i];
            if (line.kind != LineKind::Comment) {
                continue;
            }
            // The first non-blank byte of a Comment line is dropped as the comment mark before the
            // name is sought.
            std::string_view text = trimmed(document_.text(line.text));
            text = trimmed(text.substr(1));
            // The name, in any letter case, must be followed by a blank or "=", and then, after
            // blanks, by "=". "* overwrite = YES" matches, but "*OVERWRITEX = YES" does not. The
            // value after "=" is not looked at.
            if (text.size() > name.size() && equalIgnoringCase(text.substr(0, name.size()), name) &&
                (isBlank(text[name.size()]) || text[name.size()] == '=') &&
                trimmed(text.substr(name.size())).starts_with('=')) {
                return i;
            }
        }
        return std::nullopt;
    }

    const ResponseDocument& document_;
    const CodeSet& codeSet_;
    std::string_view displayName_;
    std::optional<std::uint32_t> mode_;
    const Texts& texts_;
    std::vector<Statement> statements_;
    std::vector<Finding> findings_;
    // Both point into statements_; productLine_ being null means the file names no product, and
    // product_ is then not used.
    const Statement* firstComp_ = nullptr;
    const Statement* productLine_ = nullptr;
    int product_ = 0;
    // Set only when the first MAXAGENTS setting holds a value its row accepts; maxAgentsText_ is
    // set along with it.
    std::optional<double> maxAgents_;
    std::string_view maxAgentsText_;
    std::size_t maxAgentsLine_ = 0;
    // These arrays hold the 1-based line of the first keyword, component or parameter line, and 0
    // for none.
    std::array<std::size_t, KEYWORDS.size()> keywordLines_{};
    std::array<std::size_t, ComponentTable.size()> componentLines_{};
    std::array<std::size_t, PARAMETER_ROWS> parameterLines_{};
    // The keys view the document's bytes, which outlive the check.
    std::map<std::string_view, std::vector<std::string>> suggestions_;
    // The parameters' comment lines, by index, that do not hold the description as the
    // dialog wrote it.
    std::vector<std::size_t> commentLines_;
};

}  // namespace

// Suggestions among all keywords and parameter names, with the same limits as FileCheck uses.
std::vector<std::string> closestNames(std::string_view name) {
    return closestKnownNames(name);
}

std::vector<Finding> checkResponseFile(std::string_view bytes, const CodeSet& codeSet,
                                       std::string_view displayName,
                                       std::optional<std::uint32_t> mode) {
    // The document read from the bytes lives until the check returns.
    return checkResponseDocument(readResponseDocument(bytes), codeSet, displayName, mode);
}

std::vector<Finding> checkResponseDocument(const ResponseDocument& document, const CodeSet& codeSet,
                                           std::string_view displayName,
                                           std::optional<std::uint32_t> mode) {
    return FileCheck(document, codeSet, displayName, mode).run();
}

// The length given is that of the text passed in, which for FILE is the raw value with its
// trailing blanks.
std::string directoryFieldPredicate(const DirectoryProblem& problem, std::string_view text) {
    if (problem.fault == DirectoryFault::TooLong) {
        return "is " + std::to_string(text.size()) +
               " bytes long; the dialog's field holds at most " +
               std::to_string(DIRECTORY_FIELD_LIMIT);
    }
    char code[8];
    // The byte at the problem's offset is written as two hex digits, for example 0x0D; code[8]
    // holds "0xFF" and its terminator.
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(text[problem.offset]));
    return std::string("holds the control character ") + code +
           ", which the dialog's field does not take (Tab is the only one it does)";
}

// Builds the same context as FileCheck::valueContext, without needing a FileCheck, for callers
// outside this file.
std::optional<SettingProblem> checkSettingValue(const ParameterEntry& row,
                                                std::string_view shownName, std::string_view value,
                                                std::optional<double> maxAgents,
                                                const CodeSet& codeSet, bool hidden) {
    ValueContext context;
    context.maxAgents = maxAgents;
    context.countCharacters = [&codeSet](std::string_view text) {
        return codeSet.countCharacters(text);
    };
    if (codeSet.isUtf8()) {
        context.wideCharacter = "character of several bytes";
    }
    auto problem = checkParameterValue(row, value, context);
    if (!problem) {
        return std::nullopt;
    }
    const auto shown = [&](std::string_view text) {
        return hidden ? std::string(HIDDEN) : shownText(text, codeSet, SHOWN_VALUE_BYTES);
    };
    std::string message = std::string(shownName) + " = " + shown(value);
    // The message takes one of three shapes. A problem covering the whole value follows the quoted
    // value directly. A problem of zero length follows a colon. A partial problem quotes its part
    // after a colon.
    if (problem->offset == 0 && problem->length == value.size()) {
        message += " " + problem->message;
    } else if (problem->length == 0) {
        message += ": " + problem->message;
    } else {
        message +=
            ": " + shown(value.substr(problem->offset, problem->length)) + " " + problem->message;
    }
    return SettingProblem{problem->severity, problem->fault, problem->offset, problem->length,
                          std::move(message)};
}

ValueToWrite valueToWrite(const ParameterEntry& row, std::string_view shownName,
                          std::string_view value, std::optional<double> maxAgents,
                          const CodeSet& codeSet, bool hidden) {
    // The value is first converted by valueAsDescribed, and the checks after the blank test apply
    // to that converted value.
    ValueToWrite written{valueAsDescribed(row, value), std::nullopt};
    const std::string shown =
        hidden ? std::string(HIDDEN) : shownText(value, codeSet, SHOWN_VALUE_BYTES);
    // An empty value is an error with an empty span at offset 0.
    if (value.empty()) {
        written.problem = {Severity::Error, ValueFault::NotAccepted, 0, 0,
                           std::string(shownName) +
                               " is given an empty value; leave it out to keep its comment line"};
    } else if (isBlank(value.front()) || isBlank(value.back())) {
        // A blank or Tab at either end is an error spanning the whole value, since reading the
        // file trims it.
        written.problem = {Severity::Error, ValueFault::NotAccepted, 0, value.size(),
                           std::string(shownName) + " = " + shown +
                               " begins or ends with a blank or Tab, which the file would not "
                               "keep: blanks around a value are not read"};
    } else {
        written.problem =
            checkSettingValue(row, shownName, written.value, maxAgents, codeSet, hidden);
    }
    return written;
}

std::vector<std::string> closestNames(std::string_view name,
                                      std::span<const std::string_view> candidates) {
    // Same limits and tie order as closestKnownNames, over the caller's candidates in their given
    // order.
    return closestAmong(name, [&](const auto& consider) {
        for (std::string_view candidate : candidates) {
            consider(candidate);
        }
    });
}

std::string productsOfParameter(const ParameterEntry& row) {
    const Texts& texts = Texts::get();
    std::vector<std::string> products;
    // Product names in ProductTable order, joined with commas; a row that applies to no product
    // gives the empty text.
    for (int p = 0; p < PRODUCT_COUNT; ++p) {
        if (appliesToProduct(row, ProductTable[p].bit)) {
            products.push_back(texts.productNames[p]);
        }
    }
    return joined(products, ", ");
}

std::string notForProductMessage(const ParameterEntry& row, int product) {
    return std::string(row.name) + " does not apply to " + Texts::get().productNames[product] +
           "; it applies to " + productsOfParameter(row);
}

std::optional<double> maxAgentsValue(std::string_view value) {
    // The MAXAGENTS row is looked up once by name, on the first call.
    static const ParameterEntry* const row = &ParameterCatalogue[matchName("MAXAGENTS").index];
    std::string_view digits = value;
    // from_chars does not accept a leading "+", so it is dropped before parsing; "+12" gives 12.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    long number = 0;
    // Any problem from the row's check, a warning included, makes the value count as not set.
    if (checkParameterValue(*row, value) ||
        std::from_chars(digits.data(), digits.data() + digits.size(), number).ec != std::errc{}) {
        return std::nullopt;
    }
    return static_cast<double>(number);
}

}  // namespace kx7
