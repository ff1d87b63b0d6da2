#pragma once

// The file operations of the Save command: an existence test, making a read-only file
// writable, and opening the response file.

#include <memory>
#include <optional>
#include <string>

#include "response/text_stream.h"

namespace kx7 {

struct FileStatus {
    bool directory;
    bool writable;  // POSIX: the owner-write bit; Windows: the read-only attribute is clear
};

// The status of an existing name (a symbolic link is followed); nothing when the name does
// not exist or its status cannot be read.
std::optional<FileStatus> queryFileStatus(const std::string& path);

// Lets the owner write the file and changes no other permission. False when that failed.
bool makeWritable(const std::string& path);

// Creates the file or empties it, for writing bytes as they are. The stream keeps what is
// written and hands it to the system at close, in as few writes as it takes; close() is
// false when any of them, or the closing of the file, failed (a full disk, for one).
// Nothing when the file cannot be opened for writing, for instance when path is a directory.
// A stream destroyed without close() closes the file and drops what it kept.
// A file size limit fails the write too: unless the program handles SIGXFSZ itself, the open
// sets it to be ignored, for the whole process, as its default action ends the program.
std::unique_ptr<TextStream> openForWriting(const std::string& path);

}  // namespace kx7
