// The block symbol text that the schematic converter writes: its check and a drawing of the
// symbol as an SVG document.
#pragma once

#include "import/ImportText.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace import {

struct BlockSymbol {
    std::int32_t width = 0;  // W: the rectangle runs from x 32 to W + 32
    std::int32_t height = 0; // H
    std::vector<std::string> leftPins;
    std::vector<std::string> rightPins;
};

struct SymbolCheck {
    std::optional<LineFault> fault;
    BlockSymbol symbol;
};

/// Checks the header, the rectangle and window lines against each other, and every pin group
/// at its place on its side; pin names must be unique.
SymbolCheck checkSymbol(std::string_view text);

void writeSymbolSvg(std::ostream& out, const BlockSymbol& symbol, std::string_view title);

} // namespace import
