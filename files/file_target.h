#pragma once

// What a name that a save is given stands for: the file its symbolic links lead to, or an
// open descriptor of this process. Shared by the single save and the batch; not part of the
// layer's interface.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "files/file_result.h"

namespace kx7::files::detail {

struct FileTarget {
    std::string name;  // where the file is, or is to be created
    bool exists = false;
    struct stat status {};  // of what is at `name`, links not followed, when it exists
    int descriptor = -1;    // an open descriptor of this process that the name stands for
};

// Looks at `path`. With `follow`, symbolic links are followed, a chain of them and a
// dangling one, as the kernel follows them, but never out of a sticky directory that others
// may write into (as /tmp) when the link belongs neither to this user nor to the directory's
// owner: that is refused (FileStep::FollowLink, EACCES), as the kernel refuses to open such
// a link. Without `follow` the name is taken as it is. Either way a name of an open
// descriptor of this process (/dev/stdout, /dev/fd/1, /proc/self/fd/1 and their links) gives
// the descriptor, and another process's descriptor, or any other link inside /proc, is
// refused (FileStep::Kind).
FileResult findTarget(const std::string& path, bool follow, FileTarget& target);

// The descriptor that `name` stands for by its spelling alone: /dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and /proc/PID/fd/N with
// this process's id; nothing for any other name.
std::optional<int> descriptorNamed(std::string_view name);

// The directory part of a name with its final '/', or nothing; and the last component.
std::string_view directoryPart(std::string_view path);
std::string_view lastComponent(std::string_view path);

}  // namespace kx7::files::detail
