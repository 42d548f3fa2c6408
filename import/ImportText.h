// Line checking shared by the two import programs: the number and word forms of the drawing and
// symbol texts, the fault record they report and the SVG text helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace import {

/// The first line that breaks the text's forms: its number (from 1), what is wrong, the line.
struct LineFault {
    int lineNumber = 0;
    std::string what;
    std::string line;
};

/// The text split into lines at LF, a CR before the LF dropped; a last line without an end is
/// kept, the empty piece after a final line end is not.
std::vector<std::string> splitTextLines(std::string_view text);

/// The words of a line separated by single blanks; nullopt when the line has a leading or
/// trailing blank, two blanks in a row, a tab or other control character.
std::optional<std::vector<std::string>> singleBlankWords(std::string_view line);

/// A number as the converters write it: decimal, '-' only when negative, no leading zeros.
std::optional<std::int32_t> sheetNumber(std::string_view word);

/// Text for an SVG document: &, <, >, " and ' as entities, control characters dropped, and a
/// byte that is no part of a well-formed UTF-8 character as the reference to its Latin-1 character.
std::string svgEscape(std::string_view text);

/// The whole content of a file; nullopt when it cannot be opened or reading it fails.
std::optional<std::string> readFileWhole(const std::string& path);

/// Writes `content` to `path` through a temporary file beside it and a rename, so that a
/// reader never sees a partial file. Returns false when the file could not be written.
bool writeFileWhole(const std::string& path, std::string_view content);

/// From here on, a stop signal (SIGTERM, SIGINT, SIGHUP) removes the file that writeFileWhole is
/// writing before it ends the program, so that a stopped import leaves no part of a file.
void removePartialFilesOnStop();

/// Removes a file if it is there; true when it is gone afterwards.
bool removeFile(const std::string& path);

} // namespace import
