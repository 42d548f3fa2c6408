// Minimum set covering: rows are lists of the columns that cover them, and a cover takes at
// least one column of every row. The prime covers of the minimiser are chosen by it; it knows
// nothing of cubes.
#pragma once

#include <cstdint>
#include <vector>

namespace covering {

/// The local searches' effort. Each stops at its work or step bound, or once it has gone
/// `patience` steps without a better cover, so a problem whose cover is already good costs
/// little. The seeds are fixed, so every run gives the same cover.
struct LocalSearchParams {
    // The improving search: take a few columns out, cover again, drop what became redundant.
    std::int64_t improveWork = 60'000'000; // entry visits for the whole search
    std::int64_t improveSteps = 40'000;
    std::int64_t improvePatienceMin = 1'000;
    std::int64_t improvePatiencePerRow = 20;
    unsigned improveSeed = 20261215;
    // The weighted search: rows that stay open gain weight, so it leaves where it is stuck.
    std::int64_t weightedWork = 80'000'000; // entry visits for the whole search
    // A search that found its last better cover in the later half of its steps is still
    // finding them: past weightedWork it goes on while that holds, up to this many visits.
    std::int64_t weightedMaxWork = 0;
    int weightedSteps = 200'000;
    std::int64_t weightedPatienceMin = 2'000;
    std::int64_t weightedPatiencePerRow = 100;
    unsigned weightedSeed = 424242;
};

struct CoveringParams {
    // Covers of fewer columns than this are looked for; a cover is returned in any case.
    std::int64_t upperBound = INT64_MAX;
    // Branch-and-bound work (matrix entries visited) for the whole search.
    std::int64_t maxWork = 1'000'000;
    // A short branch and bound before the local searches often settles the problem for less
    // than they cost: this many entries per matrix entry and at least the minimum, but no
    // more than a quickShare-th of maxWork.
    std::int64_t quickWorkPerEntry = 10;
    std::int64_t quickWorkMin = 2'000;
    std::int64_t quickShare = 10;
    // After the local searches, the full branch and bound runs only up to this gap between
    // the cover and the bound of independent rows; past it, it has little chance.
    std::int64_t branchGap = 6;
    // The Lagrangian bound: subgradient steps, bounded by its work in matrix entries; with
    // fewer steps than the minimum it would not come near the bound and is not tried.
    std::int64_t lagrangeSteps = 300;
    std::int64_t lagrangeMinSteps = 30;
    std::int64_t lagrangeWork = 4'000'000;
    // Rounds of the reductions; each round runs while the last one changed the matrix.
    int maxReductionRounds = 20;
    LocalSearchParams search;
};

/// What solveCovering did, summed over the calls given the same record.
struct CoveringStats {
    int searches = 0;
    int proven = 0;              // searches whose cover is proven to have the fewest columns
    int localSearches = 0;       // searches that needed the local searches
    std::int64_t branchWork = 0; // matrix entries the branch and bound visited
    std::int64_t localWork = 0;  // matrix entries the local searches visited
    // The last search: the matrix after the reductions, the first (greedy) cover and the
    // best lower bound.
    int rows = 0;
    int columns = 0;
    int forced = 0;
    std::int64_t greedySize = 0;
    std::int64_t lowerBound = 0;
};

struct CoverSolution {
    std::vector<int> columns; // sorted
    bool minimum = false;     // no cover with fewer columns exists
};

/// A small cover of `rows` over columns 0..costs.size()-1, fewest columns first, then least
/// cost. The branch and bound looks for covers of fewer than params.upperBound columns within
/// params.maxWork matrix entries; `minimum` is set when the cover found is proven smallest (or
/// when no cover under the upper bound exists and the one returned meets it).
CoverSolution solveCovering(const std::vector<std::vector<int>>& rows,
                            const std::vector<int>& costs, const CoveringParams& params = {},
                            CoveringStats* stats = nullptr);

/// Adds to `chosen` columns that cover the rows it leaves open: the column that covers most
/// rows still open, the cheaper of equal ones, until none is left.
void completeGreedily(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
                      std::vector<int>& chosen);

/// Drops from `chosen` columns whose rows the others cover, the costlier first.
void dropRedundant(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
                   std::vector<int>& chosen);

} // namespace covering
