// Minimisation of problems with few inputs from all their multi-output primes: the primes
// come from a table over every cube of the input space, and the cover is chosen by a
// set-covering search (the classical reductions, greedy covers improved by local search,
// then branch and bound that reduces the matrix again at every node).
#pragma once

#include "minimiser/Minimiser.h"

namespace minimiser {

struct ExactParams {
    int maxInputs = 14;
    int maxPrimes = 200'000;
    long long maxEntries = 6'000'000; // (on point, prime) pairs of the covering matrix
    long long maxWork = 1'000'000;    // branch-and-bound work (matrix entries visited)
    // Beyond maxInputs the primes come from a recursion over the cubes, with this effort. A
    // recursion whose progress shows it will not finish within it stops once it has used a
    // twentieth of it, so the bound can be large.
    std::int64_t maxPrimeEffort = 50'000'000;
    int maxImplicitPrimes = 20'000;
    int maxImplicitCubes = 3'000; // on and don't-care cubes the recursion may start from
    // When all primes are too many, those holding a reduced on cube: the effort for them,
    // then for them and the rows together.
    std::int64_t maxTargetPrimeEffort = 1'500'000;
    std::int64_t maxTargetEffort = 4'000'000;
    // For the rows over a given pool of implicants.
    std::int64_t maxPoolRowEffort = 8'000'000;
    // Where all rows are too many: rows of the points left uncovered, added in rounds.
    std::int64_t maxGrowingRowEffort = 6'000'000;
    int maxGrowingRounds = 40;
    int maxGrowingRows = 2'000; // rows added in a round
    int maxGrowingSearches = 5; // covering searches over the rows met
    std::size_t maxGrownRows = 25'000;
};

/// Sets result to a cover of p built from primes; false when the problem is too large
/// for this method. The search looks for covers of fewer than upperBound terms beyond its
/// greedy start; the cover is minimum when the search finished within its bounds.
bool coverFromPrimes(const Problem& p, Cover& result, long long upperBound,
                     const ExactParams& params = {});

/// Like coverFromPrimes, but choosing among the given implicants (which must cover the on
/// set) instead of all primes; false when the covering rows are beyond the bounds.
bool coverFromImplicants(const Problem& p, const Cover& implicants, Cover& result,
                         long long upperBound, const ExactParams& params = {});

/// Like coverFromImplicants, but building only the covering rows that its covers turn out to
/// need: for implicants whose rows over every on point are out of reach.
bool coverFromImplicantsAsNeeded(const Problem& p, const Cover& implicants, Cover& result,
                                 long long upperBound, const ExactParams& params = {});

} // namespace minimiser
