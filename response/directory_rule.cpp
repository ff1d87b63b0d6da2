/*
 * Decides whether a directory text is fully qualified, walking it by characters of the given code
 * set, and puts the dialog's own limits ahead of that rule. checkDirectoryText tests the length
 * and control characters first, then hands the text to isFullyQualifiedDirectory. That function
 * makes a NUL-terminated copy without trailing blanks for the C-string checks.
 */
#include "response/directory_rule.h"

#include <cstring>
#include <string>

#include "resources/first_state.h"
#include "response/dbcs.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Not allowed after the drive part.
constexpr char FORBIDDEN_CHARACTERS[] = "\"/:*|<>?";
// Pins the number of forbidden characters in the literal; the array's terminating NUL is the one
// byte not counted.
static_assert(sizeof FORBIDDEN_CHARACTERS - 1 == 8);

// Letters are the ASCII ones only, whatever the user's locale.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A component of nothing but blanks and dots names no directory.
bool isMeaningful(const char* begin, const char* end) {
    for (const char* p = begin; p != end; ++p) {
        if (*p != ' ' && *p != '.') {
            return true;
        }
    }
    return false;
}

// firstBackslash is the backslash after the drive; every component behind it must be
// meaningful, which also rules out empty ones.
bool componentsAreMeaningful(const char* firstBackslash, const CodeSet& codeSet) {
    const char* current = firstBackslash;
    for (;;) {
        const char* next = dbcsStrchr(current + 1, '\\', codeSet);
        // The last component runs to the copy's terminating NUL.
        const char* end = next ? next : current + 1 + std::strlen(current + 1);
        if (!isMeaningful(current + 1, end)) {
            return false;
        }
        if (next == nullptr) {
            return true;
        }
        current = next;
    }
}

bool isFullyQualified(const char* text, const CodeSet& codeSet) {
    while (*text == ' ') {
        ++text;
    }
    const char* p = text;
    if (!isLetter(p[0])) {
        return false;
    }
    const char drive = upperCase(p[0]);
    if (drive == 'A' || drive == 'B') {
        return false;
    }
    if (p[1] != ':' || p[2] != '\\') {
        return false;
    }
    // The bare root "C:\" is refused, and so is a backslash straight after "X:\", which would make
    // an empty first component.
    if (p[3] == '\0' || p[3] == '\\') {
        return false;
    }
    // The search starts after "X:\" so that the drive's own colon is not counted as forbidden.
    if (dbcsStrpbrk(p + 3, FORBIDDEN_CHARACTERS, codeSet) != nullptr) {
        return false;
    }
    return componentsAreMeaningful(p + 2, codeSet);
}

}  // namespace

bool isFullyQualifiedDirectory(std::string_view text, const CodeSet& codeSet) {
    if (text.find('\0') != std::string_view::npos) {
        return false;
    }
    // Trailing blanks are dropped here and leading ones in isFullyQualified; the copy also
    // supplies the NUL that the C-string walks stop at.
    std::string copy(text);
    while (!copy.empty() && copy.back() == ' ') {
        copy.pop_back();
    }
    return isFullyQualified(copy.c_str(), codeSet);
}

std::optional<DirectoryProblem> checkDirectoryText(std::string_view text, const CodeSet& codeSet) {
    if (text.size() > DIRECTORY_FIELD_LIMIT) {
        return DirectoryProblem{DirectoryFault::TooLong};
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (isControl(text[at]) && text[at] != '\t') {
            return DirectoryProblem{DirectoryFault::ControlCharacter, at};
        }
    }
    if (!isFullyQualifiedDirectory(text, codeSet)) {
        return DirectoryProblem{DirectoryFault::NotFullyQualified};
    }
    return std::nullopt;
}

}  // namespace kx7
