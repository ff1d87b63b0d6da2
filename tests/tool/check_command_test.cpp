#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// The tool as a user starts it, in a directory of its own with the given files.
class CheckCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kx7check-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void put(const std::string& name, const std::string& bytes, mode_t mode = 0600) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        ::chmod((dir_ / name).c_str(), mode);
    }

    // arguments are given to the shell as they stand; input, when given, is standard input.
    // locale, when given, is LC_ALL.
    ToolRun run(const std::string& arguments, const std::string& input = "",
                const std::string& output = "out", const std::string& locale = "") {
        put("stdin", input);
        const std::string command = "cd '" + dir_.string() + "' && " +
                                    (locale.empty() ? "" : "LC_ALL='" + locale + "' ") +
                                    "'" KX7_TOOL "' " + arguments + " <stdin >" + output + " 2>err";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(dir_ / "out"),
                readAll(dir_ / "err")};
    }

    fs::path dir_;
};

const std::string HEAD =
    "* ++HubProd++\r\n\r\nFILE              = C:\\PENTAK\r\nCOMP              = ++HubComp++\r\n"
    "OVERWRITE         = YES\r\nCFGUPDATE         = AUTO\r\nSAVEBACKUP        = NO\r\n\r\n";
const std::string CLEAN =
    HEAD + "*AGENTPRI          = -1 or 200 - 231 or 300 - 331 or 400 - 431\r\n";
const std::string WITH_ERROR = HEAD + "AGENTPRI = 250\r\n";
const std::string WITH_WARNING = HEAD + "DIR_CACHE = yes\r\n";
const std::string WITH_PASSWORD = HEAD + "VEXO_PASSWORD = secret\r\n";

TEST_F(CheckCommand, ExitCodesFollowTheWorstFinding) {
    put("clean.rsp", CLEAN);
    put("error.rsp", WITH_ERROR);
    put("warning.rsp", WITH_WARNING);
    struct Case {
        const char* arguments;
        int exitCode;
    };
    for (const Case& c : {Case{"check clean.rsp", 0},
                          {"check --strict clean.rsp", 0},
                          {"check error.rsp", 1},
                          {"check warning.rsp", 0},
                          {"check --strict warning.rsp", 1},
                          {"check clean.rsp error.rsp", 1},
                          {"check clean.rsp missing.rsp error.rsp", 2}}) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run(c.arguments).exitCode, c.exitCode);
    }
    const ToolRun clean = run("check clean.rsp");
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(clean.err, "");
}

TEST_F(CheckCommand, OneLineAFindingAsCompilersWriteThem) {
    put("edited.rsp", WITH_ERROR + "DIR_CACHE = yes\n");
    const ToolRun r = run("check edited.rsp");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "edited.rsp:9:12: error: AGENTPRI = 250 is not -1 or 200 - 231 or 300 - 331 or 400 "
              "- 431\n"
              "edited.rsp:10:13: warning: DIR_CACHE = yes differs from YES in letter case\n"
              "edited.rsp:10:16: warning: 1 of 10 lines end in LF only; the dialog ends every "
              "line with CR LF\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CheckCommand, SummaryLineWhenSeveralFilesAreChecked) {
    put("clean.rsp", CLEAN);
    put("error.rsp", WITH_ERROR);
    put("warning.rsp", WITH_WARNING);
    const auto lines = linesOf(run("check clean.rsp error.rsp warning.rsp").out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "checked 3 files: 1 error and 1 warning in 2 files");
    EXPECT_EQ(linesOf(run("check clean.rsp clean.rsp").out),
              std::vector<std::string>{"checked 2 files: no errors or warnings"});
    const ToolRun missing = run("check clean.rsp missing.rsp");
    EXPECT_EQ(linesOf(missing.out),
              std::vector<std::string>{"checked 2 files: no errors or warnings; 1 file could "
                                       "not be read"});
}

TEST_F(CheckCommand, StandardInputHasNoModeToWarnAbout) {
    put("password.rsp", WITH_PASSWORD, 0644);
    const ToolRun fromFile = run("check password.rsp");
    EXPECT_EQ(fromFile.exitCode, 0);
    EXPECT_EQ(fromFile.out,
              "password.rsp:9:1: warning: password.rsp sets VEXO_PASSWORD and may be read by group "
              "and others (mode 0644); let only its owner read it (chmod go-rwx)\n");
    const ToolRun fromInput = run("check -", WITH_PASSWORD);
    EXPECT_EQ(fromInput.exitCode, 0);
    EXPECT_EQ(fromInput.out, "");
    const ToolRun errorFromInput = run("check --strict -", WITH_ERROR);
    EXPECT_EQ(errorFromInput.exitCode, 1);
    EXPECT_EQ(linesOf(errorFromInput.out)[0].rfind("<stdin>:9:12: error: AGENTPRI = 250", 0), 0u);
}

TEST_F(CheckCommand, WhatCannotBeReadIsOneLineOnStandardError) {
    fs::create_directory(dir_ / "folder");
    const std::string largest = CLEAN + std::string(1024 * 1024 - CLEAN.size(), '*');
    put("largest.rsp", largest);
    put("big.rsp", largest + "*");
    struct Case {
        const char* arguments;
        int exitCode;
        const char* err;
    };
    for (const Case& c : {
             Case{"check missing.rsp", 2,
                  "kx7resp-tool: cannot read missing.rsp: No such file or directory\n"},
             {"check folder", 2, "kx7resp-tool: cannot read folder: Is a directory\n"},
             {"check /dev/zero", 2,
              "kx7resp-tool: cannot read /dev/zero: larger than 1 MiB, which no response file "
              "is\n"},
             {"check big.rsp", 2,
              "kx7resp-tool: cannot read big.rsp: larger than 1 MiB, which no response file "
              "is\n"},
             {"check largest.rsp", 0, ""},
             {"check", 2,
              "kx7resp-tool: check needs a FILE to check (- reads standard input) (kx7resp-tool "
              "--help shows the usage)\n"},
             {"check --format xml x.rsp", 2, nullptr},
             {"check --bogus x.rsp", 2, nullptr},
             {"check - -", 2, nullptr},
             {"frobnicate", 2, nullptr},
             {"", 2, nullptr},
         }) {
        SCOPED_TRACE(c.arguments);
        const ToolRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (c.err != nullptr) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_EQ(linesOf(r.err).size(), 1u) << r.err;
            EXPECT_EQ(r.err.rfind("kx7resp-tool: ", 0), 0u) << r.err;
        }
    }
}

TEST_F(CheckCommand, AReportThatCannotBeWrittenFails) {
    put("error.rsp", WITH_ERROR);
    const ToolRun r = run("check error.rsp", "", "/dev/full");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "kx7resp-tool: cannot write the report: No space left on device\n");
}

TEST_F(CheckCommand, JsonReportParsesBack) {
    put("error.rsp", WITH_ERROR);
    put("clean.rsp", CLEAN);
    // A byte that is not UTF-8 in a message comes out replaced, and the document still parses.
    put("latin.rsp", HEAD + "NNAME = \xE9t\xE9" + std::string(10, 'x') + "\r\n");
    const ToolRun r = run("check --format json error.rsp clean.rsp missing.rsp latin.rsp");
    EXPECT_EQ(r.exitCode, 2);
    const auto document = nlohmann::json::parse(r.out);
    EXPECT_EQ(document["errors"], 2);
    EXPECT_EQ(document["warnings"], 0);
    ASSERT_EQ(document["files"].size(), 4u);
    EXPECT_EQ(document["files"][0],
              nlohmann::json({{"file", "error.rsp"}, {"errors", 1}, {"warnings", 0}}));
    EXPECT_EQ(document["files"][1]["errors"], 0);
    EXPECT_EQ(document["files"][2], nlohmann::json({{"file", "missing.rsp"},
                                                    {"readError", "No such file or directory"}}));
    ASSERT_EQ(document["findings"].size(), 2u);
    EXPECT_EQ(
        document["findings"][0],
        nlohmann::json(
            {{"file", "error.rsp"},
             {"line", 9},
             {"column", 12},
             {"severity", "error"},
             {"parameter", "AGENTPRI"},
             {"message", "AGENTPRI = 250 is not -1 or 200 - 231 or 300 - 331 or 400 - 431"}}));
    EXPECT_EQ(document["findings"][1]["message"],
              "NNAME = \xEF\xBF\xBDt\xEF\xBF\xBDxxxxxxxxxx is 13 characters long, more than 8");

    put("nocomp.rsp", "* ++HubProd++\r\n");
    const auto noComp = nlohmann::json::parse(run("check --format json nocomp.rsp").out);
    EXPECT_TRUE(noComp["findings"][0]["parameter"] == "COMP");
    put("lf.rsp", "COMP = ++HubComp++\n");
    const auto lf = nlohmann::json::parse(run("check --format json lf.rsp").out);
    EXPECT_TRUE(lf["findings"][0]["parameter"].is_null());
}

// No finding quotes the text of a line that may set the password: its first word is the
// secret parameter's name in any letter case or at one edit from it. Neither the text report
// nor the JSON one holds the secret, and the finding says what it would without it.
TEST_F(CheckCommand, ALineThatMaySetThePasswordIsNeverQuoted) {
    struct Row {
        std::string line;
        std::string secret;
        std::vector<std::string> messages;  // of the line's findings, in order
    };
    const std::string neither =
        " is neither a comment (* ...), a keyword line nor a setting (NAME = value)";
    const Row rows[] = {
        {"VEXO_PASSWORD: hunter2", "hunter2", {"(hidden)" + neither}},
        {"  VEXO-PASSWORD:hunter2", "hunter2", {"(hidden)" + neither}},
        {"VEXO_PASSWORD hunter2",
         "hunter2",
         {"(hidden) has no \"=\": a setting is written NAME = value"}},
        {"VEXO_PASSWORD S3cr3t = x", "S3cr3t", {"unknown parameter (hidden)"}},
        {"VEXO_PASSWORDS3cr3t = x", "S3cr3t", {"unknown parameter (hidden)"}},
        {"vexo_pasword = hunter2",
         "pasword",
         {"unknown parameter (hidden); did you mean VEXO_PASSWORD?"}},
        {"vexo_password = " + std::string(65, 'h'),
         "vexo_password",
         {"(hidden) differs from VEXO_PASSWORD in letter case",
          "VEXO_PASSWORD = (hidden) is 65 characters long, more than 64"}},
        {"VEXO_PASSWORD = hunter2\x01",
         "hunter2",
         {"VEXO_PASSWORD = (hidden): (hidden) is a control character, which no value may hold "
          "(Tab is the only one that may)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        put("secret.rsp", HEAD + row.line + "\r\n");
        const ToolRun text = run("check secret.rsp");
        const ToolRun json = run("check --format json secret.rsp");
        EXPECT_EQ(text.exitCode, 1);
        for (const ToolRun* r : {&text, &json}) {
            EXPECT_EQ(r->out.find(row.secret), std::string::npos) << r->out;
            EXPECT_EQ(r->err, "");
        }
        const auto findings = nlohmann::json::parse(json.out)["findings"];
        ASSERT_EQ(findings.size(), row.messages.size()) << json.out;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            EXPECT_EQ(findings[i]["message"], row.messages[i]);
            EXPECT_NE(text.out.find(row.messages[i]), std::string::npos) << text.out;
        }
    }
    // Any other line is quoted as it stands.
    put("owner.rsp", HEAD + "VEXO_OWNER: someone\r\n");
    EXPECT_EQ(run("check owner.rsp").out,
              "owner.rsp:9:1: error: VEXO_OWNER: someone" + neither + "\n");
}

// check holds the FILE line to the rule generate holds its directory to: the dialog's field
// takes at most 259 bytes and no control character but Tab; and no value holds one.
TEST_F(CheckCommand, TheDirectoryRuleOfGenerateAndControlCharactersInValues) {
    const std::string longest = "C:\\" + std::string(400, 'x');
    const std::string tooLong = "is 403 bytes long; the dialog's field holds at most 259";
    const std::string control =
        "holds the control character 0x01, which the dialog's field does not take (Tab is the "
        "only one it does)";
    put("long.rsp", HEAD + "FILE = " + longest + "\r\n");
    put("control.rsp", HEAD +
                           "FILE = C:\\A\x01"
                           "B\r\n");
    put("nul.rsp", HEAD + std::string("NNAME = ab\0cd\r\n", 15));
    const ToolRun checked = run("check long.rsp control.rsp nul.rsp");
    EXPECT_EQ(checked.exitCode, 1);
    const auto lines = linesOf(checked.out);
    // Each FILE line is the second of its file; the summary comes last.
    ASSERT_EQ(lines.size(), 6u) << checked.out;
    EXPECT_EQ(lines[1],
              "long.rsp:9:8: error: FILE = C:\\" + std::string(57, 'x') + "... " + tooLong);
    EXPECT_EQ(lines[3], "control.rsp:9:12: error: FILE = C:\\A\\x01B " + control);
    EXPECT_EQ(lines[4],
              "nul.rsp:9:11: error: NNAME = ab\\x00cd: \\x00 is a control character, which no "
              "value may hold (Tab is the only one that may)");

    const ToolRun generatedLong = run("generate --product hubprod --directory '" + longest + "'");
    EXPECT_EQ(generatedLong.exitCode, 1);
    EXPECT_EQ(generatedLong.err, "kx7resp-tool: directory " + tooLong + "\n");
    const ToolRun generatedControl =
        run("generate --product hubprod --directory \"$(printf 'C:\\\\A\\001B')\"");
    EXPECT_EQ(generatedControl.exitCode, 1);
    EXPECT_EQ(generatedControl.err, "kx7resp-tool: directory 'C:\\A\\x01B' " + control + "\n");
}

// A file saved as UTF-16 is said to be so, once; nothing else of it is checked.
TEST_F(CheckCommand, AUtf16FileIsOneFinding) {
    std::string little, big;
    for (char c : CLEAN) {
        little += std::string{c, '\0'};
        big += std::string{'\0', c};
    }
    struct Row {
        std::string bytes;
        std::string said;
    };
    const Row rows[] = {
        {"\xFF\xFE" + little,
         "little-endian, with a byte-order mark), which the dialog never "
         "writes: its lines are read as bytes of the code set; convert it, "
         "for example with iconv -f UTF-16 -t UTF-8"},
        {little,
         "little-endian), which the dialog never writes: its lines are read as bytes of "
         "the code set; convert it, for example with iconv -f UTF-16LE -t UTF-8"},
        {big,
         "big-endian), which the dialog never writes: its lines are read as bytes of the "
         "code set; convert it, for example with iconv -f UTF-16BE -t UTF-8"},
    };
    for (const Row& row : rows) {
        put("wide.rsp", row.bytes);
        const ToolRun r = run("check wide.rsp");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "wide.rsp:1:1: error: the file is UTF-16 (" + row.said + "\n");
    }
}

// In a UTF-8 locale, and in the plain C locale, which counts as UTF-8, a character of several
// bytes counts once.
TEST_F(CheckCommand, CharactersCountAsTheLocaleCountsThem) {
    put("name.rsp", HEAD + "NNAME = \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\r\n");
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        const ToolRun r = run("check name.rsp", "", "out", locale);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out,
                  "name.rsp:9:9: warning: NNAME = \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 is 10 "
                  "bytes long, more than 8; it fits only if a character of several bytes counts "
                  "once (5 characters)\n");
    }
}

// A file as administrators leave it: LF line ends, words and names in other letters, an alias,
// loose blanks, a password and an error that no mend takes away.
const std::string UNMENDED =
    "* ++HubProd++\n\nCOMP = ++hubcomp++\nOVERWRITE=yes\n"
    "VEXO_PASSWORD =  s3cret\nAGENTPRI = 250\r\nKX7BQTIMERF=3";
const std::string MENDED =
    "* ++HubProd++\r\n\r\nCOMP              = ++HubComp++\r\nOVERWRITE         = YES\r\n"
    "VEXO_PASSWORD     = s3cret\r\nAGENTPRI          = 250\r\nKX7BQTIME         = 3\r\n";
const std::string REMAINS =
    "6:21: error: AGENTPRI = 250 is not -1 or 200 - 231 or 300 - 331 or 400 - 431\n";

TEST_F(CheckCommand, FixMendsInPlaceKeepingModeAndLinksThenReportsWhatRemains) {
    put("site.rsp", UNMENDED, 0640);
    fs::create_symlink("site.rsp", dir_ / "link.rsp");
    const ToolRun first = run("check --fix link.rsp");
    EXPECT_EQ(first.exitCode, 1);
    // The mode stays as it was, so the warning about it stays too.
    const std::string modeWarning =
        ":5:1: warning: link.rsp sets VEXO_PASSWORD and may be read by its group (mode 0640); "
        "let only its owner read it (chmod go-rwx)\n";
    EXPECT_EQ(first.out,
              "link.rsp: mended 7 lines\nlink.rsp" + modeWarning + "link.rsp:" + REMAINS);
    EXPECT_EQ(readAll(dir_ / "site.rsp"), MENDED);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.rsp"));
    struct stat status {};
    ASSERT_EQ(::stat((dir_ / "site.rsp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // A second mend finds nothing to do and leaves the file alone.
    ::chmod((dir_ / "site.rsp").c_str(), 0600);
    const ToolRun second = run("check --fix site.rsp");
    EXPECT_EQ(second.out, "site.rsp:" + REMAINS);
    EXPECT_EQ(readAll(dir_ / "site.rsp"), MENDED);
    EXPECT_EQ(run("check --fix --diff site.rsp").exitCode, 0);
}

TEST_F(CheckCommand, FixDiffShowsTheMendsWithTheirLineEndsAndWritesNothing) {
    put("site.rsp", UNMENDED);
    const ToolRun r = run("check --fix --diff site.rsp");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "--- site.rsp\n+++ site.rsp\n@@ -1,7 +1,7 @@\n"
              "-* ++HubProd++\n-\n-COMP = ++hubcomp++\n-OVERWRITE=yes\n"
              "-VEXO_PASSWORD =  (hidden)\n-AGENTPRI = 250\r\n-KX7BQTIMERF=3\n"
              "\\ No newline at end of file\n"
              "+* ++HubProd++\r\n+\r\n+COMP              = ++HubComp++\r\n"
              "+OVERWRITE         = YES\r\n+VEXO_PASSWORD     = (hidden)\r\n"
              "+AGENTPRI          = 250\r\n+KX7BQTIME         = 3\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readAll(dir_ / "site.rsp"), UNMENDED);
    // Far-apart mends are hunks of their own, with three lines of context.
    std::string many = CLEAN;
    for (int i = 0; i < 10; ++i) {
        many += "*DIAGLEVEL         = 0 - 4\r\n";
    }
    put("two.rsp", many + "dir_cache = YES\r\n");
    const std::string two = run("check --fix --diff two.rsp").out;
    EXPECT_EQ(two,
              "--- two.rsp\n+++ two.rsp\n@@ -17,4 +17,4 @@\n"
              " *DIAGLEVEL         = 0 - 4\r\n *DIAGLEVEL         = 0 - 4\r\n"
              " *DIAGLEVEL         = 0 - 4\r\n-dir_cache = YES\r\n+DIR_CACHE         = YES\r\n");
}

TEST_F(CheckCommand, FixOfStandardInputPrintsTheMendedBytesAndReportsOnStandardError) {
    const ToolRun r = run("check --fix -", UNMENDED);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, MENDED);
    EXPECT_EQ(r.err, "<stdin>:" + REMAINS);
    EXPECT_EQ(run("check --fix --diff -", MENDED).out, "");
    struct Usage {
        const char* arguments;
        const char* error;
    };
    for (const Usage& u : {Usage{"check --diff clean.rsp", "--diff requires --fix"},
                           Usage{"check --fix - clean.rsp", "- must be the only file"}}) {
        put("clean.rsp", CLEAN);
        const ToolRun bad = run(u.arguments, UNMENDED);
        EXPECT_EQ(bad.exitCode, 2) << u.arguments;
        EXPECT_NE(bad.err.find(u.error), std::string::npos) << bad.err;
        EXPECT_EQ(bad.out, "");
    }
}

TEST_F(CheckCommand, HelpAndVersion) {
    const ToolRun version = run("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "kx7resp-tool " KX7_VERSION "\n");
    const ToolRun help = run("check --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--strict"), std::string::npos);
    EXPECT_NE(help.out.find("--format"), std::string::npos);
    EXPECT_EQ(run("--help").exitCode, 0);
}

}  // namespace
