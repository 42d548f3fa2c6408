#include "minimiser/Exact.h"

#include "minimiser/CoverSearch.h"
#include "minimiser/Primes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <set>

namespace minimiser {
namespace {

/// Marks in `table` (one output mask per minterm) the points of every cube of `cover`.
void markPoints(const CubeSpace& s, const Cover& cover, std::vector<Word>& table) {
    for (int i = 0; i < cover.size(); ++i) {
        const Word* c = cover[i];
        Word outs = c[s.inWords];
        unsigned fixedMask = 0, fixedValue = 0;
        std::vector<int> free;
        for (int v = 0; v < s.inputs; ++v) {
            int value = getVar(c, v);
            if (value == 3)
                free.push_back(v);
            else {
                fixedMask |= 1u << v;
                if (value == 2)
                    fixedValue |= 1u << v;
            }
        }
        for (unsigned k = 0; k < (1u << free.size()); ++k) {
            unsigned x = fixedValue;
            for (std::size_t t = 0; t < free.size(); ++t)
                if ((k >> t) & 1)
                    x |= 1u << free[t];
            table[x] |= outs;
        }
    }
}

// Effort of the covering search.
constexpr long long kImprovePatienceMin = 1'000;
constexpr long long kImprovePatiencePerRow = 20;
constexpr long long kWeightedPatienceMin = 2'000;
constexpr long long kWeightedPatiencePerRow = 100;
constexpr long long kQuickWorkMin = 2'000;
constexpr long long kQuickWorkPerEntry = 10;
constexpr long long kQuickShare = 10; // the quick branch and bound's share of the work at most
constexpr long long kBranchGap = 6;
constexpr long long kLagrangeSteps = 300;
constexpr long long kLagrangeMinSteps = 30;
constexpr long long kLagrangeWork =
    4'000'000; // matrix entries visited at most   // the full branch and bound runs up to this gap

/// A lower bound of every cover: rows of which no two share a column, shortest first.
int independentRows(const std::vector<std::vector<int>>& rows, int columns) {
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows[a].size() < rows[b].size(); });
    std::vector<char> used(columns, 0);
    int bound = 0;
    for (int r : order) {
        bool free = true;
        for (int c : rows[r])
            if (used[c]) {
                free = false;
                break;
            }
        if (!free)
            continue;
        ++bound;
        for (int c : rows[r])
            used[c] = 1;
    }
    return bound;
}

/// A lower bound of every cover from the Lagrangian relaxation of the covering problem (all
/// columns of cost 1): for multipliers u >= 0 on the rows, sum(u) + sum over columns of
/// min(0, 1 - u over the column's rows) bounds the linear relaxation from below, and so every
/// cover. The multipliers follow subgradient steps towards `upper`, a known cover size; the
/// number of steps is bounded by the work, so the result is the same on every run.
long long lagrangianBound(const std::vector<std::vector<int>>& rows, int columns, long long upper) {
    const int rowCount = static_cast<int>(rows.size());
    long long entries = 0;
    for (const auto& r : rows)
        entries += static_cast<long long>(r.size());
    if (rowCount == 0 || entries == 0)
        return 0;
    const long long iterations = std::min<long long>(kLagrangeSteps, kLagrangeWork / entries);
    if (iterations < kLagrangeMinSteps)
        return 0; // too few steps to come near the bound; large problems have wide gaps anyway
    std::vector<double> u(rowCount), reduced(columns), g(rowCount);
    for (int r = 0; r < rowCount; ++r)
        u[r] = 1.0 / static_cast<double>(rows[r].size());
    double best = 0, lambda = 2;
    int sinceBetter = 0;
    for (long long it = 0; it < iterations; ++it) {
        std::fill(reduced.begin(), reduced.end(), 1.0);
        double value = 0;
        for (int r = 0; r < rowCount; ++r) {
            value += u[r];
            for (int c : rows[r])
                reduced[c] -= u[r];
        }
        for (int c = 0; c < columns; ++c)
            if (reduced[c] < 0)
                value += reduced[c];
        if (value > best + 1e-9) {
            best = value;
            sinceBetter = 0;
        } else if (++sinceBetter >= 20) {
            lambda /= 2;
            sinceBetter = 0;
            if (lambda < 1e-4)
                break;
        }
        // Rows covered by no column of negative reduced cost want more weight, rows covered
        // by several want less.
        double norm = 0;
        for (int r = 0; r < rowCount; ++r) {
            int hits = 0;
            for (int c : rows[r])
                if (reduced[c] < 0)
                    ++hits;
            g[r] = 1.0 - hits;
            if (u[r] <= 0 && g[r] < 0)
                g[r] = 0;
            norm += g[r] * g[r];
        }
        if (norm == 0)
            break;
        const double step = lambda * (static_cast<double>(upper) - value) / norm;
        if (step <= 0)
            break;
        for (int r = 0; r < rowCount; ++r)
            u[r] = std::max(0.0, u[r] + step * g[r]);
    }
    // Rounding of the sums must not lift the bound over a true value.
    return static_cast<long long>(std::ceil(best - 1e-6 * (1 + best)));
}

/// Greedy covers of the covering matrix and a local search that improves the best of them.
class CoverSearch {
public:
    CoverSearch(int primes, const std::vector<std::vector<int>>& rows, const std::vector<int>& cost)
        : primes(primes), rows(rows), cost(cost) {
        colRows.assign(primes, {});
        std::vector<int> size(primes, 0);
        for (const auto& r : rows) {
            entries += static_cast<long long>(r.size());
            for (int c : r)
                ++size[c];
        }
        for (int c = 0; c < primes; ++c)
            colRows[c].reserve(size[c]);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c : rows[r])
                colRows[c].push_back(r);
        floor = rowsFloor = independentRows(rows, primes);
    }

    /// The best of three greedy covers, as a list of columns.
    std::vector<int> greedyCover() {
        std::vector<int> coveredCount(rows.size(), 0);
        std::vector<char> chosen(primes, 0);
        best = greedy(chosen, coveredCount, 0);
        for (int power = 1; power <= 2; ++power) {
            std::vector<int> other = greedy(chosen, coveredCount, power);
            if (other.size() < best.size())
                best = std::move(other);
        }
        return best;
    }

    /// The given cover improved by the two local searches. Their effort follows the size of
    /// the problem: each stops once it has gone a while (in proportion to the rows) without
    /// finding a better cover, so a small problem whose cover is already good costs little.
    std::vector<int> localSearch(std::vector<int> start) {
        best = std::move(start);
        improve();
        weightedSearch();
        return best;
    }

    /// No cover has fewer columns than this.
    long long lowerBound() const { return floor; }
    void raiseLowerBound(long long bound) { floor = std::max(floor, bound); }
    /// The bound of independent rows alone, the one the branch and bound prunes with.
    long long rowsLowerBound() const { return rowsFloor; }

    long long entryCount() const { return entries; }

private:
    /// Takes `cover` as the best when it has fewer columns than the best (of bestSize columns
    /// costing bestSum), or as many at less cost.
    bool takeIfBetter(const std::vector<int>& cover, long long& bestSize, long long& bestSum) {
        const long long size = static_cast<long long>(cover.size());
        const long long sum = totalCost(cover);
        if (!(size < bestSize || (size == bestSize && sum < bestSum)))
            return false;
        best = cover;
        std::sort(best.begin(), best.end());
        bestSize = size;
        bestSum = sum;
        return true;
    }

    long long totalCost(const std::vector<int>& cols) const {
        long long sum = 0;
        for (int c : cols)
            sum += cost[c];
        return sum;
    }

    /// Local search from the greedy cover: take a few columns out, cover what they leave
    /// open again (the columns just taken out last), drop what became redundant, and keep
    /// the result when it is no larger. Accepting equal covers lets the search drift over
    /// plateaus; the seed is fixed, so the result is the same on every run.
    void improve() {
        if (best.size() < 2 || rows.empty())
            return;
        constexpr long long kWork = 60'000'000; // entry visits for the whole search
        const long long perStep = std::max<long long>(1, entries / 8 + 16);
        const long long steps = std::min<long long>(40'000, kWork / perStep);
        std::mt19937 rng(20261215);
        std::vector<int> current = best;
        std::vector<int> count(rows.size(), 0);
        std::vector<char> in(primes, 0), tabu(primes, 0);
        // Per column, how many of its rows are open and how many it alone covers; per row,
        // the columns of the cover in it, xor-ed (the one column where there is one). All
        // kept up to date as columns come and go.
        std::vector<int> openOf(primes), soleOf(primes, 0), inXor(rows.size(), 0);
        for (int c = 0; c < primes; ++c)
            openOf[c] = static_cast<int>(colRows[c].size());
        auto take = [&](int c) {
            in[c] = 1;
            for (int r : colRows[c]) {
                inXor[r] ^= c;
                if (count[r]++ == 0) {
                    ++soleOf[c];
                    for (int q : rows[r])
                        --openOf[q];
                } else if (count[r] == 2) {
                    --soleOf[inXor[r] ^ c];
                }
            }
        };
        auto drop = [&](int c) {
            in[c] = 0;
            for (int r : colRows[c]) {
                inXor[r] ^= c;
                if (--count[r] == 0) {
                    --soleOf[c];
                    for (int q : rows[r])
                        ++openOf[q];
                } else if (count[r] == 1) {
                    ++soleOf[inXor[r]];
                }
            }
        };
        for (int c : current)
            take(c);
        long long bestSize = static_cast<long long>(best.size());
        long long bestSum = totalCost(best);
        std::vector<int> open, removed, order;
        std::vector<char> inBest(primes, 0);
        const long long patience = std::max<long long>(
            kImprovePatienceMin, kImprovePatiencePerRow * static_cast<long long>(rows.size()));
        long long lastBetter = 0;
        for (long long step = 0; step < steps && step - lastBetter <= patience; ++step) {
            removed.clear();
            const int k = 1 + static_cast<int>(step % 3);
            for (int t = 0; t < k && !current.empty(); ++t) {
                std::size_t at = rng() % current.size();
                int c = current[at];
                current[at] = current.back();
                current.pop_back();
                drop(c);
                tabu[c] = 1;
                removed.push_back(c);
            }
            // Cover the open rows again, each time taking the column that closes most of
            // them (fewer literals, then a random choice, on ties).
            for (;;) {
                open.clear();
                for (int c : removed)
                    for (int r : colRows[c])
                        if (count[r] == 0)
                            open.push_back(r);
                if (open.empty())
                    break;
                int pick = -1;
                long long pickGain = -1;
                int pickCost = 0;
                unsigned pickTie = 0;
                for (int pass = 0; pass < 2 && pick < 0; ++pass) {
                    for (int r : open) {
                        if (count[r] != 0)
                            continue;
                        for (int c : rows[r]) {
                            if (in[c] || (pass == 0 && tabu[c]))
                                continue;
                            const long long g = openOf[c];
                            unsigned tie = rng();
                            if (g > pickGain ||
                                (g == pickGain &&
                                 (cost[c] < pickCost || (cost[c] == pickCost && tie < pickTie)))) {
                                pick = c, pickGain = g, pickCost = cost[c], pickTie = tie;
                            }
                        }
                    }
                }
                take(pick);
                current.push_back(pick);
            }
            for (int c : removed)
                tabu[c] = 0;
            // Drop columns that every row of theirs can do without, dearest first (in a
            // random order among equals). A column needed now stays needed as others go, so
            // only the ones not needed now are ordered.
            auto needed = [&](int c) { return soleOf[c] > 0; };
            order = current;
            std::shuffle(order.begin(), order.end(), rng);
            order.erase(std::remove_if(order.begin(), order.end(), needed), order.end());
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return cost[a] > cost[b]; });
            bool dropped = false;
            for (int c : order) {
                if (needed(c))
                    continue;
                drop(c);
                dropped = true;
            }
            if (dropped)
                current.erase(std::remove_if(current.begin(), current.end(),
                                             [&](int c) { return !in[c]; }),
                              current.end());
            if (takeIfBetter(current, bestSize, bestSum))
                lastBetter = step;
            // A cover larger than the best by more than one term is abandoned for the best;
            // only the columns where the two differ change.
            if (static_cast<long long>(current.size()) > bestSize + 1) {
                for (int c : best)
                    inBest[c] = 1;
                for (int c : current)
                    if (!inBest[c])
                        drop(c);
                for (int c : best)
                    if (!in[c])
                        take(c);
                for (int c : best)
                    inBest[c] = 0;
                current = best;
            }
        }
    }

    /// Local search with row weights: from a cover, drop the column that costs least to
    /// lose, then repair one open row at a time with the column that closes the most weight;
    /// rows that stay open gain weight, so the search leaves the regions where it is stuck.
    /// Columns in the cover score minus the weight only they cover, columns outside plus the
    /// open weight they would close. The seed is fixed, so the result is always the same.
    void weightedSearch() {
        if (best.size() < 2 || rows.empty())
            return;
        constexpr long long kWork = 80'000'000; // entry visits for the whole search
        constexpr int kSteps = 200'000;
        long long work = 0;
        const int rowCount = static_cast<int>(rows.size());
        // Every step adds 1 to the weight of every open row, and so to the score of every
        // column in an open row. That is kept implicit: an open row holds its weight less the
        // step count `tick`, a column outside the cover the sum of those for its open rows and
        // how many they are, and its score is that sum plus tick times their number. Closed
        // rows hold their weight, columns in the cover their score.
        long long tick = 0;
        std::vector<long long> weight(rowCount, 1), base(primes, 0), inScore(primes, 0);
        std::vector<int> openRows(primes, 0);
        std::vector<char> in(primes, 0);
        auto score = [&](int c) {
            return in[c] ? inScore[c] : base[c] + tick * openRows[c];
        };
        std::vector<int> count(rowCount, 0), openAt(rowCount, -1), open, stamp(primes, 0);
        std::vector<int> inXor(rowCount, 0); // the columns of the cover in the row, xor-ed
        // The cover, in no order, and at each column its place there.
        std::vector<int> current, placeOf(primes, -1);
        // The column of the cover to drop first is the one whose loss opens the least weight,
        // then the dearer, then the one longest in the cover, then the one that came first.
        // The cover's columns are kept in a heap in that order.
        std::vector<int> seq(primes, 0), heap, heapAt(primes, -1);
        int nextSeq = 0;
        auto dropsFirst = [&](int a, int b) {
            if (inScore[a] != inScore[b])
                return inScore[a] > inScore[b];
            if (cost[a] != cost[b])
                return cost[a] > cost[b];
            if (stamp[a] != stamp[b])
                return stamp[a] < stamp[b];
            return seq[a] < seq[b];
        };
        auto place = [&](int at, int c) {
            heap[at] = c;
            heapAt[c] = at;
        };
        auto siftUp = [&](int at) {
            const int c = heap[at];
            while (at > 0) {
                const int parent = (at - 1) / 2;
                if (!dropsFirst(c, heap[parent]))
                    break;
                place(at, heap[parent]);
                at = parent;
            }
            place(at, c);
        };
        auto siftDown = [&](int at) {
            const int c = heap[at];
            const int size = static_cast<int>(heap.size());
            for (;;) {
                int child = 2 * at + 1;
                if (child >= size)
                    break;
                if (child + 1 < size && dropsFirst(heap[child + 1], heap[child]))
                    ++child;
                if (!dropsFirst(heap[child], c))
                    break;
                place(at, heap[child]);
                at = child;
            }
            place(at, c);
        };
        auto reorder = [&](int c) {
            siftUp(heapAt[c]);
            siftDown(heapAt[c]);
        };
        auto heapPush = [&](int c) {
            heap.push_back(c);
            heapAt[c] = static_cast<int>(heap.size()) - 1;
            siftUp(heapAt[c]);
        };
        auto heapErase = [&](int c) {
            const int at = heapAt[c];
            const int last = heap.back();
            heap.pop_back();
            heapAt[c] = -1;
            if (last != c) {
                place(at, last);
                reorder(last);
            }
        };
        long long openEntries = 0;
        std::mt19937 rng(424242);
        auto openRow = [&](int r) {
            openAt[r] = static_cast<int>(open.size());
            open.push_back(r);
            openEntries += static_cast<long long>(rows[r].size());
            weight[r] -= tick;
            for (int q : rows[r]) {
                base[q] += weight[r];
                ++openRows[q];
            }
        };
        auto closeRow = [&](int r) {
            int last = open.back();
            open[openAt[r]] = last;
            openAt[last] = openAt[r];
            open.pop_back();
            openAt[r] = -1;
            openEntries -= static_cast<long long>(rows[r].size());
            for (int q : rows[r]) {
                base[q] -= weight[r];
                --openRows[q];
            }
            weight[r] += tick;
        };
        auto add = [&](int c) {
            long long own = 0;
            in[c] = 1;
            placeOf[c] = static_cast<int>(current.size());
            current.push_back(c);
            for (int r : colRows[c]) {
                work += static_cast<long long>(rows[r].size());
                inXor[r] ^= c;
                if (++count[r] == 1) {
                    closeRow(r);
                    own -= weight[r];
                } else if (count[r] == 2) {
                    const int other = inXor[r] ^ c;
                    inScore[other] += weight[r];
                    reorder(other);
                }
            }
            inScore[c] = own;
            seq[c] = nextSeq++;
            heapPush(c);
        };
        auto remove = [&](int c) {
            in[c] = 0;
            heapErase(c);
            const int last = current.back();
            current[placeOf[c]] = last;
            placeOf[last] = placeOf[c];
            current.pop_back();
            placeOf[c] = -1;
            for (int r : colRows[c]) {
                work += static_cast<long long>(rows[r].size());
                inXor[r] ^= c;
                if (--count[r] == 0) {
                    openRow(r);
                } else if (count[r] == 1) {
                    inScore[inXor[r]] -= weight[r];
                    reorder(inXor[r]);
                }
            }
        };
        for (int r = 0; r < rowCount; ++r)
            openRow(r);
        for (int c : best)
            add(c);
        long long bestSize = static_cast<long long>(best.size());
        long long bestSum = totalCost(best);
        // The first to drop other than `except`: the heap's top, or the first of its two
        // children when the top is `except`.
        auto cheapestToDrop = [&](int except) {
            const int size = static_cast<int>(heap.size());
            if (size == 0)
                return -1;
            if (heap[0] != except)
                return heap[0];
            if (size == 1)
                return -1;
            if (size == 2 || dropsFirst(heap[1], heap[2]))
                return heap[1];
            return heap[2];
        };
        int lastAdded = -1;
        const long long patience = std::max<long long>(
            kWeightedPatienceMin, kWeightedPatiencePerRow * static_cast<long long>(rowCount));
        long long lastBetter = 0;
        for (int step = 1;
             work < kWork && step < kSteps && bestSize > floor && step - lastBetter <= patience;
             ++step) {
            while (open.empty()) {
                if (takeIfBetter(current, bestSize, bestSum))
                    lastBetter = step;
                int c = cheapestToDrop(-1);
                remove(c);
                stamp[c] = step;
            }
            int out = cheapestToDrop(lastAdded);
            if (out >= 0) {
                remove(out);
                stamp[out] = step;
            }
            int r = open[rng() % open.size()];
            int pick = -1;
            long long pickScore = 0;
            for (int c : rows[r]) {
                if (c == out && rows[r].size() > 1)
                    continue;
                const long long sc = score(c);
                if (pick < 0 || sc > pickScore || (sc == pickScore && stamp[c] < stamp[pick]))
                    pick = c, pickScore = sc;
            }
            add(pick);
            stamp[pick] = step;
            reorder(pick);
            lastAdded = pick;
            // The open rows gain weight.
            ++tick;
            work += openEntries;
        }
    }

    void choose(int c, std::vector<char>& chosen, std::vector<int>& coveredCount) {
        chosen[c] = 1;
        for (int r : colRows[c])
            ++coveredCount[r];
    }
    void unchoose(int c, std::vector<char>& chosen, std::vector<int>& coveredCount) {
        chosen[c] = 0;
        for (int r : colRows[c])
            --coveredCount[r];
    }

    /// Greedy cover; with `power` > 0 a row counts 1 / (its column count)^power, so rows
    /// with few columns (hard to cover later) weigh more.
    std::vector<int> greedy(std::vector<char> chosen, std::vector<int> coveredCount, int power) {
        // The weight of every row still open, 0 for covered rows.
        std::vector<long long> open(rows.size(), 0);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            long long size = static_cast<long long>(std::max<std::size_t>(1, rows[r].size()));
            if (coveredCount[r] == 0)
                open[r] = power == 0   ? 1
                          : power == 1 ? (1LL << 40) / size
                                       : (1LL << 40) / (size * size);
        }
        // The open weight of every column, kept up to date as rows close.
        std::vector<long long> gain(primes, 0);
        for (int c = 0; c < primes; ++c)
            for (int r : colRows[c])
                gain[c] += open[r];
        std::vector<int> picked;
        // Lazy greedy: a max-heap of (gain, then less cost, then lower index); an entry whose
        // gain has fallen since it went in goes back with its present gain. Every column is
        // in it once, so the column taken is always the one of most gain, whatever the
        // heap's layout; once no row is open, nothing more is taken.
        struct Entry {
            long long gain;
            int cost, column;
        };
        auto below = [](const Entry& a, const Entry& b) {
            if (a.gain != b.gain)
                return a.gain < b.gain;
            if (a.cost != b.cost)
                return a.cost > b.cost;
            return a.column > b.column;
        };
        // A heap of four children per node: half the levels of a binary one, and the
        // children of a node lie side by side.
        std::vector<Entry> heap;
        for (int c = 0; c < primes; ++c)
            if (gain[c] > 0)
                heap.push_back({gain[c], cost[c], c});
        auto siftDown = [&](std::size_t at) {
            const Entry e = heap[at];
            const std::size_t size = heap.size();
            for (;;) {
                const std::size_t first = 4 * at + 1;
                if (first >= size)
                    break;
                std::size_t top = first;
                const std::size_t last = std::min(first + 4, size);
                for (std::size_t k = first + 1; k < last; ++k)
                    if (below(heap[top], heap[k]))
                        top = k;
                if (!below(e, heap[top]))
                    break;
                heap[at] = heap[top];
                at = top;
            }
            heap[at] = e;
        };
        auto push = [&](const Entry& e) {
            std::size_t at = heap.size();
            heap.push_back(e);
            while (at > 0) {
                const std::size_t parent = (at - 1) / 4;
                if (!below(heap[parent], e))
                    break;
                heap[at] = heap[parent];
                at = parent;
            }
            heap[at] = e;
        };
        auto pop = [&]() {
            const Entry top = heap.front();
            heap.front() = heap.back();
            heap.pop_back();
            if (!heap.empty())
                siftDown(0);
            return top;
        };
        for (std::size_t k = heap.size() / 4 + 1; k-- > 0;)
            if (k < heap.size())
                siftDown(k);
        std::size_t openRows = 0;
        for (long long w : open)
            openRows += w != 0;
        while (!heap.empty() && openRows > 0) {
            const Entry top = pop();
            const int c = top.column;
            long long actual = gain[c];
            if (actual == 0)
                continue;
            if (actual < top.gain) {
                push({actual, top.cost, c});
                continue;
            }
            picked.push_back(c);
            choose(c, chosen, coveredCount);
            for (int r : colRows[c])
                if (open[r] != 0) {
                    for (int q : rows[r])
                        gain[q] -= open[r];
                    open[r] = 0;
                    --openRows;
                }
        }
        // Drop picks that the later ones made unnecessary.
        std::vector<int> result;
        for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
            int c = *it;
            bool needed = false;
            for (int r : colRows[c])
                if (coveredCount[r] == 1)
                    needed = true;
            if (needed)
                result.push_back(c);
            else
                unchoose(c, chosen, coveredCount);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    int primes;
    const std::vector<std::vector<int>>& rows;
    const std::vector<int>& cost;
    std::vector<std::vector<int>> colRows;
    std::vector<int> best;
    long long entries = 0;
    long long floor = 0;
    long long rowsFloor = 0; // the bound of independent rows alone
};

/// The covering matrix after the classical reductions: columns that some row needs alone
/// (essential), rows that contain another row, columns whose rows another column also has.
struct ReducedMatrix {
    std::vector<int> forced;            // columns every cover takes
    std::vector<std::vector<int>> rows; // remaining rows over remaining columns (new numbers)
    std::vector<int> column;            // new column number -> old
    std::vector<int> cost;
};

/// Lists of ints kept in one array: list k is items[start[k] .. start[k + 1]).
struct FlatLists {
    std::vector<int> start{0}, items;

    void clear() {
        start.assign(1, 0);
        items.clear();
    }
    void close() { start.push_back(static_cast<int>(items.size())); }
    int size(int k) const { return start[k + 1] - start[k]; }
    const int* begin(int k) const { return items.data() + start[k]; }
    const int* end(int k) const { return items.data() + start[k + 1]; }
};

/// A 256-bit summary of a set of ints: a set holds another only if its summary holds the
/// other's, which rules out most candidate pairs of the dominance tests at once.
struct Signature {
    std::uint64_t w[4] = {0, 0, 0, 0};

    void add(int x) {
        const unsigned h = (static_cast<unsigned>(x) * 0x9E3779B1u) >> 24;
        w[h >> 6] |= std::uint64_t{1} << (h & 63);
    }
    /// The four words OR-ed: a set holds another only if this holds the other's too.
    std::uint64_t folded() const { return w[0] | w[1] | w[2] | w[3]; }
    bool within(const Signature& o) const {
        return ((w[0] & ~o.w[0]) | (w[1] & ~o.w[1]) | (w[2] & ~o.w[2]) | (w[3] & ~o.w[3])) == 0;
    }
};

ReducedMatrix reduceMatrix(const std::vector<std::vector<int>>& allRows,
                           const std::vector<int>& cost, int columns) {
    // The rows as flat lists, each sorted and without repeats.
    FlatLists rows;
    {
        std::size_t entries = 0;
        for (const auto& r : allRows)
            entries += r.size();
        rows.items.reserve(entries);
        rows.start.reserve(allRows.size() + 1);
    }
    for (const auto& r : allRows) {
        const std::size_t at = rows.items.size();
        rows.items.insert(rows.items.end(), r.begin(), r.end());
        auto first = rows.items.begin() + static_cast<std::ptrdiff_t>(at);
        // Rows mostly come in increasing order already.
        if (std::adjacent_find(first, rows.items.end(), std::greater_equal<int>()) !=
            rows.items.end()) {
            std::sort(first, rows.items.end());
            rows.items.erase(std::unique(first, rows.items.end()), rows.items.end());
        }
        rows.close();
    }
    const int rowCount = static_cast<int>(rows.start.size()) - 1;
    std::vector<char> rowAlive(rowCount, 1), colAlive(columns, 1);
    {
        // Equal rows are common (points that lie in the same primes); the first of each stays.
        // Rows are grouped by a hash of their columns, and a row goes when an earlier row of
        // its group is equal to it.
        std::vector<std::pair<std::uint64_t, int>> keyed(rowCount);
        for (int r = 0; r < rowCount; ++r) {
            std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(rows.size(r));
            for (const int* c = rows.begin(r); c != rows.end(r); ++c)
                h = (h ^ static_cast<std::uint64_t>(*c)) * 0x100000001B3ULL;
            keyed[r] = {h, r};
        }
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t k = 0; k < keyed.size();) {
            std::size_t end = k + 1;
            while (end < keyed.size() && keyed[end].first == keyed[k].first)
                ++end;
            for (std::size_t i = k + 1; i < end; ++i) {
                const int r = keyed[i].second;
                for (std::size_t j = k; j < i; ++j) {
                    const int q = keyed[j].second;
                    if (rowAlive[q] &&
                        std::equal(rows.begin(r), rows.end(r), rows.begin(q), rows.end(q))) {
                        rowAlive[r] = 0;
                        break;
                    }
                }
            }
            k = end;
        }
    }
    FlatLists colRows; // the rows of every column, in increasing order
    {
        std::vector<int> count(columns + 1, 0);
        for (int c : rows.items)
            ++count[c + 1];
        for (int c = 0; c < columns; ++c)
            count[c + 1] += count[c];
        colRows.start = count;
        colRows.items.resize(count[columns]);
        for (int r = 0; r < rowCount; ++r)
            for (const int* c = rows.begin(r); c != rows.end(r); ++c)
                colRows.items[count[*c]++] = r;
    }
    ReducedMatrix m;
    FlatLists live, rowsOf; // live columns of every row, live rows of every column
    std::vector<Signature> rowSig(rowCount), colSig(columns);
    // What the column dominance test looks at first, in one place: the live row count (-1
    // once the column is gone), the cost, and the signature folded to one word.
    struct ColumnInfo {
        int size, cost;
        std::uint64_t signature;
    };
    std::vector<ColumnInfo> colInfo(columns);
    std::vector<int> order;
    // A column can only come to lie inside another when it loses rows, so only those are
    // tested again.
    std::vector<int> testedSize(columns, -1);
    std::vector<int> candidates;
    std::vector<char> inSecond(columns, 0);
    live.items.reserve(rows.items.size());
    rowsOf.items.reserve(rows.items.size());
    bool changed = true;
    for (int round = 0; changed && round < 20; ++round) {
        changed = false;
        // Essential columns.
        for (int r = 0; r < rowCount; ++r) {
            if (!rowAlive[r])
                continue;
            int c = -1, liveCount = 0;
            for (const int* q = rows.begin(r); q != rows.end(r); ++q)
                if (colAlive[*q] && ++liveCount == 1)
                    c = *q;
            if (liveCount != 1)
                continue;
            m.forced.push_back(c);
            colAlive[c] = 0;
            for (const int* q = colRows.begin(c); q != colRows.end(c); ++q)
                rowAlive[*q] = 0;
            changed = true;
        }
        // Row dominance: a row containing another row is covered with it.
        live.clear();
        order.clear();
        for (int r = 0; r < rowCount; ++r) {
            if (rowAlive[r]) {
                Signature sig;
                for (const int* c = rows.begin(r); c != rows.end(r); ++c)
                    if (colAlive[*c]) {
                        live.items.push_back(*c);
                        sig.add(*c);
                    }
                rowSig[r] = sig;
                order.push_back(r);
            }
            live.close();
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return live.size(a) < live.size(b); });
        for (int r1 : order) {
            if (!rowAlive[r1] || live.size(r1) == 0)
                continue;
            int rare = *live.begin(r1);
            for (const int* c = live.begin(r1); c != live.end(r1); ++c)
                if (colRows.size(*c) < colRows.size(rare))
                    rare = *c;
            for (const int* q = colRows.begin(rare); q != colRows.end(rare); ++q) {
                const int r2 = *q;
                if (r2 == r1 || !rowAlive[r2] || live.size(r2) < live.size(r1))
                    continue;
                if (live.size(r2) == live.size(r1) && r2 < r1)
                    continue; // of two equal rows keep the first
                if (rowSig[r1].within(rowSig[r2]) &&
                    std::includes(live.begin(r2), live.end(r2), live.begin(r1), live.end(r1))) {
                    rowAlive[r2] = 0;
                    changed = true;
                }
            }
        }
        // Column dominance: a column whose rows another column covers too, at no more cost.
        rowsOf.clear();
        for (int c = 0; c < columns; ++c) {
            if (colAlive[c]) {
                Signature sig;
                for (const int* q = colRows.begin(c); q != colRows.end(c); ++q)
                    if (rowAlive[*q]) {
                        rowsOf.items.push_back(*q);
                        sig.add(*q);
                    }
                colSig[c] = sig;
            }
            rowsOf.close();
            if (colAlive[c] && rowsOf.size(c) == 0) {
                colAlive[c] = 0;
                changed = true;
            }
            colInfo[c] = {colAlive[c] ? rowsOf.size(c) : -1, cost[c], colSig[c].folded()};
        }
        for (int c1 = 0; c1 < columns; ++c1) {
            if (!colAlive[c1] || testedSize[c1] == rowsOf.size(c1))
                continue;
            testedSize[c1] = rowsOf.size(c1);
            // Every column holding c1's rows lies in each of them: the row with the fewest
            // live columns gives the fewest to try.
            int shortest = *rowsOf.begin(c1), second = -1;
            for (const int* r = rowsOf.begin(c1) + 1; r != rowsOf.end(c1); ++r) {
                if (live.size(*r) < live.size(shortest)) {
                    second = shortest;
                    shortest = *r;
                } else if (second < 0 || live.size(*r) < live.size(second)) {
                    second = *r;
                }
            }
            // ... and in the next shortest too: the columns of the shortest that are marked
            // as the next one's.
            const int* from = live.begin(shortest);
            const int* to = live.end(shortest);
            if (second >= 0) {
                for (const int* q = live.begin(second); q != live.end(second); ++q)
                    inSecond[*q] = 1;
                candidates.resize(static_cast<std::size_t>(to - from));
                int* out = candidates.data();
                for (const int* q = from; q != to; ++q) {
                    *out = *q;
                    out += inSecond[*q];
                }
                for (const int* q = live.begin(second); q != live.end(second); ++q)
                    inSecond[*q] = 0;
                from = candidates.data();
                to = out;
            }
            const ColumnInfo one = colInfo[c1];
            for (const int* q = from; q != to; ++q) {
                const int c2 = *q;
                const ColumnInfo& other = colInfo[c2];
                if (c2 == c1 || other.size < one.size) // a dead column has size -1
                    continue;
                if (other.size == one.size &&
                    (other.cost > one.cost || (other.cost == one.cost && c2 > c1)))
                    continue;
                if ((one.signature & ~other.signature) == 0 && colSig[c1].within(colSig[c2]) &&
                    std::includes(rowsOf.begin(c2), rowsOf.end(c2), rowsOf.begin(c1),
                                  rowsOf.end(c1))) {
                    colAlive[c1] = 0;
                    colInfo[c1].size = -1;
                    changed = true;
                    break;
                }
            }
        }
    }
    std::vector<int> newNumber(columns, -1);
    m.rows.reserve(static_cast<std::size_t>(std::count(rowAlive.begin(), rowAlive.end(), 1)));
    for (int r = 0; r < rowCount; ++r) {
        if (!rowAlive[r])
            continue;
        std::vector<int> row;
        row.reserve(static_cast<std::size_t>(rows.size(r)));
        for (const int* q = rows.begin(r); q != rows.end(r); ++q) {
            const int c = *q;
            if (!colAlive[c])
                continue;
            if (newNumber[c] < 0) {
                newNumber[c] = static_cast<int>(m.column.size());
                m.column.push_back(c);
                m.cost.push_back(cost[c]);
            }
            row.push_back(newNumber[c]);
        }
        m.rows.push_back(std::move(row));
    }
    return m;
}

/// Minimum covering by branch and bound with the reductions applied again at every node:
/// each branch takes one column of the shortest row, the later branches leave out the
/// columns tried before them. Work is counted in matrix entries.
class ReducingSearch {
public:
    ReducingSearch(long long maxWork, long long bound) : maxWork(maxWork), bestSize(bound) {}

    /// Looks for a cover of fewer than the bound's columns; true when one was found.
    bool run(const ReducedMatrix& m) {
        std::vector<int> chosen;
        std::vector<int> identity(m.column.size());
        std::iota(identity.begin(), identity.end(), 0);
        visit(m.rows, m.cost, identity, chosen);
        return found;
    }

    /// The columns of the best cover found, in the numbering given to `run`.
    std::vector<int> best;

    /// True when the search ran to its end within its work: then no cover smaller than the
    /// best found (or than the bound, when none was found) exists.
    bool complete() const { return work <= maxWork; }

private:
    // rows over columns 0..cost.size()-1; names[c] is column c in the caller's numbering.
    void visit(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
               const std::vector<int>& names, std::vector<int>& chosen) {
        long long entries = 0;
        for (const auto& r : rows)
            entries += static_cast<long long>(r.size());
        work += entries + 1;
        if (work > maxWork)
            return;
        ReducedMatrix m = reduceMatrix(rows, cost, static_cast<int>(cost.size()));
        const std::size_t mark = chosen.size();
        for (int c : m.forced)
            chosen.push_back(names[c]);
        if (static_cast<long long>(chosen.size()) >= bestSize) {
            chosen.resize(mark);
            return;
        }
        if (m.rows.empty()) {
            best = chosen;
            bestSize = static_cast<long long>(chosen.size());
            found = true;
            chosen.resize(mark);
            return;
        }
        const int columns = static_cast<int>(m.column.size());
        if (static_cast<long long>(chosen.size()) + independentRows(m.rows, columns) >= bestSize) {
            chosen.resize(mark);
            return;
        }
        std::vector<int> sub(columns);
        for (int c = 0; c < columns; ++c)
            sub[c] = names[m.column[c]];
        // The shortest row; its columns, those in most rows first.
        int pick = 0;
        for (int r = 1; r < static_cast<int>(m.rows.size()); ++r)
            if (m.rows[r].size() < m.rows[pick].size())
                pick = r;
        std::vector<int> inRows(columns, 0);
        for (const auto& r : m.rows)
            for (int c : r)
                ++inRows[c];
        std::vector<int> order = m.rows[pick];
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return inRows[a] != inRows[b] ? inRows[a] > inRows[b] : m.cost[a] < m.cost[b];
        });
        std::vector<char> left(columns, 0);
        for (int c : order) {
            // Take c: its rows are done; the columns tried before are left out.
            std::vector<std::vector<int>> rest;
            bool dead = false;
            for (const auto& r : m.rows) {
                if (std::find(r.begin(), r.end(), c) != r.end())
                    continue;
                std::vector<int> kept;
                for (int q : r)
                    if (!left[q])
                        kept.push_back(q);
                if (kept.empty()) {
                    dead = true;
                    break;
                }
                rest.push_back(std::move(kept));
            }
            if (!dead) {
                chosen.push_back(sub[c]);
                if (rest.empty()) {
                    if (static_cast<long long>(chosen.size()) < bestSize) {
                        best = chosen;
                        bestSize = static_cast<long long>(chosen.size());
                        found = true;
                    }
                } else {
                    visit(rest, m.cost, sub, chosen);
                }
                chosen.pop_back();
            }
            left[c] = 1;
            if (work > maxWork)
                break;
        }
        chosen.resize(mark);
    }

    long long maxWork;
    long long work = 0;
    long long bestSize;
    bool found = false;
};

/// Primes and covering rows from a table over every cube of the input space (few inputs,
/// at most 64 outputs): rows are the on points (minterm, output). The table holds output
/// masks of type T, as narrow as the outputs allow: it has 3^inputs entries, and its size is
/// what this step costs.
template <class T>
bool primesFromTableOf(const Problem& p, const ExactParams& params, Cover& primeCubes,
                       std::vector<std::vector<int>>& rows) {
    const CubeSpace& s = p.space;
    const int n = s.inputs;
    const unsigned points = 1u << n;
    std::vector<Word> on(points, 0), care(points, 0), off(points, 0);
    markPoints(s, p.on, on);
    markPoints(s, p.dc, care);
    markPoints(s, p.off, off);
    // The don't-care cover may reach into the off set; the off set wins there.
    for (unsigned x = 0; x < points; ++x)
        care[x] = (care[x] | on[x]) & ~off[x];

    // Every cube of the input space, digit v of its index being 0, 1 or 2 ('-') for input v:
    // the outputs it implies (allowed) and the on outputs it meets.
    std::size_t cubes = 1;
    std::vector<std::size_t> pow3(n + 1, 1);
    for (int v = 0; v < n; ++v)
        pow3[v + 1] = pow3[v] * 3;
    cubes = pow3[n];
    // Every entry is written before it is read, so the table is not cleared first.
    auto allowed = std::make_unique_for_overwrite<T[]>(cubes);
    auto meets = std::make_unique_for_overwrite<T[]>(cubes);
    std::vector<int> digit(n, 0);
    // Along the count: x has the inputs whose digit is 1, dashes those whose digit is 2.
    unsigned x = 0, dashes = 0;
    for (std::size_t index = 0; index < cubes; ++index) {
        const int dash = dashes ? std::countr_zero(dashes) : -1;
        if (dash < 0) {
            allowed[index] = static_cast<T>(care[x]);
            meets[index] = static_cast<T>(on[x]);
        } else {
            std::size_t zero = index - 2 * pow3[dash], one = index - pow3[dash];
            allowed[index] = allowed[zero] & allowed[one];
            meets[index] = meets[zero] | meets[one];
        }
        for (int v = 0; v < n; ++v) {
            const unsigned bit = 1u << v;
            if (++digit[v] == 1) {
                x |= bit;
                break;
            }
            if (digit[v] == 2) {
                x &= ~bit;
                dashes |= bit;
                break;
            }
            digit[v] = 0;
            dashes &= ~bit;
        }
    }

    // Primes: allowed somewhere, useful, and no raise keeps all their outputs.
    std::vector<std::size_t> primes;
    std::fill(digit.begin(), digit.end(), 0);
    for (std::size_t index = 0; index < cubes; ++index) {
        Word outs = allowed[index];
        if (outs && (meets[index] & outs)) {
            bool prime = true;
            for (int v = 0; v < n && prime; ++v)
                if (digit[v] != 2 && allowed[index + (2 - digit[v]) * pow3[v]] == outs)
                    prime = false;
            if (prime) {
                primes.push_back(index);
                if (static_cast<int>(primes.size()) > params.maxPrimes)
                    return false;
            }
        }
        for (int v = 0; v < n; ++v) {
            if (++digit[v] < 3)
                break;
            digit[v] = 0;
        }
    }

    // Rows: the on points (minterm, output); columns: the primes covering them. The entries
    // are counted first, so that a matrix beyond the bound is refused before it is built and
    // every row is allocated once.
    std::vector<int> rowBase(points + 1, 0);
    for (unsigned x = 0; x < points; ++x)
        rowBase[x + 1] = rowBase[x] + std::popcount(on[x]);
    auto forEachPoint = [&](std::size_t k, auto&& visit) {
        std::size_t rest = primes[k];
        unsigned freeMask = 0, fixedValue = 0;
        for (int v = 0; v < n; ++v) {
            int d = static_cast<int>(rest % 3);
            rest /= 3;
            if (d == 2)
                freeMask |= 1u << v;
            else if (d == 1)
                fixedValue |= 1u << v;
        }
        // Every subset of the free inputs, the empty one first.
        unsigned sub = 0;
        do {
            visit(fixedValue | sub);
            sub = (sub - freeMask) & freeMask;
        } while (sub != 0);
    };
    std::vector<int> rowSize(rowBase[points], 0);
    long long entries = 0;
    for (std::size_t k = 0; k < primes.size(); ++k) {
        const Word outs = allowed[primes[k]];
        forEachPoint(k, [&](unsigned x) {
            for (Word hit = on[x] & outs; hit; hit &= hit - 1) {
                int j = std::countr_zero(hit);
                ++rowSize[rowBase[x] + std::popcount(on[x] & ((Word{1} << j) - 1))];
            }
            entries += std::popcount(on[x] & outs);
        });
        if (entries > params.maxEntries)
            return false;
    }
    rows.assign(rowBase[points], {});
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r].reserve(rowSize[r]);
    for (std::size_t k = 0; k < primes.size(); ++k) {
        const Word outs = allowed[primes[k]];
        forEachPoint(k, [&](unsigned x) {
            for (Word hit = on[x] & outs; hit; hit &= hit - 1) {
                int j = std::countr_zero(hit);
                rows[rowBase[x] + std::popcount(on[x] & ((Word{1} << j) - 1))].push_back(
                    static_cast<int>(k));
            }
        });
    }

    primeCubes = Cover(s.words);
    for (std::size_t index : primes) {
        Word* c = primeCubes.add();
        setInputUniversal(s, c);
        std::size_t rest = index;
        for (int v = 0; v < n; ++v) {
            int d = static_cast<int>(rest % 3);
            rest /= 3;
            if (d != 2)
                setVar(c, v, d == 0 ? 1 : 2);
        }
        c[s.inWords] = allowed[index];
    }
    return true;
}

bool primesFromTable(const Problem& p, const ExactParams& params, Cover& primeCubes,
                     std::vector<std::vector<int>>& rows) {
    if (p.space.outputs <= 16)
        return primesFromTableOf<std::uint16_t>(p, params, primeCubes, rows);
    if (p.space.outputs <= 32)
        return primesFromTableOf<std::uint32_t>(p, params, primeCubes, rows);
    return primesFromTableOf<Word>(p, params, primeCubes, rows);
}

/// The primes of on + dc that meet the on set, by recursion, and rows from splitting the on
/// cubes.
enum class Implicit { none, primesOnly, primesAndRows };

Implicit primesImplicit(const Problem& p, const ExactParams& params, Cover& primeCubes,
                        std::vector<std::vector<int>>& rows) {
    const CubeSpace& s = p.space;
    // A cheap look before any work: very long covers give more primes and rows than the
    // bounds allow, and finding that out late would cost seconds.
    if (p.on.size() + p.dc.size() > params.maxImplicitCubes)
        return Implicit::none;
    Cover f = p.on;
    for (int i = 0; i < p.dc.size(); ++i)
        f.add(p.dc[i]);
    Effort effort;
    effort.limit = params.maxPrimeEffort;
    if (!generatePrimes(s, f, p.on, params.maxImplicitPrimes, effort, primeCubes)) {
        // Too many primes: only those that hold a reduced on cube, which still cover every
        // on point and are far fewer. Most such tries that fail do so at once, so their
        // bound is small.
        effort.used = 0;
        effort.limit = params.maxTargetPrimeEffort;
        Cover targets = reducedTargets(s, p.on, p.dc, effort);
        if (!generatePrimesHolding(s, f, targets, params.maxImplicitPrimes, effort, primeCubes))
            return Implicit::none;
        effort.limit = params.maxTargetEffort;
    } else {
        // All primes may take far more effort than their rows need; the rows get the
        // allowance they have on the other path.
        effort.used = 0;
        effort.limit = params.maxTargetEffort;
    }
    return coveringRows(s, p.on, primeCubes, params.maxEntries, effort, rows)
               ? Implicit::primesAndRows
               : Implicit::primesOnly;
}

/// The cheapest cover of the rows found among the given implicants.
std::vector<int> literalCosts(const CubeSpace& s, const Cover& primes) {
    std::vector<int> cost(primes.size());
    for (int k = 0; k < primes.size(); ++k)
        cost[k] = literalCount(primes[k], s.inWords);
    return cost;
}

/// The chosen primes as a cover; false when one meets the off cover (a don't-care cover that
/// reached into it made wrong primes; the off cover is the judge).
bool coverOfChosen(const Problem& p, const Cover& primes, const std::vector<int>& chosen,
                   Cover& result) {
    const CubeSpace& s = p.space;
    result = Cover(s.words);
    for (int k : chosen) {
        for (int r = 0; r < p.off.size(); ++r)
            if (cubesIntersect(s, primes[k], p.off[r]))
                return false;
        result.add(primes[k]);
    }
    return true;
}

/// The cheapest cover of the rows found among the given implicants.
bool chooseCover(const Problem& p, const Cover& primes, const std::vector<std::vector<int>>& rows,
                 long long upperBound, const ExactParams& params, Cover& result) {
    std::vector<int> cost = literalCosts(p.space, primes);
    return coverOfChosen(p, primes, solveCovering(rows, cost, upperBound, params.maxWork).columns,
                         result);
}

/// Adds to `chosen` columns that cover the rows it leaves open: the column that covers most
/// rows still open, the cheaper of equal ones, until none is left.
void completeGreedily(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
                      std::vector<int>& chosen) {
    std::vector<char> taken(cost.size(), 0);
    for (int c : chosen)
        taken[c] = 1;
    std::vector<std::vector<int>> rowsOf(cost.size());
    std::vector<int> open(cost.size(), 0);
    std::size_t left = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        if (std::any_of(rows[r].begin(), rows[r].end(), [&](int c) { return taken[c]; }))
            continue;
        ++left;
        for (int c : rows[r]) {
            rowsOf[c].push_back(r);
            ++open[c];
        }
    }
    std::vector<char> covered(rows.size(), 0);
    while (left > 0) {
        int best = -1;
        for (int c = 0; c < static_cast<int>(cost.size()); ++c)
            if (open[c] > 0 && (best < 0 || open[c] > open[best] ||
                                (open[c] == open[best] && cost[c] < cost[best])))
                best = c;
        chosen.push_back(best);
        for (int r : rowsOf[best]) {
            if (covered[r])
                continue;
            covered[r] = 1;
            --left;
            for (int c : rows[r])
                --open[c];
        }
    }
}

/// Drops from `chosen` columns whose rows the others cover, the costlier first.
void dropRedundant(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
                   std::vector<int>& chosen) {
    std::vector<int> position(cost.size(), -1);
    for (std::size_t k = 0; k < chosen.size(); ++k)
        position[chosen[k]] = static_cast<int>(k);
    std::vector<std::vector<int>> rowsOf(chosen.size());
    std::vector<int> times(rows.size(), 0);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c : rows[r])
            if (position[c] >= 0) {
                rowsOf[position[c]].push_back(r);
                ++times[r];
            }
    std::vector<int> order(chosen.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return cost[chosen[a]] > cost[chosen[b]]; });
    std::vector<char> dropped(chosen.size(), 0);
    for (int k : order) {
        if (std::all_of(rowsOf[k].begin(), rowsOf[k].end(), [&](int r) { return times[r] > 1; })) {
            dropped[k] = 1;
            for (int r : rowsOf[k])
                --times[r];
        }
    }
    std::size_t keep = 0;
    for (std::size_t k = 0; k < chosen.size(); ++k)
        if (!dropped[k])
            chosen[keep++] = chosen[k];
    chosen.resize(keep);
}

/// Where the rows of every on point are too many: covers are chosen over the rows of one
/// point of each on cube, then again with the rows of the pieces each cover leaves
/// uncovered. A cover chosen by the covering search that leaves pieces uncovered is completed
/// greedily over their rows; the search runs again over all rows met so far, a few times at
/// most, and the smallest complete cover is kept. A cover minimum over some rows that covers
/// the on set is minimum over all of them, and most rows are never needed.
bool chooseCoverGrowingRows(const Problem& p, const Cover& primes, long long upperBound,
                            const ExactParams& params, Cover& result) {
    const CubeSpace& s = p.space;
    std::vector<int> cost = literalCosts(s, primes);
    std::vector<std::vector<int>> rows;
    std::vector<int> chosen, best;
    bool complete = false;
    Effort effort;
    effort.limit = params.maxGrowingRowEffort;
    // Rows of the pieces `chosen` leaves uncovered, and greedy columns for them, until it is
    // complete; false when a point lies in no prime.
    std::set<std::vector<int>> met;
    std::vector<std::vector<int>> fresh;
    auto completeChosen = [&] {
        for (int round = 0; round < params.maxGrowingRounds; ++round) {
            fresh.clear();
            int added =
                addRowsOfUncovered(s, p.on, primes, chosen, params.maxGrowingRows, effort, fresh);
            if (added < 0)
                return false;
            if (added == 0)
                return true;
            // Pieces often give the same rows; each is kept once.
            for (std::vector<int>& row : fresh)
                if (met.insert(row).second)
                    rows.push_back(std::move(row));
            // Both steps below read every row met so far, and so does every search.
            effort.used += static_cast<std::int64_t>(rows.size()) / 8 + added;
            if (effort.exhausted() || rows.size() > params.maxGrownRows)
                throw EffortExceeded();
            completeGreedily(rows, cost, chosen);
            dropRedundant(rows, cost, chosen);
        }
        return false;
    };
    try {
        for (int search = 0; search <= params.maxGrowingSearches; ++search) {
            if (search > 0)
                chosen = solveCovering(rows, cost, upperBound, params.maxWork).columns;
            const std::size_t searched = chosen.size();
            if (!completeChosen())
                break;
            // A search's cover that needed nothing more cannot get better by more rows.
            if (!complete || chosen.size() < best.size())
                best = chosen;
            complete = true;
            if (search > 0 && chosen.size() == searched)
                break;
        }
    } catch (const EffortExceeded&) {
    }
    return complete && coverOfChosen(p, primes, best, result);
}

} // namespace

CoverSolution solveCovering(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
                            long long upperBound, long long maxWork) {
    const int columns = static_cast<int>(cost.size());
    ReducedMatrix core = reduceMatrix(rows, cost, columns);
    CoverSolution solution;
    solution.columns = core.forced;
    solution.minimum = true;
    if (!core.rows.empty()) {
        // Greedy gives a first cover. Where it meets the lower bound it is minimum; else a
        // short branch and bound often proves it minimum (or finds the minimum) for less
        // than the local searches cost. Only when that fails do the local searches run,
        // and then the branch and bound with its whole work where the gap to the bound is
        // small enough for it to have a chance.
        CoverSearch search(static_cast<int>(core.column.size()), core.rows, core.cost);
        const long long bound =
            std::max<long long>(upperBound - static_cast<long long>(core.forced.size()), 0);
        std::vector<int> cover = search.greedyCover();
        auto size = [](const std::vector<int>& v) { return static_cast<long long>(v.size()); };
        bool settled = size(cover) <= search.lowerBound();
        if (!settled) {
            search.raiseLowerBound(
                lagrangianBound(core.rows, static_cast<int>(core.column.size()), size(cover)));
            settled = size(cover) <= search.lowerBound();
        }
        // A finished branch and bound that found nothing under a bound below the cover's
        // size proves only that bound; the local searches may still find a cheaper cover.
        bool noneUnderBound = false;
        auto branchAndBound = [&](long long work) {
            ReducingSearch exact(work, std::min(size(cover), bound));
            if (exact.run(core))
                cover = exact.best;
            if (exact.complete()) {
                settled = size(cover) <= bound;
                noneUnderBound = true;
            }
        };
        if (!settled) {
            branchAndBound(std::min(maxWork / kQuickShare,
                                    kQuickWorkPerEntry * search.entryCount() + kQuickWorkMin));
        }
        if (!settled) {
            cover = search.localSearch(std::move(cover));
            settled = size(cover) <= search.lowerBound();
            if (!settled && !noneUnderBound &&
                size(cover) - search.rowsLowerBound() <= kBranchGap) {
                branchAndBound(maxWork);
            }
        }
        solution.minimum = settled;
        for (int c : cover)
            solution.columns.push_back(core.column[c]);
    }
    std::sort(solution.columns.begin(), solution.columns.end());
    return solution;
}

bool coverFromPrimes(const Problem& p, Cover& result, long long upperBound,
                     const ExactParams& params) {
    const CubeSpace& s = p.space;
    Cover primes;
    std::vector<std::vector<int>> rows;
    bool table = s.inputs <= params.maxInputs && s.outputs <= 64;
    if (table) {
        if (!primesFromTable(p, params, primes, rows))
            return false;
    } else {
        switch (primesImplicit(p, params, primes, rows)) {
        case Implicit::none:
            return false;
        case Implicit::primesOnly:
            return chooseCoverGrowingRows(p, primes, upperBound, params, result);
        case Implicit::primesAndRows:
            break;
        }
    }
    return chooseCover(p, primes, rows, upperBound, params, result);
}

bool coverFromImplicants(const Problem& p, const Cover& implicants, Cover& result,
                         long long upperBound, const ExactParams& params) {
    Effort effort;
    effort.limit = params.maxPoolRowEffort;
    std::vector<std::vector<int>> rows;
    if (!coveringRows(p.space, p.on, implicants, params.maxEntries, effort, rows))
        return chooseCoverGrowingRows(p, implicants, upperBound, params, result);
    return chooseCover(p, implicants, rows, upperBound, params, result);
}

bool coverFromImplicantsAsNeeded(const Problem& p, const Cover& implicants, Cover& result,
                                 long long upperBound, const ExactParams& params) {
    return chooseCoverGrowingRows(p, implicants, upperBound, params, result);
}

} // namespace minimiser
