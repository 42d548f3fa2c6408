// Whole pipeline runs inside the test program, with the tools of a directory of the test's own.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pipelinerun {

/// A temporary tool directory holding the minimiser and what `fill` writes into it (the gate
/// libraries a test chooses from). Removed when the test program ends.
class ToolDir {
public:
    explicit ToolDir(const std::function<void(const std::string& path)>& fill);
    ~ToolDir();
    ToolDir(const ToolDir&) = delete;
    ToolDir& operator=(const ToolDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// Runs the whole pipeline in this process (cover question answered `answer`, a clock that lets
/// the expander's pause pass at once); the console lines.
std::vector<std::string> runInProcess(const std::string& toolDir, const std::string& commandLine,
                                      const std::string& answer = "-");

bool contains(const std::vector<std::string>& lines, const std::string& line);

/// A table of a run matrix: an example of the program directory, or a text of the test's own.
struct TableCase {
    const char* name;
    const char* file; ///< an example of the program directory, or null for `text`
    const char* text;
    const char* flipFlop; ///< empty for a function table
};

/// Prints the case's name, so the test names that list the parameter stay the same on every build.
inline void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

std::string tableText(const TableCase& c);

/// The command line of one run of a matrix on table `c`: the mode options, "/I " and "/R " when
/// asked, the converter's option with its library (such as "/DG3"), the table file t.tbl and, for
/// a state machine, its flip-flop type.
std::string runCommand(const std::string& mode, bool inv, bool registerOutputs,
                       const std::string& libraryOption, const TableCase& c);

/// Tables that both gate converters' run matrices draw: wide gates on every level, and constant,
/// unused and single-literal outputs.
extern const char* const kWideTable;
extern const char* const kConstantTable;

/// A machine whose last state's code says nothing of any state variable: in state st1 with X = 1
/// (a row of the table) the answer to the cover question once set both S2 and R2 of SR
/// flip-flops.
extern const char* const kSilentNextStateTable;

} // namespace pipelinerun
