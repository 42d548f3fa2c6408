// The schematic text that the schematic converter writes: its check, line by line, and a
// drawing of the sheet as an SVG document.
#pragma once

#include "import/ImportText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace import {

struct SheetPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const SheetPoint&) const = default;
};

struct PlacedSymbol {
    std::string symbol;
    SheetPoint at;
    std::string orientation;
    int instance = 0;
    int lineNumber = 0; ///< of its symbol line, for faults found with the library
};

struct SheetWire {
    SheetPoint from;
    SheetPoint to;
};

struct SheetPort {
    SheetPoint at; ///< the flag's point, where the name is shown
    std::string name;
    bool output = false;
    SheetPoint joins;  ///< the other end of the flag's stub wire, where the port's pin lies
    bool left = false; ///< the flag lies left of `joins`
};

/// What the checked text draws.
struct Sheet {
    std::vector<PlacedSymbol> symbols;
    std::vector<SheetWire> wires;
    std::vector<SheetPort> ports;
};

struct SchematicCheck {
    std::optional<LineFault> fault;
    Sheet sheet;
};

/// The sheet the converter draws on: points from (0, 0) to (kSheetWidth, kSheetHeight), each on
/// the grid of kSheetGrid units.
inline constexpr std::int32_t kSheetWidth = 14080;
inline constexpr std::int32_t kSheetHeight = 10880;
inline constexpr std::int32_t kSheetGrid = 16;

/// Checks every line against the forms the converter writes: the two header lines, symbol
/// lines each followed by the instance-name line numbered in order, horizontal and vertical
/// wires of non-zero length, ports as the triple of stub wire, flag and port line, and every
/// point on the sheet's grid.
SchematicCheck checkSchematic(std::string_view text);

/// Wire points where three or more wire ends or passing wires meet.
std::vector<SheetPoint> junctions(const std::vector<SheetWire>& wires);

} // namespace import
