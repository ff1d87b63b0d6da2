// The floor of the language server's benchmark: reads messages with the language server's
// own framing (MessageReader) and sends each body straight back, framed the same way; nothing
// is parsed. It ends when its input does.

#include <unistd.h>

#include <cerrno>
#include <string>

#include "tool/lsp_message.h"
#include "tool/lsp_server.h"

int main() {
    kx7::MessageReader reader(kx7::LanguageServer::MESSAGE_LIMIT);
    std::string chunk(64 * 1024, '\0');
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return 0;
        }
        reader.feed({chunk.data(), static_cast<std::size_t>(got)});
        while (auto frame = reader.next()) {
            const std::string out = kx7::framed(frame->body);
            for (std::size_t at = 0; at < out.size();) {
                const ssize_t written = ::write(STDOUT_FILENO, out.data() + at, out.size() - at);
                if (written <= 0) {
                    return 1;
                }
                at += static_cast<std::size_t>(written);
            }
        }
    }
}
