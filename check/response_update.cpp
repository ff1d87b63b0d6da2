/*
 * Rebuilds a response file from an old one and an UpdateRequest. Update reads the document's
 * contents once, then carries the components, directory, options and settings, in that order, into
 * the choices and settings that a new file is composed from. Each step adds a refusal, or a
 * dropped note, for whatever cannot go along. Every step runs even after a refusal, so all
 * refusals come back together, and any refusal means no bytes. Otherwise the file is composed
 * afresh, and withNotes puts the old file's own comment lines back into it.
 */
#include "check/response_update.h"

#include <algorithm>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "catalogue/value_check.h"
#include "check/response_check.h"
#include "resources/first_state.h"
#include "response/response_contents.h"
#include "response/response_file.h"
#include "response/response_format.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Appended only to the refusals that --drop would have turned into drops.
constexpr std::string_view DROP_HINT = " (--drop drops it)";

// An alias name sets the same row as the parameter's own name.
bool isParameter(const NameMatch& match) {
    return match.kind == NameKind::Parameter || match.kind == NameKind::Alias;
}

bool isSecret(std::uint16_t row) {
    return ParameterCatalogue[row].name == SECRET_PARAMETER;
}

// "NAME = value" for messages; the password's value is never shown.
std::string settingText(std::uint16_t row, std::string_view value) {
    // E.g. a row X with an empty value gives X = "", and the secret row gives its name alone.
    std::string text = ParameterCatalogue[row].name;
    if (!isSecret(row)) {
        text.append(" = ").append(value.empty() ? "\"\"" : escaped(value));
    }
    return text;
}

// The text that, given to the composer as the directory, gives the FILE line `written`: the
// composer drops one final backslash, so one is added; nothing when the code set would take
// that backslash for the second byte of a character.
std::optional<std::string> directoryGiving(std::string_view written, const CodeSet& codeSet) {
    // E.g. written C:\dir becomes C:\dir\; the check fails when the code set reads the added
    // backslash as part of a double-byte character, because the composer would then not give back
    // written.
    std::string typed(written);
    typed.push_back('\\');
    if (directoryValue(typed, codeSet) != written) {
        return std::nullopt;
    }
    return typed;
}

// Whether a keyword's value says yes, no, or neither (in any letter case).
std::optional<bool> keywordAnswer(Keyword keyword, std::string_view value) {
    // Tries the yes word first, then the no word, comparing without regard to letter case.
    for (bool yes : {true, false}) {
        if (equalIgnoringCase(value, keywordValue(keyword, yes))) {
            return yes;
        }
    }
    return std::nullopt;
}

// The MAXAGENTS that bounds the other rows, when it is set to a value its row accepts.
std::optional<double> maxAgentsOf(const ResponseSettings& settings) {
    // The first MAXAGENTS setting decides; none is returned when there is no such setting, as well
    // as when maxAgentsValue rejects the value.
    for (const ParameterSetting& setting : settings.values) {
        if (std::string_view(ParameterCatalogue[setting.row].name) == "MAXAGENTS") {
            return maxAgentsValue(setting.value);
        }
    }
    return std::nullopt;
}

// The notes put back into the new file: each before the first line that stands for what the
// line after it stood for, the rest at the end in the order of the old file. A first line of
// the administrator's own stays the first line while the file names the same product.
std::string withNotes(const std::string& composed, const ResponseDocument& old,
                      const std::vector<Note>& notes, bool sameProduct) {
    if (notes.empty()) {
        return composed;
    }
    const ResponseDocument document = readResponseDocument(composed);
    // One flag per note, so each note is written once even when several lines share its anchor.
    std::vector<char> placed(notes.size(), 0);
    std::string out;
    out.reserve(composed.size() + notes.size() * 40);
    const auto appendNote = [&](std::size_t i) {
        // A note is the old line's text copied as it was, ended with LINE_END whatever end it had
        // before.
        std::string_view text = old.text(old.lines[notes[i].line].text);
        // The new file has no byte-order mark, before its first line or any other.
        if (notes[i].line == 0 && old.byteOrderMark) {
            text.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
        }
        out.append(text).append(LINE_END);
        placed[i] = 1;
    };
    for (std::size_t n = 0; n < document.lines.size(); ++n) {
        const DocumentLine& line = document.lines[n];
        // The old header note takes the place of the composed first line instead of going before
        // it, and it counts as placed.
        if (n == 0 && sameProduct && notes.front().header) {
            appendNote(0);
            continue;
        }
        // Every unplaced note anchored to this line goes before it, in the notes' own order.
        const Anchor anchor = anchorOf(document, line);
        if (anchor.kind != AnchorKind::None) {
            for (std::size_t i = 0; i < notes.size(); ++i) {
                if (!placed[i] && notes[i].anchor == anchor) {
                    appendNote(i);
                }
            }
        }
        // Composed lines keep the line ends that composeResponseFile gave them.
        out.append(document.text(line.text)).append(lineEndBytes(line.end));
    }
    // Notes whose anchor matched no line of the new file go at the end, in their old order.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (!placed[i]) {
            appendNote(i);
        }
    }
    return out;
}

class Update {
  public:
    Update(const ResponseDocument& document, const UpdateRequest& request, const CodeSet& codeSet)
        : document_(document),
          request_(request),
          codeSet_(codeSet),
          contents_(readResponseContents(document)) {}

    UpdateOutcome run(std::string_view orWord) {
        // Refuses only when neither the request nor the file gives a product, and the request's
        // product wins when both do; returning here skips every other check.
        if (!request_.productRow && !contents_.productRow) {
            refuse("the file names no product: its first COMP line is no product's");
            return std::move(outcome_);
        }
        // The fallback to 0 is never reached, because the check above ensures that one of the two
        // is set.
        choices_.productRow = request_.productRow.value_or(contents_.productRow.value_or(0));
        choices_.productText = productName(choices_.productRow);
        carryComponents();
        carryDirectory();
        carryOptions();
        carrySettings();
        // With any refusal nothing is written and dropped is cleared, so dropped lists only the
        // drops of an update that goes through.
        if (!outcome_.ok()) {
            outcome_.dropped.clear();
            return std::move(outcome_);
        }
        // A file with no product compares unequal, so its header note is then placed like any
        // other note.
        const bool sameProduct = choices_.productRow == contents_.productRow;
        outcome_.bytes = withNotes(composeResponseFile(choices_, settings_, orWord, codeSet_),
                                   document_, contents_.notes, sameProduct);
        return std::move(outcome_);
    }

  private:
    void refuse(std::string sentence) { outcome_.refusals.push_back(std::move(sentence)); }

    // A line the new product does not take: dropped when asked to, else refused.
    void cannotCarry(const std::string& what, const std::string& why) {
        // With drop, the line is left out and reported in dropped; without it, the update is
        // refused and the refusal carries the hint.
        if (request_.drop) {
            outcome_.dropped.push_back("dropped " + what + ": " + why);
        } else {
            refuse(what + " cannot be carried: " + why + std::string(DROP_HINT));
        }
    }

    const std::string& product() const { return choices_.productText; }

    bool offered(std::uint16_t component) const {
        // A component is offered when its bit is in the product's component mask.
        return (ComponentTable[component].bit & ProductTable[choices_.productRow].componentMask) !=
               0;
    }

    void carryComponents() {
        std::uint32_t chosen = 0;
        if (!request_.noComponents) {
            for (const ResponseContents::Component& component : contents_.components) {
                // A COMP value that matches no component is refused outright; drop does not cover
                // it.
                if (!component.row) {
                    refuse("COMP = " + escaped(component.line.value) + " is not a component");
                } else if (!offered(*component.row)) {
                    cannotCarry("COMP = " + componentName(*component.row),
                                product() + " does not offer it");
                } else {
                    chosen |= ComponentTable[*component.row].bit;
                }
            }
        }
        // A component that the request adds is never dropped: one the product lacks is refused,
        // and the refusal lists all the components the product offers.
        for (std::uint16_t component : request_.components) {
            if (offered(component)) {
                chosen |= ComponentTable[component].bit;
                continue;
            }
            std::vector<std::string> offers;
            // The table ends at the first row whose bit is 0.
            for (std::uint16_t row = 0; ComponentTable[row].bit != 0; ++row) {
                if (offered(row)) {
                    offers.push_back(componentName(row));
                }
            }
            refuse("component " + componentName(component) + " is not offered for " + product() +
                   ", which offers " + joined(offers, ", "));
        }
        // In the order of the dialog's list, which is the table's.
        for (std::uint16_t row = 0; ComponentTable[row].bit != 0; ++row) {
            if ((chosen & ComponentTable[row].bit) != 0 && offered(row)) {
                choices_.components.push_back(componentName(row));
            }
        }
    }

    void carryDirectory() {
        // A directory in the request replaces the file's FILE line; an empty one means no FILE
        // line.
        if (request_.directory) {
            choices_.directory = *request_.directory;
            return;
        }
        // Only the first FILE line is carried, taken from its raw text.
        const auto& lines = contents_.keywords[static_cast<std::size_t>(Keyword::File)];
        if (lines.empty()) {
            return;
        }
        if (const auto typed = directoryGiving(lines.front().raw, codeSet_)) {
            choices_.directory = *typed;
        } else {
            refuse("FILE = " + escaped(lines.front().raw) +
                   " cannot be carried: it ends in the first byte of a double-byte character");
        }
    }

    // A keyword's answer in the file; the dialog's first state when the file has no line.
    bool answerOf(Keyword keyword, bool initially) {
        const auto& lines = contents_.keywords[static_cast<std::size_t>(keyword)];
        if (lines.empty()) {
            return initially;
        }
        // Only the keyword's first line counts; a value that is neither answer is refused, and the
        // first state stands in so that the later steps still run.
        if (const auto answer = keywordAnswer(keyword, lines.front().value)) {
            return *answer;
        }
        refuse(std::string(keywordRow(keyword).name) + " = " + escaped(lines.front().value) +
               " is not " + std::string(keywordValue(keyword, true)) + " or " +
               std::string(keywordValue(keyword, false)));
        return initially;
    }

    void carryOptions() {
        // A missing OVERWRITE line counts as YES, and an invalid value is already refused by
        // answerOf, so only a written NO is refused here.
        if (!answerOf(Keyword::Overwrite, true)) {
            refuse(
                "OVERWRITE = NO cannot be carried: every response file is written with "
                "OVERWRITE = YES");
        }
        // value_or evaluates its argument first, so the file's lines for both keywords are
        // checked, and an invalid one is refused, even when the request overrides them.
        choices_.updateConfig = request_.updateConfig.value_or(
            answerOf(Keyword::CfgUpdate, initiallyChecked(CK_UPDATE_CONFIG)));
        choices_.saveBackup = request_.saveBackup.value_or(
            answerOf(Keyword::SaveBackup, initiallyChecked(CK_SAVE_BACKUP)));
    }

    // A row that the request sets or unsets is not carried from the file.
    bool replaced(std::uint16_t row) const {
        return std::find(request_.unset.begin(), request_.unset.end(), row) !=
                   request_.unset.end() ||
               request_.set.find(row) != nullptr;
    }

    void carrySettings() {
        const std::uint32_t bit = ProductTable[choices_.productRow].bit;
        for (const ContentsLine& line : contents_.settings) {
            if (!isParameter(line.match)) {
                // The checker has named it; a misspelt password's name is not to be shown.
                refuse("line " + std::to_string(line.line + 1) + " sets no known parameter");
                continue;
            }
            const std::uint16_t row = line.match.index;
            // Only the first line that sets a row is carried; later lines for the same row are
            // skipped.
            if (replaced(row) || settings_.find(row) != nullptr) {
                continue;
            }
            // bit is the new product's own bit, tested against the products that the parameter
            // applies to.
            if (!appliesToProduct(ParameterCatalogue[row], bit)) {
                cannotCarry(settingText(row, line.value),
                            product() + " does not take " + ParameterCatalogue[row].name);
                continue;
            }
            settings_.set(row, std::string(line.value));
        }
        // The request's settings are set after the file's, so their values stand; one that the
        // product does not take is refused even with drop.
        for (const ParameterSetting& setting : request_.set.values) {
            if (appliesToProduct(ParameterCatalogue[setting.row], bit)) {
                settings_.set(setting.row, setting.value);
            } else {
                refuse(settingText(setting.row, setting.value) + " is refused: " + product() +
                       " does not take " + ParameterCatalogue[setting.row].name);
            }
        }

        // The rows bounded by MAXAGENTS, held to the MAXAGENTS the file ends with.
        ValueContext context;
        // MAXAGENTS is read from the settings as they now stand, so a MAXAGENTS in the request
        // bounds the rows carried from the file as well.
        context.maxAgents = maxAgentsOf(settings_);
        context.countCharacters = [this](std::string_view text) {
            return codeSet_.countCharacters(text);
        };
        // The bound is shown as a whole number, cut toward zero by the cast.
        const std::string bound =
            context.maxAgents
                ? "with MAXAGENTS = " + std::to_string(static_cast<long>(*context.maxAgents))
                : "without MAXAGENTS";
        ResponseSettings kept;
        for (const ParameterSetting& setting : settings_.values) {
            const ParameterEntry& row = ParameterCatalogue[setting.row];
            if (boundedByMaxAgents(row)) {
                const auto problem = checkParameterValue(row, setting.value, context);
                if (problem && problem->severity == Severity::Error) {
                    const std::string why = bound + " it must be " + acceptedValues(row, context);
                    // A value carried from the file can be dropped; a value the request asked for
                    // is refused.
                    if (request_.set.find(setting.row) == nullptr) {
                        cannotCarry(settingText(setting.row, setting.value), why);
                    } else {
                        refuse(settingText(setting.row, setting.value) + " is refused: " + why);
                    }
                    continue;
                }
            }
            // holdsSecret is set only by settings that pass the check.
            outcome_.holdsSecret = outcome_.holdsSecret || isSecret(setting.row);
            kept.values.push_back(setting);
        }
        // kept holds the settings in their former order, without the rows that were left out.
        settings_ = std::move(kept);
    }

    const ResponseDocument& document_;
    const UpdateRequest& request_;
    const CodeSet& codeSet_;
    const ResponseContents contents_;
    ResponseChoices choices_;
    ResponseSettings settings_;
    UpdateOutcome outcome_;
};

}  // namespace

UpdateOutcome updateResponseFile(const ResponseDocument& document, const UpdateRequest& request,
                                 std::string_view orWord, const CodeSet& codeSet) {
    // Each call builds its own Update, whose state lasts for one run.
    return Update(document, request, codeSet).run(orWord);
}

}  // namespace kx7
