#pragma once

// A response file carried forward: read back, changed as asked, and written as generate
// would write those choices and settings, with every setting that still applies kept as
// written and the administrator's own comment lines before the lines they stood before.
// Bytes in, bytes out; what cannot be carried is said, one sentence each, and nothing else
// is written. No I/O.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "response/code_set.h"
#include "response/response_document.h"
#include "response/response_settings.h"

namespace kx7 {

// What to change; what is not given stays as the file has it. The caller has held every
// text of it to generate's rules: the product and components are the catalogue's, the
// directory one the dialog takes, the values their rows' rules accept. What depends on the
// file is held here: a component the product does not offer, a parameter it does not take,
// a value out of the range that the MAXAGENTS in force gives.
struct UpdateRequest {
    std::optional<std::uint32_t> productRow;
    bool noComponents = false;              // the file's components are left out first
    std::vector<std::uint16_t> components;  // added, by their rows in ComponentTable
    std::optional<std::string> directory;   // as typed; empty: no FILE line
    std::optional<bool> updateConfig;
    std::optional<bool> saveBackup;
    ResponseSettings set;
    std::vector<std::uint16_t> unset;  // back to their comment lines
    // What the new product does not take, and a value the new MAXAGENTS puts out of range,
    // is dropped rather than refused.
    bool drop = false;
};

struct UpdateOutcome {
    // What cannot be carried, one sentence each; when there is any, bytes is empty.
    std::vector<std::string> refusals;
    // With drop: each setting and component dropped, one sentence each.
    std::vector<std::string> dropped;
    std::string bytes;
    // The new file sets the password, so that only its owner should read it.
    bool holdsSecret = false;

    bool ok() const { return refusals.empty(); }
};

// The file of `document`, changed as `request` asks. The document should hold nothing the
// checker calls an error but on the lines the request replaces; what is refused besides:
// a file that names no product, a component or a setting of a name the catalogue does not
// know, OVERWRITE = NO (every file is written with YES), a setting or a component that the
// product does not take, a value that the MAXAGENTS in force puts out of range.
UpdateOutcome updateResponseFile(const ResponseDocument& document, const UpdateRequest& request,
                                 std::string_view orWord, const CodeSet& codeSet);

}  // namespace kx7
