#pragma once

// Where new bytes wait before they take a file's name, for the single save and the batch
// alike: an unnamed file in the directory where the file system offers one (O_TMPFILE on
// ext4, tmpfs, xfs, btrfs), which a killed process leaves nowhere, or else a new file under
// a hidden name. Not part of the layer's interface.

#include <fcntl.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "files/write_support.h"

namespace kx7::files::detail {

// A directory in which names are taken: a descriptor (or AT_FDCWD) and the prefix that names
// the directory from there ("" or "some/dir/").
struct Place {
    int fd = AT_FDCWD;
    std::string_view prefix;

    std::string at(std::string_view name) const;
};

// The mode a new file is made with: 0666, or 0600 for one that holds a secret; less the
// umask.
inline constexpr mode_t NEW_FILE_MODE = 0666;
inline constexpr mode_t OWNER_ONLY_MODE = 0600;

// An unnamed file open for writing in the place, with the mode (less the umask). Invalid with
// errno set when it could not be made; where the reason is that the file system or the
// system offers none, offersNoUnnamedFiles(errno) is true and a named file is the way.
Descriptor createUnnamed(const Place& place, mode_t mode = NEW_FILE_MODE);
bool offersNoUnnamedFiles(int error);

// Gives the unnamed file `fd` the name in the place; never replaces: an existing name fails
// with EEXIST. Returns 0 or the errno.
int linkUnnamed(int fd, const Place& place, std::string_view name);

// A new name for the temporary file of `name` in the same directory: a leading dot, `name`
// (cut short where the whole would be longer than a file name may be) and a suffix that
// differs from one call to the next and between processes.
std::string temporaryName(std::string_view name);

// A new file under a new temporary name for `forName`, created exclusively, with the mode
// (less the umask); `temporary` receives its name in the place. Invalid with errno set on
// failure.
Descriptor createNamed(const Place& place, std::string_view forName, std::string& temporary,
                       mode_t mode = NEW_FILE_MODE);

// Links the unnamed file under a new temporary name for `forName`; `temporary` receives it.
// Returns 0 or the errno.
int linkUnnamedAsTemporary(int fd, const Place& place, std::string_view forName,
                           std::string& temporary);

// Renames `from` to `to` in the place unless `to` exists (EEXIST); on a file system that
// cannot rename without replacing, a new link and the removal of the old name do the same.
// Returns 0 or the errno.
int renameNoReplace(const Place& place, const std::string& from, const std::string& to);

}  // namespace kx7::files::detail
