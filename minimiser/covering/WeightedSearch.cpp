#include "minimiser/covering/IndexedHeap.h"
#include "minimiser/covering/LocalSearch.h"

#include <algorithm>
#include <cstddef>
#include <random>

namespace covering {
namespace {

/// The column of the cover to drop first is the one whose loss opens the least weight, then
/// the dearer, then the one longest in the cover, then the one that came first.
struct DropsFirst {
    const std::vector<std::int64_t>& inScore;
    const std::vector<int>& cost;
    const std::vector<int>& stamp;
    const std::vector<int>& seq;

    bool operator()(int a, int b) const {
        if (inScore[a] != inScore[b]) {
            return inScore[a] > inScore[b];
        }
        if (cost[a] != cost[b]) {
            return cost[a] > cost[b];
        }
        if (stamp[a] != stamp[b]) {
            return stamp[a] < stamp[b];
        }
        return seq[a] < seq[b];
    }
};

/// The state of the weighted search. Columns in the cover score minus the weight only they
/// cover, columns outside plus the open weight they would close.
///
/// Every step adds 1 to the weight of every open row, and so to the score of every column in
/// an open row. That is kept implicit: an open row holds its weight less the step count
/// `tick`, a column outside the cover the sum of those for its open rows and how many they
/// are, and its score is that sum plus tick times their number. Closed rows hold their
/// weight, columns in the cover their score.
class WeightedSearch {
public:
    WeightedSearch(const ColumnIndex& m, const LocalSearchParams& params, BestCover& best)
        : m(m), params(params), best(best), rowCount(static_cast<int>(m.rows.size())),
          weight(rowCount, 1), base(m.columns, 0), inScore(m.columns, 0), openRows(m.columns, 0),
          in(m.columns, 0), count(rowCount, 0), openAt(rowCount, -1), stamp(m.columns, 0),
          inXor(rowCount, 0), placeOf(m.columns, -1), seq(m.columns, 0),
          scoreChange(m.columns, 0), pending(m.columns, 0), visits(m.columns, 0),
          heap(m.columns, DropsFirst{inScore, m.cost, stamp, seq}), rng(params.weightedSeed) {
        std::size_t longest = 0;
        for (int c = 0; c < m.columns; ++c) {
            for (int r : m.colRows[c]) {
                visits[c] += static_cast<std::int64_t>(m.rows[r].size());
            }
            longest = std::max(longest, m.colRows[c].size());
        }
        firstKind.resize(longest);
        secondKind.resize(longest);
        for (int r = 0; r < rowCount; ++r) {
            openRow(r);
        }
        for (int c : best.columns) {
            add(c);
        }
    }

    /// The entry visits spent.
    std::int64_t run(std::int64_t lowerBound) {
        int lastAdded = -1;
        const std::int64_t patience = std::max<std::int64_t>(
            params.weightedPatienceMin,
            params.weightedPatiencePerRow * static_cast<std::int64_t>(rowCount));
        std::int64_t lastBetter = 0;
        auto workLeft = [&](int step) {
            return work < params.weightedWork ||
                   (work < params.weightedMaxWork && 2 * (step - lastBetter) < step);
        };
        for (int step = 1; workLeft(step) && step < params.weightedSteps &&
                           best.size > lowerBound && step - lastBetter <= patience;
             ++step) {
            // A complete cover is offered and loses columns until a row is open.
            while (open.empty()) {
                if (best.offer(m, current)) {
                    lastBetter = step;
                }
                const int c = heap.firstExcept(-1);
                remove(c);
                stamp[c] = step;
            }
            const int out = heap.firstExcept(lastAdded);
            if (out >= 0) {
                remove(out);
                stamp[out] = step;
            }
            const int pick = repairColumn(open[rng() % open.size()], out);
            add(pick);
            stamp[pick] = step;
            heap.update(pick);
            lastAdded = pick;
            // The open rows gain weight.
            ++tick;
            work += openEntries;
        }
        return work;
    }

private:
    std::int64_t score(int c) const { return in[c] ? inScore[c] : base[c] + tick * openRows[c]; }

    /// The column of row r that scores most, the one out of the cover longest on ties; not
    /// `out`, the column just dropped, unless it is the row's only one.
    int repairColumn(int r, int out) const {
        int pick = -1;
        std::int64_t pickScore = 0;
        for (int c : m.rows[r]) {
            if (c == out && m.rows[r].size() > 1) {
                continue;
            }
            const std::int64_t sc = score(c);
            if (pick < 0 || sc > pickScore || (sc == pickScore && stamp[c] < stamp[pick])) {
                pick = c;
                pickScore = sc;
            }
        }
        return pick;
    }

    void openRow(int r) {
        openAt[r] = static_cast<int>(open.size());
        open.push_back(r);
        openEntries += static_cast<std::int64_t>(m.rows[r].size());
        weight[r] -= tick;
        for (int q : m.rows[r]) {
            base[q] += weight[r];
            ++openRows[q];
        }
    }

    void closeRow(int r) {
        const int last = open.back();
        open[openAt[r]] = last;
        openAt[last] = openAt[r];
        open.pop_back();
        openAt[r] = -1;
        openEntries -= static_cast<std::int64_t>(m.rows[r].size());
        for (int q : m.rows[r]) {
            base[q] -= weight[r];
            --openRows[q];
        }
        weight[r] += tick;
    }

    // The rows of the column that comes or goes are sorted first by what happens to them,
    // then dealt with: whether a row opens, closes or changes a score is a coin toss, and
    // branching on it row by row costs more than the rest of the step. The rows of each kind
    // keep their order, so the search goes as it would row by row.
    void add(int c) {
        in[c] = 1;
        placeOf[c] = static_cast<int>(current.size());
        current.push_back(c);
        work += visits[c];
        std::size_t closing = 0, shared = 0;
        for (int r : m.colRows[c]) {
            inXor[r] ^= c;
            const int k = ++count[r];
            firstKind[closing] = r;
            closing += k == 1;
            secondKind[shared] = r;
            shared += k == 2;
        }
        std::int64_t own = 0;
        for (std::size_t i = 0; i < closing; ++i) {
            const int r = firstKind[i];
            closeRow(r);
            own -= weight[r];
        }
        for (std::size_t i = 0; i < shared; ++i) {
            const int r = secondKind[i];
            changeScore(inXor[r] ^ c, weight[r]);
        }
        applyScoreChanges();
        inScore[c] = own;
        seq[c] = nextSeq++;
        heap.push(c);
    }

    void remove(int c) {
        in[c] = 0;
        heap.erase(c);
        const int last = current.back();
        current[placeOf[c]] = last;
        placeOf[last] = placeOf[c];
        current.pop_back();
        placeOf[c] = -1;
        work += visits[c];
        std::size_t opening = 0, single = 0;
        for (int r : m.colRows[c]) {
            inXor[r] ^= c;
            const int k = --count[r];
            firstKind[opening] = r;
            opening += k == 0;
            secondKind[single] = r;
            single += k == 1;
        }
        for (std::size_t i = 0; i < opening; ++i) {
            openRow(firstKind[i]);
        }
        for (std::size_t i = 0; i < single; ++i) {
            const int r = secondKind[i];
            changeScore(inXor[r], -weight[r]);
        }
        applyScoreChanges();
    }

    /// A column of the cover shares many rows with the one that comes or goes: its score
    /// changes are summed, and it moves in the heap once. The heap gives its columns by
    /// their keys alone, so this changes nothing but the time.
    void changeScore(int c, std::int64_t by) {
        if (!pending[c]) {
            pending[c] = 1;
            changed.push_back(c);
        }
        scoreChange[c] += by;
    }

    void applyScoreChanges() {
        for (int c : changed) {
            inScore[c] += scoreChange[c];
            scoreChange[c] = 0;
            pending[c] = 0;
            heap.update(c);
        }
        changed.clear();
    }

    const ColumnIndex& m;
    const LocalSearchParams& params;
    BestCover& best;
    const int rowCount;
    std::int64_t work = 0;
    std::int64_t tick = 0;
    std::vector<std::int64_t> weight, base, inScore;
    std::vector<int> openRows; // of every column outside the cover
    std::vector<char> in;
    std::vector<int> count, openAt, open;
    std::vector<int> stamp;            // the step at which a column last came or went
    std::vector<int> inXor;            // the columns of the cover in the row, xor-ed
    std::vector<int> current, placeOf; // the cover, in no order, and each column's place
    std::vector<int> seq;              // the order in which columns came into the cover
    std::vector<std::int64_t> scoreChange; // summed over one add or remove, per column
    std::vector<char> pending;             // whether the column is in `changed`
    std::vector<int> changed;
    // The entries of a column's rows: what adding or dropping it is counted as.
    std::vector<std::int64_t> visits;
    std::vector<int> firstKind, secondKind; // rows of the column that comes or goes, by kind
    IndexedHeap<DropsFirst> heap;      // the cover's columns, first to drop on top
    int nextSeq = 0;
    std::int64_t openEntries = 0;
    std::mt19937 rng;
};

} // namespace

std::int64_t weightedSearch(const ColumnIndex& m, const LocalSearchParams& params,
                            std::int64_t lowerBound, BestCover& best) {
    if (best.columns.size() < 2 || m.rows.empty()) {
        return 0;
    }
    return WeightedSearch(m, params, best).run(lowerBound);
}

} // namespace covering
