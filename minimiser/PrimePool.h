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
    std::int64_t maxEffort = 20'000'000; // for reducing the cubes
};

/// Distinct primes of on + dc (against the off cover) expanded from the reduced cubes of
/// `cover` and of p.on, followed by the cubes of `cover` themselves, so the pool always
/// covers what `cover` covers. Deterministic.
Cover primePool(const Problem& p, const Cover& cover, const PrimePoolParams& params = {});

} // namespace minimiser
