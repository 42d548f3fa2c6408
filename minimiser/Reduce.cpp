/*
 * Reduces a cover cube by cube, fewest literals first: for each output of a cube, a bounded
 * supercube search finds the points its neighbours leave uncovered, the cube's inputs shrink to a
 * cube holding them, and outputs with nothing uncovered are removed.
 */
#include "minimiser/LoopSteps.h"

#include <algorithm>

namespace minimiser {

// Returns false when no output keeps the cube, so the caller drops it; when the effort falls
// short, the cube is left as it is.
bool Reduce::cube(Word* c, const std::vector<const Word*>& near) {
    std::vector<Word> in(ctx.inW(), 0);
    std::vector<Word> outs(ctx.outW(), 0);
    bool inSet = false;
    const bool split = bitCount(c + ctx.inW(), ctx.outW()) > 1;
    if (split) {
        ctx.splitByOutput(c, near);
    }
    InputCover& g = ctx.cofactorScratch;
    for (int j = 0; j < ctx.s.outputs; ++j) {
        if (!testOutput(c + ctx.inW(), j)) {
            continue;
        }
        if (split) {
            ctx.outputCofactor(ctx.byOutput[j], j, c, g, true);
        } else {
            ctx.outputCofactor(near, j, c, g);
        }
        Effort local;
        local.limit = ctx.callLimit(ctx.params.supercubeEffort);
        if (local.limit <= 0) {
            return true; // out of effort: leave the cube as it is
        }
        // `in` accumulates across outputs, so the inputs kept are the join of every output's
        // uncovered part.
        bool some = extendComplementSupercube(g, in.data(), inSet, local);
        ctx.effort.used += local.used;
        if (some) {
            inSet = true;
        } else if (inSet) {
            some = !ctx.tautologyBounded(g); // its points may all lie inside `in` already
        }
        if (some) {
            setOutput(outs.data(), j);
        }
    }
    if (!anyBits(outs.data(), ctx.outW())) {
        return false;
    }
    for (int w = 0; w < ctx.inW(); ++w) {
        c[w] &= in[w];
    }
    for (int w = 0; w < ctx.outW(); ++w) {
        c[ctx.inW() + w] = outs[w];
    }
    return true;
}

void Reduce::run(Cover& f) {
    const int n = f.size();
    const std::vector<int> order = fewestLiteralsFirst(ctx.s, f);
    std::vector<char> dropped(n, 0);
    std::vector<const Word*> near;
    for (int i : order) {
        if (ctx.effort.exhausted()) {
            break; // the rest stay as they are
        }
        ctx.gatherNeighbours(f, &dropped, i, f[i], near);
        if (!cube(f[i], near)) {
            dropped[i] = 1;
        }
    }
    // Kept cubes stay in their original order, not the order in which they were processed.
    Cover result(ctx.s.words);
    for (int i = 0; i < n; ++i) {
        if (!dropped[i]) {
            result.add(f[i]);
        }
    }
    f = std::move(result);
}

} // namespace minimiser
