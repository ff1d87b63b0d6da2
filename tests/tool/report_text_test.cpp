/*
 * Checks the report text helpers against tables of input and expected output. Workflow-command
 * escaping is tested for messages and for properties. Paths are turned into relative URI
 * references. Byte strings are judged as UTF-8 and shown with bad bytes as \xHH, and base64
 * encoding is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "tool/report_text.h"

namespace kx7 {
namespace {

// A workflow command ends at its line end, and its properties at "," and "::"; "%" starts an
// escape in both.
TEST(ReportText, WorkflowCommandEscapes) {
    struct Row {
        std::string text, message, property;
    };
    // "%" becomes "%25" and CR and LF become %0D and %0A in both forms. Only properties also
    // escape "," and ":", and bytes above 0x7F pass through unchanged.
    const Row rows[] = {
        {"plain.rsp", "plain.rsp", "plain.rsp"},
        {"100%", "100%25", "100%25"},
        {"%25", "%2525", "%2525"},
        {"a\r\nb\rc\nd", "a%0D%0Ab%0Dc%0Ad", "a%0D%0Ab%0Dc%0Ad"},
        {"a,b:c.rsp", "a,b:c.rsp", "a%2Cb%3Ac.rsp"},
        {"::error::x", "::error::x", "%3A%3Aerror%3A%3Ax"},
        {"h\xC3\xA9 t\xC3\xAAte", "h\xC3\xA9 t\xC3\xAAte", "h\xC3\xA9 t\xC3\xAAte"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        // Each failure is labelled with the input text, since several rows share one loop.
        SCOPED_TRACE(row.text);
        EXPECT_EQ(workflowMessage(row.text), row.message);
        EXPECT_EQ(workflowProperty(row.text), row.property);
    }
}

TEST(ReportText, PathsAsRelativeUriReferences) {
    struct Row {
        std::string path, uri;
    };
    // Space, "%", "#" and "?" are percent-encoded, and so is every byte above 0x7F, each on its
    // own. A ":" is escaped in the first segment ("a,b%3Ac.rsp") but kept after a "/", as in
    // "site/a:b.rsp", so the reference cannot read as having a scheme.
    const Row rows[] = {
        {"site/hub.rsp", "site/hub.rsp"},
        {"a,b:c.rsp", "a,b%3Ac.rsp"},
        {"site/a:b.rsp", "site/a:b.rsp"},
        {"my files/100% #1?.rsp", "my%20files/100%25%20%231%3F.rsp"},
        {"h\xC3\xA9.rsp", "h%C3%A9.rsp"},
        {"\x83\x65\x83\x58.rsp", "%83e%83X.rsp"},
        {"<stdin>", "%3Cstdin%3E"},
        {"a\\b[1]{2}|^`\"", "a%5Cb%5B1%5D%7B2%7D%7C%5E%60%22"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(uriReference(row.path), row.uri) << row.path;
    }
}

TEST(ReportText, Utf8IsToldAndOtherBytesShown) {
    struct Row {
        std::string text;
        bool utf8;
        std::string shown;
    };
    // A rejected string keeps its valid sequences as they are; the last row escapes only the lone
    // \xE9. Escapes use two uppercase hex digits.
    const Row rows[] = {
        {"ascii", true, "ascii"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\x82\xA0", false, "\\x82\\xA0"},
        {"\xC3", false, "\\xC3"},                             // cut short
        {"\xC0\xAF", false, "\\xC0\\xAF"},                    // overlong
        {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
        {"a\xE9t\xC3\xA9", false, "a\\xE9t\xC3\xA9"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isValidUtf8(row.text), row.utf8) << row.shown;
        EXPECT_EQ(utf8Shown(row.text), row.shown);
    }
    EXPECT_EQ(base64(""), "");
    // One byte pads with "==", two bytes with "=", and three bytes need no padding.
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    // The length argument keeps the embedded NUL byte, which a plain C string would end at.
    EXPECT_EQ(base64(std::string("\xFF\xFE\x00\x80", 4)), "//4AgA==");
}

}  // namespace
}  // namespace kx7
