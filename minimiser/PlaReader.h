// Reader of two-level covers in the Berkeley PLA format.
#pragma once

#include "minimiser/Cube.h"

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace minimiser {

/// A format fault of the input, with the line it was found on.
class PlaFormatError : public std::runtime_error {
public:
    PlaFormatError(int line, const std::string& reason) : std::runtime_error(reason), line(line) {}
    int line;
};

/// What a PLA file says, per output: the cubes it puts in the on set, the don't-care set
/// and the off set. Which of them count is given by `type`.
struct PlaFile {
    CubeSpace space;
    bool hasDc = true;   // the type names a don't-care set ('d')
    bool hasOff = false; // the type names an off set ('r')
    std::string phase;   // empty, or one '0'/'1' per output
    Cover on, dc, off;   // whole cubes; the output part says which outputs the row names
    std::vector<int> onLine, offLine; // source line of each cube of on and off
};

/// Reads a whole PLA; throws PlaFormatError.
PlaFile readPla(std::istream& in);

} // namespace minimiser
