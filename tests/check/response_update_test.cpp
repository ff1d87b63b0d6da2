#include "check/response_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/parameters.h"
#include "check/response_diff.h"
#include "response/response_document.h"
#include "response/response_file.h"

namespace kx7 {
namespace {

std::uint16_t rowOf(std::string_view name) {
    const NameMatch match = matchName(name);
    EXPECT_EQ(match.kind, NameKind::Parameter) << name;
    return match.index;
}

UpdateOutcome updated(const std::string& bytes, const UpdateRequest& request = {}) {
    return updateResponseFile(readResponseDocument(bytes), request, "or", CodeSet());
}

std::string hub(const ResponseSettings& settings = {}) {
    return composeResponseFile({0, "++HubProd++", "C:\\PENTAK", {"++LensComp++"}, true, false},
                               settings, "or", CodeSet());
}

// text with `line` put before the first line that starts with `before`.
std::string inserted(std::string text, const std::string& before, const std::string& line) {
    const std::size_t at = text.find("\r\n" + before);
    EXPECT_NE(at, std::string::npos) << before;
    return text.insert(at + 2, line + "\r\n");
}

// The administrator's own comment lines stay before the line of the name they stood before,
// whatever it now says; those whose line is gone, and those at the end, come last in their
// order. A first line of their own stays first while the product stays, and is a note before
// the first keyword line once the product changes.
TEST(ResponseUpdate, NotesStayBeforeTheirLines) {
    std::string file = hub();
    file = inserted(file, "FILE", "* written for building 7");
    file = inserted(file, "COMP              = ++LensComp++", "* the lens for the scanners");
    file = inserted(file, "*DIAGLEVEL", "* keep this low");
    file = inserted(file, "*DIAGLEVEL", "* (really)");
    file = inserted(file, "*KEEPDARI", "* only the hub keeps it");
    file.replace(0, file.find("\r\n"), "* ++HubProd++ for the north wing");
    file += "* the end\r\n";

    // With no change the bytes stay.
    EXPECT_EQ(updated(file).bytes, file);

    UpdateRequest request;
    request.productRow = 2;  // ++KitProd++, which takes no KEEPDARI
    request.noComponents = true;
    request.components = {6};  // ++GuideComp++
    request.set.set(rowOf("DIAGLEVEL"), "3");
    request.directory = "D:\\KX7";
    const UpdateOutcome outcome = updated(file, request);
    ASSERT_TRUE(outcome.ok()) << outcome.refusals.front();
    std::string expected = composeResponseFile(
        {2, "++KitProd++", "D:\\KX7", {"++GuideComp++"}, true, false},
        [] {
            ResponseSettings settings;
            settings.set(rowOf("DIAGLEVEL"), "3");
            return settings;
        }(),
        "or", CodeSet());
    expected = inserted(expected, "FILE", "* ++HubProd++ for the north wing");
    expected = inserted(expected, "FILE", "* written for building 7");
    expected = inserted(expected, "DIAGLEVEL", "* keep this low");
    expected = inserted(expected, "DIAGLEVEL", "* (really)");
    expected += "* the lens for the scanners\r\n* only the hub keeps it\r\n* the end\r\n";
    EXPECT_EQ(outcome.bytes, expected);
}

// A setting is carried as written wherever it stood, and only what the request changes
// differs: update --set then diff shows that setting alone.
TEST(ResponseUpdate, ASettingSetIsTheOnlyDifference) {
    ResponseSettings settings;
    settings.set(rowOf("DIR_CACHE"), "YES");
    settings.set(rowOf("KX7COMM"), "TCPIP, NETBIOS");
    std::string file = hub(settings);
    // Settings written by hand: out of place, aligned otherwise, a word in other letters.
    file += "diagpath=C:\\LOGS\r\nDFT_MON_LOCK =  on\r\n";

    const auto diffAfter = [&](const UpdateRequest& request) {
        const UpdateOutcome outcome = updated(file, request);
        EXPECT_TRUE(outcome.ok());
        std::vector<std::string> lines;
        for (const Difference& difference : compareResponseFiles(
                 readResponseDocument(file), readResponseDocument(outcome.bytes))) {
            lines.push_back(differenceLine(difference));
        }
        return lines;
    };
    EXPECT_EQ(diffAfter({}), std::vector<std::string>{});
    UpdateRequest change;
    change.set.set(rowOf("DIAGPATH"), "D:\\LOGS");
    EXPECT_EQ(diffAfter(change), std::vector<std::string>{"DIAGPATH: C:\\LOGS -> D:\\LOGS"});
    UpdateRequest add;
    add.set.set(rowOf("DIAGLEVEL"), "2");
    EXPECT_EQ(diffAfter(add), std::vector<std::string>{"+ DIAGLEVEL 2"});
    UpdateRequest unset;
    unset.unset = {rowOf("DFT_MON_LOCK")};
    EXPECT_EQ(diffAfter(unset), std::vector<std::string>{"- DFT_MON_LOCK (was on)"});

    const UpdateOutcome kept = updated(file);
    EXPECT_NE(kept.bytes.find("\r\nDIAGPATH          = C:\\LOGS\r\n"), std::string::npos);
    EXPECT_NE(kept.bytes.find("\r\nDFT_MON_LOCK      = on\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kx7
