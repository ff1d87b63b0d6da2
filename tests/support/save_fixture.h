#pragma once

// What the tests of the Save command share: a product to save and the bytes it gives, a
// temporary directory for the files, and the check that ends every save that failed.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "dialog/save_command.h"
#include "tests/support/fake_window_system.h"
#include "tests/support/file_contents.h"

namespace kx7::test {

inline const std::string OVERWRITE_TEXT = "VPQ0004E: Do you want to overwrite the file?";

// Message 513 as it names the file.
std::string saveFailedText(const std::string& name);

// A product with one of its components chosen, so that the writer has lines to write.
void chooseProduct(FakeWindowSystem& window);
// What a save of that choice writes.
std::string writtenForChosenProduct();

// A new directory with a short name, so that message 513 holds the whole path.
std::string makeTemporaryDirectory();

class SaveFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::vector<std::string> initialNames() const;
    std::vector<std::string> boxTexts() const;

    // After a save that could not be done at `name`: the boxes shown were the overwrite
    // question when `asked`, then message 513 naming the file, once, in the error style, and
    // the response path is empty. No message would mean the save was taken as done. Then the
    // next save, to a new name, starts from an empty name and writes the whole file.
    void expectFailedOnceThenSavedAgain(const std::string& name, bool asked);

    const std::string dir_ = makeTemporaryDirectory();
    const std::string written_ = writtenForChosenProduct();
    FakeWindowSystem window_;
    SaveCommand save_{CodeSet()};
};

}  // namespace kx7::test
