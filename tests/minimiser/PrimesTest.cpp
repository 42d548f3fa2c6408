// Prime generation without a table, and covers chosen from such primes, against a brute-force
// enumeration of every cube and against functions whose minimum is known.
#include "minimiser/Primes.h"
#include "MinimiserTestSupport.h"
#include "minimiser/Brevoxil.h"
#include "minimiser/Exact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace minimiser;
using namespace minimiser::testsupport;

/// Every multi-output prime that meets the on set, by enumeration of all input cubes: the
/// outputs a cube may carry are those whose on and don't-care points hold all its points; it
/// is prime when no single raise keeps all of them.
std::set<std::string> brutePrimes(const std::vector<std::string>& t, int n) {
    const int m = static_cast<int>(t.size());
    auto allowed = [&](const std::string& cube) {
        std::string outs(m, '1');
        for (unsigned x = 0; x < (1u << n); ++x) {
            bool inside = true;
            for (int v = 0; v < n && inside; ++v) {
                inside = cube[v] == '-' || (cube[v] == '1') == bool((x >> v) & 1);
            }
            if (inside) {
                for (int j = 0; j < m; ++j) {
                    if (t[j][x] == '0') {
                        outs[j] = '0';
                    }
                }
            }
        }
        return outs;
    };
    std::set<std::string> primes;
    int cubes = 1;
    for (int v = 0; v < n; ++v) {
        cubes *= 3;
    }
    for (int index = 0; index < cubes; ++index) {
        std::string cube;
        for (int v = 0, rest = index; v < n; ++v, rest /= 3) {
            cube += "01-"[rest % 3];
        }
        std::string outs = allowed(cube);
        if (outs.find('1') == std::string::npos) {
            continue;
        }
        bool prime = true;
        for (int v = 0; v < n && prime; ++v) {
            if (cube[v] == '-') {
                continue;
            }
            std::string raised = cube;
            raised[v] = '-';
            prime = allowed(raised) != outs;
        }
        bool meetsOn = false;
        for (unsigned x = 0; x < (1u << n) && prime && !meetsOn; ++x) {
            bool inside = true;
            for (int v = 0; v < n && inside; ++v) {
                inside = cube[v] == '-' || (cube[v] == '1') == bool((x >> v) & 1);
            }
            for (int j = 0; j < m && inside && !meetsOn; ++j) {
                meetsOn = outs[j] == '1' && t[j][x] == '1';
            }
        }
        if (prime && meetsOn) {
            primes.insert(cube + " " + outs);
        }
    }
    return primes;
}

TEST(PrimesTest, RecursionFindsExactlyTheUsefulPrimes) {
    std::mt19937 rng(4711);
    for (int trial = 0; trial < 30; ++trial) {
        int n = 2 + trial % 4, m = 1 + trial % 3;
        auto t = randomTable(rng, n, m);
        SCOPED_TRACE(fdPla(t, n));
        Problem p = problemOf(fdPla(t, n));
        Cover f = onAndDontCares(p);
        Effort effort;
        Cover primes;
        ASSERT_TRUE(generatePrimes(p.space, f, p.on, 10'000, effort, primes));
        std::set<std::string> got;
        for (int k = 0; k < primes.size(); ++k) {
            got.insert(cubeText(p.space, primes[k]));
        }
        EXPECT_EQ(got, brutePrimes(t, n));
    }
}

/// Whether the prime (text) holds the target (text): the target's inputs inside the prime's,
/// and an output in common.
bool holdsTarget(const std::string& prime, const std::string& target, int n) {
    for (int v = 0; v < n; ++v) {
        if (prime[v] != '-' && prime[v] != target[v]) {
            return false;
        }
    }
    for (std::size_t j = n + 1; j < prime.size(); ++j) {
        if (prime[j] == '1' && target[j] == '1') {
            return true;
        }
    }
    return false;
}

TEST(PrimesTest, PrimesHoldingReducedTargetsCoverEveryOnPoint) {
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 30; ++trial) {
        int n = 2 + trial % 4, m = 1 + trial % 3;
        auto t = randomTable(rng, n, m);
        SCOPED_TRACE(fdPla(t, n));
        Problem p = problemOf(fdPla(t, n));
        Cover f = onAndDontCares(p);
        Effort effort;
        Cover targets = reducedTargets(p.space, p.on, p.dc, effort);
        Cover primes;
        ASSERT_TRUE(generatePrimesHolding(p.space, f, targets, 10'000, effort, primes));
        std::set<std::string> got, expected;
        for (int k = 0; k < primes.size(); ++k) {
            got.insert(cubeText(p.space, primes[k]));
        }
        for (const std::string& prime : brutePrimes(t, n)) {
            for (int k = 0; k < targets.size(); ++k) {
                if (holdsTarget(prime, cubeText(p.space, targets[k]), n)) {
                    expected.insert(prime);
                    break;
                }
            }
        }
        EXPECT_EQ(got, expected);
        // No on point is left without a prime.
        std::vector<std::vector<int>> rows;
        EXPECT_TRUE(coveringRows(p.space, p.on, primes, 1'000'000, effort, rows));
    }
}

TEST(PrimesTest, BoundsEndTheRecursion) {
    std::mt19937 rng(5);
    auto t = randomTable(rng, 6, 3);
    Problem p = problemOf(fdPla(t, 6));
    Cover primes;
    Effort little;
    little.limit = 10;
    EXPECT_FALSE(generatePrimes(p.space, p.on, p.on, 10'000, little, primes));
    Effort enough;
    EXPECT_FALSE(generatePrimes(p.space, p.on, p.on, 1, enough, primes));
}

/// Covers made of pairwise meets are long and full of copies and of cubes inside others; all
/// of those go, however long the cover, and the first copy of every kept cube stays in its
/// place.
TEST(PrimesTest, LongCoversKeepOnlyTheirLargestCubes) {
    const CubeSpace s(6, 2);
    std::mt19937 rng(77);
    Cover pool(s.words);
    for (int k = 0; k < 150; ++k) {
        Word* c = pool.add();
        setInputUniversal(s, c);
        for (int v = 0; v < s.inputs; ++v) {
            if (int value = static_cast<int>(rng() % 4); value < 2) {
                setVar(c, v, value + 1);
            }
        }
        setOutput(c + s.inWords, 0);
        if (rng() % 2) {
            setOutput(c + s.inWords, 1);
        }
    }
    for (int length : {50, 3'000, 20'000}) {
        SCOPED_TRACE(length);
        Cover f(s.words);
        for (int i = 0; i < length; ++i) {
            f.add(pool[static_cast<int>(rng() % pool.size())]);
        }
        std::vector<std::string> expected;
        for (int i = 0; i < f.size(); ++i) {
            bool drop = false;
            for (int k = 0; k < f.size() && !drop; ++k) {
                drop = contains(f[k], f[i], s.words) && (!contains(f[i], f[k], s.words) || k < i);
            }
            if (!drop) {
                expected.push_back(cubeText(s, f[i]));
            }
        }
        removeContained(s, f);
        std::vector<std::string> got;
        for (int i = 0; i < f.size(); ++i) {
            got.push_back(cubeText(s, f[i]));
        }
        EXPECT_EQ(got, expected);
    }
}

/// A recursion that cannot finish within its effort says so after a small part of it, not
/// after all of it.
/// A recursion that cannot finish within its effort says so after a small part of it, not
/// after all of it; one that can finish is not stopped on the way, even when it takes more
/// than the part after which the stop may come.
TEST(PrimesTest, RecursionThatCannotFinishStopsEarly) {
    struct Case {
        int inputs, outputs, cubes, literals;
        bool finishes;
    };
    const Case cases[] = {
        {40, 6, 30, 3, false}, // uses all 20 M without the early stop
        {24, 6, 80, 3, true},  // about 10.6 M
        {40, 1, 30, 7, true},  // about 8.9 M
        {24, 6, 30, 3, true},  // about 4.4 M
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, " << c.cubes << " cubes");
        std::mt19937 rng(8);
        const CubeSpace s(c.inputs, c.outputs);
        Cover f(s.words);
        for (int k = 0; k < c.cubes; ++k) {
            Word* cube = f.add();
            setInputUniversal(s, cube);
            for (int v = 0; v < s.inputs; ++v) {
                if (static_cast<int>(rng() % c.inputs) < c.literals) {
                    setVar(cube, v, static_cast<int>(rng() % 2) + 1);
                }
            }
            for (int j = 0; j < s.outputs; ++j) {
                if (rng() % 2) {
                    setOutput(cube + s.inWords, j);
                }
            }
        }
        Effort effort;
        effort.limit = 20'000'000;
        Cover primes;
        EXPECT_EQ(generatePrimes(s, f, f, 20'000, effort, primes), c.finishes);
        if (!c.finishes) {
            EXPECT_LT(effort.used, effort.limit / 4);
        }
    }
}

TEST(PrimesTest, RowsListThePrimesOfEveryOnPoint) {
    std::mt19937 rng(99);
    for (int trial = 0; trial < 20; ++trial) {
        int n = 3 + trial % 3, m = 1 + trial % 2;
        auto t = randomTable(rng, n, m);
        SCOPED_TRACE(fdPla(t, n));
        Problem p = problemOf(fdPla(t, n));
        Cover f = onAndDontCares(p);
        Effort effort;
        Cover primes;
        ASSERT_TRUE(generatePrimes(p.space, f, p.on, 10'000, effort, primes));
        std::vector<std::vector<int>> rows;
        ASSERT_TRUE(coveringRows(p.space, p.on, primes, 1'000'000, effort, rows));
        // The rows are exactly the distinct prime lists of the on points.
        std::set<std::vector<int>> expected;
        for (int j = 0; j < m; ++j) {
            for (unsigned x = 0; x < (1u << n); ++x) {
                if (t[j][x] != '1') {
                    continue;
                }
                std::vector<int> list;
                for (int k = 0; k < primes.size(); ++k) {
                    std::string text = cubeText(p.space, primes[k]);
                    bool inside = text[n + 1 + j] == '1';
                    for (int v = 0; v < n && inside; ++v) {
                        inside = text[v] == '-' || (text[v] == '1') == bool((x >> v) & 1);
                    }
                    if (inside) {
                        list.push_back(k);
                    }
                }
                expected.insert(list);
            }
        }
        EXPECT_EQ(std::set<std::vector<int>>(rows.begin(), rows.end()), expected);
        EXPECT_EQ(rows.size(), expected.size());
    }
}

/// With the table switched off, the recursion's primes and the covering search still reach
/// the minimum of functions whose minimum is known.
TEST(PrimesTest, CoversFromRecursionReachTheMinimum) {
    std::vector<KnownMinimum> cases = knownMinima();
    cases.push_back({"shared term", ".i 3\n.o 2\n11- 10\n111 01\n0-1 01\n", 3});
    enum class Way { allPrimes, primesHoldingTargets, rowsGrownAsNeeded };
    for (const KnownMinimum& c : cases) {
        for (Way way : {Way::allPrimes, Way::primesHoldingTargets, Way::rowsGrownAsNeeded}) {
            SCOPED_TRACE(std::string(c.name) + " way " + std::to_string(static_cast<int>(way)));
            Problem p = problemOf(c.pla);
            ExactParams params;
            params.maxInputs = 0;
            if (way == Way::primesHoldingTargets) {
                params.maxPrimeEffort = 0;
            }
            if (way == Way::rowsGrownAsNeeded) {
                params.maxEntries = 0;
            }
            Cover result;
            ASSERT_TRUE(coverFromPrimes(p, result, 1000, params));
            EXPECT_EQ(result.size(), c.minimum);
            // Covers the on set and stays away from the off set.
            for (int i = 0; i < p.off.size(); ++i) {
                for (int k = 0; k < result.size(); ++k) {
                    EXPECT_FALSE(cubesIntersect(p.space, result[k], p.off[i]));
                }
            }
            Cover all = result;
            Effort effort;
            std::vector<std::vector<int>> rows;
            EXPECT_TRUE(coveringRows(p.space, p.on, all, 1'000'000, effort, rows));
        }
    }
}

} // namespace

namespace {

/// The covering search without its branch and bound (greedy covers and the local searches
/// alone) still reaches the size that the branch and bound finds with a hundred times its usual
/// work, on symmetric functions, whose covering problems are cyclic.
/// Rows grown from the points a cover leaves uncovered reach the same size as all the rows,
/// and the cover they give is correct.
TEST(PrimesTest, RowsGrownAsNeededReachTheMinimumOfAllRows) {
    std::mt19937 rng(321);
    for (int trial = 0; trial < 20; ++trial) {
        // Rows of wide cubes, so that a point of each is far from all of their points.
        int n = 5 + trial % 4, m = 1 + trial % 3;
        std::string pla = ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n";
        for (int r = 0; r < 12; ++r) {
            std::string row;
            for (int v = 0; v < n; ++v) {
                row += "01--"[rng() % 4];
            }
            row += ' ';
            for (int j = 0; j < m; ++j) {
                row += "110-"[rng() % 4];
            }
            pla += row + "\n";
        }
        SCOPED_TRACE(pla);
        Problem p = problemOf(pla);
        ExactParams all;
        all.maxInputs = 0;
        Cover full, grown;
        ASSERT_TRUE(coverFromPrimes(p, full, 1000, all));
        ExactParams growing = all;
        growing.maxEntries = 0;
        ASSERT_TRUE(coverFromPrimes(p, grown, 1000, growing));
        expectCorrect(p, grown);
        EXPECT_EQ(grown.size(), full.size());
    }
}

/// Rows of uncovered points: one per on cube and output when nothing is chosen, none when the
/// chosen primes cover the on set, and otherwise only rows of points outside the chosen ones.
TEST(PrimesTest, RowsOfUncoveredPoints) {
    std::mt19937 rng(55);
    auto t = randomTable(rng, 5, 2);
    Problem p = problemOf(fdPla(t, 5));
    Cover f = onAndDontCares(p);
    Effort effort;
    Cover primes;
    ASSERT_TRUE(generatePrimes(p.space, f, p.on, 10'000, effort, primes));
    std::vector<std::vector<int>> rows;
    int onParts = 0;
    for (int i = 0; i < p.on.size(); ++i) {
        onParts += bitCount(p.on[i] + p.space.inWords, p.space.outWords);
    }
    EXPECT_EQ(addRowsOfUncovered(p.space, p.on, primes, {}, 100'000, effort, rows), onParts);
    std::vector<int> every(primes.size());
    std::iota(every.begin(), every.end(), 0);
    rows.clear();
    EXPECT_EQ(addRowsOfUncovered(p.space, p.on, primes, every, 100'000, effort, rows), 0);
    // With only the first prime chosen, every point added lies outside it: no row names it.
    rows.clear();
    ASSERT_GT(addRowsOfUncovered(p.space, p.on, primes, {0}, 100'000, effort, rows), 0);
    for (const auto& row : rows) {
        EXPECT_EQ(std::count(row.begin(), row.end(), 0), 0);
    }
}

TEST(PrimesTest, LocalSearchesMatchTheBranchAndBound) {
    struct Case {
        int n, low, high;
    };
    const Case cases[] = {{6, 2, 4}, {6, 1, 3}, {7, 3, 4}, {7, 2, 5}};
    for (const Case& c : cases) {
        std::vector<std::string> t(1, std::string(1u << c.n, '0'));
        for (unsigned x = 0; x < (1u << c.n); ++x) {
            int ones = std::popcount(x);
            if (ones >= c.low && ones <= c.high) {
                t[0][x] = '1';
            }
        }
        SCOPED_TRACE(fdPla(t, c.n));
        Problem p = problemOf(fdPla(t, c.n));
        ExactParams exact, local;
        exact.covering.maxWork = 100'000'000;
        local.covering.maxWork = 0;
        Cover proven, found;
        ASSERT_TRUE(coverFromPrimes(p, proven, 1000, exact));
        ASSERT_TRUE(coverFromPrimes(p, found, 1000, local));
        EXPECT_EQ(found.size(), proven.size());
    }
}

} // namespace
