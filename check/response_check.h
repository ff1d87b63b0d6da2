#pragma once

// Checking a hand-edited response file against the catalogue that wrote it: keyword lines,
// settings and their values, line ends, and the protection of a file that holds a password.
// Bytes in, findings out: no file, no terminal, no command line. The file is read through
// the reader of response/ (readResponseDocument), as every command that reads one does.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether a line of a response file may be meant to set the password, so that nothing
// after its name may be shown: its first word, after blanks and a comment mark, is the secret
// parameter's name in any letter case or at one edit from it.
bool maySetSecret(std::string_view lineText);

// What is wrong with a directory text that breaks the limits of the dialog's field, as a
// predicate ("is 404 bytes long; ...", "holds the control character 0x01, ..."), for the
// FILE line here and for generate's directory alike. Not for DirectoryFault::NotFullyQualified,
// which each words with message 512.
std::string directoryFieldPredicate(const DirectoryProblem& problem, std::string_view text);

}  // namespace kx7
