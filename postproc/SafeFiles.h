// The few file operations Paxtrel needs, with the rules of this system: names are found without
// regard to case, and what is not a regular file is never opened for reading or writing.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace postproc {

/// A failed read, write or create, with the message for the user.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// What a file of this mode is, for a message: "a named pipe", "a directory", ...
std::string kindOfFile(mode_t mode);

/// The bytes of a regular file and which file it was.
struct InputFile {
    std::string bytes;
    dev_t device = 0;
    ino_t inode = 0;
};

/// Reads the regular file at `path`; throws FileError for anything else, which it never opens,
/// so that a named pipe cannot hold the run.
InputFile readRegularFile(const std::string& path);

/// The existing entry that `path` names without regard to ASCII case: `path` itself when it
/// exists as written, else the first match in byte order among the directory's entries.
std::optional<std::string> findIgnoringCase(const std::string& path);

/// Writes all of `bytes` to `fd`; returns 0 or the errno value.
int writeAll(int fd, std::string_view bytes) noexcept;

} // namespace postproc
