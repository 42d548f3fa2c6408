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
              std::vector<char>& covered, int self)
        : ctx(ctx), s(ctx.s), off(ctx.off), effort(ctx.effort), sets(ctx.offParts()),
          blocks(sets.blocks()), W(s.words), raise(raise), cand(cand), covered(covered),
          apart(apart), lowered(W, 0), activeSet(blocks, ~Word{0}), activeCount(off.size()),
          trial(W), once(blocks), twice(blocks), outApart(blocks), single(blocks) {
        if (off.size() % 64) {
            activeSet[blocks - 1] = (Word{1} << (off.size() % 64)) - 1;
        }
        for (int k = 0; k < cand.size(); ++k) {
            if (!covered[k] && k != self) {
                open.push_back(k);
            }
        }
    }

    void run() {
        raiseTowardsOthers();
        makePrime();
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
        std::fill(once.begin(), once.end(), 0);
        std::fill(twice.begin(), twice.end(), 0);
        auto count = [&](int k, Word x) {
            twice[k] |= once[k] & x;
            once[k] |= x;
        };
        for (int w = 0; w < inW(); ++w) {
            for (Word lits = ~(raise[w] & (raise[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                int b = std::countr_zero(lits);
                int v = w * kVarsPerWord + b / 2, value = (raise[w] >> (b + 1)) & 1;
                for (int k = 0; k < blocks; ++k) {
                    count(k, conflicts(v, value, k));
                }
            }
        }
        for (int k = 0; k < blocks; ++k) {
            outApart[k] = activeSet[k];
        }
        for (int w = 0; w < outW(); ++w) {
            for (Word m = raise[inW() + w]; m; m &= m - 1) {
                const Word* h = sets.outputSet(w * 64 + std::countr_zero(m));
                for (int k = 0; k < blocks; ++k) {
                    outApart[k] &= ~h[k];
                }
            }
        }
        for (int k = 0; k < blocks; ++k) {
            count(k, outApart[k]);
            single[k] = once[k] & ~twice[k];
        }
        // What the cubes apart in one part force down.
        for (int w = 0; w < inW(); ++w) {
            for (Word lits = ~(raise[w] & (raise[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                int b = std::countr_zero(lits);
                int v = w * kVarsPerWord + b / 2, value = (raise[w] >> (b + 1)) & 1;
                for (int k = 0; k < blocks; ++k) {
                    if (conflicts(v, value, k) & single[k]) {
                        lowered[w] |= Word{1} << (b + (value ^ 1));
                        break;
                    }
                }
            }
        }
        for (int k = 0; k < blocks; ++k) {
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
                for (int k = 0; k < blocks; ++k) {
                    gone[k] |= conflicts(v, value, k);
                }
            }
        }
        std::vector<Word>& reachable = twice; // outputs not all lowered
        std::fill(reachable.begin(), reachable.end(), 0);
        for (int w = 0; w < outW(); ++w) {
            for (Word m = ~lowered[inW() + w] & s.outMask(w); m; m &= m - 1) {
                const Word* h = sets.outputSet(w * 64 + std::countr_zero(m));
                for (int k = 0; k < blocks; ++k) {
                    reachable[k] |= h[k];
                }
            }
        }
        activeCount = 0;
        for (int k = 0; k < blocks; ++k) {
            gone[k] |= outApart[k] & ~reachable[k];
            activeSet[k] &= ~gone[k];
            activeCount += std::popcount(activeSet[k]);
        }
    }

    /// Only cubes still open can lie in the raise: one that the raise swallows would have
    /// stayed feasible at every step.
    void markCovered() {
        for (int k : open) {
            if (!covered[k] && contains(raise, cand[k], W)) {
                covered[k] = 1;
            }
        }
    }

    /// Raising towards other cubes is the costly part; once the run's effort is spent the
    /// cube is only made prime. A cube that cannot join the raise now never can later (the
    /// raise and the lowered parts only grow), so each step looks only at the cubes the last
    /// one found feasible.
    void raiseTowardsOthers() {
        std::vector<int> feasible;
        while (!effort.exhausted()) {
            essentialLowering();
            effort.used += (static_cast<int>(open.size()) + activeCount) / kCubesReadPerUnit;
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
                if (sets.firstMeeting(trial.data(), activeSet.data()) < 0) {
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
                for (int k = 0; k < blocks; ++k) {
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
        std::fill(outApart.begin(), outApart.end(), 0);
        for (int k = 0; k < blocks; ++k) {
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
            for (int k = 0; k < blocks; ++k) {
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
            for (int k = 0; k < blocks; ++k) {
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
    std::vector<char>& covered;
    std::vector<int>& apart;
    std::vector<Word> lowered;
    std::vector<Word> activeSet; // the active off cubes, as a set over their indices
    int activeCount;
    std::vector<Word> trial;
    std::vector<Word> once, twice, outApart, single; // scratch of essentialLowering
    std::vector<int> open;                           // the cubes of cand still open
};

} // namespace

void Expand::cube(Word* raise, const Cover& cand, std::vector<char>& covered, int self) {
    // An implicant that is not raised is still correct: that is the answer once the run's
    // effort is spent.
    if (ctx.effort.exhausted()) {
        return;
    }
    CubeRaise(ctx, apart, raise, cand, covered, self).run();
}

void Expand::run(Cover& f) {
    const CubeSpace& s = ctx.s;
    std::vector<int> order(f.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> lits(f.size());
    for (int i = 0; i < f.size(); ++i) {
        lits[i] = literalCount(f[i], s.inWords);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lits[a] < lits[b]; });
    std::vector<char> covered(f.size(), 0);
    Cover result(s.words);
    std::vector<Word> raise(s.words);
    for (int i : order) {
        if (covered[i]) {
            continue;
        }
        std::copy(f[i], f[i] + s.words, raise.begin());
        cube(raise.data(), f, covered, i);
        covered[i] = 1;
        result.add(raise.data());
    }
    removeContained(s, result);
    f = std::move(result);
}

} // namespace minimiser
