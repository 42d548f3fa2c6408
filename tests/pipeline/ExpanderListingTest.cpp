// The listing's text routines and layouts: padding, the date line, the input-file line and the
// vertical signal-name header.
#include "pipeline/ExpanderListing.h"

#include "tests/pipeline/ExpanderTestTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pipeline::ExpanderTable;

using expandertest::namedTable;

/// Two state variables with D flip-flops, input I, output Z (names already generated).
ExpanderTable smallMachine() {
    // Names are given as they stand after generation: the state variables Q1 and Q0 come first
    // among the inputs and their D excitations _D1 and _D0 first among the outputs, matching
    // StateVarCount and ExcitationCount, so the layout cases below can check the generated
    // columns.
    ExpanderTable t = namedTable({"Q1", "Q0", "I"}, {"_D1", "_D0", "Z"});
    t.UserInputCount = 1;
    t.UserOutputCount = 1;
    t.StateVarCount = 2;
    t.ExcitationCount = 2;
    t.HasStates = true;
    t.FlipFlopKind = "D";
    return t;
}

// PadLeft right-aligns the text in `width` columns and keeps only the first `width` characters of
// a longer text: "ABCDE" at width 4 gives "ABCD", and an empty text gives blanks only.
TEST(ExpanderListing, PadLeftAndTwoDigits) {
    struct Case {
        const char* text;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"A", 4, "   A"}, {"ABCD", 4, "ABCD"}, {"ABCDE", 4, "ABCD"}, {"", 3, "   "}, {"XY", 1, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pipeline::PadLeft(c.text, c.width), c.expected);
    }
    // Hour and minute of the date line need this zero fill to two digits.
    EXPECT_EQ(pipeline::TwoDigitText(0), "00");
    EXPECT_EQ(pipeline::TwoDigitText(5), "05");
    EXPECT_EQ(pipeline::TwoDigitText(59), "59");
}

TEST(ExpanderListing, DateLine) {
    struct Case {
        const char* name;
        int year, month, day, weekday, hour, minute;
        const char* expected;
    };
    // Weekday counts from 0 for Sunday (4 Thursday, 5 Friday, 3 Wednesday); only Thursday is
    // written without a comma after its name, the day of the month is not zero-filled while hour
    // and minute are.
    const Case cases[] = {
        {"thursday has no comma", 2026, 12, 17, 4, 9, 5, "Thursday December 17, 2026; 09:05"},
        {"sunday", 2026, 12, 20, 0, 23, 59, "Sunday, December 20, 2026; 23:59"},
        {"new year", 2027, 1, 1, 5, 0, 0, "Friday, January 1, 2027; 00:00"},
        {"wednesday in may", 2026, 5, 6, 3, 12, 30, "Wednesday, May 6, 2026; 12:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pipeline::DateLineText(c.year, c.month, c.day, c.weekday, c.hour, c.minute),
                  c.expected);
    }
}

TEST(ExpanderListing, InputFileLine) {
    struct Case {
        const char* name;
        const char* file;
        bool s, p, o;
        const char* expected;
    };
    // The file name is right-aligned in 12 columns after one blank ("x.tbl" gets eight blanks
    // before it), and a longer name is written whole instead of cut. OptionS picks SINGLE over
    // MULTIPLE, OptionP product of sums, and OptionO turns the mode into OFF COVER followed by
    // S.O.P. or P.O.S.
    const Case cases[] = {
        {"short name", "x.tbl", false, false, false,
         "INPUT FILE:        x.tbl           MULTIPLE OUTPUT SUM OF PRODUCTS MODE"},
        {"long name in full", "abcdefghij.tbl", true, false, false,
         "INPUT FILE: abcdefghij.tbl           SINGLE OUTPUT SUM OF PRODUCTS MODE"},
        {"product of sums", "x.tbl", false, true, false,
         "INPUT FILE:        x.tbl           MULTIPLE OUTPUT PRODUCT OF SUMS MODE"},
        {"off cover", "x.tbl", false, false, true,
         "INPUT FILE:        x.tbl           MULTIPLE OUTPUT OFF COVER S.O.P. MODE"},
        {"off cover pos", "x.tbl", true, true, true,
         "INPUT FILE:        x.tbl           SINGLE OUTPUT OFF COVER P.O.S. MODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pipeline::ExpanderOptions o;
        o.TableFileName = c.file;
        o.OptionS = c.s;
        o.OptionP = c.p;
        o.OptionO = c.o;
        EXPECT_EQ(pipeline::InputFileLine(o), c.expected);
    }
}

TEST(ExpanderListing, TableHeader) {
    // Names are written downward and end on the header's last row: CLK fills one column over three
    // rows while the one-letter names stand on the bottom row alone.
    ExpanderTable twoRows = namedTable({"CLK", "A"}, {"X"});
    ExpanderTable wide = namedTable({"A", "B", "C", "D", "E"}, {"X", "Y"});
    struct Case {
        const char* name;
        ExpanderTable table;
        bool equations;
        std::vector<std::string> expected;
    };
    // Inputs and outputs are parted by three blanks and the rule lines are as wide as the header.
    // With equations each signal is shown by one letter, inputs from A upward and outputs so that
    // the last is Z, as the wide case's two outputs become YZ. The machine layout puts "P.S. I
    // N.S. Z" first and starts the generated columns at column 26, each state variable's digit on
    // the last row.
    const Case cases[] = {
        {"function table",
         namedTable({"A", "B", "C"}, {"X", "Y"}),
         false,
         {"========", "ABC   XY", "========"}},
        {"names end on the last row",
         twoRows,
         false,
         {"======", "C     ", "L     ", "KA   X", "======"}},
        {"letters with /E", wide, true, {"==========", "ABCDE   YZ", "=========="}},
        {"state machine",
         smallMachine(),
         false,
         {std::string(37, '='), std::string(33, ' ') + "__  ",
          "                          QQ     DD  ", "P.S. I   N.S. Z           10 I   10 Z",
          std::string(37, '=')}},
        {"state machine with /E",
         smallMachine(),
         true,
         {std::string(37, '='), "P.S. I   N.S. Z           AB C   XY Z", std::string(37, '=')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pipeline::TableHeaderLines(c.table, c.equations), c.expected);
    }
}

TEST(ExpanderListing, ReEchoOfStoredRows) {
    ExpanderTable machine = smallMachine();
    // The first StateVarCount input characters and the first ExcitationCount output characters
    // form the generated groups; the line starts after 26 blanks and sets each group off by one
    // blank, so "0-1" and "010" give "0- 1 | 01 0".
    EXPECT_EQ(pipeline::ReEchoLine(machine, {"0-1", "010"}), std::string(26, ' ') + "0- 1 | 01 0");
    ExpanderTable plain = namedTable({"A", "B"}, {"X"});
    // Without states only the inputs, " | " and the outputs remain.
    EXPECT_EQ(pipeline::ReEchoLine(plain, {"0-", "1"}), "0- | 1");
}

TEST(ExpanderListing, StateEntry) {
    // The state symbol is right-aligned in four columns.
    EXPECT_EQ(pipeline::StateEntryLine("A", "01"), "state    A:  01");
    EXPECT_EQ(pipeline::StateEntryLine("IDLE", "1-."), "state IDLE:  1-.");
    // A code too long for one line is cut so the whole line holds 255 characters.
    EXPECT_EQ(pipeline::StateEntryLine("S", std::string(300, '0')).size(), 255u);
}

} // namespace
