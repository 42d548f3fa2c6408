// The pool of primes expanded around a given cover, and covers chosen from it: always correct,
// and minimum on small functions where the pool holds the primes a minimum cover needs.
#include "minimiser/PrimePool.h"
#include "MinimiserTestSupport.h"
#include "minimiser/Brevoxil.h"
#include "minimiser/Exact.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

using namespace minimiser;
using namespace minimiser::testsupport;

/// From a poor cover (the rows as given, or the heuristic's cover), the pool's cover reaches
/// the known minimum.
TEST(PrimePoolTest, CoverFromPoolReachesTheMinimum) {
    std::vector<KnownMinimum> cases = knownMinima();
    // The shared term carries both outputs only when the output part is raised.
    cases.push_back({"shared term", ".i 3\n.o 2\n110 10\n111 10\n111 01\n001 01\n011 01\n", 3});
    for (const KnownMinimum& c : cases) {
        for (bool fromRows : {true, false}) {
            for (bool grown : {false, true}) {
                SCOPED_TRACE(std::string(c.name) +
                             (fromRows ? ", from the rows" : ", from the loop") +
                             (grown ? ", rows grown as needed" : ""));
                Problem p = problemOf(c.pla);
                MinimiserParams loopOnly;
                loopOnly.usePrimes = false;
                Cover seed = fromRows ? p.on : minimise(p, loopOnly);
                Cover pool = primePool(p, seed), result;
                ASSERT_TRUE(grown ? coverFromImplicantsAsNeeded(p, pool, result, 1000)
                                  : coverFromImplicants(p, pool, result, 1000));
                EXPECT_EQ(result.size(), c.minimum);
                expectCorrect(p, result);
            }
        }
    }
}

/// Random multi-output functions with don't cares: the pool's cover is correct point by point,
/// and no larger than the cover the pool started from.
TEST(PrimePoolTest, CoverFromPoolIsCorrect) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        const int n = 3 + round % 4, m = 1 + round % 3;
        std::ostringstream pla;
        pla << ".i " << n << "\n.o " << m << "\n.type fd\n";
        for (unsigned x = 0; x < (1u << n); ++x) {
            for (int v = 0; v < n; ++v) {
                pla << (((x >> v) & 1) ? '1' : '0');
            }
            pla << ' ';
            for (int j = 0; j < m; ++j) {
                pla << "10--0"[rng() % 5];
            }
            pla << '\n';
        }
        SCOPED_TRACE(pla.str());
        Problem p = problemOf(pla.str());
        Cover result;
        ASSERT_TRUE(coverFromImplicants(p, primePool(p, p.on), result, p.on.size() + 1));
        EXPECT_LE(result.size(), p.on.size());
        expectCorrect(p, result);
    }
}

/// An on cube cut by many primes of the pool is in reach while the (point, output) pairs of
/// all such cubes stay within the bound, however many primes cut them: cut into single
/// points it gives a row per pair at most. One output, 12 inputs; the on cube has its last
/// `free` inputs free, and 512 primes fix input 11 (which is free only when free > 0, so
/// that they cut it) and leave inputs 0 to 8 '-' or 0 in every way.
TEST(PrimePoolTest, RowsOfCubesCutByManyPrimesAreInReachWhenTheirPointsAreFew) {
    struct Case {
        int free;
        double maxCutPoints;
        bool inReach;
    };
    const Case cases[] = {
        {0, 0, true},     // a point: nothing cuts it
        {3, 8, true},     // 8 pairs
        {3, 7, false},
        {3, 2'000, true},
        {11, 2'000, false}, // 2,048 pairs
        {11, 2'048, true},
    };
    const CubeSpace s(12, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE("free " + std::to_string(c.free) + ", bound " +
                     std::to_string(c.maxCutPoints));
        Problem p;
        p.space = s;
        p.on = Cover(s.words);
        Word* on = p.on.add();
        setInputUniversal(s, on);
        for (int v = 0; v < 12 - c.free; ++v) {
            setVar(on, v, 1);
        }
        setOutput(on + s.inWords, 0);
        Cover pool(s.words);
        for (unsigned fixed = 0; fixed < 512; ++fixed) {
            Word* prime = pool.add();
            setInputUniversal(s, prime);
            for (int v = 0; v < 9; ++v) {
                if ((fixed >> v) & 1) {
                    setVar(prime, v, 1);
                }
            }
            setVar(prime, 11, 1);
            setOutput(prime + s.inWords, 0);
        }
        EXPECT_EQ(poolRowsInReach(p, pool, 200, c.maxCutPoints), c.inReach);
    }
}

} // namespace
