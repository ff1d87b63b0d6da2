// What kx7resp-tool leaves on the disk, run as a user runs it, when it is killed or
// interrupted at a chosen system call: strace stops it there, so no case depends on timing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "response/response_file.h"
#include "tests/tool/run_tool.h"

namespace kx7 {
namespace {

namespace fs = std::filesystem;
using test::runCommand;
using test::runTool;
using test::ToolRun;

std::string contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every name in a directory with its bytes ("->" and the target for a link).
std::map<std::string, std::string> contentsOf(const fs::path& directory) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        found[entry.path().filename().string()] =
            entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                               : contentOf(entry.path());
    }
    return found;
}

// One system call as strace shows it: its name and its whole line.
struct Call {
    std::string name;
    std::string line;
};

std::vector<Call> callsIn(const fs::path& trace) {
    std::vector<Call> calls;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const std::size_t start = line.find_first_not_of("0123456789 ");
        if (start == std::string::npos || line.compare(start, 3, "---") == 0 ||
            line.compare(start, 3, "+++") == 0 || line.compare(start, 4, "<...") == 0) {
            continue;
        }
        const std::size_t open = line.find('(', start);
        if (open != std::string::npos) {
            calls.push_back({line.substr(start, open - start), line});
        }
    }
    return calls;
}

class ToolFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kx7files.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        trace_ = dir_ / "trace";
    }

    // Why strace cannot stop the tool here, or nothing.
    static std::string straceMissing() {
        const ToolRun probe = runCommand({"strace", "-qq", "-o", "/dev/null", "true"});
        return probe.exitCode == 0 ? std::string() : "strace cannot trace here: " + probe.err;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The tool run under strace with `options` (such as an injection), its trace in a file of
    // the test's directory.
    ToolRun traced(const std::vector<std::string>& options, const std::vector<std::string>& args,
                   const std::string& input = "") {
        std::vector<std::string> command{"strace", "-f", "-qq", "-o", trace_.string()};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(KX7_TOOL);
        command.insert(command.end(), args.begin(), args.end());
        return runCommand(command, input, (dir_ / "work").string());
    }

    // Whether the file system of the test's directory offers unnamed files.
    bool offersUnnamedFiles() const {
        const int fd = open(dir_.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        close(fd);
        return true;
    }

    fs::path dir_;
    fs::path trace_;
};

// A save killed at each of its system calls in turn, from the first that names its
// directory: the name holds the old file or the new one, whole, and nothing else is there,
// except when the kill comes at the step between naming the new file and renaming it over
// the old one; then the new file waits, whole, under a hidden name. Once the new file has
// the name, it keeps it.
TEST_F(ToolFiles, ASaveKilledAtAnySystemCallLeavesTheOldFileOrTheNew) {
    if (const std::string missing = straceMissing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    if (!offersUnnamedFiles()) {
        GTEST_SKIP() << "the test's file system offers no unnamed files";
    }
    const std::vector<std::string> args{"generate", "--product", "hubprod",
                                        "-o",       "hub.rsp",   "--force"};
    const std::string fresh =
        composeResponseFile({0, "++HubProd++", "C:\\PENTAK", {}, true, false}, "or");
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new name");
        fs::remove_all(dir_ / "work");
        fs::create_directory(dir_ / "work");
        const auto prepare = [&] {
            fs::remove_all(dir_ / "work");
            fs::create_directory(dir_ / "work");
            if (existing) {
                put(dir_ / "work" / "hub.rsp", "old bytes\r\n");
            }
        };
        prepare();
        ASSERT_EQ(traced({}, args).exitCode, 0);
        const std::vector<Call> calls = callsIn(trace_);
        const auto first = std::find_if(calls.begin(), calls.end(), [&](const Call& call) {
            return call.name != "execve" && call.line.find("hub.rsp") != std::string::npos;
        });
        ASSERT_NE(first, calls.end());

        std::map<std::string, int> seen;
        bool finished = false;
        int before = 0;
        for (auto call = calls.begin(); call != calls.end(); ++call) {
            const int nth = ++seen[call->name];
            if (call < first || call->name == "exit_group") {
                continue;
            }
            SCOPED_TRACE("killed at " + call->line);
            prepare();
            const ToolRun killed = traced(
                {"-e", "inject=" + call->name + ":signal=KILL:when=" + std::to_string(nth)}, args);
            EXPECT_EQ(killed.signal, SIGKILL);
            const auto left = contentsOf(dir_ / "work");
            const bool old =
                left == std::map<std::string, std::string>{{"hub.rsp", "old bytes\r\n"}};
            const bool none = left.empty();
            const bool done = left == std::map<std::string, std::string>{{"hub.rsp", fresh}};
            const bool naming = call->name == "linkat" || call->name.starts_with("rename");
            bool waiting = false;
            if (naming && existing && left.size() == 2 && left.count("hub.rsp") != 0) {
                const auto other = std::find_if(left.begin(), left.end(), [](const auto& entry) {
                    return entry.first.starts_with(".hub.rsp.");
                });
                waiting = other != left.end() && other->second == fresh &&
                          left.at("hub.rsp") == "old bytes\r\n";
            }
            EXPECT_TRUE((existing ? old : none) || done || waiting);
            EXPECT_FALSE(finished && !done) << "the new file lost its name again";
            finished = finished || done;
            before += existing ? old : none;
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(before, 2) << "kills before the save was done";
    }
}

// Where the file system offers no unnamed file (its create refused as such a file system
// refuses it), the new file is made under a hidden name and renamed over the old one: the
// same bytes, and nothing else is left.
TEST_F(ToolFiles, ASaveWithoutUnnamedFilesGoesThroughAHiddenName) {
    if (const std::string missing = straceMissing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const std::vector<std::string> args{"generate", "--product", "hubprod",
                                        "-o",       "hub.rsp",   "--force"};
    fs::create_directory(dir_ / "work");
    put(dir_ / "work" / "hub.rsp", "old bytes\r\n");
    ASSERT_EQ(traced({}, args).exitCode, 0);
    const std::string expected = contentOf(dir_ / "work" / "hub.rsp");
    put(dir_ / "work" / "hub.rsp", "old bytes\r\n");
    std::map<std::string, int> seen;
    int unnamed = 0;
    for (const Call& call : callsIn(trace_)) {
        const int nth = ++seen[call.name];
        if (call.line.find("O_TMPFILE") != std::string::npos) {
            unnamed = nth;
            ASSERT_EQ(call.name, "openat");
        }
    }
    ASSERT_NE(unnamed, 0) << "the save asks for an unnamed file";

    const ToolRun run =
        traced({"-e", "inject=openat:error=EOPNOTSUPP:when=" + std::to_string(unnamed)}, args);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(contentsOf(dir_ / "work"),
              (std::map<std::string, std::string>{{"hub.rsp", expected}}));
    const std::vector<Call> calls = callsIn(trace_);
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const Call& call) {
        return call.line.find("\".hub.rsp.") != std::string::npos &&
               call.line.find("O_CREAT|O_EXCL") != std::string::npos;
    }));
}

// What the tool reads: a FIFO as cat reads it, whenever its writer comes, and an input that
// never ends, or is far too large, refused in one line.
TEST_F(ToolFiles, InputsAreReadToTheirEndWithinABound) {
    fs::create_directory(dir_ / "work");
    fs::create_directory(dir_ / "work" / "out");
    const std::string hub =
        composeResponseFile({0, "++HubProd++", "C:\\PENTAK", {}, true, false}, "or");
    struct Row {
        std::string name;
        std::vector<std::string> args;
        std::string fifo;  // bytes a writer puts into the FIFO "in", which it opens only once
                           // the tool is waiting for it; empty: no FIFO
        int exitCode;
        std::string err;
        std::vector<std::string> written;  // in out/
    };
    // clang-format off
    const Row rows[] = {
        {"a checked FIFO", {"check", "in"}, hub, 0, "", {}},
        {"a batch from a FIFO", {"generate", "--batch", "in", "--output-dir", "out"},
         "file,product\nhub.rsp,hubprod\n", 0, "", {"hub.rsp"}},
        {"a response file that never ends", {"check", "/dev/zero"}, "", 2,
         "kx7resp-tool: cannot read /dev/zero: larger than 1 MiB, which no response file is\n", {}},
        {"a batch file that never ends", {"generate", "--batch", "/dev/zero", "--output-dir", "out"}, "", 2,
         "kx7resp-tool: cannot read '/dev/zero': larger than 16 MiB, which no batch file is (a row "
         "for each response file)\n", {}},
        {"a batch file that is a directory", {"generate", "--batch", ".", "--output-dir", "out"}, "", 2,
         "kx7resp-tool: cannot read '.': Is a directory\n", {}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path fifo = dir_ / "work" / "in";
        fs::remove(fifo);
        fs::remove_all(dir_ / "work" / "out");
        fs::create_directory(dir_ / "work" / "out");
        ToolRun result;
        if (row.fifo.empty()) {
            result = runTool(row.args, "", (dir_ / "work").string());
        } else {
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            std::thread tool([&] { result = runTool(row.args, "", (dir_ / "work").string()); });
            // A writer's open that does not wait succeeds only once a reader has the FIFO
            // open, or is waiting in its open for a writer.
            int writer = -1;
            while ((writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
                ASSERT_EQ(errno, ENXIO);
                std::this_thread::yield();
            }
            ASSERT_EQ(write(writer, row.fifo.data(), row.fifo.size()),
                      static_cast<ssize_t>(row.fifo.size()));
            close(writer);
            tool.join();
        }
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(result.err, row.err);
        std::vector<std::string> written;
        for (const auto& [name, bytes] : contentsOf(dir_ / "work" / "out")) {
            EXPECT_EQ(bytes, hub) << name;
            written.push_back(name);
        }
        EXPECT_EQ(written, row.written);
    }
}

}  // namespace
}  // namespace kx7
