// The set-covering search behind the prime covers, open to tests: rows are lists of the
// columns that cover them, and a cover takes at least one column of every row.
#pragma once

#include <vector>

namespace minimiser {

struct CoverSolution {
    std::vector<int> columns; // sorted
    bool minimum = false;     // no cover with fewer columns exists
};

/// A small cover of `rows` over columns 0..cost.size()-1, fewest columns first, then least
/// cost. The branch and bound looks for covers of fewer than upperBound columns within
/// maxWork matrix entries; `minimum` is set when the cover found is proven smallest (or when
/// no cover under upperBound exists and the one returned meets it).
CoverSolution solveCovering(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
                            long long upperBound, long long maxWork);

} // namespace minimiser
