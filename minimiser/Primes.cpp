#include "minimiser/Primes.h"

#include "minimiser/Minimiser.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace minimiser {
namespace {

/// A recursion that will not finish within its effort is judged once it has used a
/// twentieth of what it had left.
constexpr std::int64_t kProjectAfterShare = 20;

/// Primes of f by Shannon expansion: for a split variable x, the primes are the largest
/// among x' times the primes of the x' half, x times those of the x half, and the pairwise
/// intersections of the two (the primes free of x). A variable with literals of one kind
/// only needs no intersections: the other half is contained in the first.
class PrimeRecursion {
public:
    static constexpr int kOutputSplitLimit = 8;

    /// With `targets`, only primes holding one of them are kept. Past projectFrom effort
    /// used, the run stops once its progress shows it will not finish (see projectedOver).
    PrimeRecursion(const CubeSpace& s, int maxPrimes, Effort& effort,
                   const Cover* targets = nullptr, std::int64_t projectFrom = INT64_MAX)
        : projectFrom(projectFrom), s(s), maxPrimes(maxPrimes), effort(effort), targets(targets) {
        if (targets) {
            live.resize(targets->size());
            std::iota(live.begin(), live.end(), 0);
        }
    }

    bool failed = false;

    /// The primes of f (a cofactor, its split variables raised) that meet `on`, the whole on
    /// cover (with targets: that hold some target), the others go at every level, since every
    /// cube later made from one of them lies inside it. A cofactor's primes have the split
    /// variables raised, so they hold a target there whatever its literals.
    Cover primes(const Cover& f, const Cover& on, double weight = 1.0) {
        Cover none(s.words);
        // With targets the recursion has many small nodes: each one's copies and
        // allocations count too.
        effort.used +=
            targets ? 16 + 2 * static_cast<std::int64_t>(f.size()) * s.words : 1 + f.size();
        if (failed || effort.exhausted() || projectedOver()) {
            failed = true;
            return none;
        }
        if (f.size() <= 1) {
            done += weight;
            return f;
        }
        // Variables with literals: the 0 and 1 literals each, one bit per variable.
        std::vector<Word> zeros(s.inWords, 0), ones(s.inWords, 0);
        for (int i = 0; i < f.size(); ++i) {
            for (int w = 0; w < s.inWords; ++w) {
                Word x = f[i][w];
                zeros[w] |= x & ~(x >> 1) & kLowBits;
                ones[w] |= (x >> 1) & ~x & kLowBits;
            }
        }
        int split = -1, bestCount = -1;
        bool binate = false;
        for (int w = 0; w < s.inWords && !binate; ++w) {
            if (Word both = zeros[w] & ones[w]) {
                binate = true;
                // Among the binate variables the one with most literals.
                for (; both; both &= both - 1) {
                    int v = w * kVarsPerWord + std::countr_zero(both) / 2;
                    int count = 0;
                    for (int i = 0; i < f.size(); ++i) {
                        count += getVar(f[i], v) != 3;
                    }
                    if (count > bestCount) {
                        split = v;
                        bestCount = count;
                    }
                }
            }
        }
        // The targets still in reach here; their list is the parent's again on return.
        LiveScope scope(*this);
        if (targets && !narrowLive(f, binate)) {
            done += weight;
            return none;
        }
        // A unate cover of few outputs is split on its outputs: its single-output parts need
        // no recursion at all. With many outputs the halves would be too many.
        if (!binate && targets &&
            bitCount(presentOutputs(f).data(), s.outWords) <= kOutputSplitLimit) {
            return unatePrimes(f, weight);
        }
        if (!binate) {
            for (int w = 0; w < s.inWords && split < 0; ++w) {
                if (Word any = zeros[w] | ones[w]) {
                    split = w * kVarsPerWord + std::countr_zero(any) / 2;
                }
            }
            if (split < 0) {
                // No literals left: one cube of all the outputs.
                Cover one(s.words);
                Word* c = one.add();
                setInputUniversal(s, c);
                for (int i = 0; i < f.size(); ++i) {
                    for (int w = 0; w < s.outWords; ++w) {
                        c[s.inWords + w] |= f[i][s.inWords + w];
                    }
                }
                done += weight;
                return one;
            }
        }
        Cover f0 = cofactorVar(f, split, 1), f1 = cofactorVar(f, split, 2);
        const double share = static_cast<double>(f0.size()) / (f0.size() + f1.size());
        Cover p0 = primes(f0, on, weight * share);
        Cover p1 = primes(f1, on, weight * (1 - share));
        if (failed) {
            return none;
        }
        Cover result(s.words);
        if (!binate) {
            // Literals of one kind only: the half without the literal is the smaller one, and
            // its primes are primes of f as they are.
            bool onlyZeros = (zeros[split / kVarsPerWord] >> (2 * (split % kVarsPerWord))) & 1;
            Cover& wide = onlyZeros ? p0 : p1;   // cofactor on the literal's value
            Cover& narrow = onlyZeros ? p1 : p0; // cubes free of the variable
            int value = onlyZeros ? 1 : 2;
            for (int i = 0; i < wide.size(); ++i) {
                Word* c = result.add();
                std::copy(wide[i], wide[i] + s.words, c);
                setVar(c, split, value);
            }
            for (int i = 0; i < narrow.size(); ++i) {
                result.add(narrow[i]);
            }
        } else {
            for (int i = 0; i < p0.size(); ++i) {
                Word* c = result.add();
                std::copy(p0[i], p0[i] + s.words, c);
                setVar(c, split, 1);
            }
            for (int i = 0; i < p1.size(); ++i) {
                Word* c = result.add();
                std::copy(p1[i], p1[i] + s.words, c);
                setVar(c, split, 2);
            }
            if (targets) {
                addTargetMeets(p0, p1, result);
            } else {
                addAllMeets(p0, p1, result);
            }
            if (failed) {
                return none;
            }
        }
        return settle(std::move(result), on);
    }

    /// The candidates of a node made primes: the useful ones kept, the contained ones dropped,
    /// within the bounds (an empty cover when they are passed).
    Cover settle(Cover result, const Cover& on) {
        if (result.size() > 4 * maxPrimes) {
            failed = true;
            return Cover(s.words);
        }
        if (targets) {
            keepHolding(result);
        } else {
            keepMeeting(result, on);
        }
        effort.used += removeContained(s, result) / kPairsComparedPerUnit;
        if (result.size() > maxPrimes) {
            failed = true;
        }
        return result;
    }

    /// Drops the cubes of f that meet no cube of on.
    void keepMeeting(Cover& f, const Cover& on) {
        Cover useful(s.words);
        std::int64_t tests = 0;
        for (int i = 0; i < f.size(); ++i) {
            for (int k = 0; k < on.size(); ++k) {
                ++tests;
                if (cubesIntersect(s, f[i], on[k])) {
                    useful.add(f[i]);
                    break;
                }
            }
        }
        effort.used += tests / kTestsPerUnit;
        f = std::move(useful);
    }

    /// Drops the cubes of f that hold no target: a target's inputs inside the cube's, and an
    /// output in common.
    void keepHolding(Cover& f) {
        Cover useful(s.words);
        for (int i = 0; i < f.size(); ++i) {
            if (!heldTargets(f[i], true).empty()) {
                useful.add(f[i]);
            }
        }
        f = std::move(useful);
    }

    /// Past this much effort, the run stops as soon as the effort it has used, over the
    /// share of the recursion it has finished, projects beyond the limit: a run that fails
    /// then costs a fraction of the limit instead of all of it.
    const std::int64_t projectFrom;

    /// The targets that primes of the current cofactor may hold, by index.
    std::vector<int> live;
    /// Below a split of the outputs a prime may still gain outputs from the other part, so
    /// there it need only hold a target's inputs.
    bool outputsFree = false;

private:
    /// Shares of the recursion finished: the root is 1, and a node's share is split between
    /// its halves in proportion to their cubes.
    double done = 0;

    bool projectedOver() const {
        return effort.used > projectFrom &&
               static_cast<double>(effort.used) > done * static_cast<double>(effort.limit);
    }

    /// The primes of a unate cover: for one output its largest cubes (a cube lies in a unate
    /// cover only inside one of its cubes); for several, those of each half of the outputs,
    /// and the meets of a prime of each half, which carry the outputs of both.
    Cover unatePrimes(const Cover& f, double weight) {
        std::vector<Word> present = presentOutputs(f);
        int count = bitCount(present.data(), s.outWords);
        Cover result(s.words);
        if (count <= 1) {
            done += weight;
            result = f;
            effort.used += removeContained(s, result) / kPairsComparedPerUnit;
            return result;
        }
        // The first half of the outputs present.
        std::vector<Word> half(s.outWords, 0);
        for (int w = 0, left = count / 2; w < s.outWords && left > 0; ++w) {
            for (Word m = present[w]; m && left > 0; m &= m - 1, --left) {
                half[w] |= m & -m;
            }
        }
        Cover fa(s.words), fb(s.words);
        std::vector<Word> c(s.words);
        for (int i = 0; i < f.size(); ++i) {
            bool inA = false, inB = false;
            for (int w = 0; w < s.outWords; ++w) {
                inA |= (f[i][s.inWords + w] & half[w]) != 0;
                inB |= (f[i][s.inWords + w] & ~half[w]) != 0;
            }
            std::copy(f[i], f[i] + s.words, c.begin());
            if (inA) {
                for (int w = 0; w < s.outWords; ++w) {
                    c[s.inWords + w] = f[i][s.inWords + w] & half[w];
                }
                fa.add(c.data());
            }
            if (inB) {
                for (int w = 0; w < s.outWords; ++w) {
                    c[s.inWords + w] = f[i][s.inWords + w] & ~half[w];
                }
                fb.add(c.data());
            }
        }
        bool wasFree = outputsFree;
        outputsFree = true;
        Cover none(s.words);
        const double share = static_cast<double>(fa.size()) / (fa.size() + fb.size());
        Cover pa = primes(fa, none, weight * share);
        Cover pb = primes(fb, none, weight * (1 - share));
        outputsFree = wasFree;
        if (failed) {
            return none;
        }
        for (int i = 0; i < pa.size(); ++i) {
            result.add(pa[i]);
        }
        for (int i = 0; i < pb.size(); ++i) {
            result.add(pb[i]);
        }
        addTargetMeets(pa, pb, result, true);
        if (failed) {
            return none;
        }
        return settle(std::move(result), none);
    }

    std::vector<Word> presentOutputs(const Cover& f) const {
        std::vector<Word> present(s.outWords, 0);
        for (int i = 0; i < f.size(); ++i) {
            for (int w = 0; w < s.outWords; ++w) {
                present[w] |= f[i][s.inWords + w];
            }
        }
        return present;
    }

    struct LiveScope {
        explicit LiveScope(PrimeRecursion& r) : r(r) {
            if (r.targets) {
                saved = r.live;
            }
        }
        ~LiveScope() {
            if (r.targets) {
                r.live = std::move(saved);
            }
        }
        PrimeRecursion& r;
        std::vector<int> saved;
    };

    /// Keeps in `live` the targets a prime of f may hold: a prime holding t lies in f, so
    /// some cube of f meets t; in a unate cover a cube lies in the cover only inside one of
    /// its cubes, so there one cube must contain t. False when none is left.
    bool narrowLive(const Cover& f, bool binate) {
        const Cover& t = *targets;
        std::size_t keep = 0;
        std::int64_t tests = 0;
        for (int k : live) {
            const Word* c = t[k];
            for (int i = 0; i < f.size(); ++i) {
                ++tests;
                if (!outputsFree && !outputsMeet(f[i] + s.inWords, c + s.inWords, s.outWords)) {
                    continue;
                }
                if (binate ? inputsIntersect(f[i], c, s.inWords) : contains(f[i], c, s.inWords)) {
                    live[keep++] = k;
                    break;
                }
            }
        }
        live.resize(keep);
        effort.used += tests / kTestsPerUnit;
        return keep > 0;
    }

    /// The positions in `live` of the targets that cube c holds (only the first one when
    /// `first`; by their inputs alone when `inputsOnly`).
    std::vector<int> heldTargets(const Word* c, bool first, bool inputsOnly = false) {
        const bool anyOutput = outputsFree || inputsOnly;
        std::vector<int> held;
        const Cover& t = *targets;
        effort.used += 1 + static_cast<std::int64_t>(live.size()) / kTestsPerUnit;
        for (std::size_t at = 0; at < live.size(); ++at) {
            const Word* target = t[live[at]];
            if (contains(c, target, s.inWords) &&
                (anyOutput || outputsMeet(c + s.inWords, target + s.inWords, s.outWords))) {
                held.push_back(static_cast<int>(at));
                if (first) {
                    break;
                }
            }
        }
        return held;
    }

    void addAllMeets(const Cover& p0, const Cover& p1, Cover& result) {
        effort.used += static_cast<std::int64_t>(p0.size()) * p1.size() / kCubesReadPerUnit;
        if (effort.exhausted()) {
            failed = true;
            return;
        }
        std::vector<Word> meet(s.words);
        for (int i = 0; i < p0.size(); ++i) {
            // Past the bound of the node (see settle) the list is not built to its end.
            if (result.size() > 4 * maxPrimes) {
                failed = true;
                return;
            }
            for (int k = 0; k < p1.size(); ++k) {
                if (!cubesIntersect(s, p0[i], p1[k])) {
                    continue;
                }
                for (int w = 0; w < s.words; ++w) {
                    meet[w] = p0[i][w] & p1[k][w];
                }
                result.add(meet.data());
            }
        }
    }

    /// The meets of p0 and p1 that hold a target: both halves hold it, so only pairs found
    /// through a common target are formed.
    void addTargetMeets(const Cover& p0, const Cover& p1, Cover& result, bool joinOutputs = false) {
        const Cover& t = *targets;
        std::vector<std::vector<int>> by0(live.size()), by1(live.size());
        // Joined outputs may come from either half alone, so then the inputs decide.
        for (int i = 0; i < p0.size(); ++i) {
            for (int k : heldTargets(p0[i], false, joinOutputs)) {
                by0[k].push_back(i);
            }
        }
        for (int i = 0; i < p1.size(); ++i) {
            for (int k : heldTargets(p1[i], false, joinOutputs)) {
                by1[k].push_back(i);
            }
        }
        if (effort.exhausted()) {
            failed = true;
            return;
        }
        std::vector<std::int64_t> pairs;
        for (std::size_t k = 0; k < live.size(); ++k) {
            effort.used += static_cast<std::int64_t>(by0[k].size()) * by1[k].size();
            if (effort.exhausted()) {
                failed = true;
                return;
            }
            const Word* to = t[live[k]] + s.inWords;
            for (int i : by0[k]) {
                for (int j : by1[k]) {
                    bool shared = false;
                    for (int w = 0; w < s.outWords && !shared; ++w) {
                        Word o0 = p0[i][s.inWords + w], o1 = p1[j][s.inWords + w];
                        shared = ((joinOutputs ? o0 | o1 : o0 & o1) &
                                  (outputsFree ? ~Word{0} : to[w])) != 0;
                    }
                    if (shared) {
                        pairs.push_back(static_cast<std::int64_t>(i) * p1.size() + j);
                    }
                }
            }
        }
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        std::vector<Word> meet(s.words);
        for (std::int64_t key : pairs) {
            const Word* a = p0[static_cast<int>(key / p1.size())];
            const Word* b = p1[static_cast<int>(key % p1.size())];
            for (int w = 0; w < s.words; ++w) {
                meet[w] = joinOutputs && w >= s.inWords ? a[w] | b[w] : a[w] & b[w];
            }
            result.add(meet.data());
        }
    }

    /// The cubes of f that allow variable v to take `value` (1: 0, 2: 1), with v raised.
    Cover cofactorVar(const Cover& f, int v, int value) const {
        Cover r(s.words);
        for (int i = 0; i < f.size(); ++i) {
            if (!(getVar(f[i], v) & value)) {
                continue;
            }
            Word* c = r.add();
            std::copy(f[i], f[i] + s.words, c);
            setVar(c, v, 3);
        }
        return r;
    }

    const CubeSpace& s;
    int maxPrimes;
    Effort& effort;
    const Cover* targets;
};

/// Splits on cubes until every prime meeting a piece contains it, and emits one row per
/// piece and output.
class RowSplitter {
public:
    RowSplitter(const CubeSpace& s, const Cover& primes, std::int64_t maxEntries, Effort& effort,
                std::vector<std::vector<int>>& rows)
        : cuts(s.inWords * kVarsPerWord, 0), s(s), primes(primes), maxEntries(maxEntries),
          effort(effort), rows(rows) {}

    bool failed = false;

    void split(std::vector<Word> piece, std::vector<int> candidates) {
        for (;;) {
            effort.used += 1 + static_cast<std::int64_t>(candidates.size()) / kCubesReadPerUnit;
            if (effort.exhausted() || entries > maxEntries) {
                failed = true;
                return;
            }
            std::size_t keep = 0;
            for (int p : candidates) {
                if (inputsIntersect(primes[p], piece.data(), s.inWords)) {
                    candidates[keep++] = p;
                }
            }
            candidates.resize(keep);
            // The variable on which most primes cut the piece.
            int best = -1, bestCount = 0;
            std::fill(cuts.begin(), cuts.end(), 0);
            for (int p : candidates) {
                if (contains(primes[p], piece.data(), s.inWords)) {
                    continue;
                }
                for (int w = 0; w < s.inWords; ++w) {
                    // Variables where the piece is '-' and the prime is not.
                    Word open = piece[w] & (piece[w] >> 1) & kLowBits;
                    Word lit = ~(primes[p][w] & (primes[p][w] >> 1)) & kLowBits;
                    for (Word m = open & lit; m; m &= m - 1) {
                        int v = w * kVarsPerWord + std::countr_zero(m) / 2;
                        if (++cuts[v] > bestCount) {
                            best = v;
                            bestCount = cuts[v];
                        }
                    }
                }
            }
            if (best < 0) {
                break;
            }
            std::vector<Word> other = piece;
            setVar(other.data(), best, 1);
            split(std::move(other), candidates);
            if (failed) {
                return;
            }
            setVar(piece.data(), best, 2);
        }
        effort.used += static_cast<std::int64_t>(candidates.size()) *
                       bitCount(piece.data() + s.inWords, s.outWords);
        for (int j = 0; j < s.outputs; ++j) {
            if (!testOutput(piece.data() + s.inWords, j)) {
                continue;
            }
            std::vector<int> row;
            for (int p : candidates) {
                if (testOutput(primes[p] + s.inWords, j)) {
                    row.push_back(p);
                }
            }
            if (row.empty()) {
                failed = true;
                return;
            }
            entries += static_cast<std::int64_t>(row.size());
            effort.used += static_cast<std::int64_t>(row.size());
            rows.push_back(std::move(row));
        }
    }

    std::vector<int> cuts;
    std::int64_t entries = 0;

private:
    const CubeSpace& s;
    const Cover& primes;
    std::int64_t maxEntries;
    Effort& effort;
    std::vector<std::vector<int>>& rows;
};

} // namespace

bool generatePrimes(const CubeSpace& s, const Cover& f, const Cover& on, int maxPrimes,
                    Effort& effort, Cover& primes) {
    Cover g = f;
    removeContained(s, g);
    PrimeRecursion recursion(s, maxPrimes, effort, nullptr,
                             effort.used + (effort.limit - effort.used) / kProjectAfterShare);
    primes = recursion.primes(g, on);
    recursion.keepMeeting(primes, on);
    return !recursion.failed;
}

bool generatePrimesHolding(const CubeSpace& s, const Cover& f, const Cover& targets, int maxPrimes,
                           Effort& effort, Cover& primes) {
    Cover g = f;
    removeContained(s, g);
    PrimeRecursion recursion(s, maxPrimes, effort, &targets);
    primes = recursion.primes(g, targets);
    recursion.keepHolding(primes);
    return !recursion.failed;
}

Cover reducedTargets(const CubeSpace& s, const Cover& on, const Cover& dc, Effort& effort) {
    const int n = s.inWords;
    std::vector<std::pair<std::vector<Word>, int>> parts; // input part, output
    InputCover others;
    others.n = n;
    std::vector<Word> acc(n);
    for (int j = 0; j < s.outputs; ++j) {
        std::vector<const Word*> members;
        for (int i = 0; i < on.size(); ++i) {
            if (testOutput(on[i] + n, j)) {
                members.push_back(on[i]);
            }
        }
        const int onCount = static_cast<int>(members.size());
        for (int i = 0; i < dc.size(); ++i) {
            if (testOutput(dc[i] + n, j)) {
                members.push_back(dc[i]);
            }
        }
        for (int i = 0; i < onCount; ++i) {
            // Past the effort the targets are of no use: their primes cannot be made either.
            if (effort.exhausted()) {
                return Cover(s.words);
            }
            const Word* c = members[i];
            // The rest of the output's cover, seen from inside c.
            others.data.clear();
            effort.used += 1 + static_cast<std::int64_t>(members.size()) / kCubesReadPerUnit;
            for (std::size_t k = 0; k < members.size(); ++k) {
                if (static_cast<int>(k) == i || !inputsIntersect(members[k], c, n)) {
                    continue;
                }
                std::size_t at = others.data.size();
                others.data.resize(at + n);
                for (int w = 0; w < n; ++w) {
                    others.data[at + w] = members[k][w] | ~c[w];
                }
            }
            bool left = extendComplementSupercube(others, acc.data(), false, effort);
            std::vector<Word> t(c, c + n);
            if (left) {
                for (int w = 0; w < n; ++w) {
                    t[w] &= acc[w];
                }
            }
            parts.emplace_back(std::move(t), j);
        }
    }
    return coverOfParts(s, parts);
}

bool coveringRows(const CubeSpace& s, const Cover& on, const Cover& primes, std::int64_t maxEntries,
                  Effort& effort, std::vector<std::vector<int>>& rows) {
    rows.clear();
    RowSplitter splitter(s, primes, maxEntries, effort, rows);
    std::size_t dedupAt = 4096;
    const std::int64_t start = effort.used, allowed = effort.limit - effort.used;
    for (int i = 0; i < on.size() && !splitter.failed; ++i) {
        // Past a quarter of the effort, the rows stop as soon as their cost so far, spread
        // over the on cubes, projects beyond twice the effort; and so for the entries.
        const double left = static_cast<double>(on.size()) / std::max(i, 1);
        const std::int64_t spent = effort.used - start;
        if (spent > allowed / 4 && spent * left > 2.0 * allowed) {
            return false;
        }
        if (splitter.entries > maxEntries / 4 && splitter.entries * left > 2.0 * maxEntries) {
            return false;
        }
        const Word* c = on[i];
        std::vector<int> candidates;
        for (int p = 0; p < primes.size(); ++p) {
            if (cubesIntersect(s, primes[p], c)) {
                candidates.push_back(p);
            }
        }
        effort.used += primes.size() / kTestsPerUnit;
        splitter.split(std::vector<Word>(c, c + s.words), std::move(candidates));
        if (rows.size() > dedupAt) {
            // Equal rows are common; keep the list short as it grows.
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            dedupAt = std::max<std::size_t>(dedupAt, 2 * rows.size());
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return !splitter.failed;
}

int addRowsOfUncovered(const CubeSpace& s, const Cover& on, const Cover& primes,
                       const std::vector<int>& chosen, int maxRows, Effort& effort,
                       std::vector<std::vector<int>>& rows) {
    const int n = s.inWords;
    const std::size_t first = rows.size();
    auto added = [&] { return static_cast<int>(rows.size() - first); };
    RowSplitter splitter(s, primes, INT64_MAX, effort, rows);
    std::vector<Word> piece(s.words);
    for (int j = 0; j < s.outputs && added() < maxRows; ++j) {
        InputCover covering;
        covering.n = n;
        for (int k : chosen) {
            if (testOutput(primes[k] + n, j)) {
                covering.add(primes[k]);
            }
        }
        std::vector<int> ofOutput;
        for (int k = 0; k < primes.size(); ++k) {
            if (testOutput(primes[k] + n, j)) {
                ofOutput.push_back(k);
            }
        }
        for (int i = 0; i < on.size() && added() < maxRows; ++i) {
            const Word* c = on[i];
            if (!testOutput(c + n, j)) {
                continue;
            }
            effort.used += 1 + covering.size() / kCubesReadPerUnit;
            InputCover left = complement(cofactor(covering, c), effort);
            for (int r = 0; r < left.size() && added() < maxRows; ++r) {
                // The uncovered piece inside c, for this output alone. With nothing chosen
                // only one point of c: its free inputs 0.
                bool empty = false;
                for (int w = 0; w < n; ++w) {
                    Word x = left[r][w] & c[w];
                    empty |= emptyVars(x) != 0;
                    Word free = x & (x >> 1) & kLowBits;
                    piece[w] = chosen.empty() ? x & ~(free << 1) : x;
                }
                if (empty) {
                    continue;
                }
                std::fill(piece.begin() + n, piece.end(), 0);
                setOutput(piece.data() + n, j);
                std::vector<int> candidates;
                for (int k : ofOutput) {
                    if (inputsIntersect(primes[k], piece.data(), n)) {
                        candidates.push_back(k);
                    }
                }
                effort.used += static_cast<std::int64_t>(ofOutput.size()) / kTestsPerUnit;
                splitter.split(piece, std::move(candidates));
                if (splitter.failed) {
                    if (effort.exhausted()) {
                        throw EffortExceeded();
                    }
                    return -1;
                }
            }
        }
    }
    return added();
}

} // namespace minimiser
