/*
 * Tests the host layer that runs tools, covering both tool classes registered inside the process
 * and outside programs. The four test tools below report what they see through file-scope globals.
 * The tests that use these tools call registerTestTools first, so the names are registered once
 * for the whole test binary. RunTool tests compare the debug and cleanup lines that CapturedOutput
 * collects. StartProgram tests launch real programs or scripts written into a TempDir. The two
 * ways of splitting arguments differ: SetCommandLine splits at blanks only and keeps quotes, while
 * splitProgramArguments follows the Windows quoting rules.
 */
#include "host/Dos.h"
#include "host/FileRoutines.h"
#include "host/ProgramOutcome.h"
#include "host/SubExec.h"
#include "host/TextFile.h"
#include "tests/host/HostTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdexcept>
#include <unistd.h>

namespace {

using hosttest::CapturedOutput;
using testsupport::TempDir;

// Counts the lines that begin with prefix. rfind starting at position 0 can only match there, so
// this is a starts-with test, and an empty prefix counts every line.
int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind(prefix, 0) == 0;
    }));
}

// Tools that the tests register once; their behaviour is set through these globals.
host::TextFile fileA;
// fileA and fileB are globals rather than members of a tool, so a test can still check their mode
// after RunTool has returned.
host::TextFile fileB;
// Stays -1 until InnerTool has run.
int depthSeenByInner = -1;
// Filled by ProbeTool and compared as a whole by the RunTool parameter test.
std::vector<std::string> seenParams;

// Copies what the tool was given into seenParams: the first ArgCount entries of Params, then
// GetToolDir, then the parameter one past the last, which the command-line test expects to be
// empty.
class ProbeTool final : public host::TSubExec {
public:
    void Main() override {
        // Params.begin() + ArgCount needs Params to hold at least ArgCount entries; in the RunTool
        // test this range is the executable path followed by the three words.
        seenParams.assign(Params.begin(), Params.begin() + ArgCount);
        seenParams.push_back(GetToolDir());
        seenParams.push_back(GetParam(GetParamCount() + 1));
    }
};

// Leaves two files open, runs INNER nested inside itself, then throws, so RunTool must unwind a
// tool that never closed its files.
class LeakyTool final : public host::TSubExec {
public:
    void Main() override {
        host::OpenForWriting(fileA, "a.txt");
        host::OpenForWriting(fileB, "b.txt");
        // The nested run happens while both files are open, and InnerTool records the depth two
        // levels above the one before LEAKY started.
        host::RunTool("inner.exe", "");
        // The throw comes after both opens, so only RunTool's cleanup can close fileA and fileB.
        throw host::IoError(host::kDiskWriteError, "b.txt");
    }
};

class InnerTool final : public host::TSubExec {
public:
    // Records FileControl().Depth during its own run for the nesting check.
    void Main() override { depthSeenByInner = host::FileControl().Depth; }
};

// Opens the same file twice into the same TextFile; the test expects one Opening line and one
// Closing line, so a repeated open is listed once.
class TwiceTool final : public host::TSubExec {
public:
    void Main() override {
        host::OpenForReading(fileA, "a.txt");
        host::OpenForReading(fileA, "a.txt");
    }
};

// The static flag keeps registration to once per process, because RegisterTool throws
// std::logic_error for a name already present and several tests call this helper.
void registerTestTools() {
    static bool done = false;
    if (!done) {
        host::RegisterTool<ProbeTool>("EXPANDER");
        host::RegisterTool<LeakyTool>("LEAKY");
        host::RegisterTool<InnerTool>("INNER");
        host::RegisterTool<TwiceTool>("TWICE");
        done = true;
    }
}

// SetCommandLine splits only at blanks: runs of blanks and leading or trailing ones give no empty
// words, tabs stay inside words and quotes stay as plain characters. GetParam(0) is ExePath.
TEST(CommandLine, SplitsAtBlanksOnly) {
    struct Case {
        const char* name;
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"runs of blanks", " /S  x.tbl D ", {"/S", "x.tbl", "D"}},
        {"only blanks", "    ", {}},
        {"empty", "", {}},
        {"tab is no separator", "a\tb c", {"a\tb", "c"}},
        {"quotes are kept", "\"a b\"", {"\"a", "b\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tool per case, so no words from an earlier SetCommandLine remain.
        host::TSubExec tool;
        tool.ExePath = "/opt/tools/EXPANDER.EXE";
        tool.SetCommandLine(c.line);
        ASSERT_EQ(tool.GetParamCount(), static_cast<int>(c.words.size()));
        EXPECT_EQ(tool.GetParam(0), "/opt/tools/EXPANDER.EXE");
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(tool.GetParam(static_cast<int>(i) + 1), c.words[i]);
        }
        // Asking for the index one past the last word must give an empty string.
        EXPECT_EQ(tool.GetParam(tool.GetParamCount() + 1), "");
    }
}

TEST(Registry, LooksUpTheNameBeforeTheFirstDotIgnoringCase) {
    registerTestTools();
    TempDir dir;
    struct Case {
        const char* path;
        bool found;
    };
    const Case cases[] = {
        {"Expander.Exe", true}, {"EXPANDER.EXE", true},   {"EXPANDER", true},
        {"expander.old.exe", true}, {"expanderx.exe", false}, {"sub/expander.exe", true},
        {"sub\\EXPANDER.exe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto tool = host::CreateToolByPath(c.path);
        ASSERT_EQ(tool != nullptr, c.found);
        if (tool) {
            EXPECT_EQ(tool->GetToolName(), "EXPANDER");
        }
    }
}

// The lower-case "expander" clashes with the registered EXPANDER, so duplicates are also detected
// without regard to case.
TEST(Registry, RefusesADuplicateName) {
    registerTestTools();
    EXPECT_THROW(host::RegisterTool<InnerTool>("expander"), std::logic_error);
}

// ExePath joins the current directory, the directory as spelled on disk ("tools" resolves to the
// created "Tools"), and the whole file name in upper case.
TEST(Registry, StoresTheResolvedDirectoryAndUpperCasedName) {
    registerTestTools();
    TempDir dir;
    std::filesystem::create_directory("Tools");
    auto tool = host::CreateToolByPath("tools/expander.exe");
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->ExePath, host::CurrentDir() + "/Tools/EXPANDER.EXE");

    auto bare = host::CreateToolByPath("expander.exe");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->ExePath, host::CurrentDir() + "/EXPANDER.EXE");
}

// The double blank disappears, the tool directory ends in a slash, and the parameter past the last
// is empty.
TEST(RunTool, GivesTheToolItsParametersAndDirectory) {
    registerTestTools();
    TempDir dir;
    CapturedOutput out(false);
    host::RunTool("expander.exe", "/S  x.tbl D");
    const std::string cwd = host::CurrentDir();
    EXPECT_EQ(seenParams, (std::vector<std::string>{cwd + "/EXPANDER.EXE", "/S", "x.tbl", "D",
                                                    cwd + "/", ""}));
}

// After LEAKY throws, RunTool restores the file-control depth and closes both files with one
// "Closing Unclosed file" line each. It still prints the stop line, and a.txt stays on disk.
TEST(RunTool, ClosesLeftoverFilesWhenTheToolThrows) {
    registerTestTools();
    TempDir dir;
    CapturedOutput out;
    const int depthBefore = host::FileControl().Depth;
    host::RunTool("leaky.exe", "");

    EXPECT_EQ(host::FileControl().Depth, depthBefore);
    // One level for LEAKY and one for INNER nested in it.
    EXPECT_EQ(depthSeenByInner, depthBefore + 2);
    EXPECT_EQ(countPrefix(out.lines(), ">>>>>>>>>>>>>>Closing Unclosed file: "), 2);
    EXPECT_EQ(fileA.mode(), host::FileMode::Closed);
    EXPECT_EQ(fileB.mode(), host::FileMode::Closed);
    EXPECT_TRUE(std::find(out.lines().begin(), out.lines().end(), "Inline APPL Stopped: LEAKY") !=
                out.lines().end());
    EXPECT_TRUE(testsupport::exists("a.txt"));
}

TEST(RunTool, ListsAFileOpenedTwiceOnce) {
    registerTestTools();
    TempDir dir;
    testsupport::writeFile("a.txt", "x\r\n");
    CapturedOutput out;
    host::RunTool("twice.exe", "");
    EXPECT_EQ(countPrefix(out.lines(), ">>>>>>>>>>>>>>Opening Open file: a.txt"), 1);
    EXPECT_EQ(countPrefix(out.lines(), ">>>>>>>>>>>>>>Closing Unclosed file: a.txt"), 1);
}

// The exact debug lines of an inline run, in order: creation with the resolved path, start with
// the name as given, inline start, current directory, stop.
TEST(RunTool, DebugLinesOfAnInlineRun) {
    registerTestTools();
    TempDir dir;
    CapturedOutput out;
    host::RunTool("inner.exe", "");
    const std::string cwd = host::CurrentDir();
    EXPECT_EQ(out.lines(), (std::vector<std::string>{
                               "Created SubExec: INNER " + cwd + "/INNER.EXE",
                               "Starting Application: inner.exe", "Inline APPL Started: INNER",
                               "Current Dir is: " + cwd, "Inline APPL Stopped: INNER"}));
}

// A path with no registered name and no file behind it still ends with the "Application Ended"
// line carrying the path as given.
TEST(RunTool, AMissingOutsideProgramStartsNothing) {
    registerTestTools();
    TempDir dir;
    CapturedOutput out;
    host::RunTool("nowhere/brevoxil.exe", "-o x y");
    EXPECT_EQ(out.lines().back(), "Application Ended: nowhere/brevoxil.exe");
}

// The quoted "a b.txt" reaches touch as one argument, so the blank inside the quotes does not
// split it.
TEST(StartProgram, RunsARealProgramWithWindowsStyleArguments) {
    TempDir dir;
    host::StartProgram("/usr/bin/touch", "\"a b.txt\" c.txt", 7);
    EXPECT_TRUE(testsupport::exists("a b.txt"));
    EXPECT_TRUE(testsupport::exists("c.txt"));
}

// The child shell lists its own descriptors. The caller's files opened through the host routines,
// and one opened by plain open without close-on-exec, must all be absent from that list.
TEST(StartProgram, TheProgramGetsNoOpenFilesOfTheCaller) {
    TempDir dir;
    host::TextFile written;
    ASSERT_TRUE(host::OpenForWriting(written, "written.txt"));
    host::TextFile appended;
    testsupport::writeFile("appended.txt", "");
    ASSERT_TRUE(host::OpenForAppend(appended, "appended.txt"));
    // A descriptor opened elsewhere in the process, without close-on-exec.
    const int raw = ::open("raw.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(raw, 0);

    // The redirection gives the shell an open descriptor to fds.txt, so finding fds.txt in the
    // list shows that the listing itself worked.
    host::StartProgram("/bin/sh", "-c \"ls -l /proc/self/fd > fds.txt\"", 7);
    ::close(raw);
    host::CloseLoggedFile(written);
    host::CloseLoggedFile(appended);

    const std::string fds = testsupport::readFile("fds.txt");
    EXPECT_NE(fds.find("fds.txt"), std::string::npos) << fds;
    for (const char* name : {"written.txt", "appended.txt", "raw.txt"}) {
        EXPECT_EQ(fds.find(name), std::string::npos) << name << " in\n" << fds;
    }
}

/// Whether the process is gone: no such process, or one that has ended and waits to be reaped.
bool processGone(pid_t pid) {
    // Signal 0 only tests whether the process exists; a failure counts as gone.
    if (::kill(pid, 0) != 0) {
        return true;
    }
    const std::string stat = testsupport::readFile("/proc/" + std::to_string(pid) + "/stat");
    // The state letter follows the last ')' and a blank. rfind is used because the command name
    // inside the parentheses may itself hold ')'. A missing ')' also counts as gone.
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

// A stop signal to the run ends the outside program it waits for: left running, the program would
// write its files into the directory after the run has gone.
TEST(StartProgram, AStopSignalEndsTheProgramWithTheRun) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string program = dir.file("slow.exe");
        // The pid goes to a temporary file that is then renamed, so the test never reads a
        // half-written number; exec keeps that pid for sleep.
        testsupport::writeFile(program, "#!/bin/sh\necho $$ > pid.tmp\nmv pid.tmp pid\nexec sleep 60\n");
        ::chmod(program.c_str(), 0755);
        // The run is a forked copy of the test process, so the test can send it the stop signal.
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            // The forked run waits here for the script; _exit afterwards keeps it out of the rest
            // of the test binary.
            host::StartProgram(program, "", 7);
            ::_exit(0);
        }
        // Polls every 10 ms up to 1000 times, about 10 seconds in all.
        for (int i = 0; i < 1000 && !testsupport::exists("pid"); ++i) {
            ::usleep(10'000);
        }
        ASSERT_TRUE(testsupport::exists("pid"));
        const pid_t child = std::stoi(testsupport::readFile("pid"));
        ::kill(run, signal);
        int status = 0;
        ::waitpid(run, &status, 0);
        // The run must end from the signal itself, not by a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        bool gone = false;
        // A zombie counts as gone, since the ended program may still wait to be reaped.
        for (int i = 0; i < 1000 && !(gone = processGone(child)); ++i) {
            ::usleep(10'000);
        }
        EXPECT_TRUE(gone);
        // SIGKILL so that a failing case leaves no sleeping program behind.
        if (!gone) {
            ::kill(child, SIGKILL);
        }
    }
}

// The caller learns why a program wrote nothing.
TEST(StartProgram, TellsHowTheProgramEnded) {
    struct Case {
        const char* name;
        const char* script; ///< nullptr: no such file
        mode_t mode;
        const char* described;
    };
    const Case cases[] = {
        {"missing", nullptr, 0755, "IS MISSING"},
        {"not executable", "#!/bin/sh\nexit 0\n", 0644, "CANNOT BE STARTED"},
        {"crashed", "#!/bin/sh\nkill -SEGV $$\n", 0755, "CRASHED (SIGNAL 11)"},
        {"failed", "#!/bin/sh\nexit 3\n", 0755, "FAILED (EXIT STATUS 3)"},
        {"ended", "#!/bin/sh\nexit 0\n", 0755, "ENDED WITHOUT A RESULT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string program = dir.file("prog.exe");
        // In the missing case no file is written.
        if (c.script != nullptr) {
            testsupport::writeFile(program, c.script);
            ::chmod(program.c_str(), c.mode);
        }
        // "prog" is no registered name, so RunTool starts the file as an outside program.
        host::RunTool(program, "");
        EXPECT_EQ(host::DescribeOutcome(host::LastProgramOutcome()), c.described);
    }
}

// Unlike SetCommandLine, blanks and tabs both separate, and quotes group and are removed.
// Backslashes count only before a quote: two before a quote give one backslash and the quote still
// closes the group, while one escapes the quote. An empty quoted pair gives an empty argument.
TEST(StartProgram, SplitsArgumentsByTheWindowsRules) {
    struct Case {
        const char* name;
        const char* line;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"plain", "-o esp_tbl.$$$ -pos exp_tbl.$$$", {"-o", "esp_tbl.$$$", "-pos", "exp_tbl.$$$"}},
        {"quotes group", "\"a b\" c", {"a b", "c"}},
        {"quotes inside a word", "x\"y z\"w", {"xy zw"}},
        {"escaped quote", "a\\\"b", {"a\"b"}},
        {"backslashes kept", "C:\\dir\\ x", {"C:\\dir\\", "x"}},
        {"doubled backslashes before quote", "\"a\\\\\" b", {"a\\", "b"}},
        {"empty quoted", "\"\" x", {"", "x"}},
        {"tabs and blanks", " \t a \t", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::splitProgramArguments(c.line), c.args);
    }
}

} // namespace
