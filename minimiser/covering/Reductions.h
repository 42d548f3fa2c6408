// The classical reductions of a covering matrix: columns that some row needs alone
// (essential), rows that contain another row, columns whose rows another column also has.
#pragma once

#include <vector>

namespace covering {

/// The covering matrix after the reductions.
struct ReducedMatrix {
    std::vector<int> forced;            // columns every cover takes
    std::vector<std::vector<int>> rows; // remaining rows over remaining columns (new numbers)
    std::vector<int> column;            // new column number -> old
    std::vector<int> cost;
};

/// Applies the reductions in rounds until a round changes nothing, at most maxRounds of them.
ReducedMatrix reduceMatrix(const std::vector<std::vector<int>>& allRows,
                           const std::vector<int>& cost, int columns, int maxRounds);

} // namespace covering
