// The schematic text that the schematic converter writes: its check, line by line, and a
// drawing of the sheet as an SVG document.
#pragma once

#include "import/ImportText.h"

#include <cstdint>
#include <optional>
#include <ostream>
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
};

struct SheetWire {
    SheetPoint from;
    SheetPoint to;
};

struct SheetPort {
    SheetPoint at;
    std::string name;
    bool output = false;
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

/// Checks every line against the forms the converter writes: the two header lines, symbol
/// lines each followed by the instance-name line numbered in order, wires of non-zero length,
/// and ports as the triple of stub wire, flag and port line.
SchematicCheck checkSchematic(std::string_view text);

/// Wire points where three or more wire ends or passing wires meet.
std::vector<SheetPoint> junctions(const std::vector<SheetWire>& wires);

void writeSchematicSvg(std::ostream& out, const Sheet& sheet, std::string_view title);

} // namespace import
