#pragma once

// What a save tells its caller: done, or the step that failed with the system's error number.

#include <string>

namespace kx7::files {

enum class FileStep {
    Done,        // nothing failed
    Inspect,     // reading the name's status or following its symbolic links
    FollowLink,  // a symbolic link that is not followed (a sticky directory's; EACCES)
    Kind,        // the name is something that this save does not replace (error is 0)
    Create,      // creating the temporary file
    Open,        // opening the existing file or directory
    Reserve,     // reserving the space of the new bytes in a file written in place
    Write,
    Truncate,     // cutting a file written in place to the new length
    Owner,        // giving the new file the old one's owner and group
    Permissions,  // giving the new file the old one's permission bits
    OwnerOnly,    // taking the group's and others' access from a file written in place
    Sync,         // flushing the new bytes to the disk
    Close,
    Rename,  // putting the new file under its name
    DirectorySync,
    Interrupted,  // a batch stopped by a signal (error is EINTR)
    Compose,      // the caller could not give a file's bytes (error is 0)
};

struct FileResult {
    FileStep step = FileStep::Done;
    int error = 0;  // errno of the failed step

    constexpr bool ok() const { return step == FileStep::Done; }
    bool operator==(const FileResult&) const = default;
};

// The failure as one English phrase, such as "No space left on device", whatever the
// user's locale; empty for a result that is done.
std::string errorText(const FileResult& result);

}  // namespace kx7::files
