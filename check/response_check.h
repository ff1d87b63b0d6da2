#pragma once

// Checking a hand-edited response file against the catalogue that wrote it: keyword lines,
// settings and their values, line ends, and the protection of a file that holds a password.
// Bytes in, findings out: no file, no terminal, no command line. The file is read through
// the reader of response/ (readResponseDocument), as every command that reads one does.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/parameters.h"
#include "catalogue/value_check.h"
#include "check/rules.h"
#include "response/code_set.h"
#include "response/directory_rule.h"

namespace kx7 {

struct Finding {
    std::size_t line;    // from 1
    std::size_t column;  // from 1, in bytes; one past the line's last byte for what is missing
    // One past the last byte of the name or value it is about, on the same line; the column
    // itself where it is about a place (what is missing there) rather than a text.
    std::size_t endColumn;
    Rule rule;
    Severity severity;      // the rule's
    std::string parameter;  // the keyword or parameter it is about; empty for the file itself
    std::string message;

    bool operator==(const Finding&) const = default;
};

// Every finding of the file, ordered by line and column. displayName is how messages name
// the file; mode is its permission bits when it is a file of its own (none for a pipe or
// standard input), for the warning about a password that others may read. Texts are walked,
// counted and quoted by the characters of the code set.
std::vector<Finding> checkResponseFile(std::string_view bytes, const CodeSet& codeSet,
                                       std::string_view displayName,
                                       std::optional<std::uint32_t> mode);

// Whether a line of a response file, or a name or setting given elsewhere, may be meant to set
// the password, so that nothing after its name may be shown: its first word, after blanks and
// a comment mark, is the secret parameter's name in any letter case or at one edit from it.
bool maySetSecret(std::string_view lineText);

// What is wrong with a directory text that breaks the limits of the dialog's field, as a
// predicate ("is 404 bytes long; ...", "holds the control character 0x01, ..."), for the
// FILE line here and for generate's directory alike. Not for DirectoryFault::NotFullyQualified,
// which each words with message 512.
std::string directoryFieldPredicate(const DirectoryProblem& problem, std::string_view text);

// The parameter whose value no message shows, and what a message shows in its place.
inline constexpr std::string_view SECRET_PARAMETER = "VEXO_PASSWORD";
inline constexpr std::string_view HIDDEN = "(hidden)";

// What is wrong with a value set for the row, as check reports it on the setting's line, for
// check and for generate alike, so that the two cannot disagree: a message that starts
// "NAME = value" (name as shownName gives it; the value and any part of it as HIDDEN when
// hidden), the fault, and the offset and length of the part it is about inside the value. maxAgents
// is the MAXAGENTS set beside it, when its row accepts it (maxAgentsValue); the rows it bounds are
// bounded by the catalogue's largest otherwise, and the message does not say which counted.
// Texts are counted and quoted in the characters of the code set.
struct SettingProblem {
    Severity severity;
    ValueFault fault;
    std::size_t offset;
    std::size_t length;
    std::string message;
};
std::optional<SettingProblem> checkSettingValue(const ParameterEntry& row,
                                                std::string_view shownName, std::string_view value,
                                                std::optional<double> maxAgents,
                                                const CodeSet& codeSet, bool hidden);

// The value that a setting of the row is written with, where the tool makes the file: the
// value with its words as the description spells them (valueAsDescribed). Refused, with the
// message of checkSettingValue, when check would report anything on its line, a warning too,
// so that the file passes check --strict; and, as an error, when it is empty or begins or
// ends with a blank or Tab, which the file would not give back (blanks around a value are not
// read).
struct ValueToWrite {
    std::string value;
    std::optional<SettingProblem> problem;
};
ValueToWrite valueToWrite(const ParameterEntry& row, std::string_view shownName,
                          std::string_view value, std::optional<double> maxAgents,
                          const CodeSet& codeSet, bool hidden);

// The closest of the candidates to a name that is none of them, when one is close enough to be
// a slip (letter case aside, one edit in names of up to 4 characters, two up to 8, else
// three): at most three, in the candidates' order.
std::vector<std::string> closestNames(std::string_view name,
                                      std::span<const std::string_view> candidates);

// The products the row applies to, as the product list names them: "++HubProd++, ...".
std::string productsOfParameter(const ParameterEntry& row);

// "NAME does not apply to PRODUCT; it applies to ...", for a row that does not apply to the
// product (its row in ProductTable).
std::string notForProductMessage(const ParameterEntry& row, int product);

// The number that a MAXAGENTS setting of this value bounds other rows with, when its row
// accepts it; none otherwise.
std::optional<double> maxAgentsValue(std::string_view value);

}  // namespace kx7
