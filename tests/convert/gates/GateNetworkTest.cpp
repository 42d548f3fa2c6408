/*
 * Tests the helpers that build a gate network from a minimized result. It covers the name and kind
 * tables, splitting a wide gate into at most three levels under a gate input limit, and term
 * polarity under the INV option. It also covers record shifting in GateNetwork and the check that
 * flip-flop counts fit. Console output is captured through host::OutputRedirect and compared line
 * for line.
 */
#include "convert/gates/GateNetwork.h"

#include "host/IORedirect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gates;

// ComplementName puts N_ in front, replacing a leading underscore rather than adding to it: A
// gives N_A, _D0 gives N_D0, and the empty name gives N_. The result is capped at 255 characters,
// so a 255-character name stays 255 long.
TEST(GateNames, DecimalAndComplementNames) {
    EXPECT_EQ(IntToDecStr(0), "0");
    EXPECT_EQ(IntToDecStr(1100), "1100");
    struct Case {
        const char* name;
        const char* complement;
    };
    const Case cases[] = {{"A", "N_A"}, {"_D0", "N_D0"}, {"N_A", "N_N_A"}, {"_", "N_"}, {"", "N_"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComplementName(c.name), c.complement);
    }
    EXPECT_EQ(ComplementName(std::string(255, 'X')).size(), 255u);
}

// In every row the fan-in is the kind's last decimal digit, with 0 read as 1. The tens digit picks
// the family: AND, OR, NAND, NOR, ports, flip-flops, supplies, then DUMMY and BUF. One-input
// members of AND and OR are BUF, and those of NAND and NOR are INV. Fan-in 9 and kinds 45 and 72
// have empty names. Kind 51 is typed INV but named IFF.
TEST(GateKinds, FanInAndTypeNames) {
    struct Case {
        int kind;
        int fanIn;
        const char* type;
        const char* component;
    };
    const Case cases[] = {
        {0, 1, "BUF", "BUF"},  {1, 1, "BUF", "BUF"},     {2, 2, "AND", "AND2"},
        {8, 8, "AND", "AND8"}, {9, 9, "", ""},           {10, 1, "BUF", "BUF"},
        {11, 1, "BUF", "BUF"}, {13, 3, "OR", "OR3"},     {20, 1, "INV", "INV"},
        {21, 1, "INV", "INV"}, {28, 8, "NAND", "NAND8"}, {30, 1, "INV", "INV"},
        {31, 1, "INV", "INV"}, {36, 6, "NOR", "NOR6"},   {39, 9, "", ""},
        {40, 1, "", "PORTIN"}, {41, 1, "", "PORTOUT"},   {45, 5, "", ""},
        {50, 1, "INV", "INV"}, {51, 1, "INV", "IFF"},    {52, 2, "DFF", "DFF"},
        {53, 3, "TFF", "TFF"}, {54, 4, "JKFF", "JKFF"},  {55, 5, "SRFF", "SRFF"},
        {60, 1, "", "VSS"},    {61, 1, "", "VDD"},       {70, 1, "DUMMY", "DUMMY"},
        {71, 1, "BUF", "BUF"}, {72, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto kind = static_cast<GateKind>(c.kind);
        EXPECT_EQ(GateFanIn(kind), c.fanIn);
        EXPECT_EQ(GateTypeName(kind), c.type);
        EXPECT_EQ(ComponentTypeName(kind), c.component);
    }
}

// lines is declared before redirect, so it is built first and destroyed last, outliving the
// redirect that writes into it.
struct Console {
    host::VectorLines lines;
    host::OutputRedirect redirect{lines};
};

// GateLevelCount gives 0 for no inputs, 1 up to g, 2 up to g squared and 3 up to g cubed. For g =
// 4 those bounds are 4, 16 and 64. One past g cubed, such as 65, still returns 3 but sets error
// and prints one message. The error flag is checked false before that last call.
TEST(SplitGateLevels, LevelBoundariesOfEachLimit) {
    struct Case {
        int g;
        int lastOneLevel, lastTwoLevels, lastThreeLevels;
    };
    const Case cases[] = {{2, 2, 4, 8},    {3, 3, 9, 27},   {4, 4, 16, 64},
                          {5, 5, 25, 125}, {6, 6, 36, 216}, {8, 8, 64, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        Console console;
        bool error = false;
        EXPECT_EQ(GateLevelCount(0, c.g, error), 0);
        EXPECT_EQ(GateLevelCount(1, c.g, error), 1);
        EXPECT_EQ(GateLevelCount(c.lastOneLevel, c.g, error), 1);
        EXPECT_EQ(GateLevelCount(c.lastOneLevel + 1, c.g, error), 2);
        EXPECT_EQ(GateLevelCount(c.lastTwoLevels, c.g, error), 2);
        EXPECT_EQ(GateLevelCount(c.lastTwoLevels + 1, c.g, error), 3);
        EXPECT_EQ(GateLevelCount(c.lastThreeLevels, c.g, error), 3);
        EXPECT_FALSE(error);
        EXPECT_TRUE(console.lines.lines.empty());
        EXPECT_EQ(GateLevelCount(c.lastThreeLevels + 1, c.g, error), 3);
        EXPECT_TRUE(error);
        EXPECT_EQ(console.lines.lines,
                  std::vector<std::string>{"ERROR: " + std::to_string(c.lastThreeLevels + 1) +
                                           " INPUTS NOT REALIZABLE WITH TRIPLE FACTORED " +
                                           std::to_string(c.g) + "-INPUT GATES"});
    }
}

// In every row P1 is k/g rounded up. P2 is P1/g rounded up when k exceeds g, else 0, and
// ThreeLevel is set when P1 exceeds g. For 10 under 3, P1 = 4, which exceeds 3, so P2 = 2 and
// three levels are needed. 28 under 3 exceeds 27, and 9 under 2 exceeds 8, so both set error with
// one message yet still return counts.
TEST(SplitGateLevels, GateCounts) {
    struct Case {
        int k, g, p1, p2;
        bool three, error;
    };
    const Case cases[] = {
        {0, 2, 0, 0, false, false}, {1, 2, 1, 0, false, false},  {7, 3, 3, 1, false, false},
        {10, 3, 4, 2, true, false}, {28, 3, 10, 4, true, true},  {9, 2, 5, 3, true, true},
        {5, 2, 3, 2, true, false},  {16, 4, 4, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.k) + " under " + std::to_string(c.g));
        Console console;
        bool error = false;
        const LevelSplit split = SplitGateLevels(c.k, c.g, error);
        EXPECT_EQ(split.P1, c.p1);
        EXPECT_EQ(split.P2, c.p2);
        EXPECT_EQ(split.ThreeLevel, c.three);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(console.lines.lines.size(), c.error ? 1u : 0u);
    }
}

// Builds an INV model from parallel term strings. InputCount and OutputCount come from the first
// term's lengths, so both vectors must be non-empty and of equal length.
convert::MinimizedResult polarityModel(std::vector<std::string> inputs,
                                       std::vector<std::string> outputs) {
    convert::MinimizedResult model;
    model.InputCount = static_cast<int>(inputs[0].size());
    model.OutputCount = static_cast<int>(outputs[0].size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        model.TermInputs.push_back(inputs[i]);
        model.TermOutputs.push_back(outputs[i]);
        ++model.TermCount;
    }
    model.InvOption = true;
    return model;
}

// In these rows a term's literals flip ('0' and '1' swap, '-' stays) when the term's own levels
// plus OutputLevels are odd. Under limit 4 a term counts 0 levels for one literal, 1 for two to
// four, and 2 for five; the off cover reverses the choice. So with two output levels 01-- becomes
// 10-- while 1--- stays. Without INV, OutputLevels is 0 and nothing changes.
TEST(AdjustTermPolarity, ComplementsTheLiteralsOfInvertedLevels) {
    struct Case {
        const char* name;
        bool inv, off;
        int g;
        std::vector<std::string> inputs, outputs;
        int outputLevels;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // One output of five terms under the limit 4: two output levels.
        {"two output levels",
         true,
         false,
         4,
         {"1---", "01--", "-10-", "0-1-", "----"},
         {"1", "1", "1", "1", "1"},
         2,
         {"1---", "10--", "-01-", "1-0-", "----"}},
        {"two output levels, off cover",
         true,
         true,
         4,
         {"1---", "01--", "----", "--1-", "---0"},
         {"1", "1", "1", "1", "1"},
         2,
         {"0---", "01--", "----", "--0-", "---1"}},
        {"one output level", true, false, 4, {"1---", "0110"}, {"1", "1"}, 1, {"0---", "0110"}},
        // Five literals under the limit 4 make a two-level term.
        {"two-level term under one output level", true, false, 4, {"01101"}, {"1"}, 1, {"10010"}},
        {"no INV option", false, false, 4, {"1---", "01--"}, {"1", "1"}, 0, {"1---", "01--"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        convert::MinimizedResult model = polarityModel(c.inputs, c.outputs);
        model.InvOption = c.inv;
        model.OffMode = c.off;
        GateLimits limits;
        limits.GateInputLimit = c.g;
        AdjustTermPolarity(model, limits);
        EXPECT_EQ(limits.OutputLevels, c.outputLevels);
        // Terms are read back from index 1 on.
        for (std::size_t t = 0; t < c.expected.size(); ++t) {
            EXPECT_EQ(model.TermInputs[t + 1], c.expected[t]) << "term " << t + 1;
        }
        EXPECT_FALSE(model.ConvertError);
    }
}

// Records are 1-based and fixed in number. OpenAt(2) moves records 2 and up one place and returns
// the slot at 2. Remove(1) moves later records down, leaving the freed last slot with an empty
// name. Records keeps kMaxGates + 1 entries throughout.
TEST(GateNetwork, RemoveAndOpenMoveTheLaterRecords) {
    GateNetwork network;
    for (int i = 1; i <= 3; ++i) {
        network[i].Name = "G" + std::to_string(i);
    }
    network.Count = 3;
    network.OpenAt(2).Name = "NEW";
    EXPECT_EQ(network[1].Name, "G1");
    EXPECT_EQ(network[2].Name, "NEW");
    EXPECT_EQ(network[3].Name, "G2");
    EXPECT_EQ(network[4].Name, "G3");
    network.Remove(1);
    EXPECT_EQ(network[1].Name, "NEW");
    EXPECT_EQ(network[3].Name, "G3");
    EXPECT_EQ(network[4].Name, "");
    EXPECT_EQ(network.Records.size(), static_cast<std::size_t>(kMaxGates + 1));

    // BumpElementCounts raises Count and both output region ends by one but leaves TermRegionEnd.
    // IncGateCount raises Count by one.
    network.Count = 4;
    network.OutputGateRegionEnd = 4;
    network.OutputPortRegionEnd = 4;
    network.TermRegionEnd = 2;
    BumpElementCounts(network);
    EXPECT_EQ(network.Count, 5);
    EXPECT_EQ(network.OutputGateRegionEnd, 5);
    EXPECT_EQ(network.OutputPortRegionEnd, 5);
    EXPECT_EQ(network.TermRegionEnd, 2);
    IncGateCount(network);
    EXPECT_EQ(network.Count, 6);
}

// Three D flip-flops fit three inputs and outputs, but four do not even with five outputs. Two JK
// flip-flops fit four outputs but not three. One SR flip-flop with one input and output is
// refused, as is a negative count. An empty type with count 0 fits.
TEST(FlipFlopCountFits, RefusesCountsBeyondTheNameTables) {
    struct Case {
        const char* type;
        int flipFlops, inputs, outputs;
        bool fits;
    };
    const Case cases[] = {
        {"D", 2, 3, 3, true},   {"D", 3, 3, 3, true},   {"D", 4, 3, 5, false},
        {"JK", 2, 3, 4, true},  {"JK", 2, 3, 3, false}, {"SR", 1, 1, 1, false},
        {"T", -1, 3, 3, false}, {"", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + std::to_string(c.flipFlops));
        convert::MinimizedResult model;
        model.FlipFlopType = c.type;
        model.FlipFlopCount = c.flipFlops;
        model.InputCount = c.inputs;
        model.OutputCount = c.outputs;
        EXPECT_EQ(FlipFlopCountFits(model), c.fits);
    }
}

} // namespace
