// Flip-flop excitation, generated signal names, the name check and the state-list checks.
#include "pipeline/StateCodes.h"

#include "tests/pipeline/ExpanderTestTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pipeline::ExpanderTable;

// Next value of one flip-flop from its present value and its excitation, the way the flip-flop
// itself behaves: the oracle for the excitation tables ('?' for the forbidden SR input).
char nextValue(const std::string& kind, char q, const std::string& e) {
    // T toggles when its one input is 1 and holds otherwise.
    if (kind == "T") {
        return e[0] == '1' ? (q == '0' ? '1' : '0') : q;
    }
    // S and R both 1 give '?', which equals no next value, so any resolution to 11 fails the
    // check.
    if (kind == "SR" && e == "11") {
        return '?';
    }
    // With q = 0 only the first input matters and with q = 1 only the second, so JK and SR share
    // these two lines.
    if (q == '0') {
        return e[0] == '1' ? '1' : '0'; // J or S sets
    }
    return e[1] == '1' ? '0' : '1'; // K or R resets
}

TEST(StateCodes, ExcitationReachesTheNextValue) {
    for (const std::string kind : {"T", "JK", "SR"}) {
        for (char q : std::string("01")) {
            for (char n : std::string("01")) {
                SCOPED_TRACE(kind + " from " + q + " to " + n);
                const auto e = pipeline::Excitation(kind, std::string(1, q), std::string(1, n));
                ASSERT_TRUE(e.has_value());
                // Every way of resolving a '-' must still reach the next value.
                std::vector<std::string> resolved{""};
                // Each '-' doubles the list: JK from 0 to 1 gives 1-, resolved to 10 and 11, and
                // both must reach 1.
                for (char c : *e) {
                    std::vector<std::string> more;
                    for (const std::string& r : resolved) {
                        for (char v : std::string(c == '-' ? "01" : std::string(1, c))) {
                            more.push_back(r + v);
                        }
                    }
                    resolved = more;
                }
                for (const std::string& r : resolved) {
                    EXPECT_EQ(nextValue(kind, q, r), n) << r;
                }
            }
        }
    }
}

// A free next value lets the minimiser choose, but never the input an SR flip-flop forbids.
TEST(StateCodes, FreeNextValueNeverDrivesSetAndResetTogether) {
    // Present values include '-' and '.', which the SR excitation must accept as well.
    for (char q : std::string("01-.")) {
        SCOPED_TRACE(std::string("SR from ") + q);
        const auto e = pipeline::Excitation("SR", std::string(1, q), "-");
        ASSERT_TRUE(e.has_value());
        ASSERT_EQ(e->size(), 2u);
        EXPECT_NE(e->find('-'), std::string::npos) << *e; // still a choice
        // At least one of S and R is fixed at 0, so no free choice yields 11.
        EXPECT_TRUE((*e)[0] == '0' || (*e)[1] == '0') << *e;
    }
}

TEST(StateCodes, ExcitationOfWholeCodes) {
    struct Case {
        const char* kind;
        const char* present;
        const char* next;
        const char* expected; // nullptr: refused
    };
    // Each code position gives one column for D and T and two for JK and SR; SR 11 to 01 gives 01
    // for the falling bit and -0 for the bit that stays set. A next '.' yields '.' columns. The
    // refused cases are both T, where a present '-' or '.' meets a fixed next bit; T 0- to 1-
    // passes because that next bit is free too.
    const Case cases[] = {
        {"D", "00", "10", "10"},    {"T", "00", "10", "10"},    {"JK", "00", "10", "1-0-"},
        {"SR", "00", "10", "100-"}, {"D", "0-", "1.", "1."},    {"T", "0-", "11", nullptr},
        {"T", "0-", "1-", "1-"},    {"T", ".1", "0.", nullptr}, {"JK", "-1", "10", "10-1"},
        {"SR", "-.", "01", "0110"}, {"JK", "10", "-.", "--.."}, {"SR", "11", "01", "01-0"},
        {"T", "10", "..", ".."},    {"SR", "01", "--", "0--0"}, {"SR", "-.", "-.", "0-.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.present + " -> " + c.next);
        const auto e = pipeline::Excitation(c.kind, c.present, c.next);
        if (c.expected == nullptr) {
            EXPECT_FALSE(e.has_value());
        } else {
            ASSERT_TRUE(e.has_value());
            EXPECT_EQ(*e, c.expected);
        }
    }
}

TEST(StateCodes, GeneratedNamePredicates) {
    struct Case {
        const char* name;
        int stateVars;
        bool stateName;
        bool excitationName;
    };
    // Q1 passes with 2 variables and fails with 1; _J2 fails with 2 and _K0 passes with 3. Q10
    // fails even with 12 variables, and _X0 and QA fail outright.
    const Case cases[] = {
        {"Q1", 2, true, false},    {"Q1", 1, false, false},  {"Q0", 1, true, false},
        {"Q10", 12, false, false}, {"_D0", 1, false, true},  {"_Q1", 2, false, true},
        {"_X0", 1, false, false},  {"_J2", 2, false, false}, {"QA", 1, false, false},
        {"_K0", 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pipeline::IsStateName(c.name, c.stateVars), c.stateName);
        EXPECT_EQ(pipeline::IsExcitationName(c.name, c.stateVars), c.excitationName);
    }
}

TEST(StateCodes, CheckSignalNames) {
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        int stateVars;
        std::vector<std::string> expected;
        bool fatal;
    };
    // Q1 as an input with one variable is accepted, while in range it is an error; a state name
    // among the outputs adds the note about the /R switch.
    const Case cases[] = {
        {"state name as input", {"A", "Q1"}, {"Z"}, 2, {"ERROR: ILLEGAL INPUT NAME Q1"}, true},
        {"out of range is accepted", {"Q1"}, {"Z"}, 1, {}, false},
        {"excitation name as output and input",
         {"_T0"},
         {"_D0", "Z"},
         1,
         {"ERROR: ILLEGAL INPUT NAME _T0", "ERROR: ILLEGAL OUTPUT NAME _D0"},
         true},
        {"state name as output",
         {"A"},
         {"Q0", "Q1"},
         2,
         {"ERROR: ILLEGAL OUTPUT NAME Q0", "ERROR: ILLEGAL OUTPUT NAME Q1",
          "NOTE:  USE /R SWITCH FOR FLIPFLOP OUTPUTS AS PRIMARIES"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpanderTable t = expandertest::namedTable(c.inputs, c.outputs);
        t.StateVarCount = c.stateVars;
        bool fatal = false;
        EXPECT_EQ(pipeline::CheckSignalNames(t, fatal), c.expected);
        EXPECT_EQ(fatal, c.fatal);
    }
}

TEST(StateCodes, GeneratedColumnsComeFirst) {
    ExpanderTable t = expandertest::namedTable({"A", "B"}, {"Z"});
    t.StateVarCount = 3;
    t.ExcitationCount = 6;
    t.FlipFlopKind = "JK";
    pipeline::NameGeneratedColumns(t, "");
    // Names are held from index 1, so these slices are the generated columns followed by the user
    // ones.
    const std::vector<std::string> in(t.InNames.begin() + 1, t.InNames.begin() + 6);
    const std::vector<std::string> out(t.OutNames.begin() + 1, t.OutNames.begin() + 8);
    // Variables run from the highest index down, and each JK variable takes a J then a K column.
    EXPECT_EQ(in, (std::vector<std::string>{"Q2", "Q1", "Q0", "A", "B"}));
    EXPECT_EQ(out, (std::vector<std::string>{"_J2", "_K2", "_J1", "_K1", "_J0", "_K0", "Z"}));

    ExpanderTable wide;
    wide.StateVarCount = 12;
    wide.ExcitationCount = 12;
    wide.FlipFlopKind = "T";
    // Each name is Q or _T, then the given text, then the index, with position p holding index 12
    // - p: position 3 holds index 9, giving QX19.
    pipeline::NameGeneratedColumns(wide, "X1");
    EXPECT_EQ(wide.InNames[1], "QX111");
    EXPECT_EQ(wide.InNames[3], "QX19");
    EXPECT_EQ(wide.InNames[12], "QX10");
    EXPECT_EQ(wide.OutNames[1], "_TX111");
    EXPECT_EQ(wide.OutNames[12], "_TX10");
}

TEST(StateCodes, StateListChecks) {
    struct Line {
        std::string symbol;
        std::string code;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<std::string> lastLines; // of the last state line
        bool fault;
    };
    // The symbol is right-aligned in four columns after "state ", and longer symbols are printed
    // whole. Overlapping codes such as 0- and 01 pass, identical ones do not, and a later code
    // shorter than the first is an encoding error. For an illegal or repeated symbol the message
    // takes the place of the code.
    const Case cases[] = {
        {"one letter symbol", {{"A", "01"}}, {"state    A:  01"}, false},
        {"shorter later code",
         {{"A", "01"}, {"B", "1"}},
         {"state    B:  1", "ERROR IN STATE ENCODING"},
         true},
        {"overlapping codes", {{"A", "0-"}, {"B", "01"}}, {"state    B:  01"}, false},
        {"same code twice",
         {{"A", "01"}, {"B", "01"}},
         {"state    B:  01", "DUPLICATE STATE CODE"},
         true},
        {"long symbol in full", {{"ABCDE", "01"}}, {"state ABCDE:  ILLEGAL STATE SYMBOL"}, true},
        {"same symbol twice",
         {{"AB", "01"}, {"AB", "10"}},
         {"state   AB:  DUPLICATE STATE SYMBOL"},
         true},
        {"empty first code", {{"A", ""}}, {"state    A:  ", "ERROR IN STATE ENCODING"}, true},
        {"bad character", {{"A", "0x"}}, {"state    A:  0x", "ERROR IN STATE ENCODING"}, true},
        {"message of an overlong symbol is cut",
         {{std::string(254, 'S'), "01"}},
         {("state " + std::string(254, 'S') + ":  ILLEGAL STATE SYMBOL").substr(0, 255)},
         true},
        {"41 variables",
         {{"A", std::string(41, '0')}},
         {"state    A:  " + std::string(41, '0'), "ERROR IN STATE ENCODING"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pipeline::StateEntry> states;
        ExpanderTable t;
        pipeline::StateLineCheck check;
        // Only the result of the last line is kept and checked.
        for (const Line& line : c.lines) {
            check = pipeline::AddStateLine(states, t, line.symbol, line.code);
        }
        EXPECT_EQ(check.lines, c.lastLines);
        EXPECT_EQ(check.fault, c.fault);
    }
}

TEST(StateCodes, TheStateListHolds256States) {
    std::vector<pipeline::StateEntry> states;
    ExpanderTable t;
    // Codes are i in nine binary digits, so all 256 differ. The refused 111111111 (511) matches
    // none of them, so the refusal comes from the count alone.
    for (int i = 0; i < 256; ++i) {
        std::string code;
        for (int bit = 8; bit >= 0; --bit) {
            code += ((i >> bit) & 1) ? '1' : '0';
        }
        ASSERT_FALSE(pipeline::AddStateLine(states, t, "S" + std::to_string(i), code).fault);
    }
    const auto refused = pipeline::AddStateLine(states, t, "X", "111111111");
    EXPECT_TRUE(refused.fault);
    EXPECT_EQ(refused.lines, std::vector<std::string>{"CAN'T HANDLE MORE THAN 256 STATES"});
    // The refused line is not added, and the nine-digit codes have set nine state variables.
    EXPECT_EQ(states.size(), 256u);
    EXPECT_EQ(t.StateVarCount, 9);
}

} // namespace
