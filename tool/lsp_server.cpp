/*
 * Serves the Language Server Protocol over one JSON body at a time. LanguageServer::receive hands
 * each whole frame to State::message, which parses it, sorts requests from notifications and
 * dispatches by method; the replies, diagnostics and errors leave through the MessageSender as
 * compact JSON. State keeps the open documents by URI, each with its text, a lazily built line
 * index and parsed document, and the findings from the file's bytes on disk. Every open, change
 * and save republishes that document's diagnostics. Only initialize and exit are handled before a
 * successful initialize; after the shutdown request only exit is taken, and the exit code depends
 * on whether shutdown came first.
 */
#include "tool/lsp_server.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "check/response_assist.h"
#include "check/response_check.h"
#include "check/response_fix.h"
#include "check/secret_line.h"
#include "response/code_set.h"
#include "response/response_document.h"
#include "response/response_format.h"
#include "text/ascii_text.h"
#include "tool/lsp_change.h"
#include "tool/lsp_lines.h"

namespace kx7 {

using Json = nlohmann::json;

namespace {

// The protocol's error codes.
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
// The answer to any request but initialize before initialize has succeeded; the other three come
// from handleRequest, the member helpers and message.
constexpr int SERVER_NOT_INITIALIZED = -32002;

// The protocol's numbers for kinds and severities.
constexpr int SEVERITY_ERROR = 1;
constexpr int SEVERITY_WARNING = 2;
constexpr int ITEM_PROPERTY = 10;
constexpr int ITEM_VALUE = 12;
constexpr int ITEM_KEYWORD = 14;
// Offered in initialize: the editor sends ranged edits that apply takes one at a time, though a
// change without a range still replaces the whole text.
constexpr int SYNC_INCREMENTAL = 2;

// Used both as each diagnostic's source and as the serverInfo name.
constexpr std::string_view SOURCE = "kx7resp-tool";
constexpr std::string_view FILE_SCHEME = "file://";

// What the editor says about a request that is wrong in itself.
struct RequestError {
    // Thrown by the member helpers and the handlers; message turns it into an error reply for a
    // request and a log line for a notification.
    int code;
    std::string message;
};

// The findings that come from the file's bytes rather than the editor's text.
bool aboutTheBytes(Rule rule) {
    // Used three ways: to keep only these findings from the disk check, to drop them from the text
    // check when the file was read, and to match a fix's diagnostics on any line.
    return rule == Rule::Utf16File || rule == Rule::ByteOrderMark || rule == Rule::LineEnd ||
           rule == Rule::LastLineUnended;
}

// One per open URI in State::documents. text is the editor's copy; index and read are caches
// derived from it, so any assignment to text outside apply's same-line path must come with
// replaced(), or the caches describe old text. They are mutable so const methods such as
// diagnostics can fill them.
struct Document {
    std::string text;
    // The lines of text as the protocol counts them and as the checker reads them, each made
    // when first asked for and kept, through edits within a line, until text changes more.
    mutable std::unique_ptr<LineIndex> index;
    mutable std::optional<ResponseDocument> read;

    // The index keeps the utf8 flag of the call that built it; utf8 is set only by initialize,
    // which must come before any document is opened.
    const LineIndex& lines(bool utf8) const {
        if (!index) {
            index = std::make_unique<LineIndex>(text, utf8);
        }
        return *index;
    }
    // Only diagnostics reads this cache; completion, hover, codeActions and formatting parse the
    // text anew.
    const ResponseDocument& document() const {
        if (!read) {
            read = readResponseDocument(text);
        }
        return *read;
    }
    // Drops both caches, so the next lines() or document() rebuilds them from the current text.
    void replaced() {
        index.reset();
        read.reset();
    }
    // Absent when the editor's version is missing, not an integer, or beyond the int64 range;
    // publish then leaves the version out.
    std::optional<std::int64_t> version;
    std::string path;  // empty for a document that is no file
    // The file as read at the last open or save; nothing when path is empty or readDisk found no
    // file.
    std::optional<DiskFile> disk;
    // Only the findings about the bytes (UTF-16, byte-order mark, line ends, last line unended)
    // from the disk check.
    std::vector<Finding> diskFindings;
};

// The path of a file: URI, its %XX escapes decoded; empty for any other URI.
std::string pathOf(std::string_view uri) {
    if (!uri.starts_with(FILE_SCHEME)) {
        return {};
    }
    uri.remove_prefix(FILE_SCHEME.size());
    // file://host/path: only the local host.
    if (!uri.starts_with('/')) {
        if (!uri.starts_with("localhost/")) {
            return {};
        }
        // Only "localhost" is removed, so the slash stays and the path still starts with '/'.
        uri.remove_prefix(std::string_view("localhost").size());
    }
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        const auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        // A '%' without two hex digits after it is kept as written: "%zz", or "%4" at the very
        // end, stays literal.
        if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
            path.push_back(static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2])));
            i += 2;
        } else {
            path.push_back(uri[i]);
        }
    }
    // A NUL would cut the path short of what the editor named.
    return path.find('\0') == std::string::npos ? path : std::string();
}

// A null object yields the static null, so a chain such as member(member(params, "a"), "b") is
// null when an outer member is left out, and only a later stringMember or numberMember throws. Any
// other non-object throws INVALID_PARAMS.
const Json& member(const Json& object, const char* name) {
    static const Json none;
    if (object.is_null()) {
        return none;  // a member of what is left out is left out too
    }
    if (!object.is_object()) {
        throw RequestError{INVALID_PARAMS, std::string(name) + "'s object is no object"};
    }
    const auto found = object.find(name);
    return found == object.end() ? none : *found;
}

// A missing member is null and so throws too. The reference points into the request's tree and
// lives only as long as it does.
const std::string& stringMember(const Json& object, const char* name) {
    const Json& value = member(object, name);
    if (!value.is_string()) {
        throw RequestError{INVALID_PARAMS, std::string(name) + " is no string"};
    }
    return value.get_ref<const std::string&>();
}

// Takes an unsigned integer or a signed one of 0 or more; -1, 2.5 or a string throws.
std::size_t numberMember(const Json& object, const char* name) {
    const Json& value = member(object, name);
    if (!value.is_number_unsigned() &&
        !(value.is_number_integer() && value.get<long long>() >= 0)) {
        throw RequestError{INVALID_PARAMS, std::string(name) + " is no number of 0 or more"};
    }
    return value.get<std::size_t>();
}

// nlohmann counts unsigned numbers as integers as well, so a value above INT64_MAX, such as 2^63,
// is caught by the second test and gives no version rather than a wrapped one.
std::optional<std::int64_t> versionOf(const Json& version) {
    if (!version.is_number_integer() ||
        (version.is_number_unsigned() &&
         version.get<std::uint64_t>() >
             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
        return std::nullopt;
    }
    return version.get<std::int64_t>();
}

// The changes of a didChange notification from its JSON tree, for what readDidChange leaves.
DocumentChanges changesOf(const Json& params) {
    // Bad params throw RequestError, which message logs, as this runs only for a notification.
    const Json& document = member(params, "textDocument");
    DocumentChanges out{stringMember(document, "uri"), versionOf(member(document, "version")), {}};
    const auto position = [](const Json& at) {
        return TextPosition{numberMember(at, "line"), numberMember(at, "character")};
    };
    // A change without a range stands for the whole new text; with a range, both ends must hold
    // line and character numbers.
    for (const Json& change : member(params, "contentChanges")) {
        TextChange& read = out.changes.emplace_back();
        read.text = stringMember(change, "text");
        if (const Json& range = member(change, "range"); !range.is_null()) {
            read.range =
                TextRange{position(member(range, "start")), position(member(range, "end"))};
        }
    }
    return out;
}

// The index turns a byte offset of the text into the protocol's line and character, counted in
// bytes or UTF-16 units according to the flag it was made with.
Json positionOf(const LineIndex& index, std::size_t offset) {
    const TextPosition at = index.position(offset);
    return {{"line", at.line}, {"character", at.character}};
}

Json rangeOf(const LineIndex& index, std::size_t from, std::size_t to) {
    return {{"start", positionOf(index, from)}, {"end", positionOf(index, to)}};
}

// True for any CR or LF, so a lone CR counts as a line end.
bool holdsLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

// All the server's mutable state, behind LanguageServer's pointer; message is its only entry for
// input.
struct LanguageServer::State {
    DiskReader readDisk;
    MessageSender send;
    LogWriter log;
    bool initialized = false;
    bool shutDown = false;
    std::optional<int> exitCode;
    // Set only by initialize, from the client's positionEncodings.
    bool utf8 = false;  // positions count bytes, as the client offered
    std::map<std::string, Document> documents;
    // The code set for all three checks: the editor's text in diagnostics, the disk bytes in
    // readFromDisk, and the asterisk check in codeActions.
    const CodeSet textCodeSet = CodeSet::named("UTF-8");

    // nlohmann's dump with these arguments writes compact JSON, keeps non-ASCII bytes as they are
    // and replaces invalid UTF-8 with U+FFFD instead of throwing; document text, which may hold
    // such bytes, gets echoed back in replies.
    void reply(const Json& id, Json result) {
        send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(
            -1, ' ', false, Json::error_handler_t::replace));
    }

    void fail(const Json& id, int code, const std::string& message) {
        send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}
                 .dump(-1, ' ', false, Json::error_handler_t::replace));
    }

    void notify(const char* method, Json params) {
        send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump(
            -1, ' ', false, Json::error_handler_t::replace));
    }

    // Only when readDidChange gives nothing is the body parsed into a tree. A didChange on this
    // path is dropped before initialize or after shutdown, as handleNotification would drop it.
    void message(const std::string& body) {
        // The message that comes most often, and may be the largest, needs no tree.
        if (std::optional<DocumentChanges> changes = readDidChange(body)) {
            if (initialized && !shutDown) {
                try {
                    change(std::move(*changes));
                } catch (const RequestError& e) {
                    log("skipped textDocument/didChange: " + e.message);
                }
            }
            return;
        }
        Json request;
        try {
            request = Json::parse(body);
        } catch (const Json::parse_error& e) {
            // Where, not what: the bytes around may be a document's, a password among them.
            log("skipped a message that is no JSON (at byte " + std::to_string(e.byte) + ")");
            return;
        } catch (const Json::exception&) {
            log("skipped a message that is no JSON");
            return;
        }
        if (!request.is_object()) {
            log("skipped a message that is no JSON object");
            return;
        }
        const auto idAt = request.find("id");
        // Only an integer or string id counts. A message with another kind of id and no method is
        // dropped silently; one with a method is logged and skipped below.
        const bool hasId =
            idAt != request.end() && (idAt->is_number_integer() || idAt->is_string());
        const Json id = hasId ? *idAt : Json();
        const auto methodAt = request.find("method");
        if (methodAt == request.end() || !methodAt->is_string()) {
            // With a valid id but neither method, result nor error, the message gets
            // INVALID_REQUEST; with result or error it is a response and is dropped.
            if (hasId && request.find("result") == request.end() &&
                request.find("error") == request.end()) {
                fail(id, INVALID_REQUEST, "a request without a method");
            }
            return;  // a response: this server sends no requests
        }
        if (idAt != request.end() && !hasId) {
            log("skipped a request whose id is neither a number nor a string");
            return;
        }
        const std::string& method = methodAt->get_ref<const std::string&>();
        // A missing params becomes an empty object, on which every member is null; a params that
        // is present but no object makes member throw INVALID_PARAMS.
        static const Json noParams = Json::object();
        const auto paramsAt = request.find("params");
        const Json& params = paramsAt == request.end() ? noParams : *paramsAt;
        // Json::exception covers conversions that fail inside the handlers; a request gets
        // nlohmann's own message under INVALID_PARAMS.
        try {
            if (hasId) {
                handleRequest(id, method, params);
            } else {
                handleNotification(method, params);
            }
        } catch (const RequestError& e) {
            if (hasId) {
                fail(id, e.code, e.message);
            } else {
                log("skipped " + method + ": " + e.message);
            }
        } catch (const Json::exception& e) {
            if (hasId) {
                fail(id, INVALID_PARAMS, e.what());
            } else {
                log("skipped " + method + ": " + e.what());
            }
        }
    }

    // The order of tests matters: a second initialize gets INVALID_REQUEST rather than passing,
    // any other method before initialize gets SERVER_NOT_INITIALIZED, and after shutdown even a
    // second shutdown fails.
    void handleRequest(const Json& id, const std::string& method, const Json& params) {
        if (method == "initialize") {
            if (initialized) {
                throw RequestError{INVALID_REQUEST, "initialize came twice"};
            }
            // initialized is set only once initialize(params) has returned, so one that throws
            // leaves the server uninitialized and the client may try again.
            Json result = initialize(params);
            initialized = true;
            reply(id, std::move(result));
            return;
        }
        if (!initialized) {
            throw RequestError{SERVER_NOT_INITIALIZED, "initialize must come first"};
        }
        if (shutDown) {
            throw RequestError{INVALID_REQUEST, "the server is shut down"};
        }
        if (method == "shutdown") {
            shutDown = true;
            reply(id, nullptr);
        } else if (method == "textDocument/completion") {
            reply(id, completion(params));
        } else if (method == "textDocument/hover") {
            reply(id, hover(params));
        } else if (method == "textDocument/codeAction") {
            reply(id, codeActions(params));
        } else if (method == "textDocument/formatting") {
            reply(id, formatting(params));
        } else {
            throw RequestError{METHOD_NOT_FOUND, "no method " + method};
        }
    }

    void handleNotification(const std::string& method, const Json& params) {
        // Taken in any state, even before initialize; the code is 0 only after a shutdown request.
        if (method == "exit") {
            exitCode = shutDown ? 0 : 1;
            return;
        }
        if (!initialized || shutDown) {
            return;  // dropped, as the protocol asks
        }
        if (method == "textDocument/didOpen") {
            const Json& item = member(params, "textDocument");
            const std::string& uri = stringMember(item, "uri");
            // A second didOpen of the same URI reuses its entry; replaced() drops the caches
            // before the new text goes in.
            Document& document = documents[uri];
            document.replaced();
            document.text = stringMember(item, "text");
            document.version = versionOf(member(item, "version"));
            document.path = pathOf(uri);
            readFromDisk(document);
            publish(uri, document);
        } else if (method == "textDocument/didChange") {
            change(changesOf(params));
        } else if (method == "textDocument/didSave") {
            const std::string& uri = stringMember(member(params, "textDocument"), "uri");
            Document& document = known(uri);
            // initialize offered includeText false, so text is mostly absent here; the disk is
            // read again either way and the diagnostics republished. A URI that is not open makes
            // known throw, and the notification is logged.
            if (const Json& text = member(params, "text"); text.is_string()) {
                document.replaced();
                document.text = text.get<std::string>();
            }
            readFromDisk(document);
            publish(uri, document);
        } else if (method == "textDocument/didClose") {
            const std::string& uri = stringMember(member(params, "textDocument"), "uri");
            // Publishing an empty list clears the editor's diagnostics for the closed document; no
            // version is sent.
            documents.erase(uri);
            notify("textDocument/publishDiagnostics",
                   {{"uri", uri}, {"diagnostics", Json::array()}});
        }
        // Any other notification ($/cancelRequest, initialized, ...) needs nothing.
    }

    Json initialize(const Json& params) {
        // Read from capabilities.general.positionEncodings: ["utf-16", "utf-8"] gives utf8 true,
        // while a missing or non-array value keeps the protocol's default, UTF-16.
        const Json& encodings =
            member(member(member(params, "capabilities"), "general"), "positionEncodings");
        utf8 = encodings.is_array() &&
               std::find(encodings.begin(), encodings.end(), "utf-8") != encodings.end();
        return {{"capabilities",
                 {{"positionEncoding", utf8 ? "utf-8" : "utf-16"},
                  {"textDocumentSync",
                   {{"openClose", true},
                    {"change", SYNC_INCREMENTAL},
                    {"save", {{"includeText", false}}}}},
                  {"completionProvider", {{"triggerCharacters", {"="}}}},
                  {"hoverProvider", true},
                  {"codeActionProvider",
                   {{"codeActionKinds", {"quickfix", "refactor.rewrite", "source.fixAll"}}}},
                  {"documentFormattingProvider", true}}},
                {"serverInfo", {{"name", SOURCE}}}};
    }

    Document& known(const std::string& uri) {
        const auto found = documents.find(uri);
        if (found == documents.end()) {
            throw RequestError{INVALID_PARAMS, "the document " + uri + " is not open"};
        }
        return found->second;
    }

    // The changes apply in order, each against the text the one before left. The version is taken
    // even when absent, then the diagnostics are published once for all of them.
    void change(DocumentChanges&& changes) {
        Document& document = known(changes.uri);
        for (TextChange& each : changes.changes) {
            apply(document, std::move(each));
        }
        document.version = changes.version;
        publish(changes.uri, document);
    }

    // A change without a range replaces everything and drops both caches.
    void apply(Document& document, TextChange&& change) {
        if (!change.range) {
            document.replaced();
            document.text = std::move(change.text);
            return;
        }
        const LineIndex& index = document.lines(utf8);
        const TextRange& range = *change.range;
        const std::size_t from = index.offset(range.start.line, range.start.character);
        // An end before the start is raised to the start, so removed is never negative: start
        // (2,5) and end (2,3) make a pure insertion at (2,5).
        const std::size_t to = std::max(from, index.offset(range.end.line, range.end.character));
        const std::size_t removed = to - from;
        const std::string_view text = document.text;
        // The same lines, unless a line end goes or comes, or a CR and an LF that a line's
        // text kept apart meet as one line end.
        const bool sameLines = !holdsLineEnd(text.substr(from, removed)) &&
                               !holdsLineEnd(change.text) &&
                               !(change.text.empty() && from > 0 && text[from - 1] == '\r' &&
                                 to < text.size() && text[to] == '\n');
        // sameLines must be worked out before the replace, since it reads the removed bytes and
        // their neighbours from the old text. For example, deleting "x" from "a\rx\nb" joins the
        // CR and LF into one line end, though neither the removed nor the inserted text holds one.
        document.text.replace(from, removed, change.text);
        if (!sameLines) {
            document.replaced();
            return;
        }
        // index is non-null here because lines() built it above and nothing has reset it since.
        // When editResponseDocument cannot patch the parsed document, it is dropped and rebuilt on
        // the next document() call.
        document.index->shift(document.text, from, removed, change.text.size());
        if (document.read && !editResponseDocument(*document.read, document.text, from, removed,
                                                   change.text.size())) {
            document.read.reset();
        }
    }

    void readFromDisk(Document& document) {
        // Read again on every open and save. A non-file URI, or readDisk finding nothing, leaves
        // disk empty, and diagnostics then keep the text's own findings about bytes.
        document.disk = document.path.empty() ? std::nullopt : readDisk(document.path);
        document.diskFindings.clear();
        if (!document.disk) {
            return;
        }
        for (Finding& finding :
             checkResponseFile(document.disk->bytes, textCodeSet, document.path, std::nullopt)) {
            if (aboutTheBytes(finding.rule)) {
                document.diskFindings.push_back(std::move(finding));
            }
        }
    }

    // Any severity other than Error is sent as a warning; code is the rule's code from ruleRow.
    static Json diagnostic(const Finding& finding, Json range) {
        return {
            {"range", std::move(range)},
            {"severity", finding.severity == Severity::Error ? SEVERITY_ERROR : SEVERITY_WARNING},
            {"code", ruleRow(finding.rule).code},
            {"source", SOURCE},
            {"message", finding.message}};
    }

    // Text findings are mapped from their 1-based line and column to byte offsets of the text;
    // disk findings are placed where the text can hold them.
    Json diagnostics(const Document& document) const {
        const LineIndex& index = document.lines(utf8);
        const std::string displayName = document.path.empty() ? "<editor>" : document.path;
        Json out = Json::array();
        const auto onLine = [&](const Finding& finding, std::size_t column) {
            const std::size_t line = finding.line - 1;
            return std::min(index.start(line) + column - 1, index.end(line));
        };
        for (const Finding& finding :
             checkResponseDocument(document.document(), textCodeSet, displayName,
                                   document.disk ? document.disk->mode : std::nullopt)) {
            // When the file was read, its bytes' findings replace the text's own findings of those
            // rules; without a file the text's are kept.
            if (document.disk && aboutTheBytes(finding.rule)) {
                continue;
            }
            out.push_back(diagnostic(finding, rangeOf(index, onLine(finding, finding.column),
                                                      onLine(finding, finding.endColumn))));
        }
        // The file's own bytes may have lines the text lacks: the finding goes to the text's
        // line of the same number, or its last, at its end.
        for (const Finding& finding : document.diskFindings) {
            std::size_t at = 0;
            if (finding.rule == Rule::LineEnd || finding.rule == Rule::LastLineUnended) {
                at = index.end(std::min(finding.line - 1, index.lines() - 1));
            }
            out.push_back(diagnostic(finding, rangeOf(index, at, at)));
        }
        return out;
    }

    void publish(const std::string& uri, const Document& document) {
        Json params = {{"uri", uri}, {"diagnostics", diagnostics(document)}};
        // The version is sent only when the editor gave one the server kept.
        if (document.version) {
            params["version"] = *document.version;
        }
        notify("textDocument/publishDiagnostics", std::move(params));
    }

    // line is the protocol's 0-based line; offset is a byte count from that line's start.
    struct Place {
        Document* document;
        std::size_t line;
        std::size_t offset;  // in the line, in bytes
    };

    Place placeOf(const Json& params) {
        Document& document = known(stringMember(member(params, "textDocument"), "uri"));
        const Json& position = member(params, "position");
        const std::size_t line = numberMember(position, "line");
        const LineIndex& index = document.lines(utf8);
        // The protocol's character becomes a byte offset of the whole text, and the line's start
        // is subtracted from it.
        const std::size_t offset = index.offset(line, numberMember(position, "character"));
        return {&document, line, offset - index.start(line)};
    }

    // The document is parsed afresh from the current text. Each choice's replace range is a byte
    // range, mapped back to protocol positions. Parameters map to the Property kind, keywords to
    // Keyword and everything else to Value.
    Json completion(const Json& params) {
        const Place place = placeOf(params);
        const std::string& text = place.document->text;
        const ResponseDocument document = readResponseDocument(text);
        const LineIndex& index = place.document->lines(utf8);
        Json items = Json::array();
        for (const CompletionChoice& choice : completeAt(document, place.line, place.offset)) {
            Json item = {{"label", choice.label},
                         {"kind", choice.kind == ChoiceKind::Parameter ? ITEM_PROPERTY
                                  : choice.kind == ChoiceKind::Keyword ? ITEM_KEYWORD
                                                                       : ITEM_VALUE},
                         {"detail", choice.detail},
                         {"filterText", choice.filterText},
                         {"textEdit",
                          {{"range", rangeOf(index, choice.replace.offset, choice.replace.end())},
                           {"newText", choice.newText}}}};
            // documentation is left out of the item when empty, and is sent as markdown otherwise.
            if (!choice.documentation.empty()) {
                item["documentation"] = {{"kind", "markdown"}, {"value", choice.documentation}};
            }
            items.push_back(std::move(item));
        }
        return {{"isIncomplete", false}, {"items", std::move(items)}};
    }

    // A position with nothing to tell gets a null result, which the protocol takes as no hover.
    Json hover(const Json& params) {
        const Place place = placeOf(params);
        const ResponseDocument document = readResponseDocument(place.document->text);
        const auto found = hoverAt(document, place.line, place.offset);
        if (!found) {
            return nullptr;
        }
        const LineIndex& index = place.document->lines(utf8);
        return {{"contents", {{"kind", "markdown"}, {"value", found->markdown}}},
                {"range", rangeOf(index, found->range.offset, found->range.end())}};
    }

    // Every edit is mapped through the same index of the current text, so all the offsets must
    // refer to the text before any edit is applied.
    static Json textEdits(const LineIndex& index, const std::vector<const ByteEdit*>& edits) {
        Json out = Json::array();
        for (const ByteEdit* edit : edits) {
            out.push_back({{"range", rangeOf(index, edit->range.offset, edit->range.end())},
                           {"newText", edit->replacement}});
        }
        return out;
    }

    // Only the lines of the request's range matter, not its characters, and an end line before the
    // start is raised to it. The actions come in this order: fixes from findFixes, asterisk
    // removals, name replacements, then one fix-all.
    Json codeActions(const Json& params) {
        const std::string& uri = stringMember(member(params, "textDocument"), "uri");
        const Document& document = known(uri);
        const Json& range = member(params, "range");
        const std::size_t first = numberMember(member(range, "start"), "line");
        const std::size_t last = std::max(first, numberMember(member(range, "end"), "line"));
        const Json& context = member(params, "context");
        const Json& given = member(context, "diagnostics");
        const Json& only = member(context, "only");
        // The only kinds match whole dotted segments: "refactor" admits "refactor.rewrite" and
        // "source" admits "source.fixAll", but "sour" admits neither. Without an only array, every
        // kind is wanted.
        const auto wanted = [&](std::string_view kind) {
            if (!only.is_array()) {
                return true;
            }
            return std::any_of(only.begin(), only.end(), [&](const Json& k) {
                return k.is_string() && (kind == k.get_ref<const std::string&>() ||
                                         kind.starts_with(k.get_ref<const std::string&>() + "."));
            });
        };
        // The diagnostics of the request that have a code: the editor's own copies.
        const auto diagnosticsWith = [&](std::string_view code, std::optional<std::size_t> line) {
            // With a line, only diagnostics whose range starts on that 0-based line match; without
            // one, any line does. Diagnostics whose code is no string never match.
            Json matching = Json::array();
            if (!given.is_array()) {
                return matching;
            }
            for (const Json& d : given) {
                const auto codeAt = d.find("code");
                if (d.is_object() && codeAt != d.end() && codeAt->is_string() && *codeAt == code &&
                    (!line || d.value("/range/start/line"_json_pointer, Json()) == *line)) {
                    matching.push_back(d);
                }
            }
            return matching;
        };
        const std::string& text = document.text;
        const ResponseDocument read = readResponseDocument(text);
        const LineIndex& index = document.lines(utf8);
        Json actions = Json::array();
        // An action that settles diagnostics the editor sent is marked preferred and carries them;
        // the others carry none.
        const auto action = [&](std::string title, const char* kind, Json edits, Json fixed) {
            Json a = {{"title", std::move(title)},
                      {"kind", kind},
                      {"edit", {{"changes", {{uri, std::move(edits)}}}}}};
            if (!fixed.empty()) {
                a["diagnostics"] = std::move(fixed);
                a["isPreferred"] = true;
            }
            actions.push_back(std::move(a));
        };
        const std::vector<Fix> fixes = findFixes(read);
        for (const Fix& fix : fixes) {
            // fix.line is 1-based, while first and last are the protocol's 0-based lines.
            const bool inRange = fix.line - 1 >= first && fix.line - 1 <= last;
            // A fix without a rule settles no finding and is offered only as a rewrite within the
            // range.
            if (!fix.rule) {
                if (inRange && wanted("refactor.rewrite")) {
                    action(fix.title, "refactor.rewrite", textEdits(index, editsToApply({fix})),
                           {});
                }
                continue;
            }
            // A fix of a byte rule matches diagnostics on any line, since diagnostics placed those
            // findings at the file's start or at a line end. Any fix is offered inside the range,
            // or wherever the editor sends one of its diagnostics.
            const bool wholeFile = aboutTheBytes(*fix.rule);
            Json fixed = diagnosticsWith(ruleRow(*fix.rule).code,
                                         wholeFile ? std::nullopt : std::optional(fix.line - 1));
            if ((inRange || !fixed.empty()) && wanted("quickfix")) {
                action(fix.title, "quickfix", textEdits(index, editsToApply({fix})),
                       std::move(fixed));
            }
        }
        // A value behind an asterisk: without the asterisk the line is the setting it reads
        // as. Not a mend of check --fix, since the asterisk may be there on purpose.
        if (wanted("quickfix")) {
            // The text is checked again here under an empty name and the file's mode, and only
            // this one rule is taken from it.
            for (const Finding& finding : checkResponseFile(
                     text, textCodeSet, "", document.disk ? document.disk->mode : std::nullopt)) {
                const std::size_t at = finding.line - 1;
                // The bounds test keeps read.lines from being indexed past its end, as the check's
                // line numbers come from a separate reading of the text.
                if (finding.rule != Rule::ValueBehindAsterisk || at < first || at > last ||
                    at >= read.lines.size()) {
                    continue;
                }
                const DocumentLine& line = read.lines[at];
                const std::string_view lineText = read.text(line.text);
                const std::size_t mark = lineText.find(COMMENT_MARK);
                if (mark == std::string_view::npos) {
                    continue;
                }
                // The edit removes the single byte at the line's first COMMENT_MARK, offset from
                // the text's start.
                const std::size_t offset = line.text.offset + mark;
                action("remove the asterisk, so that the line sets " + finding.parameter,
                       "quickfix",
                       {{{"range", rangeOf(index, offset, offset + 1)}, {"newText", ""}}},
                       diagnosticsWith(ruleRow(Rule::ValueBehindAsterisk).code, at));
            }
        }
        // Each closest name in place of an unknown one; never on a line that may set the
        // password, whose name may hold it.
        for (std::size_t i = first; i <= last && i < read.lines.size() && wanted("quickfix"); ++i) {
            // Only setting lines whose name matched nothing are offered names. Each closest name
            // gives one action, and all of them share the line's unknown-parameter diagnostics.
            const DocumentLine& line = read.lines[i];
            if (line.kind != LineKind::Setting || line.match.kind != NameKind::None ||
                maySetSecret(read.text(line.text))) {
                continue;
            }
            const Json fixed = diagnosticsWith(ruleRow(Rule::UnknownParameter).code, i);
            for (const std::string& name : closestNames(read.text(line.name))) {
                action("write " + name, "quickfix",
                       {{{"range", rangeOf(index, line.name.offset, line.name.end())},
                         {"newText", name}}},
                       fixed);
            }
        }
        // Offered whenever findFixes found anything, whatever the range, and it settles no
        // diagnostics.
        if (!fixes.empty() && wanted("source.fixAll")) {
            action("mend everything that has one right mend", "source.fixAll",
                   textEdits(index, editsToApply(fixes)), {});
        }
        return actions;
    }

    // Every alignment of the whole document is returned as text edits; the request's formatting
    // options are not read.
    Json formatting(const Json& params) {
        const Document& document = known(stringMember(member(params, "textDocument"), "uri"));
        const LineIndex& index = document.lines(utf8);
        const std::vector<Fix> alignments =
            findAlignments(readResponseDocument(document.text), true);
        return textEdits(index, editsToApply(alignments));
    }
};

// The three callbacks are kept in State and used for the server's whole life.
LanguageServer::LanguageServer(DiskReader readDisk, MessageSender send, LogWriter log)
    : state_(std::make_unique<State>()) {
    state_->readDisk = std::move(readDisk);
    state_->send = std::move(send);
    state_->log = std::move(log);
}

LanguageServer::~LanguageServer() = default;

// A frame that is malformed or too large is only logged with its problem; it gets no reply, as no
// id can be read from it.
void LanguageServer::receive(const Frame& frame) {
    if (frame.kind != Frame::Kind::Message) {
        state_->log("skipped " + frame.problem);
        return;
    }
    state_->message(frame.body);
}

// An exit notification's code, once set, is kept; otherwise the same rule applies: 0 only after a
// shutdown request.
void LanguageServer::endOfInput() {
    if (!state_->exitCode) {
        state_->exitCode = state_->shutDown ? 0 : 1;
    }
}

// Empty until an exit notification or the end of input.
std::optional<int> LanguageServer::exitCode() const {
    return state_->exitCode;
}

}  // namespace kx7
