/*
 * Tests moor_chk.exe, which reads the log exp_log.$$$, the expanded table exp_tbl.$$$ and the
 * first-pass cover esp_tbl.$$$, and decides whether a second pass is needed. The log's last line
 * gives four counts: user inputs, user outputs, state variables and excitation outputs, with state
 * columns before user inputs and excitations before user outputs. A split happens when a cover
 * term has '0' or '1' in a user input column and '1' in a user output column. On a split the user
 * outputs go to exp_tbl.###, and exp_tbl.$$$ is rewritten with the excitation columns only. On any
 * failure no exp_tbl.### remains and exp_tbl.$$$ is left as it was.
 */
#include "tests/pipeline/PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace pipelinetest;

using MoorChkTest = PipelineTest;

// One state variable Q0, one input X, the excitation _D0 and the output Z.
constexpr const char* kLog = "-o esp_tbl.$$$ exp_tbl.$$$\n"
                             "\n"
                             "m.min m.tbl\n"
                             "\n"
                             "no_errors\n" // a title that reads like the end of the names
                             "\n"
                             "INPUT Q0 X\n"
                             "\n"
                             "OUTPUT _D0 Z\n"
                             "\n"
                             "NO_ERRORS\n"
                             "1 1 1 1\n";

// Rows: state Q0, input X, then _D0 and Z; the row "00 0~" has a don't-care Z.
constexpr const char* kExpanded = ".i 2\n.o 2\n.type fdr\n.phase 11\n.p 3\n"
                                  "00 0~\n01 11\n1- 10\n.e\n";

// The term count is passed apart from the terms, so a case can announce a number the terms do not
// match.
std::string firstPass(const std::string& terms, int count) {
    return ".i 2\n.o 2\n#.phase 11\n.p " + std::to_string(count) + "\n" + terms + ".e\n";
}

TEST_F(MoorChkTest, SplitsTheTableWhenAnOutputDependsOnAnInput) {
    struct Case {
        const char* name;
        std::string cover;
        bool secondPass;
    };
    // The first 2000 terms assert Z on the state alone, so only the last term "-1 01", with an X
    // literal, makes the split.
    std::string longCover;
    for (int k = 0; k < 2000; ++k) {
        longCover += "1- 01\n";
    }
    longCover += "-1 01\n";
    const Case cases[] = {
        {"output asserted on an input literal", firstPass("-1 11\n", 1), true},
        // The cover is only tested, so it may be longer than a term table holds.
        {"the 2001st term of the cover decides", firstPass(longCover, 2001), true},
        {"input literal '0' counts too", firstPass("00 01\n1- 10\n", 2), true},
        {"output asserted on the state only", firstPass("1- 11\n", 1), false},
        {"only excitation asserted on an input", firstPass("01 10\n", 1), false},
        {"output characters other than '1' do not count", firstPass("01 0-\n11 1~\n", 2), false},
        {"later term decides after earlier ones", firstPass("1- 01\n-0 01\n", 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("exp_log.$$$", kLog);
        write("exp_tbl.$$$", kExpanded);
        write("esp_tbl.$$$", c.cover);
        // Removed first so a leftover from an earlier case cannot pass the checks below.
        std::remove("exp_tbl.###");
        // An empty console means the tool printed no messages.
        EXPECT_TRUE(runTool("moor_chk.exe").empty());
        // The cover is only read; it must come back unchanged.
        EXPECT_EQ(readLf("esp_tbl.$$$"), c.cover);
        if (c.secondPass) {
            // No state needs both values of Z: its table reads the state column alone.
            EXPECT_EQ(readLf("exp_tbl.###"),
                      ".i 2\n.o 1\n.type fdr\n.phase 1\n.p 3\n0- ~\n0- 1\n1- 0\n.e\n");
            EXPECT_EQ(readLf("exp_tbl.$$$"),
                      ".i 2\n.o 1\n.type fdr\n.phase 1\n.p 3\n00 0\n01 1\n1- 1\n.e\n");
        } else {
            EXPECT_FALSE(readLf("exp_tbl.###"));
            EXPECT_EQ(readLf("exp_tbl.$$$"), kExpanded);
        }
    }
}

// The user outputs go to the second pass over the state columns alone, unless a state needs both
// 0 and 1 on one output (then the table stands whole, and its cover must read an input).
TEST_F(MoorChkTest, UserOutputTableReadsTheStatesWhereTheyDecide) {
    // For each case the first-pass cover "-1 11" forces the split, so only the contents of
    // exp_tbl.### vary.
    struct Case {
        const char* name;
        const char* expanded; // inputs Q0 X, outputs _D0 Z
        const char* outputs;  // the terms of exp_tbl.###
    };
    // Worked case "a don't-care state code meets both": "-0" covers both Q0 values, so state 1
    // gets Z=1 from "-0 01" and Z=0 from "11 00", and the inputs stay whole. In "equal terms
    // once", "00 11" and "01 01" both reduce to "0- 1" and only one copy remains.
    const Case cases[] = {
        {"don't cares agree with the state's value", ".p 4\n00 11\n01 0-\n10 0-\n11 10\n",
         ".p 4\n0- 1\n0- -\n1- -\n1- 0\n"},
        {"equal terms once", ".p 3\n00 11\n01 01\n1- 00\n", ".p 2\n0- 1\n1- 0\n"},
        {"a state that needs both values", ".p 3\n00 10\n01 11\n1- 00\n",
         ".p 3\n00 0\n01 1\n1- 0\n"},
        {"a don't-care state code meets both", ".p 3\n-0 01\n01 01\n11 00\n",
         ".p 3\n-0 1\n01 1\n11 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("exp_log.$$$", kLog);
        write("exp_tbl.$$$", std::string(".i 2\n.o 2\n.type fdr\n.phase 11\n") + c.expanded + ".e\n");
        write("esp_tbl.$$$", firstPass("-1 11\n", 1));
        std::remove("exp_tbl.###");
        EXPECT_TRUE(runTool("moor_chk.exe").empty());
        EXPECT_EQ(readLf("exp_tbl.###"),
                  std::string(".i 2\n.o 1\n.type fdr\n.phase 1\n") + c.outputs + ".e\n");
    }
}

TEST_F(MoorChkTest, TheLogsCountsSetTheUserColumns) {
    struct Case {
        const char* name;
        const char* log;
        bool secondPass;
    };
    // The first log has an early "NO_ERRORS" followed by "a", which is not a count line; the
    // counts are taken after the later "no_errors". With zero user outputs or zero user inputs, no
    // split happens even though the cover would otherwise force one.
    const Case cases[] = {
        {"NO_ERRORS in lower case is found", "x\n\nf.min f.tbl\n\nNO_ERRORS\n"
         "a\nno_errors\n1 1 1 1\n", true},
        {"no user outputs", "x\n\nf.min f.tbl\n\nNO_ERRORS\n"
         "NO_ERRORS\n1 0 1 2\n", false},
        {"no user inputs", "x\n\nf.min f.tbl\n\nNO_ERRORS\n"
         "NO_ERRORS\n0 1 2 1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("exp_log.$$$", c.log);
        write("exp_tbl.$$$", kExpanded);
        write("esp_tbl.$$$", firstPass("-1 11\n", 1));
        std::remove("exp_tbl.###");
        EXPECT_TRUE(runTool("moor_chk.exe").empty());
        EXPECT_EQ(testsupport::exists("exp_tbl.###"), c.secondPass);
    }
}

// With counts "1 1 0 0" every column belongs to the user. The whole table goes to exp_tbl.###, and
// exp_tbl.$$$ keeps its rows with no outputs: ".o 0", an empty ".phase " and rows like "0 ".
TEST_F(MoorChkTest, TableWithoutStateColumnsSplitsIntoAnEmptyExcitationTable) {
    write("exp_log.$$$", "x\n\nf.min f.tbl\n\nT\nNO_ERRORS\n1 1 0 0\n");
    write("exp_tbl.$$$", ".i 1\n.o 1\n.type fdr\n.phase 1\n.p 2\n0 0\n1 1\n.e\n");
    write("esp_tbl.$$$", ".i 1\n.o 1\n#.phase 1\n.p 1\n1 1\n.e\n");
    EXPECT_TRUE(runTool("moor_chk.exe").empty());
    EXPECT_EQ(readLf("exp_tbl.###"), ".i 1\n.o 1\n.type fdr\n.phase 1\n.p 2\n0 0\n1 1\n.e\n");
    EXPECT_EQ(readLf("exp_tbl.$$$"), ".i 1\n.o 0\n.type fdr\n.phase \n.p 2\n0 \n1 \n.e\n");
}

TEST_F(MoorChkTest, FailuresWriteNoSecondPassTables) {
    const std::string moore = firstPass("-1 11\n", 1);
    struct Case {
        const char* name;
        const char* log; // nullptr: missing
        std::string cover;
        const char* expanded;
        std::vector<std::string> console;
    };
    // The numbers in the messages tell which file failed. A missing file gives both the open error
    // and a format error. Each bad character in a count gives one "NUMBER CHECK ERROR". The
    // expanded table is limited to 2000 terms, while the cover is not.
    const Case cases[] = {
        {"no log", nullptr, moore, kExpanded, {"ERROR OPENING TEMPORARY FILE 1"}},
        {"NO_ERRORS as the log's last line",
         "x\n\nf.min f.tbl\n\nNO_ERRORS\nNO_ERRORS\n",
         moore,
         kExpanded,
         {"ERROR OPENING TEMPORARY FILE 2"}},
        {"NO_ERRORS with a trailing blank is not found",
         "x\n\nf.min f.tbl\n\nT\nNO_ERRORS \n1 1 1 1\n",
         moore,
         kExpanded,
         {"ERROR OPENING TEMPORARY FILE 2"}},
        {"one bad character in a count",
         "x\n\nf.min f.tbl\n\nT\nNO_ERRORS\n1 1 1a 1\n",
         moore,
         kExpanded,
         {"NUMBER CHECK ERROR"}},
        {"two bad characters in a count",
         "x\n\nf.min f.tbl\n\nT\nNO_ERRORS\n1 1 1 xy\n",
         moore,
         kExpanded,
         {"NUMBER CHECK ERROR", "NUMBER CHECK ERROR"}},
        {"no first-pass cover",
         kLog,
         "",
         kExpanded,
         {"FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE 3", "TEMPORARY FILE FORMAT ERROR 4"}},
        {"first-pass cover shorter than announced",
         kLog,
         ".i 2\n.o 2\n.p 2\n-1 11\n",
         kExpanded,
         {"TEMPORARY FILE FORMAT ERROR 4"}},
        {"bad count in the first-pass cover",
         kLog,
         ".i 2\n.o 2z\n.p 1\n-1 11\n.e\n",
         kExpanded,
         {"NUMBER CHECK ERROR", "TEMPORARY FILE FORMAT ERROR 4"}},
        {"first-pass cover without .o",
         kLog,
         ".i 2\n.p 1\n-1 11\n.e\n",
         kExpanded,
         {"TEMPORARY FILE FORMAT ERROR 4"}},
        {"no expanded table",
         kLog,
         moore,
         nullptr,
         {"FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE 5", "TEMPORARY FILE FORMAT ERROR 6"}},
        {"expanded term one input too long",
         kLog,
         moore,
         ".i 2\n.o 2\n.p 1\n001 11\n.e\n",
         {"TEMPORARY FILE FORMAT ERROR 6"}},
        {"expanded table past the term limit",
         kLog,
         moore,
         ".i 2\n.o 2\n.p 2001\n01 11\n.e\n",
         {"CAN'T HANDLE MORE THAN 2000 INPUT TERMS", "TEMPORARY FILE FORMAT ERROR 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four work files are removed so each case starts with only the files it writes.
        for (const char* name : {"exp_log.$$$", "esp_tbl.$$$", "exp_tbl.$$$", "exp_tbl.###"}) {
            std::remove(name);
        }
        if (c.log != nullptr) {
            write("exp_log.$$$", c.log);
        }
        // An empty cover string stands for a missing file.
        if (!c.cover.empty()) {
            write("esp_tbl.$$$", c.cover);
        }
        if (c.expanded != nullptr) {
            write("exp_tbl.$$$", c.expanded);
        }
        EXPECT_EQ(runTool("moor_chk.exe"), c.console);
        EXPECT_FALSE(readLf("exp_tbl.###"));
        if (c.expanded != nullptr) {
            EXPECT_EQ(readLf("exp_tbl.$$$"), c.expanded);
        }
    }
}

TEST_F(MoorChkTest, UserOutputTableThatCannotBeWritten) {
    struct Case {
        const char* name;
        const char* target; // what exp_tbl.### links to
        const char* message;
    };
    const Case cases[] = {
        {"cannot be created", "no_such_dir/exp_tbl",
         "FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE 7"},
        {"disk full", "/dev/full", "ERROR WRITING TABLES, PROBABLY DISK FULL 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("exp_log.$$$", kLog);
        write("exp_tbl.$$$", kExpanded);
        write("esp_tbl.$$$", firstPass("-1 11\n", 1));
        std::remove("exp_tbl.###");
        // The link points exp_tbl.### either into a directory that does not exist, so it cannot be
        // opened, or to /dev/full, where writes fail with no space left.
        std::filesystem::create_symlink(c.target, "exp_tbl.###");
        EXPECT_EQ(runTool("moor_chk.exe"), std::vector<std::string>{c.message});
        // The expanded table is rewritten only after the user-output table.
        EXPECT_EQ(readLf("exp_tbl.$$$"), kExpanded);
    }
    // Removes the link so later tests do not find an exp_tbl.### entry.
    std::remove("exp_tbl.###");
}

TEST_F(MoorChkTest, SplitsTwoThousandTerms) {
    std::string expanded = ".i 11\n.o 2\n.type fdr\n.phase 11\n.p 2000\n";
    std::string outputs = ".i 11\n.o 1\n.type fdr\n.phase 1\n.p 2000\n";
    // Writes k from 0 to 1999 as 11 binary digits, most significant first; _D0 is always 1 and Z
    // is k's lowest bit.
    for (int k = 0; k < 2000; ++k) {
        std::string bits;
        for (int b = 10; b >= 0; --b) {
            bits += ((k >> b) & 1) ? '1' : '0';
        }
        expanded += bits + " 1" + (k % 2 ? "1" : "0") + "\n";
        outputs += bits + " " + (k % 2 ? "1" : "0") + "\n";
    }
    // Counts "10 1 1 1": one state column Q first, then ten user inputs, 11 in all.
    write("exp_log.$$$", "x\n\nf.min f.tbl\n\nT\nNO_ERRORS\n10 1 1 1\n");
    write("exp_tbl.$$$", expanded + ".e\n");
    // The minimiser's term must carry an input literal: column 2 is a user input.
    write("esp_tbl.$$$", ".i 11\n.o 2\n#.phase 11\n.p 1\n-1--------- 01\n.e\n");
    EXPECT_TRUE(runTool("moor_chk.exe").empty());
    // Each Q value has both even and odd k, so each state needs both Z values and the 2000 rows
    // keep all their input bits.
    EXPECT_EQ(readLf("exp_tbl.###"), outputs + ".e\n");
}

} // namespace
