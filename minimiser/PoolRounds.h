// Prime pools in rounds: the cover chosen from one pool seeds the next, whose expansions
// start from its cubes, as long as the rounds keep finding covers of fewer terms.
#pragma once

#include "minimiser/PrimePool.h"

namespace minimiser {

/// Sets result to the smallest cover found by pools around `cover`, then around each better
/// cover found (or one of as few terms, found by a round that found none better), in new
/// literal orders each round, until params.maxFailedRounds in a row find none better or the
/// rounds are spent; false when the first pool gives no cover. With params.keepFoundCovers
/// every round's pool also holds the cubes of the covers found before (the cover given
/// among them). Rounds follow only a first pool that took at least params.minRoundGain of
/// the terms off and whose rows were all built. The rounds' covering searches get more
/// work per search and one budget for all of them (params.roundImproveScale,
/// params.roundWeightedScale, params.roundWeightedStretch, params.roundSearchWork); their
/// pools may have more primes cutting an on cube, in the ratio of their orders to the first
/// pool's.
bool coverFromPoolRounds(const Problem& p, const Cover& cover, Cover& result,
                         const PrimePoolParams& params = {}, const ExactParams& exact = {},
                         MinimiserStats* stats = nullptr);

} // namespace minimiser
