/*
 * Helpers for the whole-pipeline tests. ToolDir is a temporary tool directory that is filled once
 * and removed when destroyed. runInProcess runs the tavrolo tool of a given directory in this
 * process and returns its console lines. runCommand builds the command line for one matrix run.
 * The file also holds the table texts those matrices use.
 */
#include "tests/convert/gates/PipelineRun.h"

#include "gui/RegisterTools.h"
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace pipelinerun {

namespace fs = std::filesystem;

ToolDir::ToolDir(const std::function<void(const std::string& path)>& fill) {
    // mkdtemp replaces the six X characters in place, so afterwards `pattern` holds the path of
    // the directory it created.
    std::string pattern = (fs::temp_directory_path() / "tavrolo-tools-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create the tool directory");
    }
    path_ = pattern;
    // The minimiser is linked into the directory rather than copied; `fill` then adds whatever
    // else the tests need.
    fs::create_symlink(testsupport::programDir() + "/brevoxil.exe", path_ + "/brevoxil.exe");
    fill(path_);
}

// Uses the error_code overload so the destructor never throws, even if removal fails.
ToolDir::~ToolDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Each call registers the tools and installs the host handlers: the cover question is answered
// with `answer`, and any other line request gets an empty line. The FakeClock stays alive for the
// whole run. Console output goes into `memo` only while `redirect` exists, so the inner scope ends
// the redirection before the lines are returned.
std::vector<std::string> runInProcess(const std::string& toolDir, const std::string& commandLine,
                                      const std::string& answer) {
    gui::registerTools();
    host::SetSelectCoverHandler([answer] { return answer; });
    host::SetAskLineHandler([] { return std::string(); });
    testsupport::FakeClock clock(host::LocalTime{}, 100);
    host::VectorLines memo;
    {
        host::OutputRedirect redirect(memo);
        host::RunTool(toolDir + "/tavrolo", commandLine);
    }
    return memo.lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// `file` takes precedence over `text` and is read from the examples directory under the program
// directory.
std::string tableText(const TableCase& c) {
    return c.file ? testsupport::readFile(testsupport::programDir() + "/examples/" + c.file)
                  : c.text;
}

// Example: mode "/P /O", inv true, no register outputs, option "/FL3/X" and flip-flop "JK" give
// "/P /O /I /FL3/X t.tbl JK". An empty mode adds no leading space. `c.flipFlop` must not be null,
// because it is dereferenced.
std::string runCommand(const std::string& mode, bool inv, bool registerOutputs,
                       const std::string& libraryOption, const TableCase& c) {
    return mode + (mode.empty() ? "" : " ") + (inv ? "/I " : "") + (registerOutputs ? "/R " : "") +
           libraryOption + " t.tbl" + (*c.flipFlop ? std::string(" ") + c.flipFlop : "");
}

const char* const kSilentNextStateTable = R"(TABLE M10442
INPUT X
OUTPUT Z OUT W
STATES
st0   100
st1   110
st2   000
UNSP  ...
END
st0  0 | st0  000
st1  1 | UNSP 001
st1  0 | st2  001
st2  1 | st0  001
st2  0 | UNSP 001
END
)";

const char* const kWideTable = R"(TABLE wide
INPUT A B C D E
OUTPUT PAR XO ALL
" PAR is the parity of A to D (eight terms of four literals either way), XO is
" (A xor B) and (C or D or E), ALL the product of all five inputs.
  0 0 0 0 0  | 0 0 0
  0 0 0 0 1  | 0 0 0
  0 0 0 1 0  | 1 0 0
  0 0 0 1 1  | 1 0 0
  0 0 1 0 0  | 1 0 0
  0 0 1 0 1  | 1 0 0
  0 0 1 1 0  | 0 0 0
  0 0 1 1 1  | 0 0 0
  0 1 0 0 0  | 1 0 0
  0 1 0 0 1  | 1 1 0
  0 1 0 1 0  | 0 1 0
  0 1 0 1 1  | 0 1 0
  0 1 1 0 0  | 0 1 0
  0 1 1 0 1  | 0 1 0
  0 1 1 1 0  | 1 1 0
  0 1 1 1 1  | 1 1 0
  1 0 0 0 0  | 1 0 0
  1 0 0 0 1  | 1 1 0
  1 0 0 1 0  | 0 1 0
  1 0 0 1 1  | 0 1 0
  1 0 1 0 0  | 0 1 0
  1 0 1 0 1  | 0 1 0
  1 0 1 1 0  | 1 1 0
  1 0 1 1 1  | 1 1 0
  1 1 0 0 0  | 0 0 0
  1 1 0 0 1  | 0 0 0
  1 1 0 1 0  | 1 0 0
  1 1 0 1 1  | 1 0 0
  1 1 1 0 0  | 1 0 0
  1 1 1 0 1  | 1 0 0
  1 1 1 1 0  | 0 0 0
  1 1 1 1 1  | 0 0 1
END
)";

const char* const kConstantTable = R"(TABLE consts
INPUT A B C
OUTPUT ONE ZERO F NB
" ONE and ZERO are constant, C is never used, NB is a single complemented literal.
  0 0 - | 1 0 0 1
  0 1 - | 1 0 0 0
  1 0 - | 1 0 0 1
  1 1 - | 1 0 1 0
END
)";

} // namespace pipelinerun
