#pragma once

// The parameters that generate sets, from the texts they are given in to the values written:
// names found in the catalogue in any letter case, settings given more than once merged by
// where they come from, and every value checked by check's own rules (valueToWrite) against
// the product and the MAXAGENTS set beside it, before anything is written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "response/code_set.h"
#include "response/response_settings.h"

namespace kx7 {

// Where a setting was given. A later one overrides an earlier one, most specific last: the
// values file, then the options, then a batch row's cell.
enum class SettingOrigin : std::uint8_t { Values, Set, SetFromFile, SetFromEnv, Cell };

// A problem with what was asked, as one line: at a place in a file the user gave ("FILE:LINE"),
// or without one on the command line or, in a batch, on the row.
struct RequestProblem {
    std::string place;
    std::string message;

    bool operator==(const RequestProblem&) const = default;
};

// A setting as the user gave it.
struct SettingText {
    std::string name;
    std::string value;
    SettingOrigin origin = SettingOrigin::Set;
    std::string place;    // Values: "FILE:LINE"; empty otherwise
    bool hidden = false;  // the value comes from a file or the environment: no message shows it
};

// A setting whose name was found in the catalogue.
struct FoundSetting {
    std::uint16_t row = 0;  // in ParameterCatalogue
    std::string value;
    SettingOrigin origin = SettingOrigin::Set;
    std::string place;
    bool hidden = false;  // no message shows the value: the password's, or one given hidden
};

// The option that gives a setting of this origin ("--set"), or "" for the values file and a
// cell.
std::string_view optionOf(SettingOrigin origin);

// An option's NAME=TEXT split at its first "=", blanks around the name and, for --set, around
// the value left out, as the file's reader leaves them out; the value of --set-from-file and
// --set-from-env (a path, a variable's name) is taken as it stands. Without a name before the
// "=", or without "=", a problem that quotes nothing a password could be in.
std::optional<SettingText> splitSetting(std::string_view argument, SettingOrigin origin,
                                        std::vector<RequestProblem>& problems);

// The settings of a values file: NAME = value lines in the response file's own syntax, read
// through the response file's reader, so that lines cut from an edited response file serve;
// comments and empty lines are passed over. Every other line, and a parameter set twice, is a
// problem at "name:LINE".
std::vector<SettingText> readValuesFile(std::string_view bytes, std::string_view name,
                                        std::vector<RequestProblem>& problems);

// Each name found in the catalogue (in any letter case, an alias for its parameter): an
// unknown name, with the closest names, or a keyword is a problem; so is a parameter given
// twice by one origin (the values file, or the options together). Of settings of one
// parameter from different origins the one given last counts. In catalogue order.
std::vector<FoundSetting> findSettings(std::span<const SettingText> texts,
                                       std::vector<RequestProblem>& problems);

// The merged settings: over replaces base row by row; both in catalogue order.
std::vector<FoundSetting> overlaid(std::span<const FoundSetting> base,
                                   std::span<const FoundSetting> over);

// How settingsFor treats the settings that do not come from a batch row's cells.
enum class SharedSettings : std::uint8_t {
    Check,       // one file: every setting is checked against the product
    CheckedOnce  // a batch: checked once by checkShared; one for a parameter that the row's
                 // product does not take is passed over, and only a value bounded by a
                 // MAXAGENTS of the row's own is checked again
};

// The settings written for a product (its row in ProductTable): the values as valueToWrite
// gives them, of the rows that apply to it. A setting of a parameter the product does not
// take, and a value that check would report anything on, are problems, at the setting's place
// (the options' prefixed with the option's name).
ResponseSettings settingsFor(std::span<const FoundSetting> settings, std::uint32_t productRow,
                             SharedSettings shared, const CodeSet& codeSet,
                             std::vector<RequestProblem>& problems);

// A batch's shared settings checked once, whatever the rows' products: each value by its rule,
// bounded by the MAXAGENTS among them. The values as valueToWrite gives them.
ResponseSettings checkShared(std::span<const FoundSetting> settings, const CodeSet& codeSet,
                             std::vector<RequestProblem>& problems);

// Whether the settings set the password for a product that takes it: its file is then made
// for its owner alone.
bool setsSecret(const ResponseSettings& settings, std::uint32_t productRow);

// The settings written for a product: base overlaid by over, into out.
void mergeSettings(const ResponseSettings& base, const ResponseSettings& over,
                   ResponseSettings& out);

}  // namespace kx7
