/*
 * These tests run the tavrolo.exe driver with every sub-tool it calls replaced by a behaviour set
 * through setBehaviour, which writes the files the driver reads next. calls() records each tool
 * execution by name and command line, and runTool returns the console lines. Each test then checks
 * the order of the tools, the messages and which temporary files remain. The fixture installs a
 * default expander and miniser for a complete run. Tests that loop over cases clear calls() and
 * register their behaviours again for each case, because behaviours set in one case stay in place
 * for the next.
 */
#include "tests/pipeline/PipelineTestSupport.h"

#include "host/Dos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pipelinetest;

using Lines = std::vector<std::string>;

// Every temporary file a run may create. After a successful run only exp_log.$$$ and esp_tbl.$$$
// are expected to remain, and after a failed run none is.
const std::vector<std::string> kRunFiles{"exp_log.$$$", "exp_tbl.$$$", "exp_chk.$$$",
                                         "esp_chk.$$$", "esp_tbl.$$$", "exp_tbl.###",
                                         "esp_tbl.###", "isp_log.$$$"};

// Last console line of every failed run that has learned the result name t.min from the expander
// log.
constexpr const char* kNotWritten = "RESULT FILE t.min NOT WRITTEN";

std::string logText(const std::string& arguments, const std::string& names,
                    const std::string& counts) {
    return arguments + "\n\nt.min t.tbl\n\nT\n\n" + names + "\nNO_ERRORS\n" + counts + "\n";
}

// A complete function table: inputs A B, outputs Y1 Y2 Y3.
const std::string kFunctionLog =
    logText("-o esp_tbl.$$$ exp_tbl.$$$", "INPUT A B\n\nOUTPUT Y1 Y2 Y3\n", "2 3 0 0");
// Four rows over two inputs and three outputs. The copying minimiser's result keeps the rows,
// while .type is dropped and .phase turns into "#.phase".
constexpr const char* kFunctionTable = ".i 2\n.o 3\n.type fdr\n.phase 111\n.p 4\n"
                                       "00 100\n01 010\n10 001\n11 110\n.e\n";

/// The expander's part of a run: the listing, the log and the cover files.
void expandWith(std::string log, std::string table) {
    // log and table are captured by value because the behaviour runs long after this function has
    // returned. Each execution rewrites all four files.
    setBehaviour("EXPANDER", [log, table](const host::TSubExec&) {
        write("t.min", "listing\n");
        write("exp_log.$$$", log);
        write("exp_tbl.$$$", table);
        write("exp_chk.$$$", "check table\n");
    });
}

/// A minimiser that writes the given covers, one per call, into the file named after "-o".
void scriptMinimiser(Lines covers) {
    // The behaviour is called as a const lambda, so the index of the next cover sits behind a
    // shared pointer that every copy of the behaviour advances together.
    auto next = std::make_shared<std::size_t>(0);
    setBehaviour("BREVOXIL", [covers, next](const host::TSubExec& tool) {
        // Once the covers run out, later calls write nothing, so the driver sees a minimiser that
        // ended without a result. Parameter 2 is the name after "-o": for "-o esp_chk.$$$ -pos
        // exp_chk.$$$" it is esp_chk.$$$.
        if (*next < covers.size()) {
            write(tool.GetParam(2), covers[(*next)++]);
        }
    });
}

// Keeps only the tool names, so tests can compare the order of executions without their arguments.
Lines namesOf(const std::vector<ToolCall>& list) {
    Lines names;
    for (const ToolCall& call : list) {
        names.push_back(call.name);
    }
    return names;
}

// Returns the command line of the first CONVERT execution, or nullopt if the converter never ran.
// Tests use the nullopt to check that a failed run ended before conversion.
std::optional<std::string> convertArguments() {
    for (const ToolCall& call : calls()) {
        if (call.name == "CONVERT") {
            return call.commandLine;
        }
    }
    return std::nullopt;
}

class TavroloTest : public PipelineTest {
protected:
    // Each test starts from a complete two-input, three-output function table and a minimiser that
    // leaves a cover.
    TavroloTest() {
        expandWith(kFunctionLog, kFunctionTable);
        useCopyingMinimiser();
    }
};

// The driver must print exactly two progress lines and then run the tools in one fixed order. That
// order is: the expander with the driver's own command line, the minimiser on the check table with
// -pos, the supplement, the minimiser on the function table with the log's first line, and the
// converter.
TEST_F(TavroloTest, CompleteRunExecutesEveryStepInOrder) {
    EXPECT_EQ(runTool("tavrolo.exe", "t.tbl D"),
              (Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE"}));
    const std::vector<ToolCall> expected{
        {"TAVROLO", "t.tbl D"},
        {"EXPANDER", "t.tbl D"},
        {"BREVOXIL", "-o esp_chk.$$$ -pos exp_chk.$$$"},
        {"SUPPLMNT", ""},
        {"BREVOXIL", "-o esp_tbl.$$$ exp_tbl.$$$"},
        {"CONVERT", "1 no_lib"},
    };
    EXPECT_EQ(calls(), expected);
    // What the converters are to read is left for them; the rest is gone.
    for (const std::string& name : kRunFiles) {
        SCOPED_TRACE(name);
        // Only what the converter reads, the log and the accumulated table, outlives a successful
        // run.
        EXPECT_EQ(testsupport::exists(name), name == "exp_log.$$$" || name == "esp_tbl.$$$");
    }
    // The result has no .type line, and .phase has become the comment "#.phase" without its value.
    EXPECT_EQ(readLf("esp_tbl.$$$"),
              ".i 2\n.o 3\n#.phase\n.p 4\n00 100\n01 010\n10 001\n11 110\n.e\n");
}

TEST_F(TavroloTest, OptionsAndTheirMessages) {
    struct Case {
        const char* commandLine;
        Lines console;                      // empty: the two lines of a complete run
        std::optional<std::string> convert; // nullopt: nothing is executed
    };
    const Lines illegal{"ILLEGAL COMMAND LINE OPTION: "};
    // The cases show the rules. An empty command line still runs. The converter number follows the
    // output option, from 1 for none up to 6 for /A. /F with a name gives "<name>.lib", and its
    // name ends at the next slash, while /D keeps the slash and drops colons. Options after the
    // table name or after a quote are not checked. /E together with /E or /F is incompatible.
    const Case cases[] = {
        {"t.tbl D", {}, "1 no_lib"},
        {"", {}, "1 no_lib"},
        {"/E t.tbl", {}, "2 no_lib"},
        {"/fGENERICS/N1 t.tbl", {}, "3 GENERICS.lib"},
        {"/F:GENERICS t.tbl", {}, "3 GENERICS.lib"},
        {"/F/N1 t.tbl", {}, "3 no_lib"},
        {"/D:MY:LIB t.tbl", {}, "4 MYLIB.lib"},
        {"/DGEN/X t.tbl", {}, "4 GEN/X.lib"},
        {"/jPAL t.tbl", {}, "5 PAL.lib"},
        {"/A t.tbl", {}, "6 no_lib"},
        {"/p /o /i /r t.tbl", {}, "1 no_lib"},
        {"t.tbl /Q /E /E", {}, "1 no_lib"},
        {"/E \"comment /Q", {}, "2 no_lib"},
        {"/E /E t.tbl", {"INCOMPATIBLE OUTPUT OPTIONS SELECTED"}, std::nullopt},
        {"/E /FGEN t.tbl", {"INCOMPATIBLE OUTPUT OPTIONS SELECTED"}, std::nullopt},
        {"/EX t.tbl", {"ILLEGAL COMMAND LINE OPTION: /EX"}, std::nullopt},
        {"/Q t.tbl", {"ILLEGAL COMMAND LINE OPTION: /Q"}, std::nullopt},
        {"/ t.tbl", {"ILLEGAL COMMAND LINE OPTION: /"}, std::nullopt},
        {"/SM t.tbl", {"ILLEGAL COMMAND LINE OPTION: /SM"}, std::nullopt},
        {"/E /MX t.tbl", {"ILLEGAL COMMAND LINE OPTION: /MX"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        calls().clear();
        const Lines console = runTool("tavrolo.exe", c.commandLine);
        // A refused command line prints only its message, and no tool runs after the driver.
        if (!c.convert) {
            EXPECT_EQ(console, c.console);
            EXPECT_EQ(calls().size(), 1U); // the driver alone
            continue;
        }
        EXPECT_EQ(console,
                  (Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE"}));
        // Asserted rather than expected, so that the next line never indexes past the end of
        // calls().
        ASSERT_GE(calls().size(), 2U);
        // The expander always gets the driver's command line unchanged, including options the
        // driver ignores.
        EXPECT_EQ(calls()[1], (ToolCall{"EXPANDER", c.commandLine}));
        EXPECT_EQ(convertArguments(), c.convert);
    }
}

TEST_F(TavroloTest, RunEndsWhenTheLogSaysError) {
    struct Case {
        const char* name;
        Behaviour expander;
        Behaviour supplement; // empty: the real tool
        Lines console;
        Lines tools;
    };
    // As on a full disk: the tables cut short, the log saying so.
    const Behaviour failingExpander = [](const host::TSubExec&) {
        write("t.min", "listing\n");
        write("exp_tbl.$$$", ".i 2\n.o 3\n.ty");
        write("exp_chk.$$$", "");
        write("exp_log.$$$", "ERROR\nt.min\n");
    };
    // Overwrites the log with a bare ERROR. The result name printed afterwards must therefore be
    // the one read from the expander's log.
    const Behaviour abortingSupplement = [](const host::TSubExec&) {
        write("exp_log.$$$", "ERROR\n");
    };
    const Behaviour silentExpander = [](const host::TSubExec&) {};
    const Behaviour logErasingSupplement = [](const host::TSubExec&) {
        std::remove("exp_log.$$$");
    };
    const Case cases[] = {
        // The last line says that the result was not written, where the log has named it.
        {"expander failed", failingExpander, {}, {kNotWritten}, {"TAVROLO", "EXPANDER"}},
        {"supplement aborted",
         {},
         abortingSupplement,
         {"CHECKING COMPLETENESS OF INPUT TABLE", kNotWritten},
         {"TAVROLO", "EXPANDER", "BREVOXIL", "SUPPLMNT"}},
        // The log could not be written (a full disk): the result is named all the same.
        {"expander left no log",
         silentExpander,
         {},
         {"UNABLE TO OPEN TEMPORARY FILE", kNotWritten},
         {"TAVROLO", "EXPANDER"}},
        {"supplement left no log",
         {},
         logErasingSupplement,
         {"CHECKING COMPLETENESS OF INPUT TABLE", "UNABLE TO OPEN TEMPORARY FILE", kNotWritten},
         {"TAVROLO", "EXPANDER", "BREVOXIL", "SUPPLMNT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        // Earlier cases replaced EXPANDER, so the default is set again. An empty case behaviour
        // keeps that default.
        expandWith(kFunctionLog, kFunctionTable);
        if (c.expander) {
            setBehaviour("EXPANDER", c.expander);
        }
        if (c.supplement) {
            setBehaviour("SUPPLMNT", c.supplement);
        }
        EXPECT_EQ(runTool("tavrolo.exe", "t.tbl"), c.console);
        EXPECT_EQ(namesOf(calls()), c.tools);
        // A failed run removes every temporary file, the log included, unlike a successful one.
        for (const std::string& name : kRunFiles) {
            EXPECT_FALSE(testsupport::exists(name)) << name;
        }
    }
}

// The first minimisation finds a minimiser that leaves no cover; the run says so and ends.
TEST_F(TavroloTest, AMinimiserThatLeavesNoCoverIsNamed) {
    // The minimiser writes nothing. The fatal message names the minimiser by its full path in the
    // test directory, and the run stops right after its first execution.
    setBehaviour("BREVOXIL", [](const host::TSubExec&) {});
    EXPECT_EQ(runTool("tavrolo.exe", "t.tbl"),
              (Lines{"CHECKING COMPLETENESS OF INPUT TABLE",
                     "FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE, THE MINIMIZER " +
                         dir.path().string() + "/brevoxil.exe ENDED WITHOUT A RESULT",
                     kNotWritten}));
    EXPECT_EQ(namesOf(calls()), (Lines{"TAVROLO", "EXPANDER", "BREVOXIL"}));
    for (const std::string& name : kRunFiles) {
        EXPECT_FALSE(testsupport::exists(name)) << name;
    }
}

// Every leftover holds a log first line that a careless driver could accept. The silent expander
// below then fails to write its own log.
TEST_F(TavroloTest, LeftoversOfAnEarlierRunAreNeverUsed) {
    // A run cut off earlier left every temporary file; this run's expander fails to write its
    // log, so an old log must not be taken for it.
    for (const std::string& name : kRunFiles) {
        write(name, "-o esp_tbl.$$$ exp_tbl.$$$\n");
    }
    setBehaviour("EXPANDER", [](const host::TSubExec&) {});
    // "UNABLE TO OPEN TEMPORARY FILE" shows that the stale log was removed before the expander
    // ran, not read in its place.
    EXPECT_EQ(runTool("tavrolo.exe", "t.tbl"),
              (Lines{"UNABLE TO OPEN TEMPORARY FILE", kNotWritten}));
    for (const std::string& name : kRunFiles) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(testsupport::exists(name));
    }
    // Nor is an old accumulated table taken as the columns of earlier outputs.
    write("esp_tbl.$$$", ".i 2\n.o 1\n#.phase 1\n.p 1\n1- 1\n.e\n");
    expandWith(kFunctionLog, kFunctionTable);
    runTool("tavrolo.exe", "/S t.tbl");
    // Only this run's three outputs are present, with rows in the order the per-output combination
    // leaves them.
    EXPECT_EQ(readLf("esp_tbl.$$$"),
              ".i 2\n.o 3\n#.phase 111\n.p 4\n00 100\n11 110\n01 010\n10 001\n.e\n");
}

// A command line that would be cut loses the end of the table name (another table would be run)
// or the flip-flop word: it is refused before anything runs.
TEST_F(TavroloTest, TableNameTooLongForTheCommandLine) {
    // The name is 254 characters. The command lines built from it come to 259 and 256 characters,
    // while the accepted one below is 253 characters.
    const std::string longName = std::string(250, 'n') + ".tbl";
    struct Case {
        const char* name;
        std::string commandLine;
        std::string table;
    };
    const Case cases[] = {
        {"name cut", "/E " + longName + " D", longName},
        {"flip-flop word cut", "/S " + std::string(250, 'm') + " JK", std::string(250, 'm')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        EXPECT_EQ(runTool("tavrolo.exe", c.commandLine),
                  Lines{"FATAL ERROR: TABLE FILE NAME " + c.table + " IS TOO LONG"});
        // The refusal comes before the expander, so no tool runs at all.
        EXPECT_EQ(calls().size(), 1u); // the driver alone
    }
    // One that just fits is run.
    calls().clear();
    runTool("tavrolo.exe", std::string(249, 'k') + ".tbl");
    EXPECT_GT(calls().size(), 1u);
}

// A second run in a directory where one is going on is refused at once, and nothing of the first
// run's is touched; a lock file that no run holds (one that crashed) blocks nothing.
TEST_F(TavroloTest, OneRunAtATimeInADirectory) {
    write("exp_tbl.$$$", "the running table\n");
    // The test holds the exclusive lock on exp_lck.$$$ itself, standing in for a driver already
    // running in this directory.
    const int held = ::open("exp_lck.$$$", O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const Lines refused = runTool("tavrolo.exe", "t.tbl");
    ::close(held);
    EXPECT_EQ(refused, Lines{"FATAL ERROR: ANOTHER RUN IS GOING ON IN " + host::CurrentDir() +
                             "; TRY AGAIN WHEN IT HAS ENDED"});
    EXPECT_EQ(namesOf(calls()), Lines{"TAVROLO"});
    // The refused run must not have cleared the running run's table, even though it is one of
    // kRunFiles.
    EXPECT_EQ(readLf("exp_tbl.$$$"), "the running table\n");

    calls().clear();
    EXPECT_EQ(runTool("tavrolo.exe", "t.tbl"),
              (Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE"}));
    EXPECT_TRUE(convertArguments());
    // A run that took the lock removes the lock file when it ends.
    EXPECT_FALSE(testsupport::exists("exp_lck.$$$"));
}

TEST_F(TavroloTest, SingleOutputModeMinimisesEachOutput) {
    struct Case {
        const char* commandLine;
        const char* arguments; // line 1 of the log
        const char* passArguments;
    };
    // The per-output minimiser arguments are the log's first line with the $$$ files swapped for
    // their ### counterparts. -pos is carried over when the log has it.
    const Case cases[] = {
        {"/S t.tbl", "-o esp_tbl.$$$ exp_tbl.$$$", "-o esp_tbl.### exp_tbl.###"},
        {"/S /M /P t.tbl", "-o esp_tbl.$$$ -pos exp_tbl.$$$", "-o esp_tbl.### -pos exp_tbl.###"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        calls().clear();
        expandWith(logText(c.arguments, "INPUT A B\n\nOUTPUT Y1 Y2 Y3\n", "2 3 0 0"),
                   kFunctionTable);
        // One progress line per output, then an empty line, in place of the single "MINIMIZING
        // FUNCTION TABLE".
        EXPECT_EQ(runTool("tavrolo.exe", c.commandLine),
                  (Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION: 1",
                         "MINIMIZING FUNCTION: 2", "MINIMIZING FUNCTION: 3", ""}));
        std::vector<ToolCall> expected{
            {"TAVROLO", c.commandLine},
            {"EXPANDER", c.commandLine},
            {"BREVOXIL", "-o esp_chk.$$$ -pos exp_chk.$$$"},
            {"SUPPLMNT", ""},
        };
        // Three rounds because the expanded table says ".o 3". Each round splits out one output
        // named by a two-digit number, minimises it and combines it into esp_tbl.$$$.
        for (const char* number : {"01", "02", "03"}) {
            expected.push_back({"SPLITTER", number});
            expected.push_back({"BREVOXIL", c.passArguments});
            expected.push_back({"COMBINER", ""});
        }
        expected.push_back({"CONVERT", "1 no_lib"});
        EXPECT_EQ(calls(), expected);
        for (const std::string& name : kRunFiles) {
            SCOPED_TRACE(name);
            EXPECT_EQ(testsupport::exists(name), name == "exp_log.$$$" || name == "esp_tbl.$$$");
        }
    }
}

TEST_F(TavroloTest, FailedCombinationEndsTheRun) {
    struct Case {
        const char* name;
        const char* tool;
        const char* parameter; // the step that fails does nothing for this output
        Lines messages;
    };
    const Case cases[] = {
        {"minimiser wrote nothing", "BREVOXIL", "", {"FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE"}},
        {"splitter wrote nothing",
         "SPLITTER",
         "02",
         {"FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE"}},
        {"combiner did not run", "COMBINER", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        expandWith(kFunctionLog, kFunctionTable);
        useCopyingMinimiser();
        // The execution of the tool that serves output 2 does nothing.
        auto count = std::make_shared<int>(0);
        const std::string tool = c.tool;
        setBehaviour(tool, [count, tool](const host::TSubExec& self) {
            ++*count;
            // Output 2 is the minimiser's third execution, after the check table and output 1. It
            // is the second execution of the splitter and the combiner.
            const bool skip = tool == "BREVOXIL" ? *count == 3 : *count == 2;
            if (skip) {
                return;
            }
            if (tool == "SPLITTER") {
                // Output 1 as the splitter would write it.
                write("exp_tbl.###", ".i 2\n.o 1\n.type fdr\n.phase 1\n.p 1\n00 1\n.e\n");
            } else if (tool == "COMBINER") {
                write("esp_tbl.$$$", ".i 2\n.o 1\n#.phase 1\n.p 1\n00 1\n.e\n");
            } else if (self.GetParam(3) == "-pos") {
                // The -pos execution is the check table's. Its cover has no rows, so the
                // supplement finds nothing missing.
                write(self.GetParam(2), ".i 2\n.o 1\n.p 0\n.e\n");
            } else {
                write(self.GetParam(2), ".i 2\n.o 1\n.p 1\n00 1\n.e\n");
            }
        });
        Lines expected{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION: 1",
                       "MINIMIZING FUNCTION: 2"};
        // Only a missing file yields a FATAL line. A combiner that does nothing adds no message
        // before the combination error.
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        expected.push_back("ERROR: UNABLE TO COMBINE MINIMIZED FUNCTION: 2");
        expected.push_back(kNotWritten);
        EXPECT_EQ(runTool("tavrolo.exe", "/S t.tbl"), expected);
        EXPECT_FALSE(convertArguments());
        for (const std::string& name : kRunFiles) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(testsupport::exists(name));
        }
        // The listing the expander wrote survives the failed run, since t.min is not one of the
        // temporary files.
        EXPECT_EQ(readLf("t.min"), "listing\n");
    }
}

// In /S mode the driver reads the output count from the expanded table before splitting.
TEST_F(TavroloTest, SingleOutputModeNeedsTheOutputCount) {
    struct Case {
        const char* name;
        const char* table; // nullptr: none
        Lines message;
    };
    // Cases: no table at all, no .o line, a count followed by a letter, and 100 outputs, which
    // two-digit split numbers cannot cover.
    const Case cases[] = {
        {"no expanded table", nullptr, {"UNABLE TO OPEN TEMPORARY FILE"}},
        {"no .o line", ".i 2\n.p 0\n.e\n", {"ILLEGAL TEMPORARY TABLE FILE FORMAT"}},
        {"count with a letter", ".i 2\n.O 3x\n.p 0\n.e\n", {"ILLEGAL TEMPORARY TABLE FILE FORMAT"}},
        {"more outputs than two digits name",
         ".i 2\n.o 100\n.p 0\n.e\n",
         {"ILLEGAL TEMPORARY TABLE FILE FORMAT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer is captured by value. nullptr means exp_tbl.$$$ is never written.
        setBehaviour("EXPANDER", [table = c.table](const host::TSubExec&) {
            write("t.min", "listing\n");
            write("exp_log.$$$", kFunctionLog);
            write("exp_chk.$$$", "check table\n");
            if (table != nullptr) {
                write("exp_tbl.$$$", table);
            }
        });
        Lines expected{"CHECKING COMPLETENESS OF INPUT TABLE"};
        expected.insert(expected.end(), c.message.begin(), c.message.end());
        expected.push_back(kNotWritten);
        EXPECT_EQ(runTool("tavrolo.exe", "/S t.tbl"), expected);
        EXPECT_FALSE(convertArguments());
    }
}

// A state machine: state variable Q0, input X, excitation _D0, output Z.
const std::string kMachineLog =
    logText("-o esp_tbl.$$$ exp_tbl.$$$", "INPUT Q0 X\n\nOUTPUT _D0 Z\n", "1 1 1 1");
// Rows over Q0 and X, with outputs _D0 and Z as named in kMachineLog.
constexpr const char* kMachineTable = ".i 2\n.o 2\n.type fdr\n.phase 11\n.p 4\n"
                                      "00 00\n01 10\n10 01\n11 11\n.e\n";
// A cover with no rows, used as the minimiser's first result, which is the check table's.
constexpr const char* kNoMissingRows = ".i 2\n.o 2\n.p 0\n.e\n";

TEST_F(TavroloTest, MooreEnforcement) {
    struct Case {
        const char* name;
        Lines covers; // what the minimiser writes, call by call
        Lines console;
        Lines tools;
        const char* result; // esp_tbl.$$$ afterwards, nullptr: erased
    };
    const Lines checked{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE"};
    // Tool order when a second pass runs: MOOR_CHK, then two minimiser executions, then MOOR_CMB.
    const Lines secondPass{"TAVROLO",  "EXPANDER", "BREVOXIL", "SUPPLMNT", "BREVOXIL",
                           "MOOR_CHK", "BREVOXIL", "BREVOXIL", "MOOR_CMB"};
    auto with = [](Lines lines, const Lines& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    // The first two cases differ only in the second output's cube, 1- against 11. In the failing
    // cases the fourth cover is either 11 or missing.
    const Case cases[] = {
        {"no second pass needed",
         {kNoMissingRows, ".i 2\n.o 2\n.p 2\n-1 10\n1- 01\n.e\n"},
         checked,
         {"TAVROLO", "EXPANDER", "BREVOXIL", "SUPPLMNT", "BREVOXIL", "MOOR_CHK", "CONVERT"},
         ".i 2\n.o 2\n.p 2\n-1 10\n1- 01\n.e\n"},
        {"second pass passes",
         {kNoMissingRows, ".i 2\n.o 2\n.p 2\n-1 10\n11 01\n.e\n", ".i 2\n.o 1\n.p 1\n-1 1\n.e\n",
          ".i 2\n.o 1\n.p 1\n1- 1\n.e\n"},
         with(checked, {"SECOND PASS REQUIRED FOR MOORE TYPE REALISATION"}),
         with(secondPass, {"CONVERT"}),
         ".i 2\n.o 2\n#.phase 11\n.p 2\n-1 10\n1- 01\n.e\n"},
        {"not of Moore type",
         {kNoMissingRows, ".i 2\n.o 2\n.p 2\n-1 10\n11 01\n.e\n", ".i 2\n.o 1\n.p 1\n-1 1\n.e\n",
          ".i 2\n.o 1\n.p 1\n11 1\n.e\n"},
         with(checked, {"SECOND PASS REQUIRED FOR MOORE TYPE REALISATION",
                        "ERROR: INPUT TABLE NOT SPECIFIED AS MOORE TYPE STATE MACHINE",
                        kNotWritten}),
         secondPass,
         nullptr},
        {"Moore combiner failed",
         {kNoMissingRows, ".i 2\n.o 2\n.p 2\n-1 10\n11 01\n.e\n", ".i 2\n.o 1\n.p 1\n-1 1\n.e\n"},
         with(checked, {"SECOND PASS REQUIRED FOR MOORE TYPE REALISATION",
                        "FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE",
                        "ERROR: INPUT TABLE NOT SPECIFIED AS MOORE TYPE STATE MACHINE",
                        kNotWritten}),
         secondPass,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        expandWith(kMachineLog, kMachineTable);
        scriptMinimiser(c.covers);
        // /M asks for the Moore check, and the trailing D is passed through to the expander like
        // any other argument.
        EXPECT_EQ(runTool("tavrolo.exe", "/M t.tbl D"), c.console);
        EXPECT_EQ(namesOf(calls()), c.tools);
        // nullptr means the accumulated table must have been erased.
        EXPECT_EQ(readLf("esp_tbl.$$$"),
                  c.result ? std::optional<std::string>(c.result) : std::nullopt);
        // The log is kept only when the run succeeds.
        EXPECT_EQ(testsupport::exists("exp_log.$$$"), c.result != nullptr);
        for (const char* name : {"exp_tbl.$$$", "exp_tbl.###", "esp_tbl.###"}) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(testsupport::exists(name));
        }
    }
}

TEST_F(TavroloTest, SecondPassMinimisesBothHalves) {
    expandWith(kMachineLog, kMachineTable);
    scriptMinimiser({kNoMissingRows, ".i 2\n.o 2\n.p 2\n-1 10\n11 01\n.e\n",
                     ".i 2\n.o 1\n.p 1\n-1 1\n.e\n", ".i 2\n.o 1\n.p 1\n1- 1\n.e\n"});
    runTool("tavrolo.exe", "/M t.tbl D");
    // The first second-pass execution reuses the function table's files, and the second uses the
    // ### pair.
    const Lines arguments{"-o esp_chk.$$$ -pos exp_chk.$$$", "-o esp_tbl.$$$ exp_tbl.$$$",
                          "-o esp_tbl.$$$ exp_tbl.$$$", "-o esp_tbl.### exp_tbl.###"};
    Lines seen;
    for (const ToolCall& call : calls()) {
        if (call.name == "BREVOXIL") {
            seen.push_back(call.commandLine);
        }
    }
    EXPECT_EQ(seen, arguments);
}

TEST_F(TavroloTest, ToolPathFromTheConfiguration) {
    namespace fs = std::filesystem;
    fs::create_directory("tools");
    fs::create_directory("abs");
    // The program directory, against which relative tool paths are resolved.
    const std::string here = dir.path().string() + "/";
    struct Case {
        const char* name;
        std::string config;  // empty: no TAVROLO.CFG
        std::string toolDir; // empty: the expander is not found
    };
    // Rules shown by the cases. The path is relative to the program directory or to the previous
    // TAVROLO_PATH. Backslashes become slashes, trailing blanks are trimmed, and a missing final
    // separator is added. The last matching line wins, and only the upper-case key counts.
    const Case cases[] = {
        {"no configuration", "", here},
        {"relative to the program directory", "TAVROLO_PATH = ./tools/\n", here + "tools/"},
        {"written with backslashes", "TAVROLO_PATH=.\\tools\\\n", here + "tools/"},
        {"absolute, upper-cased", "WORKDIR = x\nTAVROLO_PATH = " + here + "abs/   \n",
         here + "abs/"},
        {"the last line decides", "TAVROLO_PATH = " + here + "abs/\nTAVROLO_PATH=./tools/\n",
         here + "abs/tools/"},
        {"lower-case key is ignored", "tavrolo_path = ./tools/\n", here},
        {"without its last separator", "TAVROLO_PATH = " + here + "abs\n", here + "abs/"},
        {"value beyond 255 characters", "TAVROLO_PATH = " + std::string(250, ' ') + "./tools/\n",
         here + "tools/"},
    };
    // abs/tools is created before the loop, ahead of the case that resolves ./tools/ against abs/.
    fs::create_directory("abs/tools");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so a previous case's configuration does not carry over.
        std::remove("TAVROLO.CFG");
        if (!c.config.empty()) {
            write("TAVROLO.CFG", c.config);
        }
        std::string seen;
        // seen is captured by reference. The behaviour runs within runTool below, while seen is
        // still alive.
        setBehaviour("EXPANDER", [&seen](const host::TSubExec& tool) {
            seen = tool.GetToolDir();
            // An ERROR log ends the run right after the expander, so the console stays empty and
            // no result name is known.
            write("exp_log.$$$", "ERROR\n");
        });
        const Lines console = runTool("tavrolo.exe", "t.tbl");
        EXPECT_TRUE(console.empty());
        // weakly_canonical is applied to both sides, so "./" segments do not cause a mismatch.
        EXPECT_EQ(fs::weakly_canonical(seen), fs::weakly_canonical(c.toolDir));
    }
}

// A configuration file that cannot be read is refused before anything runs; reading a fifo
// would wait for ever.
TEST_F(TavroloTest, ConfigurationThatIsNoFileIsRefused) {
    for (const char* kind : {"fifo", "folder"}) {
        SCOPED_TRACE(kind);
        // remove_all, because the previous kind left a fifo or a directory under this name.
        std::filesystem::remove_all("TAVROLO.CFG");
        if (std::string(kind) == "fifo") {
            ASSERT_EQ(::mkfifo("TAVROLO.CFG", 0644), 0);
        } else {
            std::filesystem::create_directory("TAVROLO.CFG");
        }
        calls().clear();
        // With /E the result file is t.equ, and the refusal still names it as not written.
        EXPECT_EQ(runTool("tavrolo.exe", "/E t.tbl"),
                  (Lines{"FATAL ERROR: UNABLE TO OPEN CONFIGURATION FILE " + dir.path().string() +
                             "/TAVROLO.CFG, NOT A REGULAR FILE",
                         "RESULT FILE t.equ NOT WRITTEN"}));
        // The configuration is checked before any tool runs.
        EXPECT_EQ(namesOf(calls()), Lines{"TAVROLO"});
    }
}

} // namespace
