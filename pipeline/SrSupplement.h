// How the answer to the cover question fills the S and R columns of an SR machine's missing rows:
// never so that a flip-flop is set and reset at once where the table has a row, since its next
// state would then be undefined.
#pragma once

#include "handover/CoverFiles.h"

#include <string>
#include <vector>

namespace pipeline {

/// The terms that take the place of one missing term of an SR machine with `stateVars` state
/// variables (input columns 0 .. stateVars - 1; the S and R columns of input column p are output
/// columns 2p and 2p + 1) once the user has answered `cover` ('1', '-' or '0').
///
/// The missing term's output part holds '?' where the table leaves an output unspecified and '.'
/// elsewhere; the terms given back hold the cover characters, and '.' where they say nothing.
/// Outside the S and R columns a '?' becomes `cover`. A pair of S and R columns of which either
/// is '?' takes, on every combination of its cube:
///  - answer "1": the next value 1, S R = 1 0 where the present value is 0 and - 0 where it is 1;
///  - answer "0": S R = 0 0, as any flip-flop's excitation columns take it;
///  - answer "-": where a row of the table covers the combination (`rowInputs`, the input parts
///    of all rows) the present value, S R = 0 - from 0 and - 0 from 1; elsewhere both are free.
/// A pair whose value is the same on the whole cube is filled in the missing term itself; any
/// other pair is given by terms of its own over disjoint parts of the cube, which say nothing
/// about the other outputs. The missing term comes first unless nothing is left in it.
///
/// False, with nothing added to `out`, when more than `room` terms would be needed.
bool supplementSrTerm(const handover::Term& missing, char cover, int stateVars,
                      const std::vector<std::string>& rowInputs, int room,
                      std::vector<handover::Term>& out);

} // namespace pipeline
