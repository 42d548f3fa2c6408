/*
 * Depth-first search for a cover of fewer than bestSize columns. Each node reduces its matrix,
 * adds the forced columns, prunes on bestSize and on the independent-row bound, then branches over
 * the columns of the shortest row. names maps a node's columns back to the caller's numbering.
 * chosen is the path, restored on every return. work, best, bestSize and found are shared by all
 * nodes.
 */
#include "minimiser/covering/BranchAndBound.h"

#include "minimiser/covering/Bounds.h"

#include <algorithm>
#include <numeric>

namespace covering {

bool BranchAndBound::run(const ReducedMatrix& m) {
    std::vector<int> chosen;
    std::vector<int> identity(m.column.size());
    std::iota(identity.begin(), identity.end(), 0);
    // The top node's names are the identity, so best is in m's own column numbers.
    visit(m.rows, m.cost, identity, chosen);
    return found;
}

void BranchAndBound::visit(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
                           const std::vector<int>& names, std::vector<int>& chosen) {
    std::int64_t entries = 0;
    for (const auto& r : rows) {
        entries += static_cast<std::int64_t>(r.size());
    }
    // Work is charged before the check, so a node over the budget still counts and complete()
    // turns false.
    work += entries + 1;
    if (work > maxWork) {
        return;
    }
    ReducedMatrix m = reduceMatrix(rows, cost, static_cast<int>(cost.size()), maxReductionRounds);
    const std::size_t mark = chosen.size();
    for (int c : m.forced) {
        chosen.push_back(names[c]);
    }
    // Size is a count of columns, whatever their costs; forced columns alone reaching bestSize end
    // this node.
    if (static_cast<std::int64_t>(chosen.size()) >= bestSize) {
        chosen.resize(mark);
        return;
    }
    if (m.rows.empty()) {
        best = chosen;
        bestSize = static_cast<std::int64_t>(chosen.size());
        found = true;
        chosen.resize(mark);
        return;
    }
    const int columns = static_cast<int>(m.column.size());
    // Every independent row left needs a further column of its own.
    if (static_cast<std::int64_t>(chosen.size()) + independentRows(m.rows, columns) >= bestSize) {
        chosen.resize(mark);
        return;
    }
    std::vector<int> sub(columns);
    for (int c = 0; c < columns; ++c) {
        sub[c] = names[m.column[c]];
    }
    // The shortest row; its columns, those in most rows first.
    int pick = 0;
    for (int r = 1; r < static_cast<int>(m.rows.size()); ++r) {
        if (m.rows[r].size() < m.rows[pick].size()) {
            pick = r;
        }
    }
    std::vector<int> inRows(columns, 0);
    for (const auto& r : m.rows) {
        for (int c : r) {
            ++inRows[c];
        }
    }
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
            // Rows holding c are covered. In the others, the columns tried in earlier branches are
            // removed, since covers using them were already searched, and a row left empty kills
            // the branch.
            if (std::find(r.begin(), r.end(), c) != r.end()) {
                continue;
            }
            std::vector<int> kept;
            for (int q : r) {
                if (!left[q]) {
                    kept.push_back(q);
                }
            }
            if (kept.empty()) {
                dead = true;
                break;
            }
            rest.push_back(std::move(kept));
        }
        if (!dead) {
            chosen.push_back(sub[c]);
            if (rest.empty()) {
                if (static_cast<std::int64_t>(chosen.size()) < bestSize) {
                    best = chosen;
                    bestSize = static_cast<std::int64_t>(chosen.size());
                    found = true;
                }
            } else {
                visit(rest, m.cost, sub, chosen);
            }
            chosen.pop_back();
        }
        left[c] = 1;
        // Once the work is over budget, the remaining branches are skipped.
        if (work > maxWork) {
            break;
        }
    }
    chosen.resize(mark);
}

} // namespace covering
