#include "minimiser/LoopSteps.h"

#include "minimiser/covering/Covering.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace minimiser {

void Irredundant::run(Cover& f, std::vector<char>* candidates) {
    const int n = f.size();
    std::vector<char> dropped(n, 0);
    std::vector<char> essential(n, 0);
    std::vector<const Word*> near;
    // Without effort left a cube counts as essential: keeping it is always correct.
    for (int i = 0; i < n; ++i) {
        essential[i] = 1;
        if (ctx.effort.exhausted()) {
            continue;
        }
        ctx.gatherNeighbours(f, nullptr, i, f[i], near);
        essential[i] = !ctx.coveredBy(f[i], near);
    }
    // Cubes covered by the essential ones alone go first.
    std::vector<char> notEssential(n);
    for (int i = 0; i < n; ++i) {
        notEssential[i] = !essential[i];
    }
    for (int i = 0; i < n; ++i) {
        if (essential[i] || ctx.effort.exhausted()) {
            continue;
        }
        ctx.gatherNeighbours(f, &notEssential, i, f[i], near);
        if (ctx.coveredBy(f[i], near)) {
            dropped[i] = 1;
        }
    }
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        if (!essential[i] && !dropped[i]) {
            order.push_back(i);
        }
    }
    // The cheapest set of the rest that covers what the essential ones leave; one by one
    // when that covering problem grows too large.
    if (order.size() > 2 && !ctx.effort.exhausted()) {
        std::vector<char> keep;
        if (coverRedundant(f, essential, order, keep)) {
            for (int i : order) {
                dropped[i] = !keep[i];
            }
            order.clear();
        }
    }
    // The rest one by one, the smallest cubes first.
    std::vector<int> lits(n);
    for (int i = 0; i < n; ++i) {
        lits[i] = literalCount(f[i], ctx.inW()) * 1024 - bitCount(f[i] + ctx.inW(), ctx.outW());
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lits[a] > lits[b]; });
    for (int i : order) {
        if (ctx.effort.exhausted()) {
            break;
        }
        ctx.gatherNeighbours(f, &dropped, i, f[i], near);
        if (ctx.coveredBy(f[i], near)) {
            dropped[i] = 1;
        }
    }
    Cover result(ctx.s.words);
    if (candidates) {
        candidates->clear();
    }
    for (int i = 0; i < n; ++i) {
        if (!dropped[i]) {
            result.add(f[i]);
            if (candidates) {
                candidates->push_back(essential[i]);
            }
        }
    }
    f = std::move(result);
}

/// The points of the cubes `order` of f that the relatively essential cubes and the
/// don't-cares leave uncovered, as rows of a covering problem (each row: the cubes of
/// `order` that hold its points), and a cheapest choice of them in `keep`; false when
/// the problem grew past its bounds.
bool Irredundant::coverRedundant(const Cover& f, const std::vector<char>& essential,
                                 const std::vector<int>& order, std::vector<char>& keep) {
    const int n = f.size();
    std::vector<int> column(n, -1);
    for (int k = 0; k < static_cast<int>(order.size()); ++k) {
        column[order[k]] = k;
    }
    std::set<std::vector<int>> rows;
    std::int64_t nodes = 0;
    InputCover cubes;
    cubes.n = ctx.inW();
    std::vector<int> ids; // per cube: its column, or -1 for a fixed cube
    std::vector<const Word*> near;
    std::vector<int> nearIds;
    for (int r : order) {
        const Word* c = f[r];
        // The cubes meeting c, found once for all its outputs: the fixed and open cubes of
        // f in their order, then the don't-cares.
        near.clear();
        nearIds.clear();
        for (int i = 0; i < n; ++i) {
            if ((essential[i] || column[i] >= 0) && ctx.meets(f[i], c)) {
                near.push_back(f[i]);
                nearIds.push_back(essential[i] ? -1 : column[i]);
            }
        }
        ctx.forEachDontCareMeeting(c, [&](const Word* d) {
            near.push_back(d);
            nearIds.push_back(-1);
        });
        for (int j = 0; j < ctx.s.outputs; ++j) {
            if (!testOutput(c + ctx.inW(), j)) {
                continue;
            }
            cubes.data.clear();
            ids.clear();
            for (std::size_t k = 0; k < near.size(); ++k) {
                const Word* d = near[k];
                if (!testOutput(d + ctx.inW(), j)) {
                    continue;
                }
                for (int w = 0; w < ctx.inW(); ++w) {
                    cubes.data.push_back(d[w] | ~c[w]);
                }
                ids.push_back(nearIds[k]);
            }
            if (!splitRows(cubes, ids, rows, nodes, ctx.params.irredundantNodes) ||
                rows.size() > ctx.params.irredundantRows) {
                return false;
            }
        }
    }
    ctx.effort.used += nodes;
    std::vector<int> weight(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        weight[k] = literalCount(f[order[k]], ctx.inW());
    }
    covering::CoveringParams search;
    search.maxWork = ctx.params.irredundantWork;
    const covering::CoverSolution chosen = covering::solveCovering(
        std::vector<std::vector<int>>(rows.begin(), rows.end()), weight, search);
    keep.assign(n, 0);
    for (int k : chosen.columns) {
        keep[order[k]] = 1;
    }
    return true;
}

/// Splits the space of the cofactored cubes until every cube left holds the whole part
/// or none of it; a part that no fixed cube holds gives the row of the columns holding
/// it. False when the node count runs out.
bool Irredundant::splitRows(const InputCover& cubes, const std::vector<int>& ids,
                            std::set<std::vector<int>>& rows, std::int64_t& nodes,
                            std::int64_t limit) {
    nodes += 1 + cubes.size() / kTestsPerUnit;
    if (nodes > limit) {
        return false;
    }
    std::vector<int> row;
    std::vector<int> count(2 * ctx.s.inputs, 0);
    bool partial = false;
    for (int k = 0; k < cubes.size(); ++k) {
        const Word* d = cubes[k];
        if (isUniversal(d, ctx.inW())) {
            if (ids[k] < 0) {
                return true; // a fixed cube holds all of it
            }
            row.push_back(ids[k]);
            continue;
        }
        partial = true;
        for (int w = 0; w < ctx.inW(); ++w) {
            Word lit = ~(d[w] & (d[w] >> 1)) & kLowBits; // low bit of every literal
            for (; lit; lit &= lit - 1) {
                int v = w * kVarsPerWord + std::countr_zero(lit) / 2;
                ++count[2 * v + (getVar(d, v) == 2)];
            }
        }
    }
    if (!partial) {
        std::sort(row.begin(), row.end());
        rows.insert(std::move(row));
        return true;
    }
    int best = 0, bestScore = -1;
    for (int v = 0; v < ctx.s.inputs; ++v) {
        int score = count[2 * v] + count[2 * v + 1];
        if (score > bestScore) {
            best = v;
            bestScore = score;
        }
    }
    for (int value = 1; value <= 2; ++value) {
        InputCover part;
        part.n = ctx.inW();
        std::vector<int> partIds;
        for (int k = 0; k < cubes.size(); ++k) {
            const Word* d = cubes[k];
            if (!(getVar(d, best) & value)) {
                continue;
            }
            part.add(d);
            setVar(part[part.size() - 1], best, 3);
            partIds.push_back(ids[k]);
        }
        if (!splitRows(part, partIds, rows, nodes, limit)) {
            return false;
        }
    }
    return true;
}

} // namespace minimiser
