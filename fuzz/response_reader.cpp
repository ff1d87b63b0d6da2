// The reader of response files over any bytes.
//
// Input: the file's bytes, all of them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "response/response_document.h"
#include "text/ascii_text.h"

namespace {

// True when the text is non-empty and its first or last character is blank; an empty span counts
// as trimmed.
bool blankAtAnEnd(std::string_view text) {
    return !text.empty() && (kx7::isBlank(text.front()) || kx7::isBlank(text.back()));
}

}  // namespace

// Reads any bytes as a response document, then checks that writing it back restores them, that its
// lines cover the file in order, and that each line's kind agrees with its spans and name match.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(bytes), size);
    const kx7::ResponseDocument document = kx7::readResponseDocument(file);

    KX7_FUZZ_CHECK(kx7::writeResponseDocument(document) == file);
    KX7_FUZZ_CHECK(document.byteOrderMark == file.starts_with(kx7::UTF8_BYTE_ORDER_MARK));
    // The offset at which the next line's text must begin: where the previous line's text and its
    // line-end bytes stopped.
    std::size_t at = 0;
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const kx7::DocumentLine& line = document.lines[i];
        KX7_FUZZ_CHECK(line.text.offset == at);
        KX7_FUZZ_CHECK(document.text(line.text).find_first_of("\r\n") == std::string_view::npos);
        // Every line but the last ends in line-end bytes, so a missing end can only come at the
        // end of the file.
        KX7_FUZZ_CHECK(line.end != kx7::LineEnd::None || i + 1 == document.lines.size());
        at = line.text.end() + kx7::lineEndBytes(line.end).size();
        // A non-empty name or value lies inside its line's text; an empty one may have any offset.
        for (const kx7::Span& span : {line.name, line.value}) {
            KX7_FUZZ_CHECK(span.length == 0 ||
                           (span.offset >= line.text.offset && span.end() <= line.text.end()));
        }
        const std::string_view name = document.text(line.name);
        const std::string_view value = document.text(line.value);
        // The reader trims blanks from both ends of the name and the value.
        KX7_FUZZ_CHECK(!blankAtAnEnd(name) && !blankAtAnEnd(value));
        switch (line.kind) {
            case kx7::LineKind::Keyword:
                KX7_FUZZ_CHECK(line.match.kind == kx7::NameKind::Keyword);
                break;
            case kx7::LineKind::Setting:
                KX7_FUZZ_CHECK(!name.empty() && line.match.kind != kx7::NameKind::Keyword);
                break;
            case kx7::LineKind::ParameterComment:
                KX7_FUZZ_CHECK(line.match.kind == kx7::NameKind::Parameter ||
                               line.match.kind == kx7::NameKind::Alias);
                break;
            case kx7::LineKind::Header:
                // A header can only be the first line.
                KX7_FUZZ_CHECK(i == 0);
                break;
            case kx7::LineKind::Unreadable:
                KX7_FUZZ_CHECK(!name.empty());
                break;
            case kx7::LineKind::Empty:
            case kx7::LineKind::Comment:
                KX7_FUZZ_CHECK(line.name.length == 0 && line.value.length == 0);
                break;
        }
        // The reader's short way to a parameter's row finds what the name index finds.
        if (line.kind == kx7::LineKind::Keyword || line.kind == kx7::LineKind::Setting ||
            line.kind == kx7::LineKind::ParameterComment) {
            // The stored match equals a fresh lookup of the name; apart from aliases, a matched
            // name is as long as its canonical name.
            KX7_FUZZ_CHECK(kx7::matchName(name) == line.match);
            KX7_FUZZ_CHECK(line.match.kind == kx7::NameKind::None ||
                           name.size() == kx7::canonicalName(line.match).size() ||
                           line.match.kind == kx7::NameKind::Alias);
        }
    }
    // The lines and their end bytes account for every byte of the file.
    KX7_FUZZ_CHECK(at == file.size());
    return 0;
}
