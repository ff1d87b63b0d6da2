#pragma once

// The file operations of the Save command: an existence test, making a read-only file
// writable, and opening the response file.

#include <optional>
#include <string>
#include <string_view>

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

// Creates the file or empties it and writes bytes, as they are; false when the file cannot
// be opened for writing (a directory, for one), or a write or the close failed (a full disk).
// A file size limit fails the write too: unless the program handles SIGXFSZ itself, it is set
// to be ignored, for the whole process, as its default action ends the program.
bool replaceFileContent(const std::string& path, std::string_view bytes);

}  // namespace kx7
