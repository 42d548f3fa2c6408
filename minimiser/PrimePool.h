// A bounded pool of primes around a cover found by other means, for problems whose primes are
// too many to list: each cube of the cover (and each on cube) is first reduced against the
// rest, then expanded to primes in several literal orders, so the covering search can choose
// among different primes than the one expansion the heuristic kept.
#pragma once

#include "minimiser/Minimiser.h"

#include <cstdint>

namespace minimiser {

struct PrimePoolParams {
    int ordersPerSeed = 6;          // expansions of every reduced cube
    int maxPrimes = 20'000;          // of the whole pool
    std::int64_t maxEffort = 6'000'000; // for reducing the cubes
    // The covering rows split each on cube along the borders of the primes that cut it; past
    // this many such primes for one cube they are out of reach, and finding that out by
    // building them costs much more than this look.
    int maxCuts = 200;
    // Past maxCuts, the rows are grown as the covers need them for pools up to this size.
    int maxPoolForGrownRows = 2'500;
};

/// Distinct primes of on + dc (against the off cover) expanded from the reduced cubes of
/// `cover` and of p.on, followed by the cubes of `cover` themselves, so the pool always
/// covers what `cover` covers. Deterministic.
Cover primePool(const Problem& p, const Cover& cover, const PrimePoolParams& params = {});

/// False when some on cube is cut (met but not contained) by more than maxCuts cubes of the
/// pool, so that the covering rows over it are out of reach.
bool poolRowsInReach(const Problem& p, const Cover& pool, int maxCuts);

/// Sets result to a cover of p chosen among the pool around `cover` (looking for fewer terms
/// than it has); false when the pool's covering rows are beyond the bounds.
bool coverFromPool(const Problem& p, const Cover& cover, Cover& result,
                   const PrimePoolParams& params = {});

} // namespace minimiser
