// What kx7resp-tool leaves on the disk, run as a user runs it, when it is killed or
// interrupted at a chosen system call: strace stops it there, so no case depends on timing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "response/code_set.h"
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
        // The leak checker of a sanitized build cannot work under ptrace.
        if (const char* sanitizer = std::getenv("ASAN_OPTIONS")) {
            command.insert(command.end(),
                           {"-E", std::string("ASAN_OPTIONS=") + sanitizer + ":detect_leaks=0"});
        }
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
        composeResponseFile({0, "++HubProd++", "C:\\PENTAK", {}, true, false}, "or", CodeSet());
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
        composeResponseFile({0, "++HubProd++", "C:\\PENTAK", {}, true, false}, "or", CodeSet());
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
         "kx7resp-tool: cannot read '/dev/zero': larger than 256 MiB, which no batch file is (a row "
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

// A name that stands for an open descriptor is written through that descriptor, as "-" is,
// with or without --force: appended to a log that the shell opened for appending, into a
// pipe, to standard error. Another process's descriptor is refused.
TEST_F(ToolFiles, NamesOfOpenDescriptorsAreWrittenThroughThem) {
    const std::string kit =
        composeResponseFile({2, "++KitProd++", "C:\\PENTAK", {}, true, false}, "or", CodeSet());
    using Files = std::map<std::string, std::string>;
    struct Row {
        const char* name;
        std::string script;  // run by sh in an empty directory, the tool as $0
        int exitCode;
        std::string err;
        Files files;
    };
    const std::string generate = "\"$0\" generate --product kitprod -o ";
    const std::string parent = "/proc/" + std::to_string(getpid()) + "/fd/1";
    // clang-format off
    const Row rows[] = {
        {"appended to a log", "printf 'log1\\nlog2\\n' >install.log; " + generate +
         "/dev/stdout --force >>install.log", 0, "", {{"install.log", "log1\nlog2\n" + kit}}},
        {"into a pipe, without --force", generate + "/dev/stdout | cat >piped.rsp", 0, "",
         {{"piped.rsp", kit}}},
        {"/dev/fd/1", generate + "/dev/fd/1 >out.rsp", 0, "", {{"out.rsp", kit}}},
        {"/proc/self/fd/1 spelled otherwise", generate + "/proc/self/./fd//1 >out.rsp", 0, "",
         {{"out.rsp", kit}}},
        {"standard error", generate + "/dev/stderr 2>err.rsp", 0, "", {{"err.rsp", kit}}},
        {"a link to standard output", "ln -s /dev/stdout link.rsp; " + generate +
         "link.rsp --force >out.rsp", 0, "", {{"link.rsp", "-> /dev/stdout"}, {"out.rsp", kit}}},
        {"a link, without --force", "ln -s /dev/stdout link.rsp; " + generate + "link.rsp >out.rsp",
         1, "kx7resp-tool: 'link.rsp' exists; use --force to replace it\n",
         {{"link.rsp", "-> /dev/stdout"}, {"out.rsp", ""}}},
        {"a descriptor that is not open", generate + "/dev/fd/7", 1,
         "kx7resp-tool: cannot open '/dev/fd/7': Bad file descriptor\n", {}},
        {"another process's descriptor", generate + parent + " --force", 1,
         "kx7resp-tool: will not replace '" + parent + "': Not a regular file\n", {}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dir_ / "work");
        fs::create_directory(dir_ / "work");
        const ToolRun run =
            runCommand({"sh", "-c", row.script, KX7_TOOL}, "", (dir_ / "work").string());
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(contentsOf(dir_ / "work"), row.files);
    }
}

// A symbolic link in a sticky directory that others may write into (as /tmp) is followed only
// when it belongs to the user or to the directory's owner, as the kernel's protected_symlinks
// rule opens it; otherwise the save is refused in one line and the link's target is
// untouched, by -o and by a batch alike.
TEST_F(ToolFiles, LinksPlantedInASharedDirectoryAreNotFollowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    }
    using Files = std::map<std::string, std::string>;
    const std::string kit =
        composeResponseFile({2, "++KitProd++", "C:\\PENTAK", {}, true, false}, "or", CodeSet());
    const std::string refused =
        "it lies in a sticky directory that others may write into, and belongs neither to you nor "
        "to that directory's owner";
    struct Row {
        const char* name;
        uid_t linkOwner;
        uid_t directoryOwner;
        bool batch;
        int exitCode;
        std::string err;
        std::string victim;  // what victim.rsp holds afterwards
    };
    // clang-format off
    const Row rows[] = {
        {"another user's link",           65534, 0,     false, 1,
         "kx7resp-tool: will not follow the symbolic link 'shared/planted.rsp': " + refused + "\n", "victim\r\n"},
        {"another user's link, in a batch", 65534, 0,   true,  1,
         "m.csv:2: will not follow the symbolic link 'planted.rsp' in 'shared', or one it leads to: " +
         refused + "\nkx7resp-tool: 1 problem in 'm.csv'; nothing was written\n", "victim\r\n"},
        {"the user's own link",           0,     0,     false, 0, "", kit},
        {"the directory owner's link",    65534, 65534, false, 0, "", kit},
        {"the directory owner's link, in a batch", 65534, 65534, true, 0, "", kit},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path work = dir_ / "work";
        fs::remove_all(work);
        fs::create_directories(work / "shared");
        put(work / "victim.rsp", "victim\r\n");
        ASSERT_EQ(chmod((work / "shared").c_str(), 01777), 0);
        ASSERT_EQ(chown((work / "shared").c_str(), row.directoryOwner, row.directoryOwner), 0);
        fs::create_symlink("../victim.rsp", work / "shared" / "planted.rsp");
        ASSERT_EQ(lchown((work / "shared" / "planted.rsp").c_str(), row.linkOwner, row.linkOwner),
                  0);
        put(work / "m.csv", "file,product\nplanted.rsp,kitprod\n");
        const ToolRun run =
            row.batch
                ? runTool({"generate", "--batch", "m.csv", "--output-dir", "shared", "--force"}, "",
                          work.string())
                : runTool(
                      {"generate", "--product", "kitprod", "-o", "shared/planted.rsp", "--force"},
                      "", work.string());
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(contentOf(work / "victim.rsp"), row.victim);
        EXPECT_EQ(contentsOf(work / "shared"), (Files{{"planted.rsp", "-> ../victim.rsp"}}));
    }
}

// A symbolic link and a hard-linked file in the output directory, replaced with --force: a
// batch leaves exactly what -o leaves for each of them: the link's target replaced, the link
// kept; the hard-linked file written in place, so its other name sees the new bytes too.
TEST_F(ToolFiles, ABatchTakesLinksAsASingleFileDoes) {
    using Files = std::map<std::string, std::string>;
    const fs::path work = dir_ / "work";
    const auto prepare = [&] {
        fs::remove_all(work);
        fs::create_directories(work / "out");
        fs::create_directories(work / "elsewhere");
        put(work / "elsewhere" / "target.rsp", "target\r\n");
        fs::create_symlink("../elsewhere/target.rsp", work / "out" / "link.rsp");
        put(work / "out" / "hard.rsp", "hard\r\n");
        fs::create_hard_link(work / "out" / "hard.rsp", work / "elsewhere" / "second.rsp");
        return fs::hard_link_count(work / "out" / "hard.rsp");
    };
    const auto result = [&] {
        return std::pair(contentsOf(work / "out"), contentsOf(work / "elsewhere"));
    };
    prepare();
    for (const char* name : {"out/link.rsp", "out/hard.rsp"}) {
        const ToolRun single =
            runTool({"generate", "--product", "kitprod", "-o", name, "--force"}, "", work.string());
        EXPECT_EQ(single.exitCode, 0) << single.err;
    }
    const auto bySingleSaves = result();
    EXPECT_EQ(fs::hard_link_count(work / "out" / "hard.rsp"), 2u);

    prepare();
    put(dir_ / "m.csv", "file,product\nlink.rsp,kitprod\nhard.rsp,kitprod\n");
    const ToolRun batch = runTool(
        {"generate", "--batch", "../m.csv", "--output-dir", "out", "--force"}, "", work.string());
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(result(), bySingleSaves);
    EXPECT_EQ(fs::hard_link_count(work / "out" / "hard.rsp"), 2u);
    const std::string kit =
        composeResponseFile({2, "++KitProd++", "C:\\PENTAK", {}, true, false}, "or", CodeSet());
    EXPECT_EQ(bySingleSaves.second, (Files{{"second.rsp", kit}, {"target.rsp", kit}}));
}

// A file that sets the password is never readable by others, not for a moment: as the system
// calls show, every file the tool makes is made with mode 0600, every mode it gives one keeps
// the group and others out, and a file written in place is its owner's alone before its first
// byte. A single file and a batch alike: a new name, a 0644 file replaced (through an unnamed
// file, and where there is none through a hidden name) and a hard-linked one written in place.
TEST_F(ToolFiles, APasswordFileIsItsOwnersAloneFromItsFirstByte) {
    if (const std::string missing = straceMissing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const fs::path work = dir_ / "work";
    const auto prepare = [&] {
        fs::remove_all(work);
        fs::create_directories(work / "out");
        put(work / "pw.txt", "pw-4b1d\n");
        for (const fs::path& folder : {work, work / "out"}) {
            put(folder / "old.rsp", "old\r\n");
            put(folder / "linked.rsp", "old\r\n");
            fs::create_hard_link(folder / "linked.rsp", folder / "second-name.rsp");
            for (const char* name : {"old.rsp", "linked.rsp"}) {
                fs::permissions(folder / name, fs::perms(0644));
            }
        }
        put(work / "m.csv",
            "file,product\nnew.rsp,hubprod\nold.rsp,loneprod\nlinked.rsp,hubprod\n");
    };
    const std::vector<std::string> secret{"--set-from-file", "VEXO_PASSWORD=pw.txt", "--force"};
    const auto single = [&](const char* name) {
        std::vector<std::string> args{"generate", "--product", "hubprod", "-o", name};
        args.insert(args.end(), secret.begin(), secret.end());
        return args;
    };
    std::vector<std::string> batch{"generate", "--batch", "m.csv", "--output-dir", "out"};
    batch.insert(batch.end(), secret.begin(), secret.end());

    // The n-th openat that asks for an unnamed file, refused as a file system without them
    // refuses it.
    prepare();
    ASSERT_EQ(traced({}, single("old.rsp")).exitCode, 0);
    int unnamed = 0;
    std::map<std::string, int> seen;
    for (const Call& call : callsIn(trace_)) {
        const int nth = ++seen[call.name];
        if (unnamed == 0 && call.line.find("O_TMPFILE") != std::string::npos) {
            unnamed = nth;
        }
    }
    ASSERT_NE(unnamed, 0);

    struct Row {
        const char* name;
        std::vector<std::string> strace;
        std::vector<std::string> args;
        std::vector<fs::path> files;
        const char* inPlace;  // the file written in place, or null
    };
    const std::string refuseUnnamed =
        "inject=openat:error=EOPNOTSUPP:when=" + std::to_string(unnamed);
    const Row rows[] = {
        {"a new name", {}, single("new.rsp"), {work / "new.rsp"}, nullptr},
        {"a 0644 file replaced", {}, single("old.rsp"), {work / "old.rsp"}, nullptr},
        {"without unnamed files",
         {"-e", refuseUnnamed},
         single("old.rsp"),
         {work / "old.rsp"},
         nullptr},
        {"written in place",
         {},
         single("linked.rsp"),
         {work / "linked.rsp", work / "second-name.rsp"},
         "linked.rsp"},
        {"a batch",
         {},
         batch,
         {work / "out" / "new.rsp", work / "out" / "old.rsp", work / "out" / "linked.rsp"},
         "linked.rsp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        prepare();
        std::vector<std::string> strace{"-s", "4096"};
        strace.insert(strace.end(), row.strace.begin(), row.strace.end());
        const ToolRun result = traced(strace, row.args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        for (const fs::path& file : row.files) {
            EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600)) << file;
            EXPECT_NE(contentOf(file).find("VEXO_PASSWORD     = pw-4b1d\r\n"), std::string::npos);
        }
        const std::vector<Call> calls = callsIn(trace_);
        std::string inPlaceFd;
        bool madePrivate = false;
        for (const Call& call : calls) {
            const bool creates = call.line.find("O_CREAT") != std::string::npos ||
                                 call.line.find("O_TMPFILE") != std::string::npos;
            if (creates) {
                EXPECT_NE(call.line.find(", 0600)"), std::string::npos) << call.line;
            }
            if (call.name.find("chmod") != std::string::npos) {
                const std::size_t close = call.line.find(')');
                ASSERT_GE(close, 2u);
                EXPECT_EQ(call.line.substr(close - 2, 2), "00") << call.line;
            }
            if (row.inPlace != nullptr && !creates && call.name == "openat" &&
                call.line.find(std::string(row.inPlace) + "\", O_WRONLY") != std::string::npos) {
                inPlaceFd = call.line.substr(call.line.rfind("= ") + 2);
            }
            if (!inPlaceFd.empty() &&
                call.line.find(" " + call.name + "(" + inPlaceFd + ", ") != std::string::npos) {
                if (call.name == "fchmod") {
                    madePrivate = true;
                } else if (call.name == "write") {
                    EXPECT_TRUE(madePrivate) << "written before its mode was changed";
                }
            }
        }
        if (row.inPlace != nullptr) {
            EXPECT_TRUE(madePrivate) << "the file written in place was found in the trace";
        }
    }
}

// A batch of 40 files over 3 old ones, and what a run of it is to leave.
class ToolBatch : public ToolFiles {
  protected:
    void SetUp() override {
        ToolFiles::SetUp();
        if (const std::string missing = straceMissing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        std::string csv = "file,product\n";
        for (int i = 0; i < FILES; ++i) {
            csv += "f" + std::to_string(10 + i) + ".rsp,kitprod\n";
        }
        put(dir_ / "m.csv", csv);
    }

    // A fresh output directory: three of the batch's names hold old files, and one file is not
    // the batch's.
    std::map<std::string, std::string> freshOutput() {
        fs::remove_all(dir_ / "work");
        fs::create_directories(dir_ / "work" / "out");
        for (const char* name : {"f10.rsp", "f20.rsp", "f49.rsp", "other.txt"}) {
            put(dir_ / "work" / "out" / name, std::string("old ") + name + "\r\n");
        }
        return contentsOf(dir_ / "work" / "out");
    }

    ToolRun batch(const std::vector<std::string>& strace) {
        return traced(strace,
                      {"generate", "--batch", "../m.csv", "--output-dir", "out", "--force"});
    }

    static constexpr int FILES = 40;
    const std::string kit_ =
        composeResponseFile({2, "++KitProd++", "C:\\PENTAK", {}, true, false}, "or", CodeSet());
};

// SIGINT, SIGTERM and SIGHUP in each phase of a batch, sent by strace as the batch enters a
// chosen system call: while the files are written (the 10th write), while they are flushed
// (the sync) and while they take their names (the 20th rename). The batch is undone, one line
// says so, and the process ends by the signal, as a shell expects (exit status 128 + it).
TEST_F(ToolBatch, ASignalUndoesTheBatchInEveryPhase) {
    struct Row {
        int signal;
        const char* name;
        const char* call;
        int nth;
        std::string said;  // after "interrupted by SIGNAL; the batch was undone: "
    };
    const std::string nothing = "nothing was written";
    const std::string twenty =
        "the 20 files already in place were taken back, and every name is as it was before the "
        "batch";
    // clang-format off
    const Row rows[] = {
        {SIGINT,  "SIGINT",  "write",     10, nothing},
        {SIGTERM, "SIGTERM", "write",     10, nothing},
        {SIGHUP,  "SIGHUP",  "write",     10, nothing},
        {SIGINT,  "SIGINT",  "syncfs",     1, nothing},
        {SIGTERM, "SIGTERM", "syncfs",     1, nothing},
        {SIGHUP,  "SIGHUP",  "syncfs",     1, nothing},
        {SIGINT,  "SIGINT",  "renameat2", 20, twenty},
        {SIGTERM, "SIGTERM", "renameat2", 20, twenty},
        {SIGHUP,  "SIGHUP",  "renameat2", 20, twenty},
    };
    // clang-format on
    // The calls as strace numbers them, from the start of the process: a sanitized build
    // makes calls of its own before the tool's.
    freshOutput();
    ASSERT_EQ(batch({}).exitCode, 0);
    const std::vector<Call> calls = callsIn(trace_);
    const auto numbered = [&](const std::string& name, int nth) {
        int seen = 0;
        int batch = 0;
        for (const Call& call : calls) {
            if (call.name == name) {
                ++seen;
                // A file's write holds its first line.
                if ((name != "write" || call.line.find("* ++KitProd++") != std::string::npos) &&
                    ++batch == nth) {
                    return seen;
                }
            }
        }
        return 0;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " at " + row.call + " " + std::to_string(row.nth));
        const int when = numbered(row.call, row.nth);
        ASSERT_NE(when, 0);
        const auto before = freshOutput();
        const ToolRun run = batch({"-e", std::string("inject=") + row.call + ":signal=" + row.name +
                                             ":when=" + std::to_string(when)});
        EXPECT_EQ(run.signal, row.signal);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kx7resp-tool: interrupted by " + std::string(row.name) +
                               "; the batch was undone: " + row.said + "\n");
        EXPECT_EQ(contentsOf(dir_ / "work" / "out"), before);
    }
}

// A rename that fails part way undoes the batch too: the new files go again and the replaced
// ones are old again, and the line says so. Without a failure, every file is written.
TEST_F(ToolBatch, AFailedRenameUndoesTheBatch) {
    const auto before = freshOutput();
    const ToolRun failed = batch({"-e", "inject=renameat2:error=EIO:when=5"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err,
              "kx7resp-tool: cannot put the new 'f14.rsp' in place in 'out': Input/output error; "
              "the batch was undone: the 4 files already in place were taken back, and every name "
              "is as it was before the batch\n");
    EXPECT_EQ(contentsOf(dir_ / "work" / "out"), before);

    // Where the file system cannot exchange two names, the old file is linked aside instead.
    const ToolRun noExchange = batch({"-e", "inject=renameat2:error=EINVAL:when=1+"});
    EXPECT_EQ(noExchange.exitCode, 0) << noExchange.err;
    const auto after = contentsOf(dir_ / "work" / "out");
    EXPECT_EQ(after.size(), FILES + 1u);
    EXPECT_EQ(after.at("f10.rsp"), kit_);
    EXPECT_EQ(after.at("f49.rsp"), kit_);
    EXPECT_EQ(after.at("other.txt"), "old other.txt\r\n");
}

// A batch killed outright at its 20th rename leaves its hidden names; the next batch into the
// directory removes them and writes every file.
TEST_F(ToolBatch, TheNextBatchCleansUpAfterAKilledOne) {
    freshOutput();
    const ToolRun killed = batch({"-e", "inject=renameat2:signal=KILL:when=20"});
    EXPECT_EQ(killed.signal, SIGKILL);
    std::size_t hidden = 0;
    for (const auto& [name, bytes] : contentsOf(dir_ / "work" / "out")) {
        hidden += name.starts_with(".kx7resp-") ? 1 : 0;
    }
    EXPECT_GT(hidden, FILES / 2u) << "the files not yet renamed, the old ones and the lock";

    const ToolRun next = batch({});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    const auto after = contentsOf(dir_ / "work" / "out");
    EXPECT_EQ(after.size(), FILES + 1u);
    EXPECT_EQ(after.begin()->first, "f10.rsp") << "no hidden name is left";
    EXPECT_EQ(after.at("f33.rsp"), kit_);
}

// An update of three files in two folders killed at each of its system calls in turn, from
// the first that names one of them: every file holds its old bytes or its new ones, whole,
// and no other name is there but the hidden names a killed batch leaves (which the next one
// removes). Once the renames have begun, files may be old and new side by side; once a file
// is new, it stays new.
TEST_F(ToolFiles, AnUpdateKilledAtAnySystemCallLeavesEachFileOldOrNew) {
    if (const std::string missing = straceMissing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const std::vector<std::string> files{"a.rsp", "sub/b.rsp", "sub/c.rsp"};
    const std::vector<std::string> args{"update",    "a.rsp", "sub/b.rsp",
                                        "sub/c.rsp", "--set", "DIAGLEVEL=2"};
    std::map<std::string, std::string> old;
    std::map<std::string, std::string> fresh;
    for (std::uint32_t row = 0; row < 3; ++row) {
        const char* products[] = {"++HubProd++", "++LoneProd++", "++KitProd++"};
        ResponseChoices choices{row, products[row], "C:\\KX7", {}, row != 1, row == 1};
        old[files[row]] = composeResponseFile(choices, "or", CodeSet());
        ResponseSettings settings;
        settings.set(17, "2");  // DIAGLEVEL
        fresh[files[row]] = composeResponseFile(choices, settings, "or", CodeSet());
    }
    const auto prepare = [&] {
        fs::remove_all(dir_ / "work");
        fs::create_directories(dir_ / "work" / "sub");
        for (const auto& [name, bytes] : old) {
            put(dir_ / "work" / name, bytes);
        }
    };
    // The files, and the names that are neither they nor a batch's hidden ones.
    const auto left = [&] {
        std::map<std::string, std::string> found;
        std::vector<std::string> strays;
        for (const auto& entry : fs::recursive_directory_iterator(dir_ / "work")) {
            const std::string path = fs::relative(entry.path(), dir_ / "work").string();
            const std::string name = entry.path().filename().string();
            if (old.count(path) != 0) {
                found[path] = contentOf(entry.path());
            } else if (!name.starts_with(".kx7resp-") && path != "sub") {
                strays.push_back(path);
            }
        }
        EXPECT_EQ(strays, std::vector<std::string>{});
        return found;
    };
    prepare();
    ASSERT_EQ(traced({}, args).exitCode, 0);
    ASSERT_EQ(left(), fresh);
    const std::vector<Call> calls = callsIn(trace_);
    const auto first = std::find_if(calls.begin(), calls.end(), [&](const Call& call) {
        return call.name != "execve" && call.line.find("a.rsp") != std::string::npos;
    });
    ASSERT_NE(first, calls.end());

    std::map<std::string, int> seen;
    std::map<std::string, bool> becameNew;
    std::size_t kills = 0;
    std::size_t mixed = 0;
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
        ++kills;
        std::size_t news = 0;
        for (const auto& [name, bytes] : left()) {
            const bool isNew = bytes == fresh.at(name);
            EXPECT_TRUE(isNew || bytes == old.at(name)) << name;
            EXPECT_FALSE(becameNew[name] && !isNew) << name << " was new and is old again";
            becameNew[name] = becameNew[name] || isNew;
            news += isNew ? 1 : 0;
        }
        mixed += news > 0 && news < files.size() ? 1 : 0;
    }
    EXPECT_GT(kills, 30u);
    EXPECT_GT(mixed, 0u) << "kills between the renames";
    EXPECT_EQ(becameNew.size(), files.size());
}

}  // namespace
}  // namespace kx7
