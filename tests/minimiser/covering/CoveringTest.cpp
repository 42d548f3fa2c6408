// The set-covering solver on matrices whose minimum cover is known: built ones (cycles,
// greedy traps, finite planes) and small random ones against enumeration of every subset.
#include "minimiser/covering/Covering.h"
#include "minimiser/covering/IndexedHeap.h"
#include "minimiser/covering/LocalSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace covering;
using Rows = std::vector<std::vector<int>>;

bool covers(const Rows& rows, const std::vector<int>& columns) {
    for (const auto& r : rows) {
        bool hit = false;
        for (int c : r) {
            for (int k : columns) {
                hit = hit || c == k;
            }
        }
        if (!hit) {
            return false;
        }
    }
    return true;
}

/// Rows {i, i+1} of a cycle of n columns: ceil(n / 2) columns are needed, while rows with no
/// shared column only show floor(n / 2).
Rows cycle(int n) {
    Rows rows;
    for (int i = 0; i < n; ++i) {
        rows.push_back({i, (i + 1) % n});
    }
    return rows;
}

/// Greedy's trap: two columns cover everything, but groups of 2, 4, ..., 2^k rows each with
/// a column of their own, one larger than either half, lead a greedy choice to k columns.
Rows greedyTrap(int k) {
    Rows rows;
    const int left = k, right = k + 1;
    for (int g = 0; g < k; ++g) {
        for (int t = 0; t < (2 << g); ++t) {
            rows.push_back({g, t % 2 ? right : left});
        }
    }
    return rows;
}

/// The points of the projective plane over the field of p elements (p prime) as rows, its
/// lines as columns: p lines hold at most p^2 + p of the p^2 + p + 1 points, and the p + 1
/// lines through one point hold them all.
Rows projectivePlane(int p) {
    // Points and lines are the nonzero triples up to scale; a point lies on a line when their
    // dot product is 0 mod p.
    std::vector<std::vector<int>> triples;
    for (int a = 0; a < p; ++a) {
        for (int b = 0; b < p; ++b) {
            for (int c = 0; c < p; ++c) {
                // The first nonzero coordinate is 1.
                int lead = a ? a : b ? b : c;
                if (lead == 1) {
                    triples.push_back({a, b, c});
                }
            }
        }
    }
    Rows rows(triples.size());
    for (std::size_t x = 0; x < triples.size(); ++x) {
        for (std::size_t l = 0; l < triples.size(); ++l) {
            int dot = 0;
            for (int i = 0; i < 3; ++i) {
                dot += triples[x][i] * triples[l][i];
            }
            if (dot % p == 0) {
                rows[x].push_back(static_cast<int>(l));
            }
        }
    }
    return rows;
}

int columnsOf(const Rows& rows) {
    int n = 0;
    for (const auto& r : rows) {
        for (int c : r) {
            n = std::max(n, c + 1);
        }
    }
    return n;
}

/// The fewest columns of any cover, by enumeration of every subset.
int bruteMinimum(const Rows& rows, int columns) {
    int best = columns;
    for (unsigned set = 0; set < (1u << columns); ++set) {
        if (std::popcount(set) >= best) {
            continue;
        }
        bool all = true;
        for (const auto& r : rows) {
            bool hit = false;
            for (int c : r) {
                hit = hit || ((set >> c) & 1);
            }
            if (!hit) {
                all = false;
                break;
            }
        }
        if (all) {
            best = std::popcount(set);
        }
    }
    return best;
}

constexpr std::int64_t kWork = 1'000'000;

CoverSolution solve(const Rows& rows, const std::vector<int>& cost, std::int64_t upperBound,
                    std::int64_t maxWork) {
    CoveringParams params;
    params.upperBound = upperBound;
    params.maxWork = maxWork;
    return solveCovering(rows, cost, params);
}

TEST(CoveringTest, BuiltProblemsReachTheirMinimum) {
    struct Case {
        std::string name;
        Rows rows;
        int minimum;
    };
    const Case cases[] = {
        {"cycle 5", cycle(5), 3},
        {"cycle 9", cycle(9), 5},
        {"cycle 41", cycle(41), 21},
        {"greedy trap 5", greedyTrap(5), 2},
        {"Fano plane", projectivePlane(2), 3},
        {"plane of order 3", projectivePlane(3), 4},
        {"plane of order 5", projectivePlane(5), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int columns = columnsOf(c.rows);
        const std::vector<int> cost(columns, 1);
        // The whole search proves the minimum; the local searches alone reach it too, and
        // the linear bound proves it there (rows without a shared column do not: they show
        // half a cycle, and one point of a plane).
        CoverSolution full = solve(c.rows, cost, columns + 1, kWork);
        EXPECT_TRUE(covers(c.rows, full.columns));
        EXPECT_EQ(static_cast<int>(full.columns.size()), c.minimum);
        EXPECT_TRUE(full.minimum);
        CoverSolution local = solve(c.rows, cost, columns + 1, 0);
        EXPECT_TRUE(covers(c.rows, local.columns));
        EXPECT_EQ(static_cast<int>(local.columns.size()), c.minimum);
        EXPECT_TRUE(local.minimum);
    }
}

TEST(CoveringTest, RandomProblemsMatchEnumeration) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 60; ++trial) {
        const int columns = 6 + trial % 9;
        const int rowCount = 5 + static_cast<int>(rng() % 30);
        Rows rows(rowCount);
        for (auto& r : rows) {
            const int width = 1 + static_cast<int>(rng() % 4);
            for (int t = 0; t < width; ++t) {
                r.push_back(static_cast<int>(rng() % columns));
            }
        }
        std::vector<int> cost(columns);
        for (int& k : cost) {
            k = 1 + static_cast<int>(rng() % 5);
        }
        SCOPED_TRACE(trial);
        const int minimum = bruteMinimum(rows, columns);
        CoverSolution full = solve(rows, cost, columns + 1, kWork);
        EXPECT_TRUE(covers(rows, full.columns));
        EXPECT_EQ(static_cast<int>(full.columns.size()), minimum);
        EXPECT_TRUE(full.minimum);
        CoverSolution local = solve(rows, cost, columns + 1, 0);
        EXPECT_TRUE(covers(rows, local.columns));
        EXPECT_GE(static_cast<int>(local.columns.size()), minimum);
    }
}

TEST(CoveringTest, CheaperColumnsWinAmongCoversOfOneSize) {
    // Either column covers both rows; the one of fewer literals is taken.
    const Rows rows = {{0, 1}, {1, 0}};
    CoverSolution s = solve(rows, {4, 2}, 10, kWork);
    EXPECT_EQ(s.columns, std::vector<int>{1});
    EXPECT_TRUE(s.minimum);
}

TEST(CoveringTest, NoCoverUnderTheUpperBoundStillGivesACover) {
    // The cycle needs 5 columns; asking for fewer than 4 finds none, and the search still
    // returns a cover of its own.
    const Rows rows = cycle(9);
    CoverSolution s = solve(rows, std::vector<int>(9, 1), 4, kWork);
    EXPECT_TRUE(covers(rows, s.columns));
    EXPECT_EQ(s.columns.size(), 5u);
}

/// The local searches count the matrix entries they visit and keep to the work they are
/// given (the weighted search may finish the step it is in), on a problem the greedy cover
/// does not settle; with more work allowed the cover is no larger.
TEST(CoveringTest, LocalSearchesKeepToTheirWork) {
    std::mt19937 rng(11);
    const int columns = 80;
    Rows rows(300);
    for (auto& r : rows) {
        for (int t = 0; t < 3; ++t) {
            r.push_back(static_cast<int>(rng() % columns));
        }
    }
    const std::vector<int> cost(columns, 1);
    std::int64_t entries = 0;
    for (const auto& r : rows) {
        entries += static_cast<std::int64_t>(r.size());
    }
    std::size_t previous = SIZE_MAX;
    for (const std::int64_t work : {2'000, 20'000, 200'000, 2'000'000}) {
        SCOPED_TRACE(work);
        CoveringParams params;
        params.maxWork = 0;
        params.search.improveWork = work;
        params.search.weightedWork = work;
        CoveringStats stats;
        const CoverSolution s = solveCovering(rows, cost, params, &stats);
        EXPECT_TRUE(covers(rows, s.columns));
        ASSERT_EQ(stats.localSearches, 1);
        EXPECT_GT(stats.localWork, 0);
        EXPECT_LE(stats.localWork, 2 * work + entries);
        EXPECT_LE(s.columns.size(), previous);
        previous = s.columns.size();
    }
}

/// Past its work, the weighted search goes on only while it is still finding better covers
/// (its last one in the later half of its steps), and then no further than weightedMaxWork:
/// on a random problem a search cut short finds a smaller cover when it may go on, and a
/// search that starts from a minimum cover, which it cannot better, stops at its work however
/// far it might go.
TEST(CoveringTest, WeightedSearchGoesOnWhileItFindsBetterCovers) {
    LocalSearchParams params;
    params.weightedWork = 30'000;
    params.weightedSteps = INT32_MAX;
    params.weightedPatienceMin = INT32_MAX;
    const std::int64_t maxWork = 100 * params.weightedWork;
    LocalSearchParams goOn = params;
    goOn.weightedMaxWork = maxWork;
    {
        std::mt19937 rng(5);
        const int columns = 1'000;
        Rows rows(5'000);
        for (auto& r : rows) {
            for (int t = 0; t < 3; ++t) {
                r.push_back(static_cast<int>(rng() % columns));
            }
            std::sort(r.begin(), r.end());
            r.erase(std::unique(r.begin(), r.end()), r.end());
        }
        const std::vector<int> cost(columns, 1);
        const ColumnIndex m(columns, rows, cost);
        const std::vector<int> start = greedyCover(m);
        BestCover cut(m, start);
        const std::int64_t cutWork = weightedSearch(m, params, 0, cut);
        BestCover further(m, start);
        const std::int64_t furtherWork = weightedSearch(m, goOn, 0, further);
        EXPECT_TRUE(covers(rows, further.columns));
        EXPECT_LT(further.size, cut.size);
        EXPECT_LE(cutWork, params.weightedWork + 3 * m.entries);
        EXPECT_GT(furtherWork, cutWork);
        EXPECT_LE(furtherWork, maxWork + 3 * m.entries);
    }
    {
        const Rows rows = cycle(40);
        const std::vector<int> cost(40, 1);
        const ColumnIndex m(40, rows, cost);
        std::vector<int> minimum;
        for (int c = 0; c < 40; c += 2) {
            minimum.push_back(c);
        }
        BestCover best(m, minimum);
        EXPECT_LE(weightedSearch(m, goOn, 0, best), params.weightedWork + 3 * m.entries);
        EXPECT_EQ(best.columns, minimum);
    }
}

/// The heap against a sorted list: items pushed, erased and given new keys come out in the
/// order of their keys, and firstExcept skips the top alone.
TEST(CoveringTest, IndexedHeapKeepsTheOrderOfChangingKeys) {
    std::mt19937 rng(11);
    const int n = 40;
    std::vector<int> key(n, 0);
    auto before = [&](int a, int b) { return key[a] != key[b] ? key[a] < key[b] : a < b; };
    IndexedHeap<decltype(before)> heap(n, before);
    std::vector<int> inside;
    for (int item = 0; item < n; item += 2) {
        key[item] = static_cast<int>(rng() % 50);
        inside.push_back(item);
    }
    heap.assign(inside); // built at once
    for (int step = 0; step < 2'000; ++step) {
        const int item = static_cast<int>(rng() % n);
        const bool present = heap.contains(item);
        switch (rng() % 3) {
        case 0:
            if (!present) {
                key[item] = static_cast<int>(rng() % 50);
                heap.push(item);
                inside.push_back(item);
            }
            break;
        case 1:
            if (present) {
                heap.erase(item);
                inside.erase(std::find(inside.begin(), inside.end(), item));
            }
            break;
        default:
            if (present) {
                key[item] = static_cast<int>(rng() % 50);
                heap.update(item);
            }
            break;
        }
        std::vector<int> sorted = inside;
        std::sort(sorted.begin(), sorted.end(), before);
        ASSERT_EQ(heap.size(), static_cast<int>(sorted.size()));
        if (sorted.empty()) {
            EXPECT_EQ(heap.firstExcept(-1), -1);
            continue;
        }
        ASSERT_EQ(heap.top(), sorted[0]);
        EXPECT_EQ(heap.firstExcept(sorted[0]), sorted.size() > 1 ? sorted[1] : -1);
    }
    std::vector<int> sorted = inside;
    std::sort(sorted.begin(), sorted.end(), before);
    for (int expected : sorted) {
        EXPECT_EQ(heap.pop(), expected);
    }
    EXPECT_TRUE(heap.empty());
}

} // namespace
