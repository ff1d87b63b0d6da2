/*
 * Checks readDidChange, a fast reader of textDocument/didChange notifications. For plain
 * notifications it must give the uri, version and changes a full JSON parse would give. For
 * anything it does not read, valid JSON or not, it returns nullopt, leaving the body to the
 * general reader. message and oneChange wrap params, or one change, into a whole notification.
 */
#include "tool/lsp_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx7 {
namespace {

// The members that come before params, written without the opening brace so they can be spliced
// in, or trimmed of their trailing comma.
const std::string HEAD = R"("jsonrpc":"2.0","method":"textDocument/didChange",)";

std::string message(const std::string& params) {
    return "{" + HEAD + R"("params":)" + params + "}";
}

std::string oneChange(const std::string& change) {
    return message(R"({"textDocument":{"uri":"file:///a.rsp","version":3},"contentChanges":[)" +
                   change + "]}");
}

TEST(DidChangeRead, PlainNotificationsAreReadAsAJsonTreeReadsThem) {
    struct Row {
        const char* name;
        std::string body;
        DocumentChanges expected;
    };
    const TextRange range{{4, 12}, {4, 13}};
    const std::vector<Row> rows = {
        {"the whole text, its escapes decoded",
         oneChange(R"({"text":"A = \"1\"\r\nB\t\\\/\b\f\n"})"),
         {"file:///a.rsp", 3, {{std::nullopt, "A = \"1\"\r\nB\t\\/\b\f\n"}}}},
        {"UTF-8 as it is and as escapes, a surrogate pair among them",
         oneChange(R"({"text":"é😀 \u00e9\uD83D\uDE00\u0000"})"),
         {"file:///a.rsp", 3, {{std::nullopt, std::string("é😀 é😀\0", 14)}}}},
        {"a range, with its length passed over",
         oneChange(
             R"({"range":{"start":{"line":4,"character":12},"end":{"line":4,"character":13}},)"
             R"("rangeLength":1,"text":"5"})"),
         {"file:///a.rsp", 3, {{range, "5"}}}},
        {"members in any order, blanks between, others of every kind passed over",
         " {\"params\" : {\"contentChanges\" : [ {\"text\":\"x\", \"extra\":[1,-2.5,true,false,"
         "null,{\"k\":[]},\"s\\u0041\"]} ], \"textDocument\":{\"version\":-7,\"uri\":\"u\"}},"
         "\n\"method\":\"textDocument/didChange\", \"jsonrpc\":\"2.0\", \"other\":0} \r\n",
         {"u", -7, {{std::nullopt, "x"}}}},
        {"several changes, a version of null",
         message(
             R"({"textDocument":{"uri":"u","version":null},"contentChanges":[{"text":"a"},)"
             R"({"range":{"end":{"character":13,"line":4},"start":{"line":4,"character":12}},"text":""}]})"),
         {"u", std::nullopt, {{std::nullopt, "a"}, {range, ""}}}},
    };
    for (const Row& row : rows) {
        // The changes are compared whole, so uri, version, every range and every text must all
        // match.
        EXPECT_EQ(readDidChange(row.body), row.expected) << row.name;
    }
}

// What the fast reading leaves to the general reader: JSON that is not valid (which the
// general reader reports), and forms it does not read.
TEST(DidChangeRead, AnythingElseIsLeftToTheGeneralReader) {
    // Every body must give nullopt. The rows cover a request carrying an id, another method,
    // missing params, invalid JSON or UTF-8, and escapes or surrogates that are bad. They also
    // cover forms the fast reader declines, such as a repeated key, a key with an escape, or a
    // fractional or negative line.
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"a request",
         R"({"id":1,)" + HEAD + R"("params":{"textDocument":{"uri":"u"},"contentChanges":[]}})"},
        {"another method", R"({"method":"textDocument/didOpen","params":{}})"},
        {"no params", "{" + HEAD.substr(0, HEAD.size() - 1) + "}"},
        {"a control character in the text", oneChange("{\"text\":\"a\tb\"}")},
        {"a byte that is no UTF-8", oneChange("{\"text\":\"a\xC3(\"}")},
        {"an overlong form", oneChange("{\"text\":\"\xC0\xAF\"}")},
        {"a surrogate in UTF-8", oneChange("{\"text\":\"\xED\xA0\x80\"}")},
        {"a high surrogate alone", oneChange(R"({"text":"\uD83Dx"})")},
        {"a low surrogate alone", oneChange(R"({"text":"\uDE00"})")},
        {"an unknown escape", oneChange(R"({"text":"\q"})")},
        {"an escape cut short", oneChange(R"({"text":"\u12"})")},
        {"a text given twice", oneChange(R"({"text":"a","text":"b"})")},
        {"a key written with an escape", oneChange(R"({"te\u0078t":"a"})")},
        {"a line with a fraction",
         oneChange(
             R"({"range":{"start":{"line":1.0,"character":0},"end":{"line":1,"character":0}},"text":""})")},
        {"a negative line",
         oneChange(
             R"({"range":{"start":{"line":-1,"character":0},"end":{"line":1,"character":0}},"text":""})")},
        {"a number too large for a double", oneChange(R"({"text":"a","n":1e999})")},
        {"a number with a leading zero", oneChange(R"({"text":"a","n":01})")},
        {"a range of null", oneChange(R"({"range":null,"text":"a"})")},
        {"a range without its end",
         oneChange(R"({"range":{"start":{"line":1,"character":0}},"text":""})")},
        {"changes that are no array",
         message(R"({"textDocument":{"uri":"u"},"contentChanges":{}})")},
        {"a trailing comma", oneChange(R"({"text":"a",})")},
        {"bytes after the message", oneChange(R"({"text":"a"})") + "x"},
        {"a message cut short", oneChange(R"({"text":"a"})").substr(0, 90)},
        {"no JSON at all", "\xEF\xBB\xBF{}"},
    };
    for (const auto& [name, body] : rows) {
        EXPECT_EQ(readDidChange(body), std::nullopt) << name;
    }
}

}  // namespace
}  // namespace kx7
