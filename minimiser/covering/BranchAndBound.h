// Minimum covering by branch and bound with the reductions applied again at every node.
#pragma once

#include "minimiser/covering/Reductions.h"

#include <cstdint>
#include <vector>

namespace covering {

/// Each branch takes one column of the shortest row, the later branches leave out the
/// columns tried before them. Work is counted in matrix entries.
class BranchAndBound {
public:
    BranchAndBound(std::int64_t maxWork, std::int64_t bound, int maxReductionRounds)
        : maxWork(maxWork), bestSize(bound), maxReductionRounds(maxReductionRounds) {}

    /// Looks for a cover of fewer than the bound's columns; true when one was found.
    bool run(const ReducedMatrix& m);

    /// The columns of the best cover found, in the numbering given to `run`.
    std::vector<int> best;

    /// True when the search ran to its end within its work: then no cover smaller than the
    /// best found (or than the bound, when none was found) exists.
    bool complete() const { return work <= maxWork; }

    /// The matrix entries visited.
    std::int64_t workDone() const { return work; }

private:
    // rows over columns 0..cost.size()-1; names[c] is column c in the caller's numbering.
    void visit(const std::vector<std::vector<int>>& rows, const std::vector<int>& cost,
               const std::vector<int>& names, std::vector<int>& chosen);

    std::int64_t maxWork;
    std::int64_t work = 0;
    std::int64_t bestSize;
    int maxReductionRounds;
    bool found = false;
};

} // namespace covering
