// The drawing of a checked sheet as an SVG document, in the sheet's own coordinates: each
// symbol with its library body and named pins, the wires with their junction dots, the ports
// with their net names, every part marked by a class a program can select.
#pragma once

#include "import/GateSymbols.h"
#include "import/SchematicText.h"

#include <ostream>
#include <string_view>

namespace import {

void writeSchematicSvg(std::ostream& out, const Sheet& sheet, const SheetSymbols& symbols,
                       std::string_view title);

} // namespace import
