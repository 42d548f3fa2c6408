// Whole runs in this process, with the real minimiser and import programs, that stop before their
// end: each leaves the result of an earlier run as it was and says so in its last line.
#include "gui/RegisterTools.h"
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::exists;
using testsupport::readFile;
using Lines = std::vector<std::string>;

/// A tool directory of the test's own: the minimiser, the import programs and the sample gate
/// library, also with a gate-input limit of 2 (G2.lib). `replaced` gives programs of the test's
/// own in place of the real ones (a shell script; an empty text leaves the program out).
class ToolDir {
public:
    explicit ToolDir(const std::map<std::string, std::string>& replaced = {}) {
        std::string pattern = (fs::temp_directory_path() / "tavrolo-tools-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create the tool directory");
        }
        path_ = pattern;
        const std::string programs = testsupport::programDir();
        for (const char* program : {"brevoxil.exe", "ascin.exe", "asyin.exe"}) {
            const auto own = replaced.find(program);
            if (own == replaced.end()) {
                fs::create_symlink(programs + "/" + program, path_ + "/" + program);
            } else if (!own->second.empty()) {
                testsupport::writeFile(path_ + "/" + program, own->second);
                fs::permissions(path_ + "/" + program, fs::perms::owner_all);
            }
        }
        std::string library = readFile(programs + "/GENERICS.LIB");
        testsupport::writeFile(path_ + "/GENERICS.lib", library);
        library.replace(library.find("\r\n4\r\n"), 5, "\r\n2\r\n");
        testsupport::writeFile(path_ + "/G2.lib", library);
        ::mkfifo((path_ + "/FIFO.lib").c_str(), 0644);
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

/// The real import program `program` under conditions: run by a shell script that sets them up.
std::string realProgram(const std::string& setup, const char* program) {
    return "#!/bin/sh\n" + setup + "exec " + testsupport::programDir() + "/" + program +
           " \"$@\"\n";
}

/// The tool directories with import programs that fail in the ways a user meets.
const std::string& toolDir(const std::string& variant) {
    static std::map<std::string, std::unique_ptr<ToolDir>> dirs;
    if (variant.empty()) {
        return toolDir();
    }
    const std::string crash = "#!/bin/sh\nkill -SEGV $$\n";
    // Not a byte may be written; the write fails instead of ending the program.
    const std::string noSpace = "trap '' XFSZ\nulimit -f 0\n";
    const std::map<std::string, std::map<std::string, std::string>> variants = {
        {"no asyin", {{"asyin.exe", ""}}},
        {"asyin crashes", {{"asyin.exe", crash}}},
        {"ascin crashes", {{"ascin.exe", crash}}},
        {"asyin cannot write", {{"asyin.exe", realProgram(noSpace, "asyin.exe")}}},
        {"ascin cannot write", {{"ascin.exe", realProgram(noSpace, "ascin.exe")}}},
        {"ascin reports an error",
         {{"ascin.exe", "#!/bin/sh\nprintf 'cannot write the drawing\\r\\n' > \"${1%.asc}.err\"\n"
                        "exit 1\n"}}},
    };
    auto& dir = dirs[variant];
    if (!dir) {
        dir = std::make_unique<ToolDir>(variants.at(variant));
    }
    return dir->path();
}

/// Runs the driver in this process with a clock that lets the expander's pause pass at once;
/// the cover question is answered `cover`. The console lines.
Lines run(const std::string& commandLine, const std::string& cover = "-",
          const std::string& tools = toolDir()) {
    gui::registerTools();
    host::SetSelectCoverHandler([cover] { return cover; });
    host::SetAskLineHandler([] { return std::string(); });
    testsupport::FakeClock clock(host::LocalTime{}, 100);
    host::VectorLines memo;
    {
        host::OutputRedirect redirect(memo);
        host::RunTool(tools + "/tavrolo", commandLine);
    }
    host::SetSelectCoverHandler({});
    host::SetAskLineHandler({});
    return memo.lines;
}

std::string crlf(const std::string& text) {
    return testsupport::crlf(text);
}

const std::string kXor = crlf("TABLE t\nINPUT A B\nOUTPUT Z\n00 | 0\n01 | 1\n10 | 1\n11 | 0\nEND\n");
const std::string kXnor = crlf("TABLE t\nINPUT A B\nOUTPUT Z\n00 | 1\n01 | 0\n10 | 0\n11 | 1\nEND\n");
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
    std::string tools = {};         ///< the second run's tool directory (toolDir's variant)
    Lines left = {};                ///< new files the second run leaves for the user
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
    const std::string& tools = toolDir(c.tools);
    if (c.sizeLimit) {
        const testsupport::FileSizeLimit limit(fs::file_size(c.result) - 1);
        second = run(c.failedOptions + words, c.failedCover, tools);
    } else {
        second = run(c.failedOptions + words, c.failedCover, tools);
    }
    // '%' stands for the tool directory.
    Lines tail = c.tail;
    for (std::string& line : tail) {
        if (const std::size_t at = line.find('%'); at != std::string::npos) {
            line.replace(at, 1, tools + "/");
        }
    }
    ASSERT_GE(second.size(), tail.size());
    EXPECT_EQ(Lines(second.end() - static_cast<long>(tail.size()), second.end()), tail)
        << testing::PrintToString(second);
    for (const auto& [name, text] : before) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << name << " gone";
        if (fs::is_regular_file(name)) {
            EXPECT_EQ(readFile(name), text) << name;
        }
    }
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                                [&](const auto& file) { return file.first == name; }) ||
                    std::find(c.left.begin(), c.left.end(), name) != c.left.end())
            << "new file " << name;
    }
}

std::function<void()> writeTable(const std::string& text) {
    return [text] { testsupport::writeFile("t.tbl", text); };
}

/// What an import that failed leaves beside the result for the user: the texts, and the reason.
void writeEarlierTexts() {
    testsupport::writeFile("t.asc", "earlier drawing text\r\n");
    testsupport::writeFile("t.asy", "earlier symbol text\r\n");
    testsupport::writeFile("t.err", "earlier reason\r\n");
}

/// A schematic run after a complete one that stops with `cause` above its last line.
StopCase schematicStop(const char* name, const std::string& tools, Lines cause, Lines left,
                       std::function<void()> breakRun = {},
                       const std::string& options = "/DGENERICS") {
    cause.push_back("RESULT FILE t.sch NOT WRITTEN");
    // Another table, so that a file the stopped run replaced would show.
    auto anotherTable = [extra = std::move(breakRun)] {
        testsupport::writeFile("t.tbl", kXnor);
        if (extra) {
            extra();
        }
    };
    return {.name = name,
            .table = kXor,
            .options = "/DGENERICS",
            .ending = "",
            .cover = "-",
            .result = "t.sch",
            .breakRun = std::move(anotherTable),
            .failedOptions = options,
            .failedCover = "-",
            .tail = std::move(cause),
            .tools = tools,
            .left = std::move(left)};
}

const StopCase kStopCases[] = {
    {"TableError", kXor, "/E", "", "-", "t.equ",
     writeTable(crlf("TABLE t\nINPUT A B\nOUTPUT Z\n0x | 1\nEND\n")), "/E", "-",
     {"0x   INCORRECT INPUT VECTOR", "RESULT FILE t.equ NOT WRITTEN"}},
    {"AbortAtTheCoverQuestion", kIncomplete, "", "", "-", "t.min", {}, "", "Q",
     {"PROGRAM ABORTED", "RESULT FILE t.min NOT WRITTEN"}},
    {"NotMoore", kMealy, "", "D", "-", "t.min", {}, "/M", "-",
     {"ERROR: INPUT TABLE NOT SPECIFIED AS MOORE TYPE STATE MACHINE, STATE S1 NEEDS BOTH 0 AND 1 "
      "ON OUTPUT CY",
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
    // The import does not complete: the earlier schematic, symbol and drawings stay together.
    // Where the Part keeps them, the texts stay for an import by hand.
    schematicStop("SymbolImportMissing", "no asyin",
                  {"ERROR: %asyin.exe NOT FOUND", "       NO SYMBOL CREATED FOR THIS SCHEMATIC"},
                  {"t.asc", "t.asy"}),
    schematicStop("SymbolImportCrashes", "asyin crashes",
                  {"ERROR: SYMBOL FILE t.sym NOT WRITTEN",
                   "       NO SYMBOL CREATED FOR THIS SCHEMATIC"},
                  {"t.asc", "t.asy"}),
    schematicStop("SymbolImportCannotWrite", "asyin cannot write",
                  {"ERROR: SYMBOL FILE t.sym NOT WRITTEN",
                   "       NO SYMBOL CREATED FOR THIS SCHEMATIC"},
                  {"t.asc", "t.asy"}),
    schematicStop("SchematicImportCrashes", "ascin crashes",
                  {"ERROR: SCHEMATIC FILE t.sch NOT WRITTEN",
                   "SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED"},
                  {"t.asc", "t.asy"}),
    schematicStop("SchematicImportCannotWrite", "ascin cannot write",
                  {"ERROR: SCHEMATIC FILE t.sch NOT WRITTEN",
                   "SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED"},
                  {"t.asc", "t.asy"}),
    schematicStop("SchematicImportReportsAnError", "ascin reports an error",
                  {"SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED",
                   "       cannot write the drawing"},
                  {"t.err"}),
    // A failed import that keeps no texts of its own leaves those an earlier one kept.
    schematicStop("EarlierTextsStay", "ascin reports an error",
                  {"SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED",
                   "       cannot write the drawing"},
                  {"t.err"}, [] {
                      writeEarlierTexts();
                      // The new reason replaces the earlier one, the result of this import.
                      fs::remove("t.err");
                  }),
    schematicStop("EarlierReasonStays", "ascin crashes",
                  {"ERROR: SCHEMATIC FILE t.sch NOT WRITTEN",
                   "SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED"},
                  {"t.asc", "t.asy"}, [] { testsupport::writeFile("t.err", "earlier reason\r\n"); }),
    schematicStop("SchematicLogCannotBeWritten", "",
                  {"ERROR OPENING TEMPORARY FILE", "       isp_log.$$$ CANNOT BE WRITTEN"}, {},
                  [] { fs::create_directory("isp_log.$$$"); }),
    schematicStop("GateLibraryIsAFifo", "",
                  {"GATE LIBRARY %FIFO.lib IS NO REGULAR FILE, SCHEMATICS GENERATION ABORTED"}, {},
                  {}, "/DFIFO"),
};

INSTANTIATE_TEST_SUITE_P(Stops, RunThatStops, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

enum class OddFile { SymbolicLink, HardLink, Fifo };

struct OddFileCase {
    const char* name; ///< the schematic run's file name under which the odd file stands
    OddFile kind;
};

// What stands under a name that a schematic run only checks or replaces is neither written
// through (a link's other file keeps its text) nor waited on (a fifo): the run completes with
// its result in place.
TEST(SchematicRunWithOddFiles, ReplacesThemAndLeavesWhatTheyLeadToAsItWas) {
    const char* names[] = {"t.asc", "t.asy", "t.sch", "t.svg", "t.sym", "t_sym.svg", "t.err"};
    std::vector<OddFileCase> cases;
    for (const char* name : names) {
        for (const OddFile kind : {OddFile::SymbolicLink, OddFile::HardLink, OddFile::Fifo}) {
            cases.push_back({name, kind});
        }
    }
    const std::string mine = "mine\r\n";
    for (const OddFileCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.kind)));
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", kXor);
        testsupport::writeFile("mine.txt", mine);
        switch (c.kind) {
        case OddFile::SymbolicLink: fs::create_symlink("mine.txt", c.name); break;
        case OddFile::HardLink: fs::create_hard_link("mine.txt", c.name); break;
        case OddFile::Fifo: ASSERT_EQ(::mkfifo(c.name, 0644), 0); break;
        }
        const Lines console = run("/DGENERICS t.tbl");
        // A symbol file there before, also through a link, is one the user may have used.
        const bool replaced = std::string(c.name) == "t.sym" && c.kind != OddFile::Fifo;
        ASSERT_FALSE(console.empty());
        EXPECT_EQ(console.back(), replaced
                                      ? "Module must be reinstantiated in any schematic containing it!"
                                      : "Module files successfully created")
            << testing::PrintToString(console);
        EXPECT_EQ(readFile("mine.txt"), mine);
        for (const char* result : {"t.sch", "t.svg", "t.sym", "t_sym.svg"}) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(result))) << result;
        }
        EXPECT_TRUE(readFile("t.sym").starts_with("Version 4\r\nSymbolType BLOCK\r\n"));
        for (const char* gone : {"t.asc", "t.asy", "t.err"}) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
        }
    }
}

struct StopSignalCase {
    const char* moment;
    const char* program; ///< the outside program at whose start or end the signal comes
    int call;            ///< on its call of this number in the run
    bool afterItsWork;   ///< when the program has written its files, or before it starts
    int signal;
    bool earlierTexts = false; ///< texts and an error file that an earlier failed import kept
};


/// An outside program that stops the run on its call `c.call`: it sends the signal to the run
/// that started it, before or after the real program has done its work, and waits to be ended
/// with the run. Its other calls are the real program's.
std::string stoppingProgram(const StopSignalCase& c) {
    const std::string real = testsupport::programDir() + "/" + c.program;
    return "#!/bin/sh\n"
           "calls=\"$(dirname \"$0\")/calls\"\n"
           "n=$(($(cat \"$calls\" 2>/dev/null || echo 0) + 1))\n"
           "echo $n > \"$calls\"\n"
           "[ $n -eq " + std::to_string(c.call) + " ] || exec " + real + " \"$@\"\n" +
           (c.afterItsWork ? real + " \"$@\"\n" : std::string()) + "kill -" +
           std::to_string(c.signal) + " $PPID\nexec sleep 10\n";
}

// A schematic run stopped by a signal at moments spread over it, from the completeness check to
// the end of the symbol import, leaves the earlier result (schematic, symbol and drawings) and
// every other file as they were, leaves nothing of its own, and ends as the signal asks.
TEST(SchematicRunStopped, LeavesTheFolderAsItWas) {
    const StopSignalCase cases[] = {
        {"completeness check starts", "brevoxil.exe", 1, false, SIGTERM},
        {"completeness check ends", "brevoxil.exe", 1, true, SIGHUP},
        {"minimisation starts", "brevoxil.exe", 2, false, SIGINT},
        {"minimisation ends", "brevoxil.exe", 2, true, SIGTERM},
        {"schematic import starts", "ascin.exe", 1, false, SIGHUP},
        {"schematic import ends", "ascin.exe", 1, true, SIGINT},
        {"symbol import starts", "asyin.exe", 1, false, SIGTERM},
        {"symbol import ends", "asyin.exe", 1, true, SIGHUP},
        {.moment = "schematic import starts, earlier texts there",
         .program = "ascin.exe",
         .call = 1,
         .afterItsWork = false,
         .signal = SIGTERM,
         .earlierTexts = true},
        {.moment = "symbol import ends, earlier texts there",
         .program = "asyin.exe",
         .call = 1,
         .afterItsWork = true,
         .signal = SIGINT,
         .earlierTexts = true},
    };
    for (const StopSignalCase& c : cases) {
        SCOPED_TRACE(c.moment);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", kXor);
        const Lines first = run("/DGENERICS t.tbl");
        ASSERT_EQ(first.back(), "Module files successfully created");
        // Another table, so that a file the stopped run replaced would show.
        testsupport::writeFile("t.tbl", kXnor);
        if (c.earlierTexts) {
            writeEarlierTexts();
        }
        const auto before = testsupport::folderState();
        const ToolDir tools({{c.program, stoppingProgram(c)}});
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            run("/DGENERICS t.tbl", "-", tools.path());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(testsupport::folderState(), before);
    }
}

} // namespace
