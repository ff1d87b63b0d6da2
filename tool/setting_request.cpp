/*
 * Turns the settings a user gives, from a values file or the --set options, into checked values
 * for response files. splitSetting and readValuesFile make SettingText entries. findSettings
 * matches each name to a catalogue row, reports unknown names, keywords and repeats, and keeps one
 * setting per row in row order; overlaid lays one such list over another. settingsFor checks a
 * list for one product, and checkShared checks a batch's shared list once; both go through
 * valueToWrite, with the MAXAGENTS found among the settings as the bound. mergeSettings then lays
 * two checked sets together row by row, as overlaid does for found settings.
 */
#include "tool/setting_request.h"

#include <algorithm>
#include <array>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "catalogue/value_check.h"
#include "check/response_check.h"
#include "check/secret_line.h"
#include "response/response_document.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// The number of catalogue rows that parameterNames lists and that findSettings' table holds. A row
// that matchName finds for a parameter must be below it, since it indexes that table.
constexpr std::size_t PARAMETER_ROWS = ParameterCatalogue.size() - 1;

std::uint16_t rowNamed(std::string_view name) {
    return matchName(name).index;
}

// Both rows are looked up once, when the statics of this file are set up, by the same matchName
// that findSettings uses. findSettings, settingsFor, checkShared and setsSecret compare rows
// against them.
const std::uint16_t SECRET_ROW = rowNamed(SECRET_PARAMETER);
const std::uint16_t MAX_AGENTS_ROW = rowNamed("MAXAGENTS");

// The values file first, then the options alike, then a row's cells.
int precedence(SettingOrigin origin) {
    // The three option kinds share one rank, so --set and --set-from-env on one name clash rather
    // than override. Example: a values-file MAXAGENTS (0) is overridden by --set MAXAGENTS (1),
    // and both are overridden by a cell (2).
    switch (origin) {
        case SettingOrigin::Values:
            return 0;
        case SettingOrigin::Set:
        case SettingOrigin::SetFromFile:
        case SettingOrigin::SetFromEnv:
            return 1;
        case SettingOrigin::Cell:
            break;
    }
    return 2;
}

// Built on the first call and kept. It holds views of the first PARAMETER_ROWS catalogue names,
// the candidates that unknownMessage hands to closestNames.
const std::vector<std::string_view>& parameterNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
            all.emplace_back(ParameterCatalogue[i].name);
        }
        return all;
    }();
    return names;
}

// A problem at the setting's place, or on the command line after the option's name.
template <typename Setting>
void addProblem(std::vector<RequestProblem>& problems, const Setting& setting,
                std::string message) {
    // A setting from the values file or a cell has no option, so its message stands alone at its
    // place. An option's setting has an empty place, so its message gets the option's name as a
    // prefix instead, e.g. "--set: unknown parameter ...".
    const std::string_view option = optionOf(setting.origin);
    problems.push_back({setting.place, option.empty() ? std::move(message)
                                                      : std::string(option) + ": " + message});
}

std::string unknownMessage(std::string_view name) {
    // A name that maySetSecret flags is shown as HIDDEN and never quoted. When closestNames offers
    // nothing, the message points to the list command instead.
    std::string message =
        "unknown parameter " + (maySetSecret(name) ? std::string(HIDDEN) : inQuotes(name));
    const std::vector<std::string> closest = closestNames(name, parameterNames());
    return message + (closest.empty() ? "; kx7resp-tool list parameters shows them"
                                      : "; did you mean " + joined(closest, " or ") + "?");
}

std::string keywordMessage(std::string_view keyword) {
    // A keyword line reaches findSettings either from a values file, whose reader passes it on
    // like a setting, or from an option. Either way it is refused with this text.
    return std::string(keyword) +
           " is a keyword line, not a parameter: generate writes it from the product, the "
           "components, the directory and the two options";
}

// What a value bounded by MAXAGENTS was held to, for its message.
std::string maxAgentsNote(const ParameterEntry& row, const FoundSetting* maxAgents,
                          bool maxAgentsValid) {
    // Rows not bounded by MAXAGENTS get no note. Otherwise the note says which MAXAGENTS held the
    // value: none, an invalid one, or the one set (shown as HIDDEN when its setting is hidden),
    // with where it was given.
    if (!boundedByMaxAgents(row)) {
        return {};
    }
    if (maxAgents == nullptr) {
        return " (no MAXAGENTS is set, so its largest value counts)";
    }
    if (!maxAgentsValid) {
        return " (MAXAGENTS is not valid, so its largest value counts)";
    }
    const std::string value = maxAgents->hidden ? std::string(HIDDEN) : maxAgents->value;
    switch (maxAgents->origin) {
        case SettingOrigin::Values:
            return " (MAXAGENTS = " + value + " at " + maxAgents->place + ")";
        case SettingOrigin::Cell:
            return " (MAXAGENTS = " + value + " in this row)";
        case SettingOrigin::Set:
        case SettingOrigin::SetFromFile:
        case SettingOrigin::SetFromEnv:
            break;
    }
    return " (MAXAGENTS = " + value + " from " + std::string(optionOf(maxAgents->origin)) + ")";
}

// Two lists in catalogue order merged into out, row by row: over's setting of a row in place
// of base's.
template <typename Setting>
void mergeByRow(std::span<const Setting> base, std::span<const Setting> over,
                std::vector<Setting>& out) {
    // Preconditions: each list is sorted by row, with each row at most once, as findSettings
    // leaves them; out then is too. Example: base rows 1, 3, 5 and over rows 3, 4 give 1, over's
    // 3, 4, 5, because at row 3 the base entry is skipped and over's is taken.
    out.clear();
    out.reserve(base.size() + over.size());
    auto b = base.begin();
    auto o = over.begin();
    while (b != base.end() || o != over.end()) {
        // Base goes first when over is used up or base's row is lower. Otherwise over's entry is
        // taken, and base's entry of the same row, if any, is dropped.
        if (o == over.end() || (b != base.end() && b->row < o->row)) {
            out.push_back(*b++);
        } else {
            if (b != base.end() && b->row == o->row) {
                ++b;
            }
            out.push_back(*o++);
        }
    }
}

// A linear search that returns nullptr when the row is not set. The pointer points into settings
// and lives only as long as settings does.
const FoundSetting* findRow(std::span<const FoundSetting> settings, std::uint16_t row) {
    const auto at = std::find_if(settings.begin(), settings.end(),
                                 [row](const FoundSetting& s) { return s.row == row; });
    return at == settings.end() ? nullptr : &*at;
}

}  // namespace

std::string_view optionOf(SettingOrigin origin) {
    switch (origin) {
        case SettingOrigin::Set:
            return "--set";
        case SettingOrigin::SetFromFile:
            return "--set-from-file";
        case SettingOrigin::SetFromEnv:
            return "--set-from-env";
        case SettingOrigin::Values:
        case SettingOrigin::Cell:
            break;
    }
    return {};
}

std::optional<SettingText> splitSetting(std::string_view argument, SettingOrigin origin,
                                        std::vector<RequestProblem>& problems) {
    const std::string option(optionOf(origin));
    // The form named in messages follows the option, so a --set-from-file argument without "=" is
    // told to give NAME=PATH.
    const char* form = origin == SettingOrigin::SetFromFile  ? "NAME=PATH"
                       : origin == SettingOrigin::SetFromEnv ? "NAME=VARIABLE"
                                                             : "NAME=VALUE";
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) {
        // The whole argument is echoed unless maySetSecret flags it, so a password-like argument
        // missing its "=" is not printed.
        problems.push_back(
            {{},
             option + ": " + (maySetSecret(argument) ? std::string(HIDDEN) : inQuotes(argument)) +
                 " has no \"=\"; give " + form});
        return std::nullopt;
    }
    // Only the first "=" splits, so --set A=b=c gives name A and value b=c. Blanks around the name
    // are dropped for every origin, so " =x" leaves an empty name.
    const std::string_view name = trimmed(argument.substr(0, equals));
    if (name.empty()) {
        problems.push_back(
            {{}, option + ": an argument has no name before its \"=\"; give " + form});
        return std::nullopt;
    }
    std::string_view value = argument.substr(equals + 1);
    // Only --set trims its value. A path or a variable's name keeps every byte, blanks included.
    if (origin == SettingOrigin::Set) {
        value = trimmed(value);
    }
    // The place stays empty. Values given through a file or the environment are marked hidden, so
    // that no message quotes them.
    return SettingText{
        std::string(name), std::string(value), origin, {}, origin != SettingOrigin::Set};
}

std::vector<SettingText> readValuesFile(std::string_view bytes, std::string_view name,
                                        std::vector<RequestProblem>& problems) {
    std::vector<SettingText> texts;
    const ResponseDocument document = readResponseDocument(bytes);
    const std::string file(name);
    if (document.encoding != Encoding::Bytes) {
        problems.push_back({file + ":1",
                            "the file is UTF-16; save it in the code set of the response files, "
                            "for example with iconv -f UTF-16 -t UTF-8"});
        return texts;
    }
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const DocumentLine& line = document.lines[i];
        // Places count lines from 1, so the third line of values.rsp is values.rsp:3.
        const std::string place = file + ":" + std::to_string(i + 1);
        // Runs from the name's start to the end of the line's text. It is used only to quote an
        // unreadable line.
        const std::string_view rest =
            document.text({line.name.offset, line.text.end() - line.name.offset});
        switch (line.kind) {
            case LineKind::Empty:
            case LineKind::Header:
            case LineKind::Comment:
            case LineKind::ParameterComment:
                break;
            case LineKind::Keyword:
            // Keyword lines are passed on like settings, and findSettings then reports them as
            // keywords. Values-file settings start unhidden; findSettings hides the password row.
            case LineKind::Setting:
                texts.push_back({std::string(document.text(line.name)),
                                 std::string(document.text(line.value)), SettingOrigin::Values,
                                 place, false});
                break;
            case LineKind::Unreadable:
                // An unreadable line that maySetSecret flags is shown as HIDDEN; any other is
                // quoted trimmed. The loop goes on, so every such line is reported.
                problems.push_back(
                    {place, (maySetSecret(rest) ? std::string(HIDDEN) : inQuotes(trimmed(rest))) +
                                " is neither a comment (* ...) nor a setting (NAME = value)"});
                break;
        }
    }
    return texts;
}

std::vector<FoundSetting> findSettings(std::span<const SettingText> texts,
                                       std::vector<RequestProblem>& problems) {
    std::vector<FoundSetting> found;
    // Holds, for each row, the SettingText that currently holds it, or null. The pointers point
    // into texts, which outlives the loop.
    std::array<const SettingText*, PARAMETER_ROWS> given{};
    for (const SettingText& text : texts) {
        const NameMatch match = matchName(text.name);
        if (match.kind == NameKind::None) {
            addProblem(problems, text, unknownMessage(text.name));
            continue;
        }
        if (match.kind == NameKind::Keyword) {
            addProblem(problems, text, keywordMessage(canonicalName(match)));
            continue;
        }
        const std::uint16_t row = match.index;
        const std::string_view name = canonicalName(match);
        // The password row is always hidden, whatever its origin.
        FoundSetting setting{row, text.value, text.origin, text.place,
                             text.hidden || row == SECRET_ROW};
        const SettingText* first = given[row];
        // The first setting of a row is kept, so found gets exactly one entry for each row that
        // given holds.
        if (first == nullptr) {
            given[row] = &text;
            found.push_back(std::move(setting));
            continue;
        }
        // On the same rank the later setting is refused and the first is kept. Two options report
        // both option names, e.g. "--set and --set-from-env"; two values-file lines report the
        // first line's place.
        if (precedence(first->origin) == precedence(text.origin)) {
            const std::string where = text.origin == SettingOrigin::Values
                                          ? "first at " + first->place
                                          : std::string(optionOf(first->origin)) + " and " +
                                                std::string(optionOf(text.origin));
            addProblem(problems, text,
                       std::string(name) + " is set twice (" + where + "); set it once");
            continue;
        }
        // A higher rank replaces the entry in both found and given, whatever the order of texts. A
        // lower rank that comes later is dropped without a problem. The find_if always succeeds,
        // because found holds an entry for each row that given holds.
        if (precedence(text.origin) > precedence(first->origin)) {
            given[row] = &text;
            *std::find_if(found.begin(), found.end(), [row](const FoundSetting& s) {
                return s.row == row;
            }) = std::move(setting);
        }
    }
    // Rows are unique by now, so sorting by row alone gives catalogue order, which mergeByRow
    // needs.
    std::sort(found.begin(), found.end(),
              [](const FoundSetting& a, const FoundSetting& b) { return a.row < b.row; });
    return found;
}

std::vector<FoundSetting> overlaid(std::span<const FoundSetting> base,
                                   std::span<const FoundSetting> over) {
    std::vector<FoundSetting> out;
    mergeByRow(base, over, out);
    return out;
}

ResponseSettings settingsFor(std::span<const FoundSetting> settings, std::uint32_t productRow,
                             SharedSettings shared, const CodeSet& codeSet,
                             std::vector<RequestProblem>& problems) {
    ResponseSettings out;
    // The product's bit, which appliesToProduct tests against each row.
    const std::uint32_t bit = ProductTable[productRow].bit;
    const FoundSetting* maxAgents = findRow(settings, MAX_AGENTS_ROW);
    if (maxAgents != nullptr && !appliesToProduct(ParameterCatalogue[MAX_AGENTS_ROW], bit)) {
        maxAgents = nullptr;  // not written, so it bounds nothing
    }
    // When maxAgentsValue gives no number, valueToWrite gets nullopt, as it does when no MAXAGENTS
    // is set. maxAgentsNote then reports which of the two cases it was.
    const std::optional<double> maxAgentsNumber =
        maxAgents != nullptr ? maxAgentsValue(maxAgents->value) : std::nullopt;
    // In a batch, checkShared has already held the shared values to any shared MAXAGENTS. Only a
    // MAXAGENTS from the row's own cell makes bounded shared values need a second check.
    const bool rowsOwnMaxAgents = maxAgents != nullptr && maxAgents->origin == SettingOrigin::Cell;
    for (const FoundSetting& setting : settings) {
        const ParameterEntry& row = ParameterCatalogue[setting.row];
        const bool fromRow = setting.origin == SettingOrigin::Cell;
        // Cells are always checked here. Other settings are checked here only when the caller asks
        // for Check.
        const bool checkedOnce = shared == SharedSettings::CheckedOnce && !fromRow;
        if (!appliesToProduct(row, bit)) {
            // A shared setting that this row's product does not take is passed over silently. In
            // Check mode, and for a cell, it is a problem.
            if (!checkedOnce) {
                addProblem(problems, setting,
                           notForProductMessage(row, static_cast<int>(productRow)));
            }
            continue;
        }
        if (checkedOnce && !(rowsOwnMaxAgents && boundedByMaxAgents(row))) {
            continue;  // written from checkShared's values
        }
        ValueToWrite written =
            valueToWrite(row, row.name, setting.value, maxAgentsNumber, codeSet, setting.hidden);
        if (written.problem) {
            std::string message = written.problem->message +
                                  maxAgentsNote(row, maxAgents, maxAgentsNumber.has_value());
            // A shared setting's problem is reported without a place. Instead it names where the
            // setting was given, e.g. "; NAME is set with --set" or "; NAME is set at
            // values.rsp:4".
            if (checkedOnce) {
                // Shared, but wrong only beside this row's MAXAGENTS: said at the row.
                const std::string_view option = optionOf(setting.origin);
                message += std::string("; ") + row.name + " is set " +
                           (option.empty() ? "at " + setting.place : "with " + std::string(option));
                problems.push_back({{}, std::move(message)});
            } else {
                addProblem(problems, setting, std::move(message));
            }
            continue;
        }
        // Shared settings are never added here, even when checked again and passing. Only cells,
        // or every setting in Check mode, land in out.
        if (!checkedOnce) {
            out.set(setting.row, std::move(written.value));
        }
    }
    return out;
}

ResponseSettings checkShared(std::span<const FoundSetting> settings, const CodeSet& codeSet,
                             std::vector<RequestProblem>& problems) {
    ResponseSettings out;
    // No product is known here, so no row is skipped for its product. Any shared MAXAGENTS bounds
    // the other values, whatever product each row names.
    const FoundSetting* maxAgents = findRow(settings, MAX_AGENTS_ROW);
    const std::optional<double> maxAgentsNumber =
        maxAgents != nullptr ? maxAgentsValue(maxAgents->value) : std::nullopt;
    for (const FoundSetting& setting : settings) {
        const ParameterEntry& row = ParameterCatalogue[setting.row];
        ValueToWrite written =
            valueToWrite(row, row.name, setting.value, maxAgentsNumber, codeSet, setting.hidden);
        if (written.problem) {
            addProblem(problems, setting,
                       written.problem->message +
                           maxAgentsNote(row, maxAgents, maxAgentsNumber.has_value()));
        } else {
            out.set(setting.row, std::move(written.value));
        }
    }
    return out;
}

bool setsSecret(const ResponseSettings& settings, std::uint32_t productRow) {
    // True only when the password row is set and the product takes it. A password set for a
    // product without that parameter gives false.
    return settings.find(SECRET_ROW) != nullptr &&
           appliesToProduct(ParameterCatalogue[SECRET_ROW], ProductTable[productRow].bit);
}

void mergeSettings(const ResponseSettings& base, const ResponseSettings& over,
                   ResponseSettings& out) {
    // Both value lists must be in row order. Whatever out held before is cleared first.
    mergeByRow<ParameterSetting>(base.values, over.values, out.values);
}

}  // namespace kx7
