// The oracle is what every result check trusts, so its reading of the table format is pinned
// here on the cases where a slip would make wrong results look right.
#include "tests/support/TableOracle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::OracleTable;
using testsupport::parseOracleTable;

TEST(TableOracle, FunctionRowsReadTheSameWhateverTheSeparators) {
    const OracleTable t = parseOracleTable("\" caption\r\ntable t\r\ninput a b\r\ninput c\r\n"
                                           "output x, y\r\n01-1.\r\n1 0 0 | 0 1 \" note\r\n"
                                           "1;1,1|--\r\nend\r\nrows after END are not read\r\n");
    EXPECT_EQ(t.title, "T");
    EXPECT_EQ(t.inputs, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(t.outputs, (std::vector<std::string>{"X", "Y"}));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0], (std::pair<std::string, std::string>{"01-", "1."}));
    EXPECT_EQ(t.rows[1], (std::pair<std::string, std::string>{"100", "01"}));
    EXPECT_EQ(t.rows[2], (std::pair<std::string, std::string>{"111", "--"}));
}

TEST(TableOracle, DemandsFollowInputBitsAndLeaveFreeOutputsFree) {
    // Column j is bit j of the combination: A is bit 0, B bit 1.
    const OracleTable t =
        parseOracleTable("TABLE t\nINPUT A B\nOUTPUT X Y\n10 1-\n-1 0.\nEND\n");
    const auto d = testsupport::oracleDemands(t);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], (std::vector<int>{-1, -1}));
    EXPECT_EQ(d[1], (std::vector<int>{1, -1})); // A=1 B=0
    EXPECT_EQ(d[2], (std::vector<int>{0, -1})); // A=0 B=1
    EXPECT_EQ(d[3], (std::vector<int>{0, -1}));
}

struct ExcitationCase {
    const char* type;
    std::vector<std::string> outputs;
    const char* excitation;
};

void PrintTo(const ExcitationCase& c, std::ostream* os) {
    *os << c.type;
}

class TableOracleExcitation : public ::testing::TestWithParam<ExcitationCase> {};

// A row from state A (code 00) to state B (code 10) of a machine with one input and one output.
TEST_P(TableOracleExcitation, NamesAndExcitationOfEachFlipFlopType) {
    const ExcitationCase& c = GetParam();
    const OracleTable t = parseOracleTable("TABLE m\nINPUT x\nOUTPUT y\nSTATES\nA 00\nB 1 0\nEND\n"
                                           "A 1 B 0\nB - A 1\nEND\n",
                                           c.type);
    EXPECT_EQ(t.inputs, (std::vector<std::string>{"Q1", "Q0", "X"}));
    std::vector<std::string> outputs = c.outputs;
    outputs.push_back("Y");
    EXPECT_EQ(t.outputs, outputs);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].first, "001");
    EXPECT_EQ(t.rows[0].second, std::string(c.excitation) + "0");
}

INSTANTIATE_TEST_SUITE_P(
    Types, TableOracleExcitation,
    ::testing::Values(ExcitationCase{"D", {"_D1", "_D0"}, "10"},
                      ExcitationCase{"T", {"_T1", "_T0"}, "10"},
                      ExcitationCase{"jk", {"_J1", "_K1", "_J0", "_K0"}, "1-0-"},
                      ExcitationCase{"SR", {"_S1", "_R1", "_S0", "_R0"}, "100-"}),
    [](const auto& info) { return std::string(info.param.type); });

TEST(TableOracle, MismatchesNameTheOutputAndCombination) {
    const OracleTable t = parseOracleTable("TABLE t\nINPUT A\nOUTPUT X\n0 1\n1 0\nEND\n");
    EXPECT_EQ(testsupport::oracleMismatches(
                  t, [](std::uint64_t m) { return std::vector<int>{m == 0 ? 1 : 0}; }),
              "");
    EXPECT_EQ(testsupport::oracleMismatches(t, [](std::uint64_t) { return std::vector<int>{1}; }),
              "X is 1 on combination 1, the table wants 0\n");
}

} // namespace

namespace {

// S = R = 1 fails on every combination a row covers, whatever the row says of the next value
// ('-' and '.' included), and only there: combinations without a row are free.
TEST(TableOracle, SetAndResetTogetherFailWhereARowCovers) {
    const OracleTable t = parseOracleTable("TABLE m\nINPUT X\nSTATES\nA 0\nB -\nC .\nEND\n"
                                           "A 0 B\nA 1 C\nEND\n",
                                           "SR");
    ASSERT_EQ(t.outputs, (std::vector<std::string>{"_S0", "_R0"}));
    // Combination bit 0 is Q0, bit 1 is X: rows cover 0 (A, X = 0) and 2 (A, X = 1).
    const auto bothOn = [](std::uint64_t m) {
        return [m](std::uint64_t at) {
            return at == m ? std::vector<int>{1, 1} : std::vector<int>{0, 0};
        };
    };
    EXPECT_EQ(testsupport::oracleMismatches(t, bothOn(0)),
              "_S0 and _R0 are both 1 on combination 0, which a row covers\n");
    EXPECT_EQ(testsupport::oracleMismatches(t, bothOn(2)),
              "_S0 and _R0 are both 1 on combination 2, which a row covers\n"); // next value '.'
    EXPECT_EQ(testsupport::oracleMismatches(t, bothOn(1)), ""); // no row for Q0 = 1
}

// What no row gives a value takes the answer; for an SR flip-flop the answer "1" is the next
// value 1. Combination bit 0 is Q0, bit 1 is X; the only row is A (Q0 = 0) with X = 0, whose next
// value is '.' and whose output is '-'.
TEST(TableOracle, TheCoverAnswerFillsWhatNoRowGivesAValue) {
    struct Case {
        const char* type;
        char answer;
        std::vector<std::vector<int>> demands; // [m] = _S0/_D0 (_R0), Z
    };
    const Case cases[] = {
        {"SR", 0, {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
        {"SR", '-', {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
        {"SR", '1', {{1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {-1, 0, 1}}},
        {"SR", '0', {{0, 0, -1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"D", '1', {{1, -1}, {1, 1}, {1, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.answer ? std::string(1, c.answer) : "none"));
        OracleTable t = parseOracleTable(
            "TABLE m\nINPUT X\nOUTPUT Z\nSTATES\nA 0\nB 1\nC .\nEND\nA 0 C -\nEND\n", c.type);
        t.coverAnswer = c.answer;
        EXPECT_EQ(testsupport::oracleDemands(t), c.demands);
    }
}

} // namespace
