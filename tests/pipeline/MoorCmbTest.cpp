/*
 * Runs moor_cmb.exe on its pass files: the run log exp_log.$$$, the next-state cover esp_tbl.$$$
 * and the user-output cover esp_tbl.###, with exp_tbl.### as a table whose survival shows the
 * Moore test's result. A successful run must print nothing and rewrite esp_tbl.$$$ as one cover
 * with the excitation column before the user outputs. It must delete both ### files exactly when
 * no user-output term fixes an input column. A failing run must print the listed messages and
 * leave esp_tbl.$$$ and exp_tbl.### as they were.
 */
#include "tests/pipeline/PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace pipelinetest;

using MoorCmbTest = PipelineTest;

// One state variable Q0 and one input X; the counts line gives S = 1, X = 1.
constexpr const char* kLog = "-o esp_tbl.$$$ exp_tbl.$$$\n\nm.min m.tbl\n\nNO_ERRORS\n\nINPUT Q0 X\n\n"
                             "OUTPUT _D0 Z\n\nNO_ERRORS\n1 1 1 1\n";
// Two next-state terms over Q0 X with one excitation column; these two cubes open every joined
// cover below.
constexpr const char* kNextState = ".i 2\n.o 1\n#.phase 1\n.p 2\n1- 1\n01 1\n.e\n";

// Terms must already end in newlines, and count goes into .p as given.
std::string outputCover(const std::string& terms, int count, int outputs = 1) {
    return ".i 2\n.o " + std::to_string(outputs) + "\n.type fdr\n.p " + std::to_string(count) +
           "\n" + terms + ".e\n";
}

// Writes all four pass files through write(); exp_tbl.### gets fixed text so that its presence
// afterwards shows whether the tool removed it.
void writePassFiles(const std::string& nextState, const std::string& outputs) {
    write("exp_log.$$$", kLog);
    write("esp_tbl.$$$", nextState);
    write("esp_tbl.###", outputs);
    write("exp_tbl.###", "user outputs\n");
}

TEST_F(MoorCmbTest, JoinsThePassesAndMakesTheMooreTest) {
    struct Case {
        const char* name;
        std::string outputs;
        const char* joined;
        bool moore;
    };
    // The unmatched cube 0- has no next-state term, so it is appended with excitation 0 and its
    // output 1, giving 0- 01 and .p 3. Two terms of cube 1- take the later output 0, giving 1- 10.
    // The last two cases fail the Moore test because their cubes fix X, the second column.
    const Case cases[] = {
        {"shared cube becomes one term", outputCover("1- 1\n", 1),
         ".i 2\n.o 2\n#.phase 11\n.p 2\n1- 11\n01 10\n.e\n", true},
        {"unmatched cube is appended with zero excitation", outputCover("0- 1\n", 1),
         ".i 2\n.o 2\n#.phase 11\n.p 3\n1- 10\n01 10\n0- 01\n.e\n", true},
        {"the later term of a cube wins", outputCover("1- 1\n1- 0\n", 2),
         ".i 2\n.o 2\n#.phase 11\n.p 2\n1- 10\n01 10\n.e\n", true},
        {"two user outputs", outputCover("1- 10\n0- 01\n", 2, 2),
         ".i 2\n.o 3\n#.phase 111\n.p 3\n1- 110\n01 100\n0- 001\n.e\n", true},
        {"an input literal in a user output is not Moore", outputCover("-1 1\n", 1),
         ".i 2\n.o 2\n#.phase 11\n.p 3\n1- 10\n01 10\n-1 01\n.e\n", false},
        {"a '0' input literal counts as well", outputCover("10 1\n", 1),
         ".i 2\n.o 2\n#.phase 11\n.p 3\n1- 10\n01 10\n10 01\n.e\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePassFiles(kNextState, c.outputs);
        // A successful join prints nothing.
        EXPECT_TRUE(runTool("moor_cmb.exe").empty());
        EXPECT_EQ(readLf("esp_tbl.$$$"), c.joined);
        // Both ### files go for a Moore machine and stay otherwise.
        EXPECT_EQ(testsupport::exists("exp_tbl.###"), !c.moore);
        EXPECT_EQ(testsupport::exists("esp_tbl.###"), !c.moore);
        // Nothing of the run but the pass tables is touched.
        EXPECT_EQ(readLf("exp_log.$$$"), kLog);
    }
}

TEST_F(MoorCmbTest, FailuresLeaveThePassTablesForTheDriver) {
    struct Case {
        const char* name;
        const char* log; // nullptr: missing
        const char* nextState;
        std::string outputs;
        std::vector<std::string> console;
    };
    // The log faults give numbered open errors, and the next-state faults end with TEMPORARY FILE
    // FORMAT ERROR. The user-output faults end with TEMPORARY FILE ERROR unless the file is
    // missing. In the second case the only NO_ERRORS sits on the fifth line, where the 2000-term
    // test puts its title T, and there it does not count.
    const Case cases[] = {
        {"no log",
         nullptr,
         kNextState,
         outputCover("1- 1\n", 1),
         {"ERROR OPENING TEMPORARY FILE 1"}},
        {"NO_ERRORS only as the title",
         "a\nb\nc\n\nNO_ERRORS\n1 1 1 1\n\n",
         kNextState,
         outputCover("1- 1\n", 1),
         {"ERROR OPENING TEMPORARY FILE 2"}},
        {"no second-pass cover",
         kLog,
         nullptr,
         outputCover("1- 1\n", 1),
         {"FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE", "TEMPORARY FILE FORMAT ERROR"}},
        {"second-pass term of the wrong width",
         kLog,
         ".i 2\n.o 1\n.p 1\n1- 11\n.e\n",
         outputCover("1- 1\n", 1),
         {"TEMPORARY FILE FORMAT ERROR"}},
        {"second-pass cover shorter than announced",
         kLog,
         ".i 2\n.o 1\n.p 3\n1- 1\n",
         outputCover("1- 1\n", 1),
         {"TEMPORARY FILE FORMAT ERROR"}},
        {"bad count in the second-pass cover",
         kLog,
         ".i 2\n.o 1\n.p 1q\n1- 1\n.e\n",
         outputCover("1- 1\n", 1),
         {"NUMBER CHECK ERROR", "TEMPORARY FILE FORMAT ERROR"}},
        {"second-pass cover past the term limit",
         kLog,
         ".i 2\n.o 1\n.p 2001\n1- 1\n.e\n",
         outputCover("1- 1\n", 1),
         {"MINIMIZED TABLE TOO LONG", "TEMPORARY FILE FORMAT ERROR"}},
        {"no user-output cover",
         kLog,
         kNextState,
         "",
         {"FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE"}},
        {"user-output cover of other input count",
         kLog,
         kNextState,
         ".i 3\n.o 1\n.p 1\n1-- 1\n.e\n",
         {"TEMPORARY FILE ERROR"}},
        {"user-output part of the wrong width",
         kLog,
         kNextState,
         outputCover("1- 11\n", 1),
         {"TEMPORARY FILE ERROR"}},
        {"user-output cover shorter than announced",
         kLog,
         kNextState,
         ".i 2\n.o 1\n.p 2\n1- 1\n",
         {"TEMPORARY FILE ERROR"}},
        {"bad count in the user-output cover goes on to the merge",
         kLog,
         kNextState,
         ".i 2\n.o 1x\n.p 1\n1- 1\n.e\n",
         {"NUMBER CHECK ERROR", "TEMPORARY FILE ERROR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the files a case may leave out, so a missing file cannot be one the previous case
        // wrote.
        for (const char* name : {"exp_log.$$$", "esp_tbl.$$$", "esp_tbl.###"}) {
            std::remove(name);
        }
        write("exp_tbl.###", "user outputs\n");
        if (c.log != nullptr) {
            write("exp_log.$$$", c.log);
        }
        if (c.nextState != nullptr) {
            write("esp_tbl.$$$", c.nextState);
        }
        // An empty outputs string means no user-output file is written.
        if (!c.outputs.empty()) {
            write("esp_tbl.###", c.outputs);
        }
        EXPECT_EQ(runTool("moor_cmb.exe"), c.console);
        EXPECT_TRUE(testsupport::exists("exp_tbl.###"));
        // The next-state cover must come back unchanged apart from line ends.
        if (c.nextState != nullptr) {
            EXPECT_EQ(readLf("esp_tbl.$$$"), c.nextState);
        }
    }
}

TEST_F(MoorCmbTest, JoinsUpToTwoThousandTerms) {
    // Eleven state bits of k, most significant first, so k = 3 gives 00000000011-; eleven bits
    // reach 2047, so every k up to 2000 has its own cube.
    auto cube = [](int k) {
        std::string bits;
        for (int b = 10; b >= 0; --b) {
            bits += ((k >> b) & 1) ? '1' : '0';
        }
        return bits + "-"; // the user input, after eleven state columns
    };
    std::string nextState = ".i 12\n.o 1\n.p 1999\n";
    for (int k = 0; k < 1999; ++k) {
        nextState += cube(k) + " 1\n";
    }
    nextState += ".e\n";
    // The third count, 11, matches the eleven state columns of each cube.
    const char* log = "a\nb\nc\n\nT\nNO_ERRORS\n1 1 11 1\n";
    write("exp_log.$$$", log);
    write("esp_tbl.$$$", nextState);
    // cube(3) is already a next-state term and only cube(1999) is new, so the join holds 1999 + 1
    // = 2000 terms and fits; the new cube gets excitation 0.
    write("esp_tbl.###", ".i 12\n.o 1\n.p 2\n" + cube(3) + " 1\n" + cube(1999) + " 1\n.e\n");
    write("exp_tbl.###", "user outputs\n");
    EXPECT_TRUE(runTool("moor_cmb.exe").empty());
    const std::string joined = *readLf("esp_tbl.$$$");
    EXPECT_NE(joined.find(".p 2000\n"), std::string::npos);
    EXPECT_NE(joined.find(cube(1999) + " 01\n"), std::string::npos);
    EXPECT_FALSE(testsupport::exists("exp_tbl.###"));

    write("exp_log.$$$", log);
    write("esp_tbl.$$$", nextState);
    // Both cubes are new, so the join would need 2001 terms and is refused, leaving the earlier
    // files in place.
    write("esp_tbl.###", ".i 12\n.o 1\n.p 2\n" + cube(1999) + " 1\n" + cube(2000) + " 1\n.e\n");
    write("exp_tbl.###", "user outputs\n");
    EXPECT_EQ(runTool("moor_cmb.exe"), std::vector<std::string>{"MINIMIZED TABLE TOO LONG"});
    EXPECT_EQ(readLf("esp_tbl.$$$"), nextState);
    EXPECT_TRUE(testsupport::exists("exp_tbl.###"));
}

} // namespace
