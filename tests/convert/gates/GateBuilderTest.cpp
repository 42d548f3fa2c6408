/*
 * Tests the gate-network builder by turning a small Spec of input names, output names and
 * cube-style terms into a MinimizedResult and building it. The build runs in a fixed order:
 * polarity adjustment, network building, then conversion to inverting gates when no error was
 * flagged, all with console output captured. Each result is checked as flattened record strings,
 * as lines from a recording BuildReport, as captured console lines and as the error flag. Separate
 * cases cover term node names, output gate letters, the record limit and clashes between user and
 * generated names.
 */
#include "convert/gates/GateBuilder.h"

#include "host/IORedirect.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace gates;
using Lines = std::vector<std::string>;

// In each term, the input string holds one character per input ('1', '0' or '-'), and the output
// string holds one character per output, with '.' meaning that output does not use the term;
// flipFlops above zero makes the model a state machine.
struct Spec {
    std::vector<std::string> inputs, outputs;
    std::vector<std::pair<std::string, std::string>> terms;
    int flipFlops = 0;
    const char* flipFlopType = "";
};

// Names are stored 1-based because the count is pre-incremented before indexing: the first input
// lands in InputNames[1] and leaves InputCount at 1.
convert::MinimizedResult makeModel(const Spec& spec) {
    convert::MinimizedResult model;
    for (const std::string& name : spec.inputs) {
        model.InputNames[static_cast<std::size_t>(++model.InputCount)] = name;
    }
    for (const std::string& name : spec.outputs) {
        model.OutputNames[static_cast<std::size_t>(++model.OutputCount)] = name;
    }
    for (const auto& [in, out] : spec.terms) {
        model.TermInputs.push_back(in);
        model.TermOutputs.push_back(out);
        ++model.TermCount;
    }
    model.FlipFlopCount = spec.flipFlops;
    model.FlipFlopType = spec.flipFlopType;
    model.StateMachine = spec.flipFlops > 0;
    return model;
}

// Warnings get a "W " prefix so a test can tell them apart from inverter lines, which are recorded
// as "complement INV input", for example "N_A INV A".
class Recorder final : public BuildReport {
public:
    Lines lines;
    void Warning(const std::string& line) override { lines.push_back("W " + line); }
    void InputInverter(const std::string& complement, const std::string& input) override {
        lines.push_back(complement + " INV " + input);
    }
};

struct Built {
    GateNetwork network;
    Lines console;
    Lines report;
    bool error = false;
    convert::MinimizedResult model;
};

// An outputLimit of 0 makes output gates share the gate input limit; the inv, pos and off flags
// are copied into the model before building.
Built build(const Spec& spec, int limit, BuildVariant variant = BuildVariant::Netlist,
            bool inv = false, bool pos = false, bool off = false, int outputLimit = 0) {
    Built result;
    result.model = makeModel(spec);
    result.model.InvOption = inv;
    result.model.PosMode = pos;
    result.model.OffMode = off;
    GateLimits limits;
    limits.GateInputLimit = limit;
    limits.OutputGateLimit = outputLimit ? outputLimit : limit;
    host::VectorLines console;
    Recorder recorder;
    {
        host::OutputRedirect redirect(console);
        // Polarity is adjusted before the network is built, and the conversion to inverting gates
        // runs only when building left ConvertError unset; it gets no report object.
        AdjustTermPolarity(result.model, limits);
        BuildNetwork(variant, result.model, limits, result.network, recorder);
        if (!result.model.ConvertError) {
            ConvertToInvertingGates(variant, result.model, limits, result.network, nullptr);
        }
    }
    result.console = console.lines;
    result.report = recorder.lines;
    result.error = result.model.ConvertError;
    return result;
}

/// Each record as "name kind role: inputs".
Lines records(const GateNetwork& network) {
    Lines lines;
    for (int i = 1; i <= network.Count; ++i) {
        const GateRecord& r = network[i];
        std::string line =
            r.Name + " " + std::to_string(r.Kind) + " " + std::to_string(r.Role) + ":";
        for (int s = 1; s <= kMaxGateInputs && !r.Inputs[static_cast<std::size_t>(s)].empty();
             ++s) {
            line += " " + r.Inputs[static_cast<std::size_t>(s)];
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(BuildNetwork, SplitTermsAndOutputsInBothVariants) {
    struct Case {
        const char* name;
        Spec spec;
        int limit;
        BuildVariant variant;
        Lines expected;
    };
    // The term 110 has three literals, so under the limit 2 it becomes NET1A (A B) and NET1B
    // (N_C), which are joined by NET1.
    const Spec splitTerm{{"A", "B", "C"}, {"Z"}, {{"110", "1"}}};
    // Five terms under the limit 2 give first-level output gates Z%A, Z%B and Z%C, then Z%1 and
    // Z%2, and finally Z, so every gate has at most two inputs.
    const Spec fiveTerms{{"A", "B", "C"},
                         {"Z"},
                         {{"11-", "1"}, {"1-1", "1"}, {"-11", "1"}, {"00-", "1"}, {"0-0", "1"}}};
    // The schematic variant also records the inputs, their inverters and "****" port records, and
    // it lists the inputs of the upper output gates in reverse.
    const Case cases[] = {
        {"term of three literals under the limit 2",
         splitTerm,
         2,
         BuildVariant::Netlist,
         {"NET1A 2 8: A B", "NET1B 1 8: N_C", "NET1 2 9: NET1A NET1B", "Z 11 16: NET1"}},
        {"the same in the schematic",
         splitTerm,
         2,
         BuildVariant::Schematic,
         {"A 40 1:", "B 40 1:", "C 40 1:", "N_C 50 2: C", "NET1A 2 8: A B", "NET1B 70 8: N_C",
          "NET1 2 9: NET1A NET1B", "Z 11 16: NET1", "**** 41 17: Z"}},
        {"output of five terms under the limit 2",
         fiveTerms,
         2,
         BuildVariant::Netlist,
         {"NET1 2 10: A B", "NET2 2 10: A C", "NET3 2 10: B C", "NET4 2 10: N_A N_B",
          "NET5 2 10: N_A N_C", "Z%A 12 11: NET1 NET2", "Z%B 12 11: NET3 NET4",
          "Z%1 12 12: Z%A Z%B", "Z%C 11 11: NET5", "Z%2 11 12: Z%C", "Z 12 13: Z%1 Z%2"}},
        {"the same in the schematic, inputs of the upper output gates reversed",
         fiveTerms,
         2,
         BuildVariant::Schematic,
         {"A 40 1:", "N_A 50 2: A", "B 40 1:", "N_B 50 2: B", "C 40 1:", "N_C 50 2: C",
          "NET1 2 10: A B", "NET2 2 10: A C", "NET3 2 10: B C", "NET4 2 10: N_A N_B",
          "NET5 2 10: N_A N_C", "Z%A 12 11: NET1 NET2", "Z%B 12 11: NET3 NET4",
          "Z%1 12 12: Z%B Z%A", "Z%C 70 11: NET5", "Z%2 70 12: Z%C", "Z 12 13: Z%2 Z%1",
          "**** 41 17: Z"}},
        {"two JK flip-flops, each followed by its inverted output",
         {{"Q1", "Q0", "X"},
          {"_J1", "_K1", "_J0", "_K0", "Y"},
          {{"10-", "1...."}, {"-11", ".1.1."}, {"0-0", "..1.1"}},
          2,
          "JK"},
         4,
         BuildVariant::Netlist,
         {"Q1 54 3: _J1 _K1", "N_Q1 51 4: Q1", "Q0 54 3: _J0 _K0", "N_Q0 51 4: Q0",
          "NET1 2 10: Q1 N_Q0", "NET2 2 10: Q0 X", "NET3 2 10: N_Q1 N_X", "_J1 11 16: NET1",
          "_K1 11 16: NET2", "_J0 11 16: NET3", "_K0 11 16: NET2", "Y 11 16: NET3"}},
        {"one-literal terms and a term without literal go; constant outputs",
         {{"A", "B"}, {"P", "Q", "R"}, {{"-0", "1.."}, {"1-", "1.."}, {"--", ".1."}}},
         4,
         BuildVariant::Netlist,
         {"P 12 16: N_B A", "Q 71 16: VDD", "R 71 16: VSS"}},
        {"schematic keeps one-literal terms, drops the term without literal",
         {{"A", "B"}, {"P", "Q", "R"}, {{"-0", "1.."}, {"1-", "1.."}, {"--", ".1."}}},
         4,
         BuildVariant::Schematic,
         {"A 40 1:", "B 40 1:", "N_B 50 2: B", "NET1 70 10: N_B", "NET2 70 10: A",
          "P 12 16: NET2 NET1", "Q 61 16:", "R 60 16:", "**** 41 17: P", "**** 41 17: Q",
          "**** 41 17: R"}},
    };
    // Every case uses the default flags, so only the limit and the variant differ between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built built = build(c.spec, c.limit, c.variant);
        EXPECT_FALSE(built.error);
        EXPECT_EQ(records(built.network), c.expected);
    }
}

// The first term reads only Q1 and A, and the second has no literal at all. As a result, Q0, B and
// C go unused, and _D0 and K are fed only by the constant term.
TEST(BuildNetwork, RegionEndsAndWarnings) {
    const Spec spec{{"Q1", "Q0", "A", "B", "C"},
                    {"_D1", "_D0", "Z", "K"},
                    {{"1-0--", "1.1."}, {"-----", ".1.."}},
                    2,
                    "D"};
    Built netlist = build(spec, 4);
    EXPECT_EQ(netlist.report, (Lines{"W WARNING:  SIGNAL Q0 IS NEVER USED !!!!!", "N_A INV A",
                                     "W WARNING:  INPUT SIGNAL B IS NEVER USED !!!!!",
                                     "W WARNING:  INPUT SIGNAL C IS NEVER USED !!!!!",
                                     "W WARNING:  SIGNAL _D0 STUCK AT FIXED LEVEL !!!!!",
                                     "W WARNING:  SIGNAL K STUCK AT FIXED LEVEL !!!!!"}));
    // The report holds six lines but the console only five, because the inverter line goes to the
    // report alone.
    EXPECT_EQ(netlist.console.size(), 5u); // the warnings; the inverter line is the file's
    EXPECT_EQ(netlist.network.TermRegionEnd, 5);
    EXPECT_EQ(netlist.network.Count, 9);

    Built schematic = build(spec, 4, BuildVariant::Schematic);
    EXPECT_TRUE(schematic.report.empty() || schematic.report.front().starts_with("W "));
    EXPECT_EQ(schematic.network.InputRegionEnd, 4);      // A, N_A, B, C
    EXPECT_EQ(schematic.network.TermRegionEnd, 5);       // NET1 (the constant term has gone)
    EXPECT_EQ(schematic.network.OutputGateRegionEnd, 9); // four output gates
    EXPECT_EQ(schematic.network.OutputPortRegionEnd, 11);
    EXPECT_EQ(schematic.network.Count, 15); // and the flip-flops with their inverted outputs
    EXPECT_EQ(schematic.network[12].Name, "Q1");
}

// The prefix shortens as the number grows so that it fits: with extension "X", NETX is used up to
// 316 and NTX from 317. With "AB", the prefix is NETAB up to 31, NTAB from 32 to 316 and NAB from
// 317.
TEST(BuildNetwork, TermNodeNamesAndOutputLetters) {
    struct Case {
        int term;
        const char* extension;
        const char* name;
    };
    const Case cases[] = {{1, "", "NET1"},       {1100, "", "NET1100"},  {5, "X", "NETX5"},
                          {316, "X", "NETX316"}, {317, "X", "NTX317"},   {31, "AB", "NETAB31"},
                          {32, "AB", "NTAB32"},  {316, "AB", "NTAB316"}, {317, "AB", "NAB317"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TermNodeName(c.term, c.extension), c.name);
    }
    // Output gate letters count like spreadsheet columns: 27 gives AA, and 64 gives BL because 64
    // = 2 * 26 + 12.
    EXPECT_EQ(OutputGateLetters(1), "A");
    EXPECT_EQ(OutputGateLetters(26), "Z");
    EXPECT_EQ(OutputGateLetters(27), "AA");
    EXPECT_EQ(OutputGateLetters(52), "AZ");
    EXPECT_EQ(OutputGateLetters(53), "BA");
    EXPECT_EQ(OutputGateLetters(64), "BL");
}

/// A function of one output fed by `terms` two-literal terms over enough inputs.
Spec wideOutput(int terms) {
    Spec spec;
    spec.outputs = {"Z"};
    const int inputs = 40;
    for (int i = 1; i <= inputs; ++i) {
        spec.inputs.push_back("I" + std::to_string(i));
    }
    for (int t = 0; t < terms; ++t) {
        std::string in(static_cast<std::size_t>(inputs), '-');
        in[static_cast<std::size_t>(t % inputs)] = '1';
        in[static_cast<std::size_t>((t / inputs + t % inputs + 1) % inputs)] = '0';
        spec.terms.push_back({in, "1"});
    }
    return spec;
}

// 216 terms divided by a limit of 8 gives 27 first-level gates.
TEST(BuildNetwork, ThreeLevelOutputNamesStayLetters) {
    // 216 terms under the limit 8: 27 first-level gates, one past 'Z'.
    const Built built = build(wideOutput(216), 8);
    ASSERT_FALSE(built.error) << testing::PrintToString(built.console);
    std::set<std::string> names;
    for (int i = 1; i <= built.network.Count; ++i) {
        const std::string& name = built.network[i].Name;
        // A name inserted twice means two records share one net.
        EXPECT_TRUE(names.insert(name).second) << name;
        for (char c : name) {
            // The cast to unsigned char keeps std::isalnum defined for every char value.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '%' || c == '_')
                << name;
        }
    }
    EXPECT_EQ(names.count("Z%Z"), 1u);
    EXPECT_EQ(names.count("Z%AA"), 1u);
    // An empty Name from FindNetNameClash means no user or generated name is shared.
    EXPECT_EQ(FindNetNameClash(BuildVariant::Netlist, built.model, built.network).Name, "");
}

// Setting every output string to "." leaves one record per term and one for Z. With 1019 terms, Z
// fits as record 1020. With 1020 terms, the terms fill the table, Z is refused and the fatal line
// is printed, so Count is 1020 both times.
TEST(BuildNetwork, TableFullAtThe1100RecordLimit) {
    // 40 inputs keep 80 records in reserve: 1020 records fit, the 1021st does not.
    struct Case {
        int terms;
        bool full;
    };
    for (const Case& c : {Case{1019, false}, Case{1020, true}}) {
        SCOPED_TRACE(c.terms);
        Spec spec = wideOutput(c.terms);
        for (auto& term : spec.terms) {
            term.second = "."; // no output uses the terms: one record each, one for Z
        }
        const Built built = build(spec, 8);
        EXPECT_EQ(built.error, c.full);
        EXPECT_EQ(built.network.Count, 1020); // the terms, and Z when it fits
        EXPECT_EQ(built.console.back() == "FATAL:  MINIMIZED TABLE TOO LONG TO BE CONVERTED",
                  c.full);
    }
}

TEST(ConvertToInvertingGates, RetypesAndInsertsOutputInverters) {
    // Limit 4, output-gate limit 2. Z1 has five terms (two levels, so OutputLevels 2), Z2 three
    // (more than 2: NOR with an inverter behind it), Z3 one.
    const Spec spec{
        {"A", "B", "C"},
        {"Z1", "Z2", "Z3"},
        {{"11-", "11."}, {"1-1", "11."}, {"-11", "11."}, {"00-", "1.."}, {"0-0", "1.1"}}};
    const Built built = build(spec, 4, BuildVariant::Netlist, true, false, false, 2);
    ASSERT_FALSE(built.error);
    EXPECT_EQ(records(built.network),
              (Lines{"NET1 32 10: N_A N_B", "NET2 32 10: N_A N_C", "NET3 32 10: N_B N_C",
                     "NET4 32 10: A B", "NET5 32 10: A C", "Z1%1 33 14: NET1 NET2 NET3",
                     "Z1%2 32 14: NET4 NET5", "Z1 22 15: Z1%1 Z1%2", "Z2%I 33 14: NET1 NET2 NET3",
                     "Z2 50 15: Z2%I", "Z3 11 16: NET5"}));
}

TEST(ConvertToInvertingGates, ATableFullWhenInsertingStops) {
    // Only the output name Z and the input names I1 and I2 are kept from wideOutput; the terms are
    // replaced.
    Spec spec = wideOutput(3);
    spec.inputs.resize(2);
    spec.terms = {{"11", "1"}, {"10", "1"}, {"01", "1"}};
    convert::MinimizedResult model = makeModel(spec);
    model.InvOption = true;
    GateLimits limits;
    limits.GateInputLimit = 4;
    limits.OutputGateLimit = 2;
    // OutputLevels is set by hand because BuildNetwork, which would derive it, is not run here.
    limits.OutputLevels = 2;
    GateNetwork network;
    // The table is already at kMaxGates, with an output gate as the last record. The conversion
    // must add nothing, so ConvertError is set, the fatal line is printed once and Count stays
    // unchanged.
    network.Count = kMaxGates;
    GateRecord& gate = network[kMaxGates];
    gate.Kind = 13;
    gate.Role = kRoleOutputSingle;
    gate.Name = "Z";
    host::VectorLines console;
    {
        host::OutputRedirect redirect(console);
        ConvertToInvertingGates(BuildVariant::Netlist, model, limits, network, nullptr);
    }
    EXPECT_TRUE(model.ConvertError);
    EXPECT_EQ(console.lines, Lines{"FATAL:  MINIMIZED TABLE TOO LONG TO BE CONVERTED"});
    EXPECT_EQ(network.Count, kMaxGates);
}

TEST(CheckNetNames, UserNamesThatDenoteTwoNetsStopTheBuild) {
    struct Case {
        const char* name;
        Spec spec;
        const char* clash;
    };
    // A clash arises when a user name equals a generated name, such as a term node, an N_
    // complement or an output gate like Z%1, or equals VDD or VSS. This holds even when the
    // generated node is later removed or the input is unused. A and _A both used complemented
    // would both need N_A.
    const Case cases[] = {
        {"input named like a term node",
         {{"NET2", "B"}, {"Z"}, {{"11", "1"}, {"01", "1"}}},
         "NET2"},
        {"input named like a node that the clean-up removes",
         {{"NET2", "B"}, {"Z"}, {{"1-", "1"}, {"-1", "1"}}},
         "NET2"},
        {"output named like an input", {{"A", "B"}, {"A"}, {{"11", "1"}}}, "A"},
        {"input named VDD", {{"VDD", "B"}, {"Z"}, {{"11", "1"}}}, "VDD"},
        {"unused input named VSS", {{"VSS", "B"}, {"Z"}, {{"-1", "1"}}}, "VSS"},
        {"A and _A both complemented", {{"A", "_A"}, {"Z"}, {{"00", "1"}}}, "N_A"},
        {"input named like another input's complement",
         {{"A", "N_A"}, {"Z"}, {{"01", "1"}}},
         "N_A"},
        {"output named like a gate of another output",
         {{"A", "B", "C"}, {"Z", "Z%1"}, {{"11-", "1."}, {"1-1", "1."}, {"-11", "11"}}},
         "Z%1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built built = build(c.spec, 2);
        EXPECT_TRUE(built.error);
        ASSERT_FALSE(built.console.empty());
        EXPECT_EQ(built.console.back(),
                  std::string("ERROR: SIGNAL NAME ") + c.clash +
                      " IS GIVEN TO MORE THAN ONE NET (CLASH WITH A SIGNAL, GENERATED, VDD OR "
                      "VSS NAME)");
    }
    // Only one of A and _A used complemented: one net N_A, no clash.
    EXPECT_FALSE(build({{"A", "_A"}, {"Z"}, {{"01", "1"}}}, 2).error);
}

} // namespace
