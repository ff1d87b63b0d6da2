#pragma once

// The response file as bytes, composed from a plain value of the user's choices and the
// catalogue alone. No window, no message, no file: the dialog and the command-line tool both
// call this, so the two cannot write different files for the same choices.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "response/code_set.h"
#include "response/response_settings.h"

namespace kx7 {

struct ResponseChoices {
    // The product's row in ProductTable; a row outside the table reads as its closing row:
    // an empty component identifier and no parameter lines.
    std::uint32_t productRow = 0;
    std::string productText;              // as the product list shows it
    std::string directory;                // the directory text as typed; empty: no FILE line
    std::vector<std::string> components;  // the selected components' texts, in list order
    bool updateConfig = true;
    bool saveBackup = false;

    bool operator==(const ResponseChoices&) const = default;
};

// The whole file: the header, the keyword lines and one comment line for each parameter
// that applies to the product, every line ended by CR LF. A "\n" inside a text becomes
// CR LF too, as a stream in text mode would write it; nothing else is changed or checked
// (the directory rule is the caller's). orWord stands between alternatives in the
// parameters' descriptions; the directory's final character is found in the code set.
std::string composeResponseFile(const ResponseChoices& choices, std::string_view orWord,
                                const CodeSet& codeSet);

// The same file with the parameters that settings sets: each one's comment line,
// "*%-18s= " and the description, becomes "%-18s= " and the value, in its place, the name
// as the catalogue spells it; every other byte is as without settings. The value is written
// as it stands ("\n" as CR LF, as in any text); a row that does not apply to the product
// has no line to replace and is not written. Whether a value may be set is the checker's to
// say (checkSettingValue), before it is made.
std::string composeResponseFile(const ResponseChoices& choices, const ResponseSettings& settings,
                                std::string_view orWord, const CodeSet& codeSet);

// The same bytes, appended to out.
void appendResponseFile(std::string& out, const ResponseChoices& choices, std::string_view orWord,
                        const CodeSet& codeSet);
void appendResponseFile(std::string& out, const ResponseChoices& choices,
                        const ResponseSettings& settings, std::string_view orWord,
                        const CodeSet& codeSet);

// The value of the FILE line for a directory text: one final backslash dropped, then the
// leading blanks; trailing blanks stay. The final character is found in the code set, so
// the second byte of a double-byte character is never taken for it.
std::string_view directoryValue(std::string_view directory, const CodeSet& codeSet);

}  // namespace kx7
