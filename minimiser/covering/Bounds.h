// Lower bounds of the size of every cover of a covering matrix.
#pragma once

#include "minimiser/covering/Covering.h"

#include <cstdint>
#include <vector>

namespace covering {

/// Rows of which no two share a column, shortest first.
int independentRows(const std::vector<std::vector<int>>& rows, int columns);

/// The bound of the Lagrangian relaxation of the covering problem (all columns of cost 1):
/// for multipliers u >= 0 on the rows, sum(u) + sum over columns of min(0, 1 - u over the
/// column's rows) bounds the linear relaxation from below, and so every cover. The
/// multipliers follow subgradient steps towards `upper`, a known cover size; the number of
/// steps is bounded by the work, so the result is the same on every run.
std::int64_t lagrangianBound(const std::vector<std::vector<int>>& rows, int columns,
                             std::int64_t upper, const CoveringParams& params);

} // namespace covering
