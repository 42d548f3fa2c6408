// The lower bound on the terms of any cover that a run records when its covering search ran
// over all primes: never above the minimum, and absent when no such search ran.
#include "minimiser/Minimiser.h"
#include "MinimiserTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

/// Where the don't-care set was too large to compute, the problem holds only part of it (here
/// none). The primes then come from the off cover, over the table and through the recursion
/// alike: the known minima are reached, and no bound passes them.
TEST(TermsLowerBoundTest, DontCaresKnownInPartGiveNoFalseBound) {
    std::vector<KnownMinimum> cases = knownMinima();
    // Without its don't cares 001 and 010 the on points 000 and 011 are two primes.
    cases.push_back({"on points joined by don't cares",
                     ".i 3\n.o 1\n.type fr\n000 1\n011 1\n1-- 0\n.e\n", 1});
    for (const bool table : {true, false}) {
        for (const KnownMinimum& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (table ? " over the table" : " by recursion"));
            Problem p = problemOf(c.pla);
            p.dc = Cover(p.space.words);
            p.dcPartial = true;
            MinimiserParams params;
            if (!table) {
                params.exact.maxInputs = 0;
            }
            MinimiserStats stats;
            Cover got = minimise(p, params, &stats);
            expectCorrect(p, got);
            EXPECT_EQ(got.size(), c.minimum);
            EXPECT_LE(stats.termsLowerBound, c.minimum);
        }
    }
}

} // namespace
