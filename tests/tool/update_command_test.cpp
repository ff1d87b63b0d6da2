// kx7resp-tool update and diff run as a user runs them: what they print, how they end, and
// what they leave on the disk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tool/run_tool.h"

namespace kx7 {
namespace {

namespace fs = std::filesystem;
using test::runTool;
using test::ToolRun;

void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class UpdateCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kx7update.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    ToolRun run(const std::vector<std::string>& args, const std::string& input = "") {
        return runTool(args, input, dir_.string());
    }

    // A file as generate writes it, with the lines given replacing the parameters' comment
    // lines of the same names.
    std::string generated(const std::vector<std::string>& args) {
        const ToolRun made = run(args);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return made.out;
    }

    fs::path dir_;
};

// diff(1)'s exit codes; JSON that keeps every byte of a value in another code set.
TEST_F(UpdateCommand, DiffEndsAsDiffDoesAndItsJsonKeepsEveryByte) {
    const std::string hub = generated({"generate", "--product", "hubprod"});
    put(dir_ / "a.rsp", hub);
    put(dir_ / "b.rsp", hub + "DIAGPATH = C:\\\xC4\xD6\r\n");

    const ToolRun same = run({"diff", "a.rsp", "-"}, hub);
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "");

    const ToolRun text = run({"diff", "a.rsp", "b.rsp"});
    EXPECT_EQ(text.exitCode, 1) << text.err;
    EXPECT_EQ(text.out, "+ DIAGPATH C:\\\xC4\xD6\n");

    const ToolRun json = run({"diff", "--format", "json", "a.rsp", "b.rsp"});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["same"], false);
    ASSERT_EQ(document["differences"].size(), 1u);
    EXPECT_EQ(document["differences"][0],
              nlohmann::json::parse(R"({"name": "DIAGPATH", "change": "added",
                                        "after": {"bytes": "QzpcxNY="}})"));

    const ToolRun missing = run({"diff", "a.rsp", "nothing.rsp"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.errLines().front(),
              "kx7resp-tool: cannot read 'nothing.rsp': No such file or directory");
    EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace kx7
