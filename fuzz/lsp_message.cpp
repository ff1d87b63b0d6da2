// The language server's message reader over any stream, and the server over what it reads.
//
// The changes of a document that are read without a JSON tree are the tree's.
//
// Input: one byte, the size of the pieces the stream arrives in (1 to 256), then the stream.
// The server is initialized first, so that every request reaches its handler.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "tool/lsp_change.h"
#include "tool/lsp_message.h"
#include "tool/lsp_server.h"

namespace {

constexpr std::size_t LIMIT = 4096;

std::vector<kx7::Frame> framesOf(std::string_view stream, std::size_t piece) {
    kx7::MessageReader reader(LIMIT);
    std::vector<kx7::Frame> frames;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.feed(stream.substr(at, piece));
        while (auto frame = reader.next()) {
            frames.push_back(std::move(*frame));
        }
    }
    return frames;
}

// Whether a JSON tree holds the changes that were read from its bytes.
bool sameChanges(const kx7::DocumentChanges& read, const nlohmann::json& tree) {
    try {
        if (!tree.is_object() || tree.contains("id") ||
            tree.at("method") != "textDocument/didChange") {
            return false;
        }
        const nlohmann::json& document = tree.at("params").at("textDocument");
        const nlohmann::json version = document.value("version", nlohmann::json());
        if (document.at("uri") != read.uri ||
            (read.version ? version != *read.version : !version.is_null())) {
            return false;
        }
        const nlohmann::json& changes = tree.at("params").at("contentChanges");
        if (!changes.is_array() || changes.size() != read.changes.size()) {
            return false;
        }
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const kx7::TextChange& change = read.changes[i];
            if (changes[i].at("text") != change.text ||
                changes[i].contains("range") != change.range.has_value()) {
                return false;
            }
            if (change.range) {
                const nlohmann::json& range = changes[i].at("range");
                const auto same = [&](const char* end, const kx7::TextPosition& position) {
                    return range.at(end).at("line") == position.line &&
                           range.at(end).at("character") == position.character;
                };
                if (!same("start", change.range->start) || !same("end", change.range->end)) {
                    return false;
                }
            }
        }
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const std::size_t piece = input.take<std::uint8_t>() % 256 + 1;
    const std::string stream = input.rest();

    const std::vector<kx7::Frame> frames = framesOf(stream, piece);
    const std::vector<kx7::Frame> whole = framesOf(stream, stream.size() + 1);
    // How the bytes arrive changes nothing.
    KX7_FUZZ_CHECK(frames.size() == whole.size());
    std::size_t bodies = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const kx7::Frame& frame = frames[i];
        KX7_FUZZ_CHECK(frame.kind == whole[i].kind && frame.body == whole[i].body);
        KX7_FUZZ_CHECK(frame.body.size() <= LIMIT);
        KX7_FUZZ_CHECK((frame.kind == kx7::Frame::Kind::Message) == frame.problem.empty());
        bodies += frame.body.size();
        if (const auto changes = kx7::readDidChange(frame.body)) {
            KX7_FUZZ_CHECK(
                sameChanges(*changes, nlohmann::json::parse(frame.body, nullptr, false)));
        }
    }
    KX7_FUZZ_CHECK(bodies <= stream.size());

    // Whatever it reads, the server answers in JSON and never stops by itself but on exit.
    bool sentJson = true;
    kx7::LanguageServer server(
        [](const std::string&) { return std::optional<kx7::DiskFile>(); },
        [&](const std::string& body) { sentJson = sentJson && nlohmann::json::accept(body); },
        [](const std::string&) {});
    server.receive(
        {kx7::Frame::Kind::Message,
         R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})",
         {}});
    for (const kx7::Frame& frame : frames) {
        server.receive(frame);
    }
    KX7_FUZZ_CHECK(sentJson);
    return 0;
}
