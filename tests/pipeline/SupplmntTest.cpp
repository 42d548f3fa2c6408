/*
 * Tests the step that fills in the rows an expanded table leaves unspecified, by running
 * supplmnt.exe on work files set up here and comparing its console lines and the files it leaves.
 * Each case first calls writeRun to write the log, the listing t.min, the expanded table
 * exp_tbl.$$$ and the missing cover esp_chk.$$$. It then runs the tool with the dialog answers and
 * checks the results. question builds the console dialog the tool is expected to print, and
 * expectAborted checks the state every failed run must leave behind.
 */
#include "tests/pipeline/PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>


namespace {

using namespace pipelinetest;

using SupplmntTest = PipelineTest;

using Lines = std::vector<std::string>;

// Builds a log in the layout the tool reads: file names, the name block, NO_ERRORS, then a count
// line; in the combinational cases the first two counts match the number of input and output names
// (2 1 for A B and Y).
std::string logWith(const std::string& names, const std::string& counts) {
    return "-o esp_tbl.$$$ exp_tbl.$$$\n\nt.min t.tbl\n\nT\n\n" + names + "\nNO_ERRORS\n" + counts +
           "\n";
}

// Inputs A and B, output Y; the row 01 is missing.
const std::string kLog = logWith("INPUT A B\n\nOUTPUT Y\n", "2 1 0 0");
// The table specifies 00 and 1-, which leaves only 01 open; kMissing lists exactly that row and
// its one output.
constexpr const char* kExpanded = ".i 2\n.o 1\n.type fdr\n.phase 1\n.p 2\n00 0\n1- 1\n.e\n";
constexpr const char* kMissing = ".i 2\n.o 1\n.type f\n.p 1\n01 1\n.e\n";
// Stands for what t.min held before the run; the tests expect any new rows after it.
constexpr const char* kListing = "listing\n";
constexpr const char* kPrompt = "SELECTED COVER: ( 1 = ON; - = DC; 0 = OFF; Q = Abort ) > ";

// Expected console lines for the cover question: one prompt line per answer, each followed by the
// echoed answer, so answers {"x", "0"} give two prompt lines.
Lines question(const Lines& header, const Lines& rows, const Lines& answers) {
    Lines lines{"INCOMPLETELY SPECIFIED INPUT TABLE; MISSING COVER:"};
    lines.insert(lines.end(), header.begin(), header.end());
    lines.insert(lines.end(), rows.begin(), rows.end());
    lines.push_back("");
    lines.push_back("ADD ABOVE TERMS TO ON-/DC-/OFF-COVER OR ABORT PROGRAM");
    for (const std::string& answer : answers) {
        lines.push_back(kPrompt + answer);
    }
    return lines;
}

// The ruler is as wide as the name line "AB   Y", which is 6 characters.
const Lines kHeader{"======", "AB   Y", "======"};

// Removing the four files first keeps one case's output out of the next; passing nullptr leaves
// that file absent, which the failure cases rely on.
void writeRun(const std::string& log, const char* expanded, const char* missing) {
    for (const char* name : {"exp_log.$$$", "exp_tbl.$$$", "esp_chk.$$$", "t.min"}) {
        std::remove(name);
    }
    write("exp_log.$$$", log);
    write("t.min", kListing);
    if (expanded != nullptr) {
        write("exp_tbl.$$$", expanded);
    }
    if (missing != nullptr) {
        write("esp_chk.$$$", missing);
    }
}

// After any abort the expanded table is gone and the log holds only ERROR.
void expectAborted() {
    EXPECT_FALSE(testsupport::exists("exp_tbl.$$$"));
    EXPECT_EQ(readLf("exp_log.$$$"), "ERROR\n");
}

// Three covers with nothing missing: a zero count, no .p line, and an empty file; in each the tool
// prints nothing, changes nothing and still deletes the missing cover.
TEST_F(SupplmntTest, CompleteTableIsLeftAlone) {
    const char* covers[] = {".i 2\n.o 1\n.p 0\n.e\n", ".i 2\n.o 1\n.e\n", ""};
    for (const char* cover : covers) {
        SCOPED_TRACE(cover);
        writeRun(kLog, kExpanded, cover);
        EXPECT_TRUE(runTool("supplmnt.exe").empty());
        EXPECT_EQ(readLf("t.min"), kListing);
        EXPECT_EQ(readLf("exp_tbl.$$$"), kExpanded);
        EXPECT_EQ(readLf("exp_log.$$$"), kLog);
        EXPECT_FALSE(testsupport::exists("esp_chk.$$$"));
    }
}

TEST_F(SupplmntTest, MissingRowsTakeTheChosenCover) {
    struct Case {
        const char* name;
        Lines answers; // as the dialog gives them, one per question
        char cover;
    };
    // The last case shows that the answer " -x 1" is read as '-': leading blanks are skipped and
    // the rest of the token is ignored.
    const Case cases[] = {
        {"on cover", {"1"}, '1'},
        {"don't care", {"-"}, '-'},
        {"off cover", {"0"}, '0'},
        {"an answer that is none of them asks again", {"x", "0"}, '0'},
        {"the first character of the first token decides", {" -x 1"}, '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRun(kLog, kExpanded, kMissing);
        EXPECT_EQ(runTool("supplmnt.exe", "", c.answers), question(kHeader, {"01 | ?"}, c.answers));
        // The missing row is appended to the listing as "01 | c", where c is the chosen cover
        // character.
        EXPECT_EQ(readLf("t.min"), std::string(kListing) + "01 | " + c.cover + "\n");
        // The count goes from 2 to 3 and the new term comes before the table's own terms; the
        // .type and .phase lines stay as they were.
        EXPECT_EQ(readLf("exp_tbl.$$$"), std::string(".i 2\n.o 1\n.type fdr\n.phase 1\n.p 3\n01 ") +
                                             c.cover + "\n00 0\n1- 1\n.e\n");
        EXPECT_EQ(readLf("exp_log.$$$"), kLog);
        EXPECT_FALSE(testsupport::exists("esp_chk.$$$"));
    }
}

// Q and q both abort; the listing still gets the unanswered row "01 | ?" before the abort state is
// checked.
TEST_F(SupplmntTest, AbortListsTheMissingRowsAndEndsThePipeline) {
    for (const char* answer : {"Q", "q"}) {
        SCOPED_TRACE(answer);
        writeRun(kLog, kExpanded, kMissing);
        // The run's end is said, not only seen in a window that stops.
        Lines expected = question(kHeader, {"01 | ?"}, {answer});
        expected.push_back("PROGRAM ABORTED");
        EXPECT_EQ(runTool("supplmnt.exe", "", {answer}), expected);
        EXPECT_EQ(readLf("t.min"), std::string(kListing) + "01 | ?\n");
        expectAborted();
        EXPECT_FALSE(testsupport::exists("esp_chk.$$$"));
    }
}

// The missing cover marks per output what is open: "1 10" opens only Y1 at input 1. In the
// listing, outputs that stay as they are show as '.', and in the table they show as '~'. So with
// the answer "-", "1 10" becomes "1 -." in the listing and "1 -~" in the table.
TEST_F(SupplmntTest, OnlyUnspecifiedOutputsTakeTheCover) {
    const std::string log = logWith("INPUT A\n\nOUTPUT Y1 Y2\n", "1 2 0 0");
    writeRun(log, ".i 1\n.o 2\n.type fdr\n.phase 11\n.p 1\n0 10\n.e\n",
             ".i 1\n.o 2\n.p 2\n1 10\n0 01\n.e\n");
    EXPECT_EQ(runTool("supplmnt.exe", "", {"-"}),
              question({"======", "    YY", "A   12", "======"}, {"1 | ?.", "0 | .?"}, {"-"}));
    EXPECT_EQ(readLf("t.min"), std::string(kListing) + "1 | -.\n0 | .-\n");
    EXPECT_EQ(readLf("exp_tbl.$$$"),
              ".i 1\n.o 2\n.type fdr\n.phase 11\n.p 3\n1 -~\n0 ~-\n0 10\n.e\n");
}

TEST_F(SupplmntTest, StateMachineRowsStandUnderTheStateTable) {
    // One state variable, JK flip-flops: input Q0 X, outputs _J0 _K0 Z.
    const std::string log = logWith("INPUT Q0 X\n\nOUTPUT _J0 _K0 Z\n", "1 1 1 2");
    writeRun(log, ".i 2\n.o 3\n.type fdr\n.phase 111\n.p 1\n00 0-1\n.e\n",
             ".i 2\n.o 3\n.p 1\n01 111\n.e\n");
    // State rows and their header are indented by 26 blanks; the header lines are 36 characters
    // wide.
    const std::string prefix(26, ' ');
    const Lines header{std::string(36, '='), prefix + "      __  ", prefix + "Q     JK  ",
                       prefix + "0 X   00 Z", std::string(36, '=')};
    EXPECT_EQ(runTool("supplmnt.exe", "", {"1"}), question(header, {prefix + "0 1 | ?? ?"}, {"1"}));
    EXPECT_EQ(readLf("t.min"), std::string(kListing) + prefix + "0 1 | 11 1\n");
}

// One SR flip-flop: inputs Q0 X, outputs _S0 _R0 Z. Whatever the answer, S and R are never both
// 1: "1" is the next value 1 (1 0 from Q0 = 0, - 0 from 1), "-" holds the value where a row of
// the table covers the combination and leaves both free where none does, "0" is 0 0.
TEST_F(SupplmntTest, SrPairsAreNeverSetAndResetAtOnce) {
    const std::string log = logWith("INPUT Q0 X\n\nOUTPUT _S0 _R0 Z\n", "1 1 1 2");
    // Row 00 says nothing of the next value, so S0 and R0 are missing there and wherever X = 1;
    // Z is missing where X = 1.
    constexpr const char* kNoNext = ".i 2\n.o 3\n.type fdr\n.phase 111\n.p 2\n00 ~~1\n10 01-\n.e\n";
    constexpr const char* kNoNextMissing = ".i 2\n.o 3\n.p 2\n00 110\n-1 111\n.e\n";
    // Row 00 says nothing of the next value; the missing cube 0- lies partly on it.
    constexpr const char* kPartly = ".i 2\n.o 3\n.type fdr\n.phase 111\n.p 2\n00 ~~1\n1- 01-\n.e\n";
    constexpr const char* kPartlyMissing = ".i 2\n.o 3\n.p 2\n0- 110\n01 001\n.e\n";
    struct Case {
        const char* name;
        const char* expanded;
        const char* missing;
        const char* answer;
        Lines rows; // the rows added to the listing, as "Q0 X | S0R0 Z"
    };
    const Case cases[] = {
        {"on cover",
         kNoNext,
         kNoNextMissing,
         "1",
         {"0 0 | 10 .", "- 1 | .. 1", "0 1 | 10 .", "1 1 | -0 ."}},
        {"don't care", kNoNext, kNoNextMissing, "-", {"0 0 | 0- .", "- 1 | -- -"}},
        {"off cover", kNoNext, kNoNextMissing, "0", {"0 0 | 00 .", "- 1 | 00 0"}},
        {"don't care, partly on a row",
         kPartly,
         kPartlyMissing,
         "-",
         {"0 0 | 0- .", "0 1 | -- .", "0 1 | .. -"}},
        {"on cover, partly on a row", kPartly, kPartlyMissing, "1", {"0 - | 10 .", "0 1 | .. 1"}},
    };
    const std::string prefix(26, ' ');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRun(log, c.expanded, c.missing);
        runTool("supplmnt.exe", "", {c.answer});
        std::string listing = kListing;
        std::string terms;
        // Turns each expected listing row into the term it adds to the table. Blanks are dropped,
        // '.' becomes '~', and the two input characters are split from the outputs. Example: "0 0
        // | 10 ." becomes "00|10~", then "00 10~".
        for (const std::string& row : c.rows) {
            listing += prefix + row + "\n";
            std::string term = row;
            std::erase(term, ' ');
            std::replace(term.begin(), term.end(), '.', '~');
            terms += term.substr(0, 2) + " " + term.substr(3) + "\n";
        }
        EXPECT_EQ(readLf("t.min"), listing);
        const std::string expanded = c.expanded;
        // rowsAt is the index just past ".p 2\n", so rowsAt - 2 is where the count 2 stands. The
        // expected table swaps that count for rows + 2 and puts the new terms before the old ones.
        const std::size_t rowsAt = expanded.find(".p 2\n") + 5;
        EXPECT_EQ(readLf("exp_tbl.$$$"), expanded.substr(0, rowsAt - 2) +
                                             std::to_string(c.rows.size() + 2) + "\n" + terms +
                                             expanded.substr(rowsAt));
    }
}

TEST_F(SupplmntTest, FailuresEndThePipeline) {
    struct Case {
        const char* name;
        std::string log;
        const char* expanded;
        const char* missing;
        // Some failures print no message, but they must still leave the abort state.
        bool asks; // the question comes before the failure
        Lines messages;
    };
    // 41 input names, one more than the limit the message states.
    std::string manyNames = "INPUT";
    for (int i = 0; i < 41; ++i) {
        manyNames += " I" + std::to_string(i);
    }
    // 2000 terms plus the single missing cube make 2001, one over the limit, so the tool refuses
    // before asking.
    std::string longTable = ".i 2\n.o 1\n.type fdr\n.phase 1\n.p 2000\n";
    for (int k = 0; k < 2000; ++k) {
        longTable += "00 0\n";
    }
    longTable += ".e\n";
    const Case cases[] = {
        {"no missing cover",
         kLog,
         kExpanded,
         nullptr,
         false,
         {"FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE"}},
        {"bad count in the log",
         logWith("INPUT A B\n\nOUTPUT Y\n", "2 1 0 x"),
         kExpanded,
         kMissing,
         false,
         {"CHECK ERROR"}},
        {"counts disagree with the names",
         logWith("INPUT A B\n\nOUTPUT Y\n", "3 1 0 0"),
         kExpanded,
         kMissing,
         false,
         {}},
        {"log without NO_ERRORS",
         "a\n\nt.min t.tbl\nINPUT A B\nOUTPUT Y\n",
         kExpanded,
         kMissing,
         false,
         {}},
        {"log without names",
         "a\n\nt.min t.tbl\nNO_ERRORS\n2 1 0 0\n",
         kExpanded,
         kMissing,
         false,
         {}},
        {"more names than the tool holds",
         logWith(manyNames + "\n\nOUTPUT Y\n", "41 1 0 0"),
         kExpanded,
         kMissing,
         false,
         {"MORE THAN 40 INPUTS OR OUTPUTS"}},
        {"bad count in the missing cover",
         kLog,
         kExpanded,
         ".i 2\n.o 1\n.p 1a\n01 1\n.e\n",
         false,
         {"CHECK ERROR"}},
        {"missing term of the wrong width",
         kLog,
         kExpanded,
         ".i 2\n.o 1\n.p 1\n011 1\n.e\n",
         false,
         {}},
        {"missing cover shorter than announced",
         kLog,
         kExpanded,
         ".i 2\n.o 1\n.p 2\n01 1\n",
         false,
         {}},
        {"no expanded table",
         kLog,
         nullptr,
         kMissing,
         true,
         {"FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE"}},
        {".p as the expanded table's last line",
         kLog,
         ".i 2\n.o 1\n.p 2",
         kMissing,
         true,
         {"ILLEGAL TEMPORARY FILE FORMAT"}},
        {".p with a bad count as the expanded table's last line",
         kLog,
         ".i 2\n.o 1\n.p 2x",
         kMissing,
         true,
         {"ILLEGAL TEMPORARY FILE FORMAT"}},
        {"expanded table without .p",
         kLog,
         ".i 2\n.o 1\n00 0\n.e\n",
         kMissing,
         true,
         {"ILLEGAL TEMPORARY FILE FORMAT"}},
        {"expanded table ending at its last term",
         kLog,
         ".i 2\n.o 1\n.p 2\n00 0\n1- 1\n",
         kMissing,
         true,
         {}},
        {"bad count in the expanded table",
         kLog,
         ".i 2\n.o 1\n.p 2b\n00 0\n1- 1\n.e\n",
         kMissing,
         true,
         {"CHECK ERROR"}},
        // Refused before the question: no answer could make it fit.
        {"supplemented table past the term limit",
         kLog,
         longTable.c_str(),
         kMissing,
         false,
         {"CAN'T HANDLE MORE THAN 2000 INPUT TERMS, THE TABLE'S 2000 TERMS AND ITS 1 MISSING "
          "CUBES MAKE 2001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRun(c.log, c.expanded, c.missing);
        // Every case is given the answer "1", but the question only appears for the cases that
        // fail after asking.
        Lines expected = c.asks ? question(kHeader, {"01 | ?"}, {"1"}) : Lines{};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(runTool("supplmnt.exe", "", {"1"}), expected);
        expectAborted();
    }
}

TEST_F(SupplmntTest, TableIsRewrittenEvenAfterItCouldNotBeRead) {
    // exp_tbl.$$$ can be neither read nor created: both steps report it before the abort.
    writeRun(kLog, nullptr, kMissing);
    // The link points into a folder that does not exist, so opening exp_tbl.$$$ fails when the
    // tool reads it and again when it writes it, which gives two open errors.
    std::filesystem::create_symlink("no_such_dir/exp_tbl", "exp_tbl.$$$");
    const std::string openError = "FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE";
    Lines expected = question(kHeader, {"01 | ?"}, {"1"});
    expected.insert(expected.end(), {openError, openError});
    EXPECT_EQ(runTool("supplmnt.exe", "", {"1"}), expected);
    EXPECT_EQ(readLf("exp_log.$$$"), "ERROR\n");
    // Removes the dangling link itself so that it does not stay behind for later tests.
    std::remove("exp_tbl.$$$");
}

TEST_F(SupplmntTest, ResultFileThatCannotBeWrittenEndsThePipeline) {
    writeRun(kLog, kExpanded, kMissing);
    Lines expected = question(kHeader, {"01 | ?"}, {"1"});
    expected.push_back("ERROR WRITING OUTPUT FILE, PROBABLY DISK FULL");
    {
        // Room for the one-line log of the abort, none for a row behind the listing.
        const testsupport::FileSizeLimit full(std::filesystem::file_size("t.min"));
        EXPECT_EQ(runTool("supplmnt.exe", "", {"1"}), expected);
    }
    expectAborted();
    EXPECT_FALSE(testsupport::exists("esp_chk.$$$"));
}

TEST_F(SupplmntTest, MissingResultFileEndsEvenACompleteRun) {
    // Even a complete cover ends in an abort when the listing is absent, because the tool must
    // open t.min before finding that nothing is missing.
    writeRun(kLog, kExpanded, ".i 2\n.o 1\n.p 0\n.e\n");
    std::remove("t.min");
    EXPECT_EQ(runTool("supplmnt.exe"), Lines{"ERROR OPENING OUTPUT FILE"});
    expectAborted();
}

} // namespace
