/*
 * Tests that two response files are compared by what an installation would read from them. The
 * helper parses both texts, compares the documents and turns each difference into one text line.
 * The tests then check three things: files that read the same give no lines, real changes come out
 * in catalogue order, and a password's value never appears in a line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/response_diff.h"
#include "response/response_document.h"

namespace kx7 {
namespace {

// A response file in the composer's layout: a product comment line, the FILE and COMP lines, the
// keywords, then settings with names padded before the `=`. The `*DIAGPATH` line is a comment, so
// it sets nothing here.
const std::string BASE =
    "* ++HubProd++\r\n\r\nFILE              = C:\\PENTAK\r\nCOMP              = ++HubComp++\r\n"
    "COMP              = ++LensComp++\r\nCOMP              = ++GuideComp++\r\n"
    "OVERWRITE         = YES\r\nCFGUPDATE         = AUTO\r\nSAVEBACKUP        = NO\r\n\r\n"
    "DIAGLEVEL         = 2\r\n*DIAGPATH          = char(215)\r\nDIR_CACHE         = YES\r\n"
    "KX7COMM           = TCPIP, NETBIOS\r\nCPUSPEED          = 0.5\r\n"
    "KX7BQTIME         = 10\r\n";

// Parses `before` and `after` separately and keeps the lines in the order compareResponseFiles
// returns them, so tests can compare the whole vector. An empty result means no difference was
// found.
std::vector<std::string> differences(const std::string& before, const std::string& after) {
    std::vector<std::string> lines;
    for (const Difference& difference :
         compareResponseFiles(readResponseDocument(before), readResponseDocument(after))) {
        lines.push_back(differenceLine(difference));
    }
    return lines;
}

// What an installation reads the same: comments, alignment, line ends, the letter case of
// names and words, the order of lines and components, numbers written otherwise, the alias.
TEST(ResponseDiff, FilesThatWouldInstallTheSameHaveNoDifference) {
    // One rewritten file and the name that gtest prints with a failing expectation.
    struct Row {
        const char* name;
        std::string after;
    };
    // Each text changes only what an installation ignores, so it must compare equal to BASE.
    const std::vector<Row> rows{
        {"comments added and removed",
         "* notes first\r\n" + BASE.substr(0, BASE.find("DIAGLEVEL")) +
             "* a note\r\n*DIAGLEVEL = 0 - 4\r\n" + BASE.substr(BASE.find("DIAGLEVEL"))},
        {"alignment and blanks around values",
         "COMP=++HubComp++\r\nCOMP = ++LensComp++  \r\nCOMP\t=\t++GuideComp++\r\nFILE = "
         "C:\\PENTAK\r\nOVERWRITE=YES\r\nCFGUPDATE =AUTO\r\nSAVEBACKUP= NO\r\nDIAGLEVEL=2\r\n"
         "DIR_CACHE = YES\r\nKX7COMM = TCPIP,NETBIOS\r\nCPUSPEED = 0.5\r\nKX7BQTIME = 10\r\n"},
        {"line ends of every kind",
         [] {
             std::string lf;
             // Dropping every '\r' turns each CRLF into a bare LF.
             for (char c : BASE) {
                 if (c != '\r') {
                     lf.push_back(c);
                 }
             }
             return lf.substr(0, lf.size() - 1);  // the last line without its end
         }()},
        {"names and words in other letters, numbers written otherwise, the alias",
         "comp = ++hubcomp++\r\ncomp = ++GUIDECOMP++\r\ncomp = ++lenscomp++\r\ncomp = "
         "++LensComp++\r\nfile = C:\\PENTAK\r\nOverWrite = yes\r\ncfgupdate = auto\r\n"
         "savebackup = no\r\ndiaglevel = +02\r\ndir_cache = yes\r\nkx7comm = tcpip , "
         "netbios\r\ncpuspeed = .50\r\nKX7BQTIMERF = 010\r\n"},
    };
    // Each pair is compared in both directions, so neither side's extra comments or aliases can
    // hide behind the argument order.
    for (const Row& row : rows) {
        EXPECT_EQ(differences(BASE, row.after), std::vector<std::string>{}) << row.name;
        EXPECT_EQ(differences(row.after, BASE), std::vector<std::string>{}) << row.name;
    }
}

// The product and the keywords in the order the composer writes them, the components removed
// and added by their place in the catalogue, the settings in catalogue order, then unknown
// names; a list's order counts, and a name set twice shows both values.
TEST(ResponseDiff, EachDifferenceIsOneLineInTheCatalogueOrder) {
    std::string after = BASE;
    // Each `from` must occur in `after`, or find returns npos and replace throws
    // std::out_of_range. The replacements run in order, and each one rewrites only the first
    // match.
    const auto replace = [&](const std::string& from, const std::string& to) {
        after.replace(after.find(from), from.size(), to);
    };
    replace("++HubComp++", "++KitComp++");
    replace("C:\\PENTAK", "D:\\KX7");
    // This drops one component line and adds another, which shows up as a removal and an addition
    // rather than a change.
    replace("COMP              = ++LensComp++\r\n", "COMP = ++ToolboxComp++\r\n");
    replace("CFGUPDATE         = AUTO", "CFGUPDATE = MANUAL");
    replace("DIAGLEVEL         = 2", "DIAGLEVEL = 3");
    // Taking the leading `*` away turns a comment into a setting, so the diff reports DIAGPATH as
    // added.
    replace("*DIAGPATH          = char(215)", "DIAGPATH = C:\\LOGS");
    replace("KX7COMM           = TCPIP, NETBIOS", "KX7COMM = NETBIOS, TCPIP");
    replace("CPUSPEED          = 0.5\r\n", "");
    // KX7BQTIME is set twice and both values show joined by "; ". FOO is an unknown name, so it
    // sorts last, and its tab and control byte appear escaped as \x09 and \x01.
    replace("KX7BQTIME         = 10", "KX7BQTIME = 10\r\nKX7BQTIME = 11\r\nFOO = bar\tbaz\x01");

    // The expected lines follow catalogue order, not the order the edits were made. The list order
    // counts: TCPIP, NETBIOS against NETBIOS, TCPIP is a difference.
    EXPECT_EQ(differences(BASE, after), (std::vector<std::string>{
                                            "COMP: ++HubComp++ -> ++KitComp++",
                                            "FILE: C:\\PENTAK -> D:\\KX7",
                                            "+ COMP ++ToolboxComp++",
                                            "- COMP (was ++LensComp++)",
                                            "CFGUPDATE: AUTO -> MANUAL",
                                            "- CPUSPEED (was 0.5)",
                                            "DIAGLEVEL: 2 -> 3",
                                            "+ DIAGPATH C:\\LOGS",
                                            "KX7BQTIME: 10 -> 10; 11",
                                            "KX7COMM: TCPIP, NETBIOS -> NETBIOS, TCPIP",
                                            "+ FOO bar\\x09baz\\x01",
                                        }));
}

// The password is compared but never shown, also where its line is misspelt.
TEST(ResponseDiff, ASecretIsComparedButNeverShown) {
    const std::string set = BASE + "VEXO_PASSWORD = hunter2\r\n";
    // The name in lower case still matches the password. Only the value differs, and the line says
    // "changed" without either value.
    const std::string other = BASE + "vexo_password = hunter3\r\n";
    // A misspelt name still counts as secret.
    const std::string misspelt = BASE + "VEXO_PASWORD = hunter2\r\n";
    EXPECT_EQ(differences(set, other), std::vector<std::string>{"VEXO_PASSWORD: changed"});
    EXPECT_EQ(differences(set, set), std::vector<std::string>{});
    EXPECT_EQ(differences(BASE, set), std::vector<std::string>{"+ VEXO_PASSWORD (hidden)"});
    EXPECT_EQ(differences(set, BASE), std::vector<std::string>{"- VEXO_PASSWORD (was hidden)"});
    // The misspelt name gives two differences, the password removed and an unknown name added.
    // Both must be marked secret and neither line may contain the value.
    const auto found =
        compareResponseFiles(readResponseDocument(set), readResponseDocument(misspelt));
    ASSERT_EQ(found.size(), 2u);
    for (const Difference& difference : found) {
        EXPECT_TRUE(difference.secret) << difference.name;
        EXPECT_EQ(differenceLine(difference).find("hunter"), std::string::npos);
    }
}

}  // namespace
}  // namespace kx7
