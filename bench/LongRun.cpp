// A long run of the minimiser for the benchmark's "best cover known" of functions whose
// primes are too many to list: the normal result, then rounds of pools of primes from the on
// cover, in many more literal orders and rounds than the normal run's and from other random
// orders, with every pool's covering rows built and ten times the covering search's effort,
// repeated while any of them improves the best cover. Minutes, not seconds; never part of a
// normal run.
//
//   longrun IN OUT [-pos]
#include "minimiser/Brevoxil.h"
#include "minimiser/PlaWriter.h"
#include "minimiser/PoolRounds.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

using namespace minimiser;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: longrun IN OUT [-pos]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    PlaFile file = readPla(in);
    Problem p = buildProblem(file, argc > 3 && std::string(argv[3]) == "-pos");
    Cover best = minimise(p);
    std::cerr << "normal: " << best.size() << "\n";
    // Written again after every improvement, so that a run cut short keeps its best.
    auto write = [&] {
        std::ofstream out(argv[2], std::ios::binary);
        writePla(out, p.space, best);
    };
    write();
    // The covering searches get ten times the effort of the normal run's.
    ExactParams exact;
    covering::LocalSearchParams& search = exact.covering.search;
    for (std::int64_t* x : {&search.improveWork, &search.improveSteps, &search.improvePatienceMin,
                            &search.improvePatiencePerRow, &search.weightedWork,
                            &search.weightedPatienceMin, &search.weightedPatiencePerRow}) {
        *x *= 10;
    }
    search.weightedSteps *= 10;
    PrimePoolParams pool;
    pool.maxPrimes = 200'000;
    pool.maxEffort = 1'000'000'000LL;
    pool.maxCuts = 1'000'000;
    // The normal run bounds the work of all its rounds together; a long run does not.
    pool.roundSearchWork = INT64_MAX;
    pool.roundExpandWork = INT64_MAX;
    // Rounds of pools with many more orders and rounds than the normal run's, from other
    // random orders, as long as any of them improves the best cover.
    for (bool better = true; better;) {
        better = false;
        for (int orders : {6, 12, 24}) {
            for (unsigned seed = 1; seed <= 4; ++seed) {
                PrimePoolParams rounds = pool;
                rounds.ordersPerSeed = orders;
                rounds.orderSeed = 1000 * seed + static_cast<unsigned>(orders);
                rounds.maxRounds = 60;
                rounds.maxFailedRounds = 6;
                rounds.minRoundGain = 0;
                Cover c;
                // Rounds follow only a first pool that found a smaller cover, which around
                // the normal result is rare: they start from the on cover instead.
                if (coverFromPoolRounds(p, p.on, c, rounds, exact) && c.size() < best.size()) {
                    best = c;
                    better = true;
                    write();
                    std::cerr << "pools of " << orders << " orders, seed " << seed << ": "
                              << best.size() << "\n";
                }
            }
        }
    }
    std::cout << best.size() << "\n";
    return 0;
}
