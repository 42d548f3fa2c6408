#include "minimiser/PoolRounds.h"

#include <algorithm>
#include <cstdint>

namespace minimiser {
namespace {

std::int64_t scaled(std::int64_t work, double scale) {
    return static_cast<std::int64_t>(scale * static_cast<double>(work));
}

} // namespace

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
    next.gatherPerSeed = params.roundGatherPerSeed;
    // More orders give more primes that cut each on cube: the bound on them grows alike, so
    // that the rounds reach the functions whose first pool was in reach.
    next.maxCuts = static_cast<int>(static_cast<std::int64_t>(params.maxCuts) *
                                    params.roundOrdersPerSeed /
                                    std::max(params.ordersPerSeed, 1));
    MinimiserStats own;
    MinimiserStats* st = stats ? stats : &own;
    const std::int64_t workBefore = st->covering.localWork;
    const std::int64_t expandBefore = st->expandWork;
    ExactParams roundExact = exact;
    covering::LocalSearchParams& search = roundExact.covering.search;
    const covering::LocalSearchParams& base = exact.covering.search;
    // The cover the next pool grows around: the best one, or a cover of as few terms that
    // the last round found.
    Cover centre = result;
    // The cubes of every cover found so far, each once: pools that hold them let the search
    // join parts of covers found around different centres.
    DistinctCubes found(p.space.words);
    auto keep = [&](const Cover& c) {
        if (params.keepFoundCovers) {
            found.addAll(c);
        }
    };
    keep(cover);
    keep(result);
    int failed = 0;
    for (int round = 1; round < params.maxRounds && failed < params.maxFailedRounds; ++round) {
        // The rounds' local searches share one budget of matrix entries, each search up to
        // its scale times its normal work: where it stops for want of progress (small
        // matrices) nothing changes; large matrices, whose searches stop at their work, get
        // more.
        const std::int64_t left = params.roundSearchWork - (st->covering.localWork - workBefore);
        if (left <= 0 || st->expandWork - expandBefore >= params.roundExpandWork) {
            break;
        }
        search.improveWork = std::min(left, scaled(base.improveWork, params.roundImproveScale));
        search.weightedWork = std::min(left, scaled(base.weightedWork, params.roundWeightedScale));
        search.weightedMaxWork =
            std::min(left, scaled(base.weightedWork,
                                  params.roundWeightedScale * params.roundWeightedStretch));
        search.weightedSteps = static_cast<int>(std::min<std::int64_t>(
            INT32_MAX, scaled(base.weightedSteps, params.roundWeightedScale)));
        Cover better;
        // A round that finds nothing better is tried again in other literal orders.
        next.orderSeed = params.orderSeed + static_cast<unsigned>(round);
        if (!coverFromPool(p, centre, better, next, roundExact, st, nullptr, &found.cubes)) {
            ++failed;
            continue;
        }
        keep(better);
        if (better.size() < result.size()) {
            result = better;
            centre = std::move(better);
            failed = 0;
            continue;
        }
        ++failed;
        if (params.fromEqualCovers && better.size() == result.size()) {
            if (coverCost(p.space, better) < coverCost(p.space, result)) {
                result = better;
            }
            centre = std::move(better);
        }
    }
    return true;
}

} // namespace minimiser
