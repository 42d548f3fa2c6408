// File names as the tools expect them: '\' read as '/', and names that match without regard to
// ASCII case, as they would on the file system the tools were made for.
#pragma once

#include <string>
#include <string_view>

namespace host {

/// '\' becomes '/'.
std::string nativePath(std::string_view path);

/// The existing path that `path` names: the exact name if it exists, else each component looked up
/// without regard to case (exact match first, then the first case-insensitive match in byte order).
/// Returns the native form of `path` unchanged when nothing matches.
std::string resolveExisting(std::string_view path);

/// The path to create or overwrite: an existing file under another case is reused, so no second
/// file of the same name appears; otherwise the directory is resolved and the name kept.
std::string resolveForWriting(std::string_view path);

bool fileExists(std::string_view path);      ///< a regular file (case-insensitive lookup)
bool directoryExists(std::string_view path); ///< a directory (case-insensitive lookup)
bool changeDirectory(std::string_view path); ///< chdir with case-insensitive lookup

/// Case-insensitive ASCII comparison.
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace host
