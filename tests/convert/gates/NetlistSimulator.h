// An independent reading of a written netlist file: its gate lines evaluated as a network, the
// flip-flop outputs as free inputs and the nets on the flip-flops' inputs read as outputs, checked
// against the table on every input combination. It shares no code with the netlist converter.
#pragma once

#include "tests/support/TableOracle.h"

#include <map>
#include <string>
#include <vector>

namespace netlisttest {

struct NetlistGateLine {
    std::string type;
    std::vector<std::string> inputs;
};

struct Netlist {
    std::string title;
    std::vector<std::string> inputs;  ///< names of the INPUT lines
    std::vector<std::string> outputs; ///< names of the OUTPUT lines
    std::map<std::string, NetlistGateLine> gates;
    std::vector<std::string> gateOrder;
    int gateLineCount = 0;
    bool ended = false;
    /// The first fault of form found while reading (a net driven twice, a line after END, ...).
    std::string fault;
};

Netlist parseNetlist(const std::string& text);

/// Empty when the netlist realises the table: every table input on an INPUT line or a flip-flop
/// output, every user output on an OUTPUT line, one flip-flop of the table's type per state
/// variable whose inputs are its excitation nets, and on every input combination each table
/// output's net has the value the table demands. Otherwise what is wrong.
std::string netlistMismatches(const Netlist& netlist, const testsupport::OracleTable& table,
                              bool registerOutputs = false);

} // namespace netlisttest
