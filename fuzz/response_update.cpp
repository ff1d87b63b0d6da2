// Carrying a response file forward, over any bytes.
//
// Input: a byte that chooses the change (0 none; 1 DIAGLEVEL set to the next byte's value
// modulo 5; 2 DIAGLEVEL unset; 3 the product changed to the next byte's row modulo 7, with
// --drop), then the file's bytes to the end.
//
// Whatever the bytes, nothing crashes; a file that the checker finds no error in and that is
// carried forward with no change installs the same as before, but for the option lines it
// lacked, which are written; and carrying it forward again changes no byte.

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/parameters.h"
#include "check/response_check.h"
#include "check/response_diff.h"
#include "check/response_update.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "response/code_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const auto change = input.take<std::uint8_t>();
    const auto value = input.take<std::uint8_t>();
    const std::string file = input.rest();
    const kx7::CodeSet codeSet;

    const std::uint16_t diagLevel = kx7::matchName("DIAGLEVEL").index;
    kx7::UpdateRequest request;
    switch (change % 4) {
        case 1:
            request.set.set(diagLevel, std::to_string(value % 5));
            break;
        case 2:
            request.unset = {diagLevel};
            break;
        case 3:
            request.productRow = value % 7;
            request.drop = true;
            break;
        default:
            break;
    }
    const kx7::ResponseDocument document = kx7::readResponseDocument(file);
    const kx7::UpdateOutcome outcome = kx7::updateResponseFile(document, request, "or", codeSet);
    if (!outcome.ok()) {
        KX7_FUZZ_CHECK(outcome.bytes.empty());
        return 0;
    }
    // Carried forward again with the same change, the file stays as it is.
    const kx7::UpdateOutcome again =
        kx7::updateResponseFile(kx7::readResponseDocument(outcome.bytes), request, "or", codeSet);
    KX7_FUZZ_CHECK(again.ok() && again.bytes == outcome.bytes);

    bool clean = true;
    for (const kx7::Finding& finding : kx7::checkResponseFile(file, codeSet, "fuzz", {})) {
        clean = clean && finding.severity != kx7::Severity::Error;
    }
    if (!clean || change % 4 != 0) {
        return 0;
    }
    for (const kx7::Difference& difference :
         kx7::compareResponseFiles(document, kx7::readResponseDocument(outcome.bytes))) {
        KX7_FUZZ_CHECK(difference.kind == kx7::ChangeKind::Added &&
                       (difference.name == "OVERWRITE" || difference.name == "CFGUPDATE" ||
                        difference.name == "SAVEBACKUP"));
    }
    return 0;
}
