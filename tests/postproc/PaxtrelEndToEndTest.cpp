// Equations files from whole runs of tavrolo with the real minimiser, converted by Paxtrel. The
// corrected file is read back as equations over the signal names and evaluated on every input
// combination against the table file it came from.
#include "postproc/PaxtrelRun.h"

#include "tests/support/TableOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::readFile;

const std::string kHead = "This is the list of output equations minimized by tavrolo.exe in PoS "
                          "or SoP format from the output format logic equations:\r\n\r\n";
const std::string kTail = "\r\n\r\nThis file was created by Paxtrel.exe\r\n";
const std::string kMiddleDot = "\xC2\xB7";

/// A literal as the corrected file writes it: the signal's column and whether it is inverted.
struct NamedLiteral {
    int column = -1;
    bool inverted = false;
};

/// One output of the corrected file: products ORed, or sums ANDed, possibly complemented.
struct NamedEquation {
    int output = -1;
    bool complement = false;
    bool sums = false;
    std::vector<std::vector<NamedLiteral>> groups;

    bool value(std::uint64_t m) const {
        bool result = sums;
        for (const std::vector<NamedLiteral>& group : groups) {
            bool groupValue = !sums;
            for (const NamedLiteral& literal : group) {
                const bool bit = testsupport::inputBit(m, literal.column) != literal.inverted;
                groupValue = sums ? groupValue || bit : groupValue && bit;
            }
            result = sums ? result && groupValue : result || groupValue;
        }
        return result != complement;
    }
};

std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<NamedLiteral> readGroup(const std::string& text, const std::string& separator,
                                    const testsupport::OracleTable& table) {
    std::vector<NamedLiteral> group;
    for (std::string name : splitAt(text, separator)) {
        NamedLiteral literal;
        literal.inverted = name.ends_with('\'');
        if (literal.inverted) {
            name.pop_back();
        }
        literal.column = table.inputColumn(name);
        EXPECT_GE(literal.column, 0) << "no input named " << name;
        group.push_back(literal);
    }
    return group;
}

/// Reads one equation, its continuation lines joined and its blanks removed.
NamedEquation readEquation(const std::string& text, const testsupport::OracleTable& table) {
    NamedEquation equation;
    const std::size_t equals = text.find('=');
    EXPECT_NE(equals, std::string::npos) << text;
    std::string left = text.substr(0, equals);
    equation.complement = left.ends_with('\'');
    if (equation.complement) {
        left.pop_back();
    }
    equation.output = table.outputColumn(left);
    EXPECT_GE(equation.output, 0) << "no output named " << left;
    const std::string right = text.substr(equals + 1);
    if (right == "0" || right == "1") {
        equation.sums = right == "1"; // no group at all: an empty product of sums is true
        return equation;
    }
    equation.sums = right.starts_with('(');
    if (!equation.sums) {
        for (const std::string& product : splitAt(right, "+")) {
            equation.groups.push_back(readGroup(product, kMiddleDot, table));
        }
        return equation;
    }
    for (const std::string& factor : splitAt(right, ").(")) {
        std::string sum = factor;
        sum.erase(0, sum.starts_with('(') ? 1 : 0);
        sum.erase(sum.size() - (sum.ends_with(')') ? 1 : 0));
        EXPECT_EQ(sum.find(kMiddleDot), std::string::npos) << "a middle dot in a sum: " << text;
        equation.groups.push_back(readGroup(sum, "+", table));
    }
    return equation;
}

/// The equations of a corrected file, which holds the header, the equation lines and the footer.
std::vector<NamedEquation> readCorrected(const std::string& text,
                                         const testsupport::OracleTable& table) {
    EXPECT_TRUE(text.starts_with(kHead) && text.ends_with(kTail)) << text;
    if (text.size() < kHead.size() + kTail.size()) {
        return {};
    }
    const std::string body = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
    std::vector<std::string> equations;
    for (const std::string& line : splitAt(body, "\r\n")) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a line end other than CR LF";
        if (!line.empty() && line.front() == ' ' && !equations.empty()) {
            equations.back() += line;
        } else if (!line.empty()) {
            equations.push_back(line);
        }
    }
    std::vector<NamedEquation> result;
    for (std::string equation : equations) {
        std::erase(equation, ' ');
        result.push_back(readEquation(equation, table));
    }
    return result;
}

std::string mismatches(const std::vector<NamedEquation>& equations,
                       const testsupport::OracleTable& table) {
    return testsupport::oracleMismatches(table, [&](std::uint64_t m) {
        std::vector<int> values(table.outputs.size(), -1);
        for (const NamedEquation& equation : equations) {
            if (equation.output >= 0) {
                values[equation.output] = equation.value(m) ? 1 : 0;
            }
        }
        return values;
    });
}

// Names of nine, ten and more characters, names with bytes above 127, and outputs that are
// constant; the cover question of the unlisted rows is answered with don't care.
const std::string kNamesTable = "TABLE names\n"
                                "INPUT LONGINPUT10 NINECHARS Bé TENCHARSXX LONGERNAME12\n"
                                "OUTPUT LONGOUTPUT1 Gü H ZERO ONE\n"
                                "0 0 0 0 0 | 0 1 0 0 1\n"
                                "0 0 1 0 - | 1 1 1 0 1\n"
                                "0 1 0 1 1 | 0 0 1 0 1\n"
                                "0 1 1 0 0 | 1 0 0 0 1\n"
                                "1 0 0 0 0 | 1 1 1 0 1\n"
                                "1 0 1 1 1 | 1 0 0 0 1\n"
                                "1 1 - - - | 0 1 - 0 1\n"
                                "END\n";

/// Parity and a two-of-seven count over seven inputs: long equations with continuation lines.
std::string wideTable() {
    std::string text = "TABLE wide\nINPUT A B C D E F G\nOUTPUT PARITY THREEORFOUR\n";
    for (int m = 0; m < 128; ++m) {
        int ones = 0;
        for (int bit = 6; bit >= 0; --bit) {
            text += (m >> bit) & 1 ? "1 " : "0 ";
            ones += (m >> bit) & 1;
        }
        text += "| " + std::to_string(ones % 2) + (ones == 3 || ones == 4 ? " 1\n" : " 0\n");
    }
    return text + "END\n";
}

std::string exampleTable(const std::string& name) {
    return readFile(std::string(TAVROLO_SOURCE_DIR) + "/data/examples/" + name);
}

struct RunCase {
    const char* name;
    std::string table;
    std::string flipFlop; ///< empty for a function table
    std::vector<std::string> options;
};

// Every run takes the expander's pause of two seconds, so each run is a test of its own and the
// option sets go where they matter: all of them on the names, the wrapping forms on the wide one.
const RunCase kRunCases[] = {
    {"NamesSop", kNamesTable, "", {"/E"}},
    {"NamesPos", kNamesTable, "", {"/E", "/P"}},
    {"NamesSopOff", kNamesTable, "", {"/E", "/O"}},
    {"NamesPosOff", kNamesTable, "", {"/E", "/P", "/O"}},
    {"WideSop", wideTable(), "", {"/E"}},
    {"WidePos", wideTable(), "", {"/E", "/P"}},
    {"DigitClassesOff", exampleTable("comb_dontcare.tbl"), "", {"/E", "/O"}},
    {"CounterPos", exampleTable("counter_d.tbl"), "D", {"/E", "/P"}},
    {"DetectorPosOff", exampleTable("moore_jk.tbl"), "JK", {"/E", "/P", "/O"}},
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class PaxtrelEndToEnd : public testing::TestWithParam<RunCase> {};

TEST_P(PaxtrelEndToEnd, CorrectedEquationsRealiseTheTable) {
    const RunCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", testsupport::crlf(c.table));
    std::vector<std::string> words = c.options;
    words.push_back("t.tbl");
    if (!c.flipFlop.empty()) {
        words.push_back(c.flipFlop);
    }
    testsupport::toolrun("tavrolo", words, "-\n");
    const std::string equations = readFile("t.equ");
    ASSERT_NE(equations.find("MINIMIZED EQUATIONS"), std::string::npos) << equations;

    std::ostringstream console;
    ASSERT_EQ(postproc::convertFile(dir.file("t.equ"), console), 0) << console.str();
    EXPECT_EQ(readFile("t.equ"), equations);
    EXPECT_FALSE(testsupport::exists("t.txt"));

    const testsupport::OracleTable table =
        testsupport::parseOracleTable(c.table, c.flipFlop.empty() ? "D" : c.flipFlop);
    const std::string corrected = readFile("t_corrected.txt");
    const std::vector<NamedEquation> read = readCorrected(corrected, table);
    EXPECT_EQ(read.size(), table.outputs.size()) << corrected;
    EXPECT_EQ(mismatches(read, table), "") << corrected;
}

INSTANTIATE_TEST_SUITE_P(Runs, PaxtrelEndToEnd, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.name);
                         });

// The README's first run and its Paxtrel example, in the order written: the table run, its
// output window saved as comb_dontcare.txt, the Logic Equations run, and Paxtrel on the .equ,
// which converts it and leaves the other files as they were.
TEST(PaxtrelWalkthrough, WorksInTheOrderTheReadmeGives) {
    testsupport::TempDir dir;
    const std::string table = exampleTable("comb_dontcare.tbl");
    testsupport::writeFile("comb_dontcare.tbl", table);
    const std::vector<std::string> window =
        testsupport::toolrun("tavrolo", {"comb_dontcare.tbl"}, "-\n");
    ASSERT_TRUE(testsupport::exists("comb_dontcare.min")) << testing::PrintToString(window);
    std::string saved;
    for (const std::string& line : window) {
        saved += line + "\r\n";
    }
    testsupport::writeFile("comb_dontcare.txt", saved);
    testsupport::toolrun("tavrolo", {"/E", "comb_dontcare.tbl"}, "-\n");
    const std::string equations = readFile("comb_dontcare.equ");
    ASSERT_NE(equations.find("MINIMIZED EQUATIONS"), std::string::npos) << equations;

    std::ostringstream console;
    EXPECT_EQ(postproc::convertFile(dir.file("comb_dontcare.equ"), console), 0) << console.str();
    EXPECT_NE(console.str().find("comb_dontcare_corrected.txt"), std::string::npos)
        << console.str();
    const std::string corrected = readFile("comb_dontcare_corrected.txt");
    EXPECT_TRUE(corrected.starts_with(kHead)) << corrected;
    EXPECT_NE(corrected.find(kMiddleDot), std::string::npos) << corrected;
    EXPECT_EQ(readFile("comb_dontcare.equ"), equations);
    EXPECT_EQ(readFile("comb_dontcare.txt"), saved);
    EXPECT_EQ(readFile("comb_dontcare.tbl"), table);
}

} // namespace
