#include "response/response_document.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "catalogue/parameters.h"
#include "response/response_format.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

constexpr std::size_t PARAMETER_ROWS = ParameterCatalogue.size() - 1;

struct IndexedName {
    std::string_view name;
    NameKind kind;
    std::uint16_t index;
};

constexpr std::size_t NAME_COUNT = [] {
    std::size_t count = KEYWORDS.size() + PARAMETER_ROWS;
    for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
        count += ParameterCatalogue[i].aliasName != nullptr ? 1 : 0;
    }
    return count;
}();

// Every name a line may start with, sorted so that a name given twice stands out.
constexpr std::array<IndexedName, NAME_COUNT> NAME_INDEX = [] {
    std::array<IndexedName, NAME_COUNT> names{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < KEYWORDS.size(); ++i) {
        names[at++] = {KEYWORDS[i].name, NameKind::Keyword, static_cast<std::uint16_t>(i)};
    }
    for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
        const ParameterEntry& row = ParameterCatalogue[i];
        names[at++] = {row.name, NameKind::Parameter, static_cast<std::uint16_t>(i)};
        if (row.aliasName != nullptr) {
            names[at++] = {row.aliasName, NameKind::Alias, static_cast<std::uint16_t>(i)};
        }
    }
    std::sort(names.begin(), names.end(),
              [](const IndexedName& a, const IndexedName& b) { return a.name < b.name; });
    return names;
}();

static_assert(std::all_of(NAME_INDEX.begin(), NAME_INDEX.end(),
                          [](const IndexedName& entry) {
                              return !entry.name.empty() && entry.name.size() <= LONGEST_NAME;
                          }),
              "LONGEST_NAME bounds every name");
static_assert(std::adjacent_find(NAME_INDEX.begin(), NAME_INDEX.end(),
                                 [](const IndexedName& a, const IndexedName& b) {
                                     return a.name == b.name;
                                 }) == NAME_INDEX.end(),
              "no name is given twice");

// The parameters' names in catalogue order, their lengths known.
constexpr std::array<std::string_view, PARAMETER_ROWS> PARAMETER_NAMES = [] {
    std::array<std::string_view, PARAMETER_ROWS> names{};
    for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
        names[i] = ParameterCatalogue[i].name;
    }
    return names;
}();

// A byte-for-byte comparison of short texts, without a call to the C library.
constexpr bool sameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

constexpr std::uint32_t nameHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// An open-addressed hash table of the names, for the lookup of every line's name: each slot
// holds one more than a name's place in NAME_INDEX, 0 when it is empty.
constexpr std::size_t NAME_SLOTS = 512;
static_assert((NAME_SLOTS & (NAME_SLOTS - 1)) == 0 && NAME_SLOTS > 2 * NAME_COUNT);
constexpr std::size_t slotOf(std::string_view name) {
    return nameHash(name) & (NAME_SLOTS - 1);
}

constexpr std::array<std::uint16_t, NAME_SLOTS> NAME_TABLE = [] {
    std::array<std::uint16_t, NAME_SLOTS> table{};
    for (std::size_t i = 0; i < NAME_COUNT; ++i) {
        std::size_t slot = slotOf(NAME_INDEX[i].name);
        while (table[slot] != 0) {
            slot = (slot + 1) & (NAME_SLOTS - 1);
        }
        table[slot] = static_cast<std::uint16_t>(i + 1);
    }
    return table;
}();

// Every name is found within a few slots of its own.
constexpr bool namesNearTheirSlots() {
    for (const IndexedName& entry : NAME_INDEX) {
        std::size_t slot = slotOf(entry.name);
        for (std::size_t probe = 0; NAME_INDEX[NAME_TABLE[slot] - 1].name != entry.name; ++probe) {
            if (probe == 3) {
                return false;
            }
            slot = (slot + 1) & (NAME_SLOTS - 1);
        }
    }
    return true;
}
static_assert(namesNearTheirSlots());

const IndexedName* findName(std::string_view name) {
    for (std::size_t slot = slotOf(name);; slot = (slot + 1) & (NAME_SLOTS - 1)) {
        const std::uint16_t entry = NAME_TABLE[slot];
        if (entry == 0) {
            return nullptr;
        }
        if (sameBytes(NAME_INDEX[entry - 1].name, name)) {
            return &NAME_INDEX[entry - 1];
        }
    }
}

// The span of text inside [begin, end) of the input without the blanks at both ends.
Span trimmedSpan(std::string_view bytes, std::size_t begin, std::size_t end) {
    while (begin < end && isBlank(bytes[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(bytes[end - 1])) {
        --end;
    }
    return {begin, end - begin};
}

std::size_t skipBlanks(std::string_view bytes, std::size_t at, std::size_t end) {
    while (at < end && isBlank(bytes[at])) {
        ++at;
    }
    return at;
}

// UTF-16 as the byte-order mark says, or as the zero bytes of mostly ASCII text in it show:
// most characters of a response file are ASCII, so one byte of each pair is zero. No byte
// of a response file in any 8-bit or double-byte code set is zero.
Encoding encodingOf(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        return Encoding::Utf16LittleEndian;
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Encoding::Utf16BigEndian;
    }
    // A file read as bytes starts with a comment mark or a name, never with a zero byte.
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 512) / 2;
    if (pairs < 2 || (bytes[0] != '\0' && bytes[1] != '\0')) {
        return Encoding::Bytes;
    }
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == '\0' ? 1 : 0;
        oddZeros += bytes[2 * i + 1] == '\0' ? 1 : 0;
    }
    if (oddZeros * 4 >= pairs * 3 && evenZeros * 4 < pairs) {
        return Encoding::Utf16LittleEndian;
    }
    if (evenZeros * 4 >= pairs * 3 && oddZeros * 4 < pairs) {
        return Encoding::Utf16BigEndian;
    }
    return Encoding::Bytes;
}

class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    ResponseDocument read() {
        ResponseDocument document;
        document.bytes = bytes_;
        document.encoding = encodingOf(bytes_);
        document.byteOrderMark = bytes_.starts_with(UTF8_BYTE_ORDER_MARK);
        // A response file's lines are some thirty bytes long.
        document.lines.reserve(bytes_.size() / 24 + 1);
        for (std::size_t at = 0; at < bytes_.size();) {
            DocumentLine& line = document.lines.emplace_back();
            at = split(at, line);
            const std::size_t start = document.lines.size() == 1 && document.byteOrderMark
                                          ? UTF8_BYTE_ORDER_MARK.size()
                                          : 0;
            classify(line, line.text.offset + start, document.lines.size() == 1);
        }
        return document;
    }

    // The line read again after an edit of its text.
    void reclassify(DocumentLine& line, bool first) {
        const std::size_t start =
            first && bytes_.starts_with(UTF8_BYTE_ORDER_MARK) ? UTF8_BYTE_ORDER_MARK.size() : 0;
        line.kind = LineKind::Empty;
        line.name = line.value = {};
        line.match = {};
        classify(line, line.text.offset + start, first);
    }

    // A line whose text moved by the bytes that an edit before it added (or, wrapping round,
    // removed): the spans that classify gives a place, which those it leaves empty have not.
    static void move(DocumentLine& line, std::size_t added) {
        line.text.offset += added;
        switch (line.kind) {
            case LineKind::Keyword:
            case LineKind::Setting:
            case LineKind::ParameterComment:
                line.name.offset += added;
                line.value.offset += added;
                break;
            case LineKind::Unreadable:
                line.name.offset += added;
                break;
            case LineKind::Header:
                line.value.offset += added;
                break;
            case LineKind::Empty:
            case LineKind::Comment:
                break;
        }
    }

  private:
    // The line that starts at `at`, ended by the first LF or CR (with the LF after it); the
    // offset after its end.
    std::size_t split(std::size_t at, DocumentLine& line) const {
        const char* start = bytes_.data() + at;
        const std::size_t rest = bytes_.size() - at;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', rest));
        const std::size_t untilLf = lf != nullptr ? static_cast<std::size_t>(lf - start) : rest;
        const auto* cr = static_cast<const char*>(std::memchr(start, '\r', untilLf));
        if (cr != nullptr) {
            const auto length = static_cast<std::size_t>(cr - start);
            const bool crLf = length + 1 < rest && start[length + 1] == '\n';
            line.text = {at, length};
            line.end = crLf ? LineEnd::CrLf : LineEnd::Cr;
            return at + length + (crLf ? 2 : 1);
        }
        line.text = {at, untilLf};
        line.end = lf != nullptr ? LineEnd::Lf : LineEnd::None;
        return at + untilLf + (lf != nullptr ? 1 : 0);
    }

    // The name's match. A product's parameter lines come in catalogue order, so the row after
    // the last one found is tried first.
    NameMatch match(Span name) {
        const std::string_view text = bytes_.substr(name.offset, name.length);
        if (nextParameter_ < PARAMETER_ROWS && sameBytes(text, PARAMETER_NAMES[nextParameter_])) {
            return {NameKind::Parameter, false, static_cast<std::uint16_t>(nextParameter_++)};
        }
        NameMatch found = matchName(text);
        if (found.kind == NameKind::Parameter || found.kind == NameKind::Alias) {
            nextParameter_ = found.index + 1u;
        }
        return found;
    }

    // name = value between from and end, the "=" at equals.
    void readNamed(DocumentLine& line, std::size_t from, std::size_t equals, std::size_t end) {
        line.name = trimmedSpan(bytes_, from, equals);
        line.value = trimmedSpan(bytes_, equals + 1, end);
        line.match = match(line.name);
    }

    void classify(DocumentLine& line, std::size_t start, bool first) {
        const std::size_t end = line.text.end();
        const std::size_t at = skipBlanks(bytes_, start, end);
        if (at == end) {
            line.kind = LineKind::Empty;
            return;
        }
        const char* lineStart = bytes_.data() + at;
        const auto* equalsAt = static_cast<const char*>(std::memchr(lineStart, '=', end - at));
        const std::size_t equals =
            equalsAt != nullptr ? at + static_cast<std::size_t>(equalsAt - lineStart) : end;
        if (bytes_[at] == COMMENT_MARK) {
            if (equals != end) {
                readNamed(line, at + 1, equals, end);
                if (line.match.kind == NameKind::Parameter || line.match.kind == NameKind::Alias) {
                    line.kind = LineKind::ParameterComment;
                    return;
                }
                line.name = line.value = {};
                line.match = {};
            }
            if (first && at == start) {
                line.kind = LineKind::Header;
                line.value = trimmedSpan(bytes_, at + 1, end);
            } else {
                line.kind = LineKind::Comment;
            }
            return;
        }
        if (equals != end) {
            readNamed(line, at, equals, end);
            if (line.name.length > 0) {
                line.kind =
                    line.match.kind == NameKind::Keyword ? LineKind::Keyword : LineKind::Setting;
                return;
            }
        }
        line.kind = LineKind::Unreadable;
        std::size_t wordEnd = at;
        while (wordEnd < end && !isBlank(bytes_[wordEnd])) {
            ++wordEnd;
        }
        line.name = {at, wordEnd - at};
        line.value = {};
        line.match = equals == end ? matchName(bytes_.substr(at, wordEnd - at)) : NameMatch{};
    }

    std::string_view bytes_;
    std::size_t nextParameter_ = 0;
};

}  // namespace

std::string_view lineEndBytes(LineEnd end) {
    switch (end) {
        case LineEnd::CrLf:
            return LINE_END;
        case LineEnd::Lf:
            return "\n";
        case LineEnd::Cr:
            return "\r";
        case LineEnd::None:
            break;
    }
    return {};
}

ResponseDocument readResponseDocument(std::string_view bytes) {
    return Reader(bytes).read();
}

bool editResponseDocument(ResponseDocument& document, std::string_view bytes, std::size_t from,
                          std::size_t removed, std::size_t inserted) {
    // The line whose text holds the edit: the last that starts at or before it.
    const auto after = std::upper_bound(
        document.lines.begin(), document.lines.end(), from,
        [](std::size_t offset, const DocumentLine& line) { return offset < line.text.offset; });
    if (after == document.lines.begin() || after - 1 == document.lines.begin()) {
        return false;
    }
    DocumentLine& edited = *(after - 1);
    if (from + removed > edited.text.end()) {
        return false;  // after the last line's end: a line of its own
    }
    if (inserted == 0 && edited.text.length == removed &&
        (edited.end == LineEnd::None ||
         (edited.end == LineEnd::Lf && (after - 2)->end == LineEnd::Cr))) {
        // An empty last line is none; and the line's text kept a CR and an LF apart.
        return false;
    }
    document.bytes = bytes;
    document.encoding = encodingOf(bytes);
    edited.text.length = edited.text.length - removed + inserted;
    Reader reader(bytes);
    reader.reclassify(edited, false);
    const std::size_t added = inserted - removed;
    for (auto line = after; line != document.lines.end(); ++line) {
        Reader::move(*line, added);
    }
    return true;
}

std::string writeResponseDocument(const ResponseDocument& document) {
    std::string out;
    out.reserve(document.bytes.size());
    for (const DocumentLine& line : document.lines) {
        out.append(document.text(line.text)).append(lineEndBytes(line.end));
    }
    return out;
}

NameMatch matchName(std::string_view name) {
    if (const IndexedName* exact = findName(name)) {
        return {exact->kind, false, exact->index};
    }
    char upper[LONGEST_NAME];
    if (name.size() > sizeof upper) {
        return {};
    }
    std::transform(name.begin(), name.end(), upper, upperCase);
    if (const IndexedName* found = findName({upper, name.size()})) {
        return {found->kind, true, found->index};
    }
    return {};
}

std::string_view canonicalName(const NameMatch& match) {
    switch (match.kind) {
        case NameKind::Keyword:
            return KEYWORDS[match.index].name;
        case NameKind::Parameter:
        case NameKind::Alias:
            return ParameterCatalogue[match.index].name;
        case NameKind::None:
            break;
    }
    return {};
}

}  // namespace kx7
