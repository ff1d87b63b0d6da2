#pragma once

// kx7resp-tool's language server: the checker's findings as diagnostics, the names and values
// a response file takes as completions, help on names, the fix engine's mends as code actions
// and the dialog's alignment as formatting, over the Language Server Protocol 3.17. The
// messages come and go as JSON bodies; their framing and the process's input and output are
// the caller's (lsp_message.h, lsp_command.h).
//
// The editor hands over its text as UTF-8, so the text is checked as UTF-8 whatever the
// user's locale: a character of several bytes counts once, as a double-byte character counts
// once in its own code set. An editor may also hand over text whose line ends and byte-order
// mark differ from the file's, so the findings about those (and about UTF-16) come from the
// file's bytes on disk, read when the document is opened and saved; a document that is no file
// on disk has them from its text.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tool/lsp_message.h"

namespace kx7 {

// A file's bytes and its permission bits, as read from disk.
struct DiskFile {
    std::string bytes;
    std::optional<std::uint32_t> mode;
};

// Reads the file at a path; nothing when it is no regular file or cannot be read.
using DiskReader = std::function<std::optional<DiskFile>(const std::string& path)>;
// Sends one message's JSON body.
using MessageSender = std::function<void(const std::string& body)>;
// Tells the user's log about input that gets no answer: a line without its end.
using LogWriter = std::function<void(const std::string& line)>;

class LanguageServer {
  public:
    LanguageServer(DiskReader readDisk, MessageSender send, LogWriter log);
    ~LanguageServer();

    void receive(const Frame& frame);
    // The input ended, with or without an exit notification.
    void endOfInput();
    // Set once the exit notification has come or the input has ended: 0 after a shutdown
    // request, else 1.
    std::optional<int> exitCode() const;

    // Every body is at most this long (8 MiB): a response file's 1 MiB with every byte
    // written as a JSON escape.
    static constexpr std::size_t MESSAGE_LIMIT = 8 * 1024 * 1024;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kx7
