/*
 * Runs the equations converter, convert2.exe, and checks what it appends after
 * converttest::kListing: the statistics, a letter table that maps each signal to a letter, and the
 * minimized equations. Input letters start at A, and output letters end at Z; five outputs get V
 * to Z. Two helpers cut the letter rows and the equation lines out of the console output, so each
 * case can compare just that section. Further tests cover wrapping at 79 columns, a product of
 * sums longer than any line, result names that are a device or missing, and a write cut short by a
 * file size limit.
 */
#include "tests/convert/ConvertTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using converttest::cover;
using converttest::expanderLog;
using converttest::runConverter;

/// The equation lines: everything after "MINIMIZED EQUATIONS" and its empty line.
std::vector<std::string> equationLines(const std::vector<std::string>& console) {
    // The heading must be followed by at least its empty line. Otherwise a marker line is
    // returned, so the failed comparison shows that the section is missing.
    const auto heading = std::find(console.begin(), console.end(), "MINIMIZED EQUATIONS");
    if (heading == console.end() || console.end() - heading < 2) {
        return {"(no equations section)"};
    }
    return {heading + 2, console.end()};
}

/// The letter table rows: between the header's empty line and the empty line after the rows.
std::vector<std::string> letterRows(const std::vector<std::string>& console) {
    auto header =
        std::find(console.begin(), console.end(), "INPUT SIGNAL  |  OUTPUT SIGNAL  REPRESENTATION");
    if (header == console.end()) {
        return {"(no letter table)"};
    }
    // Skips the header and its empty line. The rows end at the next empty line, so no signals
    // gives no rows.
    auto first = header + 2;
    return {first, std::find(first, console.end(), "")};
}

TEST(EquationsConverter, AppendsTheWholeBlock) {
    testsupport::TempDir dir;
    const std::vector<std::string> console =
        runConverter("convert2.exe", expanderLog("t.equ", {"IN1", "IN2", "IN3"}, {"OUTA", "OUTB"}),
                     cover(3, 2, {"1-0 10", "-11 11", "000 01"}), "t.equ");
    // The raw string opens with a newline, which is the empty line before the statistics. For the
    // equations, term "1-0 10" gives AC' for Y only, "-11 11" gives BC for both outputs, and "000
    // 01" gives A'B'C' for Z.
    const std::string expectedFile = std::string(converttest::kListing) + testsupport::crlf(R"(
MINIMIZATION RESULT STATISTICS
==============================
FOUND 3 ESSENTIAL PRODUCT TERMS
MAXIMUM FANIN:                3
TOTAL LITERAL COUNT:          11
MAXIMUM PRODUCT TERM SIZE:    3
MAXIMUM OUTPUT FUNCTION SIZE: 2

INPUT SIGNAL  |  OUTPUT SIGNAL  REPRESENTATION

A : IN1       C : IN3           |       Y : OUTA      
B : IN2                         |       Z : OUTB      

MINIMIZED EQUATIONS

Y = AC' + BC
Z = BC + A'B'C'
)");
    EXPECT_EQ(testsupport::readFile("t.equ"), expectedFile);
    // The console shows the same block, the empty line in front included.
    std::string consoleText = converttest::kListing;
    for (const std::string& line : console) {
        consoleText += line + "\r\n";
    }
    EXPECT_EQ(consoleText, expectedFile);
}

TEST(EquationsConverter, LetterTableRows) {
    struct Case {
        const char* name;
        std::vector<std::string> inputs, outputs;
        std::vector<std::string> rows;
    };
    // A blank 14-character cell, the width of "A : " plus a name padded to ten. The row count is
    // the larger of half the inputs and half the outputs, rounded up, and each side is filled
    // column by column. For example, 3 inputs and 5 outputs give 3 rows, so A, B and C all fall in
    // the first input column.
    const std::string e14(14, ' ');
    const std::vector<Case> cases = {
        {"three inputs, five outputs",
         {"I1", "I2", "I3"},
         {"O1", "O2", "O3", "O4", "O5"},
         {"A : I1        " + e14 + "    |       V : O1        Y : O4",
          "B : I2        " + e14 + "    |       W : O2        Z : O5",
          "C : I3        " + e14 + "    |       X : O3        "}},
        {"names of nine and ten characters",
         {"NINECHARS", "TENLETTERS", "X"},
         {"Z1"},
         {"A : NINECHARS C : X             |       Z : Z1        ",
          "B : TENLETTERS" + e14 + "    |       " + e14}},
        {"no signals", {}, {}, {}},
        // Four names of 60 characters make a row of 260: it is written whole.
        {"rows longer than 255 characters",
         {std::string(60, 'I'), std::string(60, 'J')},
         {std::string(60, 'O'), std::string(60, 'P')},
         {"A : " + std::string(60, 'I') + "B : " + std::string(60, 'J') + "    |       Y : " +
          std::string(60, 'O') + "Z : " + std::string(60, 'P')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::vector<std::string> console = runConverter(
            "convert2.exe", expanderLog("t.equ", c.inputs, c.outputs),
            cover(static_cast<int>(c.inputs.size()), static_cast<int>(c.outputs.size()), {}),
            "t.equ");
        EXPECT_EQ(letterRows(console), c.rows);
    }
}

TEST(EquationsConverter, EquationForms) {
    struct Case {
        const char* name;
        int inputs, outputs;
        std::string modeLines;
        std::vector<std::string> terms;
        std::vector<std::string> equations;
    };
    // Each case names inputs I1 to In and outputs O1 to Ok, so only the letters show in the
    // equations. modeLines selects POS or OFF, and no mode line gives a sum of products.
    const std::vector<Case> cases = {
        {"output without a term", 2, 2, "", {"1- 10"}, {"Y = A", "Z = 0"}},
        {"term without a literal", 2, 2, "", {"-- 01", "1- 10"}, {"Y = A", "Z = 1"}},
        {"off cover", 2, 2, "OFF\n\n", {"1- 10", "01 01"}, {"Y' = A", "Z' = A'B"}},
        {"product of sums", 4, 1, "POS\n\n", {"01-- 1", "--10 1"}, {"Z = (A+B').(C'+D)"}},
        {"product of sums, output left without a factor",
         2,
         2,
         "POS\n\n",
         {"1- 10"},
         {"Y = (A')", "Z = 1"}},
        {"empty piece in sum of products", 2, 1, "", {"1- 1", "-- 1", "01 1"}, {"Z = A +  + A'B"}},
        {"a universal factor makes the output 0 whatever other factors say",
         2,
         1,
         "POS\n\n",
         {"-- 1", "10 1", "-- 1"},
         {"Z = 0"}},
        {"other characters are plain literals", 2, 1, "", {"X1 1", "-0 1"}, {"Z = AB + B'"}},
        {"sum of products wraps before column 79",
         8,
         1,
         "",
         {"00000000 1", "00000001 1", "00000010 1", "00000011 1", "00000100 1", "00000101 1"},
         {"Z = A'B'C'D'E'F'G'H' + A'B'C'D'E'F'G'H + A'B'C'D'E'F'GH' + A'B'C'D'E'F'GH",
          "     + A'B'C'D'E'FG'H' + A'B'C'D'E'FG'H"}},
        {"product of sums wraps like sum of products",
         8,
         1,
         "POS\n\n",
         {"11111111 1", "11111110 1", "11111101 1", "11111100 1", "11111011 1", "11111010 1"},
         {"Z = (A'+B'+C'+D'+E'+F'+G'+H').(A'+B'+C'+D'+E'+F'+G'+H).(A'+B'+C'+D'+E'+F'+G+H')",
          "    .(A'+B'+C'+D'+E'+F'+G+H).(A'+B'+C'+D'+E'+F+G'+H').(A'+B'+C'+D'+E'+F+G'+H)"}},
        {"a piece ending in column 79 stays on the line",
         10,
         1,
         "",
         {"0000000000 1", "0000000000 1", "0000000000 1", "000------- 1", "1--------- 1"},
         {"Z = A'B'C'D'E'F'G'H'I'J' + A'B'C'D'E'F'G'H'I'J' + A'B'C'D'E'F'G'H'I'J' + A'B'C'",
          "     + A"}},
        {"a piece ending in column 80 wraps",
         10,
         1,
         "",
         {"0000000000 1", "0000000000 1", "0000000000 1", "0010------ 1", "1--------- 1"},
         {"Z = A'B'C'D'E'F'G'H'I'J' + A'B'C'D'E'F'G'H'I'J' + A'B'C'D'E'F'G'H'I'J'",
          "     + A'B'CD' + A"}},
        {"a first factor too long for the first line",
         25,
         1,
         "POS\n\n",
         {std::string(25, '1') + " 1"},
         {"Z = ",
          "    (A'+B'+C'+D'+E'+F'+G'+H'+I'+J'+K'+L'+M'+N'+O'+P'+Q'+R'+S'+T'+U'+V'+W'+X'+Y')"}},
    };
    // A fresh directory per case, so no result from an earlier case can remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::vector<std::string> inputs, outputs;
        for (int i = 1; i <= c.inputs; ++i) {
            inputs.push_back("I" + std::to_string(i));
        }
        for (int k = 1; k <= c.outputs; ++k) {
            outputs.push_back("O" + std::to_string(k));
        }
        const std::vector<std::string> console =
            runConverter("convert2.exe", expanderLog("t.equ", inputs, outputs, c.modeLines),
                         cover(c.inputs, c.outputs, c.terms), "t.equ");
        EXPECT_EQ(equationLines(console), c.equations);
    }
}

TEST(EquationsConverter, LongProductOfSumsIsNeverCut) {
    testsupport::TempDir dir;
    // Forty factors over 20 inputs: far beyond what one line of 255 characters holds.
    std::vector<std::string> terms;
    std::vector<std::string> inputs;
    for (int i = 1; i <= 20; ++i) {
        inputs.push_back("I" + std::to_string(i));
    }
    // Each factor has a literal at t % 20 and one at (t + 7) % 20, which never coincide. That one
    // is plain for the first 20 terms and complemented for the last 20, so no two factors are the
    // same.
    for (int t = 0; t < 40; ++t) {
        std::string part(20, '-');
        part[t % 20] = '1';
        part[(t + 7) % 20] = t < 20 ? '1' : '0';
        terms.push_back(part + " 1");
    }
    const std::vector<std::string> console =
        runConverter("convert2.exe", expanderLog("t.equ", inputs, {"Z"}, "POS\n\n"),
                     cover(20, 1, terms), "t.equ");
    const std::vector<std::string> lines = equationLines(console);
    ASSERT_GT(lines.size(), 3u);
    std::string text = lines[0];
    EXPECT_TRUE(text.starts_with("Z = ("));
    // Continuation lines start with four spaces and ".(". Dropping the spaces leaves the joining
    // '.' in the rebuilt text.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("    .(")) << lines[i];
        text += lines[i].substr(4);
    }
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 79u) << line;
    }
    // Every factor is there, in order: 40 of them, the first without the joining '.'.
    std::size_t factors = 0;
    for (std::size_t pos = text.find('('); pos != std::string::npos;
         pos = text.find('(', pos + 1)) {
        ++factors;
    }
    EXPECT_EQ(factors, 40u);
    // Letters A to T, '+' and the prime contain no '.', so every dot counted is a joiner.
    EXPECT_EQ(std::count(text.begin(), text.end(), '.'), 39);
    EXPECT_TRUE(text.ends_with(")"));
}

TEST(EquationsConverter, NullDeviceAndMissingResultFile) {
    {
        testsupport::TempDir dir;
        // The log names "nul" as the result. The equations still reach the console, but no file of
        // that name is created and t.equ keeps only the listing.
        const std::vector<std::string> console = runConverter(
            "convert2.exe", expanderLog("nul", {"A"}, {"Z"}), cover(1, 1, {"1 1"}), "t.equ");
        EXPECT_EQ(equationLines(console), std::vector<std::string>{"Z = A"});
        EXPECT_FALSE(testsupport::exists("nul"));
        EXPECT_EQ(testsupport::readFile("t.equ"), converttest::kListing);
    }
    {
        testsupport::TempDir dir;
        // The log names t.equ while only x.equ holds the listing, so opening fails and t.equ must
        // not be created.
        const std::vector<std::string> console = runConverter(
            "convert2.exe", expanderLog("t.equ", {"A"}, {"Z"}), cover(1, 1, {"1 1"}), "x.equ");
        EXPECT_EQ(console, (std::vector<std::string>{"", "ERROR OPENING OUTPUT FILE"}));
        EXPECT_FALSE(testsupport::exists("t.equ"));
    }
}

// A result that cannot be written whole is reported, and the report is the last line.
TEST(ResultConverters, FailedWriteOfTheResultIsReported) {
    // 40 bytes beyond the listing leave room for only part of the appended block.
    const long limit = static_cast<long>(std::string(converttest::kListing).size()) + 40;
    for (const char* converter : {"convert1.exe", "convert2.exe"}) {
        SCOPED_TRACE(converter);
        testsupport::TempDir dir;
        const std::vector<std::string> console = converttest::runConverterWithFileSizeLimit(
            converter, expanderLog("t.res", {"A", "B"}, {"Z"}), cover(2, 1, {"1- 1", "01 1"}),
            "t.res", limit);
        ASSERT_FALSE(console.empty());
        EXPECT_EQ(console.back(), "ERROR WRITING OUTPUT FILE, PROBABLY DISK FULL");
        // The file is filled exactly up to the limit, so the converter wrote until the write
        // failed and only then reported it.
        EXPECT_EQ(std::filesystem::file_size("t.res"), static_cast<std::uintmax_t>(limit));
    }
}

} // namespace
