/*
 * Rewrites CLI11 parse errors as plainer sentences. usageMessage finds the deepest parsed command
 * with innermost, takes the words nobody parsed, and picks a sentence by error kind. Unexpected
 * words are listed in their order. A missing subcommand goes to unknownCommand, which lists the
 * command's subcommands through listed and may add a suggestion from closest. A leftover word
 * starting with - is reported as an unknown option, and anything else keeps CLI11's text.
 */
#include "tool/usage_message.h"

#include <algorithm>
#include <vector>

#include "text/ascii_text.h"

namespace kx7 {
namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Edits (insertions, removals, changes, ignoring letter case) from a to b.
std::size_t distance(std::string_view a, std::string_view b) {
    // A single row of the edit table is kept: row[j] is the distance between the first i letters
    // of a and the first j of b, and diagonal holds the previous row's value at j-1 before it is
    // overwritten; "chek" against "check" gives 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> commandsOf(const CLI::App& app) {
    std::vector<std::string> names;
    // A filter that accepts everything returns every subcommand, not only the parsed ones that the
    // no-argument call in innermost yields.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        names.push_back(command->get_name());
    }
    return names;
}

// "a, b or c" (with "and" for `last`).
std::string listed(const std::vector<std::string>& names, const char* last) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // No separator comes before the first name, `last` before the final one, and commas
        // elsewhere, so {"a","b"} gives "a or b" and a single name stands alone.
        out += i == 0 ? "" : (i + 1 == names.size() ? std::string(" ") + last + " " : ", ");
        out += names[i];
    }
    return out;
}

// "; did you mean NAME?" for the closest name when it is a slip of one or two letters.
std::string closest(std::string_view word, const std::vector<std::string>& names) {
    std::string best;
    // Starting at 3 admits only names within two edits; a later name at an equal distance replaces
    // the best only when it begins with the word.
    std::size_t bestDistance = 3;
    for (const std::string& name : names) {
        const std::size_t d = distance(word, name);
        if (d < bestDistance || (d == bestDistance && name.starts_with(word))) {
            best = name;
            bestDistance = d;
        }
    }
    return best.empty() ? std::string() : "; did you mean " + best + "?";
}

// The command that was parsed deepest, and the words that nobody took, in their order.
const CLI::App& innermost(const CLI::App& app) {
    // The loop returns on its first pass, following the first parsed subcommand down; with none
    // parsed, app itself is the answer.
    for (const CLI::App* command : app.get_subcommands()) {
        return innermost(*command);
    }
    return app;
}

std::string unknownCommand(const CLI::App& app, const std::vector<std::string>& left) {
    const std::vector<std::string> names = commandsOf(app);
    const bool top = app.get_parent() == nullptr;
    const std::string what = top ? "command" : app.get_name() + " command";
    // No leftover words means no command was given at all.
    if (left.empty()) {
        return (top ? "a command is required: " : app.get_name() + " needs one of ") +
               listed(names, "or");
    }
    if (left.front().starts_with('-')) {
        return "unknown option " + inQuotes(left.front()) + "; the " + what +
               " comes first: " + listed(names, "or");
    }
    return "unknown " + what + " " + inQuotes(left.front()) + "; the " + what + "s are " +
           listed(names, "and") + closest(left.front(), names);
}

}  // namespace

std::string usageMessage(const CLI::App& app, const CLI::ParseError& error) {
    const CLI::App& command = innermost(app);
    // Passing true also collects the words left over by parsed subcommands.
    const std::vector<std::string> left = app.remaining(true);
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        std::string words;
        for (const std::string& word : left) {
            words += (words.empty() ? "" : " ") + word;
        }
        return std::string(left.size() == 1 ? "The following argument was not expected: "
                                            : "The following arguments were not expected: ") +
               words;
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        // A command that needs a subcommand but parsed none gets the list of its subcommands.
        if (command.get_require_subcommand_min() > 0 && command.get_subcommands().empty()) {
            return unknownCommand(command, left);
        }
        // The first leftover word starting with - is taken as an option meant for this command,
        // and the sentence shows how to name such a file.
        const auto option = std::find_if(left.begin(), left.end(), [](const std::string& word) {
            return word.starts_with('-');
        });
        if (option != left.end()) {
            return "unknown option " + inQuotes(*option) + " for " + command.get_name() +
                   "; a file whose name begins with - is named as ./" + *option + ", or after --";
        }
        if (command.get_name() == "check" && left.empty()) {
            return "check needs a FILE to check (- reads standard input)";
        }
    }
    return error.what();
}

}  // namespace kx7
