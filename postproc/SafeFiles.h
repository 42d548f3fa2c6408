// The few file operations Paxtrel needs, with the rules of this system: a rename never replaces
// a file, and names are found without regard to case.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace postproc {

/// A failed read, write or create, with the message for the user.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Renames `from` to `to` unless `to` exists. Returns 0 or the errno value. Safe to call from a
/// signal handler.
int renameNoReplace(const char* from, const char* to) noexcept;

/// The existing entry that `path` names without regard to ASCII case: `path` itself when it
/// exists as written, else the first match in byte order among the directory's entries.
std::optional<std::string> findIgnoringCase(const std::string& path);

std::string readWholeFile(const std::string& path);

/// Writes all of `bytes` to `fd`; returns 0 or the errno value.
int writeAll(int fd, std::string_view bytes) noexcept;

} // namespace postproc
