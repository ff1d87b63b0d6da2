#include "check/secret_line.h"

#include <algorithm>
#include <cstddef>

#include "response/response_format.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Whether a and b, letter case aside, are at most one edit apart: one character put in,
// left out, changed, or two neighbours swapped.
bool withinOneEdit(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) {
        std::swap(a, b);
    }
    if (b.size() - a.size() > 1) {
        return false;
    }
    std::size_t i = 0;
    while (i < a.size() && upperCase(a[i]) == upperCase(b[i])) {
        ++i;
    }
    const auto sameFrom = [](std::string_view x, std::size_t at, std::string_view y,
                             std::size_t from) {
        return equalIgnoringCase(x.substr(std::min(at, x.size())),
                                 y.substr(std::min(from, y.size())));
    };
    if (a.size() < b.size()) {
        return sameFrom(a, i, b, i + 1);
    }
    if (i == a.size() || sameFrom(a, i + 1, b, i + 1)) {
        return true;
    }
    return i + 1 < a.size() && upperCase(a[i]) == upperCase(b[i + 1]) &&
           upperCase(a[i + 1]) == upperCase(b[i]) && sameFrom(a, i + 2, b, i + 2);
}

// Whether text starts with the secret parameter's name or a text at one edit from it.
bool startsLikeSecret(std::string_view text) {
    // One edit moves the name's first letter by one place at most.
    const auto startsIt = [&](std::size_t at) {
        return at < text.size() && (upperCase(text[at]) == SECRET_PARAMETER[0] ||
                                    upperCase(text[at]) == SECRET_PARAMETER[1]);
    };
    if (!startsIt(0) && !startsIt(1)) {
        return false;
    }
    for (std::size_t length = SECRET_PARAMETER.size() - 1;
         length <= SECRET_PARAMETER.size() + 1 && length <= text.size(); ++length) {
        if (withinOneEdit(text.substr(0, length), SECRET_PARAMETER)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool maySetSecret(std::string_view lineText) {
    lineText = trimmed(lineText);
    if (lineText.starts_with(COMMENT_MARK)) {
        lineText = trimmed(lineText.substr(1));
    }
    return startsLikeSecret(lineText);
}

}  // namespace kx7
