/*
 * Tests the statistics block that is printed after minimisation. MinimizedResult values are built
 * directly by model(), with no file reading. block() assembles the seven expected lines: heading,
 * underline, a found-line that depends on the mode, fanin, literal count, term or factor size, and
 * output function size. Further tests check the individual per-output list and how
 * WriteResultStatistics writes the lines to a file and to the console.
 */
#include "convert/ResultStatistics.h"

#include "host/FileRoutines.h"
#include "host/IORedirect.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using convert::MinimizedResult;

// Names go into slots 1 to count through the pre-increment. Each term is split at its first blank
// into input and output parts, so " 1" has no input literals.
MinimizedResult model(const std::vector<std::string>& inputs,
                      const std::vector<std::string>& outputs,
                      const std::vector<std::string>& terms) {
    MinimizedResult m;
    for (const std::string& name : inputs) {
        m.InputNames[++m.InputCount] = name;
    }
    for (const std::string& name : outputs) {
        m.OutputNames[++m.OutputCount] = name;
    }
    for (const std::string& term : terms) {
        const std::size_t blank = term.find(' ');
        m.TermInputs.push_back(term.substr(0, blank));
        m.TermOutputs.push_back(term.substr(blank + 1));
        ++m.TermCount;
    }
    return m;
}

std::vector<std::string> block(const std::string& found, int fanin, int literals,
                               const std::string& sizeLabel, int termSize, int outputSize) {
    return {"MINIMIZATION RESULT STATISTICS",
            "==============================",
            found,
            "MAXIMUM FANIN:                " + std::to_string(fanin),
            "TOTAL LITERAL COUNT:          " + std::to_string(literals),
            sizeLabel + std::to_string(termSize),
            "MAXIMUM OUTPUT FUNCTION SIZE: " + std::to_string(outputSize)};
}

// The two size labels are padded to the same width as the other labels, so every value starts in
// the same column.
const std::string kProductLabel = "MAXIMUM PRODUCT TERM SIZE:    ";
const std::string kFactorLabel = "MAXIMUM FACTOR SIZE:          ";

TEST(ResultStatistics, FiguresAndModeTexts) {
    struct Case {
        const char* name;
        MinimizedResult model;
        bool pos, off;
        std::vector<std::string> expected;
    };
    // The literal count adds input literals and marked outputs. For example, "10-1 11" gives 3 + 2
    // = 5, with a largest term of 3. In the off-cover case, "1- 0.", "01 00" and "-0 .0" give 2 +
    // 4 + 2 = 8 literals. Outputs Y and Z there each appear in two terms, so the maximum output
    // function size is 2.
    const std::vector<Case> cases = {
        {"one term, three literals, two outputs",
         model({"A", "B", "C", "D"}, {"Y", "Z"}, {"10-1 11"}), false, false,
         block("FOUND 1 ESSENTIAL PRODUCT TERMS", 1, 5, kProductLabel, 3, 1)},
        {"no terms", model({"A", "B"}, {"Z"}, {}), false, false,
         block("FOUND 0 ESSENTIAL PRODUCT TERMS", 0, 0, kProductLabel, 0, 0)},
        {"off cover", model({"A", "B"}, {"Y", "Z"}, {"1- 0.", "01 00", "-0 .0"}), false, true,
         block("FOUND 3 ESSENTIAL PRODUCT TERMS WITHIN OFF-COVER", 2, 8, kProductLabel, 2, 2)},
        {"product of sums", model({"A", "B"}, {"Z"}, {"1- 1"}), true, false,
         block("FOUND 1 ESSENTIAL FACTORS IN PRODUCT OF SUMS MODE", 1, 2, kFactorLabel, 1, 1)},
        {"product of sums within the off cover", model({"A", "B"}, {"Z"}, {}), true, true,
         block("FOUND 0 ESSENTIAL FACTORS WITHIN OFF-COVER IN PRODUCT OF SUMS MODE", 0, 0,
               kFactorLabel, 0, 0)},
        {"no inputs", model({}, {"Z"}, {" 1"}), false, false,
         block("FOUND 1 ESSENTIAL PRODUCT TERMS", 0, 1, kProductLabel, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MinimizedResult m = c.model;
        m.PosMode = c.pos;
        m.OffMode = c.off;
        EXPECT_EQ(convert::ResultStatisticsLines(m, false, false), c.expected);
    }
}

TEST(ResultStatistics, IndividualListWithStateNames) {
    std::vector<std::string> outputs;
    for (int k = 1; k <= 10; ++k) {
        outputs.push_back("O" + std::to_string(k));
    }
    outputs[0] = "_D1";
    outputs[1] = "_D0";
    outputs[2] = "CARRY";
    outputs[3] = "FIFTEEN_LETTERS";
    MinimizedResult m =
        model({"Q1", "Q0", "A"}, outputs,
              {"1-- 1111111111", "-1- 1.11......", "--1 ..11......", "11- ..11......"});
    // With state names requested, the first two outputs, _D1 and _D0, are listed as Q1 and Q0.
    m.FlipFlopCount = 2;
    const std::vector<std::string> lines = convert::ResultStatisticsLines(m, true, true);
    // Seven block lines, one heading, and one line for each of the ten outputs.
    ASSERT_EQ(lines.size(), 7u + 1u + 10u);
    EXPECT_EQ(lines[7], "INDIVIDUAL OUTPUT FUNCTION SIZE:");
    // Each row has the index right-aligned in five places, a colon, nine blanks, the name padded
    // to 15, then the count of terms that mark that output. _D1 is marked in the first two terms,
    // so its count is 2.
    EXPECT_EQ(lines[8], "    1:         Q1             2");
    EXPECT_EQ(lines[9], "    2:         Q0             1");
    EXPECT_EQ(lines[10], "    3:         CARRY          4");
    // A name of exactly 15 letters leaves no blank before its count.
    EXPECT_EQ(lines[11], "    4:         FIFTEEN_LETTERS4");
    EXPECT_EQ(lines[17], "   10:         O10            1");

    const std::vector<std::string> plain = convert::ResultStatisticsLines(m, true, false);
    // Without state names, the output keeps its own name.
    EXPECT_EQ(plain[8], "    1:         _D1            2");
}

TEST(ResultStatistics, FileGetsPrefixedLinesBetweenEmptyLines) {
    testsupport::TempDir dir;
    const MinimizedResult m = model({"A"}, {"Z"}, {"1 1"});
    host::VectorLines console;
    host::TextFile file;
    {
        host::OutputRedirect redirect(console);
        ASSERT_TRUE(host::OpenForWriting(file, "out.net"));
        // Called with a file, the lines go to the file with the prefix and also to the console.
        // Called with nullptr, they go to the console only. Each console run ends with an empty
        // line.
        convert::WriteResultStatistics(m, &file, "\" ", false, false);
        file.close();
        convert::WriteResultStatistics(m, nullptr, "\" ", false, false);
    }
    const std::vector<std::string> lines =
        block("FOUND 1 ESSENTIAL PRODUCT TERMS", 1, 2, kProductLabel, 1, 1);
    // The file receives an empty line, the prefixed block and another empty line, compared after
    // conversion to CR LF.
    std::string expectedFile = "\n";
    std::vector<std::string> expectedConsole;
    for (int run = 0; run < 2; ++run) {
        expectedConsole.insert(expectedConsole.end(), lines.begin(), lines.end());
        expectedConsole.push_back("");
    }
    for (const std::string& line : lines) {
        expectedFile += "\" " + line + "\n";
    }
    expectedFile += "\n";
    EXPECT_EQ(testsupport::readFile("out.net"), testsupport::crlf(expectedFile));
    EXPECT_EQ(console.lines, expectedConsole);
}

} // namespace
