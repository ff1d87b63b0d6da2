// The mends of the checker's fix engine over any bytes.
//
// Input: the file's bytes, all of them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "check/response_fix.h"
#include "fuzz/fuzz_check.h"
#include "response/response_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(bytes), size);
    const kx7::ResponseDocument document = kx7::readResponseDocument(file);
    const auto fixes = kx7::findFixes(document);
    for (const kx7::Fix& fix : fixes) {
        KX7_FUZZ_CHECK(!fix.edits.empty() && !fix.title.empty());
        KX7_FUZZ_CHECK(fix.line >= 1 && fix.line <= document.lines.size());
        for (std::size_t i = 0; i < fix.edits.size(); ++i) {
            KX7_FUZZ_CHECK(fix.edits[i].range.end() <= file.size());
            KX7_FUZZ_CHECK(i == 0 || fix.edits[i - 1].range.end() <= fix.edits[i].range.offset);
        }
    }
    const std::string once = kx7::applyFixes(file, fixes);
    const kx7::ResponseDocument mended = kx7::readResponseDocument(once);
    // Nothing is left to mend, so a second mend changes nothing.
    KX7_FUZZ_CHECK(kx7::findFixes(mended).empty());
    KX7_FUZZ_CHECK(kx7::writeResponseDocument(mended) == once);
    // Formatting aligns what it aligns once.
    const std::string aligned = kx7::applyFixes(file, kx7::findAlignments(document, true));
    KX7_FUZZ_CHECK(kx7::findAlignments(kx7::readResponseDocument(aligned), true).empty());
    return 0;
}
