// Greedy covers of a covering matrix and the local searches that improve them.
#pragma once

#include "minimiser/covering/Covering.h"

#include <cstdint>
#include <vector>

namespace covering {

/// The covering matrix seen from its columns as well as from its rows.
struct ColumnIndex {
    ColumnIndex(int columns, const std::vector<std::vector<int>>& rows,
                const std::vector<int>& cost);

    std::int64_t totalCost(const std::vector<int>& cover) const;

    int columns;
    const std::vector<std::vector<int>>& rows;
    const std::vector<int>& cost;
    std::vector<std::vector<int>> colRows; // the rows of every column, in increasing order
    std::int64_t entries = 0;
};

/// The best cover a search has met: fewest columns, then least cost.
struct BestCover {
    BestCover(const ColumnIndex& m, std::vector<int> start);

    /// Takes `cover` (sorted) when it has fewer columns than the best, or as many at less
    /// cost; true when it did.
    bool offer(const ColumnIndex& m, const std::vector<int>& cover);

    std::vector<int> columns;
    std::int64_t size;
    std::int64_t sum;
};

/// The best of three greedy covers (rows counted alike, or weighted towards short rows), as
/// a sorted list of columns.
std::vector<int> greedyCover(const ColumnIndex& m);

/// Local search from the best cover: take a few columns out, cover what they leave open again
/// (the columns just taken out last), drop what became redundant, and keep the result when it
/// is no larger. Accepting equal covers lets the search drift over plateaus. Returns the
/// entry visits spent.
std::int64_t improvingSearch(const ColumnIndex& m, const LocalSearchParams& params,
                             BestCover& best);

/// Local search with row weights: from a cover, drop the column that costs least to lose,
/// then repair one open row at a time with the column that closes the most weight; rows that
/// stay open gain weight, so the search leaves the regions where it is stuck. Stops at a
/// cover of lowerBound columns. Returns the entry visits spent.
std::int64_t weightedSearch(const ColumnIndex& m, const LocalSearchParams& params,
                            std::int64_t lowerBound, BestCover& best);

} // namespace covering
