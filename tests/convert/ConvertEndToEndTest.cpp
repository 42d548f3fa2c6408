// Whole runs through the program's tool runner with the real minimiser. The logic of every result
// is checked by the test's own reading of the table file and of the printed equations or table,
// on every input combination; the layout is compared where it is the point.
#include "tests/convert/ConvertTestSupport.h"
#include "tests/convert/gates/PipelineRun.h"
#include "tests/support/GeneratedTables.h"
#include "tests/support/TableOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::readFile;
using testsupport::splitLines;

using Table = testsupport::OracleTable;

// A single place where both table readers get their oracle table, with the oracle's default for
// its second argument.
Table parseTable(const std::string& text) {
    return testsupport::parseOracleTable(text);
}

struct Literal {
    // An index into the oracle's inputs, which is also the bit of combination m that the literal
    // reads.
    int column;
    // True for a primed literal. That literal is true when its bit is 0.
    bool complemented;
};
using Clause = std::vector<Literal>;

/// One output's printed function: clauses that are products (ORed) or sums (ANDed).
struct PrintedFunction {
    // When true, the clauses are sums and are ANDed together. Otherwise they are products and are
    // ORed together.
    bool productOfSums = false;
    // Set for a function printed as an off cover or with a primed left side. The evaluated value
    // is inverted.
    bool complemented = false;
    std::vector<Clause> clauses;
};

// With no clauses, all_of gives 1 and any_of gives 0. The readers rely on this: an empty product
// of sums is 1 and an empty sum of products is 0.
int evaluate(const PrintedFunction& f, std::size_t m) {
    // A literal holds when its bit differs from its complement flag. For example, with m = 0b010,
    // column 1 gives B = 1 and B' = 0.
    auto literal = [&](const Literal& l) { return (((m >> l.column) & 1) != 0) != l.complemented; };
    bool value;
    if (f.productOfSums) {
        value = std::all_of(f.clauses.begin(), f.clauses.end(), [&](const Clause& c) {
            return std::any_of(c.begin(), c.end(), literal);
        });
    } else {
        value = std::any_of(f.clauses.begin(), f.clauses.end(), [&](const Clause& c) {
            return std::all_of(c.begin(), c.end(), literal);
        });
    }
    // The result is an int because the oracle compares vectors of int.
    return value != f.complemented ? 1 : 0;
}

/// Checks every output on every combination; `functions` is indexed by table output column.
void expectRealises(const Table& table, const std::vector<PrintedFunction>& functions) {
    ASSERT_LE(table.inputs.size(), 16u);
    // One function per table output is required, because functions are matched to oracle columns
    // by position.
    ASSERT_EQ(functions.size(), table.outputs.size());
    EXPECT_EQ(testsupport::oracleMismatches(table,
                                            [&](std::uint64_t m) {
                                                std::vector<int> values;
                                                for (const PrintedFunction& f : functions) {
                                                    values.push_back(evaluate(f, m));
                                                }
                                                return values;
                                            }),
              "");
}

// An unknown name fails the test but returns column 0, so reading continues and reports any
// further faults.
int columnOf(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    EXPECT_NE(it, names.end()) << "unknown signal " << name;
    return it == names.end() ? 0 : static_cast<int>(it - names.begin());
}

/// Reads the letter table and the equations of an equations file.
std::vector<PrintedFunction> readEquations(const std::string& text, const Table& table) {
    const std::vector<std::string> lines = splitLines(text);
    auto header =
        std::find(lines.begin(), lines.end(), "INPUT SIGNAL  |  OUTPUT SIGNAL  REPRESENTATION");
    EXPECT_NE(header, lines.end());
    if (header == lines.end()) {
        return {};
    }
    std::map<char, int> inputLetters, outputLetters;
    auto row = header + 2;
    for (; row != lines.end() && !row->empty(); ++row) {
        std::istringstream words(*row);
        // A row splits into whitespace-separated words. For example, "A : A C : C | Z : F" gives
        // the letters A and C for inputs A and C, and the letter Z for output F.
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        bool outputSide = false;
        for (std::size_t i = 0; i < w.size();) {
            if (w[i] == "|") {
                outputSide = true;
                ++i;
                continue;
            }
            // Every entry must be a one-character letter, then ":", then a name. A malformed row
            // stops reading that row.
            EXPECT_TRUE(i + 2 < w.size() && w[i].size() == 1 && w[i + 1] == ":") << *row;
            if (i + 2 >= w.size()) {
                break;
            }
            if (outputSide) {
                outputLetters[w[i][0]] = columnOf(table.outputs, w[i + 2]);
            } else {
                inputLetters[w[i][0]] = columnOf(table.inputs, w[i + 2]);
            }
            i += 3;
        }
    }
    auto heading = std::find(row, lines.end(), "MINIMIZED EQUATIONS");
    EXPECT_NE(heading, lines.end());
    // The equations begin two lines below the heading, so at least two lines must follow it.
    if (heading == lines.end() || lines.end() - heading < 2) {
        return {};
    }
    std::vector<std::string> equations;
    for (auto line = heading + 2; line != lines.end(); ++line) {
        // A line starting with a space continues the equation before it. If there is no earlier
        // equation, it starts a new one.
        if (!line->empty() && line->front() == ' ' && !equations.empty()) {
            equations.back() += *line;
        } else if (!line->empty()) {
            equations.push_back(*line);
        }
    }

    std::vector<PrintedFunction> functions(table.outputs.size());
    std::vector<bool> seen(table.outputs.size(), false);
    for (std::string equation : equations) {
        // Once spaces are removed, "Z' = A'C' + BC'" becomes "Z'=A'C'+BC'". The letter before '='
        // selects the output, and a prime after it marks the complement.
        equation.erase(std::remove(equation.begin(), equation.end(), ' '), equation.end());
        const std::size_t equals = equation.find('=');
        EXPECT_NE(equals, std::string::npos) << equation;
        if (equals == std::string::npos || !outputLetters.count(equation[0])) {
            ADD_FAILURE() << "equation of no output: " << equation;
            continue;
        }
        const int k = outputLetters[equation[0]];
        seen[k] = true;
        PrintedFunction& f = functions[k];
        f.complemented = equation.substr(1, equals - 1) == "'";
        const std::string right = equation.substr(equals + 1);
        // A printed 0 becomes a sum of products with no clauses, which evaluates to 0.
        if (right == "0" || right == "1") {
            f.productOfSums = right == "1"; // an empty product of sums is true
            continue;
        }
        // Parentheses mark a product of sums. In that form '.' joins the sums, and '+' only
        // separates the literals inside one sum.
        f.productOfSums = right.find('(') != std::string::npos;
        Clause clause;
        for (std::size_t i = 0; i < right.size(); ++i) {
            const char c = right[i];
            if (c == '(' || c == '.') {
                continue;
            }
            // In a sum of products, '+' ends a product. In a product of sums, ')' ends a sum. For
            // example, "(A+C).(B'+C)" gives the clauses {A, C} and {B', C}.
            if ((!f.productOfSums && c == '+') || (f.productOfSums && c == ')')) {
                f.clauses.push_back(clause);
                clause.clear();
            } else if (c == '+') {
                continue;
            } else if (inputLetters.count(c)) {
                // A prime directly after a letter complements it and is consumed with it.
                const bool complemented = i + 1 < right.size() && right[i + 1] == '\'';
                clause.push_back({inputLetters[c], complemented});
                i += complemented ? 1 : 0;
            } else {
                ADD_FAILURE() << "unexpected '" << c << "' in " << equation;
            }
        }
        // The last product has no '+' after it, so it is pushed here. In a product of sums, the
        // final ')' has already pushed the last sum.
        if (!f.productOfSums) {
            f.clauses.push_back(clause);
        }
    }
    // Every output must have received an equation. A missing one would otherwise evaluate as an
    // empty sum of products.
    for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_TRUE(seen[k]) << "no equation for " << table.outputs[k];
    }
    return functions;
}

/// The block the table converter appended: from the empty line before the statistics on.
std::vector<std::string> appendedBlock(const std::string& text) {
    const std::vector<std::string> lines = splitLines(text);
    const auto stats = std::find(lines.begin(), lines.end(), "MINIMIZATION RESULT STATISTICS");
    EXPECT_NE(stats, lines.end());
    // The block starts one line before the heading, so its first line is the empty line.
    return stats == lines.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(stats - 1, lines.end());
}

/// Reads the minimised table: the names from the vertical header, the terms below it.
std::vector<PrintedFunction> readMinimizedTable(const std::string& text, const Table& table,
                                                bool pos, bool off) {
    // Within the block, index 9 is the ruler that opens the vertical header. Index 10 onward holds
    // the name rows up to a second ruler, and the terms follow that ruler.
    const std::vector<std::string> block = appendedBlock(text);
    EXPECT_GE(block.size(), 11u);
    if (block.size() < 11) {
        return {};
    }
    const std::string& ruler = block[9];
    const std::size_t inputs = table.inputs.size();
    // The ruler spans the inputs, a " | " separator and the outputs. The small table gives 3 + 3 +
    // 1 = 7 characters.
    EXPECT_EQ(ruler, std::string(inputs + 3 + table.outputs.size(), '='));
    std::size_t end = 10;
    while (end < block.size() && block[end] != ruler) {
        ++end;
    }
    // Names are read down the columns with spaces dropped. For the counter's header rows "      __
    // ", "QQE   DDC" and "10N   10Y", columns 0 to 2 spell Q1, Q0 and EN, and column 6 spells
    // "_D1".
    std::vector<std::string> names(ruler.size());
    for (std::size_t r = 10; r < end; ++r) {
        for (std::size_t c = 0; c < ruler.size() && c < block[r].size(); ++c) {
            if (block[r][c] != ' ') {
                names[c] += block[r][c];
            }
        }
    }
    // The printed column order need not match the table's, so every printed column is mapped to
    // its oracle column by name.
    std::vector<int> inputColumn(inputs), outputColumn(table.outputs.size());
    for (std::size_t j = 0; j < inputs; ++j) {
        inputColumn[j] = columnOf(table.inputs, names[j]);
    }
    for (std::size_t k = 0; k < table.outputs.size(); ++k) {
        outputColumn[k] = columnOf(table.outputs, names[inputs + 3 + k]);
    }
    std::vector<PrintedFunction> functions(table.outputs.size());
    for (PrintedFunction& f : functions) {
        // The printed rows do not show their form, so the caller's mode applies the same form to
        // every output.
        f.productOfSums = pos;
        f.complemented = off;
    }
    for (std::size_t r = end + 1; r < block.size(); ++r) {
        const std::string& line = block[r];
        if (line.empty()) {
            continue;
        }
        EXPECT_EQ(line.size(), ruler.size()) << line;
        EXPECT_EQ(line.substr(inputs, 3), " | ") << line;
        Clause clause;
        for (std::size_t j = 0; j < inputs && j < line.size(); ++j) {
            if (line[j] != '-') {
                // In a row, '1' is a plain literal, '0' is a primed literal and '-' leaves the
                // input out. The same clause is a product or a sum depending on the mode.
                clause.push_back({inputColumn[j], line[j] == '0'});
            }
        }
        for (std::size_t k = 0; k < table.outputs.size() && inputs + 3 + k < line.size(); ++k) {
            // An output column that is not '.' takes this row's clause.
            if (line[inputs + 3 + k] != '.') {
                functions[outputColumn[k]].clauses.push_back(clause);
            }
        }
    }
    // Constants read as in the equations, in either form: no row is 0, a lone row without a
    // literal is 1.
    for (PrintedFunction& f : functions) {
        // The form is switched to a sum of products, so no clauses evaluate to 0 and one empty
        // clause evaluates to 1, before any complement from the mode is applied.
        if (f.clauses.empty() || (f.clauses.size() == 1 && f.clauses[0].empty())) {
            f.productOfSums = false;
        }
    }
    return functions;
}

// Files that a finished run must not leave behind in the current directory.
const char* const kTemporaryFiles[] = {"exp_log.$$$", "exp_tbl.$$$", "exp_chk.$$$", "esp_chk.$$$",
                                       "esp_tbl.$$$", "exp_tbl.###", "esp_tbl.###", "isp_log.$$$"};

void expectNoTemporaryFiles() {
    for (const char* name : kTemporaryFiles) {
        EXPECT_FALSE(testsupport::exists(name)) << name;
    }
}

/// F = AB' + C: a function with one minimal cover, so the exact result is known.
constexpr const char* kSmallTable = R"(" a function with a single minimal cover
TABLE small
INPUT A B C
OUTPUT F
0 0 0 | 0
0 0 1 | 1
0 1 0 | 0
0 1 1 | 1
1 0 0 | 1
1 0 1 | 1
1 1 0 | 0
1 1 1 | 1
END
)";

/// A BCD digit classifier with don't cares for the codes that never occur.
constexpr const char* kBcdTable = R"(TABLE bcd
INPUT B3 B2 B1 B0
OUTPUT PRIME ODD GE5
0 0 0 0 | 0 0 0
0 0 0 1 | 0 1 0
0 0 1 0 | 1 0 0
0 0 1 1 | 1 1 0
0 1 0 0 | 0 0 0
0 1 0 1 | 1 1 1
0 1 1 0 | 0 0 1
0 1 1 1 | 1 1 1
1 0 0 0 | 0 0 1
1 0 0 1 | 0 1 1
1 0 1 - | - - -
1 1 - - | - - -
END
)";

/// A two-bit counter with enable EN and carry CY.
constexpr const char* kCounterTable = R"(TABLE counter
INPUT EN
OUTPUT CY
STATES
S0 00
S1 01
S2 10
S3 11
END
S0 0 | S0 0
S0 1 | S1 0
S1 0 | S1 0
S1 1 | S2 0
S2 0 | S2 0
S2 1 | S3 0
S3 0 | S3 0
S3 1 | S0 1
END
)";

// Writes the table as t.tbl with CRLF line ends, then runs tavrolo through the tool runner.
// Returns the console lines.
std::vector<std::string> run(const std::string& table, const std::vector<std::string>& words) {
    testsupport::writeFile("t.tbl", testsupport::crlf(table));
    return testsupport::toolrun("tavrolo", words);
}

TEST(ConvertEndToEnd, MinimizedFunctionTable) {
    testsupport::TempDir dir;
    run(kSmallTable, {"t.tbl"});
    const std::string text = readFile("t.min");
    std::vector<std::string> block = appendedBlock(text);
    // The block has exactly 14 lines: the eight statistics lines, an empty line, the three-line
    // header and two terms.
    ASSERT_EQ(block.size(), 14u) << text;
    // After sorting, "--1 | 1" comes before "10- | 1" because '-' sorts before '1'. This fixes the
    // order the expected lines assume.
    std::sort(block.end() - 2, block.end()); // the minimiser's term order is its own
    const std::vector<std::string> expected = {
        "",
        "MINIMIZATION RESULT STATISTICS",
        "==============================",
        "FOUND 2 ESSENTIAL PRODUCT TERMS",
        "MAXIMUM FANIN:                1",
        "TOTAL LITERAL COUNT:          5",
        "MAXIMUM PRODUCT TERM SIZE:    2",
        "MAXIMUM OUTPUT FUNCTION SIZE: 2",
        "",
        "=======",
        "ABC   F",
        "=======",
        "--1 | 1",
        "10- | 1",
    };
    EXPECT_EQ(std::vector<std::string>(block.begin(), block.begin() + 12),
              std::vector<std::string>(expected.begin(), expected.begin() + 12));
    EXPECT_EQ(std::vector<std::string>(block.end() - 2, block.end()),
              std::vector<std::string>(expected.end() - 2, expected.end()));
    const Table table = parseTable(kSmallTable);
    // The default run prints a sum of products of the on cover, so there is neither POS nor a
    // complement.
    expectRealises(table, readMinimizedTable(text, table, false, false));
    expectNoTemporaryFiles();
}

// A table that names no outputs has nothing to minimise: the run ends with an empty result,
// not with a failure.
TEST(ConvertEndToEnd, TableWithoutOutputs) {
    testsupport::TempDir dir;
    const std::vector<std::string> console =
        run("TABLE none\nINPUT A B\n0 0 |\n0 1 |\nEND\n", {"t.tbl"});
    EXPECT_NE(std::find(console.begin(), console.end(), "FOUND 0 ESSENTIAL PRODUCT TERMS"),
              console.end());
    // Any line starting with "FATAL" fails the test, even though the statistics line was found.
    for (const std::string& line : console)
        EXPECT_FALSE(line.starts_with("FATAL")) << line;
    expectNoTemporaryFiles();
}

TEST(ConvertEndToEnd, MinimizedStateMachine) {
    testsupport::TempDir dir;
    run(kCounterTable, {"t.tbl", "D"});
    const std::string text = readFile("t.min");
    const std::vector<std::string> block = appendedBlock(text);
    ASSERT_GE(block.size(), 14u) << text;
    EXPECT_EQ(block[9], "=========");
    // The name rows read downward as Q1, Q0, EN, _D1, _D0 and CY. The bars sit over the two
    // excitation columns.
    EXPECT_EQ(block[10], "      __ ");
    EXPECT_EQ(block[11], "QQE   DDC");
    EXPECT_EQ(block[12], "10N   10Y");
    EXPECT_EQ(block[13], "=========");
    const Table table = parseTable(kCounterTable);
    // The oracle puts the state variables Q1 and Q0 ahead of the user input EN. The printed
    // columns match this order.
    ASSERT_EQ(table.inputs, (std::vector<std::string>{"Q1", "Q0", "EN"}));
    expectRealises(table, readMinimizedTable(text, table, false, false));
    expectNoTemporaryFiles();
}

TEST(ConvertEndToEnd, MinimizedTableInOtherModes) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        bool pos, off;
    };
    // pos and off tell the reader the form of the printed rows, which the minimised table does not
    // state.
    const Case cases[] = {
        {"product of sums", {"/P", "t.tbl"}, true, false},
        {"off cover", {"/O", "t.tbl"}, false, true},
        {"product of sums within the off cover", {"/P", "/O", "t.tbl"}, true, true},
        {"each output alone", {"/S", "t.tbl"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        run(kBcdTable, c.words);
        const Table table = parseTable(kBcdTable);
        expectRealises(table, readMinimizedTable(readFile("t.min"), table, c.pos, c.off));
        expectNoTemporaryFiles();
    }
}

TEST(ConvertEndToEnd, EquationsOfTheSmallFunction) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> equations; // either term order
    };
    const Case cases[] = {
        {"sum of products", {"/E", "t.tbl"}, {"Z = AB' + C", "Z = C + AB'"}},
        {"product of sums", {"/E", "/P", "t.tbl"}, {"Z = (A+C).(B'+C)", "Z = (B'+C).(A+C)"}},
        {"off cover", {"/E", "/O", "t.tbl"}, {"Z' = A'C' + BC'", "Z' = BC' + A'C'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        run(kSmallTable, c.words);
        const std::string text = readFile("t.equ");
        const std::vector<std::string> lines = splitLines(text);
        const auto heading = std::find(lines.begin(), lines.end(), "MINIMIZED EQUATIONS");
        ASSERT_NE(heading, lines.end()) << text;
        // The heading, an empty line and a single equation line must end the file, because the
        // small function's one output fits on one line.
        ASSERT_EQ(lines.end() - heading, 3) << text;
        // Only the two term orders of the single minimal cover are accepted.
        EXPECT_NE(std::find(c.equations.begin(), c.equations.end(), heading[2]), c.equations.end())
            << heading[2];
        // The letter rows sit three and two lines above the heading. The output letter Z stands
        // for F, so the equations use letters, not names.
        EXPECT_EQ(heading[-3], "A : A         C : C             |       Z : F         ");
        EXPECT_EQ(heading[-2], "B : B                           |                     ");
        const Table table = parseTable(kSmallTable);
        expectRealises(table, readEquations(text, table));
        expectNoTemporaryFiles();
    }
}

TEST(ConvertEndToEnd, EquationsRealiseTheTable) {
    struct Case {
        const char* name;
        const char* table;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"sum of products", kBcdTable, {"/E", "t.tbl"}},
        {"product of sums", kBcdTable, {"/E", "/P", "t.tbl"}},
        {"off cover", kBcdTable, {"/E", "/O", "t.tbl"}},
        {"product of sums within the off cover", kBcdTable, {"/E", "/P", "/O", "t.tbl"}},
        {"each output alone", kBcdTable, {"/E", "/S", "/P", "t.tbl"}},
        {"state machine", kCounterTable, {"/E", "t.tbl", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        run(c.table, c.words);
        const Table table = parseTable(c.table);
        expectRealises(table, readEquations(readFile("t.equ"), table));
        expectNoTemporaryFiles();
    }
}

TEST(ConvertEndToEnd, LongSignalNamesReachTheResult) {
    // Nine inputs and seven outputs of 35 characters: more names than one line of the expander's
    // log holds at that length.
    std::string inputs = "INPUT";
    std::string outputs = "OUTPUT";
    for (int i = 1; i <= 9; ++i) {
        // Each input name is "IN", a digit and 32 'x', making 35 characters. From the sixth name
        // on, the names continue on a second INPUT line.
        inputs += (i == 6 ? "\nINPUT " : " ") + ("IN" + std::to_string(i) + std::string(32, 'x'));
    }
    for (int i = 1; i <= 7; ++i) {
        // Each output name is "OUT", a digit and 31 'y', also 35 characters. From the fifth name
        // on, they continue on a second OUTPUT line.
        outputs +=
            (i == 5 ? "\nOUTPUT " : " ") + ("OUT" + std::to_string(i) + std::string(31, 'y'));
    }
    const std::string text = "TABLE long\n" + inputs + "\n" + outputs + "\n" +
                             "1 1 - - - - - - - | 1 0 1 0 1 0 1\n"
                             "0 - - - - - - - - | 0 1 0 1 0 1 0\n"
                             "1 0 - - - - - - 1 | 0 0 1 1 - - 1\n"
                             "1 0 - - - - - - 0 | 1 1 0 0 - - 0\n"
                             "END\n";
    const Table table = parseTable(text);
    // These checks confirm that the oracle merges the two INPUT lines and the two OUTPUT lines
    // before any run.
    ASSERT_EQ(table.inputs.size(), 9u);
    ASSERT_EQ(table.outputs.size(), 7u);
    struct Case {
        const char* name;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"all outputs together", {"t.tbl"}},
        {"each output alone", {"/S", "t.tbl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        run(text, c.words);
        // The reader takes every column's name from the result's header and looks it up whole.
        expectRealises(table, readMinimizedTable(readFile("t.min"), table, false, false));
        expectNoTemporaryFiles();
    }
}

/// A next state whose code leaves Q1 free (D) from state A (Q1 = 0): the excitation of Q1 there
/// must not let S and R both be 1.
constexpr const char* kFreeCodeSrTable = R"(TABLE s
INPUT X
STATES
A 00
B 01
C 11
E 10
D -1
END
A 0 | D
A 1 | D
B 0 | C
B 1 | C
C 0 | C
C 1 | C
E 0 | A
E 1 | C
END
)";

/// A run whose result is a minimised table or equations, in sums of products or products of sums.
struct ResultMode {
    const char* name;
    // The words passed to the pipeline, ending in the flip-flop type.
    const char* command;
    // Selects the reader (equations or minimised table) and the form of a minimised table. The off
    // cover is not covered by these modes.
    bool equations, pos;
};

/// The functions of the result the run of `mode` wrote.
std::vector<PrintedFunction> readResult(const ResultMode& mode, const Table& table) {
    // Off cover is always false here, because no ResultMode carries /O.
    return mode.equations ? readEquations(readFile("t.equ"), table)
                          : readMinimizedTable(readFile("t.min"), table, mode.pos, false);
}

// The table oracle also fails a result that drives an SR flip-flop with S = R = 1 on a row of the
// table; the missing rows of the generated machines are answered as don't care. The runs go
// through the pipeline in this process, whose clock lets the expander's pause pass at once.
TEST(ConvertEndToEnd, FreeNextValuesNeverSetAndResetAnSrFlipFlop) {
    // The tool directory is built once for the test. The empty callback copies nothing into it.
    static const pipelinerun::ToolDir tools([](const std::string&) {});
    std::vector<std::string> tables{kFreeCodeSrTable};
    for (const std::string& t : testsupport::machinesWithFreeCodes(24, 21)) {
        tables.push_back(t);
    }
    const ResultMode modes[] = {
        {"table", "t.tbl SR", false, false},
        {"table, product of sums", "/P t.tbl SR", false, true},
        {"equations", "/E t.tbl SR", true, false},
        {"equations, product of sums", "/E /P t.tbl SR", true, true},
    };
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // The oracle reads each table with "SR". Per the comment above, it then also fails a
        // result that sets and resets a flip-flop at once.
        const Table table = testsupport::parseOracleTable(tables[i], "SR");
        for (const ResultMode& mode : modes) {
            SCOPED_TRACE("table " + std::to_string(i) + ", " + mode.name + "\n" + tables[i]);
            testsupport::TempDir dir;
            // The same table is written again in a fresh directory for each mode.
            testsupport::writeFile("t.tbl", testsupport::crlf(tables[i]));
            pipelinerun::runInProcess(tools.path(), mode.command);
            expectRealises(table, readResult(mode, table));
        }
    }
}

// Whatever the answer to the cover question, no result drives an SR flip-flop with S = R = 1 on a
// combination that a row of the table covers, and every result implements its table, with the
// answer "1" or "0" giving what the table leaves open (for S and R "1" is the next value 1).
TEST(ConvertEndToEnd, NoCoverAnswerSetsAndResetsAnSrFlipFlopOnARow) {
    static const pipelinerun::ToolDir tools([](const std::string&) {});
    std::vector<std::string> tables{pipelinerun::kSilentNextStateTable};
    for (const std::string& t : testsupport::machinesWithOpenCodes(6, 33)) {
        tables.push_back(t);
    }
    const ResultMode modes[] = {
        {"table", "t.tbl SR", false, false},
        {"table, product of sums", "/P t.tbl SR", false, true},
        {"equations", "/E t.tbl SR", true, false},
        {"equations, product of sums", "/E /P t.tbl SR", true, true},
        {"table, each output alone", "/S t.tbl SR", false, false},
        {"table, product of sums, each output alone", "/S /P t.tbl SR", false, true},
        {"equations, each output alone", "/S /E t.tbl SR", true, false},
        {"equations, product of sums, each output alone", "/S /E /P t.tbl SR", true, true},
    };
    // Each table is run with the three answers to the cover question. The oracle gets the first
    // character of the same answer.
    const char* const answers[] = {"1", "-", "0"};
    constexpr std::size_t kModes = std::size(modes);
    int turn = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (const char* answer : answers) {
            Table table = testsupport::parseOracleTable(tables[i], "SR");
            table.coverAnswer = answer[0];
            // The reported machine in every mode, the generated ones two modes an answer in turn.
            std::vector<const ResultMode*> chosen;
            for (std::size_t k = 0; k < kModes; ++k) {
                // Table 0 runs in all eight modes. Each generated table runs two modes per answer,
                // continuing where the previous run stopped. For example, the first generated
                // table takes modes 0 and 1 for "1", 2 and 3 for "-", and 4 and 5 for "0". The
                // next table starts at 6 and 7, then wraps around to 0.
                if (i == 0 || k == turn % kModes || k == (turn + 1) % kModes) {
                    chosen.push_back(&modes[k]);
                }
            }
            // Table 0 does not advance the turn, so the rotation starts at mode 0 with the first
            // generated table.
            turn += i == 0 ? 0 : 2;
            for (const ResultMode* mode : chosen) {
                SCOPED_TRACE("table " + std::to_string(i) + ", answer " + answer + ", " +
                             mode->name + "\n" + tables[i]);
                testsupport::TempDir dir;
                testsupport::writeFile("t.tbl", testsupport::crlf(tables[i]));
                // The answer is passed to the run, so the pipeline answers the cover question with
                // it.
                pipelinerun::runInProcess(tools.path(), mode->command, answer);
                expectRealises(table, readResult(*mode, table));
            }
        }
    }
}

// A table that gives one name to two signals, or a user signal the name of a generated one (Q10
// of a machine with eleven state variables), is refused by the expander for every output: no
// result is converted.
// A damaged log or cover must not end a converter without a word: every converter that reads
// them names the file and what is wrong with it, and writes nothing.
TEST(ConvertEndToEnd, EveryConverterNamesTheDamagedFileAndTheFault) {
    struct Case {
        const char* name;
        std::string log;
        std::string cover;
        std::string message;
    };
    using converttest::cover;
    using converttest::expanderLog;
    const std::string goodCover = cover(2, 2, {"11 11"});
    const std::string machine = expanderLog("t.x", {"Q0", "A"}, {"_D0", "Z"}, "", "-F D 1");
    const std::string withPos = expanderLog("t.x", {"Q0", "A"}, {"_D0", "Z"}, "POS\n\n", "-F D 1");
    // Replaces only the first occurrence of `from`. It is used to vary one field of an otherwise
    // valid log.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    std::vector<std::string> many;
    // 41 input names, one more than the 40 the expected message allows.
    for (int i = 1; i <= 41; ++i) {
        many.push_back("I" + std::to_string(i));
    }
    // Both prefixes name the file. The rest of each expected message names the fault.
    const std::string damaged = "FATAL:  TEMPORARY FILE exp_log.$$$ DAMAGED: ";
    const std::string damagedCover = "FATAL:  TEMPORARY FILE esp_tbl.$$$ DAMAGED: ";
    const Case cases[] = {
        {"flip-flop count beyond the inputs", replaced(machine, "-F D 1", "-F D 3"), goodCover,
         damaged + "FLIP-FLOP COUNT 3 EXCEEDS ITS 2 INPUT NAMES"},
        {"JK flip-flops beyond the outputs",
         expanderLog("t.x", {"Q1", "Q0", "A"}, {"_J1", "_K1", "Z"}, "", "-F JK 2"),
         cover(3, 3, {"11- 111"}),
         damaged + "2 JK FLIP-FLOPS NEED 4 EXCITATION OUTPUTS, MORE THAN ITS 3 OUTPUT NAMES"},
        {"flip-flop count missing", replaced(machine, "-F D 1", "-F D"), goodCover,
         damaged + "THE FLIP-FLOP COUNT IS MISSING"},
        {"flip-flop count not a number", replaced(machine, "-F D 1", "-F D 1x"), goodCover,
         damaged + "FLIP-FLOP COUNT 1X IS NO NUMBER"},
        {"negative flip-flop count", replaced(machine, "-F D 1", "-F D -1"), goodCover,
         damaged + "NEGATIVE FLIP-FLOP COUNT -1"},
        {"log of a failed expansion", "ERROR\n", goodCover,
         damaged + "IT HOLDS ONLY THE LINE ERROR OF A FAILED EXPANSION"},
        {"log ends before the file names", "-o esp_tbl.$$$ exp_tbl.$$$\n\n", goodCover,
         damaged + "IT ENDS BEFORE THE FILE NAMES"},
        {"log ends after the file names", "-o esp_tbl.$$$ exp_tbl.$$$\n\nt.x t.tbl\n",
         goodCover, damaged + "IT ENDS BEFORE THE OPTION LINE"},
        {"log ends in the names", machine.substr(0, machine.find("OUTPUT")), goodCover,
         damaged + "IT ENDS IN THE SIGNAL NAMES"},
        {"log ends after POS", withPos.substr(0, withPos.find("NO_ERRORS")), goodCover,
         damaged + "IT ENDS AFTER THE LINE POS"},
        {"no NO_ERRORS", replaced(machine, "NO_ERRORS", "DONE"), goodCover,
         damaged + "NO LINE NO_ERRORS AFTER THE SIGNAL NAMES"},
        {"more than 40 inputs", expanderLog("t.x", many, {"Z"}), goodCover,
         damaged + "MORE THAN 40 INPUT NAMES"},
        {"cover ends before its count", machine, ".i 2\n.o 2\n.type f\n",
         damagedCover + "IT ENDS BEFORE ITS TERM COUNT"},
        {"cover without a count", machine, ".i 2\n.o 2\n.type f\n.p\n11 11\n.e\n",
         damagedCover + "NO TERM COUNT IN LINE 4"},
        {"count not a number", machine, ".i 2\n.o 2\n.type f\n.p 1x\n11 11\n.e\n",
         damagedCover + "TERM COUNT 1X IS NO NUMBER"},
        {"cover cut among its terms", machine, ".i 2\n.o 2\n.type f\n.p 3\n11 11\n",
         damagedCover + "IT ENDS AFTER 1 OF ITS 3 TERMS"},
    };
    // Every damage case is run through all five converters. Each must report the same single line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* converter :
             {"convert1", "convert2", "convert3", "convert4", "convert6"}) {
            SCOPED_TRACE(converter);
            testsupport::TempDir dir;
            converttest::writeCrlf("exp_log.$$$", c.log);
            converttest::writeCrlf("esp_tbl.$$$", c.cover);
            // A listing file is put in place so the test can show that a refused run leaves it
            // unchanged.
            testsupport::writeFile("t.x", converttest::kListing);
            const std::vector<std::string> console =
                testsupport::toolrun(converter, {"GENERICS.lib"});
            // The console must hold exactly the one message, with no further output.
            EXPECT_EQ(console, std::vector<std::string>{c.message});
            EXPECT_EQ(testsupport::readFile("t.x"), converttest::kListing);
            std::vector<std::string> files;
            // Afterwards the directory must hold only the three files written above, so a refused
            // run writes nothing.
            for (const auto& entry : std::filesystem::directory_iterator(".")) {
                files.push_back(entry.path().filename().string());
            }
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, (std::vector<std::string>{"esp_tbl.$$$", "exp_log.$$$", "t.x"}));
        }
    }
}

TEST(ConvertEndToEnd, SignalsOfOneNameGetNoResult) {
    // The callback runs once, when the tool directory is built, and copies the GENERICS library in
    // under the name the commands use.
    static const pipelinerun::ToolDir tools([](const std::string& path) {
        std::filesystem::copy_file(testsupport::programDir() + "/GENERICS.LIB",
                                   path + "/GENERICS.lib");
    });
    // The inputs A and a are expected to be reported as the duplicate A, so the check does not
    // distinguish letter case.
    const std::string twice = "TABLE t\nINPUT A B a\nOUTPUT Z\n--- | 1\nEND\n";
    // The eleven-bit state codes give eleven state variables, so the generated names reach Q10 and
    // clash with the user input Q10.
    const std::string machine = "TABLE m\nINPUT Q10\nOUTPUT Z\nSTATES\nA 00000000000\n"
                                "B 00000000001\nEND\nA 0 | A 0\nA 1 | B 1\nB - | A 0\nEND\n";
    struct Case {
        const char* name;
        // Refers to one of the two strings above, which outlive the cases array.
        const std::string& table;
        const char* command;
        const char* line;
        const char* result;
        const char* converted; // a text of the converted result
    };
    const Case cases[] = {
        {"table", twice, "t.tbl", "ERROR: DUPLICATE SIGNAL NAME A", "t.min", "STATISTICS"},
        {"equations", twice, "/E t.tbl", "ERROR: DUPLICATE SIGNAL NAME A", "t.equ", "EQUATIONS"},
        {"netlist", twice, "/FGENERICS t.tbl", "ERROR: DUPLICATE SIGNAL NAME A", "t.net",
         "NETLIST"},
        {"schematic", twice, "/DGENERICS t.tbl", "ERROR: DUPLICATE SIGNAL NAME A", "t.asc",
         "Version"},
        {"ABEL", twice, "/A t.tbl", "ERROR: DUPLICATE SIGNAL NAME A", "t.abl", "Module"},
        {"ABEL, state variable", machine, "/A t.tbl D", "ERROR: ILLEGAL INPUT NAME Q10", "t.abl",
         "Module"},
        {"netlist, state variable", machine, "/FGENERICS t.tbl D",
         "ERROR: ILLEGAL INPUT NAME Q10", "t.net", "NETLIST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", testsupport::crlf(c.table));
        const std::vector<std::string> console = pipelinerun::runInProcess(tools.path(), c.command);
        EXPECT_TRUE(pipelinerun::contains(console, c.line)) << testing::PrintToString(console);
        // The result file must not contain the marker text that a converted result of that kind
        // carries.
        EXPECT_EQ(readFile(c.result).find(c.converted), std::string::npos);
        expectNoTemporaryFiles();
    }
}

/// A Moore machine whose don't cares let a cover of Z read X as well as Q0: Z = Q0' meets every
/// row.
constexpr const char* kMooreWithDontCares = R"(TABLE m
INPUT X
OUTPUT Z
STATES
A 0
B 1
END
A 0 | B 1
A 1 | A -
B 0 | A -
B 1 | B 0
END
)";

TEST(ConvertEndToEnd, MooreEnforcementGivesTheMooreCoverThereIs) {
    static const pipelinerun::ToolDir tools([](const std::string&) {});
    const ResultMode modes[] = {
        {"table", "/M t.tbl D", false, false},
        {"equations", "/M /E t.tbl D", true, false},
        {"equations, product of sums", "/M /E /P t.tbl D", true, true},
        {"equations, JK flip-flops", "/M /E t.tbl JK", true, false},
    };
    for (const ResultMode& mode : modes) {
        SCOPED_TRACE(mode.name);
        // The last two characters of the command are " D" or "JK". Dropping a leading space gives
        // the flip-flop word the oracle expects.
        const std::string flipFlop = std::string(mode.command).substr(std::strlen(mode.command) - 2);
        const Table table = testsupport::parseOracleTable(
            kMooreWithDontCares, flipFlop[0] == ' ' ? flipFlop.substr(1) : flipFlop);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", testsupport::crlf(kMooreWithDontCares));
        const std::vector<std::string> console =
            pipelinerun::runInProcess(tools.path(), mode.command);
        // The refusal names its cause after the message.
        EXPECT_FALSE(std::any_of(console.begin(), console.end(), [](const std::string& line) {
            // With /M, the run must not refuse the machine, because a Moore cover exists for it.
            return line.starts_with("ERROR: INPUT TABLE NOT SPECIFIED AS MOORE TYPE STATE MACHINE");
        })) << testing::PrintToString(console);
        const std::vector<PrintedFunction> functions = readResult(mode, table);
        expectRealises(table, functions);
        ASSERT_EQ(functions.size(), table.outputs.size());
        // Z is the last output column. Each of its literals must read a state variable, since the
        // state variables come before X in the oracle's inputs.
        for (const Clause& clause : functions.back().clauses) {
            for (const Literal& literal : clause) {
                EXPECT_LT(literal.column, table.stateVars) << "Z reads an input";
            }
        }
    }
}

/// An output that is constant apart from don't cares beside outputs that are not: X is never 1
/// here and never 0 in its mirror image. The minimiser's cover holds the cube of all free inputs
/// for X together with other cubes that name X.
constexpr const char* kNeverOneTable = R"(TABLE p3
INPUT A B C
OUTPUT X Y Z
000 -0-
001 -1-
010 0-1
011 -1-
100 000
101 --0
110 010
111 000
END
)";

// The mirror image of kNeverOneTable: every specified output bit is inverted, so X is never 0. As
// there, rows have no '|', and each side is written as one run of digits.
constexpr const char* kNeverZeroTable = R"(TABLE n3
INPUT A B C
OUTPUT X Y Z
000 -1-
001 -0-
010 1-0
011 -0-
100 111
101 --1
110 101
111 111
END
)";

struct ModeCase {
    const char* name;
    // Words placed before t.tbl, and after /E in the equations run.
    std::vector<std::string> options;
    // The form and complement the minimised-table reader must assume for these options.
    bool pos, off;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

struct ConstantTable {
    const char* name;
    const char* text;
};

void PrintTo(const ConstantTable& t, std::ostream* os) {
    *os << t.name;
}

// Each test gets one mode and one constant table. The instantiation combines them into eight
// tests.
class ConstantOutput
    : public testing::TestWithParam<std::tuple<ModeCase, ConstantTable>> {};

/// Checks printed functions (indexed by the oracle's output columns) with the shared table oracle.
void expectOracleAgrees(const testsupport::OracleTable& oracle,
                        const std::vector<PrintedFunction>& functions) {
    EXPECT_EQ(testsupport::oracleMismatches(oracle,
                                            [&](std::uint64_t m) {
                                                std::vector<int> values;
                                                for (const PrintedFunction& f : functions) {
                                                    values.push_back(evaluate(f, m));
                                                }
                                                return values;
                                            }),
              "");
}

TEST_P(ConstantOutput, RealisesTheTableInTableAndEquations) {
    const auto& [c, constant] = GetParam();
    const char* const text = constant.text;
    const testsupport::OracleTable oracle = testsupport::parseOracleTable(text);
    // Only the signal names are copied into the table passed to the readers, which look up nothing
    // else. The oracle itself still holds the table's values.
    Table table;
    table.inputs = oracle.inputs;
    table.outputs = oracle.outputs;
    {
        SCOPED_TRACE("table output");
        testsupport::TempDir dir;
        std::vector<std::string> words = c.options;
        words.push_back("t.tbl");
        run(text, words);
        // This run has no /E, so the result is the minimised table. It is read in the form the
        // mode's pos and off imply.
        expectOracleAgrees(oracle, readMinimizedTable(readFile("t.min"), table, c.pos, c.off));
    }
    {
        SCOPED_TRACE("equations");
        testsupport::TempDir dir;
        // /E comes first, then the mode's options, then the table name.
        std::vector<std::string> words{"/E"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        words.push_back("t.tbl");
        run(text, words);
        expectOracleAgrees(oracle, readEquations(readFile("t.equ"), table));
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, ConstantOutput,
    testing::Combine(testing::Values(ModeCase{"SumOfProducts", {}, false, false},
                                     ModeCase{"OffCover", {"/O"}, false, true},
                                     ModeCase{"ProductOfSums", {"/P"}, true, false},
                                     ModeCase{"ProductOfSumsOffCover", {"/P", "/O"}, true, true}),
                     testing::Values(ConstantTable{"NeverOne", kNeverOneTable},
                                     ConstantTable{"NeverZero", kNeverZeroTable})),
    [](const testing::TestParamInfo<std::tuple<ModeCase, ConstantTable>>& info) {
        // Joins the mode name and the table name. For example, "OffCover" and "NeverOne" give
        // "OffCoverNeverOne".
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

} // namespace
