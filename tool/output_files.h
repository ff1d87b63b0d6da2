#pragma once

// Where the tool's bytes go: standard output, one file, or a batch of files in a directory.
// Each returns nothing when all went well, else one sentence for the user.

#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kx7 {

std::string writeStandardOutput(std::string_view bytes);

// A new name, or with replace an existing file, which is never left partly written.
std::string writeFile(const std::string& path, std::string_view bytes, bool replace);

struct OutputFile {
    std::string_view name;  // a plain name inside the directory
    std::string_view bytes;
};

// Every file or none: nothing is under a file's name until every file is written and on the
// disk (one sync for the batch). Without replace, a name that exists fails the batch.
// steps, when given, counts the work done as the file layer's batch does: twice a file.
std::string writeBatch(const std::string& directory, std::span<const OutputFile> files,
                       bool replace, std::atomic<std::size_t>* steps = nullptr);

// The system's description of an error number, in English whatever the locale.
std::string errorText(int error);

}  // namespace kx7
