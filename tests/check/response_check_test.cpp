/*
 * Checks checkResponseFile against tables of expected findings, and checks the value rules that
 * generation shares with it. Each Case is first read and written back through readResponseDocument
 * and writeResponseDocument, which must give back the same bytes. It is then checked with the
 * default CodeSet as "test.rsp" and an optional file mode, and its findings are compared in order
 * with Expected rows, whose severity comes from ruleRow. The fixture helpers build the head the
 * dialog writes, so a case adds only the lines it is about.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/products.h"
#include "check/response_check.h"
#include "resources/text_resources.h"
#include "response/code_set.h"
#include "response/directory_rule.h"
#include "response/response_document.h"
#include "response/response_file.h"
#include "tests/check/rule_examples.h"

namespace kx7 {
namespace {

using R = Rule;

// The end of every ControlCharacter message, after the byte quoted as \xNN. A Tab is let through,
// as the VEXO_OWNER rows of ValueToWrite show.
const std::string CONTROL =
    "is a control character, which no value may hold (Tab is the only one that may)";
// Quoted text that closes every DirectoryNotQualified message, whichever directory is at fault.
const std::string BAD_DIRECTORY =
    "\"VPQ0001E: Invalid File directory entry. Enter a fully qualified OS/2 path name.\"";

// Lines joined with CR LF, each ended by it.
std::string lines(std::initializer_list<std::string> texts) {
    std::string out;
    for (const std::string& text : texts) {
        // Every text is ended, the last one too, so the result never lacks a final line end, and
        // an empty list gives an empty string.
        out += text + "\r\n";
    }
    return out;
}

// The keyword lines that the dialog writes in every file, for a fixture about others.
const std::string KEYWORD_LINES = lines({"OVERWRITE = YES", "CFGUPDATE = AUTO", "SAVEBACKUP = NO"});

// The head the dialog writes for a product with no component, then the given lines; the
// first of them is line 9.
std::string file(const std::string& productName, const std::string& productComp,
                 std::initializer_list<std::string> more) {
    std::string out = lines({"* " + productName, "", "FILE              = C:\\PENTAK",
                             "COMP              = " + productComp, "OVERWRITE         = YES",
                             "CFGUPDATE         = AUTO", "SAVEBACKUP        = NO", ""});
    return out + lines(more);
}

std::string hub(std::initializer_list<std::string> more) {
    return file("++HubProd++", "++HubComp++", more);
}

// hub and console differ only in the product and its COMP value. Console cases test components and
// parameters that ++ConsoleProd++ does not take.
std::string console(std::initializer_list<std::string> more) {
    return file("++ConsoleProd++", "++ConsoleComp++", more);
}

// A finding as a row of a table: its severity is its rule's.
struct Expected {
    // line and columns are one-based, and endColumn lies one past the span. For example, "FILE
    // = A:\PENTAK" puts the value at column 21 (FILE, 14 blanks, "= ") and ends it at 30, nine
    // characters on. A zero-width span, where column equals endColumn, marks a point such as an
    // empty value.
    std::size_t line, column, endColumn;
    Rule rule;
    std::string parameter, message;

    // Severity is filled in from the rule's row, so a row never states it, and changing a rule's
    // severity needs no table edit.
    Finding finding() const {
        return {line, column, endColumn, rule, ruleRow(rule).severity, parameter, message};
    }
};

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Expected> expected;
    // The file's permission bits, or nullopt for input that has none, such as standard input.
    std::optional<std::uint32_t> mode = std::nullopt;
};

void expectFindings(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round trip comes first, so every fixture must also come back byte for byte from the
        // document model, including LF-only, unended and byte-order-marked files.
        EXPECT_EQ(writeResponseDocument(readResponseDocument(c.bytes)), c.bytes);
        const auto found = checkResponseFile(c.bytes, CodeSet(), "test.rsp", c.mode);
        // The count is checked on its own. The loop then runs to the longer of the two lists, so
        // an extra finding is reported with its position and a missing one with its message, not
        // just as a size mismatch.
        EXPECT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < std::max(found.size(), c.expected.size()); ++i) {
            if (i < found.size() && i < c.expected.size()) {
                // Findings are compared by their place in the list, so a case also fixes their
                // order: by line, then column, as the tables show.
                EXPECT_EQ(found[i], c.expected[i].finding())
                    << "finding " << i << ": " << found[i].message;
            } else if (i < found.size()) {
                ADD_FAILURE() << "unexpected " << found[i].line << ":" << found[i].column << " "
                              << found[i].message;
            } else {
                ADD_FAILURE() << "missing " << c.expected[i].message;
            }
        }
    }
}

// FILE must be a fully qualified directory. A tab ahead of the value counts as one column, so
// C:\PENTAK\\DATA after "FILE =" and a tab spans columns 8 to 23. COMP lines are judged against
// the product the first COMP names: a component that is not offered, unknown, repeated, in other
// letters, naming a second product or standing ahead of the product each has its own rule. A file
// with no COMP line, an empty file included, gets NoProduct at 1:1.
TEST(ResponseCheck, KeywordLines) {
    // ++ConsoleProd++'s offer list as the messages spell it, for components its file does not
    // take.
    const std::string consoleOffers = "it offers ++LensComp++, ++GuideComp++";
    expectFindings({
        {"directory on drive A",
         lines({"* ++HubProd++", "", "FILE              = A:\\PENTAK",
                "COMP              = ++HubComp++"}) +
             KEYWORD_LINES,
         {{3, 21, 30, R::DirectoryNotQualified, "FILE",
           "FILE = A:\\PENTAK is not a fully qualified directory on a drive other than A or B: " +
               BAD_DIRECTORY}}},
        {"empty directory",
         lines({"FILE =", "COMP = ++HubComp++"}) + KEYWORD_LINES,
         {{1, 7, 7, R::DirectoryNotQualified, "FILE",
           "FILE = \"\" is not a fully qualified directory on a drive other than A or B: " +
               BAD_DIRECTORY}}},
        {"directory with an empty component, a tab ahead of it",
         lines({"COMP = ++HubComp++", "FILE =\tC:\\PENTAK\\\\DATA"}) + KEYWORD_LINES,
         {{2, 8, 23, R::DirectoryNotQualified, "FILE",
           "FILE = C:\\PENTAK\\\\DATA is not a fully qualified directory on a drive other than "
           "A or B: " +
               BAD_DIRECTORY}}},
        {"component not offered",
         console({"COMP = ++ToolboxComp++"}),
         {{9, 8, 23, R::ComponentNotOffered, "COMP",
           "COMP = ++ToolboxComp++ is not offered for ++ConsoleProd++; " + consoleOffers}}},
        {"component that no product offers",
         console({"COMP = ++DemoComp++"}),
         {{9, 8, 20, R::ComponentNotOffered, "COMP",
           "COMP = ++DemoComp++ is not offered for ++ConsoleProd++; " + consoleOffers}}},
        {"unknown component",
         console({"COMP = ++LenzComp++"}),
         {{9, 8, 20, R::UnknownComponent, "COMP",
           "COMP = ++LenzComp++ is not a component; ++ConsoleProd++ offers ++LensComp++, "
           "++GuideComp++"}}},
        {"component twice, and in other letters",
         console({"COMP = ++GuideComp++", "COMP = ++lenscomp++", "COMP = ++GuideComp++"}),
         {{10, 8, 20, R::LetterCase, "COMP",
           "COMP = ++lenscomp++ differs from ++LensComp++ in letter case"},
          {11, 8, 21, R::ComponentTwice, "COMP",
           "COMP = ++GuideComp++ is listed twice (first on line 9)"}}},
        {"second product",
         console({"COMP = ++ReachComp++"}),
         {{9, 8, 21, R::SecondProduct, "COMP",
           "COMP = ++ReachComp++ names a second product; the file installs ++ConsoleProd++ "
           "(line 4)"}}},
        {"component ahead of the product",
         lines({"* ++ConsoleProd++", "COMP = ++LensComp++", "COMP = ++ConsoleComp++",
                "COMP = ++ToolboxComp++"}) +
             KEYWORD_LINES,
         {{2, 8, 20, R::ComponentBeforeProduct, "COMP",
           "COMP = ++LensComp++ stands before the product's COMP line (line 3); the first COMP "
           "line names the product"},
          {4, 8, 23, R::ComponentNotOffered, "COMP",
           "COMP = ++ToolboxComp++ is not offered for ++ConsoleProd++; " + consoleOffers}}},
        {"no COMP line names a product",
         lines({"* ++HubProd++", "COMP = ++LensComp++", "COMP = ++Nothing++"}),
         {{2, 8, 20, R::NoProduct, "COMP",
           "COMP = ++LensComp++ does not name a product; the first COMP line names the "
           "product: one of ++HubComp++, ++LoneComp++, ++KitComp++, ++ConsoleComp++, "
           "++GateLoneComp++, ++GateFleetComp++, ++ReachComp++"},
          {3, 8, 19, R::UnknownComponent, "COMP", "COMP = ++Nothing++ is not a component"}}},
        {"no COMP line at all",
         lines({"* ++HubProd++", "", "OVERWRITE = YES"}),
         {{1, 1, 1, R::NoProduct, "COMP",
           "the file has no COMP line; the first one names the product: one of ++HubComp++, "
           "++LoneComp++, ++KitComp++, ++ConsoleComp++, ++GateLoneComp++, ++GateFleetComp++, "
           "++ReachComp++"}}},
        {"empty file",
         "",
         {{1, 1, 1, R::NoProduct, "COMP",
           "the file has no COMP line; the first one names the product: one of ++HubComp++, "
           "++LoneComp++, ++KitComp++, ++ConsoleComp++, ++GateLoneComp++, ++GateFleetComp++, "
           "++ReachComp++"}}},
        {"the product's identifier in other letters",
         lines({"COMP = ++hubcomp++"}) + KEYWORD_LINES,
         {{1, 8, 19, R::LetterCase, "COMP",
           "COMP = ++hubcomp++ differs from ++HubComp++ in letter case"}}},
        {"words of the keyword lines",
         hub({"OVERWRITE = NO", "CFGUPDATE = SOMETIMES", "SAVEBACKUP = Y", "overwrite = yes"}),
         {{9, 1, 10, R::SetTwice, "OVERWRITE", "OVERWRITE is set twice (first on line 5)"},
          {10, 1, 10, R::SetTwice, "CFGUPDATE", "CFGUPDATE is set twice (first on line 6)"},
          {10, 13, 22, R::KeywordValue, "CFGUPDATE", "CFGUPDATE = SOMETIMES is not AUTO or MANUAL"},
          {11, 1, 11, R::SetTwice, "SAVEBACKUP", "SAVEBACKUP is set twice (first on line 7)"},
          {11, 14, 15, R::KeywordValue, "SAVEBACKUP", "SAVEBACKUP = Y is not YES or NO"},
          {12, 1, 10, R::LetterCase, "OVERWRITE",
           "overwrite differs from OVERWRITE in letter case"},
          {12, 1, 10, R::SetTwice, "OVERWRITE", "OVERWRITE is set twice (first on line 5)"},
          {12, 13, 16, R::LetterCase, "OVERWRITE",
           "OVERWRITE = yes differs from YES in letter case"}}},
        {"FILE twice",
         hub({"FILE = D:\\DATA"}),
         {{9, 1, 5, R::SetTwice, "FILE", "FILE is set twice (first on line 3)"}}},
    });
}

// An unknown name gets the nearest known name as a hint, both names when two are given (as for
// DFT_MON_SXXT), and none when nothing is close, as for XYZZY. A name spans from column 1 to one
// past its last letter.
TEST(ResponseCheck, SettingNames) {
    // A parameter of another product is named with the products it applies to. A repeated setting
    // is flagged on its later line, while both values are still checked. The alias KX7BQTIMERF is
    // reported under KX7BQTIME, which also counts it for SetTwice. Blanks and tabs around name and
    // value are skipped: in "  AGENTPRI", Tab, "=", Tab, "250  ", the value spans 14 to 17 and
    // leaves out the trailing blanks.
    expectFindings({
        {"unknown names, with the closest when one is near",
         hub({"AGENTPRIO = 5", "DFT_MON_LOK = ON", "CMOP = ++LensComp++", "XYZZY = 1",
              "DFT_MON_SXXT = ON"}),
         {{9, 1, 10, R::UnknownParameter, "AGENTPRIO",
           "unknown parameter AGENTPRIO; did you mean AGENTPRI?"},
          {10, 1, 12, R::UnknownParameter, "DFT_MON_LOK",
           "unknown parameter DFT_MON_LOK; did you mean DFT_MON_LOCK?"},
          {11, 1, 5, R::UnknownParameter, "CMOP", "unknown parameter CMOP; did you mean COMP?"},
          {12, 1, 6, R::UnknownParameter, "XYZZY", "unknown parameter XYZZY"},
          {13, 1, 13, R::UnknownParameter, "DFT_MON_SXXT",
           "unknown parameter DFT_MON_SXXT; did you mean DFT_MON_SORT or DFT_MON_STMT?"}}},
        {"parameters of other products",
         console({"AGENTPRI = -1", "KEEPDARI = YES", "DIAGLEVEL = 4"}),
         {{9, 1, 9, R::NotForProduct, "AGENTPRI",
           "AGENTPRI does not apply to ++ConsoleProd++; it applies to ++HubProd++, "
           "++LoneProd++, ++GateLoneProd++, ++GateFleetProd++"},
          {10, 1, 9, R::NotForProduct, "KEEPDARI",
           "KEEPDARI does not apply to ++ConsoleProd++; it applies to ++HubProd++"}}},
        {"set twice, both values checked",
         hub({"DIAGLEVEL = 5", "DIAGLEVEL = 2"}),
         {{9, 13, 14, R::ValueNotAccepted, "DIAGLEVEL", "DIAGLEVEL = 5 is not 0 - 4"},
          {10, 1, 10, R::SetTwice, "DIAGLEVEL", "DIAGLEVEL is set twice (first on line 9)"}}},
        {"other letters and the alias",
         hub({"agentpri = -1", "KX7BQTIMERF = 0", "KX7BQTIME = 5"}),
         {{9, 1, 9, R::LetterCase, "AGENTPRI", "agentpri differs from AGENTPRI in letter case"},
          {10, 1, 12, R::AliasName, "KX7BQTIME",
           "KX7BQTIMERF is the alias of KX7BQTIME, the name the dialog writes"},
          {10, 15, 16, R::ValueNotAccepted, "KX7BQTIME", "KX7BQTIMERF = 0 is not >= 1"},
          {11, 1, 10, R::SetTwice, "KX7BQTIME", "KX7BQTIME is set twice (first on line 10)"}}},
        {"blanks and tabs around name and value",
         hub({"  AGENTPRI\t=\t250  ", "\tDIAGLEVEL=9"}),
         {{9, 14, 17, R::ValueNotAccepted, "AGENTPRI",
           "AGENTPRI = 250 is not -1 or 200 - 231 or 300 - 331 or 400 - 431"},
          {10, 12, 13, R::ValueNotAccepted, "DIAGLEVEL", "DIAGLEVEL = 9 is not 0 - 4"}}},
    });
}

// Integer rows accept lists of values and ranges, as the AGENTPRI message shows. "0 - 4" given as
// a value is not a whole number, and a value past 2147483647 gets its own rule, ValueBeyond32Bits,
// rather than ValueNotAccepted.
TEST(ResponseCheck, SettingValues) {
    // MAXCAGENTS, MAXDARI and MAX_IDLEAGENTS are bounded by the file's MAXAGENTS wherever it
    // stands. Otherwise they are bounded by its largest accepted value, 64000, both when none is
    // set and when the one set is itself refused, and the message says which. Text values count
    // characters, and a long value is quoted as its first 60 followed by "...", while DIAGPATH's
    // 215 characters pass. A list is checked item by item, and the span covers only the bad item,
    // such as NETBEUI at 17 to 24. An empty item between commas is a zero-width span at 19.
    expectFindings({
        {"integer bounds and their kinds",
         hub({"AGENTPRI = 250", "AGENT_STACK_SZ = 7", "ASLHEAPSZ = 524289", "DIAGLEVEL = 0 - 4",
              "KX7RQTIME = 0", "PWQSQLLIMIT = 2147483648", "MAXTOTFILOP = 100",
              "KX7NBRECVBUFFSIZE = 65536"}),
         {{9, 12, 15, R::ValueNotAccepted, "AGENTPRI",
           "AGENTPRI = 250 is not -1 or 200 - 231 or 300 - 331 or 400 - 431"},
          {10, 18, 19, R::ValueNotAccepted, "AGENT_STACK_SZ", "AGENT_STACK_SZ = 7 is not 8 - 1000"},
          {11, 13, 19, R::ValueNotAccepted, "ASLHEAPSZ", "ASLHEAPSZ = 524289 is not 1 - 524288"},
          {12, 13, 18, R::ValueNotAccepted, "DIAGLEVEL",
           "DIAGLEVEL = 0 - 4 is not a whole number: 0 - 4"},
          {13, 13, 14, R::ValueNotAccepted, "KX7RQTIME", "KX7RQTIME = 0 is not >= 1"},
          {14, 15, 25, R::ValueBeyond32Bits, "PWQSQLLIMIT",
           "PWQSQLLIMIT = 2147483648 is more than 2147483647, the largest 32-bit whole number"}}},
        {"bounded by the file's MAXAGENTS, set after them",
         hub({"MAXCAGENTS = 401", "MAXDARI = 400", "MAX_IDLEAGENTS = -1", "MAXAGENTS = 400"}),
         {{9, 14, 17, R::ValueNotAccepted, "MAXCAGENTS",
           "MAXCAGENTS = 401 is not -1 or 1 - 400 (MAXAGENTS = 400 on line 12)"},
          {11, 18, 20, R::ValueNotAccepted, "MAX_IDLEAGENTS",
           "MAX_IDLEAGENTS = -1 is not 0 - 400 (MAXAGENTS = 400 on line 12)"}}},
        {"bounded by the largest MAXAGENTS without a setting",
         hub({"MAXCAGENTS = 0", "MAXDARI = 64001", "MAX_IDLEAGENTS = 64000"}),
         {{9, 14, 15, R::ValueNotAccepted, "MAXCAGENTS",
           "MAXCAGENTS = 0 is not -1 or 1 - 64000 (the file sets no MAXAGENTS, so its largest "
           "value counts)"},
          {10, 11, 16, R::ValueNotAccepted, "MAXDARI",
           "MAXDARI = 64001 is not -1 - 64000 (the file sets no MAXAGENTS, so its largest value "
           "counts)"}}},
        {"with a MAXAGENTS that is itself wrong",
         hub({"MAXAGENTS = 0", "MAXCAGENTS = 64001"}),
         {{9, 13, 14, R::ValueNotAccepted, "MAXAGENTS", "MAXAGENTS = 0 is not 1 - 64000"},
          {10, 14, 19, R::ValueNotAccepted, "MAXCAGENTS",
           "MAXCAGENTS = 64001 is not -1 or 1 - 64000 (MAXAGENTS on line 9 is not valid, so its "
           "largest value counts)"}}},
        {"CPUSPEED",
         hub({"CPUSPEED = 0", "CPUSPEED = 0.5"}),
         {{9, 12, 13, R::ValueNotAccepted, "CPUSPEED", "CPUSPEED = 0 is not -1 or 1e-10 - 1"},
          {10, 1, 9, R::SetTwice, "CPUSPEED", "CPUSPEED is set twice (first on line 9)"}}},
        {"text length",
         hub({"NNAME = ABCDEFGHI", "DIAGPATH = " + std::string(215, 'p'),
              "SVCENAME = " + std::string(100, 's')}),
         {{9, 9, 18, R::ValueTooLong, "NNAME",
           "NNAME = ABCDEFGHI is 9 characters long, more than 8"},
          {11, 12, 112, R::ValueTooLong, "SVCENAME",
           "SVCENAME = " + std::string(60, 's') + "... is 100 characters long, more than 14"}}},
        {"each word list",
         hub({"DFT_MON_SORT = ONN", "DIR_CACHE = yes", "PWQSQLRTYPE = CS, RR, or UR",
              "PWQSQLUTYPE = SHARED", "INDEXREC = APPC, TCPIP", "KX7COMM = TCPIP,NETBEUI",
              "KX7CHKPTR = OFF", "KEEPDARI = NO"}),
         {{9, 16, 19, R::ValueNotAccepted, "DFT_MON_SORT", "DFT_MON_SORT = ONN is not ON or OFF"},
          {10, 13, 16, R::LetterCase, "DIR_CACHE",
           "DIR_CACHE = yes differs from YES in letter case"},
          {11, 15, 28, R::ValueNotAccepted, "PWQSQLRTYPE",
           "PWQSQLRTYPE = CS, RR, or UR is not CS, RR or UR"},
          {12, 15, 21, R::ValueNotAccepted, "PWQSQLUTYPE",
           "PWQSQLUTYPE = SHARED is not EXCLUSIVE or SHARE"},
          {13, 12, 23, R::ValueTooLong, "INDEXREC",
           "INDEXREC = APPC, TCPIP is 11 characters long, more than 7"},
          {14, 17, 24, R::ValueNotAccepted, "KX7COMM",
           "KX7COMM = TCPIP,NETBEUI: NETBEUI is not APPC, IPXSPX, NETBIOS, NPIPE or TCPIP"}}},
        {"IPX_SOCKET",
         hub({"IPX_SOCKET = 0x1F", "IPX_SOCKET = 8a0F"}),
         {{9, 14, 18, R::ValueNotAccepted, "IPX_SOCKET",
           "IPX_SOCKET = 0x1F is not 4 hexadecimal digits: 0000 - FFFF"},
          {10, 1, 11, R::SetTwice, "IPX_SOCKET", "IPX_SOCKET is set twice (first on line 9)"}}},
        {"each list row",
         hub({"KX7NBADAPTERS = 0, 1, 16", "KX7NBINTRLISTENS = 1 - 10", "KX7NBSESSIONS = 5,,6",
              "KX7NBXTRANCBS = 254, 4"}),
         {{9, 23, 25, R::ValueNotAccepted, "KX7NBADAPTERS",
           "KX7NBADAPTERS = 0, 1, 16: 16 is not 0 - 15"},
          {10, 20, 26, R::ValueNotAccepted, "KX7NBINTRLISTENS",
           "KX7NBINTRLISTENS = 1 - 10 is not a whole number: 1 - 10"},
          {11, 19, 19, R::ValueNotAccepted, "KX7NBSESSIONS",
           "KX7NBSESSIONS = 5,,6: has an empty item"},
          {12, 22, 23, R::ValueNotAccepted, "KX7NBXTRANCBS",
           "KX7NBXTRANCBS = 254, 4: 4 is not 5 - 254"}}},
        {"a value with control bytes stays on one line",
         hub({std::string("TP_MON_NAME = A\x1B[2JB\x7F") + std::string(20, 'x')}),
         {{9, 16, 17, R::ControlCharacter, "TP_MON_NAME",
           "TP_MON_NAME = A\\x1B[2JB\\x7F" + std::string(20, 'x') + ": \\x1B " + CONTROL}}},
    });
}

TEST(ResponseCheck, TheFileItself) {
    // A name and value without "=" get MissingEquals at the point just after the name, while blank
    // lines, Tab-only lines and comments pass. The header is compared only when it names a known
    // product, so free text there gives nothing. A byte-order mark spans its three bytes, columns
    // 1 to 4.
    expectFindings({
        {"LF only",
         "* ++HubProd++\n\nCOMP = ++HubComp++\nOVERWRITE = YES\nCFGUPDATE = AUTO\nSAVEBACKUP = "
         "NO\n",
         {{1, 14, 14, R::LineEnd, "",
           "6 of 6 lines end in LF only; the dialog ends every line with CR LF"}}},
        {"mixed, and no line end at the last line",
         "* ++HubProd++\r\n\r\nCOMP = ++HubComp++\nOVERWRITE = YES\rCFGUPDATE = AUTO\r\n"
         "SAVEBACKUP = NO",
         {{3, 19, 19, R::LineEnd, "",
           "1 of 6 lines end in LF only and 1 in CR only; the dialog ends every line with CR LF"},
          {6, 16, 16, R::LastLineUnended, "",
           "the last line has no line end; the dialog ends every line with CR LF"}}},
        {"lines that are nothing known",
         hub({"AGENTPRI 250", "hello world", "= 5",
              "  *AGENTPRI = -1 or 200 - 231 or 300 - 331 or 400 - 431", "\t", "*"}),
         {{9, 9, 9, R::MissingEquals, "AGENTPRI",
           "AGENTPRI has no \"=\": a setting is written NAME = value"},
          {10, 1, 12, R::UnreadableLine, "",
           "hello world is neither a comment (* ...), a keyword line nor a setting (NAME = "
           "value)"},
          {11, 1, 4, R::UnreadableLine, "",
           "= 5 is neither a comment (* ...), a keyword line nor a setting (NAME = value)"}}},
        {"header naming another product",
         file("++LoneProd++", "++HubComp++", {}),
         {{1, 3, 15, R::HeaderProduct, "",
           "the header names ++LoneProd++, but the COMP line on line 4 installs ++HubProd++"}}},
        {"header edited into something else",
         file("Hub for the second floor", "++HubComp++", {}),
         {}},
        {"byte-order mark",
         "\xEF\xBB\xBF" + hub({}),
         {{1, 1, 4, R::ByteOrderMark, "",
           "the file starts with a byte-order mark (EF BB BF), which the dialog never writes; "
           "save it without one"}}},
    });
}

// A parameter's comment line holds its description, with any word for "or" the composer
// was given; a value there is not used, and any other text is another catalogue's. Notes,
// whose first word is no parameter's name, are left alone, and nothing of the password is
// quoted.
TEST(ResponseCheck, CommentLines) {
    // The description that AGENTPRI's row holds, as OtherDescription and error messages quote it.
    const std::string agentpri = "-1 or 200 - 231 or 300 - 331 or 400 - 431";
    // Ends every ValueBehindAsterisk message, ahead of any refusal appended to it.
    const std::string notUsed = " is a comment, so the value is not used";
    // A comment line holding a value gets ValueBehindAsterisk on the value, with the refusal the
    // value would get as a setting appended, and an alias is reported as its parameter. A
    // commented value beside a live setting of the same parameter is left alone. Texts that differ
    // from this catalogue's description, such as MAYBE for DIR_CACHE or an empty one quoted as "",
    // give OtherDescription. So does a description that mixes "or" and "ou", while one using ou,
    // OR or no word throughout passes. The password's value shows as (hidden) in every message,
    // though its span still covers the bytes.
    expectFindings({
        {"values behind an asterisk",
         hub({"*AGENTPRI          = 210", "*DIR_CACHE = yes", "*KX7BQTIMERF = 5",
              "*NNAME = MYNODE"}),
         {{9, 22, 25, R::ValueBehindAsterisk, "AGENTPRI", "*AGENTPRI = 210" + notUsed},
          {10, 14, 17, R::ValueBehindAsterisk, "DIR_CACHE", "*DIR_CACHE = yes" + notUsed},
          {11, 16, 17, R::ValueBehindAsterisk, "KX7BQTIME", "*KX7BQTIME = 5" + notUsed},
          {12, 10, 16, R::ValueBehindAsterisk, "NNAME", "*NNAME = MYNODE" + notUsed}}},
        {"values behind an asterisk that would be refused as settings",
         hub({"*AGENTPRI          = 250", "*KX7NBADAPTERS = 0, 1, 16", "*NNAME = ABCDEFGHIJ"}),
         {{9, 22, 25, R::ValueBehindAsterisk, "AGENTPRI",
           "*AGENTPRI = 250" + notUsed + "; without the asterisk it is an error too: 250 is not " +
               agentpri},
          {10, 18, 26, R::ValueBehindAsterisk, "KX7NBADAPTERS",
           "*KX7NBADAPTERS = 0, 1, 16" + notUsed +
               "; without the asterisk it is an error too: 16 is not 0 - 15"},
          {11, 10, 20, R::ValueBehindAsterisk, "NNAME",
           "*NNAME = ABCDEFGHIJ" + notUsed +
               "; without the asterisk it is an error too: ABCDEFGHIJ is 10 characters long, "
               "more than 8"}}},
        {"an old value kept aside beside the setting",
         hub({"*AGENTPRI          = 210", "AGENTPRI = 220", "*DIAGLEVEL = 3", "diaglevel = 2"}),
         {{12, 1, 10, R::LetterCase, "DIAGLEVEL",
           "diaglevel differs from DIAGLEVEL in letter case"}}},
        {"descriptions of another catalogue",
         hub({"*AGENTPRI          = -1 or 200 - 231", "*NNAME = char(9)", "*DIR_CACHE = MAYBE",
              "*NNAME =", "*AGENTPRI = -1 or 200 - 231 ou 300 - 331 or 400 - 431"}),
         {{9, 22, 37, R::OtherDescription, "AGENTPRI",
           "*AGENTPRI = -1 or 200 - 231 differs from this catalogue's description: " + agentpri},
          {10, 10, 17, R::OtherDescription, "NNAME",
           "*NNAME = char(9) differs from this catalogue's description: char(8)"},
          {11, 14, 19, R::OtherDescription, "DIR_CACHE",
           "*DIR_CACHE = MAYBE differs from this catalogue's description: YES or NO"},
          {12, 9, 9, R::OtherDescription, "NNAME",
           "*NNAME = \"\" differs from this catalogue's description: char(8)"},
          {13, 13, 54, R::OtherDescription, "AGENTPRI",
           "*AGENTPRI = -1 or 200 - 231 ou 300 - 331 or 400 - 431 differs from this "
           "catalogue's description: " +
               agentpri}}},
        {"the password's comment line is never quoted",
         hub({"*VEXO_PASSWORD = hunter2", "*vexo_password = " + std::string(65, 'h'),
              "*VEXO_PASSWORD = char(32)"}),
         {{9, 18, 25, R::ValueBehindAsterisk, "VEXO_PASSWORD",
           "*VEXO_PASSWORD = (hidden)" + notUsed},
          {10, 18, 83, R::ValueBehindAsterisk, "VEXO_PASSWORD",
           "*VEXO_PASSWORD = (hidden)" + notUsed +
               "; without the asterisk it is an error too: (hidden) is 65 characters long, more "
               "than 64"},
          {11, 18, 26, R::OtherDescription, "VEXO_PASSWORD",
           "*VEXO_PASSWORD = (hidden) differs from this catalogue's description: char(64)"}}},
        {"descriptions with another word for \"or\", or in other letters, and notes",
         hub({"*DIR_CACHE         = YES oder NO",
              "*AGENTPRI = -1 ou 200 - 231 ou 300 - 331 ou 400 - 431",
              "*agentpri = -1 OR 200 - 231 OR 300 - 331 OR 400 - 431", "*CPUSPEED = -1  1e-10 - 1",
              "* set by the night shift, 2026-11-02", "*AGENTPRI 250", "* Note: AGENTPRI = 250",
              "*XYZZY = 5", "**AGENTPRI = 250", "*vexo_pasword = hunter2", "*FILE = D:\\X", "*",
              "  *  DIAGLEVEL = 0 - 4"}),
         {}},
    });
}

// The dialog writes an OVERWRITE, a CFGUPDATE and a SAVEBACKUP line in every file; one that is
// gone, or turned into a comment, is named with what the dialog writes there.
TEST(ResponseCheck, KeywordLinesGone) {
    // Every missing-keyword message ends with what the dialog writes there, one of these three
    // tails.
    const std::string overwrite = "the dialog writes OVERWRITE = YES in every file";
    const std::string cfgUpdate =
        "the dialog writes CFGUPDATE = AUTO when \"Update CONFIG.SYS\" is checked (as it is at "
        "first), else MANUAL";
    const std::string saveBackup =
        "the dialog writes SAVEBACKUP = YES when \"Save backup if product is already installed\" "
        "is checked (it is not at first), else NO";
    const std::string head = lines(
        {"* ++HubProd++", "", "FILE              = C:\\PENTAK", "COMP              = ++HubComp++"});
    // A missing keyword line is reported at the end of the last keyword line present ahead of
    // where the dialog writes it. With CFGUPDATE present, SAVEBACKUP's finding is at 6:25, and
    // with OVERWRITE commented out, CFGUPDATE's falls back to the COMP line at 4:32. A commented
    // keyword line is reported on itself, from its asterisk, and a note that mentions CFGUPDATE
    // does not count as that line. When all three are gone, they share 4:32 in the dialog's order.
    expectFindings({
        {"SAVEBACKUP gone",
         head + lines({"OVERWRITE         = YES", "CFGUPDATE         = AUTO", ""}),
         {{6, 25, 25, R::KeywordLineMissing, "SAVEBACKUP",
           "the file has no SAVEBACKUP line; " + saveBackup}}},
        {"OVERWRITE behind an asterisk, CFGUPDATE in a note",
         head + lines({"  *OVERWRITE         = YES", "* CFGUPDATE was AUTO",
                       "SAVEBACKUP        = NO"}),
         {{4, 32, 32, R::KeywordLineMissing, "CFGUPDATE",
           "the file has no CFGUPDATE line; " + cfgUpdate},
          {5, 3, 27, R::KeywordLineMissing, "OVERWRITE",
           "the file has no OVERWRITE line: *OVERWRITE         = YES is a comment; " + overwrite}}},
        {"all three gone",
         head,
         {{4, 32, 32, R::KeywordLineMissing, "OVERWRITE",
           "the file has no OVERWRITE line; " + overwrite},
          {4, 32, 32, R::KeywordLineMissing, "CFGUPDATE",
           "the file has no CFGUPDATE line; " + cfgUpdate},
          {4, 32, 32, R::KeywordLineMissing, "SAVEBACKUP",
           "the file has no SAVEBACKUP line; " + saveBackup}}},
    });
}

// PasswordReadable depends on the mode only when a live VEXO_PASSWORD setting is present, and it
// spans the name. The wording depends on whether group and others can both read the file or only
// the group can, and the mode is printed in octal.
TEST(ResponseCheck, PasswordThatOthersMayRead) {
    const std::string password = hub({"VEXO_PASSWORD = secret"});
    // Mode 0600, a missing mode and a password that is only in a comment give nothing. The last
    // case shows that a too-long password is reported without its value even when the mode is
    // fine.
    expectFindings({
        {"readable by all",
         password,
         {{9, 1, 14, R::PasswordReadable, "VEXO_PASSWORD",
           "test.rsp sets VEXO_PASSWORD and may be read by group and others (mode 0644); let "
           "only its owner read it (chmod go-rwx)"}},
         0644},
        {"readable by its group",
         password,
         {{9, 1, 14, R::PasswordReadable, "VEXO_PASSWORD",
           "test.rsp sets VEXO_PASSWORD and may be read by its group (mode 0640); let only its "
           "owner read it (chmod go-rwx)"}},
         0640},
        {"its owner's only", password, {}, 0600},
        {"standard input, which has no mode", password, {}, std::nullopt},
        {"no password", hub({"*VEXO_PASSWORD = char(64)"}), {}, 0644},
        {"the password is never quoted",
         hub({"VEXO_PASSWORD = " + std::string(65, 's')}),
         {{9, 17, 82, R::ValueTooLong, "VEXO_PASSWORD",
           "VEXO_PASSWORD = (hidden) is 65 characters long, more than 64"}},
         0600},
    });
}

// In UTF-8 a character of several bytes counts once, as the locale counts it, and a long
// value is cut at a character's end when it is quoted.
TEST(ResponseCheck, Utf8CharactersCountOnceInAUtf8Locale) {
    // The default CodeSet, as the next test shows, counts every byte as a character; this one does
    // not.
    const CodeSet utf8 = CodeSet::named("UTF-8");
    const std::string e = "\xC3\xA9";
    const auto five =
        checkResponseFile(hub({"NNAME = " + e + e + e + e + e}), utf8, "test.rsp", std::nullopt);
    ASSERT_EQ(five.size(), 1u);
    // Ten bytes but five characters, so it is over NNAME's 8 only in bytes and the rule is
    // ValueLongerInBytes. The span 9 to 19 counts bytes, not characters.
    EXPECT_EQ(five[0], (Expected{9, 9, 19, R::ValueLongerInBytes, "NNAME",
                                 "NNAME = " + e + e + e + e + e +
                                     " is 10 bytes long, more than 8; it fits only if a character "
                                     "of several bytes counts once (5 characters)"}
                            .finding()));
    std::string nine;
    for (int i = 0; i < 9; ++i) {
        nine += e;
    }
    // Nine characters are over 8 even when each counts once, so this is the character-count
    // message.
    EXPECT_EQ(
        checkResponseFile(hub({"NNAME = " + nine}), utf8, "test.rsp", std::nullopt)[0].message,
        "NNAME = " + nine + " is 9 characters long, more than 8");
    // 36 characters of two bytes after an x: the quote stops at the first character's end past
    // 60 bytes, after 30 of them.
    std::string shown = "x";
    for (int i = 0; i < 30; ++i) {
        shown += e;
    }
    // The value is an x followed by 36 two-byte characters, 37 characters in 73 bytes. Twenty-nine
    // of them after the x reach only 59 bytes, so the quote takes 30, ending at 61 bytes.
    const auto cut = checkResponseFile(hub({"SVCENAME = x" + nine + nine + nine + nine}), utf8,
                                       "test.rsp", std::nullopt);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].message, "SVCENAME = " + shown + "... is 37 characters long, more than 14");
}

TEST(ResponseCheck, DoubleByteCharactersCountOnceUnderTheirCharacterSet) {
    // Ten bytes after "NNAME = " that SHIFT_JIS reads as five two-byte characters. Under it they
    // are over 8 only in bytes; under the default CodeSet they are ten characters.
    const std::string name = hub({"NNAME = \x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C"});
    const auto underDoubleByte =
        checkResponseFile(name, CodeSet::named("SHIFT_JIS"), "test.rsp", std::nullopt);
    const auto underSingleByte = checkResponseFile(name, CodeSet(), "test.rsp", std::nullopt);
    ASSERT_EQ(underDoubleByte.size(), 1u);
    EXPECT_EQ(underDoubleByte[0].rule, R::ValueLongerInBytes);
    ASSERT_EQ(underSingleByte.size(), 1u);
    EXPECT_EQ(underSingleByte[0].rule, R::ValueTooLong);

    // A control byte after a lead byte is no character of the pair: it is quoted as a byte.
    const auto control = checkResponseFile(hub({"NNAME = \x95\x01\x95\x5C" + std::string(8, 'x')}),
                                           CodeSet::named("GBK"), "test.rsp", std::nullopt);
    // The lead byte stays raw in the quote, while the control byte after it is escaped and named.
    // Although the value also runs past NNAME's 8, only the ControlCharacter finding comes back.
    ASSERT_EQ(control.size(), 1u);
    EXPECT_EQ(control[0].message,
              "NNAME = \x95\\x01\x95\x5C" + std::string(8, 'x') + ": \\x01 " + CONTROL);
}

// Each rule's example, where its row places it, gives exactly one finding: its rule's, at
// the example's line. In UTF-8, where a character of several bytes counts once.
TEST(ResponseCheck, EachRulesExampleGivesItsFinding) {
    // The dialog's own file must pass even with a mode that others may read, so it holds no live
    // password.
    EXPECT_TRUE(checkResponseFile(dialogFile(), CodeSet(), "dialog.rsp", 0644).empty());
    for (const RuleRow& row : RULES) {
        SCOPED_TRACE(row.code);
        // exampleFile places the row's example in a file, with a mode for rules that need one. The
        // messages of all findings are gathered so that a failure shows what came instead.
        const ExampleFile example = exampleFile(row);
        const auto found =
            checkResponseFile(example.bytes, CodeSet::named("UTF-8"), "example.rsp", example.mode);
        std::string messages;
        for (const Finding& finding : found) {
            messages += std::string(ruleRow(finding.rule).code) + " " + finding.message + "\n";
        }
        ASSERT_EQ(found.size(), 1u) << messages;
        EXPECT_EQ(found[0].rule, row.rule) << messages;
        EXPECT_EQ(found[0].severity, row.severity);
    }
}

// Every file the dialog writes passes without a finding, for every product, a spread of
// component sets, both options, the directories the dialog accepts and any word for "or" it
// may load (at most 15 bytes).
TEST(ResponseCheck, FilesTheDialogWritesHaveNoFinding) {
    // The words for "or" include the empty word, multi-byte text and a phrase with a comma. The
    // options loop below goes through each of them four times.
    const std::vector<std::string> orWords = {
        "or", "oder", "", "\xE3\x81\xBE\xE3\x81\x9F\xE3\x81\xAF", "or else, maybe"};
    // Directories that are blank-padded, in lower case, with punctuation, with blanks or a
    // trailing Tab, and one of over 256 characters.
    const std::vector<std::string> directories = {
        "C:\\PENTAK",       "",
        "  D:\\DATA   ",    "c:\\pentak\\data",
        "C:\\A;B,E=D+F[G]", "C:\\MY FILES\\.CFG",
        "C:\\PENTAK\\\t",   "Z:\\" + std::string(256, 'x'),
        "C:\\PENTAK\\",  // refused by the dialog, so never written
    };
    std::size_t checked = 0;
    for (std::uint32_t row = 0; row < PRODUCT_COUNT; ++row) {
        const ProductEntry& product = ProductTable[row];
        std::vector<std::string> offered;
        // ComponentTable ends at an entry whose bit is zero. An offered component is one whose bit
        // is in the product's mask, under the name its string resource holds.
        for (const ComponentEntry* c = ComponentTable.data(); c->bit; ++c) {
            if (c->bit & product.componentMask) {
                offered.push_back(
                    loadText(stringTable(), static_cast<ResourceId>(c->stringId), TEXT_BUFFER));
            }
        }
        // No component, all of them, each alone and each neighbouring pair. For three offered
        // components that is 2 + 3 + 2 = 7 sets.
        std::vector<std::vector<std::string>> componentSets = {{}, offered};
        for (std::size_t i = 0; i < offered.size(); ++i) {
            componentSets.push_back({offered[i]});
            if (i + 1 < offered.size()) {
                componentSets.push_back({offered[i], offered[i + 1]});
            }
        }
        for (const auto& components : componentSets) {
            for (const std::string& directory : directories) {
                // The empty directory is always kept; any other that isFullyQualifiedDirectory
                // refuses is skipped.
                if (!directory.empty() && !isFullyQualifiedDirectory(directory, CodeSet())) {
                    continue;
                }
                // Bits 0 and 1 of options give the two flags, and options / 4 picks the word for
                // "or". For example, options 13 sets the first flag, clears the second and picks
                // orWords[3].
                for (int options = 0; options < 4 * static_cast<int>(orWords.size()); ++options) {
                    const ResponseChoices choices{
                        row,
                        loadText(stringTable(), static_cast<ResourceId>(product.displayStringId),
                                 TEXT_BUFFER),
                        directory,
                        components,
                        (options & 1) != 0,
                        (options & 2) != 0};
                    const std::string& orWord = orWords[options / 4];
                    const std::string bytes = composeResponseFile(choices, orWord, CodeSet());
                    const auto found = checkResponseFile(bytes, CodeSet(), "dialog.rsp", 0644);
                    ++checked;
                    // The streamed text reads found[0], but it is evaluated only when the
                    // expectation fails, that is, when found is not empty.
                    EXPECT_TRUE(found.empty())
                        << "row " << row << ", directory " << directory << ", " << orWord << ": "
                        << found[0].line << ":" << found[0].column << " " << found[0].message;
                }
            }
        }
    }
    // Guards against the loops passing by running over nothing.
    EXPECT_GT(checked, 5000u);
}

// What generate writes for a value, or why it refuses it: every problem check would report on
// the setting's line, warnings too, in check's words; words as the description spells them.
TEST(ValueToWrite, IsWhatCheckAcceptsWithoutAWarning) {
    // One value to write. maxAgents stands for the file's MAXAGENTS, and severity matters only for
    // a refusal.
    struct Row {
        const char* parameter;
        std::string value;
        std::optional<double> maxAgents;
        std::string written;  // the value written; empty when refused
        std::string message;  // the refusal, from the name on
        Severity severity = Severity::Error;
    };
    constexpr auto W = Severity::Warning;
    const std::string seventy(70, 'x');
    // Forty two-byte characters, 80 bytes, so they are over VEXO_OWNER's 64 only in bytes, and the
    // refusal is a warning.
    const std::string accented = [] {
        std::string text;
        for (int i = 0; i < 40; ++i) {
            text += "\xC3\xA9";
        }
        return text;
    }();
    // clang-format off
    const Row rows[] = {
        {"DIAGLEVEL",     "3",             {},   "3",             ""},
        {"DIAGLEVEL",     "4",             {},   "4",             ""},
        {"DIAGLEVEL",     "7",             {},   "",              "DIAGLEVEL = 7 is not 0 - 4"},
        {"DIAGLEVEL",     "3.0",           {},   "",              "DIAGLEVEL = 3.0 is not a whole number: 0 - 4"},
        {"DIR_CACHE",     "yes",           {},   "YES",           ""},
        {"PWQSQLRTYPE",   "Ur",            {},   "UR",            ""},
        {"KX7COMM",       "tcpip, Appc",   {},   "TCPIP, APPC",   ""},
        {"KX7COMM",       "tcpip,foo",     {},   "",              "KX7COMM = TCPIP,foo: foo is not APPC, IPXSPX, NETBIOS, NPIPE or TCPIP"},
        {"KX7NBADAPTERS", "0,,1",          {},   "",              "KX7NBADAPTERS = 0,,1: has an empty item"},
        {"IPX_SOCKET",    "0aF9",          {},   "0aF9",          ""},
        {"CPUSPEED",      "1e-10",         {},   "1e-10",         ""},
        {"MAXCAGENTS",    "500",           {},   "500",           ""},
        {"MAXCAGENTS",    "500",           400,  "",              "MAXCAGENTS = 500 is not -1 or 1 - 400"},
        {"MAXCAGENTS",    "400",           400,  "400",           ""},
        {"VEXO_OWNER",    "a\tb",          {},   "a\tb",          ""},
        {"VEXO_OWNER",    "a\nb",          {},   "",              "VEXO_OWNER = a\\x0Ab: \\x0A " + CONTROL},
        {"VEXO_OWNER",    seventy,         {},   "",              "VEXO_OWNER = " + std::string(60, 'x') + "... is 70 characters long, more than 64"},
        {"VEXO_OWNER",    accented,        {},   "",              "VEXO_OWNER = " + accented.substr(0, 60) + "... is 80 bytes long, more than 64; it fits only if a character of several bytes counts once (40 characters)", W},
        {"KX7BQTIME",     "3000000000",    {},   "",              "KX7BQTIME = 3000000000 is more than 2147483647, the largest 32-bit whole number", W},
        {"DIAGPATH",      "",              {},   "",              "DIAGPATH is given an empty value; leave it out to keep its comment line"},
        {"DIAGPATH",      " C:\\LOGS",     {},   "",              "DIAGPATH =  C:\\LOGS begins or ends with a blank or Tab, which the file would not keep: blanks around a value are not read"},
        {"VEXO_PASSWORD", seventy,         {},   "",              "VEXO_PASSWORD = (hidden) is 70 characters long, more than 64"},
        {"VEXO_PASSWORD", "x\x01y",        {},   "",              "VEXO_PASSWORD = (hidden): (hidden) " + CONTROL},
        {"VEXO_PASSWORD", "pw ",           {},   "",              "VEXO_PASSWORD = (hidden) begins or ends with a blank or Tab, which the file would not keep: blanks around a value are not read"},
    };
    // clang-format on
    CodeSet utf8 = CodeSet::named("UTF-8");
    // Accepted words are written as the description spells them ("yes" as YES, "tcpip, Appc" as
    // TCPIP, APPC), while hexadecimal digits keep their letters. Refusals include warnings, and
    // their messages leave out the MAXAGENTS note that check adds.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.parameter) + " = " + row.value);
        // The catalogue row is found through matchName, by the parameter's name.
        const ParameterEntry& entry = ParameterCatalogue[matchName(row.parameter).index];
        // Only the exact name SECRET_PARAMETER hides the value, as the VEXO_PASSWORD rows show.
        const bool hidden = std::string_view(row.parameter) == SECRET_PARAMETER;
        const ValueToWrite written =
            valueToWrite(entry, row.parameter, row.value, row.maxAgents, utf8, hidden);
        // An empty message means the value must be accepted and written exactly. The text after
        // EXPECT_FALSE dereferences problem only when there is one, since it is evaluated just on
        // failure.
        if (row.message.empty()) {
            EXPECT_FALSE(written.problem) << written.problem->message;
            EXPECT_EQ(written.value, row.written);
        } else {
            ASSERT_TRUE(written.problem);
            EXPECT_EQ(written.problem->message, row.message);
            EXPECT_EQ(written.problem->severity, row.severity);
        }
    }
}

// The MAXAGENTS that bounds other rows: one its row accepts, read as a number.
TEST(ValueToWrite, MaxAgentsBoundsOnlyWhenItsRowAcceptsIt) {
    // The value must pass MAXAGENTS's own row, 1 - 64000. A plus sign is taken, but 0, 64001, the
    // empty text and "4e2" (400 as a number) give nullopt.
    EXPECT_EQ(maxAgentsValue("400"), 400.0);
    EXPECT_EQ(maxAgentsValue("+64000"), 64000.0);
    EXPECT_EQ(maxAgentsValue("0"), std::nullopt);
    EXPECT_EQ(maxAgentsValue("64001"), std::nullopt);
    EXPECT_EQ(maxAgentsValue("4e2"), std::nullopt);
    EXPECT_EQ(maxAgentsValue(""), std::nullopt);
}

}  // namespace
}  // namespace kx7
