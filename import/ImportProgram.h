// The body of the two import programs: check the converter's text and write the imported file
// and its drawing, or the error file, each whole or not at all.
#pragma once

#include <string>
#include <vector>

namespace import {

enum class ImportKind { Schematic, Symbol };

/// The files of one import of `source` (BASE.asc or BASE.asy).
struct ImportNames {
    std::string base;
    std::string result;  // BASE.sch or BASE.sym
    std::string drawing; // BASE.svg or BASE_sym.svg
    std::string errors;  // BASE.err
};

ImportNames importNames(const std::string& source, ImportKind kind);

/// Runs one import with the program's arguments (without the program name). Returns the exit
/// status: 0 imported, 1 the text had a fault (BASE.err written), 2 no usable argument.
int runImport(const std::vector<std::string>& args, ImportKind kind);

} // namespace import
