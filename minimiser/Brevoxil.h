// The minimiser program: brevoxil.exe -o OUT [-pos] IN.
#pragma once

#include "minimiser/Cube.h"
#include "minimiser/Minimiser.h"
#include "minimiser/PlaReader.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace minimiser {

/// The effort a complement of the on and don't-care set may use.
inline constexpr std::int64_t kComplementEffort = 100'000'000;

/// The on, don't-care and off covers that a PLA file asks to cover; with `complemented`
/// (the -pos option) on and off are exchanged. Throws PlaFormatError when the on set meets
/// the off set, EffortExceeded when the complement grows too large.
/// `complementEffort` bounds the complement of on + dc where the file gives no off set.
Problem buildProblem(const PlaFile& file, bool complemented,
                     std::int64_t complementEffort = kComplementEffort);

/// Runs the program on its arguments (without the program name); returns the exit status.
/// Messages go to err, one line each. With `stats`, records how the result was found.
int runBrevoxil(const std::vector<std::string>& args, std::ostream& err,
                MinimiserStats* stats = nullptr);

} // namespace minimiser
