// One run of Paxtrel on disk: the user's file read under its own name and left as it is, the
// corrected copy written beside it and put in place only once it is complete.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace postproc {

/// The names of one run: the user's file and the output.
struct FileNames {
    std::string chosen;
    std::string output;
};

/// The path without its extension: from the last '.' of the last element on, unless nothing but
/// dots stands before that '.' in the element.
std::string baseOf(const std::string& path);
FileNames fileNamesFor(const std::string& chosen);

void printInstructions(std::ostream& console);

/// The moments of a run between which its files change.
enum class RunStep {
    Started,       ///< the names are checked, nothing is read yet
    InputRead,     ///< the user's file is in memory
    OutputCreated, ///< the new output exists, unnamed or under its part name, still empty
    OutputWritten, ///< all of it is written and on the disk
    OutputNamed,   ///< it has its part name, just before it replaces an older output
    Finished,      ///< the output is in place
};

struct RunOptions {
    /// Called at every step; tests stop the run there.
    std::function<void(RunStep)> atStep;
    /// Writes the output under a part name at once, as on a file system that has no unnamed
    /// files; otherwise that is only the way when it has none.
    bool namedPartOnly = false;
};

/// Converts the file at `chosen`. Messages for the user go to `console`; the result is the exit
/// status of the program.
int convertFile(const std::string& chosen, std::ostream& console, const RunOptions& options = {});

/// The file chooser: the path of one existing file, or nothing when the user cancels.
using ChooseFile = std::function<std::optional<std::string>()>;

/// The whole program after its window exists: the instructions, the pause, the choice of file and
/// the conversion.
int runPaxtrel(const ChooseFile& choose, std::ostream& console,
               std::chrono::milliseconds pause = std::chrono::seconds(1));

} // namespace postproc
