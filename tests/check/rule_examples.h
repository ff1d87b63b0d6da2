#pragma once

// The files in which each rule's example line stands where its row says, for the tests that
// hold the examples to their codes and for reports over many kinds of finding.

#include <cstdint>
#include <optional>
#include <string>

#include "check/rules.h"

namespace kx7 {

// What the dialog writes for ++HubProd++ with ++LensComp++, its first state otherwise.
std::string dialogFile();

struct ExampleFile {
    std::string bytes;
    std::optional<std::uint32_t> mode;  // 0600 unless the place asks for another
};

ExampleFile exampleFile(const RuleRow& row);

}  // namespace kx7
