#pragma once

// Walking NUL-terminated byte texts one character at a time, where a lead byte of the code
// set starts a two-byte character.

#include "response/code_set.h"

namespace kx7 {

// The length of the character at position: 0 at the terminating NUL, 2 at a lead byte (the
// byte after it is not looked at), 1 otherwise.
int dbcsCharLength(const char* position, const CodeSet& codeSet);

// The first one-byte character equal to character; nullptr when there is none or text is
// nullptr. The second byte of a double-byte character is never compared.
const char* dbcsStrchr(const char* text, char character, const CodeSet& codeSet);

// The first character of text that equals a character of set (same length, same bytes);
// nullptr when there is none, or when either text is nullptr or empty.
//
// Both walks end at the terminating NUL even when a lead byte stands just before it: the
// lead byte then forms a character of its own and nothing past the NUL is read.
const char* dbcsStrpbrk(const char* text, const char* set, const CodeSet& codeSet);

}  // namespace kx7
