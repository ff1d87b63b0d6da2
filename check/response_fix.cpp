/*
 * Finds the mends a response document can take and applies them as byte edits. FixFinder walks the
 * parsed lines and appends a Fix for the line ends. Then, for each keyword or known setting, it
 * appends a name fix, a value fix and an alignment fix, and hands them all back sorted by line and
 * column. findFixes strips every leading byte-order mark first, reruns the finder on the bytes
 * behind the marks and shifts its edits back onto the full bytes. editsToApply merges the edits of
 * all fixes into one order with no overlaps, and applyFixes splices them into the bytes.
 */
#include "check/response_fix.h"

#include <algorithm>

#include "catalogue/parameters.h"
#include "catalogue/value_check.h"
#include "check/catalogue_texts.h"
#include "response/response_format.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Where the line's own text starts: after the byte-order mark on the first line.
std::size_t lineStart(const ResponseDocument& document, const DocumentLine& line) {
    return line.text.offset == 0 && document.byteOrderMark ? UTF8_BYTE_ORDER_MARK.size() : 0;
}

// Returns the first offset at or after at that is not blank, or end when every byte up to end is
// blank.
std::size_t skipBlanks(const ResponseDocument& document, std::size_t at, std::size_t end) {
    while (at < end && isBlank(document.bytes[at])) {
        ++at;
    }
    return at;
}

// The edit that makes span read text, when it does not already.
void replaceUnlessSame(const ResponseDocument& document, std::vector<ByteEdit>& edits, Span span,
                       std::string_view text) {
    if (document.text(span) != text) {
        edits.push_back({span, std::string(text)});
    }
}

// Alignment maps to no rule because the checker reports no finding for it; every other kind names
// the rule of the finding it mends.
std::optional<Rule> ruleOf(FixKind kind) {
    switch (kind) {
        case FixKind::ByteOrderMark:
            return Rule::ByteOrderMark;
        case FixKind::LineEnds:
            return Rule::LineEnd;
        case FixKind::LastLineEnd:
            return Rule::LastLineUnended;
        case FixKind::NameCase:
        case FixKind::ValueCase:
            return Rule::LetterCase;
        case FixKind::AliasName:
            return Rule::AliasName;
        case FixKind::Alignment:
            break;
    }
    return std::nullopt;
}

class FixFinder {
  public:
    explicit FixFinder(const ResponseDocument& document)
        : document_(document), texts_(CatalogueTexts::get()) {}

    std::vector<Fix> all() {
        // Any encoding but Bytes yields no fixes, since every edit is a byte offset.
        if (document_.encoding != Encoding::Bytes) {
            return {};
        }
        lineEnds();
        for (std::size_t i = 0; i < document_.lines.size(); ++i) {
            const DocumentLine& line = document_.lines[i];
            // Only keyword and setting lines whose name matched the catalogue are mended.
            if ((line.kind != LineKind::Keyword && line.kind != LineKind::Setting) ||
                line.match.kind == NameKind::None) {
                continue;
            }
            name(i, line);
            value(i, line);
            // The alignment uses the catalogue's name, so its padding fits the name as it will
            // read once the name fix is applied.
            alignment(i, line, true);
        }
        return sorted();
    }

    // Uses the names as written, so formatting never respells a name; comment lines are aligned
    // only when comments is set.
    std::vector<Fix> alignments(bool comments) {
        if (document_.encoding != Encoding::Bytes) {
            return {};
        }
        for (std::size_t i = 0; i < document_.lines.size(); ++i) {
            const DocumentLine& line = document_.lines[i];
            if ((line.kind == LineKind::Keyword || line.kind == LineKind::Setting) &&
                line.match.kind != NameKind::None) {
                alignment(i, line, false);
            } else if (comments && line.kind == LineKind::ParameterComment) {
                commentAlignment(i, line);
            }
        }
        return sorted();
    }

  private:
    void add(FixKind kind, std::size_t line, std::size_t column, std::string title,
             std::vector<ByteEdit> edits) {
        fixes_.push_back({kind, ruleOf(kind), line, column, std::move(title), std::move(edits)});
    }

    std::size_t column(const DocumentLine& line, std::size_t offset) const {
        return document_.column(line, offset);
    }

    std::vector<Fix> sorted() {
        // The sort is stable, so fixes on the same line and column keep the order in which they
        // were added.
        std::stable_sort(fixes_.begin(), fixes_.end(), [](const Fix& a, const Fix& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        // The fixes are moved out, so each FixFinder serves one call; findFixes and findAlignments
        // build a fresh one each time.
        return std::move(fixes_);
    }

    void lineEnds() {
        const auto& lines = document_.lines;
        std::vector<ByteEdit> edits;
        std::size_t first = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Every line ending in LF or CR alone is gathered into a single LineEnds fix, each
            // edit replacing that one end byte with LINE_END; lines already ending in CR LF are
            // left alone.
            if (lines[i].end == LineEnd::Lf || lines[i].end == LineEnd::Cr) {
                edits.push_back({{lines[i].text.end(), 1}, std::string(LINE_END)});
                first = first == 0 ? i + 1 : first;
            }
        }
        if (first != 0) {
            // The fix points just past the line's text, at the column of its wrong line end.
            add(FixKind::LineEnds, first, lines[first - 1].text.length + 1,
                "end every line with CR LF", std::move(edits));
        }
        // A final line with no end gets a separate fix whose edit is an insertion: a zero-length
        // range at the end of its text.
        if (!lines.empty() && lines.back().end == LineEnd::None) {
            add(FixKind::LastLineEnd, lines.size(), lines.back().text.length + 1,
                "end the last line with CR LF",
                {{{lines.back().text.end(), 0}, std::string(LINE_END)}});
        }
    }

    void name(std::size_t i, const DocumentLine& line) {
        // Only an alias or a name in other letters is rewritten; an alias that is also in other
        // letters is reported once, as an alias fix.
        if (line.match.kind != NameKind::Alias && !line.match.otherCase) {
            return;
        }
        const std::string_view canonical = canonicalName(line.match);
        add(line.match.kind == NameKind::Alias ? FixKind::AliasName : FixKind::NameCase, i + 1,
            column(line, line.name.offset), "write " + std::string(canonical),
            {{line.name, std::string(canonical)}});
    }

    // The word of words that text is in other letters; empty when it is one exactly or none.
    template <typename Words>
    static std::string_view otherCaseOf(std::string_view text, const Words& words) {
        // An exact match wins over any case-insensitive one, so text already spelt right is never
        // turned into another word that differs only in case; e.g. with words {"Ab","AB"}, "AB"
        // gives empty and "ab" gives "Ab", the first match.
        for (std::string_view word : words) {
            if (text == word) {
                return {};
            }
        }
        for (std::string_view word : words) {
            if (!word.empty() && equalIgnoringCase(text, word)) {
                return word;
            }
        }
        return {};
    }

    void value(std::size_t i, const DocumentLine& line) {
        const std::string_view text = document_.text(line.value);
        std::vector<ByteEdit> edits;
        std::vector<std::string> written;
        // mend ignores an empty word, meaning the text is already right or matches no word, and
        // records each word it writes for the fix's title.
        const auto mend = [&](Span span, std::string_view word) {
            if (!word.empty()) {
                edits.push_back({span, std::string(word)});
                written.emplace_back(word);
            }
        };
        if (line.match.kind == NameKind::Keyword) {
            const KeywordRow& keyword = KEYWORDS[line.match.index];
            // A COMP value is looked up among the product identifiers first and among the
            // component names only when none matches.
            if (keyword.keyword == Keyword::Comp) {
                std::string_view word = otherCaseOf(text, texts_.productIdentifiers);
                if (word.empty()) {
                    word = otherCaseOf(text, texts_.componentNames);
                }
                mend(line.value, word);
            } else {
                mend(line.value, otherCaseOf(text, keyword.values));
            }
        } else {
            const ValueRule& rule = valueRuleFor(ParameterCatalogue[line.match.index]);
            if (rule.kind == RuleKind::Word) {
                mend(line.value, otherCaseOf(text, rule.words()));
            } else if (rule.kind == RuleKind::WordList) {
                // Each item of a word list is checked on its own; begin and end are offsets into
                // the value, so they are shifted by the value's offset to give file positions,
                // e.g. a value at 40 with an item at 3..6 gives the edit {43, 3}.
                forEachItem(text, [&](std::size_t begin, std::size_t end) {
                    mend({line.value.offset + begin, end - begin},
                         otherCaseOf(text.substr(begin, end - begin), rule.words()));
                    return true;
                });
            }
        }
        // All mends of one line become one ValueCase fix, pointed at the column of its first edit
        // and titled with every word written, e.g. "write YES, NO".
        if (!edits.empty()) {
            const std::size_t at = column(line, edits.front().range.offset);
            add(FixKind::ValueCase, i + 1, at, "write " + joined(written, ", "), std::move(edits));
        }
    }

    // NAME = value as the dialog writes it: no blank before the name, the name padded to its
    // width, "= " and the value. With canonical, the padding is the catalogue's name's, and
    // the name is written so too: the edit it shares with a fix of the name alone is applied
    // once, and the two together leave the line aligned.
    void alignment(std::size_t i, const DocumentLine& line, bool canonical) {
        const std::string_view name =
            canonical ? canonicalName(line.match) : document_.text(line.name);
        std::vector<ByteEdit> edits;
        const std::size_t start = line.text.offset + lineStart(document_, line);
        // Blanks between the line's start, which is past any mark on the first line, and the name
        // are removed; when the name already starts the line, the range is empty and gives no
        // edit.
        replaceUnlessSame(document_, edits, {start, line.name.offset - start}, "");
        std::string between;
        // appendNamed writes the name, padding to its width and the text that follows it; erasing
        // the name's own bytes leaves only what must stand between name and value.
        appendNamed(between, name);
        between.erase(0, name.size());
        replaceUnlessSame(document_, edits, {line.name.end(), line.value.offset - line.name.end()},
                          between);
        // When only the name's spelling is off, the name fix carries it alone and no alignment fix
        // is made.
        if (edits.empty()) {
            return;
        }
        if (canonical) {
            // This name edit equals the one that name() adds, and the sort places it between the
            // edit of the leading blanks and the edit of the gap, so the fix's edits stay in byte
            // order.
            replaceUnlessSame(document_, edits, line.name, name);
            std::sort(edits.begin(), edits.end(), [](const ByteEdit& a, const ByteEdit& b) {
                return a.range.offset < b.range.offset;
            });
        }
        add(FixKind::Alignment, i + 1, 1, "align as the dialog writes it", std::move(edits));
    }

    // *NAME = description, as the dialog writes it: the comment mark first, the name after it
    // padded to its width, then "= ".
    void commentAlignment(std::size_t i, const DocumentLine& line) {
        const std::size_t start = line.text.offset + lineStart(document_, line);
        // mark is the offset of the first byte that is not blank; it is taken as a one-byte
        // comment mark, and the blanks after it up to the name are removed too.
        const std::size_t mark = skipBlanks(document_, start, line.text.end());
        std::vector<ByteEdit> edits;
        replaceUnlessSame(document_, edits, {start, mark - start}, "");
        replaceUnlessSame(document_, edits, {mark + 1, line.name.offset - mark - 1}, "");
        const std::string_view name = document_.text(line.name);
        std::string between;
        appendNamed(between, name);
        between.erase(0, name.size());
        replaceUnlessSame(document_, edits, {line.name.end(), line.value.offset - line.name.end()},
                          between);
        if (!edits.empty()) {
            add(FixKind::Alignment, i + 1, 1, "align as the dialog writes it", std::move(edits));
        }
    }

    const ResponseDocument& document_;
    const CatalogueTexts& texts_;
    std::vector<Fix> fixes_;
};

}  // namespace

std::vector<Fix> findFixes(const ResponseDocument& document) {
    // Without a leading mark, or outside plain bytes, the finder runs on the document as it is, so
    // a document in another encoding gets no byte-order mark fix either.
    if (!document.byteOrderMark || document.encoding != Encoding::Bytes) {
        return FixFinder(document).all();
    }
    // Every mark at the start goes, so that none is left behind the first; the other mends
    // are those of the bytes after them, which is what the file will be.
    std::size_t marks = 0;
    // Counts the marks that follow one another from offset 0; marks ends as their total length in
    // bytes.
    while (document.bytes.substr(marks).starts_with(UTF8_BYTE_ORDER_MARK)) {
        marks += UTF8_BYTE_ORDER_MARK.size();
    }
    std::vector<Fix> fixes{{FixKind::ByteOrderMark,
                            ruleOf(FixKind::ByteOrderMark),
                            1,
                            1,
                            "remove the byte-order mark",
                            {{{0, marks}, ""}}}};
    // The remainder is re-read as a document of its own, so its lines and alignment start after
    // the marks; each edit offset is then moved by marks onto the full bytes, e.g. with marks 3 an
    // edit at 10 lands at 13.
    for (Fix& fix : FixFinder(readResponseDocument(document.bytes.substr(marks))).all()) {
        for (ByteEdit& edit : fix.edits) {
            edit.range.offset += marks;
        }
        // Only the first line shares its bytes with the marks, so only its columns move by marks.
        fix.column += fix.line == 1 ? marks : 0;
        fixes.push_back(std::move(fix));
    }
    return fixes;
}

std::vector<Fix> findAlignments(const ResponseDocument& document, bool comments) {
    return FixFinder(document).alignments(comments);
}

// The pointers refer into fixes, which must outlive the result.
std::vector<const ByteEdit*> editsToApply(const std::vector<Fix>& fixes) {
    std::vector<const ByteEdit*> edits;
    for (const Fix& fix : fixes) {
        for (const ByteEdit& edit : fix.edits) {
            edits.push_back(&edit);
        }
    }
    // Sorting by offset and then by length puts an insertion before a replacement at the same
    // offset, so both can be kept.
    std::stable_sort(edits.begin(), edits.end(), [](const ByteEdit* a, const ByteEdit* b) {
        return a->range.offset != b->range.offset ? a->range.offset < b->range.offset
                                                  : a->range.length < b->range.length;
    });
    std::vector<const ByteEdit*> kept;
    std::size_t at = 0;
    for (const ByteEdit* edit : edits) {
        // Identical edits, such as the name edit that a name fix and a canonical alignment both
        // carry, are taken once.
        if (!kept.empty() && *edit == *kept.back()) {
            continue;
        }
        // An insertion at the end of an edit already taken still fits; anything that starts
        // inside one does not.
        if (edit->range.offset >= at) {
            kept.push_back(edit);
            at = edit->range.end();
        }
    }
    return kept;
}

std::string applyFixes(std::string_view bytes, const std::vector<Fix>& fixes) {
    std::string out;
    // Reserves a sixteenth more than the input for the growth that edits bring, such as LF
    // becoming CR LF.
    out.reserve(bytes.size() + bytes.size() / 16);
    std::size_t at = 0;
    for (const ByteEdit* edit : editsToApply(fixes)) {
        // An edit that reaches past the end of bytes stops the splicing; everything from the last
        // applied edit on is then copied unchanged.
        if (edit->range.end() > bytes.size()) {
            break;
        }
        // Copies the untouched bytes from at up to the edit, then its replacement; at then moves
        // past the replaced range.
        out.append(bytes.substr(at, edit->range.offset - at)).append(edit->replacement);
        at = edit->range.end();
    }
    out.append(bytes.substr(at));
    return out;
}

}  // namespace kx7
