// The expander as the output window runs it (through toolrun, in a temporary directory): the
// whole console, listing, expanded table, check table and log for a few typical tables.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Every line, the last one included, gets CR LF, so an expected file must end with a line break;
// an empty list gives an empty string.
std::string joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Fifteen lines printed before anything about the table; every case's expected console begins with
// them.
const Lines kBanner{
    "",
    "",
    "                           T  A  V  R  O  L  O ",
    "",
    "",
    "      ==============================================================",
    "      =                                                            =",
    "      =    TABLE EXPANDER FOR TWO-LEVEL LOGIC MINIMIZATION 4.61    =",
    "      =                                                            =",
    "      =    READS TRUTH AND STATE TABLES AND WRITES THEIR COVERS    =",
    "      =                                                            =",
    "      ==============================================================",
    "",
    "",
    "",
};

// Three inputs and two outputs, with output characters '1', '0', '-' and '.' so each one's
// handling shows in the results.
const char* const kSmallTable = "TABLE small\r\n"
                                "INPUT A B C\r\n"
                                "OUTPUT X Y\r\n"
                                "000 1 0\r\n"
                                "01- 0 -\r\n"
                                "1-1 . 1\r\n"
                                "110 1 .\r\n"
                                "END\r\n";

// The listing shows each row as its inputs, " | " and its outputs, with the characters unchanged.
const Lines kSmallRows{"000 | 10", "01- | 0-", "1-1 | .1", "110 | 1."};
// In the expanded table '.' becomes '~' while '-' stays; ".phase" has one '1' per output and ".p"
// counts the four rows.
const Lines kSmallExpanded{".i 3",   ".o 2",   ".type fdr", ".phase 11", ".p 4",
                           "000 10", "01- 0-", "1-1 ~1",    "110 1~",    ".e"};
// The check table keeps the rows but turns '0' and '-' outputs into '1', keeping '1' and '~'. For
// example, "01- 0-" becomes "01- 11".
const Lines kSmallCheck{".i 3",   ".o 2",   ".type f", ".phase 11", ".p 4",
                        "000 11", "01- 11", "1-1 ~1",  "110 1~",    ".e"};

// Appends the lists in order, so shared pieces like the banner and heads build each case's
// expected lines.
Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(ExpanderToolrun, WholeOutputOfTypicalTables) {
    const std::string examples = std::string(TAVROLO_SOURCE_DIR) + "/data/examples/";
    const Lines functionHead{"", "FUNCTION TABLE", "", "========", "ABC   XY", "========"};
    const Lines machineBody{
        "",
        "STATE TRANSITION AND EXCITATION TABLES",
        "",
        "=======================================",
        "                                 ____  ",
        "                          QQ     JKJK  ",
        "P.S. X   N.S. Z           10 X   1100 Z",
        "=======================================",
    };
    // Left of ">>>" are the state names, the input X, the next state and Z. The right side repeats
    // each row with the state codes from stateEntries and the four excitation columns.
    const Lines machineRows{
        "IDLE 0 | IDLE 0    >>>    00 0 | 0-0- 0", "IDLE 1 |  ONE 0    >>>    00 1 | 0-1- 0",
        " ONE 0 | IDLE 0    >>>    01 0 | 0--1 0", " ONE 1 |  TWO 0    >>>    01 1 | 1--- 0",
        " TWO 0 | IDLE 1    >>>    1- 0 | -101 1", " TWO 1 |  TWO 1    >>>    1- 1 | -0-- 1",
    };
    // State TWO has the code "1-", which is why its rows start with "1-" in the expanded and check
    // tables.
    const Lines stateEntries{"state IDLE:  00", "state  ONE:  01", "state  TWO:  1-"};

    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* tableFile;
        std::string table; // empty: copied from the examples
        const char* resultFile;
        Lines console; // after the banner
        Lines listing; // after the date on line 1
        Lines expanded;
        Lines check;
        Lines log;
    };
    // The third case reads the same table as the first and gets the same tables. Only the mode
    // text in the listing head differs, and the log gains "POS" and "OFF" lines before
    // "NO_ERRORS".
    const Case cases[] = {
        {"function table",
         {"small"},
         "small.tbl",
         kSmallTable,
         "small.min",
         concat({functionHead, kSmallRows, {""}}),
         concat({{"INPUT FILE:    small.tbl           MULTIPLE OUTPUT SUM OF PRODUCTS MODE", ""},
                 functionHead,
                 kSmallRows}),
         kSmallExpanded,
         kSmallCheck,
         {"-o esp_tbl.$$$ exp_tbl.$$$", "", "small.min small.tbl", "", "SMALL", "", "INPUT A B C",
          "", "OUTPUT X Y", "", "NO_ERRORS", "3 2 0 0"}},
        {"JK machine as a netlist with register output",
         {"/R", "/FGENERICS", "moore_jk", "jk"},
         "moore_jk.tbl",
         "",
         "moore_jk.net",
         concat({stateEntries, machineBody, machineRows, {""}}),
         concat({{"INPUT FILE: moore_jk.tbl           MULTIPLE OUTPUT SUM OF PRODUCTS MODE",
                  "\" Sequence detector for two or more ones in a row on X, built as a Moore", "",
                  "USING  JK-TYPE FLIPFLOPS", ""},
                 stateEntries,
                 machineBody,
                 {"\" P.S.  X | N.S.  Z"},
                 machineRows}),
         {".i 3", ".o 5", ".type fdr", ".phase 11111", ".p 6", "000 0-0-0", "001 0-1-0",
          "010 0--10", "011 1---0", "1-0 -1011", "1-1 -0--1", ".e"},
         {".i 3", ".o 5", ".type f", ".phase 11111", ".p 6", "000 11111", "001 11111", "010 11111",
          "011 11111", "1-0 11111", "1-1 11111", ".e"},
         {"-o esp_tbl.$$$ exp_tbl.$$$", "", "moore_jk.net moore_jk.tbl", "-F JK 2", "DETECT11", "",
          "INPUT Q1 Q0 X", "", "OUTPUT _J1 _K1 _J0 _K0 Z", "", "NO_ERRORS", "1 1 2 4", "REG_OUT"}},
        {"product of sums of the off cover",
         {"/S", "/P", "/O", "small.tbl"},
         "small.tbl",
         kSmallTable,
         "small.min",
         concat({functionHead, kSmallRows, {""}}),
         concat({{"INPUT FILE:    small.tbl           SINGLE OUTPUT OFF COVER P.O.S. MODE", ""},
                 functionHead,
                 kSmallRows}),
         kSmallExpanded,
         kSmallCheck,
         {"-o esp_tbl.$$$ exp_tbl.$$$", "", "small.min small.tbl", "", "SMALL", "", "INPUT A B C",
          "", "OUTPUT X Y", "", "POS", "", "OFF", "", "NO_ERRORS", "3 2 0 0"}},
    };

    // The first listing line carries the run's date and time, so it is matched by pattern rather
    // than compared.
    const std::regex dateLine("TAVROLO  LOGIC MINIMIZER           "
                              "(Sunday, |Monday, |Tuesday, |Wednesday, |Thursday |Friday, |"
                              "Saturday, )[A-Z][a-z]+ [0-9]{1,2}, [0-9]{4}; [0-9]{2}:[0-9]{2}");
    // Each case runs in its own temporary directory, so no work file of one case can satisfy the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        if (c.table.empty()) {
            std::filesystem::copy_file(examples + c.tableFile, c.tableFile);
        } else {
            testsupport::writeFile(c.tableFile, c.table);
        }
        // The words are passed as the command line, e.g. "/R /FGENERICS moore_jk jk" for the
        // machine case.
        const Lines console = testsupport::toolrun("expander", c.words);
        EXPECT_EQ(console, concat({kBanner, c.console}));

        // The listing is the result's beginning, in the work file until a converter completes it.
        EXPECT_FALSE(testsupport::exists(c.resultFile));
        const Lines listing = testsupport::splitLines(testsupport::readFile("exp_res.$$$"));
        ASSERT_FALSE(listing.empty());
        // regex_match must cover the whole line, so trailing text after the time fails the check.
        EXPECT_TRUE(std::regex_match(listing[0], dateLine)) << listing[0];
        EXPECT_EQ(Lines(listing.begin() + 1, listing.end()), c.listing);
        // Every file ends its lines with CR LF.
        EXPECT_EQ(testsupport::readFile("exp_tbl.$$$"), joined(c.expanded));
        EXPECT_EQ(testsupport::readFile("exp_chk.$$$"), joined(c.check));
        // The expected logs omit the listing's name from their third line; it is appended here,
        // e.g. "small.min small.tbl exp_res.$$$".
        Lines log = c.log;
        log[2] += " exp_res.$$$";
        EXPECT_EQ(testsupport::readFile("exp_log.$$$"), joined(log));
    }
}

// counter_d.tbl makes the expander ask for a flipflop type. The answer "q" is rejected and the
// following end of input must end the run with an error.
TEST(ExpanderToolrun, EndOfAnswersEndsTheFlipFlopQuestion) {
    testsupport::TempDir dir;
    std::filesystem::copy_file(std::string(TAVROLO_SOURCE_DIR) + "/data/examples/counter_d.tbl",
                               "counter_d.tbl");
    // One wrong answer, then the end of the input: the question must not be asked forever.
    const Lines console = testsupport::toolrun("expander", {"counter_d"}, "q\n");
    // Guards the end() - 3 below, which needs at least three lines.
    ASSERT_GE(console.size(), 3u);
    EXPECT_EQ(Lines(console.end() - 3, console.end()),
              (Lines{"ENTER FLIPFLOP TYPE (D,T,JK,SR) > q", "ENTER FLIPFLOP TYPE (D,T,JK,SR) > ",
                     "ILLEGAL FLIPFLOP TYPE"}));
    // After the failure the log holds only "ERROR" and the result's name.
    EXPECT_EQ(testsupport::readFile("exp_log.$$$"), "ERROR\r\ncounter_d.min\r\n");
    const Lines listing = testsupport::splitLines(testsupport::readFile("exp_res.$$$"));
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.back(), "ILLEGAL FLIPFLOP TYPE");
}

TEST(ExpanderToolrun, LongNamesAreAllLogged) {
    // Names of 35 characters: six fill a log line, so the table's nine inputs and seven outputs
    // take two INPUT and two OUTPUT lines each.
    auto names = [](char kind, int count) {
        Lines list;
        for (int i = 1; i <= count; ++i) {
            // Each name is the kind letter, a one-digit number and 33 'X', which is 35 characters
            // for counts up to 9.
            list.push_back(std::string(1, kind) + std::to_string(i) + std::string(33, 'X'));
        }
        return list;
    };
    // Joins list[from, to) after the keyword, one space before each name.
    auto nameLine = [](const std::string& keyword, const Lines& list, std::size_t from,
                       std::size_t to) {
        std::string line = keyword;
        for (std::size_t i = from; i < to; ++i) {
            line += " " + list[i];
        }
        return line;
    };
    const Lines inputs = names('I', 9);
    const Lines outputs = names('O', 7);
    testsupport::TempDir dir;
    // The table groups its names five and four, and four and three, unlike the log. The log's
    // six-per-line grouping therefore has to come from the tool.
    testsupport::writeFile("long.tbl", "TABLE long\r\n" + nameLine("INPUT", inputs, 0, 5) + "\r\n" +
                                           nameLine("INPUT", inputs, 5, 9) + "\r\n" +
                                           nameLine("OUTPUT", outputs, 0, 4) + "\r\n" +
                                           nameLine("OUTPUT", outputs, 4, 7) + "\r\n" +
                                           "0-0-0-0-1 | 1010101\r\nEND\r\n");
    // Only the log is checked; the console is ignored.
    testsupport::toolrun("expander", {"long"});
    // The counts "9 7 0 0" show nine user inputs, seven user outputs and no state or excitation
    // columns.
    EXPECT_EQ(testsupport::readFile("exp_log.$$$"),
              joined({"-o esp_tbl.$$$ exp_tbl.$$$", "", "long.min long.tbl exp_res.$$$", "", "LONG", "",
                      nameLine("INPUT", inputs, 0, 6), nameLine("INPUT", inputs, 6, 9), "",
                      nameLine("OUTPUT", outputs, 0, 6), nameLine("OUTPUT", outputs, 6, 7), "",
                      "NO_ERRORS", "9 7 0 0"}));
}

} // namespace
