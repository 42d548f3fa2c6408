// The symbol geometry of the gate libraries beside the import programs, read from the library
// text on its own: each symbol's pins and body as the schematic converter places them, and the
// choice of the library whose pins meet the wires of a sheet.
#pragma once

#include "import/SchematicText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace import {

struct SymbolPin {
    std::string name;  ///< shown beside the pin: 1 .. 6 and Y on gates, D, CLK, Q ... on flip-flops
    SheetPoint offset; ///< sheet units from the symbol's origin, y pointing up
    bool output = false;
    bool activeLow = false;
};

/// One component line of a library, in sheet units.
struct SymbolShape {
    std::string component; ///< upper case: AND2, DFF, ...
    std::string symbol;    ///< as the schematic's symbol lines name it
    std::vector<SymbolPin> pins;
    std::int32_t width = 0;
    std::int32_t height = 0;
    SheetPoint offset;       ///< added to the element's position for R0
    SheetPoint turnedOffset; ///< for M0 and R90
};

struct SymbolLibrary {
    std::string file; ///< the file's name, without its directory
    std::vector<SymbolShape> shapes;
    /// The first shape drawn with this symbol name, as the converter takes the first component.
    const SymbolShape* find(std::string_view symbol) const;
};

/// DFF, TFF, JKFF or SRFF: the components that hold a state variable.
bool isFlipFlop(std::string_view component);

/// Reads a gate library's text as the schematic converter does; nullopt when the converter
/// would refuse it (no LIBRARY header, a bad limit or component line, a component it cannot draw
/// with). The twin of the converter's reader in convert/gates/GateLibrary.cpp: it takes the
/// files that reader takes without the INV option, which include those it takes with it.
std::optional<SymbolLibrary> readSymbolLibrary(std::string_view text, const std::string& file);

/// The readable libraries (*.lib in any case) of a directory, in byte order of their names.
std::vector<SymbolLibrary> librariesIn(const std::string& directory);

/// The directory of the running program.
std::string programDirectory();

struct Rect {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const Rect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

/// A pin's point on the sheet for the symbol line at `placed`.
SheetPoint pinOnSheet(const SymbolShape& shape, const PlacedSymbol& placed, const SymbolPin& pin);

/// The symbol's body, the box from its origin to its extent, on the sheet.
Rect bodyOnSheet(const SymbolShape& shape, const PlacedSymbol& placed);

/// What the drawing shows for each symbol line: the shape from the library whose pins meet the
/// sheet's wires, or none (a plain box) with a note saying why.
struct SheetSymbols {
    std::vector<const SymbolShape*> shapes; ///< one per symbol line, null for a plain box
    std::vector<const SymbolShape*> boxes;  ///< the shape whose body a plain box takes, or null
    std::vector<std::string> notes;
    std::string library;                ///< the file of the library the sheet was drawn with
    std::optional<std::size_t> unknown; ///< index of a symbol that no library names
};

/// Picks, for the sheet as a whole, the library that defines its symbols and leaves the fewest
/// wire ends loose; a symbol whose pins miss the wires there is taken from another library
/// where its pins meet them, or drawn as a plain box.
SheetSymbols resolveSymbols(const Sheet& sheet, const std::vector<SymbolLibrary>& libraries);

} // namespace import
