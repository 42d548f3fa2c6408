/*
 * Runs the combiner tool in the fixture's working directory and checks how it merges the
 * single-output table in esp_tbl.### into the combined table esp_tbl.$$$ as one more output
 * column. A cube already in the combined table gains a 1 in the new column, a new cube gets its
 * own row with 0 in the earlier columns, and the #.phase line grows by one 1. Each run depends on
 * the two files the writes before it leave behind. Every failure must leave esp_tbl.$$$ as it was
 * and print the console lines the case lists.
 */
#include "tests/pipeline/PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace pipelinetest;

using CombinerTest = PipelineTest;

TEST_F(CombinerTest, AddsEachOutputAsAColumn) {
    struct Case {
        const char* name;
        const char* combined; // nullptr: no esp_tbl.$$$ yet
        const char* single;
        const char* expected;
    };
    const Case cases[] = {
        {"first output of a run", nullptr, ".i 2\n.o 1\n.p 2\n1- 1\n01 1\n.e\n",
         ".i 2\n.o 1\n#.phase 1\n.p 2\n1- 1\n01 1\n.e\n"},
        {"shared cube and a new one", ".i 2\n.o 1\n#.phase 1\n.p 2\n1- 1\n01 1\n.e\n",
         ".i 2\n.o 1\n.type f\n.phase 1\n.p 2\n1- 1\n-1 1\n.e\n",
         ".i 2\n.o 2\n#.phase 11\n.p 3\n1- 11\n01 10\n-1 01\n.e\n"},
        {"output without terms adds a column of zeros",
         ".i 2\n.o 2\n#.phase 11\n.p 2\n1- 11\n01 10\n.e\n", ".i 2\n.o 1\n.p 0\n.e\n",
         ".i 2\n.o 3\n#.phase 111\n.p 2\n1- 110\n01 100\n.e\n"},
        {"the term's output character is not read", ".i 1\n.o 1\n#.phase 1\n.p 1\n1 1\n.e\n",
         ".i 1\n.o 1\n.p 1\n0 -\n.e\n", ".i 1\n.o 2\n#.phase 11\n.p 2\n1 10\n0 01\n.e\n"},
        {"a repeated term of the new output makes one row",
         ".i 1\n.o 1\n#.phase 1\n.p 1\n1 1\n.e\n", ".i 1\n.o 1\n.p 2\n0 1\n0 1\n.e\n",
         ".i 1\n.o 2\n#.phase 11\n.p 2\n1 10\n0 01\n.e\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this removal the table written by the previous case would be read as the
        // combined table, so the first case would not start a new run.
        std::remove("esp_tbl.$$$");
        if (c.combined != nullptr) {
            write("esp_tbl.$$$", c.combined);
        }
        write("esp_tbl.###", c.single);
        EXPECT_TRUE(runTool("combiner.exe").empty());
        EXPECT_EQ(readLf("esp_tbl.$$$"), c.expected);
        // The raw text must hold \r\n before the .p line, so the table is written with CRLF line
        // endings and not with LF alone.
        EXPECT_NE(read("esp_tbl.$$$").find("\r\n.p "), std::string::npos);
    }
}

TEST_F(CombinerTest, FailuresKeepThePreviousTable) {
    const std::string previous = ".i 2\n.o 1\n#.phase 1\n.p 1\n1- 1\n.e\n";
    const std::string single = ".i 2\n.o 1\n.p 1\n01 1\n.e\n";
    struct Case {
        const char* name;
        std::string combined;
        const char* single; // nullptr: no esp_tbl.###
        std::vector<std::string> console;
    };
    const Case cases[] = {
        {"no minimised output", previous, nullptr, {"FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE"}},
        {"other input count", previous, ".i 3\n.o 1\n.p 1\n011 1\n.e\n", {"TEMPORARY FILE ERROR"}},
        {"two outputs", previous, ".i 2\n.o 2\n.p 1\n01 11\n.e\n", {"TEMPORARY FILE ERROR"}},
        {"output part of two characters",
         previous,
         ".i 2\n.o 1\n.p 1\n01 11\n.e\n",
         {"TEMPORARY FILE ERROR"}},
        {"fewer terms than announced",
         previous,
         ".i 2\n.o 1\n.p 2\n01 1\n",
         {"TEMPORARY FILE ERROR"}},
        {"no .p line", previous, ".i 2\n.o 1\n01 1\n.e\n", {"TEMPORARY FILE ERROR"}},
        {"bad count in the new output",
         previous,
         ".i 2x\n.o 1\n.p 1\n01 1\n.e\n",
         {"NUMBER CHECK ERROR"}},
        {"bad count in the combined table",
         ".i 2\n.o 1\n#.phase 1\n.p 1y\n1- 1\n.e\n",
         single.c_str(),
         {"NUMBER CHECK ERROR", "TEMPORARY FILE FORMAT ERROR"}},
        {"combined row of the wrong width",
         ".i 2\n.o 2\n#.phase 11\n.p 1\n1- 1\n.e\n",
         single.c_str(),
         {"TEMPORARY FILE FORMAT ERROR"}},
        {"combined table cut short",
         ".i 2\n.o 1\n#.phase 1\n.p 2\n1- 1\n",
         single.c_str(),
         {"TEMPORARY FILE FORMAT ERROR"}},
        {"combined table past the term limit",
         ".i 2\n.o 1\n#.phase 1\n.p 2001\n1- 1\n.e\n",
         single.c_str(),
         {"MINIMIZED TABLE TOO LONG", "TEMPORARY FILE FORMAT ERROR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("esp_tbl.$$$", c.combined);
        // Removing esp_tbl.### makes the single-output table absent in the nullptr case, which
        // must give the unable-to-open message.
        std::remove("esp_tbl.###");
        if (c.single != nullptr) {
            write("esp_tbl.###", c.single);
        }
        EXPECT_EQ(runTool("combiner.exe"), c.console);
        // Whatever the error, the combined table must still read as the text written before the
        // run.
        EXPECT_EQ(readLf("esp_tbl.$$$"), c.combined);
    }
}

TEST_F(CombinerTest, RefusesTheTwoThousandAndFirstRow) {
    // 2000 rows of one output, then an output whose second term matches none of them.
    std::string combined = ".i 11\n.o 1\n#.phase 1\n.p 2000\n";
    // Eleven bits, most significant first: cube(5) is 00000000101, and every k below 2048 gives
    // its own cube, so the 2000 rows are all distinct.
    auto cube = [](int k) {
        std::string bits;
        for (int b = 10; b >= 0; --b) {
            bits += ((k >> b) & 1) ? '1' : '0';
        }
        return bits;
    };
    for (int k = 0; k < 2000; ++k) {
        combined += cube(k) + " 1\n";
    }
    combined += ".e\n";
    write("esp_tbl.$$$", combined);
    // cube(5) matches an existing row, so the row count stays at 2000 and only that row's output
    // part becomes 11.
    write("esp_tbl.###", ".i 11\n.o 1\n.p 1\n" + cube(5) + " 1\n.e\n");
    EXPECT_TRUE(runTool("combiner.exe").empty());
    const std::string full = *readLf("esp_tbl.$$$");
    EXPECT_NE(full.find(".p 2000\n"), std::string::npos);
    EXPECT_NE(full.find(cube(5) + " 11\n"), std::string::npos);

    // cube(2000) matches no row, so adding it would make row 2001; the tool refuses and the table
    // stays as the first run left it.
    write("esp_tbl.###", ".i 11\n.o 1\n.p 1\n" + cube(2000) + " 1\n.e\n");
    EXPECT_EQ(runTool("combiner.exe"), std::vector<std::string>{"MINIMIZED TABLE TOO LONG"});
    EXPECT_EQ(readLf("esp_tbl.$$$"), full);
}

} // namespace
