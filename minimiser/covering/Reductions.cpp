#include "minimiser/covering/Reductions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace covering {
namespace {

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

/// Appends to `out` the items of list k of `from` that are alive, and returns their signature.
Signature appendAlive(const FlatLists& from, int k, const std::vector<char>& alive,
                      FlatLists& out) {
    Signature sig;
    for (const int* x = from.begin(k); x != from.end(k); ++x) {
        if (alive[*x]) {
            out.items.push_back(*x);
            sig.add(*x);
        }
    }
    return sig;
}

/// The matrix as it is reduced: every row and column stays in place, marked alive or not, and
/// the passes read the live entries.
class Reducer {
public:
    Reducer(const std::vector<std::vector<int>>& allRows, const std::vector<int>& cost, int columns)
        : cost(cost), columns(columns) {
        loadRows(allRows);
        rowCount = static_cast<int>(rows.start.size()) - 1;
        rowAlive.assign(rowCount, 1);
        colAlive.assign(columns, 1);
        dropEqualRows();
        indexColumns();
        rowSig.resize(rowCount);
        colSig.resize(columns);
        colInfo.resize(columns);
        testedSize.assign(columns, -1);
        inSecond.assign(columns, 0);
        live.items.reserve(rows.items.size());
        rowsOf.items.reserve(rows.items.size());
    }

    ReducedMatrix run(int maxRounds) {
        bool changed = true;
        for (int round = 0; changed && round < maxRounds; ++round) {
            changed = takeEssentialColumns();
            changed |= dropRowsContainingOthers();
            changed |= dropDominatedColumns();
        }
        return renumbered();
    }

private:
    /// The rows as flat lists, each sorted and without repeats.
    void loadRows(const std::vector<std::vector<int>>& allRows) {
        std::size_t entries = 0;
        for (const auto& r : allRows) {
            entries += r.size();
        }
        rows.items.reserve(entries);
        rows.start.reserve(allRows.size() + 1);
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
    }

    /// Equal rows are common (points that lie in the same primes); the first of each stays.
    /// Rows are grouped by a hash of their columns, and a row goes when an earlier row of its
    /// group is equal to it.
    void dropEqualRows() {
        std::vector<std::pair<std::uint64_t, int>> keyed(rowCount);
        for (int r = 0; r < rowCount; ++r) {
            std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(rows.size(r));
            for (const int* c = rows.begin(r); c != rows.end(r); ++c) {
                h = (h ^ static_cast<std::uint64_t>(*c)) * 0x100000001B3ULL;
            }
            keyed[r] = {h, r};
        }
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t k = 0; k < keyed.size();) {
            std::size_t end = k + 1;
            while (end < keyed.size() && keyed[end].first == keyed[k].first) {
                ++end;
            }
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

    /// The rows of every column, in increasing order.
    void indexColumns() {
        std::vector<int> count(columns + 1, 0);
        for (int c : rows.items) {
            ++count[c + 1];
        }
        for (int c = 0; c < columns; ++c) {
            count[c + 1] += count[c];
        }
        colRows.start = count;
        colRows.items.resize(count[columns]);
        for (int r = 0; r < rowCount; ++r) {
            for (const int* c = rows.begin(r); c != rows.end(r); ++c) {
                colRows.items[count[*c]++] = r;
            }
        }
    }

    /// A column that is the only live one of some row: every cover takes it.
    bool takeEssentialColumns() {
        bool changed = false;
        for (int r = 0; r < rowCount; ++r) {
            if (!rowAlive[r]) {
                continue;
            }
            int c = -1;
            int liveCount = 0;
            for (const int* q = rows.begin(r); q != rows.end(r); ++q) {
                if (colAlive[*q] && ++liveCount == 1) {
                    c = *q;
                }
            }
            if (liveCount != 1) {
                continue;
            }
            result.forced.push_back(c);
            colAlive[c] = 0;
            for (const int* q = colRows.begin(c); q != colRows.end(c); ++q) {
                rowAlive[*q] = 0;
            }
            changed = true;
        }
        return changed;
    }

    /// Row dominance: a row containing another row is covered with it. Sets `live` to the
    /// live columns of every row.
    bool dropRowsContainingOthers() {
        bool changed = false;
        live.clear();
        order.clear();
        for (int r = 0; r < rowCount; ++r) {
            if (rowAlive[r]) {
                rowSig[r] = appendAlive(rows, r, colAlive, live);
                order.push_back(r);
            }
            live.close();
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return live.size(a) < live.size(b); });
        for (int r1 : order) {
            if (!rowAlive[r1] || live.size(r1) == 0) {
                continue;
            }
            int rare = *live.begin(r1);
            for (const int* c = live.begin(r1); c != live.end(r1); ++c) {
                if (colRows.size(*c) < colRows.size(rare)) {
                    rare = *c;
                }
            }
            for (const int* q = colRows.begin(rare); q != colRows.end(rare); ++q) {
                const int r2 = *q;
                if (r2 == r1 || !rowAlive[r2] || live.size(r2) < live.size(r1)) {
                    continue;
                }
                if (live.size(r2) == live.size(r1) && r2 < r1) {
                    continue; // of two equal rows keep the first
                }
                if (rowSig[r1].within(rowSig[r2]) &&
                    std::includes(live.begin(r2), live.end(r2), live.begin(r1), live.end(r1))) {
                    rowAlive[r2] = 0;
                    changed = true;
                }
            }
        }
        return changed;
    }

    /// Column dominance: a column whose rows another column covers too, at no more cost.
    /// Columns left without live rows go as well.
    bool dropDominatedColumns() {
        bool changed = gatherColumnRows();
        for (int c1 = 0; c1 < columns; ++c1) {
            if (!colAlive[c1] || testedSize[c1] == rowsOf.size(c1)) {
                continue;
            }
            testedSize[c1] = rowsOf.size(c1);
            const auto [from, to] = dominatorCandidates(c1);
            const ColumnInfo one = colInfo[c1];
            for (const int* q = from; q != to; ++q) {
                const int c2 = *q;
                const ColumnInfo& other = colInfo[c2];
                if (c2 == c1 || other.size < one.size) { // a dead column has size -1
                    continue;
                }
                if (other.size == one.size &&
                    (other.cost > one.cost || (other.cost == one.cost && c2 > c1))) {
                    continue;
                }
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
        return changed;
    }

    /// Sets `rowsOf` to the live rows of every column and `colInfo` to what the dominance test
    /// looks at first; drops the columns without live rows (true when there was one).
    bool gatherColumnRows() {
        bool changed = false;
        rowsOf.clear();
        for (int c = 0; c < columns; ++c) {
            if (colAlive[c]) {
                colSig[c] = appendAlive(colRows, c, rowAlive, rowsOf);
            }
            rowsOf.close();
            if (colAlive[c] && rowsOf.size(c) == 0) {
                colAlive[c] = 0;
                changed = true;
            }
            colInfo[c] = {colAlive[c] ? rowsOf.size(c) : -1, cost[c], colSig[c].folded()};
        }
        return changed;
    }

    /// The columns that may hold every row of c1. Each of them lies in every row of c1: the
    /// row with the fewest live columns gives the fewest to try, and of those only the ones
    /// in the next shortest row too.
    std::pair<const int*, const int*> dominatorCandidates(int c1) {
        int shortest = *rowsOf.begin(c1);
        int second = -1;
        for (const int* r = rowsOf.begin(c1) + 1; r != rowsOf.end(c1); ++r) {
            if (live.size(*r) < live.size(shortest)) {
                second = shortest;
                shortest = *r;
            } else if (second < 0 || live.size(*r) < live.size(second)) {
                second = *r;
            }
        }
        const int* from = live.begin(shortest);
        const int* to = live.end(shortest);
        if (second < 0) {
            return {from, to};
        }
        for (const int* q = live.begin(second); q != live.end(second); ++q) {
            inSecond[*q] = 1;
        }
        candidates.resize(static_cast<std::size_t>(to - from));
        int* out = candidates.data();
        for (const int* q = from; q != to; ++q) {
            *out = *q;
            out += inSecond[*q];
        }
        for (const int* q = live.begin(second); q != live.end(second); ++q) {
            inSecond[*q] = 0;
        }
        return {candidates.data(), out};
    }

    /// The live rows over the live columns, numbered anew in the order they are met.
    ReducedMatrix renumbered() {
        std::vector<int> newNumber(columns, -1);
        result.rows.reserve(
            static_cast<std::size_t>(std::count(rowAlive.begin(), rowAlive.end(), 1)));
        for (int r = 0; r < rowCount; ++r) {
            if (!rowAlive[r]) {
                continue;
            }
            std::vector<int> row;
            row.reserve(static_cast<std::size_t>(rows.size(r)));
            for (const int* q = rows.begin(r); q != rows.end(r); ++q) {
                const int c = *q;
                if (!colAlive[c]) {
                    continue;
                }
                if (newNumber[c] < 0) {
                    newNumber[c] = static_cast<int>(result.column.size());
                    result.column.push_back(c);
                    result.cost.push_back(cost[c]);
                }
                row.push_back(newNumber[c]);
            }
            result.rows.push_back(std::move(row));
        }
        return std::move(result);
    }

    // What the column dominance test looks at first, in one place: the live row count (-1
    // once the column is gone), the cost, and the signature folded to one word.
    struct ColumnInfo {
        int size;
        int cost;
        std::uint64_t signature;
    };

    const std::vector<int>& cost;
    const int columns;
    int rowCount = 0;
    FlatLists rows;
    FlatLists colRows; // the rows of every column, in increasing order
    std::vector<char> rowAlive, colAlive;
    FlatLists live;   // live columns of every row
    FlatLists rowsOf; // live rows of every column
    std::vector<Signature> rowSig, colSig;
    std::vector<ColumnInfo> colInfo;
    std::vector<int> order;
    // A column can only come to lie inside another when it loses rows, so only those are
    // tested again.
    std::vector<int> testedSize;
    std::vector<int> candidates;
    std::vector<char> inSecond;
    ReducedMatrix result;
};

} // namespace

ReducedMatrix reduceMatrix(const std::vector<std::vector<int>>& allRows,
                           const std::vector<int>& cost, int columns, int maxRounds) {
    return Reducer(allRows, cost, columns).run(maxRounds);
}

} // namespace covering
