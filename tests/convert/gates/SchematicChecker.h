// An independent check of a written schematic: from the schematic text and the gate library's
// geometry alone it rebuilds the nets, checks the wiring and simulates the drawn circuit on
// every input combination against the table.
#pragma once

#include "tests/support/TableOracle.h"

#include <string>

namespace schematiccheck {

/// Empty when every wire is horizontal or vertical and longer than zero, every net has at most
/// one driver, every connected input pin and output port has one, and the circuit computes what
/// the table demands (flip-flop inputs against the excitation columns). Otherwise what is wrong.
/// Flip-flop symbols stand for the state variables in the order they are drawn.
std::string checkSchematic(const std::string& schematicText, const std::string& libraryText,
                           const testsupport::OracleTable& table);

} // namespace schematiccheck
