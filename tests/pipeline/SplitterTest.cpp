/*
 * Checks splitter.exe, which reads the cover exp_tbl.$$$ and writes exp_tbl.### with only the
 * output column named by its two-digit parameter. Every term is kept, and the header is rewritten
 * as .i, .o 1, .type fdr, .phase 1, .p. Each check writes the input, runs the tool and compares
 * the LF form of its output. A failing run must print the listed messages and leave an earlier
 * exp_tbl.### unchanged, and an output that cannot be opened or written reports its own message.
 */
#include "tests/pipeline/PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace pipelinetest;

using SplitterTest = PipelineTest;

// Each term carries a different mix of 1, 0, ~ and - across its columns, so every column choice
// gives a different sequence.
constexpr const char* kThreeOutputs = ".i 2\n"
                                      ".o 3\n"
                                      ".type fdr\n"
                                      ".phase 111\n"
                                      ".p 3\n"
                                      "01 1~0\n"
                                      "1- 0-1\n"
                                      "-1 ~10\n"
                                      ".e\n";

TEST_F(SplitterTest, KeepsEveryTermWithTheChosenColumn) {
    struct Case {
        const char* name;
        const char* parameter;
        const char* expected;
    };
    // For 02 the second characters ~, - and 1 are copied as they stand.
    const Case cases[] = {
        {"first output", "01", ".i 2\n.o 1\n.type fdr\n.phase 1\n.p 3\n01 1\n1- 0\n-1 ~\n.e\n"},
        {"no-statement and don't-care characters are copied", "02",
         ".i 2\n.o 1\n.type fdr\n.phase 1\n.p 3\n01 ~\n1- -\n-1 1\n.e\n"},
        {"last output", "03", ".i 2\n.o 1\n.type fdr\n.phase 1\n.p 3\n01 0\n1- 1\n-1 0\n.e\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("exp_tbl.$$$", kThreeOutputs);
        EXPECT_TRUE(runTool("splitter.exe", c.parameter).empty());
        EXPECT_EQ(readLf("exp_tbl.###"), c.expected);
        // Every written line ends with CR LF.
        EXPECT_NE(read("exp_tbl.###").find(".o 1\r\n"), std::string::npos);
    }
}

TEST_F(SplitterTest, ReadsTheHeaderByKeywordInAnyCaseAndOrder) {
    // Upper-case keywords, a comment line and .i after .o are all read, and the header comes out
    // lower-case in fixed order. Column 02 of 10 and 01 is 0 and 1.
    write("exp_tbl.$$$", "# a comment\n.O 2\n.TYPE FDR\n.I 1\n.P 2\n0 10\n1 01\n.e\n");
    EXPECT_TRUE(runTool("splitter.exe", "02").empty());
    EXPECT_EQ(readLf("exp_tbl.###"), ".i 1\n.o 1\n.type fdr\n.phase 1\n.p 2\n0 0\n1 1\n.e\n");
}

TEST_F(SplitterTest, TableWithoutTerms) {
    // .type and .phase are added even when the input had neither and no terms.
    write("exp_tbl.$$$", ".i 2\n.o 1\n.p 0\n.e\n");
    EXPECT_TRUE(runTool("splitter.exe", "01").empty());
    EXPECT_EQ(readLf("exp_tbl.###"), ".i 2\n.o 1\n.type fdr\n.phase 1\n.p 0\n.e\n");
}

TEST_F(SplitterTest, FailuresLeaveTheEarlierTableInPlace) {
    const std::string formatError = "TEMPORARY FILE FORMAT ERROR";
    const std::string parameterError = "SPLITTER: ERROR READING COMMAND LINE PARAMETER";
    struct Case {
        const char* name;
        const char* table; // nullptr: no exp_tbl.$$$
        const char* parameter;
        std::vector<std::string> console;
    };
    // The parameter must be two digits naming a column from 01 to the .o count. A non-digit or
    // oversized .o count gives the format error twice, and .p 2001 adds the term-limit message
    // before it.
    const Case cases[] = {
        {"no parameter", kThreeOutputs, "", {parameterError}},
        {"parameter not two digits", kThreeOutputs, "1", {parameterError}},
        {"output number beyond the table", kThreeOutputs, "04", {parameterError}},
        {"output number zero", kThreeOutputs, "00", {parameterError}},
        {"no table", nullptr, "01", {"FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE", formatError}},
        {"non-digit in the .o count",
         ".i 2\n.o 3x\n.p 1\n01 100\n.e\n",
         "01",
         {formatError, formatError}},
        {"table ends before its terms", ".i 2\n.o 3\n.p 3\n01 100\n", "01", {formatError}},
        {"input part too long", ".i 2\n.o 3\n.p 1\n011 100\n.e\n", "01", {formatError}},
        {"output part too short", ".i 2\n.o 3\n.p 1\n01 10\n.e\n", "01", {formatError}},
        {"no .p line", ".i 2\n.o 3\n01 100\n.e\n", "01", {formatError}},
        {"more terms than the table holds",
         ".i 2\n.o 3\n.p 2001\n01 100\n.e\n",
         "01",
         {"CAN'T HANDLE MORE THAN 2000 INPUT TERMS", formatError}},
        {"absurd column count",
         ".i 2\n.o 9999999\n.p 1\n01 100\n.e\n",
         "01",
         {formatError, formatError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The no-table case must start without the file a previous case wrote.
        std::remove("exp_tbl.$$$");
        if (c.table != nullptr) {
            write("exp_tbl.$$$", c.table);
        }
        // Marker text that every failing case must leave in place.
        write("exp_tbl.###", "earlier\n");
        EXPECT_EQ(runTool("splitter.exe", c.parameter), c.console);
        EXPECT_EQ(readLf("exp_tbl.###"), "earlier\n");
    }
}

TEST_F(SplitterTest, TableThatCannotBeWritten) {
    struct Case {
        const char* name;
        const char* target; // what exp_tbl.### links to
        const char* message;
    };
    const Case cases[] = {
        {"cannot be created", "no_such_dir/exp_tbl", "FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE"},
        {"disk full", "/dev/full", "ERROR WRITING TABLE, PROBABLY DISK FULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("exp_tbl.$$$", kThreeOutputs);
        // create_symlink throws when the name exists, so the previous link goes first.
        std::remove("exp_tbl.###");
        std::filesystem::create_symlink(c.target, "exp_tbl.###");
        EXPECT_EQ(runTool("splitter.exe", "01"), std::vector<std::string>{c.message});
    }
    // Leaves no dangling link in the test directory.
    std::remove("exp_tbl.###");
}

} // namespace
