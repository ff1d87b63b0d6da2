/*
 * Checks how a batch request becomes the choices a dialog would hold. Product and component names
 * match their listed text, or the name without + signs in any letter case. resolveRequest returns
 * either ordered choices or one problem sentence per fault. directoryProblem refuses a directory
 * the dialog's field could not hold or that holds a control character. Each resolved result is
 * also composed into a response file beside the expected choices, so both must compose the same
 * file. Every call takes a default CodeSet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/text_resources.h"
#include "tool/catalogue_names.h"
#include "tool/generate_request.h"

namespace kx7 {
namespace {

// A text that keeps any + signs must match the listed text exactly, so "++hubprod++" and
// "+HubProd+" fail. Without + signs, only the letter case may differ.
TEST(NamesText, TheTextOrItsNameWithoutPlusSignsInAnyCase) {
    struct Row {
        const char* given;
        bool names;
    };
    // clang-format off
    //  given                 names "++HubProd++"
    const Row rows[] = {
        {"++HubProd++",       true},
        {"hubprod",           true},
        {"HUBPROD",           true},
        {"HubProd",           true},
        {"++hubprod++",       false},  // with its + signs, only as listed
        {"+HubProd+",         false},
        {"hubpro",            false},
        {"hubprodx",          false},
        {"hub prod",          false},
        {"",                  false},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Rows have no name, so the given text goes into the failure message.
        EXPECT_EQ(namesText(row.given, "++HubProd++"), row.names) << row.given;
    }
    // findProduct returns the index of the product in the list, or nullopt when none matches.
    // "gatelOneprod" is index 4, and "LONEPROD" must give 1, not the GateLone entry whose name
    // ends the same way.
    EXPECT_EQ(findProduct("gatelonprod"), std::nullopt);
    EXPECT_EQ(findProduct("gatelOneprod"), 4u);
    EXPECT_EQ(findProduct("LONEPROD"), 1u) << "not ++GateLoneProd++, which ends the same";
}

// The choices that the dialog would hold for the same selections: the product's row and
// text, the components in the list's order, the directory as typed and the two options.
TEST(ResolveRequest, GivesTheDialogsChoicesForEveryProduct) {
    // Components come back in the product's own list order whatever order they were given in; the
    // first row reverses all nine. The index follows the order the unknown-product sentence lists.
    // Directories keep blanks and tabs at both ends, and the two options pass through as given.
    struct Row {
        const char* name;
        GenerateRequest request;
        ResponseChoices choices;
    };
    // clang-format off
    const Row rows[] = {
        {"hub, all nine in reverse, options reversed",
         {"++HubProd++", {"codesetdcomp", "codesetccomp", "codesetbcomp", "codesetacomp", "guidecomp",
                          "deskcomp", "lenscomp", "gaugecomp", "toolboxcomp"}, "D:\\HUB", false, true},
         {0, "++HubProd++", "D:\\HUB",
          {"++ToolboxComp++", "++GaugeComp++", "++LensComp++", "++DeskComp++", "++GuideComp++",
           "++CodeSetAComp++", "++CodeSetBComp++", "++CodeSetCComp++", "++CodeSetDComp++"},
          false, true}},
        {"lone, two given out of order",
         {"loneprod", {"++GuideComp++", "++GaugeComp++"}, "C:\\PENTAK", true, false},
         {1, "++LoneProd++", "C:\\PENTAK", {"++GaugeComp++", "++GuideComp++"}, true, false}},
        {"kit, none; no directory",
         {"KITPROD", {}, "", true, false},
         {2, "++KitProd++", "", {}, true, false}},
        {"console, the worked example",
         {"++ConsoleProd++", {"lenscomp", "guidecomp"}, "C:\\PENTAK", true, false},
         {3, "++ConsoleProd++", "C:\\PENTAK", {"++LensComp++", "++GuideComp++"}, true, false}},
        {"gate lone, blanks at both ends left to the composer",
         {"GateLoneProd", {"codesetbcomp", "toolboxcomp"}, "  e:\\data base  ", false, false},
         {4, "++GateLoneProd++", "  e:\\data base  ", {"++ToolboxComp++", "++CodeSetBComp++"},
          false, false}},
        {"gate fleet, the one with the relay",
         {"gatefleetprod", {"relaycomp", "deskcomp"}, "Z:\\A;B,E=D+F[G]", true, true},
         {5, "++GateFleetProd++", "Z:\\A;B,E=D+F[G]", {"++DeskComp++", "++RelayComp++"}, true, true}},
        {"reach, a trailing tab and blanks",
         {"reachprod", {"GUIDECOMP"}, "C:\\PENTAK\t  ", true, false},
         {6, "++ReachProd++", "C:\\PENTAK\t  ", {"++GuideComp++"}, true, false}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ResolvedRequest resolved = resolveRequest(row.request, CodeSet());
        // Every request here is valid, so no problem may be reported and the choices are the whole
        // result.
        EXPECT_EQ(resolved.problems, std::vector<RequestProblem>{});
        EXPECT_EQ(resolved.choices, row.choices);
        // Composing both with the same arguments checks that equal choices also give byte-equal
        // response files.
        EXPECT_EQ(composeResponseFile(resolved.choices, "or", CodeSet()),
                  composeResponseFile(row.choices, "or", CodeSet()));
    }
}

// Faults add up, one sentence each: the last row gives a component sentence, then a directory
// sentence. A component repeated under three spellings is told once, in its listed form. An
// unknown product lists all seven products.
TEST(ResolveRequest, RefusesWithOneSentencePerProblem) {
    // The directory refusal quotes a text from the message table, so the expected sentences are
    // built from that same loaded text.
    const std::string message512 = loadText(messageTable(), MSG_BAD_DIRECTORY, TEXT_BUFFER);
    struct Row {
        const char* name;
        GenerateRequest request;
        std::vector<std::string> problems;
    };
    // clang-format off
    const Row rows[] = {
        {"unknown product: the seven listed",
         {"portalprod", {"lenscomp"}, "C:\\PENTAK", true, false},
         {"unknown product 'portalprod'; the products are ++HubProd++, ++LoneProd++, ++KitProd++, "
          "++ConsoleProd++, ++GateLoneProd++, ++GateFleetProd++, ++ReachProd++ (or their names "
          "without the + signs, in any letter case)"}},
        {"a component another product has",
         {"kitprod", {"gaugecomp"}, "C:\\PENTAK", true, false},
         {"component 'gaugecomp' is not offered for ++KitProd++, which offers ++ToolboxComp++, "
          "++LensComp++, ++GuideComp++"}},
        {"the component no product has",
         {"hubprod", {"++DemoComp++"}, "C:\\PENTAK", true, false},
         {"component '++DemoComp++' is not offered for ++HubProd++, which offers ++ToolboxComp++, "
          "++GaugeComp++, ++LensComp++, ++DeskComp++, ++GuideComp++, ++CodeSetAComp++, "
          "++CodeSetBComp++, ++CodeSetCComp++, ++CodeSetDComp++"}},
        {"one component three times, spelt two ways: said once",
         {"reachprod", {"lenscomp", "++LensComp++", "LENSCOMP"}, "C:\\PENTAK", true, false},
         {"component ++LensComp++ is given more than once; give each component once"}},
        {"drive A",
         {"hubprod", {}, "A:\\PENTAK", true, false},
         {"directory 'A:\\PENTAK' is refused: \"" + message512 + "\""}},
        {"every problem at once",
         {"consoleprod", {"toolboxcomp"}, "C:\\", true, false},
         {"component 'toolboxcomp' is not offered for ++ConsoleProd++, which offers ++LensComp++, "
          "++GuideComp++",
          "directory 'C:\\' is refused: \"" + message512 + "\""}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> problems;
        // No problem here carries a place; only the messages are collected, in order, for
        // comparison.
        for (const RequestProblem& problem : resolveRequest(row.request, CodeSet()).problems) {
            EXPECT_EQ(problem.place, "");
            problems.push_back(problem.message);
        }
        EXPECT_EQ(problems, row.problems);
    }
}

// The assert shows DIRECTORY_FIELD_LIMIT is 259: three bytes of "C:\" plus 256 D's pass, and one
// more D gives the 260-byte refusal. An empty directory and one holding a tab are both accepted.
TEST(DirectoryProblem, WhatTheDialogsFieldCouldNotHoldIsRefused) {
    const std::string longest = "C:\\" + std::string(DIRECTORY_FIELD_LIMIT - 3, 'D');
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_EQ(directoryProblem(longest, CodeSet()), "");
    EXPECT_EQ(directoryProblem(longest + "D", CodeSet()),
              "directory is 260 bytes long; the dialog's field holds at most 259");
    EXPECT_EQ(directoryProblem("", CodeSet()), "") << "no FILE line";
    EXPECT_EQ(directoryProblem("C:\\PEN\tTAK", CodeSet()), "") << "a tab is taken";

    struct Row {
        std::string directory;
        const char* code;
    };
    // The NUL row is built with an explicit length of 10 so the bytes after the NUL stay in the
    // string. Each row names the hex code its sentence must give, for a control character at the
    // start, in the middle or at the end.
    const Row controls[] = {
        {"C:\\PENTAK\n", "0x0A"},
        {"C:\\PEN\rTAK", "0x0D"},
        {std::string("C:\\PEN\0TAK", 10), "0x00"},
        {"C:\\PENTAK\x7F", "0x7F"},
        {"\x1B" + std::string("C:\\PENTAK"), "0x1B"},
    };
    for (const Row& row : controls) {
        const std::string problem = directoryProblem(row.directory, CodeSet());
        EXPECT_NE(problem.find(std::string("holds the control character ") + row.code),
                  std::string::npos)
            << problem;
        // Even when the directory holds a CR or LF, the problem text must hold none, so it stays
        // one line.
        EXPECT_EQ(problem.find_first_of("\r\n"), std::string::npos) << "one line: " << problem;
    }
}

}  // namespace
}  // namespace kx7
