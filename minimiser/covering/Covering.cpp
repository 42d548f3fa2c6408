#include "minimiser/covering/Covering.h"

#include "minimiser/covering/Bounds.h"
#include "minimiser/covering/BranchAndBound.h"
#include "minimiser/covering/LocalSearch.h"
#include "minimiser/covering/Reductions.h"

#include <algorithm>

namespace covering {

CoverSolution solveCovering(const std::vector<std::vector<int>>& rows,
                            const std::vector<int>& costs, const CoveringParams& params,
                            CoveringStats* stats) {
    const int columns = static_cast<int>(costs.size());
    ReducedMatrix core = reduceMatrix(rows, costs, columns, params.maxReductionRounds);
    CoverSolution solution;
    solution.columns = core.forced;
    solution.minimum = true;
    CoveringStats local;
    CoveringStats& st = stats ? *stats : local;
    ++st.searches;
    st.rows = static_cast<int>(core.rows.size());
    st.columns = static_cast<int>(core.column.size());
    st.forced = static_cast<int>(core.forced.size());
    st.greedySize = 0;
    st.lowerBound = 0;
    if (!core.rows.empty()) {
        // Greedy gives a first cover. Where it meets the lower bound it is minimum; else a
        // short branch and bound often proves it minimum (or finds the minimum) for less
        // than the local searches cost. Only when that fails do the local searches run,
        // and then the branch and bound with its whole work where the gap to the bound is
        // small enough for it to have a chance.
        const int coreColumns = static_cast<int>(core.column.size());
        const ColumnIndex matrix(coreColumns, core.rows, core.cost);
        // The bound of independent rows alone is the one the branch and bound prunes with.
        const std::int64_t rowsLowerBound = independentRows(core.rows, coreColumns);
        std::int64_t lowerBound = rowsLowerBound;
        const std::int64_t bound = std::max<std::int64_t>(
            params.upperBound - static_cast<std::int64_t>(core.forced.size()), 0);
        std::vector<int> cover = greedyCover(matrix);
        auto size = [](const std::vector<int>& v) { return static_cast<std::int64_t>(v.size()); };
        st.greedySize = size(cover);
        bool settled = size(cover) <= lowerBound;
        if (!settled) {
            lowerBound =
                std::max(lowerBound, lagrangianBound(core.rows, coreColumns, size(cover), params));
            settled = size(cover) <= lowerBound;
        }
        // A finished branch and bound that found nothing under a bound below the cover's
        // size proves only that bound; the local searches may still find a cheaper cover.
        bool noneUnderBound = false;
        auto branchAndBound = [&](std::int64_t work) {
            BranchAndBound exact(work, std::min(size(cover), bound), params.maxReductionRounds);
            if (exact.run(core)) {
                cover = exact.best;
            }
            st.branchWork += exact.workDone();
            if (exact.complete()) {
                settled = size(cover) <= bound;
                noneUnderBound = true;
            }
        };
        if (!settled) {
            branchAndBound(
                std::min(params.maxWork / params.quickShare,
                         params.quickWorkPerEntry * matrix.entries + params.quickWorkMin));
        }
        if (!settled) {
            ++st.localSearches;
            BestCover best(matrix, std::move(cover));
            st.localWork += improvingSearch(matrix, params.search, best);
            st.localWork += weightedSearch(matrix, params.search, lowerBound, best);
            cover = std::move(best.columns);
            settled = size(cover) <= lowerBound;
            if (!settled && !noneUnderBound && size(cover) - rowsLowerBound <= params.branchGap) {
                branchAndBound(params.maxWork);
            }
        }
        st.lowerBound = lowerBound;
        solution.minimum = settled;
        for (int c : cover) {
            solution.columns.push_back(core.column[c]);
        }
    }
    st.proven += solution.minimum ? 1 : 0;
    std::sort(solution.columns.begin(), solution.columns.end());
    return solution;
}

} // namespace covering
