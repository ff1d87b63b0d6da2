// kx7resp-tool run as a user runs it: its arguments, its output, its standard error and its
// exit code, and what it leaves in a directory of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "response/response_file.h"
#include "tests/tool/run_tool.h"

namespace kx7 {
namespace {

namespace fs = std::filesystem;
using test::runTool;
using test::ToolRun;

// Reads the whole file in binary mode, so CR LF pairs and every other byte come back exactly as
// written. A file that cannot be opened gives an empty string rather than an error, and the
// comparison that uses it then fails as a mismatch.
std::string contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // The two istreambuf_iterators copy every byte unformatted until end of file, whitespace
    // included.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string golden(const char* name) {
    // Expected bytes come from the directory named by KX7_TEST_DATA_DIR, so a golden file is
    // compared byte for byte, line ends included.
    return contentOf(fs::path(KX7_TEST_DATA_DIR) / name);
}

void put(const fs::path& path, const std::string& bytes) {
    // Writes the bytes in binary mode and replaces any earlier content. The stream is a temporary,
    // so it is closed and flushed at the end of this statement, before the tool reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string message512() {
    // Loads the text the tool quotes when it refuses a directory, from the same message table and
    // with the same buffer size. The expected refusal therefore follows the resource instead of
    // repeating its words.
    return loadText(messageTable(), MSG_BAD_DIRECTORY, TEXT_BUFFER);
}

// Each test gets a fresh directory of its own, and the tool runs with it as the working directory.
// Relative names such as x.rsp land there, and names() can then check that nothing else was left
// behind.
class ToolCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer;
        // data() is passed, and the string then holds the name of the directory that was made.
        std::string pattern = (fs::temp_directory_path() / "kx7tool.XXXXXX").string();
        // A fatal failure here stops the test before its body runs, since the directory the tool
        // would work in does not exist.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Removes the directory and everything in it, including the nested out directories, FIFOs and
    // files the tool wrote.
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with these arguments, the given bytes on standard input (none by default), and
    // the test's directory as the working directory.
    ToolRun run(const std::vector<std::string>& args, const std::string& input = "") {
        return runTool(args, input, dir_.string());
    }

    // The names in the directory, sorted; hidden ones too.
    std::vector<std::string> names(const fs::path& directory) const {
        // Every entry except . and .. is collected, including names that start with a dot, so a
        // temporary file left under a hidden name still shows up.
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(directory)) {
            out.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no fixed order, so the names are sorted into byte order to
        // compare them with the expected vectors.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The test's temporary directory, set in SetUp from mkdtemp's result and removed in TearDown.
    fs::path dir_;
};

// Without -o the file goes to standard output. Components given with their plus signs must produce
// the golden console example exactly.
TEST_F(ToolCommand, WritesTheGoldenFiles) {
    const ToolRun console = run({"generate", "--product", "++ConsoleProd++", "--component",
                                 "++LensComp++", "--component", "++GuideComp++"});
    EXPECT_EQ(console.exitCode, 0);
    EXPECT_EQ(console.err, "");
    EXPECT_EQ(console.out, golden("console-example.rsp")) << "standard output without -o";

    // Product and component names here mix letter cases and appear with and without plus signs,
    // and a directory plus both option switches are given. The written file must still equal the
    // golden hub file byte for byte.
    const ToolRun hub = run({"generate",     "--product",   "hubprod",         "--component",
                             "CodeSetDComp", "--component", "guidecomp",       "--component",
                             "codesetacomp", "--component", "++ToolboxComp++", "--component",
                             "codesetccomp", "--component", "deskcomp",        "--component",
                             "gaugecomp",    "--component", "codesetbcomp",    "--component",
                             "LENSCOMP",     "--directory", "C:\\PENTAK",      "--update-config",
                             "--no-backup",  "-o",          "hub.rsp"});
    EXPECT_EQ(hub.exitCode, 0);
    // Writing to a named file prints nothing on either stream, and joining the two streams checks
    // both in one comparison.
    EXPECT_EQ(hub.out + hub.err, "");
    EXPECT_EQ(contentOf(dir_ / "hub.rsp"), golden("hub-everything.rsp"));
    // hub.rsp must be the only entry, so nothing the tool made on the way to the final name
    // remains.
    EXPECT_EQ(names(dir_), std::vector<std::string>{"hub.rsp"}) << "no temporary file left";
}

TEST_F(ToolCommand, WritesWhatTheComposerWritesForTheSameChoices) {
    // Each row pairs the arguments that follow generate with the ResponseChoices that
    // composeResponseFile gets for the same file. The leading number follows the order in which
    // the unknown-product refusal lists the products, from 0 for ++HubProd++ to 6 for
    // ++ReachProd++, so 5 is ++GateFleetProd++.
    struct Row {
        std::vector<std::string> args;  // after "generate"
        // The components in the choices come in a different order from the arguments: relaycomp
        // then toolboxcomp becomes ++ToolboxComp++ then ++RelayComp++. The directory keeps its
        // blanks and its Tab, and an empty --directory stays empty. Of --backup, --no-backup,
        // --backup, the last one wins.
        ResponseChoices choices;
    };
    // clang-format off
    const Row rows[] = {
        {{"--product", "gatefleetprod", "--component", "relaycomp", "--component", "toolboxcomp",
          "--directory", "  D:\\GATE\\FLEET  ", "--no-update-config", "--backup", "-o", "-"},
         {5, "++GateFleetProd++", "  D:\\GATE\\FLEET  ", {"++ToolboxComp++", "++RelayComp++"}, false, true}},
        {{"--product", "++LoneProd++", "--directory", ""},
         {1, "++LoneProd++", "", {}, true, false}},
        {{"--product", "KitProd", "--directory=", "--backup", "--no-backup", "--backup"},
         {2, "++KitProd++", "", {}, true, true}},
        {{"--product", "reachprod", "--component=guidecomp", "--directory=e:\\r\t"},
         {6, "++ReachProd++", "e:\\r\t", {"++GuideComp++"}, true, false}},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Every row is a generate command. The row's own arguments follow, covering both the --opt
        // VALUE and --opt=VALUE forms, and -o - for standard output.
        std::vector<std::string> args{"generate"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ToolRun result = run(args);
        // Names the failing row by its first two arguments, such as --product gatefleetprod.
        SCOPED_TRACE(row.args.front() + " " + row.args[1]);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        // The output must equal what composeResponseFile makes from the row's choices, with the
        // same "or" and default CodeSet arguments that every expected file here uses.
        EXPECT_EQ(result.out, composeResponseFile(row.choices, "or", CodeSet()));
    }
}

// Every refusal: its exit code, one line on standard error, nothing on standard output and
// nothing in the directory.
TEST_F(ToolCommand, RefusalsAndUsageErrors) {
    // The expected exit code depends on the kind of refusal. It is 1 for values the tool refuses
    // and for a file it cannot create, and 2 for usage errors and for a batch file it cannot read.
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string line;  // standard error's one line, whole or up to "..."
    };
    const std::string tooLong(260, 'x');
    // clang-format off
    const Row rows[] = {
        {"unknown product", {"generate", "--product", "hub", "-o", "x.rsp"}, 1,
         "kx7resp-tool: unknown product 'hub'; the products are ++HubProd++, ++LoneProd++, "
         "++KitProd++, ++ConsoleProd++, ++GateLoneProd++, ++GateFleetProd++, ++ReachProd++ (or "
         "their names without the + signs, in any letter case)"},
        {"component not offered", {"generate", "--product", "consoleprod", "--component",
                                    "deskcomp", "-o", "x.rsp"}, 1,
         "kx7resp-tool: component 'deskcomp' is not offered for ++ConsoleProd++, which offers "
         "++LensComp++, ++GuideComp++"},
        {"a component twice", {"generate", "--product", "consoleprod", "--component", "lenscomp",
                               "--component", "++LensComp++", "-o", "x.rsp"}, 1,
         "kx7resp-tool: component ++LensComp++ is given more than once; give each component once"},
        {"bad directory", {"generate", "--product", "hubprod", "--directory", "B:\\X", "-o", "x.rsp"}, 1,
         "kx7resp-tool: directory 'B:\\X' is refused: \"" + message512() + "\""},
        {"directory the field cannot hold", {"generate", "--product", "hubprod", "--directory",
                                             "C:\\" + tooLong, "-o", "x.rsp"}, 1,
         "kx7resp-tool: directory is 263 bytes long; the dialog's field holds at most 259"},
        {"control character", {"generate", "--product", "hubprod", "--directory", "C:\\A\nB"}, 1,
         "kx7resp-tool: directory 'C:\\A\\x0AB' holds the control character 0x0A, which the "
         "dialog's field does not take (Tab is the only one it does)"},
        {"-o into a missing directory", {"generate", "--product", "hubprod", "-o", "missing/x.rsp"}, 1,
         "kx7resp-tool: cannot create a file for 'missing/x.rsp': No such file or directory"},
        {"unknown product to list", {"list", "components", "--product", "x"}, 1,
         "kx7resp-tool: unknown product 'x'; ..."},
        {"no command", {}, 2,
         "kx7resp-tool: a command is required: generate, list, check, diff, update or lsp "
         "(kx7resp-tool --help shows the usage)"},
        {"a misspelled command", {"chek", "x.rsp"}, 2,
         "kx7resp-tool: unknown command 'chek'; the commands are generate, list, check, diff, "
         "update and lsp; did you mean check? (kx7resp-tool --help shows the usage)"},
        {"a misspelled list", {"list", "prodcts"}, 2,
         "kx7resp-tool: unknown list command 'prodcts'; the list commands are products, "
         "components and parameters; did you mean products? (kx7resp-tool --help shows the usage)"},
        {"an option before the command", {"--frobnicate"}, 2,
         "kx7resp-tool: unknown option '--frobnicate'; the command comes first: generate, list, "
         "check, diff, update or lsp (kx7resp-tool --help shows the usage)"},
        {"an option where a file is", {"check", "-x.rsp"}, 2,
         "kx7resp-tool: unknown option '-x.rsp' for check; a file whose name begins with - is "
         "named as ./-x.rsp, or after -- (kx7resp-tool --help shows the usage)"},
        {"words not expected, in their order", {"generate", "--product", "hubprod", "a", "b", "c"}, 2,
         "kx7resp-tool: The following arguments were not expected: a b c (kx7resp-tool --help "
         "shows the usage)"},
        {"a directory for -o", {"generate", "--product", "hubprod", "-o", "."}, 1,
         "kx7resp-tool: '.' is a directory; give a file name"},
        {"a directory for -o, with --force", {"generate", "--product", "hubprod", "-o", ".", "--force"}, 1,
         "kx7resp-tool: '.' is a directory; give a file name"},
        {"-o= with nothing", {"generate", "--product", "hubprod", "-o="}, 2,
         "kx7resp-tool: -o needs a file name, or - for standard output (kx7resp-tool --help shows "
         "the usage)"},
        {"--output= with nothing", {"generate", "--product", "hubprod", "--output="}, 2,
         "kx7resp-tool: -o needs a file name, or - for standard output (kx7resp-tool --help shows "
         "the usage)"},
        {"no product", {"generate", "-o", "x.rsp"}, 2,
         "kx7resp-tool: --product is required (or --batch CSV with --output-dir DIR) (kx7resp-tool --help shows the usage)"},
        {"unknown option", {"generate", "--product", "hubprod", "--bakup"}, 2,
         "kx7resp-tool: The following argument was not expected: --bakup (kx7resp-tool --help "
         "shows the usage)"},
        {"an empty output name", {"generate", "--product", "hubprod", "-o", ""}, 2,
         "kx7resp-tool: -o needs a file name, or - for standard output (kx7resp-tool --help shows "
         "the usage)"},
        {"product twice", {"generate", "--product", "hubprod", "--product", "kitprod"}, 2,
         "kx7resp-tool: --product: At Most 1 required but received 2 (kx7resp-tool --help shows "
         "the usage)"},
        {"a batch with single choices", {"generate", "--batch", "m.csv", "--output-dir", ".",
                                         "--component", "lenscomp"}, 2,
         "kx7resp-tool: --component cannot go with --batch: the batch file gives each row's "
         "choices (kx7resp-tool --help shows the usage)"},
        {"a batch without a directory", {"generate", "--batch", "m.csv"}, 2,
         "kx7resp-tool: --batch needs --output-dir DIR (kx7resp-tool --help shows the usage)"},
        {"a batch file that cannot be read", {"generate", "--batch", "m.csv", "--output-dir", "."}, 2,
         "kx7resp-tool: cannot read 'm.csv': No such file or directory"},
        {"list without product", {"list", "components"}, 2,
         "kx7resp-tool: --product is required (kx7resp-tool --help shows the usage)"},
        {"list format", {"list", "products", "--format", "xml"}, 2,
         "kx7resp-tool: --format: xml not in {text,json} (kx7resp-tool --help shows the usage)"},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Adds the row's name to every failure inside this iteration.
        SCOPED_TRACE(row.name);
        // Rows without -o would write to standard output, so an empty out also shows that nothing
        // was generated before the refusal.
        const ToolRun result = run(row.args);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(result.out, "");
        // ASSERT returns from the whole test body, so a row whose error is not exactly one line
        // ends the loop there, with the full text shown.
        ASSERT_EQ(result.errLines().size(), 1u) << result.err;
        // A row ending in "..." pins only the start of the line, because the rest, such as the
        // product list, is checked in full by the unknown-product row.
        if (row.line.ends_with("...")) {
            EXPECT_TRUE(result.err.starts_with(row.line.substr(0, row.line.size() - 3)))
                << result.err;
        } else {
            // Otherwise the whole of standard error must be that one line plus its newline.
            EXPECT_EQ(result.err, row.line + "\n");
        }
        // An empty directory means no x.rsp and no temporary file, even for refusals found only
        // after the output name was examined.
        EXPECT_EQ(names(dir_), std::vector<std::string>{});
    }
}

// Every kind of setting refused, one file at a time: its exit code, one line on standard
// error, nothing on standard output and nothing written.
TEST_F(ToolCommand, SettingRefusals) {
    // Each row's options follow a fixed generate command for ++HubProd++ that writes x.rsp, and
    // every refusal here must come before x.rsp is made.
    struct Row {
        const char* name;
        std::vector<std::string> args;  // after "generate --product hubprod -o x.rsp"
        int exitCode;
        std::string line;
    };
    // The files that --values and --set-from-file read live in a subdirectory, so after each row
    // the top directory must list only "in".
    fs::create_directory(dir_ / "in");
    // The file's fourth line comes after a * line, DIAGPATH and a blank line, and sets DIAGLEVEL
    // to 9. That is why the values-file row expects in/values.rsp:4.
    put(dir_ / "in" / "values.rsp", "* shared\r\nDIAGPATH = C:\\LOGS\r\n\r\nDIAGLEVEL = 9\r\n");
    // Read as a value, this content holds a line end, which is a control character. Because the
    // value comes from a file, the refusal shows both the value and the character only as
    // (hidden).
    put(dir_ / "in" / "two-lines.txt", "a\nb\n");
    // The shared tail of the two control-character refusals; one names the character as \x1B, the
    // other hides it.
    const std::string control =
        "is a control character, which no value may hold (Tab is the "
        "only one that may)";
    // clang-format off
    const Row rows[] = {
        {"unknown name", {"--set", "DIAGLVL=3"}, 1,
         "kx7resp-tool: --set: unknown parameter 'DIAGLVL'; did you mean DIAGLEVEL?"},
        {"a keyword", {"--set", "CFGUPDATE=AUTO"}, 1,
         "kx7resp-tool: --set: CFGUPDATE is a keyword line, not a parameter: generate writes it "
         "from the product, the components, the directory and the two options"},
        {"another product's parameter", {"--product", "kitprod", "--set", "keepdari=YES"}, 1,
         "kx7resp-tool: --set: KEEPDARI does not apply to ++KitProd++; it applies to ++HubProd++"},
        {"out of range", {"--set", "DIAGLEVEL=7"}, 1,
         "kx7resp-tool: --set: DIAGLEVEL = 7 is not 0 - 4"},
        {"not a word of the rule", {"--set", "PWQSQLRTYPE=XX"}, 1,
         "kx7resp-tool: --set: PWQSQLRTYPE = XX is not CS, RR or UR"},
        {"over the MAXAGENTS set", {"--set", "MAXAGENTS=100", "--set", "MAX_IDLEAGENTS=101"}, 1,
         "kx7resp-tool: --set: MAX_IDLEAGENTS = 101 is not 0 - 100 (MAXAGENTS = 100 from --set)"},
        {"over the largest MAXAGENTS", {"--set", "MAXCAGENTS=64001"}, 1,
         "kx7resp-tool: --set: MAXCAGENTS = 64001 is not -1 or 1 - 64000 (no MAXAGENTS is set, so "
         "its largest value counts)"},
        {"a control character", {"--set", "VEXO_OWNER=a\x1B[1mb"}, 1,
         "kx7resp-tool: --set: VEXO_OWNER = a\\x1B[1mb: \\x1B " + control},
        {"a line end from a file, not shown", {"--set-from-file", "VEXO_OWNER=in/two-lines.txt"}, 1,
         "kx7resp-tool: --set-from-file: VEXO_OWNER = (hidden): (hidden) " + control},
        {"an empty value", {"--set", "DIAGPATH="}, 1,
         "kx7resp-tool: --set: DIAGPATH is given an empty value; leave it out to keep its comment "
         "line"},
        {"a name set twice", {"--set", "DIAGLEVEL=1", "--set-from-env", "diaglevel=HOME"}, 1,
         "kx7resp-tool: --set-from-env: DIAGLEVEL is set twice (--set and --set-from-env); set it "
         "once"},
        {"no equals sign", {"--set", "DIAGLEVEL"}, 1,
         "kx7resp-tool: --set: 'DIAGLEVEL' has no \"=\"; give NAME=VALUE"},
        {"a variable that is not set", {"--set-from-env", "VEXO_PASSWORD=KX7_NO_SUCH_VARIABLE"}, 1,
         "kx7resp-tool: --set-from-env: the environment has no variable 'KX7_NO_SUCH_VARIABLE' for "
         "VEXO_PASSWORD"},
        {"a value file that is not there", {"--set-from-file", "VEXO_PASSWORD=in/missing"}, 2,
         "kx7resp-tool: cannot read 'in/missing' for 'VEXO_PASSWORD': No such file or directory"},
        {"a values file's problem, at its line", {"--values", "in/values.rsp"}, 1,
         "in/values.rsp:4: DIAGLEVEL = 9 is not 0 - 4"},
        {"a values file that is not there", {"--values", "in/none.rsp"}, 2,
         "kx7resp-tool: cannot read 'in/none.rsp': No such file or directory"},
        {"--set over the values file, wrong too", {"--values", "in/values.rsp", "--set", "DIAGLEVEL=x"}, 1,
         "kx7resp-tool: --set: DIAGLEVEL = x is not a whole number: 0 - 4"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"generate", "--product", "hubprod", "-o", "x.rsp"};
        // A row that names its own product drops the default --product, since giving --product
        // twice is a usage error of its own.
        if (row.args.front() == "--product") {
            args = {"generate", "-o", "x.rsp"};
        }
        // The row's options go last, after -o x.rsp.
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(result.out, "");
        // errLines must be exactly the row's one line, so a second problem reported alongside it
        // fails the row.
        EXPECT_EQ(result.errLines(), std::vector<std::string>{row.line});
        // Only the in directory remains: x.rsp was never made, whichever source the refused
        // setting came from.
        EXPECT_EQ(names(dir_), std::vector<std::string>{"in"});
    }

    // Every problem at once, each on its own line.
    const ToolRun all = run({"generate", "--product", "kitprod", "--values", "in/values.rsp",
                             "--set", "KEEPDARI=YES", "--set", "X", "-o", "x.rsp"});
    // Three problems are reported together: DIAGLEVEL = 9 from the values file, KEEPDARI not
    // applying to ++KitProd++, and X without an equals sign. The exit code is 1, the same as for a
    // single problem.
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.errLines().size(), 3u) << all.err;
    EXPECT_EQ(names(dir_), std::vector<std::string>{"in"});
}

// The settings given, each in its own place: --values, overridden by --set, and a word in
// other letters written as the description spells it.
TEST_F(ToolCommand, SettingsTakeTheirCommentLinesPlaces) {
    // DIAGLEVEL from the values file is overridden by --set diaglevel=3, DIR_CACHE comes only from
    // the file, and both DIR_CACHE's value and PWQSQLUTYPE's are given in lower case.
    put(dir_ / "values.rsp", "DIAGLEVEL = 1\r\nDIR_CACHE = no\r\n");
    const ToolRun result = run({"generate", "--product", "consoleprod", "--values", "values.rsp",
                                "--set", "diaglevel=3", "--set", "PWQSQLUTYPE=share"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Without --directory, components or option switches, ++ConsoleProd++ gets C:\PENTAK,
    // configuration update on and no backup, as these choices state.
    std::string expected =
        composeResponseFile({3, "++ConsoleProd++", "C:\\PENTAK", {}, true, false}, "or", CodeSet());
    // Each set parameter's comment line, with its leading * and its description, is replaced at
    // the same place by NAME = VALUE. The value is spelled as the description spells it, so no
    // becomes NO and share becomes SHARE.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"*DIAGLEVEL         = 0 - 4", "DIAGLEVEL         = 3"},
             {"*DIR_CACHE         = YES or NO", "DIR_CACHE         = NO"},
             {"*PWQSQLUTYPE       = EXCLUSIVE or SHARE", "PWQSQLUTYPE       = SHARE"}}) {
        // If a from string is absent, find returns npos and replace throws std::out_of_range,
        // which fails the test instead of letting it pass unchanged.
        expected.replace(expected.find(from), from.size(), to);
    }
    EXPECT_EQ(result.out, expected);
}

// A password given from the environment or a file is in the file, which only its owner may
// read, and nowhere else: not on standard output or error, not in check's text or JSON, not
// in what a batch shows on a terminal, not in a refusal.
TEST_F(ToolCommand, APasswordStaysInItsFile) {
    // The secret is fourteen characters long, so five copies in KX7_TEST_LONG make 70. That is
    // over the 64 that VEXO_PASSWORD and VEXO_OWNER allow, as the refusal below states.
    const std::string secret = "pw-7f3e-secret";
    const std::string tool = KX7_TOOL;
    // Runs the tool through env, so the secret reaches it only through environment variables and
    // never among its arguments. Any appearance in the output must therefore come from the tool
    // reading it.
    const auto withSecret = [&](const std::vector<std::string>& args) {
        std::vector<std::string> command{
            "env", "KX7_TEST_PASSWORD=" + secret,
            "KX7_TEST_LONG=" + secret + secret + secret + secret + secret};
        command.push_back(tool);
        command.insert(command.end(), args.begin(), args.end());
        return test::runCommand(command, "", dir_.string());
    };
    // An existing file that others may read; replacing it with --force must still leave a file
    // readable by its owner alone.
    put(dir_ / "old.rsp", "old\r\n");
    fs::permissions(dir_ / "old.rsp", fs::perms(0644));
    // The value file ends in CR LF. The check below finds the value followed by a single CR LF, so
    // the file's own line end is not carried into the value.
    put(dir_ / "pw.txt", secret + "\r\n");
    std::vector<ToolRun> runs{
        withSecret({"generate", "--product", "hubprod", "--set-from-env",
                    "VEXO_PASSWORD=KX7_TEST_PASSWORD", "-o", "new.rsp"}),
        withSecret({"generate", "--product", "hubprod", "--set-from-file", "VEXO_PASSWORD=pw.txt",
                    "-o", "old.rsp", "--force"}),
    };
    // Both the new file and the replaced one must have mode 0600 and hold the password as a NAME =
    // value line.
    for (const char* name : {"new.rsp", "old.rsp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::status(dir_ / name).permissions(), fs::perms(0600));
        const std::string file = contentOf(dir_ / name);
        EXPECT_NE(file.find("\r\nVEXO_PASSWORD     = " + secret + "\r\n"), std::string::npos)
            << "without the file's final line end";
    }
    // Refused, with the password among the settings; and checked, in text and JSON, also where
    // others may read the file.
    runs.push_back(
        withSecret({"generate", "--product", "hubprod", "--set-from-env",
                    "VEXO_PASSWORD=KX7_TEST_LONG", "--set-from-env", "VEXO_OWNER=KX7_TEST_LONG",
                    "--set-from-env", "vexo_password=KX7_TEST_PASSWORD"}));
    // This run sets VEXO_PASSWORD twice, once in lower case, and gives both VEXO_PASSWORD and
    // VEXO_OWNER the 70-character value. All three problems appear with the values hidden, and no
    // -o is given because nothing gets written.
    EXPECT_EQ(runs.back().exitCode, 1);
    EXPECT_EQ(runs.back().errLines(),
              (std::vector<std::string>{
                  "kx7resp-tool: --set-from-env: VEXO_PASSWORD is set twice (--set-from-env and "
                  "--set-from-env); set it once",
                  "kx7resp-tool: --set-from-env: VEXO_OWNER = (hidden) is 70 characters long, "
                  "more than 64",
                  "kx7resp-tool: --set-from-env: VEXO_PASSWORD = (hidden) is 70 characters long, "
                  "more than 64"}));
    // A copy with mode 0644 holds the same content in a file others may read.
    fs::copy_file(dir_ / "new.rsp", dir_ / "open.rsp");
    fs::permissions(dir_ / "open.rsp", fs::perms(0644));
    runs.push_back(withSecret({"check", "new.rsp", "open.rsp"}));
    // A plain check exits 0 with a warning only. With --strict and JSON output, the same two files
    // make it exit 1.
    EXPECT_EQ(runs.back().exitCode, 0) << "a warning only: " << runs.back().out;
    runs.push_back(withSecret({"check", "--format", "json", "--strict", "new.rsp", "open.rsp"}));
    EXPECT_EQ(runs.back().exitCode, 1);

    // A batch on a terminal, where its progress shows: every row's file is its owner's alone.
    put(dir_ / "m.csv", "file,product\na.rsp,hubprod\nb.rsp,loneprod\nc.rsp,reachprod\n");
    fs::create_directory(dir_ / "out");
    // b.rsp exists and others may read it, so --force must replace it and leave it with mode 0600.
    put(dir_ / "out" / "b.rsp", "old\r\n");
    fs::permissions(dir_ / "out" / "b.rsp", fs::perms(0644));
    // The tool's path is single-quoted because script hands the command to a shell.
    const std::string command = "'" + tool +
                                "' generate --batch m.csv --output-dir out --force "
                                "--set-from-env VEXO_PASSWORD=KX7_TEST_PASSWORD";
    // script gives the tool a terminal, so its progress shows. Its options work as follows: -q
    // keeps script quiet, -e returns the tool's exit code, and -c names the command. The
    // transcript goes to /dev/null, while the terminal's text is captured as the run's output.
    runs.push_back(test::runCommand(
        {"env", "KX7_TEST_PASSWORD=" + secret, "script", "-qec", command, "/dev/null"}, "",
        dir_.string()));
    EXPECT_EQ(runs.back().exitCode, 0) << runs.back().out;
    EXPECT_EQ(fs::status(dir_ / "out" / "a.rsp").permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(dir_ / "out" / "b.rsp").permissions(), fs::perms(0600));
    // The row without a password is expected to keep mode 0644 and to hold no trace of the secret.
    EXPECT_EQ(fs::status(dir_ / "out" / "c.rsp").permissions(), fs::perms(0644))
        << "++ReachProd++ takes no password, so its file has none";
    EXPECT_EQ(contentOf(dir_ / "out" / "c.rsp").find(secret), std::string::npos);

    // The secret may appear in no run's output or error, including the refused run, both checks
    // and the batch's terminal text.
    for (const ToolRun& result : runs) {
        EXPECT_EQ(result.out.find(secret), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
    }
}

// "-o=FILE" names FILE, as "--output=FILE" does. A write that the file size limit stops,
// to a file or to standard output, is reported (SIGXFSZ does not end the tool).
TEST_F(ToolCommand, OutputNamesAndLimits) {
    // The bytes generate writes for ++KitProd++ with the default directory and options.
    const std::string kit =
        composeResponseFile({2, "++KitProd++", "C:\\PENTAK", {}, true, false}, "or", CodeSet());
    // -o=kit.rsp must name kit.rsp; the equals sign is not part of the name.
    const ToolRun equals = run({"generate", "--product", "kitprod", "-o=kit.rsp"});
    EXPECT_EQ(equals.exitCode, 0);
    EXPECT_EQ(contentOf(dir_ / "kit.rsp"), kit);
    EXPECT_EQ(names(dir_), std::vector<std::string>{"kit.rsp"});

    // The first target redirects standard output in the shell, which creates limited.rsp. The
    // second target then needs --force, because that file now exists.
    for (const char* target : {">limited.rsp", "-o limited.rsp --force"}) {
        SCOPED_TRACE(target);
        // sh runs the tool as "$0", taken from the argument after the script, under ulimit -f 1,
        // so writing the hub file goes past the file size limit.
        const ToolRun limited = test::runCommand(
            {"sh", "-c", std::string("ulimit -f 1; \"$0\" generate --product hubprod ") + target,
             KX7_TOOL},
            "", dir_.string());
        EXPECT_EQ(limited.exitCode, 1);
        // The tool must survive the write that exceeds the limit and report it with File too
        // large, naming either standard output or the file.
        EXPECT_EQ(limited.err, std::string("kx7resp-tool: ") +
                                   (target[0] == '>' ? "cannot write to standard output"
                                                     : "cannot write 'limited.rsp'") +
                                   ": File too large\n");
    }
}

// Without --force, an existing file keeps its bytes, and the refusal is exit code 1 with one line.
TEST_F(ToolCommand, ReplacesAnExistingFileOnlyWithForce) {
    put(dir_ / "old.rsp", "old bytes\r\n");
    const std::vector<std::string> args{"generate", "--product", "kitprod", "-o", "old.rsp"};
    const ToolRun refused = run(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "kx7resp-tool: 'old.rsp' exists; use --force to replace it\n");
    EXPECT_EQ(contentOf(dir_ / "old.rsp"), "old bytes\r\n");

    // The same arguments plus --force replace the file with the composed ++KitProd++ bytes.
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    const ToolRun replaced = run(forced);
    EXPECT_EQ(replaced.exitCode, 0);
    EXPECT_EQ(replaced.err, "");
    EXPECT_EQ(
        contentOf(dir_ / "old.rsp"),
        composeResponseFile({2, "++KitProd++", "C:\\PENTAK", {}, true, false}, "or", CodeSet()));
    // Replacing leaves no second entry beside old.rsp, such as a temporary copy.
    EXPECT_EQ(names(dir_), std::vector<std::string>{"old.rsp"});
}

// Batch input with CR LF line ends. The hub row gives two components separated by a semicolon, no
// for update_config and yes for backup. The console row quotes a file name containing a space and
// leaves every other cell empty, and the reach row quotes its directory.
const char* const BATCH =
    "file,product,components,directory,update_config,backup\r\n"
    "hub.rsp,hubprod,lenscomp;toolboxcomp,D:\\HUB,no,yes\r\n"
    "\"console one.rsp\",++ConsoleProd++,,,,\r\n"
    "reach.rsp,reachprod,guidecomp,\"C:\\PENTAK\",,\r\n";

// The expected files for BATCH, sorted by name as names() sorts them. Empty cells give an empty
// directory, configuration update on and no backup. hubBackup sets the hub file's backup flag,
// which the changed batch turns off.
std::vector<std::pair<std::string, std::string>> batchFiles(bool hubBackup) {
    return {
        {"console one.rsp",
         composeResponseFile({3, "++ConsoleProd++", "", {}, true, false}, "or", CodeSet())},
        {"hub.rsp",
         composeResponseFile(
             {0, "++HubProd++", "D:\\HUB", {"++ToolboxComp++", "++LensComp++"}, false, hubBackup},
             "or", CodeSet())},
        {"reach.rsp",
         composeResponseFile({6, "++ReachProd++", "C:\\PENTAK", {"++GuideComp++"}, true, false},
                             "or", CodeSet())},
    };
}

// A batch over files that exist writes only those whose bytes change, and needs --force only
// for them; an unchanged file keeps its inode and its modification time. A dry run checks as
// the batch does, lists what it would do and writes nothing.
TEST_F(ToolCommand, BatchWritesOnlyWhatChanges) {
    fs::create_directory(dir_ / "out");
    std::string changed = BATCH;
    // The changed batch differs only in the hub row's backup cell, where yes becomes no, so only
    // hub.rsp's bytes change.
    changed.replace(changed.find("no,yes"), 6, "no,no");
    // The hub row is the CSV's second line, after the header, hence machines.csv:2.
    const std::string hubExists =
        "machines.csv:2: file 'hub.rsp' exists in 'out'; use --force to replace it";
    // The steps run in order on the same out directory, and each depends on what the earlier ones
    // left there.
    struct Step {
        const char* name;
        const std::string* csv;
        std::vector<std::string> options;
        int exitCode;
        std::vector<std::string> out;
        std::vector<std::string> err;
        std::vector<std::string> written;  // the files the step replaces or makes
        bool hubBackup;                    // what hub.rsp holds after the step
    };
    // Kept as a named string, because a step holds a pointer to its CSV text.
    const std::string original = BATCH;
    // clang-format off
    const Step steps[] = {
        {"a dry run into an empty directory", &original, {"--dry-run"}, 0,
         {"created   hub.rsp", "created   console one.rsp", "created   reach.rsp",
          "3 would be created, 0 would change, 0 unchanged"}, {}, {}, true},
        {"the batch", &original, {}, 0, {"3 created, 0 changed, 0 unchanged"}, {},
         {"console one.rsp", "hub.rsp", "reach.rsp"}, true},
        {"the same batch again, without --force", &original, {}, 0,
         {"0 created, 0 changed, 3 unchanged"}, {}, {}, true},
        {"one row changed, without --force", &changed, {}, 1, {},
         {hubExists, "kx7resp-tool: 1 problem in 'machines.csv'; nothing was written"}, {}, true},
        {"a dry run asks for --force as the batch does", &changed, {"--dry-run"}, 1, {},
         {hubExists, "kx7resp-tool: 1 problem in 'machines.csv'; nothing was written"}, {}, true},
        {"a dry run with --force", &changed, {"--dry-run", "--force"}, 0,
         {"changed   hub.rsp", "unchanged console one.rsp", "unchanged reach.rsp",
          "0 would be created, 1 would change, 2 unchanged"}, {}, {}, true},
        {"one row changed, with --force", &changed, {"--force"}, 0,
         {"0 created, 1 changed, 2 unchanged"}, {}, {"hub.rsp"}, false},
    };
    // clang-format on
    struct stat before[3];
    // The steps run as follows. A dry run lists the three files in CSV order and writes none, then
    // the batch creates them, and an unchanged rerun needs no --force. A changed row without
    // --force is refused, in a dry run too. With --force, only hub.rsp is written.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Old times, so that a file written now shows it whatever the clock's grain.
        for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
            // The same fixed time, with zero nanoseconds, for both access and modification, so any
            // later write moves the modification time away from it.
            const timespec old[2] = {{946684800, 0}, {946684800, 0}};
            // With AT_FDCWD and flags 0, utimensat uses the path as given. A failure here stops
            // the test, since the unchanged-file check relies on these times.
            ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), old, 0), 0);
        }
        // After the dry run with --force, hub.rsp is still unchanged, so its expected bytes keep
        // hubBackup true; only the last step turns it off.
        const auto files = batchFiles(step.hubBackup);
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Cleared first, so that no values from the previous step remain for a file that does
            // not exist yet.
            before[i] = {};
            stat((dir_ / "out" / files[i].first).c_str(), &before[i]);
        }
        // The CSV is rewritten on every step, so the changed text replaces BATCH's text for the
        // later steps.
        put(dir_ / "machines.csv", *step.csv);
        std::vector<std::string> args{"generate", "--batch", "machines.csv", "--output-dir", "out"};
        args.insert(args.end(), step.options.begin(), step.options.end());
        const ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, step.exitCode);
        // An empty stream compares as no lines, so a step that expects nothing on a stream lists
        // nothing.
        EXPECT_EQ(result.out.empty() ? std::vector<std::string>() : result.outLines(), step.out);
        EXPECT_EQ(result.err.empty() ? std::vector<std::string>() : result.errLines(), step.err);
        std::vector<std::string> present;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const auto& [name, bytes] = files[i];
            struct stat after {};
            // A file that does not exist after the step is skipped; all three are missing after
            // the first dry run.
            if (stat((dir_ / "out" / name).c_str(), &after) != 0) {
                continue;
            }
            present.push_back(name);
            EXPECT_EQ(contentOf(dir_ / "out" / name), bytes) << name;
            const bool written =
                std::find(step.written.begin(), step.written.end(), name) != step.written.end();
            // A written file has a new inode or a new modification time, and an unwritten one must
            // keep both. The old times set above make the difference visible even on a coarse
            // clock.
            EXPECT_EQ(after.st_ino != before[i].st_ino || after.st_mtime != before[i].st_mtime,
                      written)
                << name;
        }
        // The files found must be everything in out, in the same sorted order.
        EXPECT_EQ(names(dir_ / "out"), present) << "no hidden file stays";
    }

    // An unchanged file that holds the password but that others may read is written again,
    // for its owner alone.
    put(dir_ / "secret.csv", "file,product,VEXO_PASSWORD\nhub.rsp,hubprod,s3cr3t\n");
    // This batch file has a VEXO_PASSWORD column and writes hub.rsp with the password. --force is
    // needed because hub.rsp already holds other bytes from the steps above.
    ASSERT_EQ(run({"generate", "--batch", "secret.csv", "--output-dir", "out", "--force"}).exitCode,
              0);
    // Opens the mode to others while keeping the bytes.
    ASSERT_EQ(chmod((dir_ / "out" / "hub.rsp").c_str(), 0644), 0);
    const ToolRun loose =
        run({"generate", "--batch", "secret.csv", "--output-dir", "out", "--force"});
    // The bytes are the same, yet the file is reported as changed and written again with mode
    // 0600.
    EXPECT_EQ(loose.out, "0 created, 1 changed, 0 unchanged\n");
    struct stat status {};
    ASSERT_EQ(stat((dir_ / "out" / "hub.rsp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Once the mode is 0600, the same batch without --force finds nothing to do and reports the
    // file unchanged.
    const ToolRun tight = run({"generate", "--batch", "secret.csv", "--output-dir", "out"});
    EXPECT_EQ(tight.out, "0 created, 0 changed, 1 unchanged\n");
}

TEST_F(ToolCommand, BatchFromStandardInput) {
    // --batch - reads the CSV from standard input, here BATCH, and the files go into the test's
    // directory itself.
    const ToolRun result = run({"generate", "--batch", "-", "--output-dir", "."}, BATCH);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const auto& [name, bytes] : batchFiles(true)) {
        EXPECT_EQ(contentOf(dir_ / name), bytes) << name;
    }
    // Problems in a batch read from standard input name <stdin> and the row's line, here 3 for
    // x,y.
    const ToolRun wrong = run({"generate", "--batch", "-", "--output-dir", "."},
                              "file,product\nnew.rsp,hubprod\nx,y\n");
    EXPECT_EQ(wrong.exitCode, 1);
    // One problem line followed by the summary line.
    ASSERT_EQ(wrong.errLines().size(), 2u);
    EXPECT_TRUE(wrong.errLines()[0].starts_with("<stdin>:3: unknown product 'y'"));
    // The valid row before it is not written either, since a batch with any problem writes
    // nothing.
    EXPECT_FALSE(fs::exists(dir_ / "new.rsp"));
}

// Each wrong batch: exit code 1, every problem on its own line with the line where its row
// starts, a last line saying nothing was written, and nothing written.
TEST_F(ToolCommand, BatchRefusals) {
    // Each row is a whole CSV. lines holds the expected problems, and the summary line is added
    // below from their count.
    struct Row {
        const char* name;
        std::string csv;
        std::vector<std::string> lines;  // before the last line
    };
    // The full header, so a row can leave any optional cell empty.
    const std::string header = "file,product,components,directory,update_config,backup\n";
    // clang-format off
    const Row rows[] = {
        {"wrong product in a row", header + "a.rsp,hubprod,,,,\n\"b\n.rsp\",hub,,,,\nc.rsp,kitprod,,,,\n",
         {"m.csv:3: file name 'b\\x0A.rsp' holds the control character 0x0A; give a name without "
          "control characters",
          "m.csv:3: unknown product 'hub'; the products are ++HubProd++, ++LoneProd++, ++KitProd++, "
          "++ConsoleProd++, ++GateLoneProd++, ++GateFleetProd++, ++ReachProd++ (or their names "
          "without the + signs, in any letter case)"}},
        {"files leaving the directory", header + "/tmp/a.rsp,hubprod,,,,\n..,hubprod,,,,\nsub/b.rsp,hubprod,,,,\n",
         {"m.csv:2: file name '/tmp/a.rsp' is absolute; give a plain file name inside the output directory",
          "m.csv:3: file name '..' names a directory; give a plain file name",
          "m.csv:4: file name 'sub/b.rsp' holds a path separator; give a plain file name inside the output directory"}},
        {"the same file twice", header + "a.rsp,hubprod,,,,\nb.rsp,hubprod,,,,\na.rsp,kitprod,,,,\n",
         {"m.csv:4: file 'a.rsp' is already named on line 2; give each row its own file"}},
        {"a bad yes or no", header + "a.rsp,hubprod,,,true,\n",
         {"m.csv:2: update_config is 'true'; write yes or no, or leave it empty for the default (yes)"}},
        {"a bad directory", header + "a.rsp,hubprod,,A:\\X,,\n",
         {"m.csv:2: directory 'A:\\X' is refused: \"" + message512() + "\""}},
        {"malformed CSV", header + "a.rsp,hubprod,,,,\nb.rsp,\"hub\"prod,,,,\n",
         {"m.csv:3: malformed CSV: a quote out of place, or a quoted field that is never closed"}},
        {"a wrong value in a cell", "file,product,DiagLevel\na.rsp,hubprod,3\nb.rsp,kitprod,9\n",
         {"m.csv:3: DIAGLEVEL = 9 is not 0 - 4"}},
        {"a parameter that a row's product does not take",
         "file,product,KEEPDARI\na.rsp,hubprod,yes\nb.rsp,kitprod,yes\nc.rsp,kitprod,\n",
         {"m.csv:3: KEEPDARI does not apply to ++KitProd++; it applies to ++HubProd++"}},
        {"a column that is no parameter", "file,product,DIAGLEVLE\na.rsp,hubprod,3\n",
         {"m.csv:1: unknown column 'DIAGLEVLE'; the columns are file, product, components, "
          "directory, update_config, backup and the parameters' names; did you mean DIAGLEVEL?"}},
        {"a missing column", "file,components\na.rsp,lenscomp\n",
         {"m.csv:1: the header names no product column; file and product are required, and the "
          "columns are file, product, components, directory, update_config, backup"}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::create_directory(dir_ / "out");
        put(dir_ / "m.csv", row.csv);
        const ToolRun result = run({"generate", "--batch", "m.csv", "--output-dir", "out"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        // The summary is counted from the row's problems: 1 gives "1 problem" and 3 gives "3
        // problems".
        std::vector<std::string> lines = row.lines;
        lines.push_back("kx7resp-tool: " + std::to_string(row.lines.size()) +
                        (row.lines.size() == 1 ? " problem" : " problems") +
                        " in 'm.csv'; nothing was written");
        EXPECT_EQ(result.errLines(), lines);
        // The refused batch leaves out empty, and out is then removed so the next row starts with
        // a fresh one.
        EXPECT_EQ(names(dir_ / "out"), std::vector<std::string>{});
        fs::remove_all(dir_ / "out");
    }

    // out was removed after the last row, so this batch is refused on the directory itself, with a
    // single line and no problem count.
    put(dir_ / "m.csv", header + "a.rsp,hubprod,,,,\n");
    const ToolRun noDirectory = run({"generate", "--batch", "m.csv", "--output-dir", "out"});
    EXPECT_EQ(noDirectory.exitCode, 1);
    EXPECT_EQ(noDirectory.err,
              "kx7resp-tool: cannot use the output directory 'out': No such file or directory\n");
}

// The file column is taken as the others are, without the blanks around it; a name with a
// control character, or longer than a file name may be, is refused with its line (and shown
// cut short); a name that a FAT, HPFS or NTFS share cannot hold is written with a warning.
TEST_F(ToolCommand, BatchFileNames) {
    // Rows come after the header file,product. written lists out's expected contents in sorted
    // order, and on success standard output must report that many created files.
    struct Row {
        const char* name;
        std::string rows;  // after the header "file,product"
        int exitCode;
        std::vector<std::string> lines;    // standard error's
        std::vector<std::string> written;  // in out/
    };
    // 300 bytes, past the 255 a file name may hold. The refusal shows the first 40 bytes, then
    // ..., then the last 17.
    const std::string longName(300, 'n');
    // clang-format off
    const Row rows[] = {
        {"blanks around a name", " a.rsp ,kitprod\n\t b.rsp\t,kitprod\n", 0, {}, {"a.rsp", "b.rsp"}},
        {"control characters", "\"a\nb.rsp\",kitprod\n\"c\x1B.rsp\",kitprod\nd.rsp,kitprod\n", 1,
         {"m.csv:2: file name 'a\\x0Ab.rsp' holds the control character 0x0A; give a name without "
          "control characters",
          "m.csv:4: file name 'c\\x1B.rsp' holds the control character 0x1B; give a name without "
          "control characters",
          "kx7resp-tool: 2 problems in 'm.csv'; nothing was written"}, {}},
        {"a name too long", "a.rsp,kitprod\n" + longName + ",kitprod\n", 1,
         {"m.csv:3: file name '" + std::string(40, 'n') + "..." + std::string(17, 'n') +
          "' is 300 bytes long; a file name holds at most 255",
          "kx7resp-tool: 1 problem in 'm.csv'; nothing was written"}, {}},
        {"names a share cannot hold", "CON.rsp,kitprod\nlpt1,kitprod\nx:y.rsp,kitprod\n"
         "end.,kitprod\nHub.rsp,kitprod\nhub.RSP,kitprod\n", 0,
         {"m.csv:2: warning: file name 'CON.rsp' is the device CON on a FAT, HPFS or NTFS share, "
          "which holds no file of that name",
          "m.csv:3: warning: file name 'lpt1' is the device LPT1 on a FAT, HPFS or NTFS share, "
          "which holds no file of that name",
          "m.csv:4: warning: file name 'x:y.rsp' holds ':', which a FAT, HPFS or NTFS share does "
          "not take in a name",
          "m.csv:5: warning: file name 'end.' ends in a dot, which a FAT, HPFS or NTFS share drops",
          "m.csv:7: warning: file name 'hub.RSP' differs from 'Hub.rsp' on line 6 only in letter "
          "case; a FAT, HPFS or NTFS share holds only one of them"},
         {"CON.rsp", "Hub.rsp", "end.", "hub.RSP", "lpt1", "x:y.rsp"}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // out is made afresh for each row, since every row expects only its own files.
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        put(dir_ / "m.csv", "file,product\n" + row.rows);
        const ToolRun result = run({"generate", "--batch", "m.csv", "--output-dir", "out"});
        EXPECT_EQ(result.exitCode, row.exitCode);
        // A successful row reports as many created files as it wrote, six for the share names;
        // warnings leave the exit code at 0.
        EXPECT_EQ(result.out, row.exitCode != 0 ? ""
                                                : std::to_string(row.written.size()) +
                                                      " created, 0 changed, 0 unchanged\n");
        EXPECT_EQ(result.err.empty() ? std::vector<std::string>() : result.errLines(), row.lines);
        // Byte order puts capitals first, so CON.rsp and Hub.rsp sort before end. and hub.RSP.
        EXPECT_EQ(names(dir_ / "out"), row.written);
    }
}

// What stands in a file's way is found from one reading of the directory, or name by name
// in a directory of many more entries than the batch has files; neither a directory nor a
// FIFO is replaced, even with --force.
TEST_F(ToolCommand, BatchRefusesWhatAFileCannotReplace) {
    // With no other entries the directory is small, but 200 extra files make it far larger than
    // the four-row batch. Both ways of finding what stands in a file's way are therefore run, and
    // they must give the same lines.
    for (const int others : {0, 200}) {
        SCOPED_TRACE(std::to_string(others) + " other entries");
        fs::create_directory(dir_ / "out");
        for (int i = 0; i < others; ++i) {
            put(dir_ / "out" / ("other" + std::to_string(i)), "");
        }
        // A directory, a FIFO and a plain file stand where three rows would write, while new.rsp
        // has nothing in its way.
        fs::create_directory(dir_ / "out" / "sub.rsp");
        ASSERT_EQ(mkfifo((dir_ / "out" / "fifo.rsp").c_str(), 0600), 0);
        put(dir_ / "out" / "old.rsp", "old");
        put(dir_ / "m.csv",
            "file,product\nsub.rsp,hubprod\nfifo.rsp,kitprod\nold.rsp,kitprod\n"
            "new.rsp,kitprod\n");
        // --force lifts only the refusal of old.rsp; the directory and the FIFO are refused either
        // way. The problem count is therefore 3 without --force and 2 with it.
        for (const bool force : {false, true}) {
            std::vector<std::string> args{"generate", "--batch", "m.csv", "--output-dir", "out"};
            if (force) {
                args.push_back("--force");
            }
            const ToolRun result = run(args);
            EXPECT_EQ(result.exitCode, 1);
            std::vector<std::string> lines{
                "m.csv:2: file 'sub.rsp' is a directory in 'out'; give another file name",
                "m.csv:3: file 'fifo.rsp' in 'out' is not a regular file; give another file name"};
            if (!force) {
                lines.push_back(
                    "m.csv:4: file 'old.rsp' exists in 'out'; use --force to replace it");
            }
            lines.push_back("kx7resp-tool: " + std::to_string(lines.size()) +
                            " problems in 'm.csv'; nothing was written");
            EXPECT_EQ(result.errLines(), lines);
            // With any problem nothing is written: new.rsp is not made, and old.rsp keeps its
            // bytes.
            EXPECT_FALSE(fs::exists(dir_ / "out" / "new.rsp"));
            EXPECT_EQ(contentOf(dir_ / "out" / "old.rsp"), "old");
        }
        // Removed so that the second pass starts with a fresh out holding its own number of other
        // entries.
        fs::remove_all(dir_ / "out");
    }
}

// Each JSON product must match the catalogue table at the same index. Its name and component id
// must equal the strings loaded from the string table, and its components must follow
// ComponentTable order.
TEST_F(ToolCommand, ListsParseBackFromJson) {
    const ToolRun products = run({"list", "products", "--format", "json"});
    ASSERT_EQ(products.exitCode, 0);
    const auto document = nlohmann::json::parse(products.out);
    ASSERT_EQ(document.at("products").size(), 7u);
    std::string text;
    for (std::uint32_t row = 0; row < 7; ++row) {
        const auto& product = document["products"][row];
        // Turns a catalogue resource id into the text the tool shows.
        const auto load = [](std::uint32_t id) {
            return loadText(stringTable(), static_cast<ResourceId>(id), TEXT_BUFFER);
        };
        EXPECT_EQ(product.at("name"), load(ProductTable[row].displayStringId));
        EXPECT_EQ(product.at("component_id"), load(ProductTable[row].componentIdStringId));
        std::vector<std::string> offered;
        // ComponentTable ends with an entry whose bit is 0. A component is offered when its bit is
        // set in the product's componentMask.
        for (const ComponentEntry* c = ComponentTable.data(); c->bit; ++c) {
            if (c->bit & ProductTable[row].componentMask) {
                offered.push_back(load(c->stringId));
            }
        }
        EXPECT_EQ(product.at("components").get<std::vector<std::string>>(), offered);
        // The text format lists the same display names, one per line.
        text += load(ProductTable[row].displayStringId) + "\n";

        // Listing components by display name, plus signs included, must give the same list as the
        // products' JSON.
        const ToolRun components =
            run({"list", "components", "--product", load(ProductTable[row].displayStringId),
                 "--format", "json"});
        EXPECT_EQ(nlohmann::json::parse(components.out),
                  (nlohmann::json{{"product", product.at("name")}, {"components", offered}}));
    }
    EXPECT_EQ(run({"list", "products"}).out, text);

    // Hub's parameters must be the catalogue rows that have a name and apply to the mask passed
    // below, in catalogue order; there are 76 of them.
    const ToolRun hub = run({"list", "parameters", "--product", "hubprod", "--format", "json"});
    const auto parameters = nlohmann::json::parse(hub.out).at("parameters");
    ASSERT_EQ(parameters.size(), 76u);
    std::size_t at = 0;
    // at advances only for rows that apply, so the JSON and the catalogue are walked in step.
    for (const ParameterEntry& row : ParameterCatalogue) {
        if (row.name && appliesToProduct(row, 0x1)) {
            std::string description = formatRangeDescription(row, "or");
            // The JSON description is formatRangeDescription's text without its last character.
            description.pop_back();
            EXPECT_EQ(parameters[at].at("name"), row.name);
            EXPECT_EQ(parameters[at].at("description"), description);
            ++at;
        }
    }
}

// What a script or a form needs to offer exactly the accepted values: every parameter's type,
// rule, bounds or words, MAXAGENTS link, description and products.
TEST_F(ToolCommand, ParametersForScriptsAndForms) {
    // Without --product, every parameter is listed, 77 in all, and the document has no product
    // key.
    const ToolRun all = run({"list", "parameters", "--format", "json"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const auto document = nlohmann::json::parse(all.out);
    EXPECT_FALSE(document.contains("product"));
    const auto& parameters = document.at("parameters");
    ASSERT_EQ(parameters.size(), 77u);
    // Returns a copy of the entry with that name, or a null value if there is none, so a missing
    // name fails the comparison below instead of throwing.
    const auto find = [&](const char* name) {
        for (const auto& parameter : parameters) {
            if (parameter.at("name") == name) {
                return parameter;
            }
        }
        return nlohmann::json();
    };
    // Each expected entry is compared whole, so any extra or missing key fails. Text rules give
    // max_length, number rules give ranges, word rules give words, and hexadecimal gives a digit
    // count. MAXCAGENTS's upper range carries max_from MAXAGENTS with 64000 as its largest value,
    // and a null max, as for KX7BQTIME, leaves a range unbounded.
    const nlohmann::json hubLoneFleet = {"++HubProd++", "++LoneProd++", "++GateFleetProd++"};
    const nlohmann::json fourProducts = {"++HubProd++", "++LoneProd++", "++GateLoneProd++",
                                         "++GateFleetProd++"};
    // clang-format off
    const nlohmann::json expected[] = {
        {{"name", "VEXO_PASSWORD"}, {"description", "char(64)"}, {"type", "text"}, {"rule", "text"},
         {"accepted", "at most 64 characters"}, {"max_length", 64}, {"bounded_by", nullptr},
         {"secret", true}, {"products", hubLoneFleet}},
        {{"name", "CPUSPEED"}, {"description", "-1 or 1e-10 - 1"}, {"type", "float"}, {"rule", "number"},
         {"accepted", "-1 or 1e-10 - 1"},
         {"ranges", {{{"min", -1.0}, {"max", -1.0}}, {{"min", 1e-10}, {"max", 1.0}}}},
         {"bounded_by", nullptr}, {"secret", false}, {"products", {"++HubProd++", "++LoneProd++"}}},
        {{"name", "MAXCAGENTS"}, {"description", "-1, 1 - MAXAGENTS"}, {"type", "integer"},
         {"rule", "whole_number"}, {"accepted", "-1 or 1 - 64000"},
         {"ranges", {{{"min", -1}, {"max", -1}}, {{"min", 1}, {"max", 64000}, {"max_from", "MAXAGENTS"}}}},
         {"bounded_by", "MAXAGENTS"}, {"secret", false}, {"products", fourProducts}},
        {{"name", "KX7BQTIME"}, {"description", ">= 1"}, {"type", "integer"}, {"rule", "whole_number"},
         {"accepted", ">= 1"}, {"ranges", {{{"min", 1}, {"max", nullptr}}}}, {"bounded_by", nullptr},
         {"secret", false},
         {"products", {"++HubProd++", "++LoneProd++", "++KitProd++", "++ConsoleProd++",
                       "++GateLoneProd++", "++GateFleetProd++", "++ReachProd++"}}},
        {{"name", "PWQSQLRTYPE"}, {"description", "CS, RR, or UR"}, {"type", "text"}, {"rule", "word"},
         {"accepted", "CS, RR or UR"}, {"words", {"CS", "RR", "UR"}}, {"bounded_by", nullptr},
         {"secret", false},
         {"products", {"++HubProd++", "++LoneProd++", "++KitProd++", "++ConsoleProd++",
                       "++GateLoneProd++", "++GateFleetProd++", "++ReachProd++"}}},
        {{"name", "KX7COMM"}, {"description", "APPC, IPXSPX, NETBIOS, NPIPE, TCPIP"}, {"type", "text"},
         {"rule", "word_list"},
         {"accepted", "one or more of APPC, IPXSPX, NETBIOS, NPIPE or TCPIP, separated by commas"},
         {"words", {"APPC", "IPXSPX", "NETBIOS", "NPIPE", "TCPIP"}}, {"max_length", 1024},
         {"bounded_by", nullptr}, {"secret", false}, {"products", fourProducts}},
        {{"name", "IPX_SOCKET"}, {"description", "0000 - FFFF"}, {"type", "text"}, {"rule", "hexadecimal"},
         {"accepted", "0000 - FFFF"}, {"digits", 4}, {"bounded_by", nullptr}, {"secret", false},
         {"products", {"++HubProd++", "++GateFleetProd++"}}},
        {{"name", "KX7NBSESSIONS"}, {"description", "5 - 254, 5 - 254, ..."}, {"type", "text"},
         {"rule", "whole_number_list"}, {"accepted", "whole numbers 5 - 254, separated by commas"},
         {"ranges", {{{"min", 5}, {"max", 254}}}}, {"max_length", 1024}, {"bounded_by", nullptr},
         {"secret", false}, {"products", {"++HubProd++", "++GateFleetProd++"}}},
    };
    // clang-format on
    for (const nlohmann::json& parameter : expected) {
        EXPECT_EQ(find(parameter.at("name").get<std::string>().c_str()), parameter);
    }
    // With a product, its parameters alone, in the file's order.
    const auto console = nlohmann::json::parse(
        run({"list", "parameters", "--product", "consoleprod", "--format", "json"}).out);
    // With --product, the document names the product and lists its 22 parameters, DIAGLEVEL first.
    // Each entry is identical to its entry in the full list, products included.
    EXPECT_EQ(console.at("product"), "++ConsoleProd++");
    EXPECT_EQ(console.at("parameters").size(), 22u);
    EXPECT_EQ(console.at("parameters")[0], find("DIAGLEVEL"));
}

TEST_F(ToolCommand, ParametersAsTheFileDescribesThem) {
    // The plain-text listing must equal the worked example's * lines with the * and the CR
    // removed, one per line.
    const ToolRun console = run({"list", "parameters", "--product", "consoleprod"});
    EXPECT_EQ(console.exitCode, 0);
    // The parameter lines of the worked example, without their asterisks and CR.
    const std::string example = golden("console-example.rsp");
    std::string expected;
    // Each match is a CR LF followed by *, so a line is taken only after a line end. The next
    // search starts two bytes on, past that CR LF.
    for (std::size_t at = example.find("\r\n*"); at != std::string::npos;
         at = example.find("\r\n*", at + 2)) {
        const std::size_t end = example.find("\r\n", at + 2);
        // at + 3 skips the CR, the LF and the *, and end - at - 3 is the rest of the line up to
        // its CR LF.
        expected += example.substr(at + 3, end - at - 3) + "\n";
    }
    EXPECT_EQ(console.out, expected);
}

TEST_F(ToolCommand, HelpAndVersion) {
    // Help at each level goes to standard output with exit code 0 and mentions Exit status: 0.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"generate", "--help"},
                                                 {"list", "--help"},
                                                 {"list", "parameters", "--help"}}) {
        const ToolRun help = run(args);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos) << help.out;
    }
    const ToolRun version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // KX7_VERSION is a string literal joined to the rest at compile time, so the version line is
    // the program name, a space and that version.
    EXPECT_EQ(version.out, "kx7resp-tool " KX7_VERSION "\n");
}

}  // namespace
}  // namespace kx7
