// kx7resp-tool update and diff run as a user runs them: what they print, how they end, and
// what they leave on the disk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tool/run_tool.h"

namespace kx7 {
namespace {

namespace fs = std::filesystem;
using test::runTool;
using test::ToolRun;

// Reads the whole file as bytes. Binary mode keeps each \r\n as it is, so comparisons see the
// exact bytes the tool wrote; a file that cannot be opened gives an empty string.
std::string contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// text with the line that starts with `from` replaced by `to` (nothing: removed).
std::string edited(std::string text, const std::string& from, const std::string& to) {
    // The match must follow a \r\n, so the first line of text can never be matched. When nothing
    // matches, find gives npos and npos + 2 wraps to 1, which the check below reports.
    const std::size_t at = text.find("\r\n" + from) + 2;
    EXPECT_GE(at, 2u) << from;
    // The end includes the line's own \r\n, so the whole line goes; a non-empty replacement gets a
    // new \r\n so the line count stays the same.
    const std::size_t end = text.find("\r\n", at) + 2;
    return text.replace(at, end - at, to.empty() ? "" : to + "\r\n");
}

// Binary mode writes the bytes unchanged. An existing file is truncated, which keeps the mode it
// had before.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class UpdateCommand : public ::testing::Test {
  protected:
    // mkdtemp rewrites the XXXXXX in place in the buffer it is given, so after the call pattern
    // holds the name of the new directory; ASSERT_NE stops the test before any run if no directory
    // could be made.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kx7update.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Each run gets this test's own directory, where every test puts and reads its files by
    // relative names such as hub.rsp.
    ToolRun run(const std::vector<std::string>& args, const std::string& input = "") {
        return runTool(args, input, dir_.string());
    }

    // A file as generate writes it, with the lines given replacing the parameters' comment
    // lines of the same names.
    std::string generated(const std::vector<std::string>& args) {
        // A failed run is recorded but its standard output is still returned, so the test goes on
        // and shows later mismatches too.
        const ToolRun made = run(args);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return made.out;
    }

    // The names in the directory with their bytes and modification times.
    struct Entry {
        // Comparing the time as well as the bytes catches a file rewritten with identical bytes.
        std::string bytes;
        fs::file_time_type time;
        bool operator==(const Entry&) const = default;
    };
    // Keyed by file name in a std::map, so two listings compare equal only when the same names
    // exist with the same bytes and times; a file added or removed also makes them differ.
    std::map<std::string, Entry> listing() const {
        std::map<std::string, Entry> entries;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            entries[entry.path().filename().string()] = {contentOf(entry.path()),
                                                         entry.last_write_time()};
        }
        return entries;
    }

    fs::path dir_;
};

// diff(1)'s exit codes; JSON that keeps every byte of a value in another code set.
TEST_F(UpdateCommand, DiffEndsAsDiffDoesAndItsJsonKeepsEveryByte) {
    const std::string hub = generated({"generate", "--product", "hubprod"});
    put(dir_ / "a.rsp", hub);
    // b.rsp is a.rsp plus one added parameter whose value ends in two bytes above 0x7F, so the
    // outputs below must pass those bytes through unchanged.
    put(dir_ / "b.rsp", hub + "DIAGPATH = C:\\\xC4\xD6\r\n");

    // "-" reads standard input, here the same bytes as a.rsp, so there is no difference: exit 0
    // and nothing printed.
    const ToolRun same = run({"diff", "a.rsp", "-"}, hub);
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "");

    const ToolRun text = run({"diff", "a.rsp", "b.rsp"});
    EXPECT_EQ(text.exitCode, 1) << text.err;
    // The text format is "+ NAME value" with a plain \n, although the files themselves use \r\n.
    EXPECT_EQ(text.out, "+ DIAGPATH C:\\\xC4\xD6\n");

    const ToolRun json = run({"diff", "--format", "json", "a.rsp", "b.rsp"});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["same"], false);
    ASSERT_EQ(document["differences"].size(), 1u);
    // The value is given as base64 under "bytes" rather than as a JSON string, so no byte is
    // altered by JSON's text encoding.
    EXPECT_EQ(document["differences"][0],
              nlohmann::json::parse(R"({"name": "DIAGPATH", "change": "added",
                                        "after": {"bytes": "QzpcxNY="}})"));

    const ToolRun missing = run({"diff", "a.rsp", "nothing.rsp"});
    // Exit 2 is for trouble, as with diff(1); the message ends with the system's text for the
    // error.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.errLines().front(),
              "kx7resp-tool: cannot read 'nothing.rsp': No such file or directory");
    EXPECT_EQ(missing.out, "");
}

// A file whose bytes would not change is not written at all, not even to tighten its mode; a
// dry run writes nothing and shows each change with the password hidden; standard input
// goes to standard output.
TEST_F(UpdateCommand, WritesOnlyWhatChangesAndShowsItFirstOnADryRun) {
    std::string hub = generated({"generate", "--product", "hubprod"});
    hub = edited(hub, "*VEXO_PASSWORD", "VEXO_PASSWORD     = hunter2");
    hub = edited(hub, "*DIAGLEVEL", "DIAGLEVEL         = 2");
    put(dir_ / "hub.rsp", hub);
    // Mode 0644 lets group and others read a file that sets a password, which is what makes the
    // run below warn KX501.
    fs::permissions(dir_ / "hub.rsp", fs::perms(0644));
    // Together with the equal listing, an unchanged inode shows the file was neither rewritten nor
    // replaced by another file.
    const auto inode = [&] {
        struct stat status {};
        ::stat((dir_ / "hub.rsp").c_str(), &status);
        return status.st_ino;
    };
    const auto before = listing();
    const ino_t original = inode();

    const ToolRun same = run({"update", "hub.rsp", "--set", "diaglevel=2"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.errLines(),
              std::vector<std::string>{"hub.rsp:11:1: warning: hub.rsp sets VEXO_PASSWORD and may "
                                       "be read by group and others (mode 0644); let only its "
                                       "owner read it (chmod go-rwx) [KX501]"});
    EXPECT_TRUE(listing() == before);
    EXPECT_EQ(inode(), original);
    // No write means no chmod either: the mode stays 0644 despite the warning.
    EXPECT_EQ(fs::status(dir_ / "hub.rsp").permissions(), fs::perms(0644));

    const ToolRun dry = run(
        {"update", "hub.rsp", "--dry-run", "--set", "DIAGLEVEL=3", "--set", "VEXO_PASSWORD=other"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(dry.out,
              "--- hub.rsp\n+++ hub.rsp (updated)\n@@ -8,7 +8,7 @@\n \n"
              " *VEXO_NODENAME     = char(64)\n *VEXO_OWNER        = char(64)\n"
              "-VEXO_PASSWORD     = (hidden)\n+VEXO_PASSWORD     = (hidden)\n"
              " *AGENTPRI          = -1 or 200 - 231 or 300 - 331 or 400 - 431\n"
              " *AGENT_STACK_SZ    = 8 - 1000\n *ASLHEAPSZ         = 1 - 524288\n"
              "@@ -22,7 +22,7 @@\n *DFT_MON_STMT      = ON or OFF\n"
              " *DFT_MON_TABLE     = ON or OFF\n *DFT_MON_UOW       = ON or OFF\n"
              "-DIAGLEVEL         = 2\n+DIAGLEVEL         = 3\n *DIAGPATH          = char(215)\n"
              " *DIR_CACHE         = YES or NO\n *DIR_OBJ_NAME      = char(255)\n");
    EXPECT_TRUE(listing() == before);

    // With "-" the whole updated file goes to standard output, with only the DIAGLEVEL line
    // changed.
    const ToolRun piped = run({"update", "-", "--set", "DIAGLEVEL=3"}, hub);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, edited(hub, "DIAGLEVEL", "DIAGLEVEL         = 3"));
    // The piped run is left out on purpose: its output is the file itself, which holds hunter2.
    for (const ToolRun* ran : {&same, &dry}) {
        EXPECT_EQ(ran->out.find("hunter2"), std::string::npos);
        EXPECT_EQ(ran->err.find("hunter2"), std::string::npos);
        EXPECT_EQ(ran->out.find("other"), std::string::npos);
    }
}

// A password given to update, from a file as generate takes it, makes each file its owner's
// alone, one file or several; its value is in no output.
TEST_F(UpdateCommand, APasswordSetMakesTheFileItsOwnersAlone) {
    const std::string hub = generated({"generate", "--product", "hubprod"});
    // The trailing newline is not part of the value: the expected files below hold hunter2 alone.
    put(dir_ / "secret", "hunter2\n");
    // The first pass updates one file, the second two files in one run; each must end up the same.
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"one.rsp"}, std::vector<std::string>{"a.rsp", "b.rsp"}}) {
        std::vector<std::string> args{"update"};
        for (const std::string& name : names) {
            put(dir_ / name, hub);
            fs::permissions(dir_ / name, fs::perms(0644));
            args.push_back(name);
        }
        args.insert(args.end(), {"--set-from-file", "VEXO_PASSWORD=secret"});
        const ToolRun ran = run(args);
        EXPECT_EQ(ran.exitCode, 0) << ran.err;
        EXPECT_EQ(ran.out.find("hunter2"), std::string::npos);
        EXPECT_EQ(ran.err.find("hunter2"), std::string::npos);
        for (const std::string& name : names) {
            // Exactly owner read and write (0600), whatever the mode was before.
            EXPECT_EQ(fs::status(dir_ / name).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write)
                << name;
            EXPECT_EQ(contentOf(dir_ / name),
                      edited(hub, "*VEXO_PASSWORD", "VEXO_PASSWORD     = hunter2"));
        }
    }
}

// What update cannot carry, and what the options themselves get wrong: one line for each
// problem, exit 1, and no file written, not one of several; --drop writes all the same and
// names what it dropped.
TEST_F(UpdateCommand, RefusesWhatItCannotCarryAndDropsItOnlyWhenAsked) {
    // A hubprod file with a component and four active settings that kitprod does not take, plus a
    // password.
    std::string hub = generated({"generate", "--product", "hubprod", "--component", "gaugecomp"});
    hub = edited(hub, "*KEEPDARI", "KEEPDARI = YES");
    hub = edited(hub, "*MAXAGENTS", "MAXAGENTS = 200");
    hub = edited(hub, "*MAXCAGENTS", "MAXCAGENTS = 150");
    hub = edited(hub, "*VEXO_PASSWORD", "VEXO_PASSWORD = hunter2");
    // A plain kitprod file, used both as the second file in the last row and as the result that
    // --drop must give.
    const std::string other = generated({"generate", "--product", "kitprod"});
    const std::string prefix = "kx7resp-tool: ";
    const std::string nothingWritten = prefix + "nothing was written";
    struct Row {
        const char* name;
        std::string file;
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> err;
    };
    // Every row ends with exit 1; rows whose problem comes from the options alone end with no
    // "nothing was written" line.
    const std::vector<Row> rows{
        {"a file check finds an error in",
         edited(hub, "*DIAGLEVEL", "DIAGLEVEL = 9"),
         {},
         1,
         {"hub.rsp:26:13: error: DIAGLEVEL = 9 is not 0 - 4 [KX304]",
          prefix + "hub.rsp: check finds errors in it (above); mend them first", nothingWritten}},
        {"components and settings the new product does not take",
         hub,
         {"--product", "kitprod"},
         1,
         {prefix + "hub.rsp: COMP = ++GaugeComp++ cannot be carried: ++KitProd++ does not offer it "
                   "(--drop drops it)",
          prefix + "hub.rsp: VEXO_PASSWORD cannot be carried: ++KitProd++ does not take "
                   "VEXO_PASSWORD (--drop drops it)",
          prefix + "hub.rsp: KEEPDARI = YES cannot be carried: ++KitProd++ does not take KEEPDARI "
                   "(--drop drops it)",
          prefix + "hub.rsp: MAXAGENTS = 200 cannot be carried: ++KitProd++ does not take "
                   "MAXAGENTS (--drop drops it)",
          prefix + "hub.rsp: MAXCAGENTS = 150 cannot be carried: ++KitProd++ does not take "
                   "MAXCAGENTS (--drop drops it)",
          nothingWritten}},
        {"a value the new MAXAGENTS puts out of range",
         hub,
         {"--set", "MAXAGENTS=100"},
         1,
         {prefix +
              "hub.rsp: MAXCAGENTS = 150 cannot be carried: with MAXAGENTS = 100 it must be -1 "
              "or 1 - 100 (--drop drops it)",
          nothingWritten}},
        {"a value set out of the file's MAXAGENTS",
         hub,
         {"--set", "MAX_IDLEAGENTS=300"},
         1,
         {prefix + "hub.rsp: MAX_IDLEAGENTS = 300 is refused: with MAXAGENTS = 200 it must be 0 - "
                   "200",
          nothingWritten}},
        {"every response file is written with OVERWRITE = YES",
         edited(hub, "OVERWRITE", "OVERWRITE = NO"),
         {},
         1,
         {prefix + "hub.rsp: OVERWRITE = NO cannot be carried: every response file is written with "
                   "OVERWRITE = YES",
          nothingWritten}},
        {"a value set against its rule",
         hub,
         {"--set", "DIAGLEVEL=9"},
         1,
         {prefix + "--set DIAGLEVEL = 9 is not 0 - 4"}},
        {"a name no parameter has",
         hub,
         {"--unset", "DIAGLEVL"},
         1,
         {prefix + "--unset 'DIAGLEVL': no parameter has that name"}},
        {"a component of no product",
         hub,
         {"--component", "nocomp"},
         1,
         {prefix + "unknown component 'nocomp'"}},
        {"a component the file's product does not offer",
         other,
         {"--component", "gaugecomp"},
         1,
         {prefix +
              "other.rsp: component ++GaugeComp++ is not offered for ++KitProd++, which offers "
              "++ToolboxComp++, ++LensComp++, ++GuideComp++",
          nothingWritten}},
    };
    // Each row starts from a fresh directory, so a file written by an earlier row cannot hide a
    // write in this one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        // Only the row whose file is kitprod's puts it in other.rsp and names both files, so an
        // error in other.rsp must keep hub.rsp from being written too. In every other row,
        // other.rsp holds hub and is not named; it stays as a file that must not change.
        put(dir_ / "hub.rsp", row.file == other ? hub : row.file);
        put(dir_ / "other.rsp", row.file == other ? other : hub);
        // Mode 0600 keeps the KX501 warning out of standard error, which each row compares line by
        // line.
        fs::permissions(dir_ / "hub.rsp", fs::perms::owner_read | fs::perms::owner_write);
        const auto before = listing();
        std::vector<std::string> args{"update", "hub.rsp", "other.rsp"};
        if (row.file != other) {
            args.erase(args.end() - 1);
        }
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ToolRun refused = run(args);
        EXPECT_EQ(refused.exitCode, row.exitCode);
        EXPECT_EQ(refused.errLines(), row.err);
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(listing() == before) << "nothing is written";
    }

    // --drop writes what can be carried and names on standard error what was dropped.
    put(dir_ / "hub.rsp", hub);
    const ToolRun dropped = run({"update", "hub.rsp", "--product", "kitprod", "--drop"});
    EXPECT_EQ(dropped.exitCode, 0) << dropped.err;
    EXPECT_EQ(
        dropped.errLines(),
        (std::vector<std::string>{
            prefix + "hub.rsp: dropped COMP = ++GaugeComp++: ++KitProd++ does not offer it",
            prefix + "hub.rsp: dropped VEXO_PASSWORD: ++KitProd++ does not take VEXO_PASSWORD",
            prefix + "hub.rsp: dropped KEEPDARI = YES: ++KitProd++ does not take KEEPDARI",
            prefix + "hub.rsp: dropped MAXAGENTS = 200: ++KitProd++ does not take MAXAGENTS",
            prefix + "hub.rsp: dropped MAXCAGENTS = 150: ++KitProd++ does not take MAXCAGENTS"}));
    // Dropping the component and the four settings leaves exactly what generate writes for
    // kitprod, byte for byte.
    EXPECT_EQ(contentOf(dir_ / "hub.rsp"), other);
    EXPECT_EQ(dropped.err.find("hunter2"), std::string::npos);
}

}  // namespace
}  // namespace kx7
