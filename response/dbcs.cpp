/*
 * Finds single characters, or members of a set, in NUL-terminated text while stepping over each
 * double-byte character whole, so a trail byte is never taken for a character of its own.
 */
#include "response/dbcs.h"

namespace kx7 {
namespace {

// A lead byte just before the terminating NUL ends the text: nothing past the NUL is read.
const char* afterCharacter(const char* position, int length) {
    return length == 2 && position[1] == '\0' ? position + 1 : position + length;
}

bool sameCharacter(const char* a, int lengthA, const char* b, int lengthB) {
    return lengthA == lengthB && a[0] == b[0] && (lengthA == 1 || a[1] == b[1]);
}

}  // namespace

int dbcsCharLength(const char* position, const CodeSet& codeSet) {
    const auto byte = static_cast<unsigned char>(*position);
    if (byte == 0) {
        return 0;
    }
    return codeSet.isLeadByte(byte) ? 2 : 1;
}

const char* dbcsStrchr(const char* text, char character, const CodeSet& codeSet) {
    if (text == nullptr) {
        return nullptr;
    }
    for (const char* p = text; *p != '\0';) {
        const int length = dbcsCharLength(p, codeSet);
        // Only a one-byte character can match, so a trail byte equal to character, such as 0x5C
        // after a lead byte, is stepped over.
        if (length == 1 && *p == character) {
            return p;
        }
        p = afterCharacter(p, length);
    }
    return nullptr;
}

const char* dbcsStrpbrk(const char* text, const char* set, const CodeSet& codeSet) {
    if (text == nullptr || set == nullptr) {
        return nullptr;
    }
    for (const char* p = text; *p != '\0';) {
        const int length = dbcsCharLength(p, codeSet);
        // The set is walked in the same code set, so a double-byte character in it matches only
        // the same two bytes; an empty set finds nothing.
        for (const char* s = set; *s != '\0';) {
            const int setLength = dbcsCharLength(s, codeSet);
            if (sameCharacter(p, length, s, setLength)) {
                return p;
            }
            s = afterCharacter(s, setLength);
        }
        p = afterCharacter(p, length);
    }
    return nullptr;
}

}  // namespace kx7
