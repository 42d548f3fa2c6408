#include "minimiser/LoopSteps.h"

#include <algorithm>
#include <cstdint>

namespace minimiser {

/// Whether the prime f[i] has an on point that no other prime covers. Such a point lies in
/// f[i] and, for a cube g of the rest of the cover or the don't-cares, in the consensus
/// of g and f[i] taken over a part where g reaches outside f[i]; the consensus cubes
/// cut down to f[i] are gathered and tested for covering it.
bool Essentials::isEssential(const Cover& f, int i, Cover& consensus,
                             std::vector<const Word*>& ptrs) {
    const Word* p = f[i];
    consensus.clear();
    std::vector<Word> c(ctx.s.words);
    auto consider = [&](const Word* g) {
        int distance = 0;
        bool outside = false; // g has a value of some part that p lacks
        for (int w = 0; w < ctx.inW(); ++w) {
            Word both = g[w] & p[w];
            distance += std::popcount(emptyVars(both));
            outside |= (g[w] & ~p[w]) != 0;
            c[w] = both;
        }
        const bool outsMeet = outputsMeet(g + ctx.inW(), p + ctx.inW(), ctx.outW());
        bool outsOutside = false;
        for (int w = 0; w < ctx.outW(); ++w) {
            outsOutside |= (g[ctx.inW() + w] & ~p[ctx.inW() + w]) != 0;
        }
        distance += !outsMeet;
        if (distance > 1 || (!outside && !outsOutside)) {
            return;
        }
        if (distance == 1 && outsMeet) {
            // Apart in one input: the consensus takes p's value there.
            for (int w = 0; w < ctx.inW(); ++w) {
                Word empty = emptyVars(c[w]);
                c[w] |= p[w] & (empty | (empty << 1));
            }
        }
        // Taken over the output part, the consensus has all of p's outputs.
        const bool overOutputs = !outsMeet || (distance == 0 && outsOutside);
        for (int w = 0; w < ctx.outW(); ++w) {
            c[ctx.inW() + w] = overOutputs ? p[ctx.inW() + w] : g[ctx.inW() + w] & p[ctx.inW() + w];
        }
        consensus.add(c.data());
    };
    for (int k = 0; k < f.size(); ++k) {
        if (k != i) {
            consider(f[k]);
        }
    }
    for (int k = 0; k < ctx.dc.size(); ++k) {
        consider(ctx.dc[k]);
    }
    ctx.effort.used += (f.size() + ctx.dc.size()) / kCubesReadPerUnit;
    // The don't-cares cannot cover the on points of p alone.
    if (consensus.empty()) {
        return true;
    }
    // Points of the don't-cares need no prime.
    ptrs.clear();
    for (int k = 0; k < consensus.size(); ++k) {
        ptrs.push_back(consensus[k]);
    }
    for (int k = 0; k < ctx.problemDc.size(); ++k) {
        if (cubesIntersect(ctx.s, ctx.problemDc[k], p)) {
            ptrs.push_back(ctx.problemDc[k]);
        }
    }
    return !ctx.coveredBy(p, ptrs);
}

void Essentials::setAside(Cover& f, Cover& essentials, const std::vector<char>* candidates) {
    Cover consensus(ctx.s.words);
    std::vector<const Word*> ptrs;
    std::vector<char> essential(f.size(), 0);
    // The step has an allowance of its own, apart from the loop's passes.
    const std::int64_t stop =
        std::min(ctx.effort.limit, ctx.effort.used + ctx.params.essentialEffort);
    for (int i = 0; i < f.size() && ctx.effort.used <= stop; ++i) {
        essential[i] = (!candidates || (*candidates)[i]) && isEssential(f, i, consensus, ptrs) &&
                       ctx.effort.used <= stop;
    }
    Cover rest(ctx.s.words);
    for (int i = 0; i < f.size(); ++i) {
        if (essential[i]) {
            essentials.add(f[i]);
            ctx.dc.add(f[i]);
        } else {
            rest.add(f[i]);
        }
    }
    f = std::move(rest);
    ctx.dontCaresChanged();
}

} // namespace minimiser
