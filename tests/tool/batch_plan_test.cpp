/*
 * Tests planBatch(), which turns a CSV of file names and dialog choices into entries, problems and
 * warnings, and the file name checks beside it. Each expected ResponseChoices starts with the
 * product's position in the product list that the unknown-product message gives, such as 0 for
 * ++HubProd++ and 3 for ++ConsoleProd++.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/batch_plan.h"

namespace kx7 {
namespace {

// Reduces problems to line and message pairs, so a whole list compares at once.
std::vector<std::pair<std::size_t, std::string>> problemsOf(const BatchPlan& plan) {
    std::vector<std::pair<std::size_t, std::string>> out;
    for (const BatchProblem& problem : plan.problems) {
        out.emplace_back(problem.line, problem.message);
    }
    return out;
}

TEST(PlanBatch, OneEntryPerRowWithTheDialogsChoices) {
    const BatchPlan plan = planBatch(
        "\xEF\xBB\xBF"  // as spreadsheets save UTF-8
        "File, Product ,components,directory,update_config,backup\r\n"
        "hub.rsp,hubprod, lenscomp ; toolboxcomp;,D:\\HUB  ,NO,Yes\r\n"
        ",,,,,\r\n"  // nothing asked: passed over
        "\" console.rsp\t\",++ConsoleProd++,,,,\r\n"
        "reach.rsp,REACHPROD,,\" C:\\PENTAK\",yes,no\r\n",
        {}, CodeSet());
    ASSERT_TRUE(plan.ok()) << plan.problems.front().message;
    ASSERT_EQ(plan.entries.size(), 3u);

    EXPECT_EQ(plan.entries[0].line, 2u);
    EXPECT_EQ(plan.fileOf(plan.entries[0]), "hub.rsp");
    // The directory keeps its trailing blanks while the file name is trimmed, and the components
    // come in a different order from the cell, which also ends in an empty item.
    EXPECT_EQ(
        plan.choicesOf(plan.entries[0]),
        (ResponseChoices{
            0, "++HubProd++", "D:\\HUB  ", {"++ToolboxComp++", "++LensComp++"}, false, true}));
    EXPECT_EQ(plan.entries[1].line, 4u);
    EXPECT_EQ(plan.fileOf(plan.entries[1]), "console.rsp") << "without the blanks around it";
    EXPECT_EQ(plan.choicesOf(plan.entries[1]),
              (ResponseChoices{3, "++ConsoleProd++", "", {}, true, false}))
        << "an empty directory writes no FILE line; empty options are the dialog's defaults";
    EXPECT_EQ(plan.entries[2].line, 5u);
    EXPECT_TRUE(plan.warnings.empty());
    EXPECT_EQ(plan.choicesOf(plan.entries[2]),
              (ResponseChoices{6, "++ReachProd++", " C:\\PENTAK", {}, true, false}));
}

TEST(PlanBatch, ColumnsLeftOutTakeTheDialogsInitialChoices) {
    // A missing directory column gives the C:\PENTAK directory, where an empty directory cell in
    // the test above gives an empty one.
    const BatchPlan plan = planBatch("product,file\nkitprod,kit.rsp\n", {}, CodeSet());
    ASSERT_TRUE(plan.ok());
    ASSERT_EQ(plan.entries.size(), 1u);
    EXPECT_EQ(plan.choicesOf(plan.entries[0]),
              (ResponseChoices{2, "++KitProd++", "C:\\PENTAK", {}, true, false}));
}

TEST(PlanBatch, HeaderProblems) {
    struct Row {
        const char* name;
        std::string csv;
        std::vector<std::pair<std::size_t, std::string>> problems;
    };
    const std::string columns =
        "the columns are file, product, components, directory, update_config, backup";
    // clang-format off
    const Row rows[] = {
        {"empty file", "",
         {{1, "there is no header row; the first row names the columns, of file, product, "
              "components, directory, update_config, backup"}}},
        {"no product column", "\n\nfile,directory\na,C:\\X\n",
         {{3, "the header names no product column; file and product are required, and " + columns}}},
        {"unknown and doubled columns", "file,product,backups,FILE\n",
         {{1, "unknown column 'backups'; " + columns + " and the parameters' names; did you mean backup?"},
          {1, "column file is named twice; name each column once"}}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A header problem leaves the plan without any entries.
        const BatchPlan plan = planBatch(row.csv, {}, CodeSet());
        EXPECT_EQ(problemsOf(plan), row.problems);
        EXPECT_TRUE(plan.entries.empty());
    }
}

// Every wrong row is reported, each problem on its own line, in the order of the file; the
// good rows are kept but the plan is not ok.
TEST(PlanBatch, EveryProblemOfEveryRow) {
    const BatchPlan plan = planBatch(
        "file,product,components,update_config,backup\n"  // 1
        "good.rsp,hubprod,,,\n"                           // 2
        "/etc/x.rsp,hubprod,,,\n"                         // 3
        "../x.rsp,hubprod,,,\n"                           // 4
        "..,hubprod,,,\n"                                 // 5
        "a/b.rsp,nosuchprod,,maybe,1\n"                   // 6
        "good.rsp,kitprod,gaugecomp,,\n"                  // 7
        ",hubprod,,,\n"                                   // 8
        "short.rsp,hubprod\n"                             // 9
        "\"quoted\nx.rsp\",kitprod,,,,\n"                 // 10: six fields
        "last.rsp,hubprod,\"unclosed\n",                  // 12
        {}, CodeSet());
    EXPECT_FALSE(plan.ok());
    const std::vector<std::pair<std::size_t, std::string>> expected{
        {3,
         "file name '/etc/x.rsp' is absolute; give a plain file name inside the output directory"},
        {4,
         "file name '../x.rsp' holds a path separator; give a plain file name inside the output "
         "directory"},
        {5, "file name '..' names a directory; give a plain file name"},
        {6,
         "file name 'a/b.rsp' holds a path separator; give a plain file name inside the output "
         "directory"},
        {6,
         "unknown product 'nosuchprod'; the products are ++HubProd++, ++LoneProd++, ++KitProd++, "
         "++ConsoleProd++, ++GateLoneProd++, ++GateFleetProd++, ++ReachProd++ (or their names "
         "without the + signs, in any letter case)"},
        {6, "update_config is 'maybe'; write yes or no, or leave it empty for the default (yes)"},
        {6, "backup is '1'; write yes or no, or leave it empty for the default (no)"},
        {7, "file 'good.rsp' is already named on line 2; give each row its own file"},
        {7,
         "component 'gaugecomp' is not offered for ++KitProd++, which offers ++ToolboxComp++, "
         "++LensComp++, ++GuideComp++"},
        {8, "the file name is empty; give a plain file name such as hub.rsp"},
        {9, "2 fields where the header has 5"},
        {10, "6 fields where the header has 5"},
        {12, "malformed CSV: a quote out of place, or a quoted field that is never closed"},
    };
    EXPECT_EQ(problemsOf(plan), expected);
    ASSERT_EQ(plan.entries.size(), 1u);
    EXPECT_EQ(plan.fileOf(plan.entries[0]), "good.rsp");
}

// A batch file that comes a byte at a time is planned as the whole: its byte order mark, the
// files named twice or in two letter cases, the rows' problems and their order.
TEST(PlanBatch, ABatchFileInBlocksIsPlannedAsAWhole) {
    // Fed one byte at a time, the byte order mark and each CRLF are split across feeds, and the
    // last row has no line end.
    const std::string csv =
        "\xEF\xBB\xBF"
        "file,product,DIAGLEVEL\r\n"
        "b.rsp,hubprod,2\r\n"
        "a.rsp,kitprod,\r\n"
        "B.rsp,hub,9\r\n"
        "a.rsp,loneprod,1\r\n"
        "a.rsp,kitprod,7\r\n"
        "con.rsp,consoleprod,3";
    const BatchPlan whole = planBatch(csv, {}, CodeSet());
    const CodeSet codeSet;
    BatchReader reader({}, codeSet);
    for (const char byte : csv) {
        reader.feed(std::string_view(&byte, 1));
    }
    const BatchPlan blocks = reader.finish();
    const std::vector<std::pair<std::size_t, std::string>> problems{
        {4,
         "unknown product 'hub'; the products are ++HubProd++, ++LoneProd++, ++KitProd++, "
         "++ConsoleProd++, ++GateLoneProd++, ++GateFleetProd++, ++ReachProd++ (or their names "
         "without the + signs, in any letter case)"},
        {5, "file 'a.rsp' is already named on line 3; give each row its own file"},
        {6, "file 'a.rsp' is already named on line 3; give each row its own file"},
        {6, "DIAGLEVEL = 7 is not 0 - 4"},
    };
    for (const BatchPlan* plan : {&whole, &blocks}) {
        EXPECT_EQ(problemsOf(*plan), problems);
        ASSERT_EQ(plan->warnings.size(), 2u);
        EXPECT_EQ(plan->warnings[0].line, 4u);
        EXPECT_EQ(plan->warnings[0].message,
                  "file name 'B.rsp' differs from 'b.rsp' on line 2 only in letter case; a FAT, "
                  "HPFS or NTFS share holds only one of them");
        EXPECT_EQ(plan->warnings[1].line, 7u);
        ASSERT_EQ(plan->entries.size(), 3u);
        EXPECT_EQ(plan->fileOf(plan->entries[0]), "b.rsp");
        EXPECT_EQ(plan->fileOf(plan->entries[1]), "a.rsp");
        EXPECT_EQ(plan->fileOf(plan->entries[2]), "con.rsp");
        EXPECT_EQ(plan->choicesOf(plan->entries[2]),
                  (ResponseChoices{3, "++ConsoleProd++", "C:\\PENTAK", {}, true, false}));
        ResponseSettings settings;
        plan->settingsOf(plan->entries[0], settings);
        ASSERT_EQ(settings.values.size(), 1u);
        EXPECT_EQ(settings.values[0].value, "2");
    }
}

TEST(FileNameProblem, OnlyPlainNamesStayInTheDirectory) {
    // A backslash or a colon passes this check, unlike a slash; fileNameWarning() flags them
    // instead.
    for (const char* good : {"hub.rsp", ".hidden", "...", "a b", "C:\\x.rsp", "-x"}) {
        EXPECT_EQ(fileNameProblem(good), "") << good;
    }
    using namespace std::string_view_literals;
    // 255 characters pass and 256 fail.
    const std::string longest(255, 'n');
    EXPECT_EQ(fileNameProblem(longest), "");
    const std::string tooLong = longest + "n";
    // The sv literals keep the embedded NUL of "a\0b", which a plain character pointer would cut
    // to "a".
    for (std::string_view bad :
         {""sv, "."sv, ".."sv, "/"sv, "/abs"sv, "a/"sv, "a/b"sv, "./a"sv, "a\0b"sv, "a\nb"sv,
          "\x1B[31m.rsp"sv, "a\x7F"sv, "\tx"sv, std::string_view(tooLong)}) {
        EXPECT_NE(fileNameProblem(bad), "") << bad;
    }
}

TEST(FileNameWarning, NamesThatASharedDriveCannotHold) {
    // Device names warn only as the whole name or before an extension, in any letter case: com10
    // and lpt pass, while COM1 and lpt9.rsp do not.
    for (const char* good :
         {"hub.rsp", "CONSOLE.rsp", "com10", "lpt", "a.b.c", "nul-x.rsp", "é.rsp"}) {
        EXPECT_EQ(fileNameWarning(good), "") << good;
    }
    // A trailing dot warns as well as the reserved characters.
    for (const char* bad : {"CON", "con.rsp", "Nul.x.y", "COM1", "lpt9.rsp", "clock$", "a:b", "a*b",
                            "a?b", "a\"b", "a<b", "a>b", "a|b", "a\\b", "hub.rsp."}) {
        EXPECT_NE(fileNameWarning(bad), "") << bad;
    }
}

}  // namespace
}  // namespace kx7
