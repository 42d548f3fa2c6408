#include "minimiser/PoolRounds.h"

namespace minimiser {

bool coverFromPoolRounds(const Problem& p, const Cover& cover, Cover& result,
                         const PrimePoolParams& params, const ExactParams& exact,
                         MinimiserStats* stats) {
    bool grown = false;
    if (!coverFromPool(p, cover, result, params, exact, stats, &grown))
        return false;
    if (result.size() >= cover.size())
        return true;
    const int rounds = grown ? params.maxGrownRounds : params.maxRounds;
    PrimePoolParams next = params;
    int failed = 0;
    for (int round = 1; round < rounds && failed < params.maxFailedRounds; ++round) {
        Cover better;
        // A round that finds nothing better is tried again in other literal orders.
        next.orderSeed = params.orderSeed + static_cast<unsigned>(round);
        if (coverFromPool(p, result, better, next, exact, stats) && better.size() < result.size()) {
            result = std::move(better);
            failed = 0;
        } else {
            ++failed;
        }
    }
    return true;
}

} // namespace minimiser
