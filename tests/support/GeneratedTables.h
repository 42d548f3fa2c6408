// State tables made by a fixed pseudo-random rule, for tests that run many machines of one kind
// through the pipeline and check every result with the table oracle.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

/// `count` state tables of two or three state variables, one or two inputs and one output, in
/// which some next states have codes with '-' (free state variables); those states are only
/// next states, so no two rows conflict. The same seed gives the same tables on every machine.
std::vector<std::string> machinesWithFreeCodes(int count, unsigned seed);

/// `count` state tables of two or three state variables, one or two inputs and one output, that
/// leave much to the cover question: codes that no state takes, rows left out, next states whose
/// codes hold '-' and '.', outputs '-' and '.', and often a row that covers a whole state with a
/// code of '-' and '.' (unused codes among them) and says nothing of its next state or output.
/// Valid with every flip-flop type; the same seed gives the same tables on every machine.
std::vector<std::string> machinesWithOpenCodes(int count, unsigned seed);

} // namespace testsupport
