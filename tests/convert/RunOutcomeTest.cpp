// Whole runs in this process, with the real minimiser and import programs, that stop before their
// end: each leaves the result of an earlier run as it was and says so in its last line.
#include "gui/RegisterTools.h"
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::exists;
using testsupport::readFile;
using Lines = std::vector<std::string>;

/// A tool directory of the test's own: the minimiser, the import programs and the sample gate
/// library, also with a gate-input limit of 2 (G2.lib).
class ToolDir {
public:
    ToolDir() {
        std::string pattern = (fs::temp_directory_path() / "tavrolo-tools-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create the tool directory");
        }
        path_ = pattern;
        const std::string programs = testsupport::programDir();
        for (const char* program : {"brevoxil.exe", "ascin.exe", "asyin.exe"}) {
            fs::create_symlink(programs + "/" + program, path_ + "/" + program);
        }
        std::string library = readFile(programs + "/GENERICS.LIB");
        testsupport::writeFile(path_ + "/GENERICS.lib", library);
        library.replace(library.find("\r\n4\r\n"), 5, "\r\n2\r\n");
        testsupport::writeFile(path_ + "/G2.lib", library);
    }
    ~ToolDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& toolDir() {
    static const ToolDir dir;
    return dir.path();
}

/// Runs the driver in this process with a clock that lets the expander's pause pass at once;
/// the cover question is answered `cover`. The console lines.
Lines run(const std::string& commandLine, const std::string& cover = "-") {
    gui::registerTools();
    host::SetSelectCoverHandler([cover] { return cover; });
    host::SetAskLineHandler([] { return std::string(); });
    testsupport::FakeClock clock(host::LocalTime{}, 100);
    host::VectorLines memo;
    {
        host::OutputRedirect redirect(memo);
        host::RunTool(toolDir() + "/tavrolo", commandLine);
    }
    host::SetSelectCoverHandler({});
    host::SetAskLineHandler({});
    return memo.lines;
}

std::string crlf(const std::string& text) {
    return testsupport::crlf(text);
}

const std::string kXor = crlf("TABLE t\nINPUT A B\nOUTPUT Z\n00 | 0\n01 | 1\n10 | 1\n11 | 0\nEND\n");
// Without the rows 011 and 101: the cover question is asked.
const std::string kIncomplete = crlf("TABLE t\nINPUT A B C\nOUTPUT M\n000 | 0\n001 | 0\n"
                                     "010 | 0\n100 | 0\n11- | 1\nEND\n");
// A counter whose carry depends on its input: no Moore machine.
const std::string kMealy = crlf("TABLE counter\nINPUT EN\nOUTPUT CY\nSTATES\nS0 0\nS1 1\nEND\n"
                                "S0 0 S0 0\nS0 1 S1 0\nS1 0 S1 0\nS1 1 S0 1\nEND\n");
// One product of nine literals: no gate network of two-input gates in three levels has it.
const std::string kNineInputs = crlf("TABLE t\nINPUT A B C D E F G H I\nOUTPUT Z\n"
                                     "111111111 | 1\nEND\n");

struct StopCase {
    const char* name;
    std::string table;
    std::string options;            ///< the first run's words before the table file name
    std::string ending;             ///< the words after it
    std::string cover;              ///< the first run's answer to the cover question
    std::string result;             ///< the result file the runs write
    std::function<void()> breakRun; ///< what makes the second run stop
    std::string failedOptions;      ///< the second run's words before the table file name
    std::string failedCover;        ///< the second run's answer to the cover question
    Lines tail;                     ///< the second run's last lines
    bool sizeLimit = false;         ///< the second run's files may not grow as large as the first's
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class RunThatStops : public ::testing::TestWithParam<StopCase> {};

// The first run writes a result; the second, made to stop, must leave it and every file of the
// first as they were, leave no temporary file, and say in its last line that it wrote nothing.
TEST_P(RunThatStops, LeavesTheEarlierResultAsItWas) {
    const StopCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", c.table);
    const std::string words = " t.tbl" + (c.ending.empty() ? "" : " " + c.ending);
    const Lines first = run(c.options + words, c.cover);
    ASSERT_TRUE(exists(c.result)) << testing::PrintToString(first);
    if (c.breakRun) {
        c.breakRun();
    }
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& entry : fs::directory_iterator(".")) {
        before.emplace_back(entry.path().filename().string(), readFile(entry.path().string()));
    }
    Lines second;
    if (c.sizeLimit) {
        const testsupport::FileSizeLimit limit(fs::file_size(c.result) - 1);
        second = run(c.failedOptions + words, c.failedCover);
    } else {
        second = run(c.failedOptions + words, c.failedCover);
    }
    ASSERT_GE(second.size(), c.tail.size());
    EXPECT_EQ(Lines(second.end() - static_cast<long>(c.tail.size()), second.end()), c.tail)
        << testing::PrintToString(second);
    for (const auto& [name, text] : before) {
        if (fs::is_regular_file(name)) {
            EXPECT_EQ(readFile(name), text) << name;
        }
    }
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                                [&](const auto& file) { return file.first == name; }))
            << "new file " << name;
    }
}

std::function<void()> writeTable(const std::string& text) {
    return [text] { testsupport::writeFile("t.tbl", text); };
}

const StopCase kStopCases[] = {
    {"TableError", kXor, "/E", "", "-", "t.equ",
     writeTable(crlf("TABLE t\nINPUT A B\nOUTPUT Z\n0x | 1\nEND\n")), "/E", "-",
     {"0x   INCORRECT INPUT VECTOR", "RESULT FILE t.equ NOT WRITTEN"}},
    {"AbortAtTheCoverQuestion", kIncomplete, "", "", "-", "t.min", {}, "", "Q",
     {"PROGRAM ABORTED", "RESULT FILE t.min NOT WRITTEN"}},
    {"NotMoore", kMealy, "", "D", "-", "t.min", {}, "/M", "-",
     {"ERROR: INPUT TABLE NOT SPECIFIED AS MOORE TYPE STATE MACHINE",
      "RESULT FILE t.min NOT WRITTEN"}},
    {"NotRealizable", kNineInputs, "/FGENERICS", "", "0", "t.net", {}, "/FG2", "0",
     {"RESULT FILE t.net NOT WRITTEN"}},
    {"MissingLibrary", kXor, "/DGENERICS", "", "-", "t.sch", {}, "/DNOSUCH", "-",
     {"GATE LIBRARY NOT FOUND, SCHEMATICS GENERATION ABORTED", "RESULT FILE t.sch NOT WRITTEN"}},
    {"ReadOnlySymbolFile", kXor, "/DGENERICS", "", "-", "t.sch",
     [] { fs::permissions("t.sym", fs::perms::owner_write, fs::perm_options::remove); },
     "/DGENERICS", "-", {"FATAL: SYMBOL FILE t.sym IS READ-ONLY", "RESULT FILE t.sch NOT WRITTEN"}},
    {"DrawingTextThatCannotBeReplaced", kXor, "/DGENERICS", "", "-", "t.sch",
     [] { fs::create_directory("t.asc"); }, "/DGENERICS", "-",
     {"ERROR: UNABLE TO WRITE FILE t.asc", "RESULT FILE t.sch NOT WRITTEN"}},
    {"FullDiskTable", kXor, "", "", "-", "t.min", {}, "", "-",
     {"ERROR WRITING OUTPUT FILE, PROBABLY DISK FULL", "RESULT FILE t.min NOT WRITTEN"}, true},
    {"FullDiskEquations", kXor, "/E", "", "-", "t.equ", {}, "/E", "-",
     {"ERROR WRITING OUTPUT FILE, PROBABLY DISK FULL", "RESULT FILE t.equ NOT WRITTEN"}, true},
    {"FullDiskNetlist", kXor, "/FGENERICS", "", "-", "t.net", {}, "/FGENERICS", "-",
     {"ERROR WRITING OUTPUT FILE, PROBABLY DISK FULL", "RESULT FILE t.net NOT WRITTEN"}, true},
    {"FullDiskAbel", kXor, "/A", "", "-", "t.abl", {}, "/A", "-",
     {"ERROR WRITING OUTPUT FILE, PROBABLY DISK FULL", "RESULT FILE t.abl NOT WRITTEN"}, true},
    {"FullDiskSchematic", kXor, "/DGENERICS", "", "-", "t.sch", {}, "/DGENERICS", "-",
     {"ERROR WRITING OUTPUT FILE, PROBABLY DISK FULL", "RESULT FILE t.sch NOT WRITTEN"}, true},
};

INSTANTIATE_TEST_SUITE_P(Stops, RunThatStops, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
