/*
 * Builds the gate network for the netlist and schematic converters from a minimised result, and
 * can later rewrite it into inverting gates. Builder::build runs the steps in a fixed order:
 * warnings for unused state variables, then inputs, then flip-flops (netlist only, before the
 * terms), one gate group per term, and one per output. For the schematic, output ports and the
 * flip-flops follow the outputs. It then checks net names, removes gates without logic of their
 * own, and marks outputs stuck at a constant. Every record except the schematic's input ports and
 * inverters is preceded by a room() check that keeps a reserve of 2 × InputCount slots. The region
 * end indices in the network record where each group of records stops, and removals keep them in
 * step.
 */
#include "convert/gates/GateBuilder.h"

#include "convert/ResultStatistics.h"
#include "host/ShortText.h"
#include "host/TextFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace gates {
namespace {

using convert::MinimizedResult;

/// One build: the variant, the model, the limits, the network and what the build keeps.
struct Builder {
    BuildVariant variant;
    MinimizedResult& model;
    const GateLimits& limits;
    GateNetwork& network;
    BuildReport& report;
    // Number of outputs that feed flip-flops, set at the start of build; outputPorts gives ports
    // only to the outputs after them.
    int excitationCount = 0;
    std::vector<int> termTopGate; ///< per term, the record that carries its value

    bool schematic() const { return variant == BuildVariant::Schematic; }

    // Each warning goes both to the console and into the report.
    void warn(const std::string& line) {
        host::consoleLine(line);
        report.Warning(line);
    }

    /// The room check before every record: the records still to come need a reserve.
    bool room() {
        // The record about to be added plus 2 × InputCount spare slots must fit within kMaxGates.
        // On failure the model's error flag is set and every caller stops building.
        if (network.Count + 1 + 2 * model.InputCount > kMaxGates) {
            convert::ReportTableTooLong(model);
            return false;
        }
        return true;
    }

    GateRecord& add(GateKind kind, GateRole role, const std::string& name) {
        // Count is raised before indexing, so records are numbered from 1. The slot is reset to a
        // default record so that no field from an earlier use of it survives.
        GateRecord& record = network[++network.Count];
        record = GateRecord{};
        record.Kind = kind;
        record.Role = role;
        record.Name = host::cutShort(name);
        return record;
    }

    /// The kind of a gate of a family with fan-in f. A top gate of an impossible split keeps 8
    /// inputs, so its fan-in digit never runs into the next family.
    static GateKind gateKind(GateFamily family, int fanIn) {
        return LogicGateKind(family, std::min(fanIn, kMaxGateInputs));
    }

    /// A first- or second-level gate: the schematic draws one with a single input as a plain
    /// connection, except under the INV option, whose pass must turn it into an inverter as it
    /// does in the netlist: the literals have been complemented for that.
    GateKind lowerKind(GateFamily family, int fanIn) const {
        // For example, a fan-in of 1 gives kKindDummy in the schematic without INV, and gives
        // gateKind(family, 1) in the netlist.
        return schematic() && fanIn == 1 && !model.InvOption ? kKindDummy
                                                             : gateKind(family, fanIn);
    }

    static void setInputs(GateRecord& record, const std::vector<std::string>& signals,
                          std::size_t from, int count) {
        // Input slots are numbered from 1; signals beyond kMaxGateInputs are not stored.
        for (int j = 0; j < count && j < kMaxGateInputs; ++j) {
            record.Inputs[static_cast<std::size_t>(j + 1)] = signals[from + j];
        }
    }

    // True when any term has `value` in input column `column`; '0' means the complemented signal
    // is needed.
    bool usedAs(int column, char value) const {
        for (int t = 1; t <= model.TermCount; ++t) {
            if (convert::TermInputAt(model, t, column) == value) {
                return true;
            }
        }
        return false;
    }

    void stateVariableWarnings() {
        for (int k = 1; k <= model.FlipFlopCount; ++k) {
            // A state variable that no term reads only gets a warning; its flip-flop is still
            // built.
            if (!usedAs(k, '0') && !usedAs(k, '1')) {
                warn("WARNING:  SIGNAL " + model.InputNames[k] + " IS NEVER USED !!!!!");
            }
        }
    }

    void inputWarning(int i) {
        if (!usedAs(i, '0') && !usedAs(i, '1')) {
            warn("WARNING:  INPUT SIGNAL " + model.InputNames[i] + " IS NEVER USED !!!!!");
        }
    }

    void netlistInputs() {
        // Columns 1..FlipFlopCount are the fed-back state variables, so primary inputs start after
        // them.
        for (int i = model.FlipFlopCount + 1; i <= model.InputCount; ++i) {
            if (usedAs(i, '0')) {
                // An inverter is reported only for an input that some term uses as '0'.
                report.InputInverter(ComplementName(model.InputNames[i]), model.InputNames[i]);
            }
            inputWarning(i);
        }
    }

    /// Input ports and inverters come first and are not room-checked: they are the reserve.
    void schematicInputs() {
        for (int i = model.FlipFlopCount + 1; i <= model.InputCount; ++i) {
            add(kKindInputPort, kRoleInputPort, model.InputNames[i]);
            if (usedAs(i, '0')) {
                add(kKindInverter, kRoleInputInverter, ComplementName(model.InputNames[i]))
                    .Inputs[1] = model.InputNames[i];
            }
            inputWarning(i);
        }
        // Records up to this index are the unchecked reserve region.
        network.InputRegionEnd = network.Count;
    }

    bool flipFlops() {
        static const std::map<std::string, GateKind> kinds = {{"D", kKindDFlipFlop},
                                                         {"T", kKindTFlipFlop},
                                                         {"JK", kKindJKFlipFlop},
                                                         {"SR", kKindSRFlipFlop}};
        // A flip-flop type not in the table, or an empty one, falls back to D.
        const auto found = kinds.find(model.FlipFlopType);
        const GateKind kind = found == kinds.end() ? kKindDFlipFlop : found->second;
        const bool twoInputs = kind == kKindJKFlipFlop || kind == kKindSRFlipFlop;
        int j = 0;
        for (int k = 1; k <= model.FlipFlopCount; ++k) {
            if (!room()) {
                return false;
            }
            GateRecord& flipFlop = add(kind, kRoleFlipFlop, model.InputNames[k]);
            // Excitation outputs are consumed in order. With JK and two flip-flops, flip-flop 1
            // reads outputs 1 and 2 and flip-flop 2 reads outputs 3 and 4; with D, flip-flop k
            // reads output k.
            flipFlop.Inputs[1] = model.OutputNames[++j];
            if (twoInputs) {
                flipFlop.Inputs[2] = model.OutputNames[++j];
            }
            if (!room()) {
                return false;
            }
            // The complemented-output record gives terms that use a state variable as '0' a driver
            // under its ComplementName.
            add(kKindInvertedFlipFlop, kRoleInvertedOutput, ComplementName(model.InputNames[k]))
                .Inputs[1] = model.InputNames[k];
        }
        return true;
    }

    std::vector<std::string> literals(int term) const {
        std::vector<std::string> signals;
        // Literals follow column order; '-' and any other character add no signal.
        for (int c = 1; c <= model.InputCount; ++c) {
            const char ch = convert::TermInputAt(model, term, c);
            if (ch == '1') {
                signals.push_back(model.InputNames[c]);
            } else if (ch == '0') {
                signals.push_back(ComplementName(model.InputNames[c]));
            }
        }
        return signals;
    }

    /// Fan-in of the q-th of n gates sharing u inputs: the first u mod n get one more.
    static int share(int u, int n, int q) { return u / n + (q <= u % n ? 1 : 0); }

    /// How the levels of one function are made: a product term, or an output that combines
    /// terms. Both split their signals the same way and differ in these points only.
    struct LevelPlan {
        // The roles given to the records at each position, for the single-gate, two-level and
        // three-level forms.
        GateRole single, twoFirst, twoTop, threeFirst, threeSecond, threeTop;
        GateFamily lower; ///< first and second level
        GateFamily top;   ///< the top or only gate
        bool oneInputDummy; ///< a one-input single gate is a pass-through
        std::string constant; ///< the input of a function without signals
        std::string name;     ///< the net the function drives
        /// The gate of group p: a two-level function's first-level gate p, a three-level one's
        /// second-level gate p.
        std::function<std::string(int p)> group;
        /// First-level gate m of group p of a three-level function, the q-th of the function.
        std::function<std::string(int p, int m, int q)> member;
    };

    /// The schematic lists the inputs of these output gates last first.
    void setLevelInputs(GateRecord& record, std::vector<std::string> signals) {
        // The reversal works on the by-value copy, so the caller's list keeps its order.
        const GateRole r = record.Role;
        if (schematic() && (r == kRoleOutput3Second || r == kRoleOutput3Top ||
                            r == kRoleOutput2Top || r == kRoleOutputSingle)) {
            std::reverse(signals.begin(), signals.end());
        }
        setInputs(record, signals, 0, static_cast<int>(signals.size()));
    }

    /// The gates of one function of the signals under the split, the caller having checked the
    /// room for the first. False when the table is full.
    bool levelGates(const std::vector<std::string>& signals, const LevelSplit& split,
                    const LevelPlan& plan) {
        const int u = static_cast<int>(signals.size());
        // A function without signals gets one top-family gate of fan-in 0 fed by the plan's
        // constant: VDD for a term, VSS for an output.
        if (u == 0) {
            add(gateKind(plan.top, 0), plan.single, plan.name).Inputs[1] = plan.constant;
        } else if (split.P2 == 0) {
            const GateKind kind =
                plan.oneInputDummy && u == 1 ? kKindDummy : gateKind(plan.top, u);
            setLevelInputs(add(kind, plan.single, plan.name), signals);
        } else if (!split.ThreeLevel) {
            std::vector<std::string> firstLevel;
            std::size_t next = 0;
            // The first-level gates take consecutive runs of the signals, starting at `next`. Room
            // is checked before each gate but the first, which the caller has already checked.
            for (int p = 1; p <= split.P1; ++p) {
                const int fanIn = share(u, split.P1, p);
                if (p > 1 && !room()) {
                    return false;
                }
                const std::string name = plan.group(p);
                setInputs(add(lowerKind(plan.lower, fanIn), plan.twoFirst, name), signals, next,
                          fanIn);
                next += static_cast<std::size_t>(fanIn);
                firstLevel.push_back(name);
            }
            if (!room()) {
                return false;
            }
            // The top gate's fan-in is the number of first-level gates.
            setLevelInputs(add(gateKind(plan.top, split.P1), plan.twoTop, plan.name), firstLevel);
        } else {
            std::vector<std::string> secondLevel;
            std::size_t next = 0;
            int q = 0;
            // Three-level form: P1 first-level gates are spread over P2 groups, and q counts
            // first-level gates across the whole function so that signal shares are the same as in
            // the two-level case. With P1 = 5 and P2 = 2, group 1 holds q = 1..3 and group 2 holds
            // q = 4..5.
            for (int p = 1; p <= split.P2; ++p) {
                const int groupSize = share(split.P1, split.P2, p);
                std::vector<std::string> firstLevel;
                for (int m = 1; m <= groupSize; ++m) {
                    const int fanIn = share(u, split.P1, ++q);
                    if (q > 1 && !room()) {
                        return false;
                    }
                    const std::string name = plan.member(p, m, q);
                    setInputs(add(lowerKind(plan.lower, fanIn), plan.threeFirst, name), signals,
                              next, fanIn);
                    next += static_cast<std::size_t>(fanIn);
                    firstLevel.push_back(name);
                }
                if (!room()) {
                    return false;
                }
                const std::string name = plan.group(p);
                setLevelInputs(add(lowerKind(plan.lower, groupSize), plan.threeSecond, name),
                               firstLevel);
                secondLevel.push_back(name);
            }
            if (!room()) {
                return false;
            }
            setLevelInputs(add(gateKind(plan.top, split.P2), plan.threeTop, plan.name),
                           secondLevel);
        }
        return true;
    }

    bool termGates() {
        // Terms are AND gates in sum-of-products mode and OR gates under PosMode.
        const GateFamily family = model.PosMode ? GateFamily::Or : GateFamily::And;
        // Filled per term so that outputGates can name the record driving each term.
        termTopGate.assign(static_cast<std::size_t>(model.TermCount) + 1, 0);
        for (int s = 1; s <= model.TermCount; ++s) {
            const std::vector<std::string> signals = literals(s);
            const int u = static_cast<int>(signals.size());
            const LevelSplit split = SplitGateLevels(u, limits.GateInputLimit, model.ConvertError);
            const std::string node = TermNodeName(s, model.NodeExtension);
            if (!room()) {
                return false;
            }
            const LevelPlan plan{
                kRoleTermSingle, kRoleTerm2First, kRoleTerm2Top, kRoleTerm3First,
                kRoleTerm3Second, kRoleTerm3Top, family, family, true, std::string(kVdd), node,
                [&node](int p) { return node + static_cast<char>(64 + p); },
                [&node](int p, int m, int) {
                    return node + static_cast<char>(64 + p) + static_cast<char>(48 + m);
                }};
            if (!levelGates(signals, split, plan)) {
                return false;
            }
            // The last record added is the function's top or only gate, the one that carries the
            // term's value.
            termTopGate[static_cast<std::size_t>(s)] = network.Count;
        }
        network.TermRegionEnd = network.Count;
        return true;
    }

    bool outputGates() {
        const GateFamily lower = model.PosMode ? GateFamily::And : GateFamily::Or;
        // Output gates use the opposite family to the terms. Under OffMode the top gate takes the
        // inverting form, NAND or NOR.
        const GateFamily top = model.PosMode ? (model.OffMode ? GateFamily::Nand : GateFamily::And)
                                             : (model.OffMode ? GateFamily::Nor : GateFamily::Or);
        for (int o = 1; o <= model.OutputCount; ++o) {
            if (!room()) {
                return false;
            }
            std::vector<std::string> signals;
            for (int t = 1; t <= model.TermCount; ++t) {
                // An output combines the top gates of every term whose output column is not '.'.
                if (convert::TermOutputAt(model, t, o) != '.') {
                    signals.push_back(network[termTopGate[static_cast<std::size_t>(t)]].Name);
                }
            }
            const int u = static_cast<int>(signals.size());
            const LevelSplit split = SplitGateLevels(u, limits.GateInputLimit, model.ConvertError);
            const std::string& name = model.OutputNames[o];
            const LevelPlan plan{
                kRoleOutputSingle, kRoleOutput2First, kRoleOutput2Top, kRoleOutput3First,
                kRoleOutput3Second, kRoleOutput3Top, lower, top, false, std::string(kVss), name,
                [&name](int p) { return name + "%" + static_cast<char>(48 + p); },
                [&name](int, int, int q) { return name + "%" + OutputGateLetters(q); }};
            if (!levelGates(signals, split, plan)) {
                return false;
            }
        }
        network.OutputGateRegionEnd = network.Count;
        return true;
    }

    bool outputPorts() {
        // Outputs that feed flip-flops get no port. Every port is named "****" and reads the
        // output's net.
        for (int o = excitationCount + 1; o <= model.OutputCount; ++o) {
            if (!room()) {
                return false;
            }
            add(kKindOutputPort, kRoleOutputPort, "****").Inputs[1] = model.OutputNames[o];
        }
        network.OutputPortRegionEnd = network.Count;
        return true;
    }

    // Records are removed only from the term region, so Count and TermRegionEnd always drop by
    // one, and the schematic's later region ends drop with them.
    void removeRecord(int i) {
        network.Remove(i);
        --network.Count;
        --network.TermRegionEnd;
        if (schematic()) {
            --network.OutputGateRegionEnd;
            --network.OutputPortRegionEnd;
        }
    }

    /// Netlist: gates without logic of their own (one-literal terms, terms without literal) go,
    /// and the output gates read their input directly. Schematic: terms without literal go, and
    /// their uses read VDD.
    void cleanUp() {
        // Removes one record per scan and rescans from the start, because each removal shifts the
        // indices after it.
        for (;;) {
            int found = 0;
            for (int i = 1; i <= network.TermRegionEnd && found == 0; ++i) {
                const GateRecord& record = network[i];
                const std::string type = GateTypeName(record.Kind);
                const bool remove =
                    schematic()
                        ? record.Inputs[1] == kVdd
                        : type == "DUMMY" || (type == "BUF" && record.Role == kRoleTermSingle);
                if (remove) {
                    found = i;
                }
            }
            if (found == 0) {
                return;
            }
            const std::string name = network[found].Name;
            const std::string replacement =
                schematic() ? std::string(kVdd) : network[found].Inputs[1];
            // Only records after the term region are rewired, because term records read inputs,
            // not other terms.
            for (int i = network.TermRegionEnd + 1; i <= network.Count; ++i) {
                for (int slot = 1; slot <= kMaxGateInputs; ++slot) {
                    std::string& input = network[i].Inputs[static_cast<std::size_t>(slot)];
                    if (input == name) {
                        input = replacement;
                    }
                }
            }
            removeRecord(found);
        }
    }

    void constantOutputs() {
        // The schematic stops after the output gates, leaving ports and flip-flops untouched; the
        // netlist checks every later record.
        const int last = schematic() ? network.OutputGateRegionEnd : network.Count;
        for (int i = network.TermRegionEnd + 1; i <= last; ++i) {
            GateRecord& record = network[i];
            std::string& input = record.Inputs[1];
            if (schematic()) {
                if (input != kVss && input != kVdd) {
                    continue;
                }
                warn("WARNING:  SIGNAL " + record.Name + " STUCK AT FIXED LEVEL !!!!!");
                // An inverting component fed by VDD drives low, so it becomes a VSS symbol;
                // otherwise the level follows the input.
                const bool inverting = ComponentTypeName(record.Kind) == "INV";
                const bool high = (input == kVdd) != inverting;
                record.Kind = high ? kKindVdd : kKindVss;
                input.clear();
                continue;
            }
            // In the netlist an inverter's constant input is flipped first, so the test below sees
            // the level the gate actually drives.
            if (GateTypeName(record.Kind) == "INV") {
                if (input == kVdd) {
                    input = std::string(kVss);
                } else if (input == kVss) {
                    input = std::string(kVdd);
                }
            }
            // Only input slot 1 is examined for a constant.
            if (input == kVss || input == kVdd) {
                warn("WARNING:  SIGNAL " + record.Name + " STUCK AT FIXED LEVEL !!!!!");
                record.Kind = kKindStuck;
            }
        }
    }

    void build() {
        // Count is reset so that every build starts from an empty network.
        network.Count = 0;
        excitationCount = ExcitationCount(model);
        if (schematic()) {
            host::consoleLine();
            // The schematic prints the statistics block to the console only, with no per-output
            // list.
            convert::WriteResultStatistics(model, nullptr, "", false, false);
        }
        stateVariableWarnings();
        if (schematic()) {
            schematicInputs();
        } else {
            netlistInputs();
            if (!flipFlops()) {
                return;
            }
        }
        if (!termGates() || !outputGates()) {
            return;
        }
        if (schematic()) {
            // The schematic places flip-flops after the output ports; the netlist built them
            // before the terms.
            if (!outputPorts() || !flipFlops()) {
                return;
            }
            // Coordinates are cleared for every record, reserve included.
            for (int i = 1; i <= network.Count; ++i) {
                network[i].X = 0;
                network[i].Y = 0;
            }
        }
        // The clean-up and the constant rules work by name: names that denote two nets would
        // turn into a different circuit.
        if (!CheckNetNames(variant, model, network)) {
            return;
        }
        cleanUp();
        constantOutputs();
    }
};

} // namespace

void BuildNetwork(BuildVariant variant, MinimizedResult& model, const GateLimits& limits,
                  GateNetwork& network, BuildReport& report) {
    // excitationCount and termTopGate start empty and are filled during build.
    Builder builder{variant, model, limits, network, report, 0, {}};
    builder.build();
}

void ConvertToInvertingGates(BuildVariant variant, MinimizedResult& model, const GateLimits& limits,
                             GateNetwork& network, const GateLibrary* library) {
    // Nothing changes unless the INV option is set.
    if (!model.InvOption) {
        return;
    }
    const int levels = limits.OutputLevels;
    const int b = limits.OutputGateLimit;
    // True when exactly one of PosMode and OffMode is set.
    const bool posDiffers = model.PosMode != model.OffMode;
    // The loop stops as soon as the error flag is set, for example by InsertOutputInverter running
    // out of room.
    for (int i = 1; i <= network.Count && !model.ConvertError; ++i) {
        GateRecord& record = network[i];
        if (!IsLogicGate(record.Kind)) {
            continue;
        }
        const int r = record.Role;
        const int digit = FanInDigit(record.Kind);
        // The netlist takes the fan-in from the gate kind; the schematic asks the library when one
        // is given.
        const int fanIn = variant == BuildVariant::Netlist || library == nullptr
                              ? GateFanIn(record.Kind)
                              : GateInputCount(*library, record.Kind);
        // A term buffer keeps its family; every other gate starts from the NAND of its fan-in.
        GateFamily family = r == kRoleTermSingle && digit <= 1 ? FamilyOf(record.Kind)
                                                               : GateFamily::Nand;
        const bool topOfOutput =
            (r == kRoleOutputSingle && levels == 2) || (r == kRoleOutput2Top && levels == 3);
        const bool lowerOfOutput =
            (r == kRoleOutput2First && levels == 2) || r == kRoleOutput3Second;
        // The top gate of an output too wide for the limit keeps the inverting family, and an
        // inverter behind it gives the function.
        const bool insert = r > kRoleTermSingle && topOfOutput && fanIn > b;
        // Whether a term gate moves to NextFamily depends on three things: whether there are two
        // output levels, posDiffers, and whether the gate sits on an odd level, meaning the first
        // of two or the second of three.
        if (r <= kRoleTermSingle) {
            const bool oddLevel = r == kRoleTerm3Second || r == kRoleTerm2First;
            if (((levels == 2) != posDiffers) != oddLevel) {
                family = NextFamily(family);
            }
        } else if (posDiffers) {
            family = topOfOutput     ? (insert ? GateFamily::Nand : GateFamily::And)
                     : lowerOfOutput ? GateFamily::Nand
                                     : GateFamily::Nor;
        } else {
            family = topOfOutput     ? (insert ? GateFamily::Nor : GateFamily::Or)
                     : lowerOfOutput ? GateFamily::Nor
                                     : GateFamily::Nand;
        }
        // The fan-in digit is kept; only the family changes.
        record.Kind = LogicGateKind(family, digit);
        if (insert) {
            InsertOutputInverter(variant, model, network, i);
        }
    }
}

void InsertOutputInverter(BuildVariant variant, MinimizedResult& model, GateNetwork& network,
                          int i) {
    // The inverter needs one free slot; the 2 × InputCount reserve does not apply here.
    if (network.Count >= kMaxGates) {
        convert::ReportTableTooLong(model);
        return;
    }
    // The slot is opened right after the gate, and the gate's reference is taken only after the
    // slot has been opened.
    GateRecord& inverter = network.OpenAt(i + 1);
    GateRecord& gate = network[i];
    inverter.Kind = kKindInverter;
    inverter.Name = gate.Name;
    // The inverter takes over the output's name and the gate is renamed, so Y becomes a gate "Y%I"
    // feeding an inverter "Y", and every user of Y now reads the inverter.
    inverter.Inputs[1] = host::StrPlusStr(gate.Name, "%I");
    gate.Name = inverter.Inputs[1];
    // Both records move one level down: a single gate becomes a two-level first gate and top, and
    // a two-level top becomes a three-level second gate and top.
    if (gate.Role == kRoleOutputSingle) {
        gate.Role = kRoleOutput2First;
        inverter.Role = kRoleOutput2Top;
    } else {
        gate.Role = kRoleOutput3Second;
        inverter.Role = kRoleOutput3Top;
    }
    if (variant == BuildVariant::Netlist) {
        IncGateCount(network);
    } else {
        BumpElementCounts(network);
    }
}

std::string TermNodeName(int term, std::string_view nodeExtension) {
    // The prefix shortens as the rounded sum of log10(term) and the extension length grows. Term 5
    // with no extension gives 0.7, which rounds to 1, so "NET"; term 50 with a 3-character
    // extension gives 4.7, which rounds to 5, so "N". max(term, 1) keeps log10 away from zero.
    const double r = std::log10(static_cast<double>(std::max(term, 1))) +
                     static_cast<double>(nodeExtension.size());
    const long rounded = std::lround(r);
    const char* prefix = rounded <= 3 ? "NET" : rounded == 4 ? "NT" : "N";
    return host::cutShort(prefix + std::string(nodeExtension) + IntToDecStr(term));
}

std::string OutputGateLetters(int n) {
    // n counts from 1: 1 gives "A" and 26 gives "Z"; 27 gives "AA", 28 "AB" and 53 "BA".
    if (n <= 26) {
        return std::string(1, static_cast<char>('A' + n - 1));
    }
    const int rest = n - 27;
    return {static_cast<char>('A' + rest / 26 % 26), static_cast<char>('A' + rest % 26)};
}

NetNameFault FindNetNameClash(BuildVariant variant, const MinimizedResult& model,
                              const GateNetwork& network) {
    // `sources` counts how many drivers each name has, and `order` keeps first-seen order so that
    // the first duplicate in that order is the one reported.
    std::map<std::string, int> sources;
    std::vector<std::string> order;
    auto source = [&](const std::string& name) {
        if (sources[name]++ == 0) {
            order.push_back(name);
        }
    };
    // VDD and VSS count as drivers, so a gate named like them clashes and a constant input counts
    // as driven.
    source(std::string(kVdd));
    source(std::string(kVss));
    // The netlist has no input records, so its primary inputs and the complements some term needs
    // are added from the model.
    if (variant == BuildVariant::Netlist) {
        for (int i = model.FlipFlopCount + 1; i <= model.InputCount; ++i) {
            source(model.InputNames[i]);
        }
        for (int i = model.FlipFlopCount + 1; i <= model.InputCount; ++i) {
            for (int t = 1; t <= model.TermCount; ++t) {
                if (convert::TermInputAt(model, t, i) == '0') {
                    source(ComplementName(model.InputNames[i]));
                    break;
                }
            }
        }
    }
    for (int i = 1; i <= network.Count; ++i) {
        // Output ports are skipped: all of them are named "****" and they drive no net.
        if (network[i].Role != kRoleOutputPort) {
            source(network[i].Name);
        }
    }
    // Duplicate names are reported before any undriven input.
    for (const std::string& name : order) {
        if (sources[name] > 1) {
            return {name, false};
        }
    }
    for (int i = 1; i <= network.Count; ++i) {
        for (int slot = 1; slot <= kMaxGateInputs; ++slot) {
            const std::string& input = network[i].Inputs[static_cast<std::size_t>(slot)];
            // Empty slots are skipped; any other input with no driver is reported as undriven.
            if (!input.empty() && sources.find(input) == sources.end()) {
                return {input, true};
            }
        }
    }
    return {};
}

bool CheckNetNames(BuildVariant variant, MinimizedResult& model, const GateNetwork& network) {
    const NetNameFault fault = FindNetNameClash(variant, model, network);
    // An empty fault name means no clash and no undriven input was found.
    if (fault.Name.empty()) {
        return true;
    }
    host::consoleLine("ERROR: SIGNAL NAME " + fault.Name +
                      (fault.Undriven ? " IS DRIVEN BY NO GATE OR INPUT"
                                      : " IS GIVEN TO MORE THAN ONE NET (CLASH WITH A SIGNAL, "
                                        "GENERATED, VDD OR VSS NAME)"));
    model.ConvertError = true;
    return false;
}

} // namespace gates
