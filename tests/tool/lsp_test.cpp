/*
 * Checks the language server end to end. MessageReader splits a byte stream into frames however
 * the bytes arrive. Session runs a LanguageServer in the process through three callbacks: one
 * reads files from its disk map, one collects sent messages, and one logs lines. The tests cover
 * lifecycle and error answers, positions counted in UTF-16 units or UTF-8 bytes, and edits that
 * must match a whole-text resend. They also cover line ends and byte order mark taken from the
 * file on disk, and the tool run over standard input and output.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "tests/tool/run_tool.h"
#include "tool/lsp_message.h"
#include "tool/lsp_server.h"

namespace kx7 {
namespace {

using Json = nlohmann::json;

// Feeds the bytes step at a time and drains every finished frame after each block, so frames come
// out in the order the bytes complete them.
std::vector<Frame> framesOf(MessageReader& reader, std::string_view bytes, std::size_t step) {
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        reader.feed(bytes.substr(at, step));
        while (auto frame = reader.next()) {
            frames.push_back(std::move(*frame));
        }
    }
    return frames;
}

// Writes each frame as M(body), bad(problem) or large(problem), so a whole sequence compares as
// one string.
std::string kinds(const std::vector<Frame>& frames) {
    std::string out;
    for (const Frame& frame : frames) {
        out += frame.kind == Frame::Kind::Message     ? "M(" + frame.body + ")"
               : frame.kind == Frame::Kind::Malformed ? "bad(" + frame.problem + ")"
                                                      : "large(" + frame.problem + ")";
    }
    return out;
}

// With a 16-byte bound, a 40-byte body is reported as large and skipped, and each bad header is
// reported once. The frame after any of them still reads. Every case is fed 1 byte, 7 bytes or all
// bytes at a time, and the reader must hold no partial frame at the end.
TEST(LspMessages, FramesAreReadHoweverTheBytesArriveAndBadOnesArePassedOver) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // A header line past HEADER_LIMIT, which must give a single report rather than one per extra
    // byte.
    const std::string header(MessageReader::HEADER_LIMIT + 10, 'x');
    const std::vector<Case> cases = {
        {"two messages", framed("{}") + framed("[1]"), "M({})M([1])"},
        {"fields in any case, Content-Type beside it",
         "content-length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}",
         "M({})"},
        {"no Content-Length", "Content-Type: x\r\n\r\n" + framed("{}"),
         "bad(a header without Content-Length)M({})"},
        {"a length that is no number", "Content-Length: 2x\r\n\r\n" + framed("{}"),
         "bad(a Content-Length that is no number)M({})"},
        {"two lengths", "Content-Length: 2\r\nContent-Length: 3\r\n\r\n" + framed("{}"),
         "bad(two different Content-Length fields)M({})"},
        {"a line without a colon", "Content-Length 2\r\n\r\n" + framed("{}"),
         "bad(a header line without \":\")M({})"},
        {"a header longer than any, told once", header + "\r\n\r\n" + framed("{}"),
         "bad(a header longer than 4096 bytes)M({})"},
        {"a message over the bound is passed over as it comes",
         "Content-Length: 40\r\n\r\n" + std::string(40, 'y') + framed("{}"),
         "large(a message of 40 bytes, more than 16)M({})"},
    };
    for (const Case& c : cases) {
        for (std::size_t step : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", fed " + std::to_string(step) + " at a time");
            MessageReader reader(16);
            EXPECT_EQ(kinds(framesOf(reader, c.bytes, step)), c.expected);
            EXPECT_FALSE(reader.partial());
        }
    }
}

// A session with the server in the process: what it sends, what it logs, and a disk of files.
class Session {
  public:
    // The file callback looks the path up in disk and returns nullopt when it is absent. Every
    // sent body is parsed as JSON, so a reply that is not JSON throws inside the test.
    Session()
        : server_(
              [this](const std::string& path) -> std::optional<DiskFile> {
                  const auto found = disk.find(path);
                  if (found == disk.end()) {
                      return std::nullopt;
                  }
                  return DiskFile{found->second, 0600};
              },
              [this](const std::string& body) { sent_.push_back(Json::parse(body)); },
              [this](const std::string& line) { logged.push_back(line); }) {}

    // The messages the server sent for this one.
    std::vector<Json> send(const Json& message) { return sendBody(message.dump()); }
    // Clears earlier output and hands the body to the server as a message frame. It returns only
    // what was sent in answer, so each call sees just its own replies.
    std::vector<Json> sendBody(const std::string& body) {
        sent_.clear();
        server_.receive({Frame::Kind::Message, body, {}});
        return sent_;
    }
    // Sends with a fresh id and expects exactly one reply. With none, it returns an empty Json so
    // the test goes on to its other checks.
    Json request(const std::string& method, const Json& params) {
        const auto replies =
            send({{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}});
        EXPECT_EQ(replies.size(), 1u);
        return replies.empty() ? Json() : replies.front();
    }
    std::vector<Json> notify(const std::string& method, const Json& params) {
        return send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    Json initialize(const Json& capabilities = Json::object()) {
        return request("initialize", {{"capabilities", capabilities}});
    }
    // The diagnostics published for a notification, as "line:char-line:char CODE".
    static std::vector<std::string> diagnostics(const std::vector<Json>& sent) {
        std::vector<std::string> out;
        for (const Json& message : sent) {
            if (message.value("method", "") != "textDocument/publishDiagnostics") {
                continue;
            }
            for (const Json& d : message["params"]["diagnostics"]) {
                const Json& r = d["range"];
                out.push_back(std::to_string(r["start"]["line"].get<int>()) + ":" +
                              std::to_string(r["start"]["character"].get<int>()) + "-" +
                              std::to_string(r["end"]["line"].get<int>()) + ":" +
                              std::to_string(r["end"]["character"].get<int>()) + " " +
                              d["code"].get<std::string>());
            }
        }
        return out;
    }
    // Opens the document at version 1 with its whole text.
    std::vector<Json> open(const std::string& uri, const std::string& text) {
        return notify(
            "textDocument/didOpen",
            {{"textDocument",
              {{"uri", uri}, {"languageId", "kx7resp"}, {"version", 1}, {"text", text}}}});
    }

    LanguageServer& server() { return server_; }
    std::map<std::string, std::string> disk;
    std::vector<std::string> logged;

  private:
    LanguageServer server_;
    std::vector<Json> sent_;
    // Ids count up from 1 within each session.
    int id_ = 0;
};

// Returns the error code of a reply, or 0 when it has none.
int errorCode(const Json& reply) {
    return reply.contains("error") ? reply["error"]["code"].get<int>() : 0;
}

// These codes are the protocol's. Before initialize, a request gets -32002 and a notification is
// dropped. A second initialize, or a request after shutdown, gets -32600. An unknown method gets
// -32601, and malformed params or an unopened document get -32602. The exit code stays empty until
// exit: 0 after shutdown, and 1 when exit comes without shutdown or the input simply ends.
TEST(LanguageServer, LifecycleAndBadInputGetTheProtocolsAnswers) {
    Session s;
    EXPECT_EQ(errorCode(s.request("textDocument/hover", Json::object())), -32002);
    EXPECT_TRUE(s.open("file:///a.rsp", "X = 1\r\n").empty());  // dropped before initialize
    EXPECT_EQ(s.initialize()["result"]["capabilities"]["positionEncoding"], "utf-16");
    EXPECT_EQ(errorCode(s.initialize()), -32600);
    EXPECT_EQ(errorCode(s.request("workspace/symbol", Json::object())), -32601);
    EXPECT_EQ(errorCode(s.request("textDocument/hover", {{"textDocument", 3}})), -32602);
    EXPECT_EQ(errorCode(s.request("textDocument/hover",
                                  {{"textDocument", {{"uri", "file:///never-opened.rsp"}}},
                                   {"position", {{"line", 0}, {"character", 0}}}})),
              -32602);
    // No id can be known: the message is skipped, and told in the log.
    EXPECT_TRUE(s.sendBody("{\"id\": 9, \"method\": ").empty());
    // An array is no request either, so nothing is sent and a second line is logged.
    EXPECT_TRUE(s.sendBody("[1, 2]").empty());
    EXPECT_EQ(s.logged.size(), 2u);
    // A message with an id but no method can be answered, and gets -32600.
    EXPECT_EQ(errorCode(s.send({{"jsonrpc", "2.0"}, {"id", 7}}).at(0)), -32600);
    EXPECT_FALSE(s.server().exitCode());
    EXPECT_EQ(s.request("shutdown", nullptr)["result"], nullptr);
    EXPECT_EQ(errorCode(s.request("textDocument/hover", Json::object())), -32600);
    s.notify("exit", nullptr);
    EXPECT_EQ(s.server().exitCode(), 0);

    Session withoutShutdown;
    withoutShutdown.initialize();
    withoutShutdown.notify("exit", nullptr);
    EXPECT_EQ(withoutShutdown.server().exitCode(), 1);
    Session inputEnds;
    inputEnds.server().endOfInput();
    EXPECT_EQ(inputEnds.server().exitCode(), 1);
}

const std::string HEAD =
    "* ++HubProd++\r\n\r\nCOMP = ++HubComp++\r\nOVERWRITE = YES\r\nCFGUPDATE = AUTO\r\n"
    "SAVEBACKUP = NO\r\n";

TEST(LanguageServer, PositionsCountUtf16UnitsOrUtf8BytesAsTheClientOffers) {
    // "é" is 2 bytes and 1 unit, "😀" 4 bytes and 2 units: the name ends 8 units or 13 bytes in.
    const std::string text = HEAD + "é😀AGENTPRIO = 5\r\n";
    Session utf16;
    utf16.initialize();
    EXPECT_EQ(Session::diagnostics(utf16.open("file:///w.rsp", text)),
              (std::vector<std::string>{"6:0-6:12 KX301"}));
    Session utf8;
    // When the client offers utf-8, the server picks it and names it in its capabilities.
    EXPECT_EQ(
        utf8.initialize({{"general",
                          {{"positionEncodings",
                            {"utf-16", "utf-8"}}}}})["result"]["capabilities"]["positionEncoding"],
        "utf-8");
    EXPECT_EQ(Session::diagnostics(utf8.open("file:///w.rsp", text)),
              (std::vector<std::string>{"6:0-6:15 KX301"}));
    // An edit in units: "AGENTPRIO" (from unit 3, after the pair) loses its O.
    const Json range = {{"start", {{"line", 6}, {"character", 11}}},
                        {"end", {{"line", 6}, {"character", 12}}}};
    const Json change = {{"range", range}, {"text", ""}};
    const auto changed = utf16.notify("textDocument/didChange",
                                      {{"textDocument", {{"uri", "file:///w.rsp"}, {"version", 2}}},
                                       {"contentChanges", Json::array({change})}});
    EXPECT_EQ(Session::diagnostics(changed), (std::vector<std::string>{"6:0-6:11 KX301"}));
    EXPECT_EQ(changed.front()["params"]["version"], 2);
}

// Edits of a few bytes at a time, some with line ends and some within a line (whose lines the
// server moves rather than finds again), give the diagnostics of the same text sent whole.
TEST(LanguageServer, ChangesInPlaceGiveTheDiagnosticsOfTheWholeText) {
    // Both sessions count in UTF-8, so the positions built below are byte offsets.
    const Json utf8 = {{"general", {{"positionEncodings", {"utf-8"}}}}};
    Session edited;
    Session whole;
    edited.initialize(utf8);
    whole.initialize(utf8);
    // The text mixes CR LF, LF and lone CR ends, and holds a two-byte é.
    std::string text = HEAD + "AGENTPRI = 250\r\nnaem = é\nMAXAGENTS = 3\rAGENTPRI = 1\r\n";
    edited.open("file:///e.rsp", text);
    whole.open("file:///e.rsp", text);
    // A position in bytes, as the protocol counts lines: ended by CR LF, CR or LF.
    const auto position = [&](std::size_t offset) {
        std::size_t line = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i < offset; ++i) {
            if (text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
                ++line;
                start = i + 1;
            }
        }
        return Json{{"line", line}, {"character", offset - start}};
    };
    // Places between characters and never inside a CR LF.
    const auto boundary = [&](std::size_t offset) {
        return offset == text.size() ||
               ((static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80 &&
                !(offset > 0 && text[offset - 1] == '\r' && text[offset] == '\n'));
    };
    const std::vector<std::string> pieces = {
        "",  "5",  "0",      "X", " = ", "é", "\r\n", "\n", "\r", "AGENTPRI", "MAXAGENTS = 9",
        "*", "\t", "COMP = "};
    std::mt19937 random(21);
    for (int edit = 0; edit < 1000; ++edit) {
        // from and to are at most 3 bytes apart. Pairs that would cut a UTF-8 character or split a
        // CR LF are skipped, so fewer than 1000 edits are sent.
        std::size_t from = random() % (text.size() + 1);
        std::size_t to = std::min(text.size(), from + random() % 4);
        if (!boundary(from) || !boundary(to)) {
            continue;
        }
        const std::string& piece = pieces[random() % pieces.size()];
        // The range is computed before the replace below, because position reads the text as it
        // was before the edit.
        const Json change = {{"range", {{"start", position(from)}, {"end", position(to)}}},
                             {"text", piece}};
        text.replace(from, to - from, piece);
        const Json document = {{"uri", "file:///e.rsp"}, {"version", edit + 2}};
        const auto mine =
            edited.notify("textDocument/didChange",
                          {{"textDocument", document}, {"contentChanges", Json::array({change})}});
        // The other session gets the edited text whole, so it finds every line afresh.
        const auto theirs = whole.notify(
            "textDocument/didChange",
            {{"textDocument", document}, {"contentChanges", Json::array({{{"text", text}}})}});
        // The whole sent lists are compared, diagnostics and versions alike. The text is printed
        // so a failing edit can be replayed.
        ASSERT_EQ(mine, theirs) << "after edit " << edit << " of the text\n" << text;
    }
}

TEST(LanguageServer, LineEndsAndByteOrderMarkComeFromTheFileOnDisk) {
    Session s;
    s.initialize();
    // The editor dropped the mark and handed over CR LF; the file has the mark and LF.
    s.disk["/site/a.rsp"] = "\xEF\xBB\xBF* ++HubProd++\n\nCOMP = ++HubComp++\n";
    // The percent-encoded URI decodes to /site/a.rsp, so the disk file's mark and LF ends are
    // judged, not the editor's text. After the file on disk becomes HEAD, saving clears the
    // diagnostics.
    EXPECT_EQ(Session::diagnostics(s.open("file:///site/a%2Ersp", HEAD)),
              (std::vector<std::string>{"0:0-0:0 KX102", "0:13-0:13 KX103"}));
    s.disk["/site/a.rsp"] = HEAD;
    EXPECT_TRUE(Session::diagnostics(s.notify("textDocument/didSave",
                                              {{"textDocument", {{"uri", "file:///site/a.rsp"}}}}))
                    .empty());
    // A document that is no file has them from its text, with the mend as a code action.
    const std::string text = "COMP = ++HubComp++\nOVERWRITE = yes\n";
    EXPECT_EQ(Session::diagnostics(s.open("untitled:1", text)),
              (std::vector<std::string>{"0:18-0:18 KX103", "1:12-1:15 KX108", "1:15-1:15 KX403",
                                        "1:15-1:15 KX403"}));
    const Json actions = s.request(
        "textDocument/codeAction",
        {{"textDocument", {{"uri", "untitled:1"}}},
         {"range",
          {{"start", {{"line", 1}, {"character", 0}}}, {"end", {{"line", 1}, {"character", 0}}}}},
         {"context", {{"diagnostics", Json::array()}}}})["result"];
    std::vector<std::string> titles;
    for (const Json& action : actions) {
        titles.push_back(action["title"]);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"align as the dialog writes it", "write YES",
                                                "mend everything that has one right mend"}));
    EXPECT_EQ(actions.back()["edit"]["changes"]["untitled:1"].size(), 5u);
}

// The server as an editor starts it: a message over the bound is passed over (its bytes are
// never held), and what follows it is answered; the end of the input is never silent.
TEST(LanguageServer, OverStandardInputAndOutput) {
    const std::string initialize =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
    // A header claiming MESSAGE_LIMIT + 1 bytes, followed by that many blanks, which the server
    // must skip before it answers initialize.
    const std::string tooLarge =
        "Content-Length: " + std::to_string(LanguageServer::MESSAGE_LIMIT + 1) + "\r\n\r\n" +
        std::string(LanguageServer::MESSAGE_LIMIT + 1, ' ');
    const test::ToolRun run =
        test::runTool({"lsp"}, tooLarge + framed(initialize) +
                                   framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") +
                                   framed(R"({"jsonrpc":"2.0","method":"exit"})"));
    EXPECT_EQ(run.exitCode, 0);
    // The log line gives the skipped size and the bound, MESSAGE_LIMIT + 1 and MESSAGE_LIMIT.
    EXPECT_EQ(run.errLines(),
              (std::vector<std::string>{
                  "kx7resp-tool: skipped a message of 8388609 bytes, more than 8388608"}));
    // The output is read back with a reader of the same bound. Only ids 1 and 2 come back, since
    // exit gets no reply.
    MessageReader reader(LanguageServer::MESSAGE_LIMIT);
    reader.feed(run.out);
    std::vector<int> ids;
    while (auto frame = reader.next()) {
        ids.push_back(Json::parse(frame->body)["id"].get<int>());
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));

    // The input ends 8 bytes short of a 9-byte body. The tool logs both the cut message and the
    // missing shutdown, and exits with 1.
    const test::ToolRun cut =
        test::runTool({"lsp"}, framed(initialize) + "Content-Length: 9\r\n\r\n{");
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.errLines(),
              (std::vector<std::string>{
                  "kx7resp-tool: the editor's messages ended inside a message",
                  "kx7resp-tool: the editor's messages ended without shutdown and exit"}));
}

}  // namespace
}  // namespace kx7
