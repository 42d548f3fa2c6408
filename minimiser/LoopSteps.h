// Single steps of the heuristic loop, reachable on their own for tests.
#pragma once

#include "minimiser/Minimiser.h"

namespace minimiser {

/// The cubes of the prime cover `primes` (with p.dc it covers p.on) that hold an on point no
/// other prime of the function covers.
Cover essentialPrimes(const Problem& p, const Cover& primes);

/// f with cubes left out that the others and the don't-cares cover, as few as the search
/// finds within its bounds.
Cover irredundantCover(const Problem& p, const Cover& f);

} // namespace minimiser
