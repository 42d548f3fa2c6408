// Covers chosen by a set-covering search (the classical reductions, greedy covers improved by
// local search, then branch and bound that reduces the matrix again at every node): among all
// multi-output primes of a problem with few inputs, taken from a table over every cube of the
// input space, or among implicants the caller gives, with all their covering rows or only the
// rows the covers turn out to need.
#pragma once

#include "minimiser/Minimiser.h"
#include "minimiser/MinimiserParams.h"

#include <cstdint>

namespace minimiser {

/// Sets result to a cover of p built from primes; false when the problem is too large
/// for this method. The search looks for covers of fewer than upperBound terms beyond its
/// greedy start; the cover is minimum when the search finished within its bounds. With
/// `stats`, sets its prime path fields and adds the effort and the covering searches.
bool coverFromPrimes(const Problem& p, Cover& result, std::int64_t upperBound,
                     const ExactParams& params = {}, MinimiserStats* stats = nullptr);

/// Like coverFromPrimes, but choosing among the given implicants (which must cover the on
/// set) instead of all primes; false when the covering rows are beyond the bounds.
bool coverFromImplicants(const Problem& p, const Cover& implicants, Cover& result,
                         std::int64_t upperBound, const ExactParams& params = {},
                         MinimiserStats* stats = nullptr);

/// Like coverFromImplicants, but building only the covering rows that its covers turn out to
/// need: for implicants whose rows over every on point are out of reach.
bool coverFromImplicantsAsNeeded(const Problem& p, const Cover& implicants, Cover& result,
                                 std::int64_t upperBound, const ExactParams& params = {},
                                 MinimiserStats* stats = nullptr);

} // namespace minimiser
