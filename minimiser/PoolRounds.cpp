#include "minimiser/PoolRounds.h"

namespace minimiser {

bool coverFromPoolRounds(const Problem& p, const Cover& cover, Cover& result,
                         const PrimePoolParams& params, const ExactParams& exact,
                         MinimiserStats* stats) {
    bool grown = false;
    if (!coverFromPool(p, cover, result, params, exact, stats, &grown)) {
        return false;
    }
    if (grown || result.size() >= cover.size() ||
        result.size() > (1.0 - params.minRoundGain) * static_cast<double>(cover.size())) {
        return true;
    }
    PrimePoolParams next = params;
    next.ordersPerSeed = params.roundOrdersPerSeed;
    int failed = 0;
    for (int round = 1; round < params.maxRounds && failed < params.maxFailedRounds; ++round) {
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
