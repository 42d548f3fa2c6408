// Reading function and state rows (vector characters, separators, comments, echoes and their
// messages) and the conflict check between rows.
#include "pipeline/TableRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using handover::Term;

// Each case gives the expected echo lines, whether the row is refused and, if it is accepted, the
// parsed input and output parts.
TEST(TableRows, FunctionRows) {
    struct Case {
        const char* name;
        const char* line;
        int inputs, outputs;
        std::vector<std::string> lines;
        bool fault;
        Term row;
    };
    // Input faults echo the characters read, padded to the input count, followed by three blanks
    // and the message, as in "01    INCORRECT INPUT VECTOR". Output faults echo the whole row and
    // put the message on a line of its own.
    const Case cases[] = {
        {"written together", "01-1.", 3, 2, {"01- | 1."}, false, {"01-", "1."}},
        {"blanks and a bar", "  0 1 - | 1 .", 3, 2, {"01- | 1."}, false, {"01-", "1."}},
        {"commas and semicolons", "0,1;-,1;.", 3, 2, {"01- | 1."}, false, {"01-", "1."}},
        {"comment after the row", "01-|1. \"row five", 3, 2, {"01- | 1."}, false, {"01-", "1."}},
        {"hash comment", "01-1.#x", 3, 2, {"01- | 1."}, false, {"01-", "1."}},
        {"input missing", "01", 3, 2, {"01    INCORRECT INPUT VECTOR"}, true, {}},
        {"input cut by a comment", "0 \"1-1.", 3, 2, {"0     INCORRECT INPUT VECTOR"}, true, {}},
        {"dot among inputs", "0.-1.", 3, 2, {"0.-   INCORRECT INPUT VECTOR"}, true, {}},
        {"no input names", "1", 0, 1, {"1   INCORRECT INPUT VECTOR"}, true, {}},
        {"END right after the header", "END", 2, 1, {"EN   INCORRECT INPUT VECTOR"}, true, {}},
        {"output too many", "01-1.1", 3, 2, {"01- | 1.1", "INCORRECT OUTPUT VECTOR"}, true, {}},
        {"output missing", "01-1", 3, 2, {"01- | 1 ", "INCORRECT OUTPUT VECTOR"}, true, {}},
        {"bad output char", "01-1x", 3, 2, {"01- | 1x", "INCORRECT OUTPUT VECTOR"}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pipeline::RowReading r = pipeline::ReadFunctionRow(c.line, c.inputs, c.outputs);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.fault, c.fault);
        // A refused row's parsed term is not checked.
        if (!c.fault) {
            EXPECT_EQ(r.row, c.row);
        }
    }
}

// With two state variables, a two-letter kind such as JK or SR needs two excitation outputs per
// variable, which gives 4; one-letter kinds D and T need 2.
pipeline::ExpanderTable machine(const char* kind, int inputs, int outputs) {
    pipeline::ExpanderTable t;
    t.HasStates = true;
    t.FlipFlopKind = kind;
    t.StateVarCount = 2;
    t.ExcitationCount = (std::string(kind).size() == 2) ? 4 : 2;
    t.UserInputCount = inputs;
    t.UserOutputCount = outputs;
    return t;
}

TEST(TableRows, StateRows) {
    // The codes include '.' (LONG) and '-' (C), so the cases cover codes with positions that are
    // left open.
    const std::vector<pipeline::StateEntry> states{
        {"A", "00"}, {"B", "01"}, {"LONG", "1."}, {"C", "0-"}, {"D", "11"}};
    struct Case {
        const char* name;
        const char* kind;
        const char* line;
        std::vector<std::string> lines;
        bool fault;
        Term row;
    };
    // An accepted state row echoes the symbols right-aligned in four columns, then ">>>" and the
    // translated row. That row is the state code and input, then the excitations and the user
    // output.
    const Case cases[] = {
        {"plain D row",
         "D",
         "A 1 B 0",
         {"   A 1 |    B 0    >>>    00 1 | 01 0"},
         false,
         {"001", "010"}},
        {"lower case symbols",
         "D",
         "a 1 b 0",
         {"   A 1 |    B 0    >>>    00 1 | 01 0"},
         false,
         {"001", "010"}},
        {"no separator after the symbol",
         "D",
         "a1b0",
         {"A1B0   |      INCORRECT INPUT VECTOR"},
         true,
         {}},
        {"unspecified code kept in the echo",
         "JK",
         "long - a 1",
         {"LONG - |    A 1    >>>    1. - | -101 1"},
         false,
         {"1.-", "-1011"}},
        {"input missing", "D", "A", {"   A   |      INCORRECT INPUT VECTOR"}, true, {}},
        {"bad input", "D", "A x B 0", {"   A x |      INCORRECT INPUT VECTOR"}, true, {}},
        {"extra output",
         "D",
         "A 1 B 01",
         {"   A 1 |    B 01", "INCORRECT OUTPUT VECTOR"},
         true,
         {}},
        {"unknown next state",
         "D",
         "A 1 Q 0",
         {"   A 1 |    Q 0    >>>    STATE SYMBOL NOT FOUND"},
         true,
         {}},
        {"no next state",
         "D",
         "A 1",
         {"   A 1 |" + std::string(11, ' ') + ">>>    STATE SYMBOL NOT FOUND"},
         true,
         {}},
        {"toggle from unknown",
         "T",
         "C 0 D 1",
         {"   C 0 |    D 1    >>>    UNSPECIFIED PRIOR STATE FOR TOGGLES NOT ALLOWED"},
         true,
         {}},
        {"toggle into don't care",
         "T",
         "C 0 C 1",
         {"   C 0 |    C 1    >>>    0- 0 | 0- 1"},
         false,
         {"0-0", "0-1"}},
        {"missing output after the echo",
         "SR",
         "A 1 B",
         {"   A 1 |    B      >>>    00 1 | 0-10  ", "INCORRECT OUTPUT VECTOR"},
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pipeline::RowReading r =
            pipeline::ReadStateRow(c.line, machine(c.kind, 1, 1), states);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.fault, c.fault);
        if (!c.fault) {
            EXPECT_EQ(r.row, c.row);
        }
    }
}

// Two rows conflict when their inputs overlap and some output is specified differently: '-'
// against '1' conflicts, '.' matches anything, and '.' in an input code overlaps like '-'.
TEST(TableRows, Conflicts) {
    struct Case {
        const char* name;
        Term a, b;
        bool conflict;
    };
    const Case cases[] = {
        {"on against off", {"0-", "1"}, {"01", "0"}, true},
        {"disjoint inputs", {"0-", "1"}, {"1-", "0"}, false},
        {"unspecified against off", {"01", "."}, {"0-", "0"}, false},
        {"don't care against on", {"01", "-"}, {"--", "1"}, true},
        {"same values", {"01", "1-"}, {"0-", "1-"}, false},
        {"dot in a state code matches", {"1-0", "10"}, {".10", "11"}, true},
        {"second output differs", {"1", "1.0"}, {"1", "1.1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pipeline::RowsConflict(c.a, c.b), c.conflict);
        // Checking both orders confirms that the result does not depend on which row comes first.
        EXPECT_EQ(pipeline::RowsConflict(c.b, c.a), c.conflict);
    }
    const std::vector<Term> rows{{"00", "0"}, {"01", "1"}, {"1-", "1"}};
    // "-1" overlaps 01 (output 1, not 0) and 1- (also 1), and the result is the first index, 1.
    EXPECT_EQ(pipeline::FindConflict(rows, {"-1", "0"}), 1);
    // An all-'.' output conflicts with no row, so the result is -1.
    EXPECT_EQ(pipeline::FindConflict(rows, {"--", "."}), -1);
    // The text ends in three blanks, presumably so that the conflicting rows can follow.
    EXPECT_EQ(pipeline::ConflictLine(2, 1), "LINE 2 IS CONFLICTING WITH LINE 1:   ");
}

} // namespace
