/*
 * Checks editor help on response documents. Each case reads bytes with readResponseDocument, then
 * asks completeAt or hoverAt at a zero-based line and byte offset and compares the result.
 * Completion is judged by how many choices come back, by the labels of the first few, and, for the
 * first choice, by the document text its replace range covers and by its new text. Hover is judged
 * by its range's text and its markdown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/response_assist.h"
#include "response/response_document.h"

namespace kx7 {
namespace {

const std::string HUB = "* ++HubProd++\r\n\r\nCOMP              = ++HubComp++\r\n";

// One completion query and what it should give. first may list fewer labels than count, and
// replaced and newText are compared only when some choice comes back.
struct CompletionCase {
    const char* name;
    std::string bytes;
    std::size_t line;
    std::size_t offset;
    std::size_t count;               // of the choices
    std::vector<std::string> first;  // their first labels
    std::string replaced;            // the bytes the first replaces
    std::string newText;             // of the first
};

// A file without a product offers 5 + 77 choices on a new line, and one fewer, 5 + 76, after HUB's
// COMP line. Over a comment or a setting's name, the first choice replaces the whole comment, or
// the name up to its value, as in "diag= ". The header, a text value and an unknown name offer
// nothing.
TEST(ResponseAssist, CompletionOffersWhatTheLineTakes) {
    const std::vector<CompletionCase> cases = {
        {"a new line of a file without product: every keyword and parameter",
         "* note\r\n",
         1,
         0,
         5 + 77,
         {"FILE", "COMP", "OVERWRITE"},
         "",
         "FILE              = "},
        {"the product's parameters only",
         HUB + "AG",
         3,
         2,
         5 + 76,
         {"FILE"},
         "AG",
         "FILE              = "},
        {"over a comment line, the whole line",
         HUB + "  *DIAG = 0 - 4",
         3,
         5,
         5 + 76,
         {"FILE"},
         "*DIAG = 0 - 4",
         "FILE              = "},
        {"over a setting's name, up to its value",
         HUB + "diag= 3",
         3,
         2,
         5 + 76,
         {"FILE"},
         "diag= ",
         "FILE              = "},
        {"not in the header", HUB, 0, 4, 0, {}, "", ""},
        {"the first COMP takes a product",
         "COMP = ",
         0,
         7,
         7,
         {"++HubComp++", "++LoneComp++"},
         "",
         "++HubComp++"},
        {"a later COMP takes the product's components",
         HUB + "COMP = ++l",
         3,
         10,
         9,
         {"++ToolboxComp++", "++GaugeComp++", "++LensComp++"},
         "++l",
         "++ToolboxComp++"},
        {"CFGUPDATE", HUB + "CFGUPDATE =  m ", 3, 13, 2, {"AUTO", "MANUAL"}, "m", "AUTO"},
        {"FILE: the dialog's first directory",
         "FILE = ",
         0,
         7,
         1,
         {"C:\\PENTAK"},
         "",
         "C:\\PENTAK"},
        {"a word", HUB + "DIR_CACHE = ", 3, 12, 2, {"YES", "NO"}, "", "YES"},
        {"an item of a list",
         HUB + "KX7COMM = TCPIP, ne ,APPC",
         3,
         19,
         5,
         {"APPC", "IPXSPX"},
         "ne",
         "APPC"},
        {"bounds up to the file's MAXAGENTS",
         HUB + "MAXAGENTS = 400\r\nMAXCAGENTS = ",
         4,
         13,
         3,
         {"-1", "1", "400"},
         "",
         "-1"},
        {"a number", HUB + "CPUSPEED = ", 3, 11, 3, {"-1", "1e-10", "1"}, "", "-1"},
        {"hexadecimal digits", HUB + "IPX_SOCKET = ", 3, 13, 2, {"0000", "FFFF"}, "", "0000"},
        {"a text has none", HUB + "DIAGPATH = ", 3, 11, 0, {}, "", ""},
        {"an unknown name has none", HUB + "AGENTPRIO = ", 3, 12, 0, {}, "", ""},
    };
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ResponseDocument document = readResponseDocument(c.bytes);
        const auto choices = completeAt(document, c.line, c.offset);
        EXPECT_EQ(choices.size(), c.count);
        std::vector<std::string> labels;
        // Only as many labels as the case lists are compared, so first is the leading part of the
        // choices, in order.
        for (std::size_t i = 0; i < choices.size() && i < c.first.size(); ++i) {
            labels.push_back(choices[i].label);
        }
        EXPECT_EQ(labels, c.first);
        if (!choices.empty()) {
            EXPECT_EQ(document.text(choices[0].replace), c.replaced);
            EXPECT_EQ(choices[0].newText, c.newText);
        }
    }
}

TEST(ResponseAssist, HoverTellsDescriptionAcceptedValuesWithMaxAgentsAndProducts) {
    const std::string bytes = HUB + "MAXAGENTS = 400\r\nMAXCAGENTS = 2\r\nKX7BQTIMERF = 1\r\n";
    const ResponseDocument document = readResponseDocument(bytes);
    const auto bounded = hoverAt(document, 4, 3);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(document.text(bounded->range), "MAXCAGENTS");
    EXPECT_EQ(bounded->markdown,
              "**MAXCAGENTS**: a whole number\n\nDescription: `-1, 1 - MAXAGENTS`\n\nAccepted: -1 "
              "or 1 - 400 (MAXAGENTS = 400 on line 4)\n\nApplies to: ++HubProd++, ++LoneProd++, "
              "++GateLoneProd++, ++GateFleetProd++");
    const auto alias = hoverAt(document, 5, 0);
    ASSERT_TRUE(alias);
    EXPECT_TRUE(alias->markdown.starts_with("`KX7BQTIMERF` is the alias of KX7BQTIME"));
    EXPECT_FALSE(hoverAt(document, 4, 12));  // on the value
    EXPECT_FALSE(hoverAt(document, 0, 3));   // on the header
}

}  // namespace
}  // namespace kx7
