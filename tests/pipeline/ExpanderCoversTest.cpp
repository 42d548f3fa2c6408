// The expanded cover, the check cover and the expander log as lines.
#include "pipeline/ExpanderCovers.h"

#include "tests/pipeline/ExpanderTestTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pipeline::ExpanderOptions;
using pipeline::ExpanderTable;
using Lines = std::vector<std::string>;

// Three inputs and two outputs, with rows that use 0, 1, - and . in their output parts, so both
// cover builders are checked on each output character.
ExpanderTable threeByTwo() {
    ExpanderTable t = expandertest::namedTable({"A", "B", "C"}, {"X", "Y"});
    t.TableTitle = "DEMO";
    t.Rows = {{"000", "1."}, {"01-", "0-"}, {"1-1", ".."}, {"110", "11"}};
    return t;
}

/// Two JK state variables, input I, output Z.
ExpanderTable jkMachine() {
    ExpanderTable t =
        expandertest::namedTable({"Q1", "Q0", "I"}, {"_J1", "_K1", "_J0", "_K0", "Z"});
    t.HasStates = true;
    t.FlipFlopKind = "JK";
    t.UserInputCount = 1;
    t.UserOutputCount = 1;
    t.StateVarCount = 2;
    t.ExcitationCount = 4;
    t.Rows = {{"001", "0-1-1"}};
    return t;
}

TEST(ExpanderCovers, ExpandedAndCheckTables) {
    const ExpanderTable t = threeByTwo();
    // In the expanded cover every . becomes ~ and the type is fdr; the check cover keeps type f,
    // also turns . into ~, and shows the row with outputs 0- as 11.
    EXPECT_EQ(pipeline::ExpandedTableLines(t),
              (Lines{".i 3", ".o 2", ".type fdr", ".phase 11", ".p 4", "000 1~", "01- 0-", "1-1 ~~",
                     "110 11", ".e"}));
    EXPECT_EQ(pipeline::CheckTableLines(t), (Lines{".i 3", ".o 2", ".type f", ".phase 11", ".p 4",
                                                   "000 1~", "01- 11", "1-1 ~~", "110 11", ".e"}));
}

TEST(ExpanderCovers, LogOfAFunctionTable) {
    // The expected log runs: minimiser arguments, a blank, result and table names, the option line
    // (empty here), the title, then the INPUT and OUTPUT lines each followed by a blank, NO_ERRORS
    // and the four counts 3 2 0 0.
    ExpanderOptions o;
    o.TableFileName = "demo.tbl";
    o.ResultFileName = "demo.min";
    EXPECT_EQ(pipeline::ExpanderLogLines(o, threeByTwo()),
              (Lines{"-o esp_tbl.$$$ exp_tbl.$$$", "", "demo.min demo.tbl", "", "DEMO", "",
                     "INPUT A B C", "", "OUTPUT X Y", "", "NO_ERRORS", "3 2 0 0"}));
}

// The converters read both names back from the log; a cut would lose the table's.
TEST(ExpanderCovers, LogKeepsLongFileNamesWhole) {
    ExpanderOptions o;
    o.TableFileName = std::string(200, 'n') + ".tbl";
    o.ResultFileName = std::string(200, 'n') + ".abl";
    // Index 2 is the names line; at 409 characters it is longer than the 255 that INPUT lines keep
    // to, and it is still expected whole.
    EXPECT_EQ(pipeline::ExpanderLogLines(o, threeByTwo())[2],
              o.ResultFileName + " " + o.TableFileName);
}

TEST(ExpanderCovers, LogOptions) {
    struct Case {
        const char* name;
        ExpanderOptions options;
        bool machine;
        const char* minimizerArguments;
        const char* optionLine;
        Lines beforeNoErrors; // the POS and OFF lines
        Lines afterCounts;
    };
    // Each case starts from the same file names and changes only the flags its lambda sets.
    auto options = [](auto set) {
        ExpanderOptions o;
        o.TableFileName = "demo.tbl";
        o.ResultFileName = "demo.min";
        set(o);
        return o;
    };
    const Case cases[] = {
        {"pos",
         options([](ExpanderOptions& o) { o.OptionP = true; }),
         false,
         "-o esp_tbl.$$$ -pos exp_tbl.$$$",
         "",
         {"POS", ""},
         {}},
        {"off",
         options([](ExpanderOptions& o) { o.OptionO = true; }),
         false,
         "-o esp_tbl.$$$ -pos exp_tbl.$$$",
         "",
         {"OFF", ""},
         {}},
        {"pos and off",
         options([](ExpanderOptions& o) { o.OptionP = o.OptionO = true; }),
         false,
         "-o esp_tbl.$$$ exp_tbl.$$$",
         "",
         {"POS", "", "OFF", ""},
         {}},
        {"equations",
         options([](ExpanderOptions& o) { o.OptionE = true; }),
         false,
         "-o esp_tbl.$$$ exp_tbl.$$$",
         "-e ",
         {},
         {}},
        {"netlist, inverted, register output of a function table",
         options([](ExpanderOptions& o) { o.OptionF = o.OptionI = o.OptionR = true; }),
         false,
         "-o esp_tbl.$$$ exp_tbl.$$$",
         "-F ",
         {},
         {"INV"}},
        {"netlist of a machine with node extension",
         options([](ExpanderOptions& o) {
             // The node extension goes straight after -F with no space, giving -FX1.
             o.OptionF = o.OptionR = true;
             o.NodeExt = "X1";
         }),
         true,
         "-o esp_tbl.$$$ exp_tbl.$$$",
         "-FX1 JK 2",
         {},
         {"REG_OUT"}},
        {"schematic, inverted",
         options([](ExpanderOptions& o) { o.OptionD = o.OptionI = true; }),
         true,
         "-o esp_tbl.$$$ exp_tbl.$$$",
         "-F JK 2",
         {},
         {"INV"}},
        {"abel of a machine",
         options([](ExpanderOptions& o) { o.OptionA = true; }),
         true,
         "-o esp_tbl.$$$ exp_tbl.$$$",
         "-F JK 2",
         {},
         {}},
        {"inverted without netlist",
         options([](ExpanderOptions& o) { o.OptionI = true; }),
         false,
         "-o esp_tbl.$$$ exp_tbl.$$$",
         "",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines expected{c.minimizerArguments, "", "demo.min demo.tbl", c.optionLine};
        // The machine has no title, so its title line is empty and is followed by the usual blank.
        if (c.machine) {
            expected.insert(expected.end(),
                            {"", "", "INPUT Q1 Q0 I", "", "OUTPUT _J1 _K1 _J0 _K0 Z", ""});
        } else {
            expected.insert(expected.end(), {"DEMO", "", "INPUT A B C", "", "OUTPUT X Y", ""});
        }
        expected.insert(expected.end(), c.beforeNoErrors.begin(), c.beforeNoErrors.end());
        expected.push_back("NO_ERRORS");
        // The four counts follow the tables: 3 inputs and 2 outputs for the function table; 1 user
        // input, 1 user output, 2 state variables and 4 excitations for the machine.
        expected.push_back(c.machine ? "1 1 2 4" : "3 2 0 0");
        expected.insert(expected.end(), c.afterCounts.begin(), c.afterCounts.end());
        EXPECT_EQ(pipeline::ExpanderLogLines(c.options, c.machine ? jkMachine() : threeByTwo()),
                  expected);
    }
}

TEST(ExpanderCovers, LogOfAJkMachine) {
    ExpanderOptions o;
    o.TableFileName = "m.tbl";
    o.ResultFileName = "m.min";
    EXPECT_EQ(pipeline::ExpanderLogLines(o, jkMachine()),
              (Lines{"-o esp_tbl.$$$ exp_tbl.$$$", "", "m.min m.tbl", "", "", "", "INPUT Q1 Q0 I",
                     "", "OUTPUT _J1 _K1 _J0 _K0 Z", "", "NO_ERRORS", "1 1 2 4"}));
    // The expanded cover counts all five outputs, excitations and Z alike.
    EXPECT_EQ(pipeline::ExpandedTableLines(jkMachine())[0], ".i 3");
    EXPECT_EQ(pipeline::ExpandedTableLines(jkMachine())[1], ".o 5");
}

TEST(ExpanderCovers, EightNamesALine) {
    ExpanderTable t;
    t.UserInputCount = 9;
    for (int i = 1; i <= 9; ++i) {
        // InNames is filled from index 1, one name for each user input.
        t.InNames[i] = "I" + std::to_string(i);
    }
    t.Rows = {{"000000000", ""}};
    const Lines log = pipeline::ExpanderLogLines(ExpanderOptions{}, t);
    // Eight names fill a line, so the ninth starts a second INPUT line.
    EXPECT_EQ(log[6], "INPUT I1 I2 I3 I4 I5 I6 I7 I8");
    EXPECT_EQ(log[7], "INPUT I9");
    EXPECT_EQ(log[8], "");
    EXPECT_EQ(log[9], ""); // no OUTPUT line without outputs
    EXPECT_EQ(log[10], "NO_ERRORS");
}

TEST(ExpanderCovers, LongNamesStartANewLineInsteadOfBeingCut) {
    // Each name has length characters and ends in its own letter, so no two names are equal.
    auto names = [](int count, std::size_t length) {
        std::vector<std::string> list;
        for (int i = 1; i <= count; ++i) {
            list.push_back(std::string(length - 1, 'N') + static_cast<char>('A' + i - 1));
        }
        return list;
    };
    auto line = [](const std::vector<std::string>& all, std::size_t from, std::size_t to) {
        std::string text = "INPUT";
        for (std::size_t i = from; i < to; ++i) {
            text += " " + all[i];
        }
        return text;
    };
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::vector<std::size_t> breaks; // index of the first name of each line after the first
    };
    // A line may hold 255 characters, and each name takes one more for its space after INPUT. Nine
    // names of 35 give 5 + 6 × 36 = 221, and a seventh would reach 257, so the break is at 6. Five
    // names of 49 give exactly 255. Five of 50 would give 260, so only four fit. INPUT A B plus a
    // 246-character name would be 256, so that name starts the second line.
    const Case cases[] = {
        {"nine names of 35 characters", names(9, 35), {6}},
        {"five names filling the line exactly", names(5, 49), {}},
        {"five names one character too long", names(5, 50), {4}},
        {"names as long as a table line allows", names(3, 249), {1, 2}},
        {"a long name between short ones", {"A", "B", std::string(246, 'L'), "C"}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpanderTable t = expandertest::namedTable(c.names, {"Y"});
        t.Rows = {{std::string(c.names.size(), '0'), "1"}};
        const Lines log = pipeline::ExpanderLogLines(ExpanderOptions{}, t);
        Lines expected;
        std::size_t from = 0;
        for (std::size_t to : c.breaks) {
            expected.push_back(line(c.names, from, to));
            from = to;
        }
        expected.push_back(line(c.names, from, c.names.size()));
        expected.insert(expected.end(), {"", "OUTPUT Y"});
        // The lines before index 6 are the arguments, the names, the option line, the title and a
        // blank, so the INPUT lines start at 6.
        ASSERT_GE(log.size(), 6 + expected.size());
        EXPECT_EQ(Lines(log.begin() + 6, log.begin() + 6 + static_cast<long>(expected.size())),
                  expected);
        // No line of this log may pass 255 characters.
        for (const std::string& l : log) {
            EXPECT_LE(l.size(), 255u);
        }
    }
}

} // namespace
