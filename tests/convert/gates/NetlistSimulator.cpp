/*
 * Reads a netlist file's text into gate lines, keyed by the net each line drives, and then checks
 * that netlist against an oracle table. The form is checked first: INPUT and OUTPUT lines, and one
 * flip-flop of the table's type per state variable fed by its excitation nets. Then the behaviour
 * is checked. For each input combination the oracle enumerates, every table input, state variables
 * included, is set as a free net value. An Evaluation then computes each table output's net on
 * demand, recursing through the gate lines and memoising every result. parseNetlist must run
 * first, and netlistMismatches returns any fault it recorded before doing any other check.
 */
#include "tests/convert/gates/NetlistSimulator.h"

#include "tests/support/TestSupport.h"

#include <set>
#include <sstream>

namespace netlisttest {
namespace {

// Splits on runs of whitespace, so trailing blanks such as those in "NET3 AND A B   " produce no
// empty words.
std::vector<std::string> blankWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

bool isFlipFlop(const std::string& type) {
    return type == "DFF" || type == "TFF" || type == "JKFF" || type == "SRFF";
}

/// Net values of one input combination; -1 for a net that has no value (undriven, a cycle, an
/// unknown gate type).
class Evaluation {
public:
    // `free` seeds the memo with the table inputs and state variables, so a flip-flop's output net
    // is read from there and its gate line is never evaluated.
    Evaluation(const Netlist& netlist, const std::map<std::string, int>& free)
        : netlist_(netlist), values_(free) {}

    // Looks in the memo first, then the rails VDD (1) and VSS (0), then the net's gate line. A net
    // with no gate line gives -1, and so does a net reached again while its own gate is still
    // being evaluated, which is how a cycle shows up. Example: for NET3 = AND A NET3, the inner
    // lookup of NET3 returns -1, so NET3 memoises -1 and is not evaluated again.
    int value(const std::string& net) {
        if (const auto known = values_.find(net); known != values_.end()) {
            return known->second;
        }
        if (net == "VDD" || net == "VSS") {
            return net == "VDD" ? 1 : 0;
        }
        const auto gate = netlist_.gates.find(net);
        if (gate == netlist_.gates.end() || !visiting_.insert(net).second) {
            return -1;
        }
        const int result = evaluate(gate->second);
        // Erased before memoising, so the set only ever holds the nets on the current evaluation
        // path.
        visiting_.erase(net);
        values_[net] = result;
        return result;
    }

private:
    // Any input without a value makes the gate -1. BUF and INV read only the first input, while
    // AND, NAND, OR and NOR look at all of them. Example: NOR on 0, 0 leaves all false and any
    // false, so it gives 1. An unrecognised type gives -1.
    int evaluate(const NetlistGateLine& gate) {
        std::vector<int> in;
        for (const std::string& input : gate.inputs) {
            in.push_back(value(input));
            if (in.back() < 0) {
                return -1;
            }
        }
        // Without this, AND on an empty input list would give 1, because `all` starts true.
        if (in.empty()) {
            return -1;
        }
        const std::string& t = gate.type;
        if (t == "BUF") {
            return in[0];
        }
        if (t == "INV") {
            return 1 - in[0];
        }
        bool all = true, any = false;
        for (int v : in) {
            all = all && v == 1;
            any = any || v == 1;
        }
        if (t == "AND") {
            return all;
        }
        if (t == "NAND") {
            return !all;
        }
        if (t == "OR") {
            return any;
        }
        if (t == "NOR") {
            return !any;
        }
        return -1;
    }

    // A reference to the caller's netlist, so an Evaluation must not outlive it.
    const Netlist& netlist_;
    std::map<std::string, int> values_;
    // Nets whose gate evaluation is in progress; a failed insertion means the path has looped back
    // on itself.
    std::set<std::string> visiting_;
};

} // namespace

// The first line must start with "NETLIST ", and the rest of it is the title. After that, blank
// lines and lines starting with a double quote are comments. Every other line is END, an INPUT or
// OUTPUT list, or a gate line of the form "net type input...". Only the first fault is kept,
// prefixed with where it occurred, and reading continues after it.
Netlist parseNetlist(const std::string& text) {
    Netlist netlist;
    const std::vector<std::string> lines = testsupport::splitLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        auto fault = [&](const std::string& what) {
            if (netlist.fault.empty()) {
                netlist.fault = "line " + std::to_string(n + 1) + ": " + what + ": " + line;
            }
        };
        if (n == 0) {
            if (line.rfind("NETLIST ", 0) != 0) {
                fault("no NETLIST line first");
            }
            // Taking the minimum keeps substr in range, so a first line shorter than eight
            // characters gives a short or empty title instead of throwing.
            netlist.title = line.substr(std::min<std::size_t>(8, line.size()));
            continue;
        }
        if (line.empty() || line[0] == '"') {
            continue;
        }
        // Comments and blank lines are still allowed after END; anything else is a fault.
        if (netlist.ended) {
            fault("text after END");
            continue;
        }
        const std::vector<std::string> words = blankWords(line);
        // A line made only of blanks.
        if (words.empty()) {
            continue;
        }
        if (words[0] == "END") {
            netlist.ended = true;
            continue;
        }
        // Several INPUT or OUTPUT lines append to the same list.
        if (words[0] == "INPUT" || words[0] == "OUTPUT") {
            auto& names = words[0] == "INPUT" ? netlist.inputs : netlist.outputs;
            names.insert(names.end(), words.begin() + 1, words.end());
            continue;
        }
        // A gate line needs its net, a type and at least one input.
        if (words.size() < 3) {
            fault("gate line without an input");
            continue;
        }
        // Counted before the duplicate check, so a net driven twice contributes both of its lines
        // to the count.
        ++netlist.gateLineCount;
        if (netlist.gates.count(words[0]) != 0) {
            fault("net " + words[0] + " driven twice");
            continue;
        }
        netlist.gates[words[0]] =
            NetlistGateLine{words[1], std::vector<std::string>(words.begin() + 2, words.end())};
        // Keeps the file's order of gate lines, which the map does not preserve.
        netlist.gateOrder.push_back(words[0]);
    }
    // A missing END is reported only if no earlier fault was recorded.
    if (!netlist.ended) {
        netlist.fault += netlist.fault.empty() ? "no END line" : "";
    }
    return netlist;
}

// Every form problem is collected before returning, and the network is simulated only when there
// are none.
std::string netlistMismatches(const Netlist& netlist, const testsupport::OracleTable& table,
                              bool registerOutputs) {
    if (!netlist.fault.empty()) {
        return netlist.fault;
    }
    std::ostringstream problems;
    const std::set<std::string> inputLines(netlist.inputs.begin(), netlist.inputs.end());
    const std::set<std::string> outputLines(netlist.outputs.begin(), netlist.outputs.end());
    for (const std::string& name : netlist.inputs) {
        // A name on an INPUT line must not also be a gate's net or a rail name.
        if (netlist.gates.count(name) != 0 || name == "VDD" || name == "VSS") {
            problems << "input " << name << " is also driven by a gate\n";
        }
    }
    static const std::map<std::string, std::string> types = {
        {"D", "DFF"}, {"T", "TFF"}, {"JK", "JKFF"}, {"SR", "SRFF"}};
    // JK and SR flip-flops take two excitations each, D and T take one. The table's outputs list
    // each state variable's excitations in order, followed by the user outputs. Example: with JK
    // and two state variables, variable 0 expects outputs 0 and 1, variable 1 expects outputs 2
    // and 3, and user outputs start at 4.
    const int excitationsPerFlipFlop = table.flipFlop == "JK" || table.flipFlop == "SR" ? 2 : 1;
    for (std::size_t c = 0; c < table.inputs.size(); ++c) {
        const std::string& name = table.inputs[c];
        const bool stateVariable = static_cast<int>(c) < table.stateVars;
        if (!stateVariable) {
            if (inputLines.count(name) == 0) {
                problems << "input " << name << " is on no INPUT line\n";
            }
            continue;
        }
        const auto flipFlop = netlist.gates.find(name);
        // The flip-flop is looked up by the state variable's name as the net it drives. types.at
        // throws std::out_of_range for a flip-flop letter other than D, T, JK or SR.
        if (flipFlop == netlist.gates.end() || flipFlop->second.type != types.at(table.flipFlop)) {
            problems << "state variable " << name << " has no " << types.at(table.flipFlop) << "\n";
            continue;
        }
        std::vector<std::string> expected;
        for (int e = 0; e < excitationsPerFlipFlop; ++e) {
            expected.push_back(table.outputs[c * excitationsPerFlipFlop + e]);
        }
        // The flip-flop's inputs must be exactly the expected excitation nets, in the same order.
        if (flipFlop->second.inputs != expected) {
            problems << "flip-flop " << name << " does not take its excitation nets\n";
        }
        // With register outputs, each state variable must also appear on an OUTPUT line.
        if (registerOutputs && outputLines.count(name) == 0) {
            problems << "state variable " << name << " is on no OUTPUT line\n";
        }
    }
    const std::size_t excitations = static_cast<std::size_t>(table.stateVars) *
                                    static_cast<std::size_t>(excitationsPerFlipFlop);
    for (std::size_t o = excitations; o < table.outputs.size(); ++o) {
        if (outputLines.count(table.outputs[o]) == 0) {
            problems << "output " << table.outputs[o] << " is on no OUTPUT line\n";
        }
    }
    // Every flip-flop in the netlist must be named after a table input column.
    for (const auto& [name, gate] : netlist.gates) {
        if (isFlipFlop(gate.type) && table.inputColumn(name) < 0) {
            problems << "flip-flop " << name << " is no state variable\n";
        }
    }
    if (!problems.str().empty()) {
        return problems.str();
    }
    // The oracle calls this once per combination m, and bit c of m sets table input c. The
    // returned values follow the order of table.outputs, excitations first. A fresh Evaluation per
    // combination stops memoised values from carrying over between combinations.
    return testsupport::oracleMismatches(table, [&](std::uint64_t m) {
        std::map<std::string, int> free;
        for (std::size_t c = 0; c < table.inputs.size(); ++c) {
            free[table.inputs[c]] = testsupport::inputBit(m, static_cast<int>(c)) ? 1 : 0;
        }
        Evaluation evaluation(netlist, free);
        std::vector<int> values;
        for (const std::string& output : table.outputs) {
            values.push_back(evaluation.value(output));
        }
        return values;
    });
}

} // namespace netlisttest
