// An independent reading of a written schematic text (.asc) with its gate library: the wires
// joined into nets, each symbol's pins placed by the library geometry, and the drawn circuit
// simulated against the table on every input combination. It shares no code with the schematic
// converter (neither its library reader nor its pin geometry), so a fault there cannot hide a
// fault in the drawing.
#pragma once

#include "tests/support/TableOracle.h"

#include <string>
#include <vector>

namespace asccheck {

struct Point {
    long x = 0;
    long y = 0;
    bool operator==(const Point&) const = default;
    auto operator<=>(const Point&) const = default;
};

struct LibraryPin {
    Point at; ///< sheet units, relative to the symbol's origin, y pointing up
    bool present = false;
};

/// One component line of a gate library as this checker reads it.
struct LibraryPart {
    std::string name;   ///< upper case: AND2, NOR3, INV, DFF, PORTIN, ...
    std::string symbol; ///< as written
    LibraryPin inputs[6];
    LibraryPin outputs[2];
    Point offset;       ///< added to the element's position for an unrotated symbol
    Point turnedOffset; ///< for a mirrored or turned one
    int inputCount() const;
};

struct GateLibrary {
    std::string name;
    std::vector<LibraryPart> parts;
    /// The first part drawn with this symbol name; null when there is none.
    const LibraryPart* bySymbol(const std::string& symbol) const;
};

/// Reads a gate library's text; a line that cannot be read is named in `fault`.
GateLibrary parseGateLibrary(const std::string& text, std::string& fault);

/// Empty when the drawing is sound on its own: the sheet's header and line forms, every wire
/// horizontal or vertical and longer than zero, every gate input pin and every flip-flop data
/// and clock pin on a wire, every net that feeds an input pin or an output port driven exactly
/// once, and the clock, reset, preset and test-mode pins on the ports of those names (a
/// test-mode pin always, the others when the sheet has such a port).
/// Otherwise one fault a line.
std::string wiringFaults(const std::string& asc, const std::string& library);

/// The faults of `wiringFaults`, then a simulation of the drawn circuit against the table on
/// every input combination: input ports by name, the flip-flops (in the order of their symbol
/// lines, one per state variable) as free inputs, the output ports by name and the flip-flops'
/// data inputs against the excitation columns. Output ports named after a state variable (the
/// register outputs) must carry its value, SCOUT that of the last state variable. Empty when
/// all agree.
std::string drawingMismatches(const std::string& asc, const std::string& library,
                              const testsupport::OracleTable& table);

} // namespace asccheck
