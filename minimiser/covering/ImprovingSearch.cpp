#include "minimiser/covering/LocalSearch.h"

#include <algorithm>
#include <random>

namespace covering {
namespace {

/// The state of the improving search. Per column, how many of its rows are open and how many
/// it alone covers; per row, the columns of the cover in it, xor-ed (the one column where
/// there is one). All kept up to date as columns come and go.
class ImprovingSearch {
public:
    ImprovingSearch(const ColumnIndex& m, const LocalSearchParams& params, BestCover& best)
        : m(m), params(params), best(best), rng(params.improveSeed), current(best.columns),
          count(m.rows.size(), 0), in(m.columns, 0), tabu(m.columns, 0), openOf(m.columns),
          soleOf(m.columns, 0), inXor(m.rows.size(), 0), inBest(m.columns, 0) {
        for (int c = 0; c < m.columns; ++c) {
            openOf[c] = static_cast<int>(m.colRows[c].size());
        }
        for (int c : current) {
            take(c);
        }
    }

    /// The entry visits spent.
    std::int64_t run() {
        // A step reads about an eighth of the matrix.
        const std::int64_t perStep = std::max<std::int64_t>(1, m.entries / 8 + 16);
        const std::int64_t steps =
            std::min<std::int64_t>(params.improveSteps, params.improveWork / perStep);
        const std::int64_t patience = std::max<std::int64_t>(
            params.improvePatienceMin,
            params.improvePatiencePerRow * static_cast<std::int64_t>(m.rows.size()));
        std::int64_t lastBetter = 0;
        std::int64_t step = 0;
        for (; step < steps && step - lastBetter <= patience; ++step) {
            takeOut(1 + static_cast<int>(step % 3));
            coverOpenRows();
            for (int c : removed) {
                tabu[c] = 0;
            }
            dropUnneeded();
            if (best.offer(m, current)) {
                lastBetter = step;
            }
            // A cover larger than the best by more than one term is abandoned for the best.
            if (static_cast<std::int64_t>(current.size()) > best.size + 1) {
                returnToBest();
            }
        }
        return step * perStep;
    }

private:
    void take(int c) {
        in[c] = 1;
        for (int r : m.colRows[c]) {
            inXor[r] ^= c;
            if (count[r]++ == 0) {
                ++soleOf[c];
                for (int q : m.rows[r]) {
                    --openOf[q];
                }
            } else if (count[r] == 2) {
                --soleOf[inXor[r] ^ c];
            }
        }
    }

    void drop(int c) {
        in[c] = 0;
        for (int r : m.colRows[c]) {
            inXor[r] ^= c;
            if (--count[r] == 0) {
                --soleOf[c];
                for (int q : m.rows[r]) {
                    ++openOf[q];
                }
            } else if (count[r] == 1) {
                ++soleOf[inXor[r]];
            }
        }
    }

    /// Takes k random columns out of the cover; they are tabu until the rows are covered
    /// again.
    void takeOut(int k) {
        removed.clear();
        for (int t = 0; t < k && !current.empty(); ++t) {
            const std::size_t at = rng() % current.size();
            const int c = current[at];
            current[at] = current.back();
            current.pop_back();
            drop(c);
            tabu[c] = 1;
            removed.push_back(c);
        }
    }

    /// Covers the open rows again, each time taking the column that closes most of them
    /// (fewer literals, then a random choice, on ties); the tabu columns only where no other
    /// column is left.
    void coverOpenRows() {
        for (;;) {
            open.clear();
            for (int c : removed) {
                for (int r : m.colRows[c]) {
                    if (count[r] == 0) {
                        open.push_back(r);
                    }
                }
            }
            if (open.empty()) {
                break;
            }
            int pick = -1;
            std::int64_t pickGain = -1;
            int pickCost = 0;
            unsigned pickTie = 0;
            for (int pass = 0; pass < 2 && pick < 0; ++pass) {
                for (int r : open) {
                    if (count[r] != 0) {
                        continue;
                    }
                    for (int c : m.rows[r]) {
                        if (in[c] || (pass == 0 && tabu[c])) {
                            continue;
                        }
                        const std::int64_t g = openOf[c];
                        const unsigned tie = rng();
                        if (g > pickGain ||
                            (g == pickGain &&
                             (m.cost[c] < pickCost || (m.cost[c] == pickCost && tie < pickTie)))) {
                            pick = c;
                            pickGain = g;
                            pickCost = m.cost[c];
                            pickTie = tie;
                        }
                    }
                }
            }
            take(pick);
            current.push_back(pick);
        }
    }

    /// Drops columns that every row of theirs can do without, dearest first (in a random
    /// order among equals). A column needed now stays needed as others go, so only the ones
    /// not needed now are ordered.
    void dropUnneeded() {
        auto needed = [&](int c) { return soleOf[c] > 0; };
        order = current;
        std::shuffle(order.begin(), order.end(), rng);
        order.erase(std::remove_if(order.begin(), order.end(), needed), order.end());
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return m.cost[a] > m.cost[b]; });
        bool dropped = false;
        for (int c : order) {
            if (needed(c)) {
                continue;
            }
            drop(c);
            dropped = true;
        }
        if (dropped) {
            current.erase(
                std::remove_if(current.begin(), current.end(), [&](int c) { return !in[c]; }),
                current.end());
        }
    }

    /// Makes the best cover the current one; only the columns where the two differ change.
    void returnToBest() {
        for (int c : best.columns) {
            inBest[c] = 1;
        }
        for (int c : current) {
            if (!inBest[c]) {
                drop(c);
            }
        }
        for (int c : best.columns) {
            if (!in[c]) {
                take(c);
            }
        }
        for (int c : best.columns) {
            inBest[c] = 0;
        }
        current = best.columns;
    }

    const ColumnIndex& m;
    const LocalSearchParams& params;
    BestCover& best;
    std::mt19937 rng;
    std::vector<int> current;
    std::vector<int> count;
    std::vector<char> in, tabu;
    std::vector<int> openOf, soleOf, inXor;
    std::vector<int> open, removed, order;
    std::vector<char> inBest;
};

} // namespace

std::int64_t improvingSearch(const ColumnIndex& m, const LocalSearchParams& params,
                             BestCover& best) {
    if (best.columns.size() < 2 || m.rows.empty()) {
        return 0;
    }
    return ImprovingSearch(m, params, best).run();
}

} // namespace covering
