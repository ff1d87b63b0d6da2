/*
 * Runs the built tool as a child shell process on response files written into a temporary
 * directory for each test, and checks its exit codes, standard error, and text, JSON, GitHub and
 * SARIF reports. The CheckCommand fixture creates and removes that directory. put writes a file
 * with a chosen mode. run writes standard input to a file, builds a shell command that changes
 * into the directory and redirects both output streams to files, then reads those files back.
 * Several tests loop over kx7::RULES and each rule's example file, one compares the manual page's
 * list of codes with text rebuilt from that table, and one runs an external SARIF validator on a
 * report.
 */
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

#include "check/rules.h"
#include "tests/check/rule_examples.h"
#include "text/ascii_text.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, which
// tests compare against "".
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits on '\n' and keeps any '\r'. A final newline adds no empty last line: "x\ny\n" gives
// {"x","y"}, "x\n\ny" gives {"x","","y"}, and "" gives no lines at all.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        // find returns npos when no newline follows, and min turns that into size(), so an
        // unterminated last line is taken up to the end of the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// exitCode is -1 when the shell did not exit normally (WIFEXITED false), so it never matches an
// expected code of 0, 1 or 2.
struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// The tool as a user starts it, in a directory of its own with the given files.
class CheckCommand : public ::testing::Test {
  protected:
    // The pid and the test name keep parallel test processes and different tests out of each
    // other's directories; remove_all clears what an interrupted earlier run with the same name
    // left behind.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kx7check-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Every file a test wrote, including stdin, out, err and any report, goes with the directory.
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the bytes exactly (binary, no newline translation). The temporary stream is closed at
    // the end of its statement, before chmod runs. The default 0600 lets only the owner read, so
    // only tests that pass a wider mode trigger the tool's readable-file warning.
    void put(const std::string& name, const std::string& bytes, mode_t mode = 0600) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        ::chmod((dir_ / name).c_str(), mode);
    }

    // arguments are given to the shell as they stand; input, when given, is standard input.
    // locale, when given, is LC_ALL.
    ToolRun run(const std::string& arguments, const std::string& input = "",
                const std::string& output = "out", const std::string& locale = "") {
        // Every run gets a stdin file, empty unless input is given, and it overwrites the previous
        // run's.
        put("stdin", input);
        // Only the directory and the tool path are single-quoted; arguments reach the shell
        // unquoted so tests can use $PWD, $(printf ...) and their own quoting. KX7_TOOL must be a
        // string literal, because it is joined to the neighbouring literals.
        const std::string command = "cd '" + dir_.string() + "' && " +
                                    (locale.empty() ? "" : "LC_ALL='" + locale + "' ") +
                                    "'" KX7_TOOL "' " + arguments + " <stdin >" + output + " 2>err";
        // std::system returns a wait status, not an exit code, hence WIFEXITED/WEXITSTATUS below.
        const int status = std::system(command.c_str());
        // The report is always read from the file named out, so when output names another file
        // (for example /dev/full or report.sarif) the caller reads that file itself.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(dir_ / "out"),
                readAll(dir_ / "err")};
    }

    fs::path dir_;
};

const std::string HEAD =
    "* ++HubProd++\r\n\r\nFILE              = C:\\PENTAK\r\nCOMP              = ++HubComp++\r\n"
    "OVERWRITE         = YES\r\nCFGUPDATE         = AUTO\r\nSAVEBACKUP        = NO\r\n\r\n";
// The only AGENTPRI line is starred and lists the accepted ranges; the tests expect no output and
// exit 0 for it, even with --strict.
const std::string CLEAN =
    HEAD + "*AGENTPRI          = -1 or 200 - 231 or 300 - 331 or 400 - 431\r\n";
// 250 lies outside every range listed in CLEAN, so this gives exactly one error (KX304).
const std::string WITH_ERROR = HEAD + "AGENTPRI = 250\r\n";
const std::string WITH_WARNING = HEAD + "DIR_CACHE = yes\r\n";
const std::string WITH_PASSWORD = HEAD + "VEXO_PASSWORD = secret\r\n";

// Exit code 0 means nothing worse than warnings without --strict; 1 means an error, or a warning
// under --strict; 2 means a file could not be read, and it outranks 1 in the last case.
TEST_F(CheckCommand, ExitCodesFollowTheWorstFinding) {
    put("clean.rsp", CLEAN);
    put("error.rsp", WITH_ERROR);
    put("warning.rsp", WITH_WARNING);
    // A starred AGENTPRI line with an in-range value gives exit 0 without --strict and 1 with it,
    // so it yields a warning but no error.
    put("asterisk.rsp", HEAD + "*AGENTPRI          = 210\r\n");
    struct Case {
        const char* arguments;
        int exitCode;
    };
    for (const Case& c : {Case{"check clean.rsp", 0},
                          {"check --strict clean.rsp", 0},
                          {"check error.rsp", 1},
                          {"check warning.rsp", 0},
                          {"check --strict warning.rsp", 1},
                          {"check asterisk.rsp", 0},
                          {"check --strict asterisk.rsp", 1},
                          {"check clean.rsp error.rsp", 1},
                          {"check clean.rsp missing.rsp error.rsp", 2}}) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run(c.arguments).exitCode, c.exitCode);
    }
    // A single clean file prints nothing on either stream: there is no summary line for one file.
    const ToolRun clean = run("check clean.rsp");
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(clean.err, "");
}

// Each finding is written as file:line:column: severity: message [code], ordered by line and then
// by column.
TEST_F(CheckCommand, OneLineAFindingAsCompilersWriteThem) {
    put("edited.rsp", WITH_ERROR + "DIR_CACHE = yes\n");
    const ToolRun r = run("check edited.rsp");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "edited.rsp:9:12: error: AGENTPRI = 250 is not -1 or 200 - 231 or 300 - 331 or 400 "
              "- 431 [KX304]\n"
              "edited.rsp:10:13: warning: DIR_CACHE = yes differs from YES in letter case "
              "[KX108]\n"
              "edited.rsp:10:16: warning: 1 of 10 lines end in LF only; the dialog ends every "
              "line with CR LF [KX103]\n");
    EXPECT_EQ(r.err, "");
}

// With several files a summary line follows the findings. It counts files checked, errors,
// warnings and the files holding them, and names unreadable files separately.
TEST_F(CheckCommand, SummaryLineWhenSeveralFilesAreChecked) {
    put("clean.rsp", CLEAN);
    put("error.rsp", WITH_ERROR);
    put("warning.rsp", WITH_WARNING);
    const auto lines = linesOf(run("check clean.rsp error.rsp warning.rsp").out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "checked 3 files: 1 error and 1 warning in 2 files");
    // The same file given twice counts as two files checked.
    EXPECT_EQ(linesOf(run("check clean.rsp clean.rsp").out),
              std::vector<std::string>{"checked 2 files: no errors or warnings"});
    const ToolRun missing = run("check clean.rsp missing.rsp");
    EXPECT_EQ(linesOf(missing.out),
              std::vector<std::string>{"checked 2 files: no errors or warnings; 1 file could "
                                       "not be read"});
}

// KX501 depends on the file's mode bits. Standard input ("-") has no mode, so the same bytes read
// from it give no warning.
TEST_F(CheckCommand, StandardInputHasNoModeToWarnAbout) {
    put("password.rsp", WITH_PASSWORD, 0644);
    const ToolRun fromFile = run("check password.rsp");
    EXPECT_EQ(fromFile.exitCode, 0);
    EXPECT_EQ(fromFile.out,
              "password.rsp:9:1: warning: password.rsp sets VEXO_PASSWORD and may be read by group "
              "and others (mode 0644); let only its owner read it (chmod go-rwx) [KX501]\n");
    // Exit 0 here matches the file case above, where the KX501 finding is a warning.
    const ToolRun fromInput = run("check -", WITH_PASSWORD);
    EXPECT_EQ(fromInput.exitCode, 0);
    EXPECT_EQ(fromInput.out, "");
    const ToolRun errorFromInput = run("check --strict -", WITH_ERROR);
    EXPECT_EQ(errorFromInput.exitCode, 1);
    // rfind(prefix, 0) == 0 tests that the first line starts with the prefix; findings from
    // standard input are named <stdin>.
    EXPECT_EQ(linesOf(errorFromInput.out)[0].rfind("<stdin>:9:12: error: AGENTPRI = 250", 0), 0u);
}

TEST_F(CheckCommand, WhatCannotBeReadIsOneLineOnStandardError) {
    fs::create_directory(dir_ / "folder");
    // largest is exactly 1024 * 1024 bytes and is accepted, while big is one byte more and
    // refused, so the limit includes 1 MiB itself. /dev/zero never ends, so the expected message
    // shows the tool stops reading at the limit.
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
        // A null err leaves the exact wording open and checks only that there is one line
        // beginning with the tool's name.
        if (c.err != nullptr) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_EQ(linesOf(r.err).size(), 1u) << r.err;
            EXPECT_EQ(r.err.rfind("kx7resp-tool: ", 0), 0u) << r.err;
        }
    }
}

// /dev/full fails every write with ENOSPC. A report that cannot be written exits 2, even though
// its only finding would otherwise give 1.
TEST_F(CheckCommand, AReportThatCannotBeWrittenFails) {
    put("error.rsp", WITH_ERROR);
    const ToolRun r = run("check error.rsp", "", "/dev/full");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "kx7resp-tool: cannot write the report: No space left on device\n");
}

// The JSON report holds overall counts, one entry per file in argument order (a readError instead
// of counts when the file cannot be read), and the findings with their locations.
TEST_F(CheckCommand, JsonReportParsesBack) {
    put("error.rsp", WITH_ERROR);
    put("clean.rsp", CLEAN);
    const ToolRun r = run("check --format json error.rsp clean.rsp missing.rsp");
    // The unreadable missing.rsp makes the exit code 2 despite the single error.
    EXPECT_EQ(r.exitCode, 2);
    const auto document = nlohmann::json::parse(r.out);
    EXPECT_EQ(document["errors"], 1);
    EXPECT_EQ(document["warnings"], 0);
    ASSERT_EQ(document["files"].size(), 3u);
    EXPECT_EQ(document["files"][0],
              nlohmann::json({{"file", "error.rsp"}, {"errors", 1}, {"warnings", 0}}));
    EXPECT_EQ(document["files"][1]["errors"], 0);
    EXPECT_EQ(document["files"][2], nlohmann::json({{"file", "missing.rsp"},
                                                    {"readError", "No such file or directory"}}));
    ASSERT_EQ(document["findings"].size(), 1u);
    // endColumn is one past the value: "250" takes columns 12 to 14, so it ends at 15.
    EXPECT_EQ(
        document["findings"][0],
        nlohmann::json(
            {{"file", "error.rsp"},
             {"line", 9},
             {"column", 12},
             {"endColumn", 15},
             {"code", "KX304"},
             {"severity", "error"},
             {"parameter", "AGENTPRI"},
             {"message", "AGENTPRI = 250 is not -1 or 200 - 231 or 300 - 331 or 400 - 431"}}));

    // A file holding only the header comment gets a first finding tied to the COMP parameter.
    put("nocomp.rsp", "* ++HubProd++\r\n");
    const auto noComp = nlohmann::json::parse(run("check --format json nocomp.rsp").out);
    EXPECT_TRUE(noComp["findings"][0]["parameter"] == "COMP");
    // Every line ends in LF only; the expected first finding names no parameter.
    put("lf.rsp", "COMP = ++HubComp++\nOVERWRITE = YES\nCFGUPDATE = AUTO\nSAVEBACKUP = NO\n");
    const auto lf = nlohmann::json::parse(run("check --format json lf.rsp").out);
    EXPECT_TRUE(lf["findings"][0]["parameter"].is_null());
}

// RFC 4648 base64, decoded here rather than by the tool's own code.
std::string fromBase64(const std::string& text) {
    // Each digit adds 6 bits, and a byte is emitted whenever 8 or more are pending. "QUJD" gives
    // digits 16, 20, 9, 3, so bits 010000 010100 001001 000011, which yield the bytes 0x41, 0x42,
    // 0x43. bits grows without bound, but unsigned arithmetic wraps and only its low bits are
    // read.
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0, count = 0;
    for (char c : text) {
        if (c == '=') {
            break;
        }
        bits = (bits << 6) | static_cast<unsigned>(digits.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// A text that is not UTF-8 (a file name and a value in Shift_JIS) comes out as its bytes in
// base64, never replaced: decoded, they are the same bytes.
TEST_F(CheckCommand, JsonKeepsTheBytesOfTextsThatAreNotUtf8) {
    const std::string name = "\x83\x65\x83\x58\x83\x67.rsp";  // "tesuto" in katakana
    // The value is ten bytes, more than NNAME's limit of 8 in the expected message, and is not
    // UTF-8, so the message holding it must come out as bytes.
    const std::string value = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8";
    // The DIAGLEVEL value is valid UTF-8 but not a whole number, so it gives a second finding
    // whose message stays a plain string.
    put(name, HEAD + "NNAME = " + value + "\r\nDIAGLEVEL = \xc3\xa9\r\n");
    const ToolRun r = run("check --format json '" + name + "'");
    EXPECT_EQ(r.exitCode, 1);
    const auto document = nlohmann::json::parse(r.out);
    const auto& findings = document["findings"];
    ASSERT_EQ(findings.size(), 2u) << r.out;
    // A text that is not UTF-8 appears as an object whose "bytes" field is base64; the file name
    // is one such text in both the files list and the findings.
    EXPECT_EQ(fromBase64(document["files"][0]["file"]["bytes"]), name);
    EXPECT_EQ(fromBase64(findings[0]["file"]["bytes"]), name);
    EXPECT_EQ(fromBase64(findings[0]["message"]["bytes"]),
              "NNAME = " + value + " is 10 characters long, more than 8");
    // UTF-8 stays a string, also where the file is named by bytes.
    EXPECT_EQ(findings[1]["message"], "DIAGLEVEL = \xc3\xa9 is not a whole number: 0 - 4");
    EXPECT_EQ(findings[1]["file"], findings[0]["file"]);
}

// No finding quotes the text of a line that may set the password: its first word is the
// secret parameter's name in any letter case or at one edit from it. Neither the text report
// nor the JSON one holds the secret, and the finding says what it would without it.
TEST_F(CheckCommand, ALineThatMaySetThePasswordIsNeverQuoted) {
    // secret is a substring that neither report may contain; messages are the expected JSON
    // messages, and each must also appear in the text report.
    struct Row {
        std::string line;
        std::string secret;
        std::vector<std::string> messages;  // of the line's findings, in order
    };
    const std::string neither =
        " is neither a comment (* ...), a keyword line nor a setting (NAME = value)";
    // find is case-sensitive, so in the misspelled rows the secret "pasword" or "vexo_password"
    // may not appear, while the suggested VEXO_PASSWORD in upper case may. 65 characters is one
    // more than the 64 the message allows.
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
        // Both the text and the JSON report are searched for the secret, and neither run may write
        // to standard error.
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
    // A line whose first word is not close to the password parameter appears verbatim in the
    // message.
    EXPECT_EQ(run("check owner.rsp").out,
              "owner.rsp:9:1: error: VEXO_OWNER: someone" + neither + " [KX105]\n");
}

// check holds the FILE line to the rule generate holds its directory to: the dialog's field
// takes at most 259 bytes and no control character but Tab; and no value holds one.
TEST_F(CheckCommand, TheDirectoryRuleOfGenerateAndControlCharactersInValues) {
    // "C:\" plus 400 characters is 403 bytes, over the 259 the dialog's field takes.
    const std::string longest = "C:\\" + std::string(400, 'x');
    const std::string tooLong = "is 403 bytes long; the dialog's field holds at most 259";
    const std::string control =
        "holds the control character 0x01, which the dialog's field does not take (Tab is the "
        "only one it does)";
    put("long.rsp", HEAD + "FILE = " + longest + "\r\n");
    put("control.rsp", HEAD +
                           "FILE = C:\\A\x01"
                           "B\r\n");
    // The explicit length 15 keeps the NUL byte and what follows it; built from the bare literal,
    // the string would end at "ab". The NUL is byte 11 of the line.
    put("nul.rsp", HEAD + std::string("NNAME = ab\0cd\r\n", 15));
    const ToolRun checked = run("check long.rsp control.rsp nul.rsp");
    EXPECT_EQ(checked.exitCode, 1);
    const auto lines = linesOf(checked.out);
    // Each FILE line is the second of its file; the summary comes last.
    ASSERT_EQ(lines.size(), 6u) << checked.out;
    // The quoted value is cut after 60 characters ("C:\" and 57 x's) and marked with "..."; "FILE
    // = " is 7 characters, so the value starts at column 8.
    EXPECT_EQ(lines[1], "long.rsp:9:8: error: FILE = C:\\" + std::string(57, 'x') + "... " +
                            tooLong + " [KX209]");
    // "FILE = C:\A" is 11 characters, so the control byte is at column 12 and is written as \x01.
    EXPECT_EQ(lines[3], "control.rsp:9:12: error: FILE = C:\\A\\x01B " + control + " [KX109]");
    EXPECT_EQ(lines[4],
              "nul.rsp:9:11: error: NNAME = ab\\x00cd: \\x00 is a control character, which no "
              "value may hold (Tab is the only one that may) [KX109]");

    // generate refuses the same 403-byte directory with exit 1, and the error on standard error
    // uses the same wording.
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
    // Putting a NUL after or before each byte makes UTF-16LE or UTF-16BE text only because CLEAN
    // is all ASCII.
    std::string little, big;
    for (char c : CLEAN) {
        little += std::string{c, '\0'};
        big += std::string{'\0', c};
    }
    struct Row {
        std::string bytes;
        std::string said;
    };
    // Three forms: little-endian with the FF FE byte-order mark, little-endian without it, and
    // big-endian without it. Each names its own iconv source encoding.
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
        // Each form gives exactly one finding, at 1:1, and nothing else in the file is reported.
        EXPECT_EQ(r.out, "wide.rsp:1:1: error: the file is UTF-16 (" + row.said + " [KX101]\n");
    }
}

// In a UTF-8 locale, and in the plain C locale, which counts as UTF-8, a character of several
// bytes counts once.
TEST_F(CheckCommand, CharactersCountAsTheLocaleCountsThem) {
    // Five two-byte characters make 10 bytes, over NNAME's 8, but 5 characters, so this is a
    // warning (exit 0) rather than an error. "NNAME = " is 8 characters, so the value starts at
    // column 9.
    put("name.rsp", HEAD + "NNAME = \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\r\n");
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        const ToolRun r = run("check name.rsp", "", "out", locale);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out,
                  "name.rsp:9:9: warning: NNAME = \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 is 10 "
                  "bytes long, more than 8; it fits only if a character of several bytes counts "
                  "once (5 characters) [KX306]\n");
    }
}

// Annotations name the file relative to the current directory with ":" and "," escaped, count
// columns in characters, and carry the file and line in the message, which is all the log
// shows.
TEST_F(CheckCommand, GithubAnnotationsForEachFinding) {
    // The name holds a comma, a colon, a blank and a two-byte character, so it exercises both the
    // escaping of file= and column counting in characters.
    const std::string name = "a,b:c \xC3\xA9.rsp";
    // "KX7DBDFT = " is 11 characters and is followed by three two-byte characters, so the 0x01
    // byte is character column 15 (col=15, endColumn=16) but byte column 18, which is the column
    // the message's own file:line:col uses.
    put(name, HEAD + "KX7DBDFT = \xC3\xA9\xC3\xA9\xC3\xA9\x01x\r\nDIR_CACHE = yes\r\n");
    put("clean.rsp", CLEAN);
    const ToolRun r =
        run("check --format github '" + name + "' \"$PWD/clean.rsp\"", "", "out", "C.UTF-8");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "::error file=a%2Cb%3Ac \xC3\xA9.rsp,line=9,endLine=9,col=15,endColumn=16,"
              "title=KX109::a,b:c \xC3\xA9.rsp:9:18: KX7DBDFT = \xC3\xA9\xC3\xA9\xC3\xA9\\x01x: "
              "\\x01 is a control character, which no value may hold (Tab is the only one that "
              "may) [KX109]\n"
              "::warning file=a%2Cb%3Ac \xC3\xA9.rsp,line=10,endLine=10,col=13,endColumn=16,"
              "title=KX108::a,b:c \xC3\xA9.rsp:10:13: DIR_CACHE = yes differs from YES in letter "
              "case [KX108]\n"
              "checked 2 files: 1 error and 1 warning in 1 file\n");
    // The file is written and then removed so that it surely does not exist when checked.
    put("missing,x.rsp", "");
    fs::remove(dir_ / "missing,x.rsp");
    const ToolRun missing = run("check --format github missing,x.rsp");
    EXPECT_EQ(missing.exitCode, 2);
    // An unreadable file gets an annotation with its file but no line or column fields.
    EXPECT_EQ(missing.out,
              "::error file=missing%2Cx.rsp::cannot read missing,x.rsp: No such file or "
              "directory\n");
}

// Each rule, switched off with --disable, reports nothing and fails nothing, --strict or not;
// --enable after it brings it back, and before it does not. Codes are taken in any letter
// case and in lists.
TEST_F(CheckCommand, EveryRuleCanBeDisabledAndEnabledAgain) {
    // all is every code in the table joined by commas, used to switch every rule off at once.
    std::string all;
    for (const kx7::RuleRow& row : kx7::RULES) {
        all += (all.empty() ? "" : ",") + std::string(row.code);
    }
    for (const kx7::RuleRow& row : kx7::RULES) {
        SCOPED_TRACE(row.code);
        const kx7::ExampleFile example = kx7::exampleFile(row);
        put("example.rsp", example.bytes, static_cast<mode_t>(*example.mode));
        const std::string code(row.code);
        // The lowercased code checks that --disable accepts codes in any letter case.
        std::string lower = code;
        for (char& c : lower) {
            c = kx7::lowerCase(c);
        }
        // Empty output with --strict also shows that each example file sets off no finding from
        // any other rule.
        const ToolRun off =
            run("check --strict --disable " + lower + " example.rsp", "", "out", "C.UTF-8");
        EXPECT_EQ(off.exitCode, 0) << off.out;
        EXPECT_EQ(off.out, "");
        // With every rule disabled and only this one enabled again, exactly one finding remains,
        // and it must carry this rule's code.
        const ToolRun back =
            run("check --format json --disable " + all + " --enable " + code + " example.rsp", "",
                "out", "C.UTF-8");
        // Without --strict, only an error rule's finding makes the exit code 1.
        EXPECT_EQ(back.exitCode, row.severity == kx7::Severity::Error ? 1 : 0);
        const auto findings = nlohmann::json::parse(back.out)["findings"];
        ASSERT_EQ(findings.size(), 1u) << back.out;
        EXPECT_EQ(findings[0]["code"], code);
        // --enable given before --disable is overridden by it, so the options act in the order
        // they are written.
        const ToolRun order = run("check --enable " + code + " --disable " + code + " example.rsp",
                                  "", "out", "C.UTF-8");
        EXPECT_EQ(order.out, "");
    }
}

TEST_F(CheckCommand, AnUnknownCodeIsAUsageErrorNamingTheClosest) {
    put("clean.rsp", CLEAN);
    struct Case {
        const char* arguments;
        const char* err;
    };
    for (const Case& c : {
             // The suggestion is the closest known code; "kx2O1" with the letter O still gets
             // KX201.
             Case{"--disable KX34", "--disable: unknown code 'KX34'; the closest is KX304"},
             {"--disable KX101,KX9999", "--disable: unknown code 'KX9999'; the closest is KX109"},
             {"--enable kx2O1", "--enable: unknown code 'kx2O1'; the closest is KX201"},
             {"--disable KX101,,KX102", "--disable: an empty code in 'KX101,,KX102'"},
         }) {
        SCOPED_TRACE(c.arguments);
        const ToolRun r = run(std::string("check ") + c.arguments + " clean.rsp");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kx7resp-tool: " + std::string(c.err) +
                             " (kx7resp-tool --help shows the usage)\n");
    }
}

// What a text of the table is as a word of the manual page: backslashes, dashes, quotes and
// blanks written as roff writes them, characters beyond ASCII by their code point.
std::string roff(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0xC0) {
            std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            unsigned point = byte & (0x3F >> (length - 1));
            for (std::size_t i = 1; i < length; ++i) {
                point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
            }
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\[u%04X]", point);
            out += buffer;
            at += length - 1;
        } else if (text[at] == '\\') {
            out += "\\e";
        } else if (text[at] == '-') {
            out += "\\-";
        } else if (text[at] == '"') {
            out += "\\(dq";
        } else if (text[at] == '\'') {
            out += "\\(aq";
        } else if (text[at] == ' ') {
            out += "\\~";
        } else {
            out += text[at];
        }
    }
    return out;
}

// Where the example stands, as the manual page says it.
std::string placeWords(const kx7::RuleRow& row) {
    switch (row.place) {
        case kx7::ExamplePlace::Added:
            break;
        case kx7::ExamplePlace::AddedLfOnly:
            return "ended by LF alone";
        case kx7::ExamplePlace::AddedUnended:
            return "as the last line, with no line end";
        case kx7::ExamplePlace::AddedReadable:
            return "in a file that its group or others may read";
        case kx7::ExamplePlace::InsteadOfHeader:
            return "as the first line";
        case kx7::ExamplePlace::AfterMark:
            return "as the first line, after the bytes EF BB BF";
        case kx7::ExamplePlace::InUtf16:
            return "as the first line of a file saved as UTF-16";
        case kx7::ExamplePlace::InsteadOfProduct:
            return "in place of the product's COMP line";
        case kx7::ExamplePlace::BeforeProduct:
            return "before the product's COMP line";
        // Takes the example's first word without a leading '*': an example "*NAME value" gives "in
        // place of the NAME line".
        case kx7::ExamplePlace::InsteadOfKeyword: {
            std::string_view name = kx7::trimmed(row.example);
            name.remove_prefix(name.starts_with('*') ? 1 : 0);
            return "in place of the " + std::string(name.substr(0, name.find(' '))) + " line";
        }
    }
    return {};
}

// The list of codes in the manual page is the table's, entry for entry.
TEST(CheckManualPage, ListsEveryCodeWithItsExample) {
    // Rebuilds, for each rule in table order, the .TP entry the manual page must hold: code and
    // severity in bold, summary, then the example escaped for roff.
    std::string expected;
    for (const kx7::RuleRow& row : kx7::RULES) {
        std::string example = kx7::escaped(row.example);
        std::string place = placeWords(row);
        // Escaped examples longer than 48 bytes are cut to 40 bytes plus "...", and their full
        // length is put before the place words: a 60-byte example reads "(60 bytes)".
        if (example.size() > 48) {
            place = "(" + std::to_string(example.size()) + " bytes)" +
                    (place.empty() ? "" : " " + place);
            example = example.substr(0, 40) + "...";
        }
        expected += ".TP\n.BR " + std::string(row.code) + " \" (" +
                    (row.severity == kx7::Severity::Error ? "error" : "warning") + ")\"\n" +
                    std::string(row.summary) + ".\nExample:\n";
        // \% keeps the example from being hyphenated.
        expected += place.empty() ? ".BR \\%" + roff(example) + " .\n"
                                  : ".B \\%" + roff(example) + "\n" + place + ".\n";
    }
    const std::string page = readAll(KX7_SOURCE_DIR "/tool/kx7resp-tool.1");
    const std::string begin = ".\\\" The codes begin\n";
    const std::string end = ".\\\" The codes end\n";
    // Only the text between the two roff comment markers is compared, so the rest of the page may
    // change freely.
    const std::size_t from = page.find(begin);
    const std::size_t to = page.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(page.substr(from + begin.size(), to - from - begin.size()), expected)
        << "the manual page's list of codes, as the table has it:\n"
        << expected;
}

// A SARIF report with every rule's finding, errors and warnings, over files named with
// characters beyond ASCII, blanks, a comma and a colon, or by an absolute path, and one
// that cannot be read, passes the SARIF validator with the rules of the format and of code
// scanning. Its columns count characters.
class CheckCommandWithValidator : public CheckCommand {};

// Needs the validator already installed; without it the test fails at once instead of skipping.
TEST_F(CheckCommandWithValidator, SarifReportPassesTheValidator) {
    ASSERT_TRUE(fs::exists(KX7_SARIF_VALIDATOR))
        << "no SARIF validator at " KX7_SARIF_VALIDATOR
           " (the CTest test sarif_validator_setup installs it with npm)";
    // absolute.rsp is named by an absolute path and missing.rsp does not exist; each rule's
    // example then follows under one of three kinds of name.
    std::string files = "\"$PWD/absolute.rsp\" missing.rsp";
    put("absolute.rsp", HEAD + "KX7DBDFT = \xC3\xA9\xC3\xA9\xC3\xA9\x01x\r\n");
    std::size_t count = 0;
    for (const kx7::RuleRow& row : kx7::RULES) {
        // The names rotate with count: index 0 gets a two-byte character and a blank, index 1 a
        // comma and a colon, index 2 a plain name.
        const std::string name = count % 3 == 0 ? "r\xC3\xA9gion " + std::to_string(count) + ".rsp"
                                 : count % 3 == 1 ? "site," + std::to_string(count) + ":a.rsp"
                                                  : "plain" + std::to_string(count) + ".rsp";
        const kx7::ExampleFile example = kx7::exampleFile(row);
        put(name, example.bytes, static_cast<mode_t>(*example.mode));
        files += " '" + name + "'";
        ++count;
    }
    const ToolRun report = run("check --format sarif " + files, "", "report.sarif", "C.UTF-8");
    // Every example gives a finding, but the unreadable file still decides the exit code.
    EXPECT_EQ(report.exitCode, 2);  // the missing file
    const auto log = nlohmann::json::parse(readAll(dir_ / "report.sarif"));
    const auto& sarifRun = log["runs"][0];
    EXPECT_EQ(sarifRun["tool"]["driver"]["rules"].size(), kx7::RULES.size());
    // One result per example file plus absolute.rsp's KX109; the unreadable file adds no result.
    ASSERT_EQ(sarifRun["results"].size(), kx7::RULES.size() + 1);
    const auto& first = sarifRun["results"][0];
    EXPECT_EQ(first["ruleId"], "KX109");
    // The absolute path is reported relative to the current directory, and its columns count
    // characters as in the GitHub annotations.
    EXPECT_EQ(first["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "absolute.rsp");
    EXPECT_EQ(
        first["locations"][0]["physicalLocation"]["region"],
        nlohmann::json({{"startLine", 9}, {"startColumn", 15}, {"endLine", 9}, {"endColumn", 16}}));
    // results[1] and results[2] come from the files with index 0 and 1. The URI escapes the colon
    // as %3A but keeps the comma, and escapes the UTF-8 bytes and the blank.
    EXPECT_EQ(sarifRun["results"][2]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
              "site,1%3Aa.rsp");
    EXPECT_EQ(sarifRun["results"][1]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
              "r%C3%A9gion%200.rsp");

    // The validator reads report.sarif with the SARIF and code-scanning rule kinds at error and
    // warning level, writes its findings to validation.sarif, and sends its console output to
    // validator.out.
    const std::string command = "cd '" + dir_.string() +
                                "' && '" KX7_SARIF_VALIDATOR
                                "' validate report.sarif --rule-kind 'Sarif;Gh' --level "
                                "'Error;Warning' -o validation.sarif --log ForceOverwrite "
                                ">validator.out 2>&1";
    const int status = std::system(command.c_str());
    const std::string said = readAll(dir_ / "validator.out");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    // The validator's exit code does not tell whether it found anything; its log does.
    const auto validation = nlohmann::json::parse(readAll(dir_ / "validation.sarif"));
    EXPECT_TRUE(validation["runs"][0]["results"].empty()) << said;
}

// The version line must be the tool's name and KX7_VERSION only; check --help must mention
// --strict and --format.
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
