/*
 * Checks the response document reader. readResponseDocument splits bytes into lines whose spans
 * index the original bytes, gives each line a kind, and matches its name. writeResponseDocument
 * must rebuild the exact bytes. editResponseDocument must update a document after an edit within
 * one line. expectLossless holds the invariants checked on every input. It is run on the suite's
 * stored files, on composed files for each product, on random bytes and splices, and after random
 * edits compared with a full re-read. Example tests pin down line ends, line kinds, the header
 * with an optional byte order mark, and UTF-16 detection.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "response/response_document.h"
#include "response/response_file.h"
#include "tests/support/file_contents.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// What must hold for any input: the lines tile it, each line's end is what follows its text,
// writing the lines back gives it byte for byte, and names and values lie inside their line,
// without blanks at their ends.
void expectLossless(const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    const ResponseDocument document = readResponseDocument(bytes);
    ASSERT_EQ(writeResponseDocument(document), bytes);
    // at is where the next line must start. Starting at 0 and ending at bytes.size() shows the
    // lines leave no gap and no overlap.
    std::size_t at = 0;
    for (const DocumentLine& line : document.lines) {
        ASSERT_EQ(line.text.offset, at);
        const std::string_view text = document.text(line.text);
        ASSERT_EQ(text.find_first_of("\r\n"), std::string_view::npos);
        // The next line starts after this line's text and its end bytes. For "a\r\nb", line "a" is
        // at 0 and its CrLf takes 2 bytes, so "b" must start at 3.
        at = line.text.end() + lineEndBytes(line.end).size();
        for (const Span& span : {line.name, line.value}) {
            // Only non-empty spans are checked for position and edge blanks.
            if (span.length == 0) {
                continue;
            }
            ASSERT_GE(span.offset, line.text.offset);
            ASSERT_LE(span.end(), line.text.end());
            ASSERT_FALSE(isBlank(bytes[span.offset]) || isBlank(bytes[span.end() - 1]));
        }
        if (line.end == LineEnd::None) {
            ASSERT_EQ(&line, &document.lines.back()) << "only the last line has no end";
        }
    }
    ASSERT_EQ(at, bytes.size());
}

// Gives the resource text for id, loaded with TEXT_BUFFER, so composed files carry the same
// product and component texts the dialog would write.
std::string text(std::uint32_t id) {
    return loadText(stringTable(), static_cast<ResourceId>(id), TEXT_BUFFER);
}

// Every file the test suite keeps: the golden files and the fuzz targets' seeds.
TEST(ResponseDocument, EveryFileOfTheTestsReadsBackByteForByte) {
    std::size_t files = 0;
    for (const char* folder : {"tests/data", "fuzz/corpus"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(KX7_SOURCE_DIR) / folder)) {
            if (entry.is_regular_file()) {
                expectLossless(test::contentOf(entry.path()), entry.path());
                ++files;
            }
        }
    }
    // Counting makes the test fail if it checked too few files, rather than pass on almost
    // nothing.
    EXPECT_GT(files, 40u) << "the folders were not found";
}

// Files the dialog writes, for every product and both options, and random bytes made mostly
// of what shapes a line, alone and spliced into those files.
TEST(ResponseDocument, ComposedAndRandomBytesReadBackByteForByte) {
    std::vector<std::string> composed;
    for (std::uint32_t row = 0; row < PRODUCT_COUNT; ++row) {
        for (bool option : {false, true}) {
            // Two files per product, with the two flags set opposite ways, a directory only when
            // option is true, and the text of ComponentTable[2] as the one component.
            composed.push_back(composeResponseFile({row,
                                                    text(ProductTable[row].displayStringId),
                                                    option ? "C:\\PENTAK" : "",
                                                    {text(ComponentTable[2].stringId)},
                                                    option,
                                                    !option},
                                                   "or", CodeSet()));
            expectLossless(composed.back(), "product row " + std::to_string(row));
        }
    }
    // A fixed seed makes every run identical, so a failure can be reproduced from its round
    // number.
    std::mt19937 random(17);
    // Line ends, equals signs and tabs appear twice, beside the comment sign, a blank, letters,
    // digits, high bytes and byte-order-mark bytes.
    const std::string alphabet = "\r\n\r\n*= \t\t=AZaz_09\x81\x95\xEF\xBB\xBF\xFF\xFE";
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int length = std::uniform_int_distribution<int>(0, 80)(random);
        for (int i = 0; i < length; ++i) {
            // The range 0 to alphabet.size() is inclusive, and the one extra outcome draws a fully
            // random byte, so any byte value can appear.
            const int pick = std::uniform_int_distribution<int>(0, alphabet.size())(random);
            bytes.push_back(pick == static_cast<int>(alphabet.size()) ? static_cast<char>(random())
                                                                      : alphabet[pick]);
        }
        expectLossless(bytes, "random round " + std::to_string(round));
        std::string spliced = composed[round % composed.size()];
        // Inserts anywhere from the start to the end, then erases up to 7 bytes from a position
        // inside the string. erase stops at the end on its own. Composed files are never empty, so
        // the modulo is defined.
        spliced.insert(random() % (spliced.size() + 1), bytes);
        spliced.erase(random() % spliced.size(), random() % 8);
        expectLossless(spliced, "spliced round " + std::to_string(round));
    }
}

// An edit within a line, read as only that line again, gives the document of the bytes after
// it read in full: on the files the dialog writes, edited with what shapes a line and names.
TEST(ResponseDocument, AnEditWithinALineReadsAsTheWholeBytes) {
    // An empty piece makes an edit a pure deletion. The other pieces can change a line's shape:
    // comment sign, equals, blanks, names, byte-order-mark bytes and zero bytes.
    const std::vector<std::string> pieces = {"",
                                             "*",
                                             "=",
                                             " ",
                                             "\t",
                                             "X",
                                             "5",
                                             "é",
                                             "\xEF\xBB\xBF",
                                             std::string("\0\0", 2),
                                             "COMP",
                                             "AGENTPRI",
                                             " = ",
                                             "maxagents",
                                             "SETUPTYPE="};
    std::mt19937 random(5);
    std::vector<std::string> files;
    for (std::uint32_t row = 0; row < PRODUCT_COUNT; ++row) {
        files.push_back(composeResponseFile(
            {row, text(ProductTable[row].displayStringId), "C:\\PENTAK", {}, true, false}, "or",
            CodeSet()));
    }
    int readAgain = 0;
    for (int round = 0; round < 2000; ++round) {
        // Each round restarts from a composed file and its document, then applies five edits in
        // turn to the same bytes and document.
        std::string bytes = files[round % files.size()];
        ResponseDocument document = readResponseDocument(bytes);
        for (int edit = 0; edit < 5; ++edit) {
            const std::size_t from = random() % (bytes.size() + 1);
            // The removed count is capped so the range stays inside bytes. When from equals the
            // size, nothing is removed.
            const std::size_t removed = std::min<std::size_t>(random() % 6, bytes.size() - from);
            const std::string& put = pieces[random() % pieces.size()];
            // Only edits that remove no line end are tried, and no piece holds one, so each edit
            // stays within a line.
            if (bytes.substr(from, removed).find_first_of("\r\n") != std::string::npos) {
                continue;
            }
            bytes.replace(from, removed, put);
            // When editResponseDocument declines, the document is read in full again so the next
            // edit starts from a correct one. Only accepted edits are compared.
            if (!editResponseDocument(document, bytes, from, removed, put.size())) {
                document = readResponseDocument(bytes);
                continue;
            }
            ++readAgain;
            const ResponseDocument whole = readResponseDocument(bytes);
            ASSERT_EQ(document.lines, whole.lines) << "round " << round << ", edit " << edit;
            ASSERT_EQ(document.encoding, whole.encoding);
            ASSERT_EQ(document.byteOrderMark, whole.byteOrderMark);
            // The document must view the edited string itself, so its spans index the current
            // bytes.
            ASSERT_EQ(document.bytes.data(), bytes.data());
        }
    }
    EXPECT_GT(readAgain, 5000);  // most edits are of a line after the first
}

TEST(ResponseDocument, LineEnds) {
    // "d\r\r\n" gives "d" ended by a lone Cr, then an empty line ended by CrLf. A Cr counts with
    // the next byte only when that byte is Lf. "\n\re" gives two empty lines, Lf then Cr, and "e"
    // with no end.
    const ResponseDocument document = readResponseDocument("a\r\nb\nc\rd\r\r\n\n\re");
    std::vector<std::pair<std::string, LineEnd>> lines;
    for (const DocumentLine& line : document.lines) {
        lines.emplace_back(document.text(line.text), line.end);
    }
    const std::vector<std::pair<std::string, LineEnd>> expected = {
        {"a", LineEnd::CrLf}, {"b", LineEnd::Lf}, {"c", LineEnd::Cr}, {"d", LineEnd::Cr},
        {"", LineEnd::CrLf},  {"", LineEnd::Lf},  {"", LineEnd::Cr},  {"e", LineEnd::None},
    };
    EXPECT_EQ(lines, expected);
    // Empty input gives no lines at all, not one empty line.
    EXPECT_TRUE(readResponseDocument("").lines.empty());
}

// How each kind of line reads: its kind, the name and the value, and what the name names.
TEST(ResponseDocument, LinesByKind) {
    struct Row {
        const char* name;
        std::string line;
        LineKind kind;
        std::string nameText;
        std::string valueText;
        NameKind names;
        bool otherCase;
    };
    using K = LineKind;
    using N = NameKind;
    // clang-format off
    const Row rows[] = {
        {"keyword line",             "FILE              = C:\\PENTAK  ", K::Keyword,          "FILE",          "C:\\PENTAK", N::Keyword,   false},
        {"keyword, no value",        "COMP =",                           K::Keyword,          "COMP",          "",           N::Keyword,   false},
        {"parameter's comment line", "*DIAGLEVEL         = 0 - 4",       K::ParameterComment, "DIAGLEVEL",     "0 - 4",      N::Parameter, false},
        {"alias, other letters",     "* kx7bqtimerf = 5",                K::ParameterComment, "kx7bqtimerf",   "5",          N::Alias,     true},
        {"a note",                   "* a note = yes",                   K::Comment,          "",              "",           N::None,      false},
        {"a keyword commented",      "*FILE = C:\\X",                    K::Comment,          "",              "",           N::None,      false},
        {"comment after blanks",     "  \t* DIAGLEVEL",                  K::Comment,          "",              "",           N::None,      false},
        {"setting",                  "\tdiaglevel\t=  3  ",              K::Setting,          "diaglevel",     "3",          N::Parameter, true},
        {"unknown setting",          "NOSUCH = 1 = 2",                   K::Setting,          "NOSUCH",        "1 = 2",      N::None,      false},
        {"no equals sign",           "VEXO_PASSWORD hunter2",            K::Unreadable,       "VEXO_PASSWORD", "",           N::Parameter, false},
        {"no name",                  " = 3",                             K::Unreadable,       "=",             "",           N::None,      false},
        {"blanks only",              " \t ",                             K::Empty,            "",              "",           N::None,      false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each line under test follows a header, because a header is recognised only on the first
        // line.
        const std::string bytes = "* ++HubProd++\r\n" + row.line + "\r\n";
        const ResponseDocument document = readResponseDocument(bytes);
        ASSERT_EQ(document.lines.size(), 2u);
        const DocumentLine& line = document.lines[1];
        EXPECT_EQ(line.kind, row.kind);
        EXPECT_EQ(document.text(line.name), row.nameText);
        EXPECT_EQ(document.text(line.value), row.valueText);
        EXPECT_EQ(line.match.kind, row.names);
        EXPECT_EQ(line.match.otherCase, row.otherCase);
    }
}

TEST(ResponseDocument, HeaderAndByteOrderMark) {
    for (const std::string& bom : {std::string(), std::string(UTF8_BYTE_ORDER_MARK)}) {
        const std::string bytes = bom + "*  ++HubProd++ \r\n";
        const ResponseDocument document = readResponseDocument(bytes);
        EXPECT_EQ(document.byteOrderMark, !bom.empty());
        EXPECT_EQ(document.lines[0].kind, LineKind::Header);
        EXPECT_EQ(document.text(document.lines[0].value), "++HubProd++");
        // The value starts at byte 3 of "*  ++HubProd++", and the column is 4, or 7 with the
        // 3-byte mark. Columns count from 1 and include the mark's bytes.
        EXPECT_EQ(document.column(document.lines[0], document.lines[0].value.offset),
                  bom.size() + 4);
    }
    // A header needs the star at the very start of the first line. A leading blank, or being on a
    // second line, makes it a plain comment.
    EXPECT_EQ(readResponseDocument(" * ++HubProd++").lines[0].kind, LineKind::Comment);
    EXPECT_EQ(readResponseDocument("COMP = X\r\n* ++HubProd++").lines[1].kind, LineKind::Comment);
}

// A file saved as UTF-16 is told by its byte-order mark, or without one by the zero byte in
// each pair of its ASCII text; text in a byte code set is never taken for it.
TEST(ResponseDocument, Utf16IsRecognised) {
    const std::string ascii = "* ++HubProd++\r\n\r\nCOMP              = ++HubComp++\r\n";
    std::string little;
    std::string big;
    // Each ASCII byte is paired with a zero after it for little-endian, or before it for
    // big-endian.
    for (char c : ascii) {
        little += std::string{c, '\0'};
        big += std::string{'\0', c};
    }
    struct Row {
        const char* name;
        std::string bytes;
        Encoding expected;
    };
    const Row rows[] = {
        {"little-endian with its mark", "\xFF\xFE" + little, Encoding::Utf16LittleEndian},
        {"little-endian", little, Encoding::Utf16LittleEndian},
        {"big-endian with its mark", "\xFE\xFF" + big, Encoding::Utf16BigEndian},
        {"big-endian", big, Encoding::Utf16BigEndian},
        {"bytes", ascii, Encoding::Bytes},
        {"bytes with a zero here and there", "A\0B\0CDEFGH" + ascii, Encoding::Bytes},
        {"one pair", std::string("A\0", 2), Encoding::Bytes},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(readResponseDocument(row.bytes).encoding, row.expected) << row.name;
        // Whatever encoding is recognised, each input must still read back unchanged.
        expectLossless(row.bytes, row.name);
    }
}

}  // namespace
}  // namespace kx7
