// The lower bound on the terms of any cover that a run records when its covering search ran
// over all primes: never above the minimum, and absent when no such search ran.
#include "minimiser/Minimiser.h"
#include "MinimiserTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace minimiser;
using namespace minimiser::testsupport;

/// Functions whose minimum is known: their bound is that minimum.
TEST(TermsLowerBoundTest, BoundFromAllPrimesMeetsTheKnownMinimum) {
    for (const KnownMinimum& c : knownMinima()) {
        SCOPED_TRACE(c.name);
        Problem p = problemOf(c.pla);
        MinimiserStats stats;
        Cover got = minimise(p, {}, &stats);
        ASSERT_EQ(stats.primePath, ResultPath::tablePrimes);
        EXPECT_GT(stats.termsLowerBound, 0);
        // Small enough for the search to settle them by its bound: forced columns and the
        // bound of the rest together.
        EXPECT_EQ(stats.termsLowerBound, c.minimum);
        EXPECT_EQ(got.size(), c.minimum);

        // Without the primes there is no bound.
        MinimiserParams loopOnly;
        loopOnly.usePrimes = false;
        MinimiserStats loopStats;
        minimise(p, loopOnly, &loopStats);
        EXPECT_EQ(loopStats.termsLowerBound, 0);
    }
}

/// Random tables with don't cares: the bound never passes the table path's cover, and a
/// proven cover has one.
TEST(TermsLowerBoundTest, RandomTablesAreBoundFromBelow) {
    std::mt19937 rng(3);
    for (int round = 0; round < 20; ++round) {
        Table t = randomTable(rng, 6, 1 + round % 3, "10-");
        Problem p = problemOf(fdPla(t, 6));
        MinimiserStats stats;
        Cover got = minimise(p, {}, &stats);
        SCOPED_TRACE(fdPla(t, 6));
        EXPECT_LE(stats.termsLowerBound, got.size());
        if (stats.provenMinimal) {
            EXPECT_GT(stats.termsLowerBound, 0);
        }
        expectCorrect(p, got);
    }
}

} // namespace
