/*
 * Minimises a cover by runFrom, which drops contained cubes, merges cubes by output when the cover
 * is large and builds a first prime and irredundant cover under one effort allowance. It then sets
 * the essential primes aside as don't-cares and repeats reduce, expand and irredundant under a
 * second allowance, trying lastGasp when a pass gains nothing, then passes over shuffled cube
 * orders. At the end it restores the don't-cares, adds the essentials back and calls makeSparse.
 * The members spent, firstCoverUsed and firstShort carry each runFrom's effort back to run, which
 * reads them right after the call.
 */
#include "minimiser/HeuristicLoop.h"

#include "minimiser/WithoutOffSet.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace minimiser {

HeuristicLoop::HeuristicLoop(const Problem& p, const LoopParams& params)
    : ctx(p, params), expandStep(ctx), irredundantStep(ctx), essentialsStep(ctx), reduceStep(ctx) {}

Cover HeuristicLoop::run(const Cover& on, MinimiserStats& stats) {
    Cover a = runFrom(on);
    stats.stoppedShort = firstShort;
    stats.firstCoverEffort = firstCoverUsed;
    // spent is the first allowance plus the loop's use, so with spent 900 and firstCoverUsed 300
    // the passes used 600.
    stats.passesEffort = spent - firstCoverUsed;
    Cover split = on;
    // spent here is the first run's; stats.splitRunEffort is set only when the split run happens.
    if (spent > ctx.params.splitRunEffort || !splitOutputs(split)) {
        return a;
    }
    // The first run left the loop's limit and its use in place; the split run starts from zero
    // under the first cover's limit, with the don't-cares already restored by runFrom.
    ctx.effort = Effort{};
    ctx.effort.limit = ctx.params.effortLimit;
    Cover b = runFrom(split);
    stats.splitRunEffort = spent;
    // On equal cost the result of the unsplit cover wins.
    return coverCost(ctx.s, b) < coverCost(ctx.s, a) ? b : a;
}

Cover HeuristicLoop::runFrom(const Cover& on) {
    Cover f = on;
    removeContained(ctx.s, f);
    if (f.size() >= ctx.params.mergeFirstCubes) {
        Cover merged = mergeByOutput(ctx.s, f, f.size());
        // The merged cover is taken only when it is non-empty and strictly smaller.
        if (!merged.empty() && merged.size() < f.size()) {
            f = std::move(merged);
        }
    }
    Cover best = f;
    Cost bestCost = coverCost(ctx.s, f);
    bool bestExpanded = false; // every cube of best came out of expand
    const std::int64_t cheapBefore = ctx.cheapRaises;
    const int given = f.size();
    // Cheap raises against the off cover's sets after the effort is spent are allowed only in this
    // first expand.
    ctx.raiseWhenSpent = true;
    expandStep.run(f);
    ctx.raiseWhenSpent = false;
    // Past the first cover's effort the cubes were only raised against the off cover, and
    // the irredundant pass keeps every cube: the loop's passes may not mend that.
    firstShort = ShortStop{};
    if (ctx.cheapRaises > cheapBefore) {
        // With 40 cubes given and 10 of them raised cheaply, this records 30 and 40.
        firstShort = ShortStop{"expanding the first cover",
                               given - (ctx.cheapRaises - cheapBefore), given};
    }
    std::vector<char> candidates;
    irredundantStep.run(f, &candidates);
    // Reported only when expand did not already stop short.
    if (ctx.effort.exhausted() && !firstShort.happened()) {
        firstShort = ShortStop{"the first irredundant cover", 0, 0};
    }
    // The first prime and irredundant cover has its own allowance; the improving passes
    // share the next one.
    const std::int64_t firstUsed = ctx.effort.used;
    ctx.effort.used = 0;
    ctx.effort.limit = ctx.params.loopEffortLimit;
    Cost cost = coverCost(ctx.s, f);
    // Essential primes belong to every cover made of primes: they leave the loop as
    // don't-cares, which shrinks every later step, and come back at the end.
    Cover essentials(ctx.s.words);
    // Essentials are set aside only when the first prime cover beat the starting cover; otherwise
    // best stays the starting cover and bestExpanded stays false.
    if (cost < bestCost) {
        essentialsStep.setAside(f, essentials, &candidates);
        best = f;
        bestExpanded = true;
        bestCost = coverCost(ctx.s, f);
        ctx.effort.used = 0; // the step has its own allowance
    }
    // Each pass works on a copy, so a pass that gains nothing leaves f as it was.
    for (int pass = 0; pass < ctx.params.maxPasses && !ctx.effort.exhausted(); ++pass) {
        Cover g = f;
        reduceStep.run(g);
        const std::int64_t unraisedBefore = ctx.unraised;
        expandStep.run(g);
        irredundantStep.run(g);
        Cost c = coverCost(ctx.s, g);
        if (c < bestCost) {
            best = g;
            bestCost = c;
            // The new best counts as expanded only if this pass's expand left no cube unraised.
            bestExpanded = ctx.unraised == unraisedBefore;
            f = std::move(g);
            continue;
        }
        if (ctx.effort.exhausted()) {
            break;
        }
        // A pass with no gain tries lastGasp on best; the loop ends when that finds nothing
        // cheaper.
        Cover h = best;
        const std::int64_t unraisedBeforeGasp = ctx.unraised;
        if (!lastGasp(h)) {
            break;
        }
        Cost ch = coverCost(ctx.s, h);
        if (!(ch < bestCost)) {
            break;
        }
        best = h;
        bestCost = ch;
        // The cubes kept from before must have been expanded too, so the flag also needs its old
        // value.
        bestExpanded = bestExpanded && ctx.unraised == unraisedBeforeGasp;
        f = std::move(h);
    }
    // Where the loop has settled, passes over the cubes in other orders still find
    // cheaper covers now and then; the seed is fixed, so every run is the same.
    std::mt19937 rng(ctx.params.shuffleSeed);
    // fails resets on each gain, so these passes end after shuffledPasses failures in a row or
    // when the effort runs out.
    for (int fails = 0; fails < ctx.params.shuffledPasses && !ctx.effort.exhausted();) {
        Cover g = shuffled(best, rng);
        reduceStep.run(g);
        const std::int64_t unraisedBefore = ctx.unraised;
        expandStep.run(g);
        irredundantStep.run(g);
        Cost c = coverCost(ctx.s, g);
        if (c < bestCost) {
            best = std::move(g);
            bestCost = c;
            bestExpanded = ctx.unraised == unraisedBefore;
            fails = 0;
        } else {
            ++fails;
        }
    }
    // The don't-cares go back to the problem's before the essentials rejoin best, so makeSparse
    // sees the essentials as cubes of the cover.
    ctx.restoreDontCares();
    for (int i = 0; i < essentials.size(); ++i) {
        best.add(essentials[i]);
    }
    makeSparse(best, bestExpanded);
    firstCoverUsed = firstUsed;
    // Both allowances together.
    spent = firstUsed + ctx.effort.used;
    return best;
}

bool HeuristicLoop::splitOutputs(Cover& f) const {
    std::int64_t total = 0;
    for (int i = 0; i < f.size(); ++i) {
        total += bitCount(f[i] + ctx.inW(), ctx.outW());
    }
    // Equal counts, as when every cube has one output, leave nothing to split. For cubes with
    // outputs {a,b}, {a} and {c}, total is 4 and the split gives 4 cubes.
    if (total == f.size() || total > ctx.params.maxSplitCubes) {
        return false;
    }
    Cover split(ctx.s.words);
    for (int i = 0; i < f.size(); ++i) {
        for (int w = 0; w < ctx.outW(); ++w) {
            // m & -m keeps the lowest set output bit and m &= m - 1 clears it, so each output bit
            // of word w gives one cube with the same inputs.
            for (Word m = f[i][ctx.inW() + w]; m; m &= m - 1) {
                Word* c = split.add();
                std::copy(f[i], f[i] + ctx.inW(), c);
                c[ctx.inW() + w] = m & -m;
            }
        }
    }
    f = std::move(split);
    return true;
}

Cover HeuristicLoop::shuffled(const Cover& f, std::mt19937& rng) const {
    std::vector<int> order(f.size());
    std::iota(order.begin(), order.end(), 0);
    // The shared rng gives each call a new order, while the fixed seed repeats the sequence from
    // run to run.
    std::shuffle(order.begin(), order.end(), rng);
    Cover g(ctx.s.words);
    for (int i : order) {
        g.add(f[i]);
    }
    return g;
}

bool HeuristicLoop::lastGasp(Cover& f) {
    const int n = f.size();
    Cover reduced(ctx.s.words);
    std::vector<const Word*> near;
    // Each cube is reduced against the unreduced others of f; cubes reduced to nothing are left
    // out.
    for (int i = 0; i < n && !ctx.effort.exhausted(); ++i) {
        std::vector<Word> c(f[i], f[i] + ctx.s.words);
        ctx.gatherNeighbours(f, nullptr, i, f[i], near);
        if (reduceStep.cube(c.data(), near)) {
            reduced.add(c.data());
        }
    }
    Cover extra(ctx.s.words);
    std::vector<Word> raise(ctx.s.words);
    for (int i = 0; i < reduced.size(); ++i) {
        // covered starts empty for each cube, so a raise counts only if it covers at least one
        // other reduced cube.
        std::vector<char> covered(reduced.size(), 0);
        std::copy(reduced[i], reduced[i] + ctx.s.words, raise.begin());
        expandStep.cube(raise.data(), reduced, covered, i);
        if (std::find(covered.begin(), covered.end(), 1) != covered.end()) {
            extra.add(raise.data());
        }
    }
    if (extra.empty()) {
        return false;
    }
    Cost old = coverCost(ctx.s, f);
    Cover g = f;
    for (int i = 0; i < extra.size(); ++i) {
        g.add(extra[i]);
    }
    // Added primes may contain cubes of f or each other; those go before the irredundant pass.
    removeContained(ctx.s, g);
    irredundantStep.run(g);
    // The new cover is taken only when it is strictly cheaper.
    if (!(coverCost(ctx.s, g) < old)) {
        return false;
    }
    f = std::move(g);
    return true;
}

void HeuristicLoop::makeSparse(Cover& f, bool expanded) {
    std::vector<const Word*> near;
    std::vector<Word> single(ctx.s.words);
    // Without `expanded` every cube is raised at the end; with it only the cubes that lose an
    // output here.
    std::vector<char> raise(f.size(), !expanded);
    for (int i = 0; i < f.size(); ++i) {
        if (bitCount(f[i] + ctx.inW(), ctx.outW()) < 2 || ctx.effort.exhausted()) {
            continue;
        }
        // The neighbours point into f, so outputs dropped from them on the way count.
        ctx.gatherNeighbours(f, nullptr, i, f[i], near);
        for (int j = 0; j < ctx.s.outputs; ++j) {
            // The count is checked again because earlier outputs of this cube may have gone, so
            // every cube keeps at least one output.
            if (!testOutput(f[i] + ctx.inW(), j) || bitCount(f[i] + ctx.inW(), ctx.outW()) < 2) {
                continue;
            }
            // single is cube i with its inputs and output j alone.
            std::copy(f[i], f[i] + ctx.s.words, single.begin());
            std::fill(single.begin() + ctx.inW(), single.end(), 0);
            setOutput(single.data() + ctx.inW(), j);
            if (ctx.coveredBy(single.data(), near)) {
                clearOutput(f[i] + ctx.inW(), j);
                raise[i] = 1;
            }
        }
    }
    // Every literal that can go without meeting the off cover goes, in order.
    const PartSets& sets = ctx.offParts();
    for (int i = 0; i < f.size(); ++i) {
        if (raise[i]) {
            sets.raiseApart(f[i]);
        }
    }
    // Raised cubes may now contain others.
    removeContained(ctx.s, f);
}

} // namespace minimiser
