#include "minimiser/Minimiser.h"

#include "minimiser/Exact.h"
#include "minimiser/LoopSteps.h"
#include "minimiser/PartSets.h"
#include "minimiser/PrimePool.h"
#include "minimiser/UnateRecursion.h"

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>

namespace minimiser {
namespace {

class Engine {
public:
    Engine(const Problem& p, const LoopParams& params)
        : s(p.space), problemDc(p.dc), dc(p.dc), off(p.off), params(params) {
        effort.limit = params.effortLimit;
    }

    /// The loop from the cover as given and, where that was cheap, again from its cubes
    /// split by output; the cheaper result. Records the effort of its phases in `stats`.
    Cover run(const Cover& on, MinimiserStats& stats) {
        Cover a = runFrom(on);
        stats.firstCoverEffort = firstCoverUsed;
        stats.passesEffort = spent - firstCoverUsed;
        Cover split = on;
        if (spent > params.splitRunEffort || !splitOutputs(split))
            return a;
        effort = Effort{};
        effort.limit = params.effortLimit;
        Cover b = runFrom(split);
        stats.splitRunEffort = spent;
        return coverCost(s, b) < coverCost(s, a) ? b : a;
    }

    Cover runFrom(const Cover& on) {
        Cover f = on;
        removeContained(s, f);
        Cover best = f;
        Cost bestCost = coverCost(s, f);
        expand(f);
        std::vector<char> candidates;
        irredundant(f, &candidates);
        // The first prime and irredundant cover has its own allowance; the improving passes
        // share the next one.
        const std::int64_t firstUsed = effort.used;
        effort.used = 0;
        effort.limit = params.loopEffortLimit;
        Cost cost = coverCost(s, f);
        // Essential primes belong to every cover made of primes: they leave the loop as
        // don't-cares, which shrinks every later step, and come back at the end.
        Cover essentials(s.words);
        if (cost < bestCost) {
            setAsideEssentials(f, essentials, &candidates);
            best = f, bestCost = coverCost(s, f);
            effort.used = 0; // the step has its own allowance
        }
        for (int pass = 0; pass < params.maxPasses && !effort.exhausted(); ++pass) {
            Cover g = f;
            reduce(g);
            expand(g);
            irredundant(g);
            Cost c = coverCost(s, g);
            if (c < bestCost) {
                best = g, bestCost = c;
                f = std::move(g);
                continue;
            }
            if (effort.exhausted())
                break;
            Cover h = best;
            if (!lastGasp(h))
                break;
            Cost ch = coverCost(s, h);
            if (!(ch < bestCost))
                break;
            best = h, bestCost = ch;
            f = std::move(h);
        }
        // Where the loop has settled, passes over the cubes in other orders still find
        // cheaper covers now and then; the seed is fixed, so every run is the same.
        std::mt19937 rng(params.shuffleSeed);
        for (int fails = 0; fails < params.shuffledPasses && !effort.exhausted();) {
            Cover g = shuffled(best, rng);
            reduce(g);
            expand(g);
            irredundant(g);
            Cost c = coverCost(s, g);
            if (c < bestCost) {
                best = std::move(g), bestCost = c;
                fails = 0;
            } else {
                ++fails;
            }
        }
        dc = problemDc;
        dcSets.reset();
        for (int i = 0; i < essentials.size(); ++i)
            best.add(essentials[i]);
        makeSparse(best);
        firstCoverUsed = firstUsed;
        spent = firstUsed + effort.used;
        return best;
    }

private:
    /// A cube of several outputs expands only as far as all of them allow; given one output
    /// each, the cubes raise their inputs further and expand joins outputs where that pays.
    /// False when there is nothing to split or the split cover would be too large.
    bool splitOutputs(Cover& f) const {
        std::int64_t total = 0;
        for (int i = 0; i < f.size(); ++i)
            total += bitCount(f[i] + inW(), outW());
        if (total == f.size() || total > params.maxSplitCubes)
            return false;
        Cover split(s.words);
        for (int i = 0; i < f.size(); ++i)
            for (int w = 0; w < outW(); ++w)
                for (Word m = f[i][inW() + w]; m; m &= m - 1) {
                    Word* c = split.add();
                    std::copy(f[i], f[i] + inW(), c);
                    c[inW() + w] = m & -m;
                }
        f = std::move(split);
        return true;
    }

    Cover shuffled(const Cover& f, std::mt19937& rng) const {
        std::vector<int> order(f.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        Cover g(s.words);
        for (int i : order)
            g.add(f[i]);
        return g;
    }

    int inW() const { return s.inWords; }
    int outW() const { return s.outWords; }

    // ---- covering tests ----

    /// Indices into f of the cubes that meet cube c, except `skip`, and the dc cubes too.
    /// The scan counts as effort: on very large covers it is what the time goes into.
    void gatherNeighbours(const Cover& f, const std::vector<char>* dropped, int skip, const Word* c,
                          std::vector<const Word*>& out) {
        out.clear();
        effort.used += (f.size() + dc.size()) / kCubesReadPerUnit;
        auto meets = [&](const Word* d) {
            return outputsMeet(d + inW(), c + inW(), outW()) && inputsIntersect(d, c, inW());
        };
        for (int i = 0; i < f.size(); ++i) {
            if (i == skip || (dropped && (*dropped)[i]))
                continue;
            if (meets(f[i]))
                out.push_back(f[i]);
        }
        // The don't-care cover changes only where essentials are set aside (the sets are
        // built anew then), so large ones are looked up by their sets.
        if (dc.size() < 256) {
            for (int i = 0; i < dc.size(); ++i)
                if (meets(dc[i]))
                    out.push_back(dc[i]);
            return;
        }
        if (!dcSets)
            dcSets = std::make_unique<PartSets>(s, dc);
        dcSets->meeting(c, dcMeeting);
        for (int i : dcMeeting)
            out.push_back(dc[i]);
    }

    /// The input parts of `cubes` having output j, cofactored by the input part of c.
    InputCover outputCofactor(const std::vector<const Word*>& cubes, int j, const Word* c) const {
        InputCover g;
        outputCofactor(cubes, j, c, g);
        return g;
    }

    /// The same into g, whose storage is reused. With `all`, every cube of `cubes` has
    /// output j already.
    void outputCofactor(const std::vector<const Word*>& cubes, int j, const Word* c, InputCover& g,
                        bool all = false) const {
        g.n = inW();
        g.data.resize(cubes.size() * inW());
        Word* out = g.data.data();
        for (const Word* d : cubes) {
            if (!all && !testOutput(d + inW(), j))
                continue;
            for (int w = 0; w < inW(); ++w)
                out[w] = d[w] | ~c[w];
            out += inW();
        }
        g.data.resize(static_cast<std::size_t>(out - g.data.data()));
    }

    /// Per output of c, the cubes of `cubes` having it, in their order, so that a cube of
    /// many outputs does not scan the whole list once per output.
    void splitByOutput(const Word* c, const std::vector<const Word*>& cubes) {
        byOutput.resize(s.outputs);
        for (int w = 0; w < outW(); ++w)
            for (Word m = c[inW() + w]; m; m &= m - 1)
                byOutput[w * 64 + std::countr_zero(m)].clear();
        for (const Word* d : cubes)
            for (int w = 0; w < outW(); ++w)
                for (Word m = d[inW() + w] & c[inW() + w]; m; m &= m - 1)
                    byOutput[w * 64 + std::countr_zero(m)].push_back(d);
    }

    /// The effort one call may use: its own cap, and never more than the run has left.
    std::int64_t callLimit(std::int64_t cap) const {
        return std::min(cap, effort.limit - effort.used);
    }

    bool tautologyBounded(const InputCover& g) {
        Effort local;
        local.limit = callLimit(params.tautologyEffort);
        if (local.limit <= 0)
            return false;
        bool result = tautology(g, local);
        effort.used += local.used;
        return result;
    }

    /// Whether every point of c (all its outputs) lies in the given cubes.
    bool coveredBy(const Word* c, const std::vector<const Word*>& cubes) {
        // The first output is tested from the whole list: most cubes that are not covered
        // fail there, and the lists per output are then not needed.
        bool split = false;
        for (int j = 0; j < s.outputs; ++j) {
            if (!testOutput(c + inW(), j))
                continue;
            if (split)
                outputCofactor(byOutput[j], j, c, cofactorScratch, true);
            else
                outputCofactor(cubes, j, c, cofactorScratch);
            if (!tautologyBounded(cofactorScratch))
                return false;
            if (!split && bitCount(c + inW(), outW()) > 1) {
                splitByOutput(c, cubes);
                split = true;
            }
        }
        return true;
    }

    // ---- expand ----

    const PartSets& offParts() {
        if (!offSets)
            offSets = std::make_unique<PartSets>(s, off);
        return *offSets;
    }

    /// Raises cube `raise` (a copy of cand[self]) to a prime that is disjoint from the off
    /// cover, preferring raises that cover other cubes of cand not yet covered.
    void expandCube(Word* raise, const Cover& cand, std::vector<char>& covered, int self) {
        const int W = s.words;
        // An implicant that is not raised is still correct: that is the answer once the
        // run's effort is spent.
        if (effort.exhausted())
            return;
        std::vector<Word> lowered(W, 0);
        const PartSets& sets = offParts();
        const int blocks = sets.blocks();
        // The active off cubes, as a set over their indices.
        std::vector<Word> activeSet(blocks, ~Word{0});
        if (off.size() % 64)
            activeSet[blocks - 1] = (Word{1} << (off.size() % 64)) - 1;
        int activeCount = off.size();
        std::vector<int> feasible;
        std::vector<Word> trial(W);

        // The active off cubes in conflict with the raise at input variable v (whose value
        // in the raise is the bit `value` of the pair): those holding only the other value.
        auto conflicts = [&](int v, int value, int k) {
            return activeSet[k] & sets.inputSet(v, value ^ 1)[k] & ~sets.inputSet(v, value)[k];
        };
        std::vector<Word> once(blocks), twice(blocks), outApart(blocks), single(blocks);
        // Lowers the parts that every remaining off cube forces down; drops off cubes that
        // can no longer be reached. An off cube apart from the raise in one part only forces
        // that part down; one apart in a part already lowered stays apart for good. The raise
        // does not change here, so what is lowered does not depend on the order of the cubes.
        auto essentialLowering = [&]() {
            std::fill(once.begin(), once.end(), 0);
            std::fill(twice.begin(), twice.end(), 0);
            auto count = [&](int k, Word x) {
                twice[k] |= once[k] & x;
                once[k] |= x;
            };
            for (int w = 0; w < inW(); ++w)
                for (Word lits = ~(raise[w] & (raise[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                    int b = std::countr_zero(lits);
                    int v = w * kVarsPerWord + b / 2, value = (raise[w] >> (b + 1)) & 1;
                    for (int k = 0; k < blocks; ++k)
                        count(k, conflicts(v, value, k));
                }
            for (int k = 0; k < blocks; ++k)
                outApart[k] = activeSet[k];
            for (int w = 0; w < outW(); ++w)
                for (Word m = raise[inW() + w]; m; m &= m - 1) {
                    const Word* h = sets.outputSet(w * 64 + std::countr_zero(m));
                    for (int k = 0; k < blocks; ++k)
                        outApart[k] &= ~h[k];
                }
            for (int k = 0; k < blocks; ++k) {
                count(k, outApart[k]);
                single[k] = once[k] & ~twice[k];
            }
            // What the cubes apart in one part force down.
            for (int w = 0; w < inW(); ++w)
                for (Word lits = ~(raise[w] & (raise[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                    int b = std::countr_zero(lits);
                    int v = w * kVarsPerWord + b / 2, value = (raise[w] >> (b + 1)) & 1;
                    for (int k = 0; k < blocks; ++k)
                        if (conflicts(v, value, k) & single[k]) {
                            lowered[w] |= Word{1} << (b + (value ^ 1));
                            break;
                        }
                }
            for (int k = 0; k < blocks; ++k)
                for (Word m = outApart[k] & single[k]; m; m &= m - 1) {
                    const Word* rc = off[k * 64 + std::countr_zero(m)];
                    for (int w = 0; w < outW(); ++w)
                        lowered[inW() + w] |= rc[inW() + w];
                }
            // Drop those, and the cubes apart in a lowered part: an input value lowered, or
            // outputs that are all lowered.
            std::vector<Word>& gone = single;
            for (int w = 0; w < inW(); ++w)
                for (Word lits = ~(raise[w] & (raise[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                    int b = std::countr_zero(lits);
                    int v = w * kVarsPerWord + b / 2, value = (raise[w] >> (b + 1)) & 1;
                    if (!((lowered[w] >> (b + (value ^ 1))) & 1))
                        continue;
                    for (int k = 0; k < blocks; ++k)
                        gone[k] |= conflicts(v, value, k);
                }
            std::vector<Word>& reachable = twice; // outputs not all lowered
            std::fill(reachable.begin(), reachable.end(), 0);
            for (int w = 0; w < outW(); ++w)
                for (Word m = ~lowered[inW() + w] & s.outMask(w); m; m &= m - 1) {
                    const Word* h = sets.outputSet(w * 64 + std::countr_zero(m));
                    for (int k = 0; k < blocks; ++k)
                        reachable[k] |= h[k];
                }
            activeCount = 0;
            for (int k = 0; k < blocks; ++k) {
                gone[k] |= outApart[k] & ~reachable[k];
                activeSet[k] &= ~gone[k];
                activeCount += std::popcount(activeSet[k]);
            }
        };

        // Only cubes still open can lie in the raise: one that the raise swallows would have
        // stayed feasible at every step.
        std::vector<int> open;
        auto markCovered = [&]() {
            for (int k : open)
                if (!covered[k] && contains(raise, cand[k], W))
                    covered[k] = 1;
        };

        // Raising towards other cubes is the costly part; once the run's effort is spent the
        // cube is only made prime. A cube that cannot join the raise now never can later (the
        // raise and the lowered parts only grow), so each step looks only at the cubes the
        // last one found feasible.
        for (int k = 0; k < cand.size(); ++k)
            if (!covered[k] && k != self)
                open.push_back(k);
        while (!effort.exhausted()) {
            essentialLowering();
            effort.used += (static_cast<int>(open.size()) + activeCount) / kCubesReadPerUnit;
            feasible.clear();
            for (int k : open) {
                if (covered[k])
                    continue;
                const Word* d = cand[k];
                bool blocked = false;
                for (int w = 0; w < W && !blocked; ++w)
                    blocked = (d[w] & ~raise[w] & lowered[w]) != 0;
                if (blocked)
                    continue;
                for (int w = 0; w < W; ++w)
                    trial[w] = raise[w] | d[w];
                if (sets.firstMeeting(trial.data(), activeSet.data()) < 0)
                    feasible.push_back(k);
            }
            if (feasible.empty())
                break;
            open = feasible;
            // The raise that covers most of the other feasible cubes.
            int best = -1, bestScore = -1, bestBits = 0;
            int limit = std::min<int>(static_cast<int>(feasible.size()), params.maxScoredRaises);
            for (int a = 0; a < limit; ++a) {
                const Word* d = cand[feasible[a]];
                for (int w = 0; w < W; ++w)
                    trial[w] = raise[w] | d[w];
                int score = 0;
                for (int k : feasible)
                    if (contains(trial.data(), cand[k], W))
                        ++score;
                int bits = 0;
                for (int w = 0; w < W; ++w)
                    bits += std::popcount(trial[w] & ~raise[w]);
                if (score > bestScore || (score == bestScore && bits < bestBits))
                    best = feasible[a], bestScore = score, bestBits = bits;
            }
            for (int w = 0; w < W; ++w)
                raise[w] |= cand[best][w];
            markCovered();
        }

        // Make the cube prime: raise the remaining free parts one by one, those that block
        // the fewest off cubes first. A part's holders are the active off cubes that have it.
        std::vector<Word> freeParts(W);
        for (int w = 0; w < W; ++w) {
            Word valid = w < inW() ? ~Word{0} : s.outMask(w - inW());
            freeParts[w] = ~raise[w] & ~lowered[w] & valid;
        }
        auto holders = [&](int w, int b) {
            return w < inW() ? sets.inputSet(w * kVarsPerWord + b / 2, b & 1)
                             : sets.outputSet((w - inW()) * 64 + b);
        };
        std::vector<std::pair<int, int>> order; // (holder count, bit index)
        for (int w = 0; w < W; ++w)
            for (Word m = freeParts[w]; m; m &= m - 1) {
                int b = std::countr_zero(m);
                const Word* h = holders(w, b);
                int count = 0;
                for (int k = 0; k < blocks; ++k)
                    count += std::popcount(h[k] & activeSet[k]);
                order.emplace_back(count, w * 64 + b);
            }
        std::sort(order.begin(), order.end());
        // Per active off cube, the parts (input variables, and the output part as one) where
        // it and the raise are disjoint: a raise that joins the last of them makes them meet.
        // As sets: the cubes apart in one part only, and those apart in the output part.
        std::vector<int>& apart = apartScratch;
        apart.resize(off.size());
        std::vector<Word> lastApart(blocks, 0);
        std::fill(outApart.begin(), outApart.end(), 0);
        for (int k = 0; k < blocks; ++k)
            for (Word m = activeSet[k]; m; m &= m - 1) {
                const int r = k * 64 + std::countr_zero(m);
                const Word* rc = off[r];
                int parts = 0;
                for (int w = 0; w < inW(); ++w)
                    parts += std::popcount(emptyVars(raise[w] & rc[w]));
                bool outputs = !outputsMeet(raise + inW(), rc + inW(), outW());
                apart[r] = parts + outputs;
                if (outputs)
                    outApart[k] |= Word{1} << (r % 64);
                if (apart[r] == 1)
                    lastApart[k] |= Word{1} << (r % 64);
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
            if (!ok)
                continue;
            raise[w] |= Word{1} << b;
            for (int k = 0; k < blocks; ++k) {
                if (!other)
                    outApart[k] &= ~joined[k];
                for (Word m = joined[k]; m; m &= m - 1) {
                    int r = k * 64 + std::countr_zero(m);
                    if (--apart[r] == 1)
                        lastApart[k] |= Word{1} << (r % 64);
                }
            }
        }
        effort.used += static_cast<std::int64_t>(order.size()) * activeCount / kTestsPerUnit;
        markCovered();
    }

    void expand(Cover& f) {
        std::vector<int> order(f.size());
        std::iota(order.begin(), order.end(), 0);
        std::vector<int> lits(f.size());
        for (int i = 0; i < f.size(); ++i)
            lits[i] = literalCount(f[i], inW());
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return lits[a] < lits[b]; });
        std::vector<char> covered(f.size(), 0);
        Cover result(s.words);
        std::vector<Word> raise(s.words);
        for (int i : order) {
            if (covered[i])
                continue;
            std::copy(f[i], f[i] + s.words, raise.begin());
            expandCube(raise.data(), f, covered, i);
            covered[i] = 1;
            result.add(raise.data());
        }
        removeContained(s, result);
        f = std::move(result);
    }

    // ---- irredundant ----

    /// Drops cubes that the others cover. `candidates`, when given, is set per cube kept to
    /// whether it may be an essential prime: one that the rest of the input cover did not
    /// cover is, where the cubes are primes.
    void irredundant(Cover& f, std::vector<char>* candidates = nullptr) {
        const int n = f.size();
        std::vector<char> dropped(n, 0);
        std::vector<char> essential(n, 0);
        std::vector<const Word*> near;
        // Without effort left a cube counts as essential: keeping it is always correct.
        for (int i = 0; i < n; ++i) {
            essential[i] = 1;
            if (effort.exhausted())
                continue;
            gatherNeighbours(f, nullptr, i, f[i], near);
            essential[i] = !coveredBy(f[i], near);
        }
        // Cubes covered by the essential ones alone go first.
        std::vector<char> notEssential(n);
        for (int i = 0; i < n; ++i)
            notEssential[i] = !essential[i];
        for (int i = 0; i < n; ++i) {
            if (essential[i] || effort.exhausted())
                continue;
            gatherNeighbours(f, &notEssential, i, f[i], near);
            if (coveredBy(f[i], near))
                dropped[i] = 1;
        }
        std::vector<int> order;
        for (int i = 0; i < n; ++i)
            if (!essential[i] && !dropped[i])
                order.push_back(i);
        // The cheapest set of the rest that covers what the essential ones leave; one by one
        // when that covering problem grows too large.
        if (order.size() > 2 && !effort.exhausted()) {
            std::vector<char> keep;
            if (coverRedundant(f, essential, order, keep)) {
                for (int i : order)
                    dropped[i] = !keep[i];
                order.clear();
            }
        }
        // The rest one by one, the smallest cubes first.
        std::vector<int> lits(n);
        for (int i = 0; i < n; ++i)
            lits[i] = literalCount(f[i], inW()) * 1024 - bitCount(f[i] + inW(), outW());
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return lits[a] > lits[b]; });
        for (int i : order) {
            if (effort.exhausted())
                break;
            gatherNeighbours(f, &dropped, i, f[i], near);
            if (coveredBy(f[i], near))
                dropped[i] = 1;
        }
        Cover result(s.words);
        if (candidates)
            candidates->clear();
        for (int i = 0; i < n; ++i)
            if (!dropped[i]) {
                result.add(f[i]);
                if (candidates)
                    candidates->push_back(essential[i]);
            }
        f = std::move(result);
    }

    /// The points of the cubes `order` of f that the relatively essential cubes and the
    /// don't-cares leave uncovered, as rows of a covering problem (each row: the cubes of
    /// `order` that hold its points), and a cheapest choice of them in `keep`; false when
    /// the problem grew past its bounds.
    bool coverRedundant(const Cover& f, const std::vector<char>& essential,
                        const std::vector<int>& order, std::vector<char>& keep) {
        const int n = f.size();
        std::vector<int> column(n, -1);
        for (int k = 0; k < static_cast<int>(order.size()); ++k)
            column[order[k]] = k;
        std::set<std::vector<int>> rows;
        std::int64_t nodes = 0;
        InputCover cubes;
        cubes.n = inW();
        std::vector<int> ids; // per cube: its column, or -1 for a fixed cube
        std::vector<const Word*> near;
        std::vector<int> nearIds;
        for (int r : order) {
            const Word* c = f[r];
            // The cubes meeting c, found once for all its outputs: the fixed and open cubes of
            // f in their order, then the don't-cares.
            near.clear();
            nearIds.clear();
            auto meets = [&](const Word* d) {
                return outputsMeet(d + inW(), c + inW(), outW()) && inputsIntersect(d, c, inW());
            };
            for (int i = 0; i < n; ++i)
                if ((essential[i] || column[i] >= 0) && meets(f[i])) {
                    near.push_back(f[i]);
                    nearIds.push_back(essential[i] ? -1 : column[i]);
                }
            if (dc.size() < 256) {
                for (int i = 0; i < dc.size(); ++i)
                    if (meets(dc[i])) {
                        near.push_back(dc[i]);
                        nearIds.push_back(-1);
                    }
            } else {
                if (!dcSets)
                    dcSets = std::make_unique<PartSets>(s, dc);
                dcSets->meeting(c, dcMeeting);
                for (int i : dcMeeting) {
                    near.push_back(dc[i]);
                    nearIds.push_back(-1);
                }
            }
            for (int j = 0; j < s.outputs; ++j) {
                if (!testOutput(c + inW(), j))
                    continue;
                cubes.data.clear();
                ids.clear();
                for (std::size_t k = 0; k < near.size(); ++k) {
                    const Word* d = near[k];
                    if (!testOutput(d + inW(), j))
                        continue;
                    for (int w = 0; w < inW(); ++w)
                        cubes.data.push_back(d[w] | ~c[w]);
                    ids.push_back(nearIds[k]);
                }
                if (!splitRows(cubes, ids, rows, nodes, params.irredundantNodes) ||
                    rows.size() > params.irredundantRows)
                    return false;
            }
        }
        effort.used += nodes;
        std::vector<int> weight(order.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            weight[k] = literalCount(f[order[k]], inW());
        std::vector<char> chosen = smallCover(std::vector<std::vector<int>>(rows.begin(), rows.end()),
                                              static_cast<int>(order.size()), weight,
                                              params.irredundantWork);
        keep.assign(n, 0);
        for (std::size_t k = 0; k < order.size(); ++k)
            keep[order[k]] = chosen[k];
        return true;
    }

    /// Splits the space of the cofactored cubes until every cube left holds the whole part
    /// or none of it; a part that no fixed cube holds gives the row of the columns holding
    /// it. False when the node count runs out.
    bool splitRows(const InputCover& cubes, const std::vector<int>& ids,
                   std::set<std::vector<int>>& rows, std::int64_t& nodes, std::int64_t limit) {
        nodes += 1 + cubes.size() / kTestsPerUnit;
        if (nodes > limit)
            return false;
        std::vector<int> row;
        std::vector<int> count(2 * s.inputs, 0);
        bool partial = false;
        for (int k = 0; k < cubes.size(); ++k) {
            const Word* d = cubes[k];
            if (isUniversal(d, inW())) {
                if (ids[k] < 0)
                    return true; // a fixed cube holds all of it
                row.push_back(ids[k]);
                continue;
            }
            partial = true;
            for (int w = 0; w < inW(); ++w) {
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
        for (int v = 0; v < s.inputs; ++v) {
            int score = count[2 * v] + count[2 * v + 1];
            if (score > bestScore)
                best = v, bestScore = score;
        }
        for (int value = 1; value <= 2; ++value) {
            InputCover part;
            part.n = inW();
            std::vector<int> partIds;
            for (int k = 0; k < cubes.size(); ++k) {
                const Word* d = cubes[k];
                if (!(getVar(d, best) & value))
                    continue;
                part.add(d);
                setVar(part[part.size() - 1], best, 3);
                partIds.push_back(ids[k]);
            }
            if (!splitRows(part, partIds, rows, nodes, limit))
                return false;
        }
        return true;
    }

    /// A cheapest set of columns meeting every row: fewest columns, then least weight. A
    /// bounded branch and bound improves the greedy cover.
    static std::vector<char> smallCover(const std::vector<std::vector<int>>& rows, int columns,
                                        const std::vector<int>& weight, std::int64_t maxWork) {
        std::vector<std::vector<int>> rowsOf(columns);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c : rows[r])
                rowsOf[c].push_back(r);
        auto key = [&](const std::vector<char>& x) {
            long long terms = 0, lits = 0;
            for (int c = 0; c < columns; ++c)
                if (x[c])
                    ++terms, lits += weight[c];
            return terms * 1'000'000 + lits;
        };
        // Greedy: the column meeting most open rows, then drop columns not needed.
        std::vector<char> best(columns, 0);
        {
            std::vector<int> hits(rows.size(), 0);
            std::size_t open = rows.size();
            while (open > 0) {
                int pick = -1, pickGain = 0;
                for (int c = 0; c < columns; ++c) {
                    if (best[c])
                        continue;
                    int gain = 0;
                    for (int r : rowsOf[c])
                        gain += hits[r] == 0;
                    if (gain > pickGain || (gain == pickGain && gain > 0 && weight[c] < weight[pick]))
                        pick = c, pickGain = gain;
                }
                best[pick] = 1;
                for (int r : rowsOf[pick])
                    if (hits[r]++ == 0)
                        --open;
            }
            for (int c = columns - 1; c >= 0; --c) {
                if (!best[c])
                    continue;
                bool needed = false;
                for (int r : rowsOf[c])
                    needed |= hits[r] == 1;
                if (!needed) {
                    best[c] = 0;
                    for (int r : rowsOf[c])
                        --hits[r];
                }
            }
        }
        long long bestKey = key(best);
        std::vector<char> take(columns, 0);
        std::vector<int> hits(rows.size(), 0);
        long long work = 0;
        // Branches on the open row with fewest columns; bound: terms so far plus rows that
        // share no column with each other.
        auto search = [&](auto& self, int terms, long long lits) -> void {
            if (++work > maxWork)
                return;
            int pickRow = -1;
            std::size_t pickSize = SIZE_MAX;
            for (int r = 0; r < static_cast<int>(rows.size()); ++r)
                if (hits[r] == 0 && rows[r].size() < pickSize)
                    pickRow = r, pickSize = rows[r].size();
            if (pickRow < 0) {
                long long k = terms * 1'000'000LL + lits;
                if (k < bestKey)
                    bestKey = k, best = take;
                return;
            }
            int bound = terms;
            std::vector<char> used(columns, 0);
            for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
                if (hits[r] != 0)
                    continue;
                bool apart = true;
                for (int c : rows[r])
                    apart &= !used[c];
                if (!apart)
                    continue;
                ++bound;
                for (int c : rows[r])
                    used[c] = 1;
            }
            work += static_cast<long long>(rows.size()) / 16;
            if (static_cast<long long>(bound) * 1'000'000LL >= bestKey)
                return;
            for (int c : rows[pickRow]) {
                take[c] = 1;
                for (int r : rowsOf[c])
                    ++hits[r];
                self(self, terms + 1, lits + weight[c]);
                for (int r : rowsOf[c])
                    --hits[r];
                take[c] = 0;
                // Rows met by c are now left to the other columns of this row.
            }
        };
        search(search, 0, 0);
        return best;
    }

    // ---- essential primes ----

    /// Whether the prime f[i] has an on point that no other prime covers. Such a point lies in
    /// f[i] and, for a cube g of the rest of the cover or the don't-cares, in the consensus
    /// of g and f[i] taken over a part where g reaches outside f[i]; the consensus cubes
    /// cut down to f[i] are gathered and tested for covering it.
    bool isEssential(const Cover& f, int i, Cover& consensus, std::vector<const Word*>& ptrs) {
        const Word* p = f[i];
        consensus.clear();
        std::vector<Word> c(s.words);
        auto consider = [&](const Word* g) {
            int distance = 0;
            bool outside = false; // g has a value of some part that p lacks
            for (int w = 0; w < inW(); ++w) {
                Word both = g[w] & p[w];
                distance += std::popcount(emptyVars(both));
                outside |= (g[w] & ~p[w]) != 0;
                c[w] = both;
            }
            const bool outsMeet = outputsMeet(g + inW(), p + inW(), outW());
            bool outsOutside = false;
            for (int w = 0; w < outW(); ++w)
                outsOutside |= (g[inW() + w] & ~p[inW() + w]) != 0;
            distance += !outsMeet;
            if (distance > 1 || (!outside && !outsOutside))
                return;
            if (distance == 1 && outsMeet) {
                // Apart in one input: the consensus takes p's value there.
                for (int w = 0; w < inW(); ++w) {
                    Word empty = emptyVars(c[w]);
                    c[w] |= p[w] & (empty | (empty << 1));
                }
            }
            // Taken over the output part, the consensus has all of p's outputs.
            const bool overOutputs = !outsMeet || (distance == 0 && outsOutside);
            for (int w = 0; w < outW(); ++w)
                c[inW() + w] = overOutputs ? p[inW() + w] : g[inW() + w] & p[inW() + w];
            consensus.add(c.data());
        };
        for (int k = 0; k < f.size(); ++k)
            if (k != i)
                consider(f[k]);
        for (int k = 0; k < dc.size(); ++k)
            consider(dc[k]);
        effort.used += (f.size() + dc.size()) / kCubesReadPerUnit;
        // The don't-cares cannot cover the on points of p alone.
        if (consensus.empty())
            return true;
        // Points of the don't-cares need no prime.
        ptrs.clear();
        for (int k = 0; k < consensus.size(); ++k)
            ptrs.push_back(consensus[k]);
        for (int k = 0; k < problemDc.size(); ++k)
            if (cubesIntersect(s, problemDc[k], p))
                ptrs.push_back(problemDc[k]);
        return !coveredBy(p, ptrs);
    }

    /// Moves the essential primes of the prime cover f into `essentials` and the
    /// don't-cares. Without effort left nothing more moves: every cube still in f is kept.
    void setAsideEssentials(Cover& f, Cover& essentials,
                            const std::vector<char>* candidates = nullptr) {
        Cover consensus(s.words);
        std::vector<const Word*> ptrs;
        std::vector<char> essential(f.size(), 0);
        // The step has an allowance of its own, apart from the loop's passes.
        const std::int64_t stop = std::min(effort.limit, effort.used + params.essentialEffort);
        for (int i = 0; i < f.size() && effort.used <= stop; ++i)
            essential[i] = (!candidates || (*candidates)[i]) &&
                           isEssential(f, i, consensus, ptrs) && effort.used <= stop;
        Cover rest(s.words);
        for (int i = 0; i < f.size(); ++i) {
            if (essential[i]) {
                essentials.add(f[i]);
                dc.add(f[i]);
            } else {
                rest.add(f[i]);
            }
        }
        f = std::move(rest);
        dcSets.reset();
    }

    // ---- reduce ----

    /// Shrinks c to the smallest cube holding its points not covered by `near`; false when
    /// nothing is left.
    bool reduceCube(Word* c, const std::vector<const Word*>& near) {
        std::vector<Word> in(inW(), 0);
        std::vector<Word> outs(outW(), 0);
        bool inSet = false;
        const bool split = bitCount(c + inW(), outW()) > 1;
        if (split)
            splitByOutput(c, near);
        InputCover& g = cofactorScratch;
        for (int j = 0; j < s.outputs; ++j) {
            if (!testOutput(c + inW(), j))
                continue;
            if (split)
                outputCofactor(byOutput[j], j, c, g, true);
            else
                outputCofactor(near, j, c, g);
            Effort local;
            local.limit = callLimit(params.supercubeEffort);
            if (local.limit <= 0)
                return true; // out of effort: leave the cube as it is
            bool some = extendComplementSupercube(g, in.data(), inSet, local);
            effort.used += local.used;
            if (some)
                inSet = true;
            else if (inSet)
                some = !tautologyBounded(g); // its points may all lie inside `in` already
            if (some)
                setOutput(outs.data(), j);
        }
        if (!anyBits(outs.data(), outW()))
            return false;
        for (int w = 0; w < inW(); ++w)
            c[w] &= in[w];
        for (int w = 0; w < outW(); ++w)
            c[inW() + w] = outs[w];
        return true;
    }

    void reduce(Cover& f) {
        const int n = f.size();
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::vector<int> lits(n);
        for (int i = 0; i < n; ++i)
            lits[i] = literalCount(f[i], inW());
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return lits[a] < lits[b]; });
        std::vector<char> dropped(n, 0);
        std::vector<const Word*> near;
        for (int i : order) {
            if (effort.exhausted())
                break; // the rest stay as they are
            gatherNeighbours(f, &dropped, i, f[i], near);
            if (!reduceCube(f[i], near))
                dropped[i] = 1;
        }
        Cover result(s.words);
        for (int i = 0; i < n; ++i)
            if (!dropped[i])
                result.add(f[i]);
        f = std::move(result);
    }

    // ---- last gasp ----

    /// Reduces every cube on its own, expands the reduced cubes towards each other and adds
    /// the primes that cover two or more of them; true when the cover got cheaper.
    bool lastGasp(Cover& f) {
        const int n = f.size();
        Cover reduced(s.words);
        std::vector<const Word*> near;
        for (int i = 0; i < n && !effort.exhausted(); ++i) {
            std::vector<Word> c(f[i], f[i] + s.words);
            gatherNeighbours(f, nullptr, i, f[i], near);
            if (reduceCube(c.data(), near))
                reduced.add(c.data());
        }
        Cover extra(s.words);
        std::vector<Word> raise(s.words);
        for (int i = 0; i < reduced.size(); ++i) {
            std::vector<char> covered(reduced.size(), 0);
            std::copy(reduced[i], reduced[i] + s.words, raise.begin());
            expandCube(raise.data(), reduced, covered, i);
            if (std::find(covered.begin(), covered.end(), 1) != covered.end())
                extra.add(raise.data());
        }
        if (extra.empty())
            return false;
        Cost old = coverCost(s, f);
        Cover g = f;
        for (int i = 0; i < extra.size(); ++i)
            g.add(extra[i]);
        removeContained(s, g);
        irredundant(g);
        if (!(coverCost(s, g) < old))
            return false;
        f = std::move(g);
        return true;
    }

public:
    /// The steps on their own, for tests.
    Cover essentialsOf(Cover f) {
        Cover essentials(s.words);
        setAsideEssentials(f, essentials);
        dc = problemDc;
        dcSets.reset();
        return essentials;
    }
    void irredundantStep(Cover& f) { irredundant(f); }

    // ---- make sparse ----

    /// Drops outputs that other cubes already cover, then raises inputs as far as the off
    /// cover allows.
    void makeSparse(Cover& f) {
        std::vector<const Word*> near;
        std::vector<Word> single(s.words);
        for (int i = 0; i < f.size(); ++i) {
            if (bitCount(f[i] + inW(), outW()) < 2 || effort.exhausted())
                continue;
            // The neighbours point into f, so outputs dropped from them on the way count.
            gatherNeighbours(f, nullptr, i, f[i], near);
            for (int j = 0; j < s.outputs; ++j) {
                if (!testOutput(f[i] + inW(), j) || bitCount(f[i] + inW(), outW()) < 2)
                    continue;
                std::copy(f[i], f[i] + s.words, single.begin());
                std::fill(single.begin() + inW(), single.end(), 0);
                setOutput(single.data() + inW(), j);
                if (coveredBy(single.data(), near))
                    clearOutput(f[i] + inW(), j);
            }
        }
        // Every literal that can go without meeting the off cover goes, in order; the off
        // cover's part sets test 64 off cubes at a time.
        const PartSets& sets = offParts();
        std::vector<Word> allOff(sets.blocks(), ~Word{0});
        if (off.size() % 64 != 0)
            allOff.back() = (Word{1} << (off.size() % 64)) - 1;
        for (int i = 0; i < f.size(); ++i) {
            Word* c = f[i];
            for (int v = 0; v < s.inputs; ++v) {
                int value = getVar(c, v);
                if (value == 3)
                    continue;
                setVar(c, v, 3);
                if (sets.firstMeeting(c, allOff.data()) >= 0)
                    setVar(c, v, value);
            }
        }
        removeContained(s, f);
    }

private:
    const CubeSpace& s;
    const Cover& problemDc;
    Cover dc; // the problem's don't-cares, and while the loop runs its essential primes
    const Cover& off;
    std::unique_ptr<PartSets> offSets; // built when expand first needs it
    std::unique_ptr<PartSets> dcSets;  // built when a large dc cover is first scanned
    std::vector<int> dcMeeting;
    std::vector<std::vector<const Word*>> byOutput; // scratch of splitByOutput
    std::vector<int> apartScratch;                  // of expandCube, per off cube
    InputCover cofactorScratch;
    LoopParams params;
    Effort effort;
    std::int64_t spent = 0;          // the effort of the last run of the loop
    std::int64_t firstCoverUsed = 0; // of it, for the first prime and irredundant cover
};

} // namespace

Cost coverCost(const CubeSpace& s, const Cover& f) {
    Cost c;
    c.terms = f.size();
    for (int i = 0; i < f.size(); ++i) {
        c.literals += literalCount(f[i], s.inWords);
        c.outputBits += bitCount(f[i] + s.inWords, s.outWords);
    }
    return c;
}

std::int64_t removeContained(const CubeSpace& s, Cover& f) {
    std::int64_t work = 0;
    // Equal cubes go first, by sorting: covers made of pairwise meets hold many copies, and
    // the pairwise tests below are quadratic in what is left. The first of equal cubes stays,
    // in its place.
    constexpr int kSortFirst = 1024;
    if (f.size() > kSortFirst) {
        std::vector<int> order(f.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::lexicographical_compare(f[a], f[a] + s.words, f[b], f[b] + s.words);
        });
        std::vector<char> copy(order.size(), 0);
        for (std::size_t k = 1; k < order.size(); ++k)
            copy[order[k]] = equal(f[order[k - 1]], f[order[k]], s.words);
        Cover result(s.words);
        for (int i = 0; i < f.size(); ++i)
            if (!copy[i])
                result.add(f[i]);
        work += static_cast<std::int64_t>(order.size()) * std::bit_width(order.size());
        f = std::move(result);
    }
    const int n = f.size();
    // Past this many pairs only the equal cubes have gone.
    constexpr std::int64_t kPairLimit = 200'000'000;
    if (static_cast<std::int64_t>(n) * n > kPairLimit)
        return work;
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> size(n);
    for (int i = 0; i < n; ++i)
        size[i] = bitCount(f[i], s.words);
    // Larger cubes first, so a cube need only be tested against those kept before it.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return size[a] > size[b]; });
    std::vector<int> kept;
    std::vector<char> keep(n, 0);
    for (int i : order) {
        bool inside = false;
        for (int k : kept) {
            ++work;
            if (contains(f[k], f[i], s.words)) {
                inside = true;
                break;
            }
        }
        if (!inside) {
            kept.push_back(i);
            keep[i] = 1;
        }
    }
    Cover result(s.words);
    for (int i = 0; i < n; ++i)
        if (keep[i])
            result.add(f[i]);
    f = std::move(result);
    return work;
}

namespace {

/// The complement of f built from its blocks, the sets of cubes linked by shared variables.
/// The complement of a sum of blocks with no variable in common is the product of their
/// complements, so its size is the product of theirs (a block of one cube of k literals has
/// a complement of k cubes); it is known before any of the product is built, and one too
/// large for the effort left ends the work at once instead of after the whole effort.
InputCover complementByBlocks(const InputCover& f, Effort& effort, double maxCubes) {
    const int n = f.n;
    const int vars = n * kVarsPerWord;
    effort.used += 1 + f.size();
    for (int i = 0; i < f.size(); ++i)
        if (literalCount(f[i], n) == 0)
            return InputCover{n, {}};
    if (f.size() <= 1)
        return complement(f, effort);
    // Union of the variables of each cube.
    std::vector<int> parent(vars);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int v) {
        while (parent[v] != v)
            v = parent[v] = parent[parent[v]];
        return v;
    };
    std::vector<int> first(f.size());
    for (int i = 0; i < f.size(); ++i) {
        int at = -1;
        for (int w = 0; w < n; ++w)
            for (Word lits = ~(f[i][w] & (f[i][w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                int v = w * kVarsPerWord + std::countr_zero(lits) / 2;
                if (at < 0)
                    at = root(v);
                else if (int r = root(v); r != at)
                    parent[r] = at;
            }
        first[i] = at;
    }
    std::vector<int> blockOf(vars, -1);
    std::vector<InputCover> blocks;
    for (int i = 0; i < f.size(); ++i) {
        int& b = blockOf[root(first[i])];
        if (b < 0) {
            b = static_cast<int>(blocks.size());
            blocks.push_back(InputCover{n, {}});
        }
        blocks[b].add(f[i]);
    }
    if (blocks.size() == 1)
        return complement(f, effort);
    // Cubes alone first: their complements cost nothing to count. Then the other blocks,
    // smaller first, so that a product too large shows before the large blocks are done.
    std::vector<int> order(blocks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return blocks[x].size() < blocks[y].size(); });
    // Merging the two halves of a complement of R cubes costs at least 4 R (see
    // mergeHalves), so a product above a quarter of the effort left is out of reach.
    auto tooLarge = [&](double product) {
        return product > maxCubes || 4 * product > static_cast<double>(effort.limit - effort.used);
    };
    double product = 1;
    for (int b : order)
        if (blocks[b].size() == 1) {
            product *= literalCount(blocks[b][0], n);
            if (tooLarge(product))
                throw EffortExceeded();
        }
    std::vector<InputCover> parts(blocks.size());
    for (int b : order) {
        if (blocks[b].size() == 1)
            continue;
        parts[b] = complement(blocks[b], effort);
        if (parts[b].size() == 0)
            return parts[b];
        product *= parts[b].size();
        if (tooLarge(product))
            throw EffortExceeded();
    }
    for (std::size_t b = 0; b < blocks.size(); ++b)
        if (blocks[b].size() == 1)
            parts[b] = complement(blocks[b], effort);
    InputCover result = std::move(parts[0]);
    for (std::size_t b = 1; b < blocks.size(); ++b) {
        const InputCover& part = parts[b];
        InputCover next{n, {}};
        next.data.reserve(static_cast<std::size_t>(result.size()) * part.size() * n);
        for (int i = 0; i < result.size(); ++i)
            for (int k = 0; k < part.size(); ++k) {
                std::size_t at = next.data.size();
                next.add(result[i]);
                for (int w = 0; w < n; ++w)
                    next.data[at + w] &= part[k][w];
            }
        effort.used += next.size();
        if (effort.exhausted())
            throw EffortExceeded();
        result = std::move(next);
    }
    return result;
}

} // namespace

Cover complementCover(const CubeSpace& s, const Cover& a, const Cover& b,
                      std::int64_t effortLimit, std::int64_t maxCubes) {
    Effort effort;
    effort.limit = effortLimit;
    std::vector<std::pair<std::vector<Word>, int>> parts; // input part, output
    // Outputs given by the same cubes (common in tables that state every output in every
    // row) share one complement.
    std::map<std::vector<int>, InputCover> done;
    const int aSize = a.size();
    for (int j = 0; j < s.outputs; ++j) {
        std::vector<int> members;
        for (int i = 0; i < aSize + b.size(); ++i) {
            const Word* c = i < aSize ? a[i] : b[i - aSize];
            if (testOutput(c + s.inWords, j))
                members.push_back(i);
        }
        auto found = done.find(members);
        if (found == done.end()) {
            InputCover f;
            f.n = s.inWords;
            for (int i : members)
                f.add(i < aSize ? a[i] : b[i - aSize]);
            found = done.emplace(std::move(members),
                                 complementByBlocks(f, effort, static_cast<double>(maxCubes)))
                        .first;
        }
        const InputCover& r = found->second;
        if (static_cast<std::int64_t>(parts.size()) + r.size() > maxCubes)
            throw EffortExceeded();
        for (int i = 0; i < r.size(); ++i)
            parts.emplace_back(std::vector<Word>(r[i], r[i] + s.inWords), j);
    }
    return coverOfParts(s, parts);
}

Cover coverOfParts(const CubeSpace& s, std::vector<std::pair<std::vector<Word>, int>>& parts) {
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    Cover result(s.words);
    for (std::size_t i = 0; i < parts.size();) {
        Word* c = result.add();
        std::copy(parts[i].first.begin(), parts[i].first.end(), c);
        std::size_t k = i;
        for (; k < parts.size() && parts[k].first == parts[i].first; ++k)
            setOutput(c + s.inWords, parts[k].second);
        i = k;
    }
    return result;
}

void separateConstantOutputs(const CubeSpace& s, Cover& f) {
    std::vector<Word> constant(s.outWords, 0);
    for (int i = 0; i < f.size(); ++i)
        if (isUniversal(f[i], s.inWords))
            for (int w = 0; w < s.outWords; ++w)
                constant[w] |= f[i][s.inWords + w];
    if (!anyBits(constant.data(), s.outWords))
        return;
    Cover result(s.words);
    bool placed = false;
    for (int i = 0; i < f.size(); ++i) {
        if (isUniversal(f[i], s.inWords)) {
            if (!placed) {
                Word* one = result.add();
                setInputUniversal(s, one);
                std::copy(constant.begin(), constant.end(), one + s.inWords);
                placed = true;
            }
            continue;
        }
        std::vector<Word> c(f[i], f[i] + s.words);
        for (int w = 0; w < s.outWords; ++w)
            c[s.inWords + w] &= ~constant[w];
        if (anyBits(c.data() + s.inWords, s.outWords))
            result.add(c.data());
    }
    f = std::move(result);
}

namespace {

Cover minimiseCover(const Problem& p, const MinimiserParams& params, MinimiserStats& stats) {
    if (p.offUnknown) {
        stats.path = ResultPath::input;
        Cover f = p.on;
        removeContained(p.space, f);
        return f;
    }
    Engine engine(p, params.loop);
    Cover heuristic = engine.run(p.on, stats);
    stats.path = ResultPath::loop;
    Cover fromPrimes;
    bool chosen = params.usePrimes &&
                  coverFromPrimes(p, fromPrimes, heuristic.size(), params.exact, &stats);
    // Where all primes are out of reach, a pool of primes around the heuristic's cubes.
    if (params.usePrimes && !chosen)
        chosen = coverFromPool(p, heuristic, fromPrimes, params.pool, params.exact, &stats);
    if (chosen) {
        // A cover of provably fewest terms among all primes has the fewest of any cover, and
        // so does the loop's where it costs no more.
        stats.provenMinimal = stats.primeCoverMinimal &&
                              (stats.primePath == ResultPath::tablePrimes ||
                               stats.primePath == ResultPath::allPrimes);
        engine.makeSparse(fromPrimes);
        if (coverCost(p.space, fromPrimes) < coverCost(p.space, heuristic)) {
            stats.path = stats.primePath;
            return fromPrimes;
        }
    }
    return heuristic;
}

} // namespace

Cover essentialPrimes(const Problem& p, const Cover& primes) {
    return Engine(p, LoopParams{}).essentialsOf(primes);
}

Cover irredundantCover(const Problem& p, const Cover& f) {
    Cover g = f;
    Engine(p, LoopParams{}).irredundantStep(g);
    return g;
}

const char* pathName(ResultPath path) {
    switch (path) {
    case ResultPath::input:
        return "input";
    case ResultPath::loop:
        return "loop";
    case ResultPath::tablePrimes:
        return "table primes";
    case ResultPath::allPrimes:
        return "all primes";
    case ResultPath::targetPrimes:
        return "target primes";
    case ResultPath::primePool:
        return "prime pool";
    }
    return "?";
}

Cover minimise(const Problem& p, const MinimiserParams& params, MinimiserStats* stats) {
    MinimiserStats local;
    Cover f = minimiseCover(p, params, stats ? *stats : local);
    separateConstantOutputs(p.space, f);
    return f;
}

} // namespace minimiser
