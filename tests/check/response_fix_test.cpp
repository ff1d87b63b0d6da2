/*
 * Tests the mending of response files, where findFixes reads a parsed document and applyFixes
 * rewrites the raw bytes. The table test pins exactly what a mend changes and what it leaves
 * alone. Two more tests check that each fix sits where the checker reports its finding, and that
 * findAlignments handles comment lines only when asked. A seeded random test edits composed files,
 * mends them and requires the result to be stable: no fix is left, a second mend changes nothing,
 * reading and writing gives the bytes back, and the checker's error count is unchanged.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "catalogue/products.h"
#include "check/response_check.h"
#include "check/response_fix.h"
#include "resources/text_resources.h"
#include "response/code_set.h"
#include "response/response_document.h"
#include "response/response_file.h"

namespace kx7 {
namespace {

// Ends every text, the last one included, with CRLF. An empty list gives an empty string.
std::string lines(std::initializer_list<std::string> texts) {
    std::string out;
    for (const std::string& text : texts) {
        out += text + "\r\n";
    }
    return out;
}

// A header as the dialog writes it, with each name padded to 18 characters and then "= ". For
// example, FILE plus 14 blanks comes to 18, and so does KX7NBRECVBUFFSIZE plus one blank.
const std::string HEAD =
    lines({"* ++HubProd++", "", "FILE              = C:\\PENTAK", "COMP              = ++HubComp++",
           "OVERWRITE         = YES", "CFGUPDATE         = AUTO", "SAVEBACKUP        = NO", ""});

// Fixes are found on the parsed document but applied to the original bytes, so whatever no fix
// covers passes through byte for byte.
std::string mended(const std::string& bytes) {
    return applyFixes(bytes, findFixes(readResponseDocument(bytes)));
}

struct MendCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

TEST(ResponseFix, MendsWhatHasOneRightAnswerAndNothingElse) {
    // Each expected text is the only right mend. Unknown names, values outside a word list,
    // comment lines, misspelt secrets and lines without `=` keep their bytes, even where a known
    // name on the same line gets aligned. A UTF-16 file is not touched at all.
    const std::vector<MendCase> cases = {
        {"a file the dialog wrote", HEAD + "*AGENTPRI          = -1 or 200\r\n",
         HEAD + "*AGENTPRI          = -1 or 200\r\n"},
        {"LF and CR line ends, and none on the last line", "COMP = ++HubComp++\nA\rB",
         "COMP              = ++HubComp++\r\nA\r\nB\r\n"},
        {"byte-order mark, with a keyword line right after it", "\xEF\xBB\xBF  overwrite=yes\r\n",
         "OVERWRITE         = YES\r\n"},
        {"keyword words in other letters",
         lines({"CFGUPDATE         = manual", "SAVEBACKUP        = Yes"}),
         lines({"CFGUPDATE         = MANUAL", "SAVEBACKUP        = YES"})},
        {"product and component texts in other letters",
         lines({"COMP              = ++hubcomp++", "COMP              = ++lenscomp++"}),
         lines({"COMP              = ++HubComp++", "COMP              = ++LensComp++"})},
        {"a parameter's word, and each word of a list",
         lines({"DIR_CACHE         = no", "KX7COMM           = tcpip , Netbios,APPC"}),
         lines({"DIR_CACHE         = NO", "KX7COMM           = TCPIP , NETBIOS,APPC"})},
        {"an alias name and a name in other letters, aligned by the catalogue's name",
         lines({"KX7BQTIMERF = 5", "\tdiaglevel\t=\t2", "kx7nbrecvbuffsizerf=4096"}),
         lines({"KX7BQTIME         = 5", "DIAGLEVEL         = 2", "KX7NBRECVBUFFSIZE = 4096"})},
        {"an empty value keeps the blank after =", lines({"FILE="}),
         lines({"FILE              = "})},
        {"unknown names, wrong values, comments and unreadable lines stay as they are",
         lines({"AGENTPRIO = 250", "AGENTPRI = 250", "DIR_CACHE = maybe", "* a note  =  x",
                "  *DIAGLEVEL  =  0 - 4", "vexo_pasword = Secret", "no equals here"}),
         lines({"AGENTPRIO = 250", "AGENTPRI          = 250", "DIR_CACHE         = maybe",
                "* a note  =  x", "  *DIAGLEVEL  =  0 - 4", "vexo_pasword = Secret",
                "no equals here"})},
        {"a password's value is never touched", lines({"vexo_password= s3Cr3t "}),
         lines({"VEXO_PASSWORD     = s3Cr3t "})},
        {"UTF-16 is one finding and no mend", std::string("\xFF\xFE*\0 \0", 6),
         std::string("\xFF\xFE*\0 \0", 6)},
    };
    for (const MendCase& c : cases) {
        // The case name is printed with any failure inside this loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mended(c.bytes), c.expected);
    }
}

TEST(ResponseFix, EachFixPointsWhereTheCheckersFindingDoes) {
    // Each part provokes one kind of fix: the byte-order mark, the lower-case name, the bare LF,
    // the alias, the lower-case word, and the unended last line.
    const std::string bytes = "\xEF\xBB\xBF" + HEAD + "diaglevel = 2\n" + "KX7BQTIMERF = 5\r\n" +
                              "DIR_CACHE         = yes\r\n" + "AGENTPRI = 1";
    const auto fixes = findFixes(readResponseDocument(bytes));
    const auto findings = checkResponseFile(bytes, CodeSet(), "t.rsp", std::nullopt);
    for (const Fix& fix : fixes) {
        // Alignment has no matching finding, so it is only required to point at column 1.
        if (fix.kind == FixKind::Alignment) {
            EXPECT_EQ(fix.column, 1u);
            continue;
        }
        SCOPED_TRACE(fix.title);
        // Every other fix must share line, column and rule with at least one finding, so an editor
        // can show both at the same place.
        EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
            return f.line == fix.line && f.column == fix.column && fix.rule == f.rule;
        }));
    }
    // The expected kinds follow their positions in the bytes. On the diaglevel line, the name-case
    // fix comes before that line's line-end fix.
    std::vector<FixKind> kinds;
    for (const Fix& fix : fixes) {
        if (fix.kind != FixKind::Alignment) {
            kinds.push_back(fix.kind);
        }
    }
    EXPECT_EQ(kinds,
              (std::vector<FixKind>{FixKind::ByteOrderMark, FixKind::NameCase, FixKind::LineEnds,
                                    FixKind::AliasName, FixKind::ValueCase, FixKind::LastLineEnd}));
}

TEST(ResponseFix, FormattingAlignsCommentLinesAndKeepsNamesAsWritten) {
    const std::string bytes =
        lines({"  *diaglevel=0 - 4", "* KX7BQTIMERF   = >= 1", "kx7bqtimerf=5"});
    // With true, comment lines are aligned too: the blanks before `*` and between `*` and the name
    // are dropped. Names keep their letters, and an alias is not replaced.
    EXPECT_EQ(applyFixes(bytes, findAlignments(readResponseDocument(bytes), true)),
              lines({"*diaglevel         = 0 - 4", "*KX7BQTIMERF       = >= 1",
                     "kx7bqtimerf       = 5"}));
    // With false, only the setting line is padded, and the comment lines keep their bytes.
    EXPECT_EQ(applyFixes(bytes, findAlignments(readResponseDocument(bytes), false)),
              lines({"  *diaglevel=0 - 4", "* KX7BQTIMERF   = >= 1", "kx7bqtimerf       = 5"}));
}

// Whether a finding is one that a mend takes away.
bool mendable(const Finding& finding) {
    // Lists exactly the rules that findFixes can remove. Every other rule, such as a wrong value,
    // must survive a mend.
    switch (finding.rule) {
        case Rule::ByteOrderMark:
        case Rule::LineEnd:
        case Rule::LastLineUnended:
        case Rule::LetterCase:
        case Rule::AliasName:
            return true;
        default:
            return false;
    }
}

// Files the dialog writes, changed as hand edits change them; once mended, nothing is left to
// mend, a second mend changes nothing, the reader still gives the bytes back, and the
// checker's other findings stay.
TEST(ResponseFix, MendingTwiceChangesNothingAndLeavesNoFindingItMends) {
    // The fixed seed makes every run draw the same edits, so a failing round can be repeated.
    std::mt19937 random(21);
    // Gives a uniform index in [0, n-1]. Every call here passes an n of at least 1.
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Fragments of hand edits: words and names in other letters, an alias, separators, line ends,
    // a byte-order mark, and two raw bytes.
    const std::vector<std::string> edits = {"yes",
                                            "No",
                                            "manual",
                                            "auto",
                                            "tcpip,Netbios",
                                            "kx7bqtimerf",
                                            "diaglevel",
                                            "Dir_Cache",
                                            "=",
                                            " ",
                                            "\t",
                                            "\n",
                                            "\r",
                                            "*",
                                            "AGENTPRIO",
                                            "250",
                                            ",",
                                            "\xEF\xBB\xBF",
                                            "++lenscomp++",
                                            "\x82\xA0"};
    for (int round = 0; round < 400; ++round) {
        ResponseChoices choices;
        choices.productRow = static_cast<std::uint32_t>(pick(PRODUCT_COUNT));
        choices.productText = "++HubProd++";
        choices.directory = "C:\\PENTAK";
        // Starts from what the dialog would write for a random product row, so each round begins
        // from a valid file.
        std::string bytes = composeResponseFile(choices, "or", CodeSet());
        // Settings of words and names that a mend may touch, then edits at random places.
        bytes += "dir_cache = yes\r\nKX7COMM = tcpip, netbios\nKX7BQTIMERF=1\r\n";
        for (int e = 0; e < 12; ++e) {
            const std::string& text = edits[pick(edits.size())];
            const std::size_t at = pick(bytes.size() + 1);
            // About one time in three, 1 to 3 bytes are cut at `at` before inserting. erase stops
            // at the end of the string.
            if (pick(3) == 0 && at < bytes.size()) {
                bytes.erase(at, 1 + pick(3));
            }
            bytes.insert(std::min(at, bytes.size()), text);
        }
        // The trace prints the round and the exact bytes, so a failure can be copied into a table
        // case.
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << ": " << ::testing::PrintToString(bytes));
        const std::string once = mended(bytes);
        EXPECT_TRUE(findFixes(readResponseDocument(once)).empty());
        EXPECT_EQ(mended(once), once);
        // Writing the parsed mended text must give back the same bytes.
        EXPECT_EQ(writeResponseDocument(readResponseDocument(once)), once);
        std::size_t errorsBefore = 0, errorsAfter = 0;
        // Errors are counted before and after the mend. Mending may remove only formatting
        // findings, so the two error counts must match.
        for (const Finding& f : checkResponseFile(bytes, CodeSet(), "t", std::nullopt)) {
            errorsBefore += f.severity == Severity::Error ? 1 : 0;
        }
        for (const Finding& f : checkResponseFile(once, CodeSet(), "t", std::nullopt)) {
            // No finding the mend should have removed may remain.
            EXPECT_FALSE(mendable(f)) << f.line << ":" << f.column << " " << f.message;
            errorsAfter += f.severity == Severity::Error ? 1 : 0;
        }
        EXPECT_EQ(errorsAfter, errorsBefore);
    }
}

}  // namespace
}  // namespace kx7
