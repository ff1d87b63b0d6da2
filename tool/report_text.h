#pragma once

// Texts of the check command's reports as each format must carry them: the checker's bytes
// are in the user's code set, and a report format may take only UTF-8 (JSON, SARIF), only
// URI characters (a SARIF artifact) or a workflow command's escapes.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kx7 {

bool isValidUtf8(std::string_view text);

// RFC 4648 base64, with padding.
std::string base64(std::string_view bytes);

// A text for the JSON report, never changed: a string where it is UTF-8, else
// {"bytes": "<base64 of its bytes>"}.
nlohmann::ordered_json losslessText(std::string_view text);

// text where it is UTF-8; otherwise each byte that is no part of a UTF-8 character written
// as \xNN, so that a report that must be UTF-8 still shows every byte.
std::string utf8Shown(std::string_view text);

// A path as a relative URI reference: every byte but the unreserved ones, "/" and those a
// path segment may hold percent-encoded, and a ":" in the first segment too, so that it is
// not read as a scheme.
std::string uriReference(std::string_view path);

// A workflow command's message: "%", CR and LF escaped; its properties: ":" and "," too.
std::string workflowMessage(std::string_view text);
std::string workflowProperty(std::string_view text);

}  // namespace kx7
