#pragma once

// A response file read back: bytes in, a document out. Every byte of the input lies in
// exactly one line, in its text or its line end, in order, so that writing the lines back
// gives the input byte for byte, whatever it holds. For the keyword lines, the settings and
// the parameters' comment lines the document has the spans of the name and the value; for
// the first line, the header. The reader judges nothing: what is wrong is the checker's to
// say, and what a line would become is the caller's.
//
// No code set is needed: the bytes that shape a line (CR, LF, blank, tab, "*", "=") are below
// 0x40, and no double-byte character set this program knows has a second byte there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx7 {

// A range of bytes of the document's input.
struct Span {
    std::size_t offset = 0;
    std::size_t length = 0;

    constexpr std::size_t end() const { return offset + length; }
    bool operator==(const Span&) const = default;
};

enum class LineEnd : std::uint8_t { CrLf, Lf, Cr, None };

// The bytes of the line end.
std::string_view lineEndBytes(LineEnd end);

enum class LineKind : std::uint8_t {
    Empty,             // nothing, or blanks only
    Header,            // the first line when it starts with the comment mark and is no
                       // parameter's line: "* " and the product's text
    Comment,           // any other line whose first character but blanks is the comment mark
    ParameterComment,  // the comment mark, then NAME = text, for a parameter of the catalogue
    Keyword,           // NAME = value, for a name of the format's keyword table
    Setting,           // NAME = value, for any other name, known or not
    Unreadable,        // neither a comment nor NAME = value: no "=", or no name before it
};

enum class NameKind : std::uint8_t { None, Keyword, Parameter, Alias };

// What a name of a line names: a keyword (an index into KEYWORDS) or a parameter (an index
// into ParameterCatalogue) by its name or its alias, exactly or in other letters.
struct NameMatch {
    NameKind kind = NameKind::None;
    bool otherCase = false;
    std::uint16_t index = 0;

    bool operator==(const NameMatch&) const = default;
};

struct DocumentLine {
    Span text;  // the line without its end; on the first line, with a byte-order mark
    LineEnd end = LineEnd::None;
    LineKind kind = LineKind::Empty;
    // Keyword, Setting, ParameterComment: the name, without the blanks around it.
    // Unreadable: its first word, up to a blank.
    Span name;
    // Keyword, Setting, ParameterComment: the value (the description on a comment line),
    // without the blanks around it; it starts after the blanks that follow the "=", and
    // when it is empty it stands there. Header: the text after the comment mark, without the
    // blanks around it.
    Span value;
    NameMatch match;  // of the name, where there is one

    bool operator==(const DocumentLine&) const = default;
};

enum class Encoding : std::uint8_t {
    Bytes,              // the code set's bytes, as the dialog writes them
    Utf16LittleEndian,  // with or without its byte-order mark
    Utf16BigEndian,
};

struct ResponseDocument {
    std::string_view bytes;  // the input, which the document does not own
    Encoding encoding = Encoding::Bytes;
    bool byteOrderMark = false;  // EF BB BF, at the start of the first line's text
    std::vector<DocumentLine> lines;

    std::string_view text(Span span) const { return bytes.substr(span.offset, span.length); }
    // The column, from 1 in bytes, of an offset on the line.
    std::size_t column(const DocumentLine& line, std::size_t offset) const {
        return offset - line.text.offset + 1;
    }
};

inline constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The document of bytes, which must outlive it. An empty input has no line.
ResponseDocument readResponseDocument(std::string_view bytes);

// The document of bytes after an edit inside one line, from the document of the bytes
// before it: bytes[from, from + inserted) took the place of removed bytes at from, and
// neither held a line end. Only that line is read again, and the lines after it moved, so
// that the document is the one readResponseDocument(bytes) gives. False, with the document
// as it was, for an edit that changes the lines (a CR and an LF that meet as one line end,
// bytes after the last line's end, a last line without an end left empty) and for an edit of the
// first line (its byte-order mark and header are read by what comes after them): those are read
// again in full.
bool editResponseDocument(ResponseDocument& document, std::string_view bytes, std::size_t from,
                          std::size_t removed, std::size_t inserted);

// The document's lines, their texts and ends in order: the bytes it was read from.
std::string writeResponseDocument(const ResponseDocument& document);

// Every name is at most this long, so a longer text is none of them.
inline constexpr std::size_t LONGEST_NAME = 32;

// The keyword or parameter that name names, as written or in other letters; NameKind::None
// when it names none.
NameMatch matchName(std::string_view name);

// The name as the format and the catalogue spell it; empty for NameKind::None.
std::string_view canonicalName(const NameMatch& match);

}  // namespace kx7
