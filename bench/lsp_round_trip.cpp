// The language server's round trip: from a change sent to its diagnostics received, over
// pipes, for a 2,000-line response file, beside a plain echo server with the same framing
// that sends back a message of the same size. Two kinds of change: the whole text (as an
// editor that syncs in full sends it) and one character (incremental sync). The two servers
// take turns, change after change, so that the machine's load meets both alike.
// Usage: lsp_round_trip TOOL ECHO ROUNDS GOLDEN, GOLDEN the dialog's largest file; prints
// NAME=VALUE lines (medians in microseconds).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tool/lsp_message.h"
#include "tool/lsp_server.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The text is padded with note lines until it holds LINES - 1 line ends; the AGENTPRI line then
// makes it LINES lines, and the printed lsp_lines is that count.
constexpr std::size_t LINES = 2000;
constexpr const char* URI = "file:///bench/site.rsp";

// A child process joined by two pipes: framed messages go to its standard input and are read back,
// frame by frame, from its standard output.
class Peer {
  public:
    // The words are taken by value because execv needs writable char pointers, which data() of
    // each owned string gives.
    explicit Peer(std::vector<std::string> command) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> argv;
            for (std::string& word : command) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            // Reached only when execv fails; _Exit ends the child without flushing stdio buffers
            // or running exit handlers copied from the parent by fork.
            std::_Exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // to_ writes into the child's standard input and from_ reads its standard output.
        to_ = in[1];
        from_ = out[0];
    }
    // Closing to_ before waitpid gives the child the end of its input, on which the echo server
    // returns, so the wait does not hang on it.
    ~Peer() {
        ::close(to_);
        ::close(from_);
        ::waitpid(pid_, nullptr, 0);
    }

    // Loops over partial writes until the whole frame is out; any failed write ends the whole
    // benchmark with status 1.
    void send(const std::string& body) {
        const std::string bytes = kx7::framed(body);
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t written = ::write(to_, bytes.data() + at, bytes.size() - at);
            if (written <= 0) {
                std::perror("write");
                std::exit(1);
            }
            at += static_cast<std::size_t>(written);
        }
    }

    // A frame already buffered is returned before reading again, so several messages that arrive
    // in one read come out one per call; a closed pipe or read error exits 1.
    std::string receive() {
        for (;;) {
            if (auto frame = reader_.next()) {
                return frame->body;
            }
            const ssize_t got = ::read(from_, chunk_.data(), chunk_.size());
            if (got <= 0) {
                std::fputs("the server ended\n", stderr);
                std::exit(1);
            }
            reader_.feed({chunk_.data(), static_cast<std::size_t>(got)});
        }
    }

    // The next message with this method, skipping others.
    Json receiveMethod(const std::string& method) {
        // Responses have no method and read as "", so they are skipped along with notifications of
        // other methods.
        for (;;) {
            Json message = Json::parse(receive());
            if (message.value("method", "") == method) {
                return message;
            }
        }
    }

  private:
    pid_t pid_;
    int to_ = -1;
    int from_ = -1;
    // The limit is the server's own, so any message the server may send fits.
    kx7::MessageReader reader_{kx7::LanguageServer::MESSAGE_LIMIT};
    std::string chunk_ = std::string(64 * 1024, '\0');
};

// Sorts a copy; with an even count it takes the upper middle, e.g. four values give the third
// smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: lsp_round_trip TOOL ECHO ROUNDS GOLDEN\n", stderr);
        return 2;
    }
    // The loop runs rounds + 20 times and keeps only the last rounds.
    const int rounds = std::atoi(argv[3]);
    // The dialog's largest file, then an administrator's notes, and one setting at the end
    // whose value the changes turn from accepted (220) to refused (250) and back.
    std::ifstream golden(argv[4], std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()};
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // Example: a golden file with 300 line ends gets notes 0300 to 1998, leaving lines at 1999.
    for (char note[64]; lines + 1 < LINES; ++lines) {
        std::snprintf(note, sizeof note, "* note %04zu for rack %02zu, bay %zu\r\n", lines,
                      lines % 40, lines % 7);
        text += note;
    }
    // The count of line ends is the zero-based index of the line appended next, the AGENTPRI line.
    const std::size_t lastLine = lines;
    // texts[0] carries the accepted 220 and texts[1] the refused 250; changes pick one by version
    // parity.
    std::string texts[2] = {text + "AGENTPRI = 220\r\n", text + "AGENTPRI = 250\r\n"};

    Peer server({argv[1], "lsp"});
    Peer echo({argv[2]});
    server.send(Json{{"jsonrpc", "2.0"},
                     {"id", 1},
                     {"method", "initialize"},
                     {"params", {{"capabilities", Json::object()}}}}
                    .dump());
    // The initialize reply is awaited and discarded before the initialized notification, as the
    // protocol orders them.
    server.receive();
    server.send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
    server.send(
        Json{{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument",
                {{"uri", URI}, {"languageId", "kx7resp"}, {"version", 0}, {"text", texts[0]}}}}}}
            .dump());
    // The diagnostics of the opened text are taken here so that no timed round receives them.
    server.receiveMethod("textDocument/publishDiagnostics");

    const auto fullChange = [&](int version) {
        const Json change = {{"text", texts[version % 2]}};
        return Json{{"jsonrpc", "2.0"},
                    {"method", "textDocument/didChange"},
                    {"params",
                     {{"textDocument", {{"uri", URI}, {"version", version}}},
                      {"contentChanges", Json::array({change})}}}}
            .dump();
    };
    // Replaces the middle digit of the last line only, leaving the rest of the text as the server
    // holds it.
    const auto oneCharacter = [&](int version) {
        // "AGENTPRI = 2?0": the digit at character 12 of the last line.
        const Json range = {{"start", {{"line", lastLine}, {"character", 12}}},
                            {"end", {{"line", lastLine}, {"character", 13}}}};
        const Json change = {{"range", range}, {"text", version % 2 ? "5" : "2"}};
        return Json{{"jsonrpc", "2.0"},
                    {"method", "textDocument/didChange"},
                    {"params",
                     {{"textDocument", {{"uri", URI}, {"version", version}}},
                      {"contentChanges", Json::array({change})}}}}
            .dump();
    };
    // Measures one send and the awaited answer on the steady clock, in microseconds.
    const auto timed = [](auto&& roundTrip) {
        const auto start = Clock::now();
        roundTrip();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    std::vector<double> serverFull, echoFull, serverEdit, echoEdit;
    std::size_t findings[2] = {0, 0};
    // Each round takes two versions: the full change an odd one, sending the refused 250 text, and
    // the edit the next even one, writing 2 back so the file is accepted again.
    int version = 0;
    for (int round = 0; round < rounds + 20; ++round) {
        const std::string full = fullChange(++version);
        Json published;
        const double sFull = timed([&] {
            server.send(full);
            published = server.receiveMethod("textDocument/publishDiagnostics");
        });
        // Diagnostics of the full change are counted by parity and checked once after the loop.
        findings[version % 2] = published["params"]["diagnostics"].size();
        // The echo server gets the very same message, so its time is the cost of framing and pipes
        // for equal bytes.
        const double eFull = timed([&] {
            echo.send(full);
            echo.receive();
        });
        const std::string edit = oneCharacter(++version);
        const double sEdit = timed([&] {
            server.send(edit);
            published = server.receiveMethod("textDocument/publishDiagnostics");
        });
        // An even edit restores 220 and must bring no diagnostics; any other count ends the run.
        if (published["params"]["diagnostics"].size() != (version % 2 ? 1u : 0u)) {
            std::fputs("the one-character change did not bring its diagnostics\n", stderr);
            return 1;
        }
        const double eEdit = timed([&] {
            echo.send(edit);
            echo.receive();
        });
        if (round >= 20) {  // the first rounds warm the caches
            serverFull.push_back(sFull);
            echoFull.push_back(eFull);
            serverEdit.push_back(sEdit);
            echoEdit.push_back(eEdit);
        }
    }
    // The refused 250 must have brought exactly one diagnostic.
    if (findings[0] != 0 || findings[1] != 1) {
        std::fputs("the full changes did not bring their diagnostics\n", stderr);
        return 1;
    }
    // The shutdown reply is awaited before exit, so the server has answered before the destructors
    // close its pipes and wait for it.
    server.send(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
    server.receive();
    server.send(R"({"jsonrpc":"2.0","method":"exit"})");
    // Message sizes are taken at version 1; later versions differ only in their version digits.
    std::printf("lsp_lines=%zu\nlsp_file_bytes=%zu\nlsp_full_bytes=%zu\nlsp_edit_bytes=%zu\n",
                lastLine + 1, texts[0].size(), fullChange(1).size(), oneCharacter(1).size());
    std::printf(
        "lsp_full_us=%.0f\nlsp_echo_full_us=%.0f\nlsp_edit_us=%.0f\nlsp_echo_edit_us=%.1f\n",
        median(serverFull), median(echoFull), median(serverEdit), median(echoEdit));
    return 0;
}
