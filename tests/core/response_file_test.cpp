#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "response/response_file.h"

namespace kx7 {
namespace {

std::string golden(const char* name) {
    std::ifstream file(std::string(KX7_TEST_DATA_DIR "/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const ResponseChoices CONSOLE_EXAMPLE{
    3, "++ConsoleProd++", "C:\\PENTAK", {"++LensComp++", "++GuideComp++"}, true, false};

TEST(ComposeResponseFile, GivesTheGoldenFilesByteForByte) {
    EXPECT_EQ(composeResponseFile(CONSOLE_EXAMPLE, "or"), golden("console-example.rsp"));
    const ResponseChoices hub{0,
                              "++HubProd++",
                              "C:\\PENTAK",
                              {"++ToolboxComp++", "++GaugeComp++", "++LensComp++", "++DeskComp++",
                               "++GuideComp++", "++CodeSetAComp++", "++CodeSetBComp++",
                               "++CodeSetCComp++", "++CodeSetDComp++"},
                              true,
                              false};
    EXPECT_EQ(composeResponseFile(hub, "or"), golden("hub-everything.rsp"));
}

}  // namespace
}  // namespace kx7
