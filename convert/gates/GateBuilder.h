// The gate network builder: turns a minimised cover into gates under the gate-input limit, in the
// netlist's or the schematic's variant, and the INV pass that retypes it into inverting gates.
// Both variants live here, apart only where BuildVariant says so.
#pragma once

#include "convert/MinimizedResult.h"
#include "convert/gates/GateLibrary.h"
#include "convert/gates/GateNetwork.h"

#include <string>
#include <string_view>

namespace gates {

enum class BuildVariant { Netlist, Schematic };

/// Where the builder's lines go besides the console (the netlist writes them into its file).
class BuildReport {
public:
    virtual ~BuildReport() = default;
    /// A warning line, already written to the console.
    virtual void Warning(const std::string& /*line*/) {}
    /// Netlist only: primary input `input` is used complemented, as the net `complement`.
    virtual void InputInverter(const std::string& /*complement*/, const std::string& /*input*/) {}
};

/// The whole build of one variant: warnings, (schematic: statistics, input ports and
/// inverters,) flip-flops, term gates, output gates, (schematic: output ports,) the name check,
/// clean-up and constant outputs, with the region ends set. Stops with ConvertError set when the
/// table is full or two nets share a name; an impossible split sets it but the build goes on.
void BuildNetwork(BuildVariant variant, convert::MinimizedResult& model, const GateLimits& limits,
                  GateNetwork& network, BuildReport& report);

/// The INV pass (only with the INV option). The schematic variant counts a gate's fan-in by the
/// pins of its library component, so it needs the library; the netlist passes none.
void ConvertToInvertingGates(BuildVariant variant, convert::MinimizedResult& model,
                             const GateLimits& limits, GateNetwork& network,
                             const GateLibrary* library);

/// Puts an inverter behind output gate i; the gate takes its name + "%I". Refuses a full table.
void InsertOutputInverter(BuildVariant variant, convert::MinimizedResult& model,
                          GateNetwork& network, int i);

/// The node name of term S: "NET", "NT" or "N" (by the length of the name) + extension + S.
std::string TermNodeName(int term, std::string_view nodeExtension);

/// The suffix of the n-th first-level gate of a three-level output function: "A".."Z", then
/// two letters ("AA", "AB", ...), so names never run into punctuation.
std::string OutputGateLetters(int n);

/// A name that is not the name of exactly one net.
struct NetNameFault {
    std::string Name; ///< empty when every net is sound
    bool Undriven = false;
};

/// The first name given to two sources (a user signal equal to a generated name, to another
/// signal's complement, to VDD or VSS), else the first used on a gate input and driven by nothing.
NetNameFault FindNetNameClash(BuildVariant variant, const convert::MinimizedResult& model,
                              const GateNetwork& network);

/// FindNetNameClash with its console line; sets ConvertError on a clash.
bool CheckNetNames(BuildVariant variant, convert::MinimizedResult& model,
                   const GateNetwork& network);

} // namespace gates
