// Minimisation without the off cover, for functions whose complement is out of reach: cubes
// raised inside the on and don't-care set, distance-one merges where the effort is spent, and
// what the run records when a step stops short. Results are checked point by point against
// the table they came from.
#include "MinimiserTestSupport.h"
#include "minimiser/Brevoxil.h"
#include "minimiser/Minimiser.h"
#include "minimiser/WithoutOffSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace minimiser;
using namespace minimiser::testsupport;

/// The table of n inputs that is 1 in output j exactly on the points of the cubes given for
/// it (text over the inputs, input 0 first), 0 elsewhere.
Table tableOf(int n, int m, const std::vector<std::pair<std::string, int>>& cubes) {
    Table t(m, std::string(1u << n, '0'));
    for (const auto& [text, j] : cubes) {
        for (unsigned x = 0; x < (1u << n); ++x) {
            bool in = true;
            for (int v = 0; v < n && in; ++v) {
                in = text[v] == '-' || text[v] - '0' == static_cast<int>((x >> v) & 1);
            }
            if (in) {
                t[j][x] = '1';
            }
        }
    }
    return t;
}

/// Every 1 of the table covered, no 0.
void expectCoversTable(const CubeSpace& s, const Cover& f, const Table& t) {
    for (int j = 0; j < s.outputs; ++j) {
        for (unsigned x = 0; x < (1u << s.inputs); ++x) {
            if (t[j][x] != '-') {
                EXPECT_EQ(coverHolds(s, f, x, j), t[j][x] == '1') << "point " << x << " output " << j;
            }
        }
    }
}

std::set<std::string> textsOf(const CubeSpace& s, const Cover& f) {
    std::set<std::string> texts;
    for (int i = 0; i < f.size(); ++i) {
        texts.insert(cubeText(s, f[i]));
    }
    return texts;
}

struct KnownCase {
    const char* name;
    int n, m;
    std::vector<std::pair<std::string, int>> cubes;
    int minimum;
};

// Given as all their minterms; the minimum is the number of planted cubes: each is a prime
// that no other holds, once cubes of several outputs are counted once.
const KnownCase kKnown[] = {
    {"one cube", 6, 1, {{"11----", 0}}, 1},
    {"cubes on disjoint inputs", 10, 1, {{"111-------", 0}, {"---010----", 0}, {"------101-", 0}}, 3},
    {"a cube shared by two outputs", 6, 2, {{"11----", 0}, {"11----", 1}, {"--01--", 1}}, 2},
    {"outputs apart", 7, 3, {{"0-1----", 0}, {"1--1--0", 1}, {"-----11", 2}}, 3},
};

/// The complement is made out of reach by a tiny effort: the run minimises without it and
/// still reaches the minimum.
TEST(WithoutOffSet, ComplementOutOfReachStillGivesTheMinimum) {
    for (const KnownCase& c : kKnown) {
        SCOPED_TRACE(c.name);
        const Table t = tableOf(c.n, c.m, c.cubes);
        Problem p = buildProblem(plaOf(fdPla(t, c.n)), false, /*complementEffort=*/1);
        ASSERT_TRUE(p.offUnknown);
        MinimiserStats stats;
        Cover f = minimise(p, {}, &stats);
        EXPECT_EQ(stats.path, ResultPath::withoutOff);
        EXPECT_FALSE(stats.stoppedShort.happened()) << stats.stoppedShort.text();
        expectCoversTable(p.space, f, t);
        EXPECT_EQ(f.size(), c.minimum);
    }
}

/// Don't cares let the raise go further than the on points alone would.
TEST(WithoutOffSet, DontCaresWidenTheCubes) {
    const char* pla = ".i 4\n.o 1\n.type fd\n0000 1\n0011 1\n00-- -\n1111 1\n-111 -\n";
    Problem p = buildProblem(plaOf(pla), false, 1);
    ASSERT_TRUE(p.offUnknown);
    Cover f = minimise(p);
    EXPECT_EQ(textsOf(p.space, f), (std::set<std::string>{"00-- 1", "-111 1"}));
}

/// With no effort at all the cubes are not raised, but the minterms of a cube still merge
/// into it: the rows never come back as they were given.
TEST(WithoutOffSet, SpentEffortStillMergesTheRows) {
    const KnownCase cases[] = {
        {"one cube", 6, 1, {{"11----", 0}}, 1},
        {"cubes apart", 6, 2, {{"111---", 0}, {"0--1--", 1}}, 2},
    };
    for (const KnownCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Table t = tableOf(c.n, c.m, c.cubes);
        Problem p = buildProblem(plaOf(fdPla(t, c.n)), false, 1);
        ASSERT_TRUE(p.offUnknown);
        MinimiserParams params;
        params.loop.effortLimit = 0;
        MinimiserStats stats;
        Cover f = minimise(p, params, &stats);
        expectCoversTable(p.space, f, t);
        EXPECT_EQ(f.size(), c.minimum);
        EXPECT_TRUE(stats.stoppedShort.happened());
        EXPECT_NE(stats.stoppedShort.text().find("stopped at its effort limit"), std::string::npos);
    }
}

TEST(WithoutOffSet, DistanceOneMerges) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::set<std::string> merged;
    };
    const Case cases[] = {
        {"a pair", {"010 1", "011 1"}, {"01- 1"}},
        {"four into one", {"000 1", "001 1", "010 1", "011 1"}, {"0-- 1"}},
        {"other outputs stay apart", {"000 10", "001 01"}, {"000 10", "001 01"}},
        {"two inputs apart stay apart", {"000 1", "011 1"}, {"000 1", "011 1"}},
        {"copies and contained cubes go", {"01- 1", "01- 1", "010 1"}, {"01- 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& first = c.rows.front();
        const int n = static_cast<int>(first.find(' '));
        const int m = static_cast<int>(first.size()) - n - 1;
        std::string pla = ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n";
        for (const std::string& r : c.rows) {
            pla += r + "\n";
        }
        PlaFile file = plaOf(pla);
        Cover f = file.on;
        mergeDistanceOne(file.space, f);
        EXPECT_EQ(textsOf(file.space, f), c.merged);
    }
}

// Minterms of several outputs each, whose cubes differ output by output: a minterm shares
// its outputs with no neighbour, so they merge only output by output.
const KnownCase kPerOutput[] = {
    {"an input per output", 3, 2, {{"1--", 0}, {"-1-", 1}}, 2},
    {"nested cubes", 5, 3, {{"1----", 0}, {"11---", 1}, {"11-0-", 2}}, 3},
    {"a cube shared by two outputs", 6, 3, {{"11----", 0}, {"11----", 1}, {"--01--", 2}}, 2},
};

/// Merged output by output, the minterms of every output become its cube: the same points per
/// output, the known minimum of terms.
TEST(WithoutOffSet, MergeByOutputJoinsTheCubesOfEachOutput) {
    for (const KnownCase& c : kPerOutput) {
        SCOPED_TRACE(c.name);
        const Table t = tableOf(c.n, c.m, c.cubes);
        PlaFile file = plaOf(fdPla(t, c.n));
        Cover f = mergeByOutput(file.space, file.on);
        expectCoversTable(file.space, f, t);
        EXPECT_EQ(f.size(), c.minimum);
    }
}

/// A long cover of minterms is merged output by output before its first expand: with no
/// effort for expanding or for the passes, and no covers from primes, what the run makes of
/// the merged cubes is still correct and minimal.
TEST(WithoutOffSet, LongCoverOfMintermsIsMergedFirst) {
    for (const KnownCase& c : kPerOutput) {
        SCOPED_TRACE(c.name);
        const Table t = tableOf(c.n, c.m, c.cubes);
        Problem p = problemOf(fdPla(t, c.n));
        ASSERT_FALSE(p.offUnknown);
        MinimiserParams params;
        params.loop.effortLimit = 0;
        params.loop.loopEffortLimit = 0;
        params.loop.mergeFirstCubes = 1;
        params.usePrimes = false;
        Cover f = minimise(p, params);
        expectCorrect(p, f);
        EXPECT_EQ(f.size(), c.minimum);
    }
}

/// A run whose first cover runs out of effort still gives a correct cover, and says where it
/// stopped.
TEST(WithoutOffSet, LoopThatStopsShortSaysSo) {
    std::mt19937 rng(3);
    const Table t = randomTable(rng, 8, 3, "10-0");
    Problem p = problemOf(fdPla(t, 8));
    ASSERT_FALSE(p.offUnknown);
    MinimiserParams params;
    params.loop.effortLimit = 50;
    params.usePrimes = false;
    MinimiserStats stats;
    Cover f = minimise(p, params, &stats);
    expectCoversTable(p.space, f, t);
    EXPECT_EQ(stats.stoppedShort.step, "expanding the first cover");
    EXPECT_LT(stats.stoppedShort.done, stats.stoppedShort.of);
    // With the normal effort nothing stops short.
    MinimiserStats normal;
    minimise(p, {}, &normal);
    EXPECT_FALSE(normal.stoppedShort.happened());
}

} // namespace
