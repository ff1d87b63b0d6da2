/*
 * Shared setup for the Save-command tests: each test gets a fresh temporary directory, removed
 * afterwards, and a window whose product combobox and component list already hold a choice, while
 * written_ holds the exact bytes a save of that choice produces. expectFailedOnceThenSavedAgain()
 * checks the boxes left by a failed save and then runs one more save to a new file.
 */
#include "tests/support/save_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dialog/message_presenter.h"
#include "response/response_file.h"

namespace kx7::test {

std::string saveFailedText(const std::string& name) {
    return "VPQ0002E: Error saving file " + name + ". Try a different name.";
}

void chooseProduct(FakeWindowSystem& window) {
    // The items are set directly, so nothing is recorded in calls; the product's handle 3 is the
    // number that the choices in writtenForChosenProduct() start with.
    window.control(CB_PRODUCT).items = {{"++ConsoleProd++", 3, true}};
    window.control(LB_COMPONENTS).items = {{"++LensComp++", 0, true}, {"++GuideComp++", 0, false}};
}

std::string writtenForChosenProduct() {
    // The fake's check boxes start unchecked.
    return composeResponseFile({3, "++ConsoleProd++", "C:\\PENTAK", {"++LensComp++"}, false, false},
                               "or", CodeSet());
}

std::string makeTemporaryDirectory() {
    std::string pattern = "/tmp/kx7sXXXXXX";
    // mkdtemp fills in the six X characters in place; on failure the pattern is left as the
    // template.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    return pattern;
}

void SaveFixture::SetUp() {
    chooseProduct(window_);
}

void SaveFixture::TearDown() {
    std::filesystem::remove_all(dir_);
}

std::vector<std::string> SaveFixture::initialNames() const {
    std::vector<std::string> names;
    for (const FileDialogRequest& request : window_.fileDialogs) {
        names.push_back(request.initialName);
    }
    return names;
}

std::vector<std::string> SaveFixture::boxTexts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : window_.boxes) {
        texts.push_back(box.text);
    }
    return texts;
}

void SaveFixture::expectFailedOnceThenSavedAgain(const std::string& name, bool asked) {
    std::vector<std::string> expected;
    if (asked) {
        expected.push_back(OVERWRITE_TEXT);
    }
    expected.push_back(saveFailedText(name));
    EXPECT_EQ(boxTexts(), expected);
    if (!window_.boxes.empty()) {
        EXPECT_EQ(window_.boxes.back().owner, HWND_DESKTOP);
        EXPECT_EQ(window_.boxes.back().style, ERROR_STYLE);
    }
    EXPECT_EQ(save_.responsePath(), "");

    const std::string next = path("next.rsp");
    const std::size_t dialogsBefore = window_.fileDialogs.size();
    const std::size_t boxesBefore = window_.boxes.size();
    window_.fileDialogAnswers = {next};
    // With the answers cleared, any box the next save shows goes to the unexpected-event handler
    // and fails the test.
    window_.messageBoxAnswers.clear();

    save_.run(window_);

    ASSERT_EQ(window_.fileDialogs.size(), dialogsBefore + 1);
    EXPECT_EQ(window_.fileDialogs.back().initialName, "");
    EXPECT_EQ(window_.boxes.size(), boxesBefore) << "the next save shows no message";
    EXPECT_EQ(contentOf(next), written_);
    EXPECT_EQ(save_.responsePath(), "");
}

}  // namespace kx7::test
