// The settings that generate is given: how they are read, found and merged, and that every
// file it writes with them passes check without a finding.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "check/response_check.h"
#include "response/response_document.h"
#include "text/ascii_text.h"
#include "tool/batch_plan.h"
#include "tool/catalogue_names.h"
#include "tool/generate_request.h"
#include "tool/setting_request.h"

namespace kx7 {
namespace {

// Returns the row index from matchName, used where expected rows are compared.
std::uint16_t rowOf(const char* name) {
    return matchName(name).index;
}

// Each problem becomes "place: message", or the message alone when it has no place, so whole
// problem lists compare in order.
std::vector<std::string> messagesOf(const std::vector<RequestProblem>& problems) {
    std::vector<std::string> out;
    for (const RequestProblem& problem : problems) {
        out.push_back((problem.place.empty() ? "" : problem.place + ": ") + problem.message);
    }
    return out;
}

// The split is at the first "=", so "-a=b" stays the value. --set trims blanks around name and
// value, but the --set-from-file value " my pw" keeps its leading blank. A refusal quotes a --set
// argument without "=" as given for DIAGLEVEL, and as (hidden) for the VEXO_PASSWORD one and for
// every other origin. The advice ends in VALUE, VARIABLE or PATH according to the origin.
TEST(SplitSetting, NameAndValueAtTheFirstEquals) {
    struct Row {
        const char* argument;
        SettingOrigin origin;
        std::string name;   // empty: refused with problem
        std::string value;  // or the problem
    };
    // clang-format off
    const Row rows[] = {
        {"DIAGLEVEL=3",            SettingOrigin::Set,         "DIAGLEVEL",     "3"},
        {" diaglevel = 3 ",        SettingOrigin::Set,         "diaglevel",     "3"},
        {"KX7OPTIONS=-a=b",        SettingOrigin::Set,         "KX7OPTIONS",    "-a=b"},
        {"DIAGPATH=",              SettingOrigin::Set,         "DIAGPATH",      ""},
        {"VEXO_PASSWORD= my pw",   SettingOrigin::SetFromFile, "VEXO_PASSWORD", " my pw"},
        {"VEXO_PASSWORD=PW",       SettingOrigin::SetFromEnv,  "VEXO_PASSWORD", "PW"},
        {"DIAGLEVEL",              SettingOrigin::Set,         "",              "--set: 'DIAGLEVEL' has no \"=\"; give NAME=VALUE"},
        {"VEXO_PASSWORD:hunter2",  SettingOrigin::Set,         "",              "--set: (hidden) has no \"=\"; give NAME=VALUE"},
        {" =3",                    SettingOrigin::Set,         "",              "--set: an argument has no name before its \"=\"; give NAME=VALUE"},
        {"VEXO_PASSWORD",          SettingOrigin::SetFromEnv,  "",              "--set-from-env: (hidden) has no \"=\"; give NAME=VARIABLE"},
        {"=pw.txt",                SettingOrigin::SetFromFile, "",              "--set-from-file: an argument has no name before its \"=\"; give NAME=PATH"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        std::vector<RequestProblem> problems;
        const auto text = splitSetting(row.argument, row.origin, problems);
        // An empty expected name marks a refused argument, which should give no text and exactly
        // the one problem.
        if (row.name.empty()) {
            EXPECT_FALSE(text);
            EXPECT_EQ(messagesOf(problems), std::vector<std::string>{row.value});
        } else {
            ASSERT_TRUE(text);
            EXPECT_TRUE(problems.empty());
            EXPECT_EQ(text->name, row.name);
            EXPECT_EQ(text->value, row.value);
            // Every origin but plain --set marks the setting hidden.
            EXPECT_EQ(text->hidden, row.origin != SettingOrigin::Set);
        }
    }
}

// A fragment cut from an edited response file serves: its comments and the parameters'
// comment lines are passed over; everything else that is not a setting is a problem at its
// line.
TEST(ReadValuesFile, SettingsOfAFragmentOfAResponseFile) {
    std::vector<RequestProblem> problems;
    const std::vector<SettingText> texts = readValuesFile(
        "* ++HubProd++\r\n"                   // 1: a header
        "\r\n"                                // 2
        "*DIAGLEVEL         = 0 - 4\r\n"      // 3: a parameter's comment line
        "DIAGPATH          = C:\\LOGS  \r\n"  // 4
        "  * our own note\n"                  // 5
        "dir_cache=yes\n"                     // 6
        "FILE = C:\\X\n"                      // 7: a keyword line, found as such later
        "VEXO_PASSWORD: hunter2\n"            // 8: never quoted
        "just words\n"                        // 9
        "KX7BQTIMERF = 5",                    // 10: an alias, no line end
        "values.rsp", problems);
    EXPECT_EQ(
        messagesOf(problems),
        (std::vector<std::string>{
            "values.rsp:8: (hidden) is neither a comment (* ...) nor a setting (NAME = value)",
            "values.rsp:9: 'just words' is neither a comment (* ...) nor a setting (NAME = "
            "value)"}));
    ASSERT_EQ(texts.size(), 4u);
    // Checks one read setting, including that each came with the Values origin.
    const auto expect = [&](std::size_t i, const char* name, const char* value, const char* place) {
        EXPECT_EQ(texts[i].name, name);
        EXPECT_EQ(texts[i].value, value);
        EXPECT_EQ(texts[i].place, place);
        EXPECT_EQ(texts[i].origin, SettingOrigin::Values);
    };
    expect(0, "DIAGPATH", "C:\\LOGS", "values.rsp:4");
    expect(1, "dir_cache", "yes", "values.rsp:6");
    expect(2, "FILE", "C:\\X", "values.rsp:7");
    expect(3, "KX7BQTIMERF", "5", "values.rsp:10");

    problems.clear();
    // The length argument keeps the NUL bytes. Text with a NUL after every letter gives no
    // settings and a single problem for the file, not one per line.
    EXPECT_TRUE(readValuesFile(std::string("D\0I\0A\0G\0", 8), "wide.rsp", problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].place, "wide.rsp:1");
}

// Names in any letter case and by their alias; of one parameter the later origin counts, and
// one origin gives it once.
TEST(FindSettings, NamesFoundAndOriginsMerged) {
    // "diaglevel" from the values file and "DIAGLEVEL" from --set differ only in case and raise no
    // problem. KX7BQTIMERF from --set-from-env and KX7BQTIME from --set do raise one.
    const std::vector<SettingText> texts{
        {"diaglevel", "1", SettingOrigin::Values, "v.rsp:1", false},
        {"DIAGPATH", "C:\\A", SettingOrigin::Values, "v.rsp:2", false},
        {"DIAGLEVEL", "2", SettingOrigin::Set, "", false},
        {"KX7BQTIMERF", "5", SettingOrigin::SetFromEnv, "", true},
        {"Diagpath", "C:\\B", SettingOrigin::Values, "v.rsp:7", false},
        {"KX7BQTIME", "6", SettingOrigin::Set, "", false},
        {"DIAGLEVL", "3", SettingOrigin::Set, "", false},
        {"COMP", "x", SettingOrigin::Values, "v.rsp:9", false},
        {"VEXO_PASSWORD", "pw", SettingOrigin::Set, "", false},
        {"NOTHINGLIKEIT", "x", SettingOrigin::Set, "", false},
    };
    std::vector<RequestProblem> problems;
    const std::vector<FoundSetting> found = findSettings(texts, problems);
    // Problems follow the order of the texts that caused them. A duplicate is reported at its
    // second place, naming the first. Only a near miss gets a suggestion.
    EXPECT_EQ(
        messagesOf(problems),
        (std::vector<std::string>{
            "v.rsp:7: DIAGPATH is set twice (first at v.rsp:2); set it once",
            "--set: KX7BQTIME is set twice (--set-from-env and --set); set it once",
            "--set: unknown parameter 'DIAGLEVL'; did you mean DIAGLEVEL?",
            "v.rsp:9: COMP is a keyword line, not a parameter: generate writes it from the "
            "product, the components, the directory and the two options",
            "--set: unknown parameter 'NOTHINGLIKEIT'; kx7resp-tool list parameters shows them"}));
    // Four parameters are found, and not in input order: the password, given ninth, comes first.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].row, rowOf("VEXO_PASSWORD"));
    // It came from --set with hidden false and is hidden all the same.
    EXPECT_TRUE(found[0].hidden) << "the password is never shown";
    EXPECT_EQ(found[1].row, rowOf("DIAGLEVEL"));
    EXPECT_EQ(found[1].value, "2") << "--set over the values file";
    EXPECT_EQ(found[2].row, rowOf("DIAGPATH"));
    // Of the two DIAGPATH lines in the values file, the first one's value is kept.
    EXPECT_EQ(found[2].value, "C:\\A");
    EXPECT_EQ(found[3].row, rowOf("KX7BQTIME"));
    EXPECT_TRUE(found[3].hidden) << "from the environment";
}

// What a batch shares, and what each row adds: the cells override the shared settings for
// their row, a shared setting the row's product does not take is left out of its file, and
// a value is checked against the MAXAGENTS that the row's file will have.
TEST(PlanBatch, SettingsSharedAndPerRow) {
    // DIAGLEVEL comes both from the values file and from --set. The --set value 2 is the one rows
    // inherit.
    const std::vector<SettingText> shared{
        {"DIAGLEVEL", "1", SettingOrigin::Values, "v.rsp:1", false},
        {"DIAGLEVEL", "2", SettingOrigin::Set, "", false},
        {"KEEPDARI", "yes", SettingOrigin::Set, "", false},
        {"MAXCAGENTS", "300", SettingOrigin::Set, "", false},
    };
    const BatchPlan plan = planBatch(
        "file,product,DiagLevel,MAXAGENTS,VEXO_PASSWORD\n"  // 1
        "hub.rsp,hubprod,,400,\" s3cret \"\n"               // 2
        "kit.rsp,kitprod,4,,\n"                             // 3
        "low.rsp,hubprod,,200,\n"                           // 4: MAXCAGENTS over it
        "bad.rsp,hubprod,9,,\n",                            // 5
        shared, CodeSet());
    EXPECT_TRUE(plan.settingProblems.empty());
    // The second form prints the actual messages when the first check fails.
    EXPECT_EQ(messagesOf(plan.settingProblems), std::vector<std::string>{});
    ASSERT_EQ(plan.problems.size(), 2u);
    EXPECT_EQ(plan.problems[0].line, 4u);
    EXPECT_EQ(plan.problems[0].message,
              "MAXCAGENTS = 300 is not -1 or 1 - 200 (MAXAGENTS = 200 in this row); MAXCAGENTS is "
              "set with --set");
    EXPECT_EQ(plan.problems[1].line, 5u);
    EXPECT_EQ(plan.problems[1].message, "DIAGLEVEL = 9 is not 0 - 4");
    ASSERT_EQ(plan.entries.size(), 2u);

    ResponseSettings hub;
    plan.settingsOf(plan.entries[0], hub);
    // Hub's empty DIAGLEVEL cell leaves the shared 2, "yes" is written as "YES", and the row's
    // MAXAGENTS sits among the shared values.
    EXPECT_EQ(hub.values, (std::vector<ParameterSetting>{{rowOf("VEXO_PASSWORD"), "s3cret"},
                                                         {rowOf("DIAGLEVEL"), "2"},
                                                         {rowOf("KEEPDARI"), "YES"},
                                                         {rowOf("MAXAGENTS"), "400"},
                                                         {rowOf("MAXCAGENTS"), "300"}}));
    // A row that sets the password is marked secret.
    EXPECT_TRUE(plan.entries[0].secret);
    ResponseSettings kit;
    plan.settingsOf(plan.entries[1], kit);
    EXPECT_EQ(*kit.find(rowOf("DIAGLEVEL")), "4") << "the cell over --set";
    EXPECT_FALSE(plan.entries[1].secret);
    const std::string kitFile =
        composeResponseFile(plan.choicesOf(plan.entries[1]), kit, "or", CodeSet());
    // KEEPDARI applies only to ++HubProd++, so the kit row's file leaves it out even though --set
    // gave it.
    EXPECT_EQ(kitFile.find("KEEPDARI"), std::string::npos) << "not a parameter of ++KitProd++";
    // The name is padded to 18 characters before "= ", and lines end in CRLF.
    EXPECT_NE(kitFile.find("\r\nDIAGLEVEL         = 4\r\n"), std::string::npos);

    // A shared setting that no row's product takes, and columns that are no parameter.
    const BatchPlan none = planBatch("file,product\nkit.rsp,kitprod\n", shared, CodeSet());
    EXPECT_EQ(messagesOf(none.settingProblems),
              (std::vector<std::string>{
                  "--set: KEEPDARI applies to none of the batch's products; it applies to "
                  "++HubProd++",
                  "--set: MAXCAGENTS applies to none of the batch's products; it applies to "
                  "++HubProd++, ++LoneProd++, ++GateLoneProd++, ++GateFleetProd++"}));
    // A header alone is enough for column problems. A near miss gets a suggestion, a keyword line
    // is refused, and "diaglevel" and "DIAGLEVEL" are one column named twice, reported under the
    // later spelling.
    const BatchPlan columns =
        planBatch("file,product,DIAGLVL,COMP,diaglevel,DIAGLEVEL\n", {}, CodeSet());
    ASSERT_EQ(columns.problems.size(), 3u);
    EXPECT_EQ(columns.problems[0].message,
              "unknown column 'DIAGLVL'; the columns are file, product, components, directory, "
              "update_config, backup and the parameters' names; did you mean DIAGLEVEL?");
    EXPECT_EQ(columns.problems[1].message,
              "column 'COMP' names a keyword line, which the batch writes from a row's choices; "
              "the columns are file, product, components, directory, update_config, backup and "
              "the parameters' names");
    EXPECT_EQ(columns.problems[2].message,
              "column DIAGLEVEL is named twice; name each column once");
}

// Random valid settings: a value drawn from each row's rule, at and inside its bounds, in any
// letter case where the rule is words.
class ValueMaker {
  public:
    // Every draw comes from the test's one generator, so a fixed seed repeats every value; the
    // generator must outlive the maker.
    explicit ValueMaker(std::mt19937& random) : random_(random) {}

    // maxAgents, when given, stands in for MAXAGENTS in range bounds that refer to it; without it,
    // row.maximum takes its place.
    std::string valueFor(const ParameterEntry& row, std::optional<double> maxAgents) {
        const ValueRule& rule = valueRuleFor(row);
        // row.maximum gives the length limit only between 1 and 1e9. A maximum of 8 allows 8
        // characters, while 0 or 1e9 gives 0.
        const std::size_t length =
            row.maximum >= 1 && row.maximum < 1e9 ? static_cast<std::size_t>(row.maximum) : 0;
        switch (rule.kind) {
            case RuleKind::WholeNumber:
            case RuleKind::Number:
                return number(row, rule, maxAgents);
            case RuleKind::Length:
                return text(pick(1, length));
            case RuleKind::Word:
                return mixedCase(rule.words()[pick(0, rule.words().size() - 1)]);
            // The list has 1 to 3 words joined by "," or ", ", and a word that would push it past
            // length is dropped. With length 10, "AB" plus ", CDEFGH" makes exactly 10 and is
            // kept, while a further ",X" would make 12 and is skipped. If nothing fits, a fixed
            // word is returned instead of an empty list.
            case RuleKind::WordList: {
                std::string list;
                for (std::size_t n = pick(1, 3); n > 0; --n) {
                    const std::string word =
                        mixedCase(rule.words()[pick(0, rule.words().size() - 1)]);
                    const std::string joined =
                        list.empty() ? word : list + (pick(0, 1) ? ", " : ",") + word;
                    if (joined.size() <= length) {
                        list = joined;
                    }
                }
                return list.empty() ? "APPC" : list;
            }
            case RuleKind::Hexadecimal: {
                std::string digits;
                for (std::size_t i = 0; i < length; ++i) {
                    // Indexes 0 to 21 cover all 22 digits of both cases, never the terminating
                    // NUL.
                    digits += "0123456789abcdefABCDEF"[pick(0, 21)];
                }
                return digits;
            }
            case RuleKind::NumberList: {
                // Only the first range is used. Each of 1 to 4 items is low, high or their
                // midpoint, joined without blanks; a range of 1 to 9 draws from 1, 9 and 5.
                const RuleRange& range = rule.ranges()[0];
                const auto low = static_cast<long>(argumentValue(range.low, row, 0));
                const auto high = static_cast<long>(argumentValue(range.high, row, 0));
                std::string list;
                for (std::size_t n = pick(1, 4); n > 0; --n) {
                    const long item = std::array{low, high, low + (high - low) / 2}[pick(0, 2)];
                    list += (list.empty() ? "" : ",") + std::to_string(item);
                }
                return list;
            }
            case RuleKind::None:
                break;
        }
        return {};
    }

    // Both ends are inclusive, so pick(0, 1) is a coin toss. It is public because the test draws
    // its own choices with it.
    std::size_t pick(std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random_);
    }

  private:
    std::string number(const ParameterEntry& row, const ValueRule& rule,
                       std::optional<double> maxAgents) {
        // A rule with several ranges gets one of them at random.
        const RuleRange& range = rule.ranges()[pick(0, rule.ranges().size() - 1)];
        const double low = argumentValue(range.low, row, maxAgents.value_or(row.maximum));
        double high = argumentValue(range.high, row, maxAgents.value_or(row.maximum));
        // For example, a low of 1 with an endless high is cut to 1000001.
        high = std::min(high, low + 1e6);  // a ">=" row has no end
        if (rule.kind == RuleKind::Number) {
            // The value is one of the two bounds or their midpoint, written with %g, so 1 and 4
            // give "2.5".
            const double value = std::array{low, high, (low + high) / 2}[pick(0, 2)];
            char text[32];
            std::snprintf(text, sizeof text, "%g", value);
            return text;
        }
        // The bounds are truncated to whole numbers. The result is then low, high or a random
        // whole number between them, each with chance one third.
        const auto from = static_cast<long long>(low);
        const auto to = static_cast<long long>(high);
        const long long inside = std::uniform_int_distribution<long long>(from, to)(random_);
        return std::to_string(std::array{from, to, inside}[pick(0, 2)]);
    }

    std::string text(std::size_t length) {
        // Printable bytes and a tab inside; never a blank at either end.
        static const std::string inner = "abcXYZ019 \t.,;:=*\"'\\/-_()[]<>%$#@!?";
        static const std::string edge = "abcXYZ019.,;=*\\/";
        std::string out;
        for (std::size_t i = 0; i < length; ++i) {
            // The first and last characters come from edge, which has no blank, tab or quote, so a
            // value keeps its ends when trimmed. A one-character text is all edge.
            const std::string& from = i == 0 || i + 1 == length ? edge : inner;
            out += from[pick(0, from.size() - 1)];
        }
        return out;
    }

    std::string mixedCase(std::string_view word) {
        std::string out(word);
        for (char& c : out) {
            // Each ASCII capital is lowered with chance one half; every other character stays as
            // it is.
            if (pick(0, 1) == 1 && c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    }

    std::mt19937& random_;
};

// Every file that generate writes, for one file and for a batch, passes check --strict with
// no finding: random products, components, directories, options and settings, given through
// the values file, --set and the batch's cells.
TEST(GeneratedFiles, PassCheckWithoutAFinding) {
    // A fixed seed makes all 300 rounds the same on each run, and the round number appears in any
    // failure.
    std::mt19937 random(19);
    ValueMaker maker(random);
    // The directories cover an empty one, blanks at both ends, separators such as ";", ",", "=",
    // "+" and brackets, and a trailing tab.
    const std::vector<std::string> directories{"C:\\PENTAK", "", "  D:\\DATA BASE  ",
                                               "Z:\\A;B,E=D+F[G]", "e:\\r\t"};
    // The last catalogue row is never drawn, since the loop below stops before it.
    constexpr std::size_t PARAMETER_ROWS = ParameterCatalogue.size() - 1;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        GenerateRequest request;
        const auto product = static_cast<std::uint32_t>(maker.pick(0, PRODUCT_COUNT - 1));
        request.product = productText(product);
        // Each offered component is taken with chance one half.
        for (const ComponentEntry* component : offeredComponents(product)) {
            if (maker.pick(0, 1) == 1) {
                request.components.push_back(componentText(*component));
            }
        }
        request.directory = directories[maker.pick(0, directories.size() - 1)];
        request.updateConfig = maker.pick(0, 1) == 1;
        request.saveBackup = maker.pick(0, 1) == 1;

        // MAXAGENTS first, so that the values it bounds are drawn below it.
        std::optional<double> maxAgents;
        std::vector<std::pair<std::uint16_t, std::string>> chosen;
        const std::uint16_t maxAgentsRow = rowOf("MAXAGENTS");
        const std::uint32_t bit = ProductTable[product].bit;
        // MAXAGENTS is drawn half the time, and only for a product that takes it. Its value is
        // parsed back so that later rows are drawn within it.
        if (appliesToProduct(ParameterCatalogue[maxAgentsRow], bit) && maker.pick(0, 1) == 1) {
            const std::string value = maker.valueFor(ParameterCatalogue[maxAgentsRow], {});
            maxAgents = std::stod(value);
            chosen.emplace_back(maxAgentsRow, value);
        }
        for (std::uint16_t row = 0; row < PARAMETER_ROWS; ++row) {
            if (row != maxAgentsRow && appliesToProduct(ParameterCatalogue[row], bit) &&
                maker.pick(0, 3) == 0) {
                chosen.emplace_back(row, maker.valueFor(ParameterCatalogue[row], maxAgents));
            }
        }
        // Through the values file or --set, names in any letter case; now and then the values
        // file sets a parameter that --set sets again.
        std::string valuesFile = "* shared settings\r\n";
        for (const auto& [row, value] : chosen) {
            std::string name = ParameterCatalogue[row].name;
            if (maker.pick(0, 1) == 1) {
                std::transform(name.begin(), name.end(), name.begin(), lowerCase);
            }
            // For how == 0 the value goes to the values file only, and for 1 to --set only. For 2
            // the values file writes "0" and --set gives the real value, so --set has to win.
            const std::size_t how = maker.pick(0, 2);
            if (how != 1) {
                valuesFile += name + " = " + (how == 2 ? std::string("0") : value) + "\r\n";
            }
            if (how != 0) {
                request.settings.push_back({name, value, SettingOrigin::Set, "", false});
            }
        }
        std::vector<RequestProblem> problems;
        // The values file's settings are added after the --set ones, so the --set value winning
        // for how == 2 shows that origin, not order, decides.
        for (SettingText& text : readValuesFile(valuesFile, "v.rsp", problems)) {
            request.settings.push_back(std::move(text));
        }
        // Every line written is "name = value" or the comment header, so reading must raise
        // nothing.
        ASSERT_TRUE(problems.empty());
        const ResolvedRequest resolved = resolveRequest(request, CodeSet());
        ASSERT_EQ(messagesOf(resolved.problems), std::vector<std::string>{}) << valuesFile;
        const std::string file =
            composeResponseFile(resolved.choices, resolved.settings, "or", CodeSet());
        // The file, checked with mode 0600, must give no finding at all.
        EXPECT_EQ(checkResponseFile(file, CodeSet(), "one.rsp", 0600), std::vector<Finding>{})
            << file;
        for (const auto& [row, value] : chosen) {
            const std::string line = std::string(ParameterCatalogue[row].name) + " = ";
            // Each chosen value must appear as valueAsDescribed renders it. The message names the
            // parameter, the value as drawn and the file.
            EXPECT_NE(file.find(valueAsDescribed(ParameterCatalogue[row], value)),
                      std::string::npos)
                << line << value;
        }

        // The same settings as a batch row's cells, quoted as CSV quotes them.
        std::string header = "file,product,components,directory,update_config,backup";
        std::string cells;
        for (const auto& [row, value] : chosen) {
            header += std::string(",") + ParameterCatalogue[row].name;
            std::string quoted = value;
            for (std::size_t at = quoted.find('"'); at != std::string::npos;
                 at = quoted.find('"', at + 2)) {
                quoted.insert(at, 1, '"');
            }
            cells += ",\"" + quoted + "\"";
        }
        std::string components;
        for (const std::string& component : request.components) {
            // Components are joined by ";" with a trailing one, and the cell is empty when none
            // were chosen.
            components += component + ";";
        }
        const std::string csv = header + "\r\nrow.rsp," + productText(product) + "," + components +
                                ",\"" + request.directory + "\"," +
                                (request.updateConfig ? "yes" : "no") + "," +
                                (request.saveBackup ? "yes" : "no") + cells + "\r\n";
        // No shared settings are given, so every value reaches the row through its cells.
        const BatchPlan plan = planBatch(csv, {}, CodeSet());
        ASSERT_TRUE(plan.ok()) << (plan.problems.empty() ? "" : plan.problems[0].message) << csv;
        ASSERT_EQ(plan.entries.size(), 1u);
        ResponseSettings settings;
        plan.settingsOf(plan.entries[0], settings);
        const std::string row =
            composeResponseFile(plan.choicesOf(plan.entries[0]), settings, "or", CodeSet());
        EXPECT_EQ(checkResponseFile(row, CodeSet(), "row.rsp", 0600), std::vector<Finding>{});
        // The batch row must write a file identical byte for byte to the one written from the
        // single-file request.
        EXPECT_EQ(row, file) << "a row writes what the options write";
    }
}

}  // namespace
}  // namespace kx7
