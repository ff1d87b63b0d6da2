#include "tool/lsp_change.h"

#include <array>
#include <charconv>
#include <cstring>

#include "text/byte_words.h"

namespace kx7 {
namespace {

constexpr std::string_view DID_CHANGE = "textDocument/didChange";
// Deeper values are left to the general reader.
constexpr int DEEPEST = 32;
// A number of more digits may not fit the reader's integers or its doubles.
constexpr std::size_t LONGEST_NUMBER = 18;

// Whether any of the 8 bytes of word is a byte that a string cannot hold as it is: a control
// character, '"', '\\' or the first byte of a character of several (checked one by one).
constexpr bool anyNotPlain(std::uint64_t word) {
    return ((word & HIGH_BITS) | bytesBelow(word, 0x20) | bytesEqual(word, '"') |
            bytesEqual(word, '\\')) != 0;
}
static_assert(!anyNotPlain(0x2020202020202020) && !anyNotPlain(0x7E7E7E7E7E7E7E7E));
static_assert(anyNotPlain(0x20202020201F2020) && anyNotPlain(0x2020222020202020) &&
              anyNotPlain(0x5C20202020202020) && anyNotPlain(0x2020202020202080));

// What the escapes of one letter stand for, by the letter; '\0' for the others.
constexpr std::array<char, 128> ESCAPES = [] {
    std::array<char, 128> escapes{};
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['/'] = '/';
    escapes['b'] = '\b';
    escapes['f'] = '\f';
    escapes['n'] = '\n';
    escapes['r'] = '\r';
    escapes['t'] = '\t';
    return escapes;
}();

constexpr bool plain(unsigned char c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// The length of the well-formed UTF-8 character at the front of bytes, or 0.
std::size_t characterLength(std::string_view bytes) {
    const auto at = [&](std::size_t i, unsigned low, unsigned high) {
        return i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= low &&
               static_cast<unsigned char>(bytes[i]) <= high;
    };
    const auto tail = [&](std::size_t i) { return at(i, 0x80, 0xBF); };
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead >= 0xC2 && lead <= 0xDF) {
        return tail(1) ? 2 : 0;
    }
    if (lead == 0xE0) {
        return at(1, 0xA0, 0xBF) && tail(2) ? 3 : 0;
    }
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        return tail(1) && tail(2) ? 3 : 0;
    }
    if (lead == 0xED) {
        return at(1, 0x80, 0x9F) && tail(2) ? 3 : 0;  // no surrogates
    }
    if (lead == 0xF0) {
        return at(1, 0x90, 0xBF) && tail(2) && tail(3) ? 4 : 0;
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return tail(1) && tail(2) && tail(3) ? 4 : 0;
    }
    if (lead == 0xF4) {
        return at(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

// Writes a code point's UTF-8 bytes; returns the place after them.
char* writeUtf8(char* to, std::uint32_t code) {
    if (code < 0x80) {
        *to++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *to++ = static_cast<char>(0xC0 | (code >> 6));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *to++ = static_cast<char>(0xE0 | (code >> 12));
        *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *to++ = static_cast<char>(0xF0 | (code >> 18));
        *to++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return to;
}

// Reads values from the front of a body; every function returns false for what it does not
// read (and the caller gives up).
class Reader {
  public:
    explicit Reader(std::string_view body) : body_(body) {}

    bool atEnd() {
        skipBlanks();
        return at_ == body_.size();
    }

    char peek() {
        skipBlanks();
        return at_ < body_.size() ? body_[at_] : '\0';
    }

    bool take(char c) {
        if (peek() != c) {
            return false;
        }
        ++at_;
        return true;
    }

    // The members of an object, each key given to onMember, which reads its value.
    template <typename OnMember>
    bool members(OnMember&& onMember) {
        if (!take('{')) {
            return false;
        }
        if (take('}')) {
            return true;
        }
        do {
            std::string_view key;
            if (!rawKey(key) || !take(':') || !onMember(key)) {
                return false;
            }
        } while (take(','));
        return take('}');
    }

    template <typename OnItem>
    bool items(OnItem&& onItem) {
        if (!take('[')) {
            return false;
        }
        if (take(']')) {
            return true;
        }
        do {
            if (!onItem()) {
                return false;
            }
        } while (take(','));
        return take(']');
    }

    // A string's value, its escapes decoded.
    bool string(std::string& out) {
        if (!take('"')) {
            return false;
        }
        const char* const data = body_.data();
        const std::size_t kept = out.size();
        // The closing quote is the first that no odd run of backslashes escapes: the value
        // is at most as long as the bytes up to it.
        std::size_t end = at_;
        for (;;) {
            const auto* quote =
                static_cast<const char*>(std::memchr(data + end, '"', body_.size() - end));
            if (quote == nullptr) {
                return false;
            }
            end = static_cast<std::size_t>(quote - data);
            std::size_t backslashes = 0;
            while (end - backslashes > at_ && data[end - 1 - backslashes] == '\\') {
                ++backslashes;
            }
            if (backslashes % 2 == 0) {
                // No escape is shorter than what it stands for.
                out.resize(out.size() + (end - at_));
                break;
            }
            ++end;
        }
        char* to = out.data() + kept;
        // Most texts are ASCII, where only the escapes need a look. One pass, a word at a
        // time, tells whether the text is and whether it holds a control character.
        std::uint64_t high = 0;
        std::uint64_t below20 = 0;
        std::size_t i = at_;
        for (; i + 8 <= end; i += 8) {
            const std::uint64_t word = loadWord(data + i);
            high |= word;
            below20 |= bytesBelow(word, 0x20);
        }
        for (; i < end; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            high |= c;
            below20 |= c < 0x20 ? HIGH_BITS : 0;
        }
        const bool control = (below20 & HIGH_BITS) != 0;
        if (control) {
            return false;
        }
        if ((high & HIGH_BITS) == 0) {
            if (!asciiString(to, end)) {
                return false;
            }
            out.resize(static_cast<std::size_t>(to - out.data()));
            return true;
        }
        for (;;) {
            std::size_t run = at_;
            while (run + 8 <= body_.size() && !anyNotPlain(loadWord(data + run))) {
                run += 8;
            }
            while (run < body_.size() && plain(static_cast<unsigned char>(data[run]))) {
                ++run;
            }
            std::memcpy(to, data + at_, run - at_);
            to += run - at_;
            at_ = run;
            if (at_ == body_.size()) {
                return false;
            }
            const auto c = static_cast<unsigned char>(data[at_]);
            if (c == '"') {
                ++at_;
                out.resize(static_cast<std::size_t>(to - out.data()));
                return true;
            }
            if (c == '\\') {
                if (!escape(to)) {
                    return false;
                }
            } else if (c < 0x20) {
                return false;
            } else {
                const std::size_t length = characterLength(body_.substr(at_));
                if (length == 0) {
                    return false;
                }
                std::memcpy(to, data + at_, length);
                to += length;
                at_ += length;
            }
        }
    }

    // A whole number of at most LONGEST_NUMBER digits, without a sign.
    bool count(std::size_t& out) {
        skipBlanks();
        return digits(out);
    }

    bool wholeNumber(std::int64_t& out) {
        skipBlanks();
        const bool negative = at_ < body_.size() && body_[at_] == '-';
        at_ += negative ? 1 : 0;
        std::size_t magnitude = 0;
        if (!digits(magnitude)) {
            return false;
        }
        out =
            negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        return true;
    }

  private:
    // The rest of a string of ASCII without control characters, up to its closing quote at
    // end, eight bytes at a time: a '"' before end is one that a backslash escapes. No escape
    // is shorter than what it stands for, so a word written whole stays inside what the
    // value may take.
    bool asciiString(char*& out, std::size_t end) {
        // Locals, not members: the bytes written might otherwise be any of them.
        const char* const data = body_.data();
        std::size_t at = at_;
        char* to = out;
        while (at < end) {
            if (end - at >= 8) {
                const std::uint64_t word = loadWord(data + at);
                std::memcpy(to, &word, 8);
                const std::uint64_t marks = bytesEqual(word, '\\');
                if (marks == 0) {
                    to += 8;
                    at += 8;
                    continue;
                }
                const std::size_t plainBytes = firstMarked(marks);
                to += plainBytes;
                at += plainBytes;
            } else {
                while (at < end && data[at] != '\\') {
                    *to++ = data[at++];
                }
                if (at == end) {
                    break;
                }
            }
            // A backslash, which the bytes before the closing quote hold the rest of; most
            // often a CR LF line end.
            if (end - at >= 4 && std::memcmp(data + at, "\\r\\n", 4) == 0) {
                std::memcpy(to, "\r\n", 2);
                to += 2;
                at += 4;
                continue;
            }
            const auto escaped = static_cast<unsigned char>(data[at + 1]);
            if (const char c = escaped < ESCAPES.size() ? ESCAPES[escaped] : '\0'; c != '\0') {
                *to++ = c;
                at += 2;
                continue;
            }
            at_ = at;
            if (!escape(to)) {
                return false;
            }
            at = at_;
        }
        at_ = end + 1;  // after the closing quote
        out = to;
        return true;
    }

    bool digits(std::size_t& out) {
        const std::size_t first = at_;
        while (at_ < body_.size() && body_[at_] >= '0' && body_[at_] <= '9') {
            ++at_;
        }
        const std::size_t digits = at_ - first;
        if (digits == 0 || digits > LONGEST_NUMBER || (digits > 1 && body_[first] == '0') ||
            endsNumberBadly()) {
            return false;
        }
        std::from_chars(body_.data() + first, body_.data() + at_, out);
        return true;
    }

  public:
    bool skipValue(int depth = 0) {
        if (depth > DEEPEST) {
            return false;
        }
        switch (peek()) {
            case '{':
                return members([&](std::string_view) { return skipValue(depth + 1); });
            case '[':
                return items([&] { return skipValue(depth + 1); });
            case '"': {
                std::string ignored;
                return string(ignored);
            }
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return skipNumber();
        }
    }

    bool literal(std::string_view word) {
        skipBlanks();
        if (body_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

  private:
    void skipBlanks() {
        while (at_ < body_.size() && (body_[at_] == ' ' || body_[at_] == '\t' ||
                                      body_[at_] == '\n' || body_[at_] == '\r')) {
            ++at_;
        }
    }

    // A key as it is written: one with an escape is left to the general reader, which may
    // read it as one of the keys read here.
    bool rawKey(std::string_view& key) {
        const bool quoted = peek() == '"';  // after the blanks before the key
        const std::size_t first = at_ + (quoted ? 1 : 0);
        std::string decoded;
        if (!string(decoded)) {
            return false;
        }
        key = body_.substr(first, at_ - 1 - first);
        return key == decoded;
    }

    bool hex(std::uint32_t& out) {
        if (body_.size() - at_ < 4) {
            return false;
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = body_[at_++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return false;
            }
            out = out * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    bool escape(char*& to) {
        ++at_;  // the backslash
        if (at_ == body_.size()) {
            return false;
        }
        const char c = body_[at_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                *to++ = c;
                return true;
            case 'b':
                *to++ = '\b';
                return true;
            case 'f':
                *to++ = '\f';
                return true;
            case 'n':
                *to++ = '\n';
                return true;
            case 'r':
                *to++ = '\r';
                return true;
            case 't':
                *to++ = '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        std::uint32_t code = 0;
        if (!hex(code) || (code >= 0xDC00 && code <= 0xDFFF)) {
            return false;  // a low surrogate alone
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (body_.substr(at_, 2) != "\\u") {
                return false;
            }
            at_ += 2;
            if (!hex(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        to = writeUtf8(to, code);
        return true;
    }

    // A number is followed by what may follow a value, never by more of a number.
    bool endsNumberBadly() const {
        return at_ < body_.size() && (body_[at_] == '.' || body_[at_] == 'e' || body_[at_] == 'E' ||
                                      (body_[at_] >= '0' && body_[at_] <= '9'));
    }

    // Any number but one with an exponent (which may be too large for a double) or one too
    // long to be sure of.
    bool skipNumber() {
        skipBlanks();
        const std::size_t first = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < body_.size() && body_[at_] >= '0' && body_[at_] <= '9') {
                ++at_;
            }
            return at_ - from;
        };
        if (at_ < body_.size() && body_[at_] == '-') {
            ++at_;
        }
        const std::size_t integral = at_;
        const std::size_t whole = digits();
        if (whole == 0 || (whole > 1 && body_[integral] == '0')) {
            return false;
        }
        if (at_ < body_.size() && body_[at_] == '.') {
            ++at_;
            if (digits() == 0) {
                return false;
            }
        }
        return !endsNumberBadly() && at_ - first <= LONGEST_NUMBER;
    }

    std::string_view body_;
    std::size_t at_ = 0;
};

// The keys of an object read so far: one given twice is left to the general reader, which
// knows which of the two counts. A key that is not read may come any number of times.
class OnceEach {
  public:
    bool first(std::size_t key) {
        const unsigned bit = 1u << key;
        if ((seen_ & bit) != 0) {
            return false;
        }
        seen_ |= bit;
        return true;
    }
    bool has(std::size_t key) const { return (seen_ & (1u << key)) != 0; }

  private:
    unsigned seen_ = 0;
};

bool readPosition(Reader& reader, TextPosition& position) {
    enum { LINE, CHARACTER };
    OnceEach seen;
    return reader.members([&](std::string_view key) {
        if (key == "line") {
            return seen.first(LINE) && reader.count(position.line);
        }
        if (key == "character") {
            return seen.first(CHARACTER) && reader.count(position.character);
        }
        return reader.skipValue();
    }) && seen.has(LINE) &&
           seen.has(CHARACTER);
}

bool readChange(Reader& reader, TextChange& change) {
    enum { RANGE, TEXT };
    OnceEach seen;
    return reader.members([&](std::string_view key) {
        if (key == "text") {
            return seen.first(TEXT) && reader.string(change.text);
        }
        if (key == "range") {
            enum { START, END };
            OnceEach ends;
            TextRange range{};
            const bool read = seen.first(RANGE) && reader.members([&](std::string_view end) {
                if (end == "start") {
                    return ends.first(START) && readPosition(reader, range.start);
                }
                if (end == "end") {
                    return ends.first(END) && readPosition(reader, range.end);
                }
                return reader.skipValue();
            });
            change.range = range;
            return read && ends.has(START) && ends.has(END);
        }
        return reader.skipValue();
    }) && seen.has(TEXT);
}

bool readParams(Reader& reader, DocumentChanges& changes) {
    enum { DOCUMENT, CHANGES };
    OnceEach seen;
    return reader.members([&](std::string_view key) {
        if (key == "textDocument") {
            enum { URI, VERSION };
            OnceEach parts;
            return seen.first(DOCUMENT) && reader.members([&](std::string_view part) {
                if (part == "uri") {
                    return parts.first(URI) && reader.string(changes.uri);
                }
                if (part == "version") {
                    if (!parts.first(VERSION)) {
                        return false;
                    }
                    if (reader.literal("null")) {
                        return true;
                    }
                    std::int64_t version = 0;
                    changes.version = version;
                    return reader.wholeNumber(*changes.version);
                }
                return reader.skipValue();
            }) && parts.has(URI);
        }
        if (key == "contentChanges") {
            return seen.first(CHANGES) &&
                   reader.items([&] { return readChange(reader, changes.changes.emplace_back()); });
        }
        return reader.skipValue();
    }) && seen.has(DOCUMENT) &&
           seen.has(CHANGES);
}

}  // namespace

std::optional<DocumentChanges> readDidChange(std::string_view body) {
    enum { METHOD, PARAMS };
    Reader reader(body);
    OnceEach seen;
    DocumentChanges changes;
    const bool read = reader.members([&](std::string_view key) {
        if (key == "method") {
            std::string method;
            return seen.first(METHOD) && reader.string(method) && method == DID_CHANGE;
        }
        if (key == "params") {
            return seen.first(PARAMS) && readParams(reader, changes);
        }
        // A request has an id, and the general reader answers it.
        return key != "id" && reader.skipValue();
    });
    if (!read || !reader.atEnd() || !seen.has(METHOD) || !seen.has(PARAMS)) {
        return std::nullopt;
    }
    return changes;
}

}  // namespace kx7
