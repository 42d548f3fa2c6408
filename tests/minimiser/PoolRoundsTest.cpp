// Pools of primes in rounds, and the test of whether a pool's covering rows are in reach,
// on functions whose minimum is known: among them functions of the kind the rounds are for,
// whose don't-care set is far larger than the on set.
#include "minimiser/PoolRounds.h"
#include "minimiser/Exact.h"
#include "MinimiserTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace minimiser;
using namespace minimiser::testsupport;

/// A function of n inputs and m outputs with about 4 % of its points on, 10 % off and the
/// rest free, as an fr-type PLA of minterm rows.
std::string sparsePla(std::mt19937& rng, int n, int m) {
    std::string pla = ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n.type fr\n";
    for (unsigned x = 0; x < (1u << n); ++x) {
        std::string outs;
        bool any = false;
        for (int j = 0; j < m; ++j) {
            const unsigned draw = rng() % 100;
            const char c = draw < 4 ? '1' : draw < 14 ? '0' : '-';
            any |= c != '-';
            outs += c;
        }
        if (!any) {
            continue;
        }
        for (int v = 0; v < n; ++v) {
            pla += ((x >> v) & 1) ? '1' : '0';
        }
        pla += ' ' + outs + '\n';
    }
    return pla;
}

/// A function of n inputs and m outputs whose on rows are cubes of up to three free inputs
/// (so that primes can cut them), off rows cubes of 3 or 4 literals in some outputs, and the
/// rest free, as an fr-type PLA.
std::string sparseCubePla(unsigned seed, int n, int m) {
    std::mt19937 rng(seed);
    auto cube = [&](int literals) {
        std::string c(static_cast<std::size_t>(n), '-');
        for (int k = 0; k < literals; ++k) {
            std::size_t v;
            do {
                v = rng() % static_cast<unsigned>(n);
            } while (c[v] != '-');
            c[v] = rng() % 2 ? '1' : '0';
        }
        return c;
    };
    auto meet = [](const std::string& a, const std::string& b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != '-' && b[i] != '-' && a[i] != b[i]) {
                return false;
            }
        }
        return true;
    };
    std::string pla = ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n.type fr\n";
    std::vector<std::pair<std::string, std::string>> off;
    for (int r = 0; r < 3 * m; ++r) {
        std::string outs;
        for (int j = 0; j < m; ++j) {
            outs += rng() % 4 == 0 ? '0' : '-';
        }
        off.emplace_back(cube(3 + static_cast<int>(rng() % 2)), outs);
        pla += off.back().first + ' ' + outs + '\n';
    }
    for (int r = 0; r < 6 * m; ++r) {
        const std::string in = cube(n - static_cast<int>(rng() % 4));
        std::string outs;
        bool any = false;
        for (int j = 0; j < m; ++j) {
            bool on = rng() % 3 == 0;
            for (const auto& [offIn, offOut] : off) {
                on = on && !(offOut[static_cast<std::size_t>(j)] == '0' && meet(in, offIn));
            }
            outs += on ? '1' : '-';
            any |= on;
        }
        if (any) {
            pla += in + ' ' + outs + '\n';
        }
    }
    return pla;
}

/// The minimum from all primes: these functions have few inputs, and the search over every
/// prime finishes.
int minimumOf(const Problem& p) {
    Cover result;
    EXPECT_TRUE(coverFromPrimes(p, result, 100'000));
    return result.size();
}

/// The first pool misses the minimum of all primes and the rounds reach it, with a correct
/// cover; `one` is the first pool's cover.
void expectRoundsReachWhatOnePoolMisses(const Problem& p, const PrimePoolParams& params,
                                        Cover& one) {
    Cover rounds;
    ASSERT_TRUE(coverFromPool(p, p.on, one, params));
    ASSERT_TRUE(coverFromPoolRounds(p, p.on, rounds, params));
    const int minimum = minimumOf(p);
    EXPECT_GT(one.size(), minimum);
    EXPECT_EQ(rounds.size(), minimum);
    expectCorrect(p, rounds);
}

/// With `params` the rounds reach the minimum of all primes, with a correct cover; with
/// `without` applied to them, they end above it.
void expectRoundsReachTheMinimumOnlyWith(const Problem& p, PrimePoolParams params,
                                         void (*without)(PrimePoolParams&)) {
    const int minimum = minimumOf(p);
    Cover with, other;
    ASSERT_TRUE(coverFromPoolRounds(p, p.on, with, params));
    EXPECT_EQ(with.size(), minimum);
    expectCorrect(p, with);
    without(params);
    ASSERT_TRUE(coverFromPoolRounds(p, p.on, other, params));
    EXPECT_GT(other.size(), minimum);
}

/// The function of a case, drawn from its own seed: 3 to 6 outputs, and the fewest inputs of
/// its kind or one or two more (7 for functions of minterms, 8 for functions of cubes).
struct SparseCase {
    unsigned seed;
};

void PrintTo(const SparseCase& c, std::ostream* os) {
    *os << "seed " << c.seed;
}

constexpr int kMintermInputs = 7;
constexpr int kCubeInputs = 8;

int inputsOf(unsigned seed, int fewest) {
    return fewest + static_cast<int>(seed % 3);
}

int outputsOf(unsigned seed) {
    return 3 + static_cast<int>(seed % 4);
}

std::string sparsePlaOf(unsigned seed) {
    std::mt19937 rng(seed);
    return sparsePla(rng, inputsOf(seed, kMintermInputs), outputsOf(seed));
}

std::string sparseCubePlaOf(unsigned seed) {
    return sparseCubePla(seed, inputsOf(seed, kCubeInputs), outputsOf(seed));
}

/// A case's name: its seed and the shape of its function.
std::string caseName(unsigned seed, int fewest) {
    return "seed" + std::to_string(seed) + "_" + std::to_string(inputsOf(seed, fewest)) + "in_" +
           std::to_string(outputsOf(seed)) + "out";
}

std::string mintermCaseName(const testing::TestParamInfo<SparseCase>& info) {
    return caseName(info.param.seed, kMintermInputs);
}

std::string cubeCaseName(const testing::TestParamInfo<SparseCase>& info) {
    return caseName(info.param.seed, kCubeInputs);
}

/// From the rows as given, the rounds reach the known minima.
TEST(PoolRoundsTest, RoundsReachTheKnownMinima) {
    for (const KnownMinimum& c : knownMinima()) {
        SCOPED_TRACE(c.name);
        Problem p = problemOf(c.pla);
        Cover result;
        ASSERT_TRUE(coverFromPoolRounds(p, p.on, result));
        EXPECT_EQ(result.size(), c.minimum);
        expectCorrect(p, result);
    }
}

/// Functions with a large don't-care set: the rounds' cover is correct and never larger than
/// the first pool's.
TEST(PoolRoundsTest, RoundsAreCorrectAndNoWorseThanOnePool) {
    for (unsigned seed = 0; seed < 30; ++seed) {
        const std::string pla = sparsePlaOf(seed);
        SCOPED_TRACE(pla);
        Problem p = problemOf(pla);
        Cover one, rounds;
        ASSERT_TRUE(coverFromPool(p, p.on, one));
        ASSERT_TRUE(coverFromPoolRounds(p, p.on, rounds));
        EXPECT_LE(rounds.size(), one.size());
        expectCorrect(p, rounds);
    }
}

class PoolRoundsMinimumTest : public testing::TestWithParam<SparseCase> {};

/// Functions with a large don't-care set where the first pool misses the minimum of all
/// primes by a term or two and the later rounds reach it.
TEST_P(PoolRoundsMinimumTest, LaterRoundsReachTheMinimum) {
    const std::string pla = sparsePlaOf(GetParam().seed);
    SCOPED_TRACE(pla);
    Problem p = problemOf(pla);
    Cover one;
    expectRoundsReachWhatOnePoolMisses(p, {}, one);
    // The rounds' covering searches share one budget, and so do their expansions: with
    // either spent, no round runs.
    for (const bool searches : {true, false}) {
        PrimePoolParams spent;
        (searches ? spent.roundSearchWork : spent.roundExpandWork) = 0;
        Cover none;
        MinimiserStats stats;
        ASSERT_TRUE(coverFromPoolRounds(p, p.on, none, spent, {}, &stats));
        EXPECT_EQ(none.size(), one.size());
        EXPECT_GT(stats.expandWork, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(LargeDontCares, PoolRoundsMinimumTest,
                         testing::Values(SparseCase{7}, SparseCase{15}, SparseCase{18},
                                         SparseCase{39}, SparseCase{45}),
                         mintermCaseName);

class PoolRoundsReachTest : public testing::TestWithParam<SparseCase> {};

/// The rounds' pools have more orders than the first, so more primes cut each on cube: after
/// a first pool whose rows are just in reach the rounds run all the same, and here reach the
/// minimum the first pool misses.
TEST_P(PoolRoundsReachTest, RoundsFollowAFirstPoolJustInReach) {
    const std::string pla = sparseCubePlaOf(GetParam().seed);
    SCOPED_TRACE(pla);
    Problem p = problemOf(pla);
    PrimePoolParams params;
    params.ordersPerSeed = 2;
    params.maxCutPoints = 0;
    params.maxPoolForGrownRows = 0; // a pool out of reach gives no cover
    const Cover first = primePool(p, p.on, params);
    params.maxCuts = 0;
    while (!poolRowsInReach(p, first, params.maxCuts, params.maxCutPoints)) {
        ++params.maxCuts;
    }
    Cover one;
    expectRoundsReachWhatOnePoolMisses(p, params, one);
}

INSTANTIATE_TEST_SUITE_P(CutOnCubes, PoolRoundsReachTest,
                         testing::Values(SparseCase{0}, SparseCase{7}, SparseCase{23},
                                         SparseCase{29}, SparseCase{35}),
                         cubeCaseName);

/// Whether the cube meets the off cover: a common input point of an off cube with one of
/// its outputs.
bool meetsOff(const Problem& p, const std::vector<Word>& c) {
    const CubeSpace& s = p.space;
    for (int k = 0; k < p.off.size(); ++k) {
        if (!inputsIntersect(c.data(), p.off[k], s.inWords)) {
            continue;
        }
        for (int j = 0; j < s.outputs; ++j) {
            if (testOutput(c.data() + s.inWords, j) && testOutput(p.off[k] + s.inWords, j)) {
                return true;
            }
        }
    }
    return false;
}

/// Every cube of the pool but those of the cover it was grown from is a prime: it meets no
/// off cube, and raising any of its inputs or adding any output would.
void expectPrimes(const Problem& p, const Cover& pool, const Cover& from) {
    const CubeSpace& s = p.space;
    for (int i = 0; i < pool.size(); ++i) {
        std::vector<Word> c(pool[i], pool[i] + s.words);
        bool given = false;
        for (int k = 0; k < from.size() && !given; ++k) {
            given = equal(c.data(), from[k], s.words);
        }
        if (given) {
            continue;
        }
        ASSERT_FALSE(meetsOff(p, c)) << "cube " << i;
        for (int v = 0; v < s.inputs; ++v) {
            if (getVar(c.data(), v) != 3) {
                std::vector<Word> raised = c;
                setVar(raised.data(), v, 3);
                EXPECT_TRUE(meetsOff(p, raised)) << "cube " << i << " input " << v;
            }
        }
        for (int j = 0; j < s.outputs; ++j) {
            if (!testOutput(c.data() + s.inWords, j)) {
                std::vector<Word> more = c;
                setOutput(more.data() + s.inWords, j);
                EXPECT_TRUE(meetsOff(p, more)) << "cube " << i << " output " << j;
            }
        }
    }
}

class PoolRoundsGatherTest : public testing::TestWithParam<SparseCase> {};

/// Pools of one literal order per cube, so that the orders find little: the primes the
/// rounds gather (a reduced cube takes in the on cubes it can hold, then is raised) are
/// primes, and with them the rounds reach the minimum, without them not.
TEST_P(PoolRoundsGatherTest, GatheredPrimesLetTheRoundsReachTheMinimum) {
    const std::string pla = sparseCubePlaOf(GetParam().seed);
    SCOPED_TRACE(pla);
    Problem p = problemOf(pla);
    PrimePoolParams params;
    params.ordersPerSeed = 1;
    params.roundOrdersPerSeed = 1;
    PrimePoolParams gathering = params;
    gathering.gatherPerSeed = params.roundGatherPerSeed;
    expectPrimes(p, primePool(p, p.on, gathering), p.on);
    expectRoundsReachTheMinimumOnlyWith(p, params,
                                        [](PrimePoolParams& q) { q.roundGatherPerSeed = 0; });
}

INSTANTIATE_TEST_SUITE_P(CutOnCubes, PoolRoundsGatherTest,
                         testing::Values(SparseCase{0}, SparseCase{6}, SparseCase{10},
                                         SparseCase{13}, SparseCase{27}),
                         cubeCaseName);

/// Pools of few literal orders, no gathering and three failed rounds at most, so that one step
/// of the rounds shows: on the function of `seed` the rounds reach the minimum with `params`,
/// and with `without` applied to them they do not.
void expectFewOrderRoundsNeed(unsigned seed, PrimePoolParams params,
                              void (*without)(PrimePoolParams&)) {
    const std::string pla = sparsePlaOf(seed);
    SCOPED_TRACE(pla);
    Problem p = problemOf(pla);
    params.ordersPerSeed = 2;
    params.roundOrdersPerSeed = 4;
    params.roundGatherPerSeed = 0;
    params.maxFailedRounds = 3;
    expectRoundsReachTheMinimumOnlyWith(p, params, without);
}

class PoolRoundsEqualCoverTest : public testing::TestWithParam<SparseCase> {};

/// A round that finds no smaller cover but one of as few terms grows the next pool around
/// that one, and on these functions the rounds then reach the minimum; tried again around the
/// same cover, they do not. The pools keep no covers found before: those would take the
/// rounds there too.
TEST_P(PoolRoundsEqualCoverTest, RoundsMoveOnFromACoverAsSmall) {
    PrimePoolParams params;
    params.keepFoundCovers = false;
    expectFewOrderRoundsNeed(GetParam().seed, params,
                             [](PrimePoolParams& q) { q.fromEqualCovers = false; });
}

INSTANTIATE_TEST_SUITE_P(LargeDontCares, PoolRoundsEqualCoverTest,
                         testing::Values(SparseCase{15}, SparseCase{18}, SparseCase{20},
                                         SparseCase{51}, SparseCase{52}),
                         mintermCaseName);

class PoolRoundsKeptCoversTest : public testing::TestWithParam<SparseCase> {};

/// Where every round's pool also holds the cubes of the covers found before, the rounds
/// reach the minimum on these functions by joining parts of them; with each pool around its
/// centre alone, they do not.
TEST_P(PoolRoundsKeptCoversTest, RoundsJoinTheCoversFoundBefore) {
    expectFewOrderRoundsNeed(GetParam().seed, {},
                             [](PrimePoolParams& q) { q.keepFoundCovers = false; });
}

INSTANTIATE_TEST_SUITE_P(LargeDontCares, PoolRoundsKeptCoversTest,
                         testing::Values(SparseCase{19}, SparseCase{26}, SparseCase{31},
                                         SparseCase{58}, SparseCase{63}),
                         mintermCaseName);

} // namespace
