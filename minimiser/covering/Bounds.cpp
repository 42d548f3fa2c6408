/*
 * Two lower bounds on the number of columns any cover needs. One is a greedy packing of rows that
 * share no column; the other is a subgradient estimate of the Lagrangian relaxation. Rows are
 * lists of column indices below `columns`.
 */
#include "minimiser/covering/Bounds.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace covering {

int independentRows(const std::vector<std::vector<int>>& rows, int columns) {
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Shortest rows first, since a short row blocks fewer columns and leaves room for more rows.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows[a].size() < rows[b].size(); });
    std::vector<char> used(columns, 0);
    int bound = 0;
    // Each row picked needs a column of its own in any cover. For example, rows {0,1}, {1,2}, {3}
    // sort to {3}, {0,1}, {1,2}; the first two are picked and {1,2} is blocked by column 1, so the
    // bound is 2.
    for (int r : order) {
        bool free = true;
        for (int c : rows[r]) {
            if (used[c]) {
                free = false;
                break;
            }
        }
        if (!free) {
            continue;
        }
        ++bound;
        for (int c : rows[r]) {
            used[c] = 1;
        }
    }
    return bound;
}

std::int64_t lagrangianBound(const std::vector<std::vector<int>>& rows, int columns,
                             std::int64_t upper, const CoveringParams& params) {
    const int rowCount = static_cast<int>(rows.size());
    std::int64_t entries = 0;
    for (const auto& r : rows) {
        entries += static_cast<std::int64_t>(r.size());
    }
    if (rowCount == 0 || entries == 0) {
        return 0;
    }
    // Each step reads every entry a fixed number of times, so the step count is work divided by
    // entries. For example, 1000000 over 5000 entries allows 200 steps.
    const std::int64_t iterations =
        std::min<std::int64_t>(params.lagrangeSteps, params.lagrangeWork / entries);
    if (iterations < params.lagrangeMinSteps) {
        return 0; // too few steps to come near the bound; large problems have wide gaps anyway
    }
    std::vector<double> u(rowCount), reduced(columns), g(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        u[r] = 1.0 / static_cast<double>(rows[r].size());
    }
    double best = 0;
    double lambda = 2;
    int sinceBetter = 0;
    for (std::int64_t it = 0; it < iterations; ++it) {
        // The reduced cost of a column is 1 minus the u of its rows. value is the relaxation at u:
        // sum(u) plus the negative reduced costs.
        std::fill(reduced.begin(), reduced.end(), 1.0);
        double value = 0;
        for (int r = 0; r < rowCount; ++r) {
            value += u[r];
            for (int c : rows[r]) {
                reduced[c] -= u[r];
            }
        }
        for (int c = 0; c < columns; ++c) {
            if (reduced[c] < 0) {
                value += reduced[c];
            }
        }
        // Twenty steps without a better value halve the step length.
        if (value > best + 1e-9) {
            best = value;
            sinceBetter = 0;
        } else if (++sinceBetter >= 20) {
            lambda /= 2;
            sinceBetter = 0;
            if (lambda < 1e-4) {
                break;
            }
        }
        // Rows covered by no column of negative reduced cost want more weight, rows covered
        // by several want less.
        double norm = 0;
        for (int r = 0; r < rowCount; ++r) {
            int hits = 0;
            for (int c : rows[r]) {
                if (reduced[c] < 0) {
                    ++hits;
                }
            }
            g[r] = 1.0 - hits;
            // A row whose u is already 0 may not be pushed lower, so u stays at 0 or more.
            if (u[r] <= 0 && g[r] < 0) {
                g[r] = 0;
            }
            norm += g[r] * g[r];
        }
        if (norm == 0) {
            break;
        }
        // The step shrinks as value nears upper and stops when value reaches it.
        const double step = lambda * (static_cast<double>(upper) - value) / norm;
        if (step <= 0) {
            break;
        }
        for (int r = 0; r < rowCount; ++r) {
            u[r] = std::max(0.0, u[r] + step * g[r]);
        }
    }
    // Rounding of the sums must not lift the bound over a true value.
    return static_cast<std::int64_t>(std::ceil(best - 1e-6 * (1 + best)));
}

} // namespace covering
