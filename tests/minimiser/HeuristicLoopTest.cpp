// The steps of the heuristic loop against brute force over small functions: essential primes,
// irredundant covers of fewest cubes, and whole runs of the loop alone.
#include "MinimiserTestSupport.h"
#include "minimiser/Brevoxil.h"
#include "minimiser/Minimiser.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace minimiser;
using namespace minimiser::testsupport;

/// Every multi-output prime with an on point: an input cube with all the outputs whose
/// points it may hold, that no single raise keeps.
Cover brutePrimes(const CubeSpace& s, const Table& t, int n) {
    // allowed(c) gives, per output, whether the input cube c holds no off point of that output,
    // found by trying each of the 2^n minterms.
    const int m = static_cast<int>(t.size());
    auto allowed = [&](const Word* c) {
        std::vector<char> ok(m, 1);
        for (unsigned x = 0; x < (1u << n); ++x) {
            if (cubeHolds(c, x, n)) {
                for (int j = 0; j < m; ++j) {
                    ok[j] &= t[j][x] != '0';
                }
            }
        }
        return ok;
    };
    Cover primes(s.words);
    // There are 3^n input cubes, because each variable takes one of three values.
    int cubes = 1;
    for (int v = 0; v < n; ++v) {
        cubes *= 3;
    }
    std::vector<Word> c(s.words);
    for (int index = 0; index < cubes; ++index) {
        setInputUniversal(s, c.data());
        // The base-3 digits of index pick each variable's value 1, 2 or 3; 3 is the value a raise
        // sets. For n = 2, index 5 has digits 2 then 1, so the values are 3 and 2.
        for (int v = 0, rest = index; v < n; ++v, rest /= 3) {
            setVar(c.data(), v, rest % 3 + 1);
        }
        std::vector<char> outs = allowed(c.data());
        // A cube that holds no on point of an allowed output is skipped, since no cover needs it.
        bool someOn = false;
        for (int j = 0; j < m; ++j) {
            for (unsigned x = 0; x < (1u << n); ++x) {
                someOn |= outs[j] && t[j][x] == '1' && cubeHolds(c.data(), x, n);
            }
        }
        bool prime = someOn;
        // The cube is prime only if raising any variable not already 3 loses at least one allowed
        // output. If some raise keeps them all, the cube lies inside a larger implicant.
        for (int v = 0; v < n && prime; ++v) {
            int value = getVar(c.data(), v);
            if (value == 3) {
                continue;
            }
            setVar(c.data(), v, 3);
            std::vector<char> raised = allowed(c.data());
            setVar(c.data(), v, value);
            bool keeps = true;
            for (int j = 0; j < m; ++j) {
                keeps &= !outs[j] || raised[j];
            }
            prime = !keeps;
        }
        if (!prime) {
            continue;
        }
        // The output part gets every output the cube may hold, the largest choice.
        for (int j = 0; j < m; ++j) {
            if (outs[j]) {
                setOutput(c.data() + s.inWords, j);
            }
        }
        primes.add(c.data());
    }
    return primes;
}

/// The on points (minterm, output) that each cube of f holds.
std::vector<std::vector<int>> onPoints(const CubeSpace& s, const Table& t, int n, const Cover& f) {
    // A point is numbered j * 2^n + x, so with n = 4, output 1 at minterm 5 is point 21. The same
    // numbering sizes holders and hits below.
    std::vector<std::vector<int>> points(f.size());
    for (int i = 0; i < f.size(); ++i) {
        for (int j = 0; j < static_cast<int>(t.size()); ++j) {
            for (unsigned x = 0; x < (1u << n); ++x) {
                if (t[j][x] == '1' && testOutput(f[i] + s.inWords, j) && cubeHolds(f[i], x, n)) {
                    points[i].push_back(j * (1 << n) + static_cast<int>(x));
                }
            }
        }
    }
    return points;
}

int onCount(const Table& t) {
    int count = 0;
    for (const auto& out : t) {
        for (char c : out) {
            count += c == '1';
        }
    }
    return count;
}

/// Whether f covers every on point and no off point.
bool correct(const CubeSpace& s, const Table& t, int n, const Cover& f) {
    // '-' points are not checked, since either value is allowed there.
    for (int j = 0; j < static_cast<int>(t.size()); ++j) {
        for (unsigned x = 0; x < (1u << n); ++x) {
            bool in = false;
            for (int i = 0; i < f.size(); ++i) {
                in |= testOutput(f[i] + s.inWords, j) && cubeHolds(f[i], x, n);
            }
            if ((t[j][x] == '1' && !in) || (t[j][x] == '0' && in)) {
                return false;
            }
        }
    }
    return true;
}

/// The fewest cubes of f that hold every on point, by exhaustive branching.
int fewestCubes(const std::vector<std::vector<int>>& points, int pointCount) {
    // holders[p] lists the cubes that hold point p; points that no cube holds are left out of the
    // search.
    std::vector<std::vector<int>> holders(pointCount);
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        for (int p : points[i]) {
            holders[p].push_back(i);
        }
    }
    std::vector<int> hits(pointCount, 0);
    // Starts one above the cube count, so any complete choice improves on it.
    int best = static_cast<int>(points.size()) + 1;
    auto search = [&](auto& self, int used) -> void {
        // Prunes any branch that cannot beat the best cover found so far.
        if (used >= best) {
            return;
        }
        // Branches on the uncovered point with the fewest holders, which keeps the branching
        // small; every cover must take one of that point's holders.
        int open = -1;
        for (int p = 0; p < pointCount; ++p) {
            if (!holders[p].empty() && hits[p] == 0 &&
                (open < 0 || holders[p].size() < holders[open].size())) {
                open = p;
            }
        }
        if (open < 0) {
            best = used;
            return;
        }
        for (int i : holders[open]) {
            for (int p : points[i]) {
                // hits counts, per point, how many chosen cubes hold it; the decrement after the
                // recursion restores it for the next holder.
                ++hits[p];
            }
            self(self, used + 1);
            for (int p : points[i]) {
                --hits[p];
            }
        }
    };
    search(search, 0);
    return best;
}

struct Shape {
    unsigned seed;
    int n, m;
    const char* mix;
};

/// "seed1001_6in_1out": the case's own figures, the same on every build.
std::string shapeName(const Shape& c) {
    // Built only from the case's numbers, so test names stay stable; it is used as the
    // parameterised test suffix.
    return "seed" + std::to_string(c.seed) + "_" + std::to_string(c.n) + "in_" +
           std::to_string(c.m) + "out";
}

// Lets gtest print a failing parameter with its name and mix instead of raw bytes.
void PrintTo(const Shape& c, std::ostream* os) {
    *os << shapeName(c) << " mix " << c.mix;
}

class LoopSteps : public testing::TestWithParam<Shape> {};

TEST_P(LoopSteps, EssentialPrimesAreThoseWithAnOnPointNoOtherPrimeHolds) {
    const Shape c = GetParam();
    std::mt19937 rng(c.seed);
    Table t = randomTable(rng, c.n, c.m, c.mix);
    Problem p = problemOf(fdPla(t, c.n));
    Cover primes = brutePrimes(p.space, t, c.n);
    auto points = onPoints(p.space, t, c.n, primes);
    // Counts how many primes hold each on point; an on point with a single holder makes that prime
    // essential.
    std::vector<int> holders(static_cast<std::size_t>(c.m) << c.n, 0);
    for (const auto& list : points) {
        for (int q : list) {
            ++holders[q];
        }
    }
    std::set<std::string> expected;
    for (int i = 0; i < primes.size(); ++i) {
        for (int q : points[i]) {
            if (holders[q] == 1) {
                expected.insert(cubeText(p.space, primes[i]));
            }
        }
    }
    // The test holds for any prime cover: all primes, and an irredundant part of them.
    Cover smaller = irredundantCover(p, primes);
    for (const Cover* f : {&primes, &smaller}) {
        Cover got = essentialPrimes(p, *f);
        std::set<std::string> names;
        for (int i = 0; i < got.size(); ++i) {
            names.insert(cubeText(p.space, got[i]));
        }
        EXPECT_EQ(names, expected) << "cover of " << f->size() << " primes";
    }
}

TEST_P(LoopSteps, IrredundantKeepsTheFewestPrimes) {
    const Shape c = GetParam();
    std::mt19937 rng(c.seed);
    Table t = randomTable(rng, c.n, c.m, c.mix);
    Problem p = problemOf(fdPla(t, c.n));
    Cover primes = brutePrimes(p.space, t, c.n);
    Cover got = irredundantCover(p, primes);
    EXPECT_TRUE(correct(p.space, t, c.n, got));
    // The irredundant cover must be as small as the exhaustive minimum over the same primes.
    EXPECT_EQ(got.size(), fewestCubes(onPoints(p.space, t, c.n, primes), c.m << c.n));
}

TEST_P(LoopSteps, LoopAloneGivesACorrectCoverNoLargerThanTheOnCover) {
    const Shape c = GetParam();
    std::mt19937 rng(c.seed);
    Table t = randomTable(rng, c.n, c.m, c.mix);
    Problem p = problemOf(fdPla(t, c.n));
    MinimiserParams loopOnly;
    loopOnly.usePrimes = false;
    Cover got = minimise(p, loopOnly);
    EXPECT_TRUE(correct(p.space, t, c.n, got));
    // Without the prime table, the loop may end up to two cubes above the minimum, but never above
    // one cube per on point.
    EXPECT_LE(got.size(),
              fewestCubes(onPoints(p.space, t, c.n, brutePrimes(p.space, t, c.n)), c.m << c.n) + 2);
    EXPECT_LE(got.size(), onCount(t));
}

/// The record of a run: small functions go through the table of primes, whose covering
/// search proves its cover; a proof is only claimed for the fewest terms. The loop alone
/// proves nothing.
TEST_P(LoopSteps, RunRecordTellsThePathAndProvesOnlyTheMinimum) {
    const Shape c = GetParam();
    std::mt19937 rng(c.seed);
    Table t = randomTable(rng, c.n, c.m, c.mix);
    Problem p = problemOf(fdPla(t, c.n));
    MinimiserStats stats;
    Cover got = minimise(p, {}, &stats);
    // With default parameters, the result may come from the loop or from the prime table. The
    // prime table must still run on these small functions and prove the minimum.
    EXPECT_TRUE(stats.path == ResultPath::loop || stats.path == ResultPath::tablePrimes)
        << pathName(stats.path);
    EXPECT_EQ(stats.primePath, ResultPath::tablePrimes);
    EXPECT_TRUE(stats.provenMinimal);
    EXPECT_EQ(got.size(),
              fewestCubes(onPoints(p.space, t, c.n, brutePrimes(p.space, t, c.n)), c.m << c.n));
    // Effort was spent on a first cover, and at least one covering search ran.
    EXPECT_GT(stats.firstCoverEffort, 0);
    EXPECT_GE(stats.covering.searches, 1);

    MinimiserParams loopOnly;
    loopOnly.usePrimes = false;
    MinimiserStats loopStats;
    minimise(p, loopOnly, &loopStats);
    // With the loop alone, the record names the loop, claims no proof and shows no covering
    // search.
    EXPECT_EQ(loopStats.path, ResultPath::loop);
    EXPECT_FALSE(loopStats.provenMinimal);
    EXPECT_EQ(loopStats.covering.searches, 0);
}

// Greedy irredundant covers miss the minimum of the first four.
INSTANTIATE_TEST_SUITE_P(SmallFunctions, LoopSteps,
                         testing::Values(Shape{1001, 6, 1, "10"}, Shape{2001, 5, 2, "110-"},
                                         Shape{3002, 4, 3, "10-"}, Shape{4, 5, 1, "10-"},
                                         Shape{2, 4, 2, "10-"}, Shape{4, 5, 2, "10--0"},
                                         Shape{6, 5, 3, "100"}, Shape{8, 6, 2, "1000-"}),
                         [](const auto& info) { return shapeName(info.param); });

TEST(HeuristicLoop, CyclicFunctionsReachTheirMinimum) {
    struct Case {
        int n;
        std::vector<unsigned> on;
    };
    // No prime is essential in these; greedy choices among equal primes go wrong easily.
    const Case cases[] = {
        {3, {0, 1, 2, 5, 6, 7}},
        {4, {0, 1, 2, 5, 6, 7, 8, 9, 10, 13, 14, 15}},
        {4, {0, 2, 3, 4, 5, 7, 8, 10, 11, 13, 15}},
        {5, {0, 1, 3, 7, 15, 31, 30, 28, 24, 16, 2, 6, 14, 12, 8, 9, 25, 27, 19, 18}},
    };
    for (const Case& c : cases) {
        // One output, with every minterm off except those listed.
        Table t(1, std::string(1u << c.n, '0'));
        for (unsigned x : c.on) {
            t[0][x] = '1';
        }
        Problem p = problemOf(fdPla(t, c.n));
        MinimiserParams loopOnly;
        loopOnly.usePrimes = false;
        Cover got = minimise(p, loopOnly);
        EXPECT_TRUE(correct(p.space, t, c.n, got));
        // The point count is 1 << n because there is a single output.
        EXPECT_EQ(got.size(),
                  fewestCubes(onPoints(p.space, t, c.n, brutePrimes(p.space, t, c.n)), 1 << c.n))
            << c.on.size() << " points";
    }
}

TEST(HeuristicLoop, MintermRowsOfSeveralOutputsReachTheMinimum) {
    // Rows that name all their outputs at once: expanded whole, they settle two terms above
    // the minimum; split by output first, the loop finds it.
    const Table t = {"011100--1-01110011110011011100-0", "110111010-0-111-001-00-110-11011",
                     "011000-0111111001111000111-00011"};
    // Three outputs over five inputs, given as one row per minterm that names all outputs at once.
    Problem p = problemOf(fdPla(t, 5));
    MinimiserParams loopOnly;
    loopOnly.usePrimes = false;
    Cover got = minimise(p, loopOnly);
    EXPECT_TRUE(correct(p.space, t, 5, got));
    // 3 << 5 = 96 points: three outputs of 32 minterms each.
    EXPECT_EQ(got.size(), fewestCubes(onPoints(p.space, t, 5, brutePrimes(p.space, t, 5)), 3 << 5));
}

} // namespace
