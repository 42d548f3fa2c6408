// A bounded pool of primes around a cover found by other means, for problems whose primes are
// too many to list: each cube of the cover (and each on cube) is first reduced against the
// rest, then expanded to primes in several literal orders, so the covering search can choose
// among different primes than the one expansion the heuristic kept.
#pragma once

#include "minimiser/Minimiser.h"
#include "minimiser/MinimiserParams.h"

#include <cstdint>
#include <set>
#include <vector>

namespace minimiser {

/// A cover that holds each cube once, in the order the cubes first came.
class DistinctCubes {
public:
    explicit DistinctCubes(int words) : cubes(words) {}

    /// Adds cube c unless the cover holds it; true when it was added.
    bool add(const std::vector<Word>& c) {
        if (!seen.insert(c).second) {
            return false;
        }
        cubes.add(c.data());
        return true;
    }

    void addAll(const Cover& from) {
        for (int i = 0; i < from.size(); ++i) {
            add(std::vector<Word>(from[i], from[i] + from.words()));
        }
    }

    Cover cubes;

private:
    std::set<std::vector<Word>> seen;
};

/// Distinct primes of on + dc (against the off cover) expanded from the reduced cubes of
/// `cover` and of p.on, then params.gatherPerSeed more from each reduced cube after it took
/// in the on cubes it can hold, followed by the cubes of `cover` themselves, so the pool
/// always covers what `cover` covers, and those of `kept` where given. Deterministic. With
/// `stats`, adds the effort of reducing the cubes to its prime effort.
Cover primePool(const Problem& p, const Cover& cover, const PrimePoolParams& params = {},
                MinimiserStats* stats = nullptr, const Cover* kept = nullptr);

/// False when the on cubes cut (met but not contained) by more than maxCuts cubes of the pool
/// have more than maxCutPoints (point, output) pairs in all, so that the covering rows over
/// them are out of reach.
bool poolRowsInReach(const Problem& p, const Cover& pool, int maxCuts, double maxCutPoints);

/// Sets result to a cover of p chosen among the pool around `cover` (looking for fewer terms
/// than it has), the pool holding the cubes of `kept` too where given; false when the pool's
/// covering rows are beyond the bounds. `grown`, when given, tells whether the rows were
/// grown as the covers needed them.
bool coverFromPool(const Problem& p, const Cover& cover, Cover& result,
                   const PrimePoolParams& params = {}, const ExactParams& exact = {},
                   MinimiserStats* stats = nullptr, bool* grown = nullptr,
                   const Cover* kept = nullptr);

} // namespace minimiser
