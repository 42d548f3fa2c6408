/*
 * Builds and improves covers of a covering matrix given as rows of column indices. ColumnIndex
 * adds the rows of each column beside the row and cost lists, which it holds by reference, so
 * those must outlive it. BestCover keeps the best cover met, by size and then cost. greedyCover
 * runs a lazy-heap greedy under three row weightings and keeps the smallest result.
 * completeGreedily finishes a partial cover and dropRedundant thins a full one; both work on plain
 * row and cost lists.
 */
#include "minimiser/covering/IndexedHeap.h"
#include "minimiser/covering/LocalSearch.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace covering {

// Counting each column's entries first lets every colRows list be reserved once. Rows are visited
// in increasing order, so each list comes out sorted. Every column index must lie in 0..columns-1.
ColumnIndex::ColumnIndex(int columns, const std::vector<std::vector<int>>& rows,
                         const std::vector<int>& cost)
    : columns(columns), rows(rows), cost(cost) {
    colRows.assign(columns, {});
    std::vector<int> size(columns, 0);
    for (const auto& r : rows) {
        entries += static_cast<std::int64_t>(r.size());
        for (int c : r) {
            ++size[c];
        }
    }
    for (int c = 0; c < columns; ++c) {
        colRows[c].reserve(size[c]);
    }
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c : rows[r]) {
            colRows[c].push_back(r);
        }
    }
}

std::int64_t ColumnIndex::totalCost(const std::vector<int>& cover) const {
    std::int64_t sum = 0;
    for (int c : cover) {
        sum += cost[c];
    }
    return sum;
}

// size and sum read the member columns, not start, because start has already been moved from;
// columns is declared first, so it is set first.
BestCover::BestCover(const ColumnIndex& m, std::vector<int> start)
    : columns(std::move(start)), size(static_cast<std::int64_t>(columns.size())),
      sum(m.totalCost(columns)) {}

bool BestCover::offer(const ColumnIndex& m, const std::vector<int>& cover) {
    const std::int64_t coverSize = static_cast<std::int64_t>(cover.size());
    const std::int64_t coverSum = m.totalCost(cover);
    // Only a strict improvement is taken. With a best of 5 columns costing 20, an offer of 5
    // costing 20 is refused, 5 costing 19 is taken, and 4 costing 30 is taken.
    if (!(coverSize < size || (coverSize == size && coverSum < sum))) {
        return false;
    }
    columns = cover;
    std::sort(columns.begin(), columns.end());
    size = coverSize;
    sum = coverSum;
    return true;
}

namespace {

/// Greedy cover; with `power` > 0 a row counts 1 / (its column count)^power, so rows with
/// few columns (hard to cover later) weigh more.
std::vector<int> greedy(const ColumnIndex& m, int power) {
    const std::vector<std::vector<int>>& rows = m.rows;
    std::vector<int> coveredCount(rows.size(), 0);
    // The weight of every row still open, 0 for covered rows.
    std::vector<std::int64_t> open(rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // An empty row is weighted as a one-column row so nothing divides by zero. Weights use
        // fixed point 2^40: a row of 4 columns weighs 2^38 with power 1 and 2^36 with power 2.
        const auto size = static_cast<std::int64_t>(std::max<std::size_t>(1, rows[r].size()));
        if (power == 0) {
            open[r] = 1;
        } else if (power == 1) {
            open[r] = (std::int64_t{1} << 40) / size;
        } else {
            open[r] = (std::int64_t{1} << 40) / (size * size);
        }
    }
    // The open weight of every column, kept up to date as rows close.
    std::vector<std::int64_t> gain(m.columns, 0);
    for (int c = 0; c < m.columns; ++c) {
        for (int r : m.colRows[c]) {
            gain[c] += open[r];
        }
    }
    // Lazy greedy: a heap by the gain a column had when it was last placed (most first, then
    // less cost, then lower index); a column whose gain has fallen since is placed again with
    // its present gain. Every column is in it once, so the column taken is always the one of
    // most gain, whatever the heap's layout; once no row is open, nothing more is taken.
    std::vector<std::int64_t> placedGain = gain;
    // A strict total order, so the pick sequence depends only on gains, costs and indices.
    auto before = [&](int a, int b) {
        if (placedGain[a] != placedGain[b]) {
            return placedGain[a] > placedGain[b];
        }
        if (m.cost[a] != m.cost[b]) {
            return m.cost[a] < m.cost[b];
        }
        return a < b;
    };
    IndexedHeap<decltype(before)> heap(m.columns, before);
    {
        std::vector<int> items;
        for (int c = 0; c < m.columns; ++c) {
            if (gain[c] > 0) {
                items.push_back(c);
            }
        }
        heap.assign(std::move(items));
    }
    std::size_t openRows = 0;
    for (std::int64_t w : open) {
        openRows += w != 0;
    }
    std::vector<int> picked;
    while (!heap.empty() && openRows > 0) {
        const int c = heap.top();
        const std::int64_t actual = gain[c];
        // Gains never rise, so a column with no open rows left can leave the heap for good.
        if (actual == 0) {
            heap.pop();
            continue;
        }
        // A stale top is re-placed with its present gain. A top whose recorded gain is still exact
        // beats every other column, since each recorded gain bounds that column's actual gain from
        // above.
        if (actual < placedGain[c]) {
            placedGain[c] = actual;
            heap.update(c);
            continue;
        }
        heap.pop();
        picked.push_back(c);
        // Closing a row subtracts its weight from every column in it, c included. coveredCount
        // counts all picks over each row, for the pruning below.
        for (int r : m.colRows[c]) {
            ++coveredCount[r];
            if (open[r] != 0) {
                for (int q : rows[r]) {
                    gain[q] -= open[r];
                }
                open[r] = 0;
                --openRows;
            }
        }
    }
    // Drop picks that the later ones made unnecessary.
    std::vector<int> result;
    // Picks are walked latest first. A pick with no row it alone covers is removed and its counts
    // undone, so the checks that follow see the smaller cover and every row stays covered.
    for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
        const int c = *it;
        bool needed = false;
        for (int r : m.colRows[c]) {
            if (coveredCount[r] == 1) {
                needed = true;
            }
        }
        if (needed) {
            result.push_back(c);
        } else {
            for (int r : m.colRows[c]) {
                --coveredCount[r];
            }
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

// A weighted cover replaces the unweighted one only when strictly smaller, so ties keep the
// power-0 result.
std::vector<int> greedyCover(const ColumnIndex& m) {
    std::vector<int> best = greedy(m, 0);
    for (int power = 1; power <= 2; ++power) {
        std::vector<int> other = greedy(m, power);
        if (other.size() < best.size()) {
            best = std::move(other);
        }
    }
    return best;
}

void completeGreedily(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
                      std::vector<int>& chosen) {
    // Rows already covered by chosen are skipped, so open[c] counts only the still-uncovered rows
    // of column c, and a chosen column's count stays 0.
    std::vector<char> taken(cost.size(), 0);
    for (int c : chosen) {
        taken[c] = 1;
    }
    std::vector<std::vector<int>> rowsOf(cost.size());
    std::vector<int> open(cost.size(), 0);
    std::size_t left = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        if (std::any_of(rows[r].begin(), rows[r].end(), [&](int c) { return taken[c]; })) {
            continue;
        }
        ++left;
        for (int c : rows[r]) {
            rowsOf[c].push_back(r);
            ++open[c];
        }
    }
    std::vector<char> covered(rows.size(), 0);
    // Each round scans every column for the most open rows, then the least cost, then the lowest
    // index. covered stops a row that an earlier pick closed from being counted twice.
    while (left > 0) {
        int best = -1;
        for (int c = 0; c < static_cast<int>(cost.size()); ++c) {
            if (open[c] > 0 && (best < 0 || open[c] > open[best] ||
                                (open[c] == open[best] && cost[c] < cost[best]))) {
                best = c;
            }
        }
        chosen.push_back(best);
        for (int r : rowsOf[best]) {
            if (covered[r]) {
                continue;
            }
            covered[r] = 1;
            --left;
            for (int c : rows[r]) {
                --open[c];
            }
        }
    }
}

void dropRedundant(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
                   std::vector<int>& chosen) {
    // position maps a column to its slot in chosen; times counts the chosen columns in each row.
    std::vector<int> position(cost.size(), -1);
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        position[chosen[k]] = static_cast<int>(k);
    }
    std::vector<std::vector<int>> rowsOf(chosen.size());
    std::vector<int> times(rows.size(), 0);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c : rows[r]) {
            if (position[c] >= 0) {
                rowsOf[position[c]].push_back(r);
                ++times[r];
            }
        }
    }
    std::vector<int> order(chosen.size());
    std::iota(order.begin(), order.end(), 0);
    // Costlier first; the stable sort keeps chosen's order among equal costs. Decrementing times
    // after each drop stops two columns sharing a row from both going. For a row {a, b} with both
    // chosen and a dearer, times goes from 2 to 1 when a drops, so b stays.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return cost[chosen[a]] > cost[chosen[b]]; });
    std::vector<char> dropped(chosen.size(), 0);
    for (int k : order) {
        if (std::all_of(rowsOf[k].begin(), rowsOf[k].end(), [&](int r) { return times[r] > 1; })) {
            dropped[k] = 1;
            for (int r : rowsOf[k]) {
                --times[r];
            }
        }
    }
    // Compacts in place and keeps the survivors in their original order.
    std::size_t keep = 0;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        if (!dropped[k]) {
            chosen[keep++] = chosen[k];
        }
    }
    chosen.resize(keep);
}

} // namespace covering
