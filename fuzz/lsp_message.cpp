// The language server's message reader over any stream, and the server over what it reads.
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
