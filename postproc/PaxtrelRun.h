// One run of Paxtrel on disk: the user's file renamed for the run and given its name back on
// every way out, the corrected copy written beside it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace postproc {

/// The names of one run: the user's file, the name it carries during the run, and the output.
struct FileNames {
    std::string chosen;
    std::string working;
    std::string output;
};

/// The path without its extension: from the last '.' of the last element on, unless nothing but
/// dots stands before that '.' in the element.
std::string baseOf(const std::string& path);
FileNames fileNamesFor(const std::string& chosen);

void printInstructions(std::ostream& console);

/// Converts the file at `chosen`. Messages for the user go to `console`; the result is the exit
/// status of the program.
int convertFile(const std::string& chosen, std::ostream& console);

/// The file chooser: the path of one existing file, or nothing when the user cancels.
using ChooseFile = std::function<std::optional<std::string>()>;

/// The whole program after its window exists: the instructions, the pause, the choice of file and
/// the conversion.
int runPaxtrel(const ChooseFile& choose, std::ostream& console,
               std::chrono::milliseconds pause = std::chrono::seconds(1));

} // namespace postproc
