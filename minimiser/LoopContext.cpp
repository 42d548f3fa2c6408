/*
 * Holds the state the loop's steps share: the space, the off cover, a copy of the don't-cares that
 * grows while essentials are set aside, the effort counter and part sets built when first needed.
 * coveredBy is the central test: for each output of c, the neighbours having that output,
 * cofactored by c's inputs, must form a tautology, each check under its own bounded effort.
 * byOutput and cofactorScratch are reused, so each coveredBy call overwrites them.
 */
#include "minimiser/LoopSteps.h"

namespace minimiser {

LoopContext::LoopContext(const Problem& p, const LoopParams& params)
    : s(p.space), problemDc(p.dc), off(p.off), params(params), dc(p.dc) {
    effort.limit = params.effortLimit;
}

void LoopContext::gatherNeighbours(const Cover& f, const std::vector<char>* dropped, int skip,
                                   const Word* c, std::vector<const Word*>& out) {
    out.clear();
    // The scan is charged by the sizes of f and dc, whether or not the cubes meet c.
    effort.used += (f.size() + dc.size()) / kCubesReadPerUnit;
    for (int i = 0; i < f.size(); ++i) {
        if (i == skip || (dropped && (*dropped)[i])) {
            continue;
        }
        if (meets(f[i], c)) {
            out.push_back(f[i]);
        }
    }
    forEachDontCareMeeting(c, [&](const Word* d) { out.push_back(d); });
}

void LoopContext::outputCofactor(const std::vector<const Word*>& cubes, int j, const Word* c,
                                 InputCover& g, bool all) const {
    g.n = inW();
    // Sized for every cube, then trimmed to the cubes written.
    g.data.resize(cubes.size() * inW());
    Word* out = g.data.data();
    for (const Word* d : cubes) {
        if (!all && !testOutput(d + inW(), j)) {
            continue;
        }
        for (int w = 0; w < inW(); ++w) {
            // Setting the bits where c has none cofactors d by c's input part.
            out[w] = d[w] | ~c[w];
        }
        out += inW();
    }
    g.data.resize(static_cast<std::size_t>(out - g.data.data()));
}

void LoopContext::splitByOutput(const Word* c, const std::vector<const Word*>& cubes) {
    byOutput.resize(s.outputs);
    for (int w = 0; w < outW(); ++w) {
        for (Word m = c[inW() + w]; m; m &= m - 1) {
            // Only the lists of c's outputs are cleared and refilled; the others keep stale cubes,
            // and coveredBy reads only c's outputs.
            byOutput[w * 64 + std::countr_zero(m)].clear();
        }
    }
    for (const Word* d : cubes) {
        for (int w = 0; w < outW(); ++w) {
            for (Word m = d[inW() + w] & c[inW() + w]; m; m &= m - 1) {
                byOutput[w * 64 + std::countr_zero(m)].push_back(d);
            }
        }
    }
}

bool LoopContext::tautologyBounded(const InputCover& g) {
    Effort local;
    local.limit = callLimit(params.tautologyEffort);
    // With no effort left the result is false, so coveredBy reports the cube as not covered and
    // callers keep it.
    if (local.limit <= 0) {
        return false;
    }
    bool result = tautology(g, local);
    effort.used += local.used;
    return result;
}

bool LoopContext::coveredBy(const Word* c, const std::vector<const Word*>& cubes) {
    // The first output is tested from the whole list: most cubes that are not covered
    // fail there, and the lists per output are then not needed.
    bool split = false;
    for (int j = 0; j < s.outputs; ++j) {
        if (!testOutput(c + inW(), j)) {
            continue;
        }
        if (split) {
            outputCofactor(byOutput[j], j, c, cofactorScratch, true);
        } else {
            outputCofactor(cubes, j, c, cofactorScratch);
        }
        if (!tautologyBounded(cofactorScratch)) {
            return false;
        }
        // The per-output lists are built only after the first output passed and only when c has
        // more than one output.
        if (!split && bitCount(c + inW(), outW()) > 1) {
            splitByOutput(c, cubes);
            split = true;
        }
    }
    return true;
}

const PartSets& LoopContext::offParts() {
    if (!offSets) {
        offSets = std::make_unique<PartSets>(s, off);
    }
    return *offSets;
}

void LoopContext::restoreDontCares() {
    // The dc part sets were built from the changed cover, so they are dropped.
    dc = problemDc;
    dcSets.reset();
}

} // namespace minimiser
