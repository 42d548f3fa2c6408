/*
 * Runs the table converter, convert1.exe, in a fresh temporary directory with a given expander
 * log, cover and result file. The tests then compare the console lines and the result file, which
 * starts with converttest::kListing. They cover the statistics and table layout, the header for
 * names of several letters, the product-of-sums and off-cover markings, failures that leave the
 * result file as it was, and missing temporary files.
 */
#include "tests/convert/ConvertTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using converttest::cover;
using converttest::expanderLog;
using converttest::runConverter;

// Ends every line with CRLF, the last one too, as the converter writes them to the file.
std::string joinCrlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

TEST(TableConverter, AppendsStatisticsAndTheTable) {
    testsupport::TempDir dir;
    const std::vector<std::string> console = runConverter(
        "convert1.exe", expanderLog("t.min", {"A", "BC"}, {"Z"}), cover(2, 1, {"1- 1"}), "t.min");
    // Names are written vertically and aligned at the bottom, so "BC" takes two rows and "A" and
    // "Z" stand in the lower one. Width is 2 input columns, 3 spaces and 1 output column, which
    // gives the 6 '=' signs.
    const std::vector<std::string> expected = {
        "",
        "MINIMIZATION RESULT STATISTICS",
        "==============================",
        "FOUND 1 ESSENTIAL PRODUCT TERMS",
        "MAXIMUM FANIN:                1",
        "TOTAL LITERAL COUNT:          2",
        "MAXIMUM PRODUCT TERM SIZE:    1",
        "MAXIMUM OUTPUT FUNCTION SIZE: 1",
        "",
        "======",
        " B    ",
        "AC   Z",
        "======",
        "1- | 1",
    };
    EXPECT_EQ(console, expected);
    // The file gets the same lines; its first empty line is the statistics' own.
    EXPECT_EQ(testsupport::readFile("t.min"), converttest::kListing + joinCrlf(expected));
}

TEST(TableConverter, HeaderAndTermLayouts) {
    struct Case {
        const char* name;
        std::string log;
        std::string cover;
        std::vector<std::string> table; // the lines after the statistics block
    };
    // In these tables an output 0 is shown as '.', product of sums inverts each input 0 and 1, and
    // the off cover writes its outputs as 0 with '.' for unused ones.
    const std::vector<Case> cases = {
        {"no terms",
         expanderLog("t.min", {"A", "B"}, {"Z"}),
         cover(2, 1, {}),
         {"======", "AB   Z", "======"}},
        {"no names", expanderLog("t.min", {}, {}), cover(0, 0, {}), {"===", "==="}},
        {"longest name decides the height",
         expanderLog("t.min", {"CLK", "A"}, {"OUT", "Q"}),
         cover(2, 2, {"1- 10", "01 11"}),
         {"=======", "C    O ", "L    U ", "KA   TQ", "=======", "1- | 1.", "01 | 11"}},
        {"product of sums stores complemented literals",
         expanderLog("t.min", {"A", "B"}, {"Y", "Z"}, "POS\n\n"),
         cover(2, 2, {"10 11", "-1 10"}),
         {"=======", "AB   YZ", "=======", "01 | 11", "-0 | 1."}},
        {"off cover marks",
         expanderLog("t.min", {"A", "B"}, {"Y", "Z"}, "OFF\n\n"),
         cover(2, 2, {"10 11", "-1 10"}),
         {"=======", "AB   YZ", "=======", "10 | 00", "-1 | 0."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::vector<std::string> console =
            runConverter("convert1.exe", c.log, c.cover, "t.min");
        // The first 9 lines are the empty line and the 8 lines of the statistics block, which the
        // table follows.
        ASSERT_GE(console.size(), 9u);
        EXPECT_EQ(std::vector<std::string>(console.begin() + 9, console.end()), c.table);
        EXPECT_EQ(testsupport::readFile("t.min"), converttest::kListing + joinCrlf(console));
    }
}

TEST(TableConverter, FailuresWriteNothing) {
    // 2001 terms are more than the converter accepts, so it must stop with the "too long" message.
    std::string longCover = ".i 1\n.o 1\n#\n.p 2001\n";
    for (int i = 0; i < 2001; ++i) {
        longCover += "1 1\n";
    }
    longCover += ".e\n";
    struct Case {
        const char* name;
        std::string log;
        std::string cover;
        std::string resultFile; // where the listing is put
        std::vector<std::string> console;
    };
    const std::vector<Case> cases = {
        {"result file missing",
         expanderLog("t.min", {"A"}, {"Z"}),
         cover(1, 1, {"1 1"}),
         "other.min",
         {"", "ERROR OPENING OUTPUT FILE"}},
        {"the expander failed",
         "ERROR\n",
         cover(1, 1, {"1 1"}),
         "t.min",
         {"FATAL:  TEMPORARY FILE exp_log.$$$ DAMAGED: IT HOLDS ONLY THE LINE ERROR OF A FAILED "
          "EXPANSION"}},
        {"too many terms",
         expanderLog("t.min", {"A"}, {"Z"}),
         longCover,
         "t.min",
         {"FATAL:  MINIMIZED TABLE TOO LONG TO BE CONVERTED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        EXPECT_EQ(runConverter("convert1.exe", c.log, c.cover, c.resultFile), c.console);
        // In every case the result file still holds only the listing, so nothing was appended.
        EXPECT_EQ(testsupport::readFile(c.resultFile), converttest::kListing);
        // Fails only when t.min, the name in the log, was created although the listing sits under
        // another name.
        EXPECT_FALSE(testsupport::exists("t.min") && c.resultFile != "t.min");
    }
}

TEST(TableConverter, MissingTemporaryFiles) {
    testsupport::TempDir dir;
    // Nothing but an empty temporary directory, so the expander log the converter needs is absent.
    EXPECT_EQ(converttest::runTool("convert1.exe", "no_lib"),
              (std::vector<std::string>{"ERROR OPENING TEMPORARY FILES",
                                        "       exp_log.$$$ NOT FOUND"}));
}

} // namespace
