// The checker of hand-edited response files over any bytes.
//
// Input: a byte of options (1: the file has a mode; 2: that mode lets others read it; 4 and 8
// choose the code set: single-byte, a Japanese or a Chinese double-byte character set, or
// UTF-8), then the file's bytes to the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/response_check.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "response/code_set.h"

namespace {

// The length of each line, split at CR LF, LF or a lone CR as the checker reads them.
std::vector<std::size_t> lineLengths(std::string_view bytes) {
    std::vector<std::size_t> lengths;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            lengths.push_back(i - start);
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < bytes.size()) {
        lengths.push_back(bytes.size() - start);
    }
    if (lengths.empty()) {
        lengths.push_back(0);  // an empty file is one empty line to point at
    }
    return lengths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const auto options = input.take<std::uint8_t>();
    const std::string file = input.rest();

    static const kx7::CodeSet CODE_SETS[] = {kx7::CodeSet(), kx7::CodeSet::named("SHIFT_JIS"),
                                             kx7::CodeSet::named("GBK"),
                                             kx7::CodeSet::named("UTF-8")};
    const kx7::CodeSet& codeSet = CODE_SETS[(options >> 2) & 3];
    std::optional<std::uint32_t> mode;
    if (options & 1) {
        mode = (options & 2) ? 0644 : 0600;
    }

    const auto findings = kx7::checkResponseFile(file, codeSet, "fuzz.rsp", mode);
    const auto lengths = lineLengths(file);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const kx7::Finding& finding = findings[i];
        KX7_FUZZ_CHECK(finding.line >= 1 && finding.line <= lengths.size());
        KX7_FUZZ_CHECK(finding.column >= 1 && finding.column <= lengths[finding.line - 1] + 1);
        KX7_FUZZ_CHECK(finding.endColumn >= finding.column &&
                       finding.endColumn <= lengths[finding.line - 1] + 1);
        KX7_FUZZ_CHECK(static_cast<std::size_t>(finding.rule) < kx7::RULES.size());
        KX7_FUZZ_CHECK(finding.severity == kx7::ruleRow(finding.rule).severity);
        KX7_FUZZ_CHECK(!finding.message.empty());
        for (char c : finding.message) {
            KX7_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        }
        if (i > 0) {
            const kx7::Finding& before = findings[i - 1];
            KX7_FUZZ_CHECK(before.line < finding.line ||
                           (before.line == finding.line && before.column <= finding.column));
        }
    }
    return 0;
}
