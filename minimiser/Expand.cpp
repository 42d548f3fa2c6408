#include "minimiser/LoopSteps.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace minimiser {
namespace {

/// One cube raised against the off cover: first towards the other cubes it can swallow, then
/// to a prime. The off cubes that can still meet the raise are the active ones; the parts
/// they force down are the lowered ones, which the raise never takes.
class CubeRaise {
public:
    CubeRaise(LoopContext& ctx, std::vector<int>& apart, Word* raise, const Cover& cand,
              const PartSets* candSets, std::vector<char>& covered, int self, int openCount)
        : ctx(ctx), s(ctx.s), off(ctx.off), effort(ctx.effort), sets(ctx.offParts()),
          blocks(sets.blocks()), W(s.words), raise(raise), cand(cand), candSets(candSets),
          covered(covered), apart(apart), self(self), openCount(openCount), lowered(W, 0),
          activeSet(blocks, ~Word{0}), activeCount(off.size()), trial(W), once(blocks),
          twice(blocks), outApart(blocks), single(blocks), activeBlocks(blocks) {
        if (off.size() % 64) {
            activeSet[blocks - 1] = (Word{1} << (off.size() % 64)) - 1;
        }
        // The loops over the off cubes' sets go over the blocks that still hold active ones.
        std::iota(activeBlocks.begin(), activeBlocks.end(), 0);
    }

    /// Returns how many cubes of cand it newly covered.
    int run() {
        raiseTowardsOthers();
        makePrime();
        return newlyCovered;
    }

private:
    int inW() const { return s.inWords; }
    int outW() const { return s.outWords; }

    /// The active off cubes in conflict with the raise at input variable v (whose value in
    /// the raise is the bit `value` of the pair): those holding only the other value.
    Word conflicts(int v, int value, int k) const {
        return activeSet[k] & sets.inputSet(v, value ^ 1)[k] & ~sets.inputSet(v, value)[k];
    }

    /// Lowers the parts that every remaining off cube forces down; drops off cubes that can
    /// no longer be reached. An off cube apart from the raise in one part only forces that
    /// part down; one apart in a part already lowered stays apart for good. The raise does
    /// not change here, so what is lowered does not depend on the order of the cubes.
    void essentialLowering() {
        for (int k : activeBlocks) {
            once[k] = twice[k] = 0;
        }
        auto count = [&](int k, Word x) {
            twice[k] |= once[k] & x;
            once[k] |= x;
        };
        for (int w = 0; w < inW(); ++w) {
            for (Word lits = ~(raise[w] & (raise[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                int b = std::countr_zero(lits);
                int v = w * kVarsPerWord + b / 2, value = (raise[w] >> (b + 1)) & 1;
                for (int k : activeBlocks) {
                    count(k, conflicts(v, value, k));
                }
            }
        }
        for (int k : activeBlocks) {
            outApart[k] = activeSet[k];
        }
        for (int w = 0; w < outW(); ++w) {
            for (Word m = raise[inW() + w]; m; m &= m - 1) {
                const Word* h = sets.outputSet(w * 64 + std::countr_zero(m));
                for (int k : activeBlocks) {
                    outApart[k] &= ~h[k];
                }
            }
        }
        for (int k : activeBlocks) {
            count(k, outApart[k]);
            single[k] = once[k] & ~twice[k];
        }
        // What the cubes apart in one part force down.
        for (int w = 0; w < inW(); ++w) {
            for (Word lits = ~(raise[w] & (raise[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                int b = std::countr_zero(lits);
                int v = w * kVarsPerWord + b / 2, value = (raise[w] >> (b + 1)) & 1;
                for (int k : activeBlocks) {
                    if (conflicts(v, value, k) & single[k]) {
                        lowered[w] |= Word{1} << (b + (value ^ 1));
                        break;
                    }
                }
            }
        }
        for (int k : activeBlocks) {
            for (Word m = outApart[k] & single[k]; m; m &= m - 1) {
                const Word* rc = off[k * 64 + std::countr_zero(m)];
                for (int w = 0; w < outW(); ++w) {
                    lowered[inW() + w] |= rc[inW() + w];
                }
            }
        }
        // Drop those, and the cubes apart in a lowered part: an input value lowered, or
        // outputs that are all lowered.
        std::vector<Word>& gone = single;
        for (int w = 0; w < inW(); ++w) {
            for (Word lits = ~(raise[w] & (raise[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                int b = std::countr_zero(lits);
                int v = w * kVarsPerWord + b / 2, value = (raise[w] >> (b + 1)) & 1;
                if (!((lowered[w] >> (b + (value ^ 1))) & 1)) {
                    continue;
                }
                for (int k : activeBlocks) {
                    gone[k] |= conflicts(v, value, k);
                }
            }
        }
        std::vector<Word>& reachable = twice; // outputs not all lowered
        for (int k : activeBlocks) {
            reachable[k] = 0;
        }
        for (int w = 0; w < outW(); ++w) {
            for (Word m = ~lowered[inW() + w] & s.outMask(w); m; m &= m - 1) {
                const Word* h = sets.outputSet(w * 64 + std::countr_zero(m));
                for (int k : activeBlocks) {
                    reachable[k] |= h[k];
                }
            }
        }
        activeCount = 0;
        std::size_t kept = 0;
        for (int k : activeBlocks) {
            gone[k] |= outApart[k] & ~reachable[k];
            activeSet[k] &= ~gone[k];
            activeCount += std::popcount(activeSet[k]);
            if (activeSet[k]) {
                activeBlocks[kept++] = k;
            }
        }
        activeBlocks.resize(kept);
    }

    /// essentialLowering while every off cube is active, without passes over all of them per
    /// literal. An off cube forces a part down only where it is apart from the raise in that
    /// part alone: it holds every other literal of the raise, and those intersections thin
    /// out fast. What stays active holds every literal lowered. Decides as essentialLowering.
    void firstLowering() {
        struct Lit {
            int w, b, value;
            const Word* with;  // the off cubes holding the raise's value
            const Word* other; // those holding the other value
        };
        std::vector<Lit> lits;
        for (int w = 0; w < inW(); ++w) {
            for (Word m = ~(raise[w] & (raise[w] >> 1)) & kLowBits; m; m &= m - 1) {
                const int b = std::countr_zero(m);
                const int v = w * kVarsPerWord + b / 2, value = (raise[w] >> (b + 1)) & 1;
                lits.push_back({w, b, value, sets.inputSet(v, value), sets.inputSet(v, value ^ 1)});
            }
        }
        std::vector<const Word*> raiseOutputs;
        for (int w = 0; w < outW(); ++w) {
            for (Word m = raise[inW() + w]; m; m &= m - 1) {
                raiseOutputs.push_back(sets.outputSet(w * 64 + std::countr_zero(m)));
            }
        }
        auto allOf = [&](int k) {
            return k + 1 < blocks || off.size() % 64 == 0 ? ~Word{0}
                                                          : (Word{1} << (off.size() % 64)) - 1;
        };
        auto outputsApart = [&](int k) {
            Word x = allOf(k);
            for (const Word* h : raiseOutputs) {
                x &= ~h[k];
            }
            return x;
        };
        auto agrees = [](const Lit& l, int k) { return l.with[k] | ~l.other[k]; };
        const int count = static_cast<int>(lits.size());
        // The off cubes agreeing with every literal after literal l, as (block, bits) lists.
        std::vector<std::pair<int, Word>> later;
        std::vector<std::size_t> begin(count + 1), end(count + 1);
        for (int k = 0; k < blocks; ++k) {
            later.emplace_back(k, allOf(k));
        }
        if (count > 0) {
            begin[count - 1] = 0;
            end[count - 1] = later.size();
            for (int l = count - 2; l >= 0; --l) {
                begin[l] = later.size();
                for (std::size_t e = begin[l + 1]; e < end[l + 1]; ++e) {
                    auto [k, bits] = later[e];
                    if (Word x = bits & agrees(lits[l + 1], k)) {
                        later.emplace_back(k, x);
                    }
                }
                end[l] = later.size();
            }
        }
        // Those agreeing with every literal before it.
        std::vector<Word> earlier(blocks);
        std::vector<int> earlierBlocks(blocks);
        for (int k = 0; k < blocks; ++k) {
            earlier[k] = allOf(k);
            earlierBlocks[k] = k;
        }
        std::vector<char> lower(count, 0);
        for (int l = 0; l < count; ++l) {
            const Lit& lit = lits[l];
            auto forces = [&](int k, Word agreeing) {
                return (agreeing & lit.other[k] & ~lit.with[k] & ~outputsApart(k)) != 0;
            };
            lower[l] = laterMeetsEarlier(later, begin[l], end[l], earlier, earlierBlocks, forces);
            if (lower[l]) {
                lowered[lit.w] |= Word{1} << (lit.b + (lit.value ^ 1));
            }
            narrowEarlier(earlier, earlierBlocks, [&](int k) { return agrees(lit, k); });
        }
        // Cubes apart in the outputs alone force their outputs down.
        for (int k : earlierBlocks) {
            for (Word m = earlier[k] & outputsApart(k); m; m &= m - 1) {
                const Word* rc = off[k * 64 + std::countr_zero(m)];
                for (int w = 0; w < outW(); ++w) {
                    lowered[inW() + w] |= rc[inW() + w];
                }
            }
        }
        std::vector<const Word*> reachableOutputs;
        for (int w = 0; w < outW(); ++w) {
            for (Word m = ~lowered[inW() + w] & s.outMask(w); m; m &= m - 1) {
                reachableOutputs.push_back(sets.outputSet(w * 64 + std::countr_zero(m)));
            }
        }
        // Active stay the cubes holding every literal lowered whose outputs meet the raise's
        // or some output not lowered.
        std::vector<int> list(blocks);
        std::iota(list.begin(), list.end(), 0);
        for (int k = 0; k < blocks; ++k) {
            activeSet[k] = allOf(k);
        }
        for (int l = 0; l < count; ++l) {
            if (!lower[l]) {
                continue;
            }
            std::size_t kept = 0;
            for (int k : list) {
                activeSet[k] &= agrees(lits[l], k);
                if (activeSet[k]) {
                    list[kept++] = k;
                }
            }
            list.resize(kept);
        }
        activeCount = 0;
        std::size_t kept = 0;
        for (int k : list) {
            Word reachable = 0;
            for (const Word* h : reachableOutputs) {
                reachable |= h[k];
            }
            activeSet[k] &= ~outputsApart(k) | reachable;
            activeCount += std::popcount(activeSet[k]);
            if (activeSet[k]) {
                list[kept++] = k;
            }
        }
        list.resize(kept);
        activeBlocks = std::move(list);
    }

    /// Only cubes still open can lie in the raise: one that the raise swallows would have
    /// stayed feasible at every step.
    void markCovered() {
        for (int k : open) {
            if (!covered[k] && contains(raise, cand[k], W)) {
                covered[k] = 1;
                ++newlyCovered;
            }
        }
    }

    /// Raising towards other cubes is the costly part; once the run's effort is spent the
    /// cube is only made prime. A cube that cannot join the raise now never can later (the
    /// raise and the lowered parts only grow), so each step looks only at the cubes the last
    /// one found feasible.
    void raiseTowardsOthers() {
        std::vector<int> feasible;
        bool first = true;
        while (!effort.exhausted()) {
            if (first) {
                firstLowering();
            } else {
                essentialLowering();
            }
            if (first) {
                // Every cube still uncovered is open; only those free of the lowered parts
                // can join the raise (or lie in it at the end), so only they are listed.
                effort.used += (openCount + activeCount) / kCubesReadPerUnit;
                listUnblocked();
                first = false;
            } else {
                effort.used += (static_cast<int>(open.size()) + activeCount) / kCubesReadPerUnit;
            }
            feasible.clear();
            for (int k : open) {
                if (covered[k]) {
                    continue;
                }
                const Word* d = cand[k];
                bool blocked = false;
                for (int w = 0; w < W && !blocked; ++w) {
                    blocked = (d[w] & ~raise[w] & lowered[w]) != 0;
                }
                if (blocked) {
                    continue;
                }
                for (int w = 0; w < W; ++w) {
                    trial[w] = raise[w] | d[w];
                }
                if (sets.firstMeetingIn(trial.data(), activeSet.data(), activeBlocks) < 0) {
                    feasible.push_back(k);
                }
            }
            if (feasible.empty()) {
                break;
            }
            open = feasible;
            const int best = bestRaise(feasible);
            for (int w = 0; w < W; ++w) {
                raise[w] |= cand[best][w];
            }
            markCovered();
        }
    }

    /// The open cubes (uncovered, not the cube raised) that hold no lowered part, in their
    /// order: by the part sets of the candidates where there are many.
    void listUnblocked() {
        open.clear();
        auto free = [&](const Word* d) {
            for (int w = 0; w < W; ++w) {
                if (d[w] & ~raise[w] & lowered[w]) {
                    return false;
                }
            }
            return true;
        };
        if (!candSets) {
            for (int k = 0; k < cand.size(); ++k) {
                if (!covered[k] && k != self && free(cand[k])) {
                    open.push_back(k);
                }
            }
            return;
        }
        const int candBlocks = candSets->blocks();
        std::vector<Word> blocked(candBlocks, 0);
        for (int w = 0; w < W; ++w) {
            for (Word m = lowered[w] & ~raise[w]; m; m &= m - 1) {
                const int b = std::countr_zero(m);
                const Word* h = w < inW() ? candSets->inputSet(w * kVarsPerWord + b / 2, b & 1)
                                          : candSets->outputSet((w - inW()) * 64 + b);
                for (int k = 0; k < candBlocks; ++k) {
                    blocked[k] |= h[k];
                }
            }
        }
        for (int k = 0; k < candBlocks; ++k) {
            Word all = k + 1 < candBlocks || cand.size() % 64 == 0
                           ? ~Word{0}
                           : (Word{1} << (cand.size() % 64)) - 1;
            for (Word m = all & ~blocked[k]; m; m &= m - 1) {
                const int i = k * 64 + std::countr_zero(m);
                if (!covered[i] && i != self) {
                    open.push_back(i);
                }
            }
        }
    }

    /// The raise that covers most of the other feasible cubes (the fewest new parts on ties),
    /// among the first of them.
    int bestRaise(const std::vector<int>& feasible) {
        int best = -1, bestScore = -1, bestBits = 0;
        int limit = std::min<int>(static_cast<int>(feasible.size()), ctx.params.maxScoredRaises);
        for (int a = 0; a < limit; ++a) {
            const Word* d = cand[feasible[a]];
            for (int w = 0; w < W; ++w) {
                trial[w] = raise[w] | d[w];
            }
            int score = 0;
            for (int k : feasible) {
                if (contains(trial.data(), cand[k], W)) {
                    ++score;
                }
            }
            int bits = 0;
            for (int w = 0; w < W; ++w) {
                bits += std::popcount(trial[w] & ~raise[w]);
            }
            if (score > bestScore || (score == bestScore && bits < bestBits)) {
                best = feasible[a];
                bestScore = score;
                bestBits = bits;
            }
        }
        return best;
    }

    /// The active off cubes that have part b of word w of a cube.
    const Word* holders(int w, int b) const {
        return w < inW() ? sets.inputSet(w * kVarsPerWord + b / 2, b & 1)
                         : sets.outputSet((w - inW()) * 64 + b);
    }

    /// Makes the cube prime: raises the remaining free parts one by one, those that block the
    /// fewest off cubes first. A part's holders are the active off cubes that have it.
    void makePrime() {
        std::vector<Word> freeParts(W);
        for (int w = 0; w < W; ++w) {
            Word valid = w < inW() ? ~Word{0} : s.outMask(w - inW());
            freeParts[w] = ~raise[w] & ~lowered[w] & valid;
        }
        std::vector<std::pair<int, int>> order; // (holder count, bit index)
        for (int w = 0; w < W; ++w) {
            for (Word m = freeParts[w]; m; m &= m - 1) {
                int b = std::countr_zero(m);
                const Word* h = holders(w, b);
                int count = 0;
                for (int k : activeBlocks) {
                    count += std::popcount(h[k] & activeSet[k]);
                }
                order.emplace_back(count, w * 64 + b);
            }
        }
        std::sort(order.begin(), order.end());
        // Per active off cube, the parts (input variables, and the output part as one) where
        // it and the raise are disjoint: a raise that joins the last of them makes them meet.
        // As sets: the cubes apart in one part only, and those apart in the output part.
        apart.resize(off.size());
        std::vector<Word> lastApart(blocks, 0);
        for (int k : activeBlocks) {
            outApart[k] = 0;
        }
        for (int k : activeBlocks) {
            for (Word m = activeSet[k]; m; m &= m - 1) {
                const int r = k * 64 + std::countr_zero(m);
                const Word* rc = off[r];
                const int parts = conflictingInputs(raise, rc, inW());
                bool outputs = !outputsMeet(raise + inW(), rc + inW(), outW());
                apart[r] = parts + outputs;
                if (outputs) {
                    outApart[k] |= Word{1} << (r % 64);
                }
                if (apart[r] == 1) {
                    lastApart[k] |= Word{1} << (r % 64);
                }
            }
        }
        std::vector<Word> joined(blocks);
        for (auto [count, index] : order) {
            const int w = index / 64, b = index % 64;
            // The holders that the raise joins: for an input value, those having only that
            // value; for an output, those still apart in the output part.
            const Word* h = holders(w, b);
            const Word* other = w < inW() ? holders(w, b ^ 1) : nullptr;
            bool ok = true;
            for (int k : activeBlocks) {
                joined[k] = h[k] & activeSet[k] & (other ? ~other[k] : outApart[k]);
                if (joined[k] & lastApart[k]) {
                    ok = false;
                    break;
                }
            }
            if (!ok) {
                continue;
            }
            raise[w] |= Word{1} << b;
            for (int k : activeBlocks) {
                if (!other) {
                    outApart[k] &= ~joined[k];
                }
                for (Word m = joined[k]; m; m &= m - 1) {
                    int r = k * 64 + std::countr_zero(m);
                    if (--apart[r] == 1) {
                        lastApart[k] |= Word{1} << (r % 64);
                    }
                }
            }
        }
        effort.used += static_cast<std::int64_t>(order.size()) * activeCount / kTestsPerUnit;
        markCovered();
    }

    LoopContext& ctx;
    const CubeSpace& s;
    const Cover& off;
    Effort& effort;
    const PartSets& sets;
    const int blocks;
    const int W;
    Word* raise;
    const Cover& cand;
    const PartSets* candSets; // of cand, where it is long
    std::vector<char>& covered;
    std::vector<int>& apart;
    const int self;
    const int openCount; // the cubes of cand uncovered at the start, but the raised one
    int newlyCovered = 0;
    std::vector<Word> lowered;
    std::vector<Word> activeSet; // the active off cubes, as a set over their indices
    int activeCount;
    std::vector<Word> trial;
    std::vector<Word> once, twice, outApart, single; // scratch of essentialLowering
    std::vector<int> open;                           // the cubes of cand still open
    std::vector<int> activeBlocks; // the blocks of activeSet that hold an active off cube
};

} // namespace

void Expand::cube(Word* raise, const Cover& cand, std::vector<char>& covered, int self) {
    int open = 0;
    for (int k = 0; k < cand.size(); ++k) {
        open += !covered[k] && k != self;
    }
    cube(raise, cand, nullptr, covered, self, open);
}

int Expand::cube(Word* raise, const Cover& cand, const PartSets* candSets,
                 std::vector<char>& covered, int self, int openCount) {
    // Once the run's effort is spent the cube is not raised: it is still an implicant. In
    // the first cover it is raised literal by literal against the off cover's part sets (a
    // few passes over them, no search), and swallows what it holds: a cover left as it came
    // would not be minimised at all.
    if (ctx.effort.exhausted()) {
        if (!ctx.raiseWhenSpent) {
            ++ctx.unraised;
            return 0;
        }
        ctx.offParts().raiseApart(raise);
        ++ctx.cheapRaises;
        return markContained(ctx.s, cand, candSets, raise, covered, self);
    }
    return CubeRaise(ctx, apart, raise, cand, candSets, covered, self, openCount).run();
}

void Expand::run(Cover& f) {
    const CubeSpace& s = ctx.s;
    const std::vector<int> order = fewestLiteralsFirst(s, f);
    // On long covers the cubes that a raise may take are looked up by their part sets.
    const std::unique_ptr<PartSets> sets = partSetsIfLong(s, f);
    std::vector<char> covered(f.size(), 0);
    int uncovered = f.size();
    Cover result(s.words);
    std::vector<Word> raise(s.words);
    for (int i : order) {
        if (covered[i]) {
            continue;
        }
        std::copy(f[i], f[i] + s.words, raise.begin());
        uncovered -= cube(raise.data(), f, sets.get(), covered, i, uncovered - 1);
        covered[i] = 1;
        --uncovered;
        result.add(raise.data());
    }
    removeContained(s, result);
    f = std::move(result);
}

} // namespace minimiser
