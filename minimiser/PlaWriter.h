// Writer of minimised covers in the layout every reader of the pipeline expects: ".i" on
// line 1, ".o" on line 2, ".type f" on line 3, ".p" on line 4, the rows, ".e"; CR LF ends.
#pragma once

#include "minimiser/Cube.h"

#include <iosfwd>

namespace minimiser {

void writePla(std::ostream& out, const CubeSpace& s, const Cover& f);

} // namespace minimiser
