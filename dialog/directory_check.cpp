#include "dialog/directory_check.h"

#include <cstring>
#include <string>

#include "dialog/dbcs.h"
#include "dialog/message_presenter.h"
#include "resources/text_resources.h"

namespace kx7 {
namespace {

// Not allowed after the drive part.
constexpr char FORBIDDEN_CHARACTERS[] = "\"/:*|<>?";
static_assert(sizeof FORBIDDEN_CHARACTERS - 1 == 8);

// Letters are the ASCII ones only, whatever the user's locale.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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
bool componentsAreMeaningful(const char* firstBackslash) {
    const char* current = firstBackslash;
    for (;;) {
        const char* next = dbcsStrchr(current + 1, '\\');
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

bool isFullyQualified(const char* text) {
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
    if (p[3] == '\0' || p[3] == '\\') {
        return false;
    }
    if (dbcsStrpbrk(p + 3, FORBIDDEN_CHARACTERS) != nullptr) {
        return false;
    }
    return componentsAreMeaningful(p + 2);
}

}  // namespace

int checkFileDirectory(DialogWindow& dialog) {
    // The field's text as a NUL-terminated buffer would hold it.
    std::string copy = dialog.queryText(EF_FILE_DIRECTORY, PATH_BUFFER);
    copy.resize(std::strlen(copy.c_str()));
    while (!copy.empty() && copy.back() == ' ') {
        copy.pop_back();
    }
    if (isFullyQualified(copy.c_str())) {
        return DIRECTORY_ACCEPTED;
    }
    showMessage(dialog.desktop(), HWND_DESKTOP, MSG_BAD_DIRECTORY, ERROR_STYLE, false);
    dialog.setFocus(EF_FILE_DIRECTORY);
    return DIRECTORY_REJECTED;
}

}  // namespace kx7
