/*
 * Checks the CSV reader on whole inputs and on the same bytes fed in blocks. Each record carries
 * the line it starts on, blank lines give no record, and quoted fields may hold quotes and line
 * ends. Malformed or over-long rows stop reading with an error that names the line where the
 * failing record starts. readCsv returns a CsvContent of records and an optional error. CsvStream
 * hands each finished record to a callback and reports the error from finish, and the block test
 * requires both readers to agree exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tool/csv_records.h"

namespace kx7 {
namespace {

using Fields = std::vector<std::string>;

TEST(ReadCsv, RecordsWithTheLinesTheyStartOn) {
    const CsvContent content = readCsv(
        "file,product\r\n"             // 1
        "\r\n"                         // 2: blank, no record
        "a.rsp,\"++Hub\"\"Prod\"\r\n"  // 3
        "\"b\r\n"                      // 4: a quoted field over three lines
        "\n"                           // 5
        "c.rsp\",  x  \n"              // 6
        "\n"                           // 7
        "d.rsp,\n"                     // 8: an empty last field
        ",\"\"\n"                      // 9: two empty fields
        "e.rsp,y");                    // 10: no line end at the end
    // An error stops the test here, since the record comparison below would then mean nothing.
    ASSERT_FALSE(content.error);
    // A doubled quote inside quotes reads as one quote, and the CR LF inside a quoted field is
    // kept as two bytes, not folded to LF.
    const std::vector<std::pair<std::size_t, Fields>> expected{
        {1, {"file", "product"}},
        {3, {"a.rsp", "++Hub\"Prod"}},
        {4, {"b\r\n\nc.rsp", "  x  "}},
        {8, {"d.rsp", ""}},
        {9, {"", ""}},
        {10, {"e.rsp", "y"}},
    };
    // The sizes must match first, so the indexed loop below never reads past either vector.
    ASSERT_EQ(content.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(content.records[i].line, expected[i].first) << "record " << i;
        EXPECT_EQ(content.records[i].fields, expected[i].second) << "record " << i;
    }
}

// Repeats text the given number of times. The 600000 two-byte lines below make 1200000 bytes, more
// than the 1048576 of 1 MiB, before the quote closes.
std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out.append(text);
    }
    return out;
}

TEST(ReadCsv, MalformedInputStopsWithTheLineItsRecordStartsOn) {
    struct Row {
        const char* name;
        std::string bytes;
        std::size_t records;  // read before the error
        std::size_t line;
        const char* message;
    };
    // clang-format off
    const Row rows[] = {
        {"a quote inside an unquoted field", "file\na\"b\n", 1, 2, "malformed CSV"},
        {"text after a closing quote",       "file\n\"a\"b\nc\n", 1, 2, "malformed CSV"},
        {"a quote never closed",             "file\nok\n\"a\nb\nc\n", 2, 3,
         "malformed CSV: a quote out of place, or a quoted field that is never closed (found on line 5)"},
        // Past 1 MiB a row is refused before it fills the memory: a line without an end, as
        // /dev/zero gives, and a quoted field of many lines.
        {"a line that never ends",           "file\nok\n" + std::string(1100000, 'x'), 2, 3,
         "a row longer than 1 MiB, which no row of a batch file is"},
        {"a quoted field of many lines",     "file\n\"" + repeated("x\n", 600000) + "\"\n", 1, 2,
         "a row longer than 1 MiB, which no row of a batch file is"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CsvContent content = readCsv(row.bytes);
        // An error must be present, because the lines below dereference it.
        ASSERT_TRUE(content.error);
        EXPECT_EQ(content.records.size(), row.records);
        EXPECT_EQ(content.error->line, row.line);
        // Matching by prefix lets a message carry more after its fixed part, such as the line
        // where the trouble was found.
        EXPECT_TRUE(content.error->message.starts_with(row.message)) << content.error->message;
    }
}

// A lone CR ends a line as LF does, giving file on 1, a blank 2, a on 3, the quoted field on 4 and
// 5 with its CR kept inside, and d on 6.
TEST(ReadCsv, LinesMayEndInCarriageReturnsAlone) {
    const CsvContent content = readCsv("file\r\ra\r\"b\rc\"\rd");
    ASSERT_FALSE(content.error);
    ASSERT_EQ(content.records.size(), 4u);
    EXPECT_EQ(content.records[1].line, 3u);
    EXPECT_EQ(content.records[2].line, 4u);
    EXPECT_EQ(content.records[2].fields, Fields{"b\rc"});
    EXPECT_EQ(content.records[3].line, 6u);
}

// Empty input and input of only blank lines give no records, and blank lines alone give no error.
TEST(ReadCsv, NothingButBlankLinesIsNoRecord) {
    EXPECT_TRUE(readCsv("").records.empty());
    EXPECT_TRUE(readCsv("\r\n\n\r\n").records.empty());
    EXPECT_FALSE(readCsv("\n\n").error);
}

// Bytes that come in blocks give the records, lines and errors of the same bytes at once,
// wherever the blocks are cut: inside a CR LF, a quoted field or a line without an end.
TEST(CsvStream, BlocksCutAnywhereReadAsTheWhole) {
    // The inputs cover CR LF ends with a multi-line quoted field and no final line end, lone CR
    // ends, and a quote never closed, so the error path is compared too.
    const std::string inputs[] = {
        "file,product\r\n\r\na.rsp,\"++Hub\"\"Prod\"\r\n\"b\r\n\nc.rsp\",  x  "
        "\n\nd.rsp,\n,\"\"\ne.rsp,y",
        "file\r\ra\r\"b\rc\"\rd\r",
        "file\nok\n\"a\nb\nc\n",
    };
    for (const std::string& bytes : inputs) {
        const CsvContent whole = readCsv(bytes);
        for (std::size_t size = 1; size <= 3; ++size) {
            // Each input is cut at every first offset from 0 to its full length, then fed in
            // blocks of 1, 2 or 3 bytes. This reaches every cut inside a CR LF or a quoted field.
            for (std::size_t first = 0; first <= bytes.size(); ++first) {
                SCOPED_TRACE(std::to_string(first) + " then blocks of " + std::to_string(size));
                CsvContent blocks;
                // Records arrive through the callback as they complete; the error comes from
                // finish, once every block has been fed.
                CsvStream stream([&](CsvRecord& record) { blocks.records.push_back(record); });
                // When first is 0, this feeds an empty block, which must leave the result
                // unchanged.
                stream.feed(std::string_view(bytes).substr(0, first));
                for (std::size_t at = first; at < bytes.size(); at += size) {
                    stream.feed(std::string_view(bytes).substr(at, size));
                }
                blocks.error = stream.finish();
                ASSERT_EQ(blocks.records.size(), whole.records.size());
                for (std::size_t i = 0; i < whole.records.size(); ++i) {
                    EXPECT_EQ(blocks.records[i].line, whole.records[i].line);
                    EXPECT_EQ(blocks.records[i].fields, whole.records[i].fields);
                }
                // The error must agree in presence, in line and in its whole message, not just a
                // prefix.
                ASSERT_EQ(blocks.error.has_value(), whole.error.has_value());
                if (whole.error) {
                    EXPECT_EQ(blocks.error->line, whole.error->line);
                    EXPECT_EQ(blocks.error->message, whole.error->message);
                }
            }
        }
    }
}

}  // namespace
}  // namespace kx7
