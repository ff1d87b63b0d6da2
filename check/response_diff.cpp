/*
 * Compares two response documents by reducing each to an ordered map from a place (group, table
 * row, name) to the values set there, then walking both maps in step. entriesOf gathers, for each
 * place, the values as written and their keys as the value rule reads them. compareResponseFiles
 * reports a place found on one side only as Added or Removed, and a place on both as Changed only
 * when the key lists differ. differenceLine turns each difference into text and withholds any
 * value flagged secret.
 */
#include "check/response_diff.h"

#include <map>
#include <string_view>
#include <tuple>

#include "catalogue/parameters.h"
#include "catalogue/value_check.h"
#include "check/response_check.h"
#include "response/response_contents.h"
#include "text/ascii_text.h"

namespace kx7 {
namespace {

// Where a name stands among the differences: its group, then its row in the group's table,
// then, for names of no table, the name.
enum class Group : std::uint8_t { Product, File, Component, Option, Setting, Unknown };
using Place = std::tuple<Group, std::size_t, std::string>;

// The values of one place in file order: written and keys grow together, one element per line, so
// they match by index. secret stays set once any line of the place may set the password.
struct Entry {
    std::string name;
    std::vector<std::string_view> written;
    std::vector<std::string> keys;  // what each value means, as its rule reads it
    bool secret = false;
};

std::string upperCased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = upperCase(c);
    }
    return out;
}

// Row for a component with no catalogue row: these sort after known rows in Group::Component and
// are told apart by their upper-cased text in the third element.
constexpr std::size_t UNKNOWN_ROW = 0xFFFF;

// Every name the file gives a value, with its values.
std::map<Place, Entry> entriesOf(const ResponseDocument& document) {
    const ResponseContents contents = readResponseContents(document);
    std::map<Place, Entry> entries;
    const auto add = [&](Place place, std::string_view name, std::string_view value,
                         std::string key, bool secret) {
        // The first use creates the entry and later lines at the same place append to it; name is
        // written again with the same text each time.
        Entry& entry = entries[std::move(place)];
        entry.name = name;
        entry.written.push_back(value);
        entry.keys.push_back(std::move(key));
        entry.secret = entry.secret || secret;
    };
    const std::string_view comp = keywordRow(Keyword::Comp).name;
    if (contents.productLine) {
        // The key is the product's row number as text, so two spellings of one product compare
        // equal.
        add({Group::Product, 0, {}}, comp, contents.productLine->value,
            std::to_string(*contents.productRow), false);
    }
    for (const ResponseContents::Component& component : contents.components) {
        const std::string key = upperCased(component.line.value);
        // A set: a component listed twice is there once.
        Place place{Group::Component, component.row.value_or(UNKNOWN_ROW),
                    component.row ? std::string() : key};
        if (entries.find(place) == entries.end()) {
            add(std::move(place), comp, component.line.value, key, false);
        }
    }
    for (std::size_t k = 0; k < KEYWORDS.size(); ++k) {
        const bool file = KEYWORDS[k].keyword == Keyword::File;
        for (const ContentsLine& line : contents.keywords[k]) {
            // Only the directory's key keeps its letter case; other keyword values are
            // upper-cased. Group::File sorts before Component, which puts the directory ahead of
            // the components whatever k is.
            add({file ? Group::File : Group::Option, k, {}}, KEYWORDS[k].name, line.value,
                file ? std::string(line.value) : upperCased(line.value), false);
        }
    }
    for (const ContentsLine& line : contents.settings) {
        // The whole line is tested, so a slip of the secret name still hides its value.
        const bool secret = maySetSecret(document.text(document.lines[line.line].text));
        if (line.match.kind == NameKind::Parameter || line.match.kind == NameKind::Alias) {
            const ParameterEntry& row = ParameterCatalogue[line.match.index];
            // An alias and its parameter share the catalogue index, so they meet at one place and
            // show the catalogue's spelling.
            add({Group::Setting, line.match.index, {}}, row.name, line.value,
                valueKey(row, line.value), secret);
        } else {
            const std::string name = upperCased(line.name);
            // Unknown names are compared by their values as written.
            add({Group::Unknown, 0, name}, name, line.value, std::string(line.value), secret);
        }
    }
    return entries;
}

std::string joinedValues(const std::vector<std::string_view>& values) {
    std::string out;
    for (std::string_view value : values) {
        if (!out.empty()) {
            out.append("; ");
        }
        out.append(value);
    }
    return out;
}

std::string shown(std::string_view value) {
    // An empty value is shown as "" so the line does not end bare.
    return value.empty() ? std::string("\"\"") : escaped(value);
}

}  // namespace

std::vector<Difference> compareResponseFiles(const ResponseDocument& before,
                                             const ResponseDocument& after) {
    const std::map<Place, Entry> old = entriesOf(before);
    const std::map<Place, Entry> now = entriesOf(after);
    std::vector<Difference> differences;
    auto a = old.begin();
    auto b = now.begin();
    while (a != old.end() || b != now.end()) {
        // Both maps are ordered by Place, so the smaller key exists on one side only: old
        // {DIAGLEVEL}, new {DIAGLEVEL, DIAGPATH} yields Added for DIAGPATH.
        if (b == now.end() || (a != old.end() && a->first < b->first)) {
            differences.push_back({ChangeKind::Removed,
                                   a->second.name,
                                   joinedValues(a->second.written),
                                   {},
                                   a->second.secret});
            ++a;
        } else if (a == old.end() || b->first < a->first) {
            differences.push_back({ChangeKind::Added,
                                   b->second.name,
                                   {},
                                   joinedValues(b->second.written),
                                   b->second.secret});
            ++b;
        } else {
            // Keys are compared as whole lists in order, so values equal under their rule give
            // nothing, but a name set twice with its values swapped counts as Changed.
            if (a->second.keys != b->second.keys) {
                differences.push_back(
                    {ChangeKind::Changed, b->second.name, joinedValues(a->second.written),
                     joinedValues(b->second.written), a->second.secret || b->second.secret});
            }
            ++a;
            ++b;
        }
    }
    return differences;
}

std::string differenceLine(const Difference& difference) {
    const std::string& name = difference.name;
    switch (difference.kind) {
        case ChangeKind::Changed:
            return difference.secret
                       ? name + ": changed"
                       : name + ": " + shown(difference.before) + " -> " + shown(difference.after);
        case ChangeKind::Added:
            return "+ " + name + " " + (difference.secret ? "(hidden)" : shown(difference.after));
        case ChangeKind::Removed:
            return "- " + name + " (was " +
                   (difference.secret ? "hidden" : shown(difference.before)) + ")";
    }
    // Reached only for a kind outside the enumerators.
    return {};
}

}  // namespace kx7
