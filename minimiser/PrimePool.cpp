#include "minimiser/PrimePool.h"

#include "minimiser/Exact.h"
#include "minimiser/PartSets.h"
#include "minimiser/Primes.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace minimiser {

namespace {

/// Raises a cube to a prime against the off cover, trying its literals (inputs and outputs
/// alike) in a given order.
class Expander {
public:
    explicit Expander(const Problem& p) : s(p.space), off(p.space, p.off), offCount(p.off.size()) {
        const int blocks = off.blocks();
        single.assign(s.words, 0);
        among.assign(blocks, 0);
    }

    /// False when the cube itself meets the off cover.
    bool expand(std::vector<Word>& c, const std::vector<int>& order) {
        setAmong(c);
        if (meetsOff(c.data())) {
            return false;
        }
        for (int item : order) {
            if (item < s.inputs) {
                int v = item;
                int old = getVar(c.data(), v);
                if (old == 3) {
                    continue;
                }
                setVar(c.data(), v, 3);
                if (meetsOff(c.data())) {
                    setVar(c.data(), v, old);
                }
            } else {
                int j = item - s.inputs;
                const Word* out = c.data() + s.inWords;
                if (testOutput(out, j)) {
                    continue;
                }
                if (outputMayJoin(c.data(), j)) {
                    joinOutput(c.data(), j);
                }
            }
        }
        return true;
    }

    /// Prepares gathering into t: the off cubes that share an output with it.
    void startGathering(const std::vector<Word>& t) { setAmong(t); }

    /// Widens t to hold on cube d too where its inputs then stay off the off cubes of t's
    /// outputs, and gives it those of d's outputs it can have; false (t unchanged) where it
    /// cannot or would cover nothing of d that it did not.
    bool gather(std::vector<Word>& t, const Word* d) {
        const bool held = contains(t.data(), d, s.inWords);
        if (held && contains(t.data() + s.inWords, d + s.inWords, s.outWords)) {
            return false;
        }
        u = t;
        for (int w = 0; w < s.inWords; ++w) {
            u[w] |= d[w];
        }
        if (meetsOff(u.data())) {
            return false;
        }
        bool gained = false;
        const Word* outs = d + s.inWords;
        for (int j = 0; j < s.outputs; ++j) {
            if (!testOutput(outs, j)) {
                continue;
            }
            if (testOutput(u.data() + s.inWords, j)) {
                gained = gained || !held;
                continue;
            }
            if (outputMayJoin(u.data(), j)) {
                joinOutput(u.data(), j);
                gained = true;
            }
        }
        // Outputs are taken only with a gain, so without one the off cubes to keep clear are
        // as they were.
        if (gained) {
            t.swap(u);
        }
        return gained;
    }

    /// Every test against the off cover reads up to a word per 64 off cubes: that is its
    /// work.
    std::int64_t work() const { return visited; }

private:
    int firstOffMeeting(const Word* c, const Word* set) {
        visited += off.blocks();
        return off.firstMeeting(c, set);
    }

    bool meetsOff(const Word* c) {
        return offCount > 0 && firstOffMeeting(c, among.data()) >= 0;
    }

    /// Output j may join cube c when c's inputs stay off the output's off cubes.
    bool outputMayJoin(const Word* c, int j) {
        std::copy(c, c + s.inWords, single.begin());
        std::fill(single.begin() + s.inWords, single.end(), 0);
        setOutput(single.data() + s.inWords, j);
        return firstOffMeeting(single.data(), off.outputSet(j)) < 0;
    }

    /// Gives cube c output j; its inputs must then stay off that output's off cubes too.
    void joinOutput(Word* c, int j) {
        setOutput(c + s.inWords, j);
        keepOffCubesOf(j);
    }

    void keepOffCubesOf(int j) {
        const Word* set = off.outputSet(j);
        for (std::size_t b = 0; b < among.size(); ++b) {
            among[b] |= set[b];
        }
    }

    /// The off cubes that share an output with c.
    void setAmong(const std::vector<Word>& c) {
        std::fill(among.begin(), among.end(), 0);
        for (int j = 0; j < s.outputs; ++j) {
            if (testOutput(c.data() + s.inWords, j)) {
                keepOffCubesOf(j);
            }
        }
    }

    CubeSpace s;
    PartSets off;
    int offCount;
    std::vector<Word> single;
    std::vector<Word> u;
    std::int64_t visited = 0;
    std::vector<Word> among;
};

} // namespace

Cover primePool(const Problem& p, const Cover& cover, const PrimePoolParams& params,
                MinimiserStats* stats, const Cover* kept) {
    const CubeSpace& s = p.space;
    Effort effort;
    effort.limit = params.maxEffort;
    Cover seeds = reducedTargets(s, cover, p.dc, effort);
    if (!effort.exhausted()) {
        Cover onSeeds = reducedTargets(s, p.on, p.dc, effort);
        if (!effort.exhausted()) {
            for (int i = 0; i < onSeeds.size(); ++i) {
                seeds.add(onSeeds[i]);
            }
        }
    }
    if (stats) {
        stats->primeEffort += effort.used;
    }

    Expander expander(p);
    std::mt19937 random(params.orderSeed);
    DistinctCubes pool(s.words);
    std::vector<int> order(static_cast<std::size_t>(s.inputs + s.outputs));
    std::iota(order.begin(), order.end(), 0);
    for (int i = 0; i < seeds.size(); ++i) {
        for (int k = 0; k < params.ordersPerSeed; ++k) {
            if (pool.cubes.size() >= params.maxPrimes) {
                break;
            }
            // The first order raises inputs first (few outputs, large cubes), the others mix
            // inputs and outputs at random.
            if (k == 0) {
                std::iota(order.begin(), order.end(), 0);
            } else {
                std::shuffle(order.begin(), order.end(), random);
            }
            std::vector<Word> c(seeds[i], seeds[i] + s.words);
            if (!expander.expand(c, order)) {
                break;
            }
            pool.add(c);
        }
    }
    // Gathered primes: a reduced cube takes in the on cubes it can hold, the nearest first
    // (fewest conflicting inputs; in a random order among equals), and is then raised to a
    // prime. Each covers many on cubes of several outputs with one term, which random orders
    // of raising seldom find.
    std::vector<int> candidates(static_cast<std::size_t>(p.on.size()));
    std::vector<std::vector<int>> byDistance(static_cast<std::size_t>(s.inputs + 1));
    for (int i = 0; i < seeds.size() && params.gatherPerSeed > 0; ++i) {
        for (int k = 0; k < params.gatherPerSeed; ++k) {
            if (pool.cubes.size() >= params.maxPrimes) {
                break;
            }
            std::vector<Word> t(seeds[i], seeds[i] + s.words);
            std::iota(candidates.begin(), candidates.end(), 0);
            std::shuffle(candidates.begin(), candidates.end(), random);
            for (std::vector<int>& bucket : byDistance) {
                bucket.clear();
            }
            for (int d : candidates) {
                const int distance = conflictingInputs(t.data(), p.on[d], s.inWords);
                byDistance[static_cast<std::size_t>(distance)].push_back(d);
            }
            expander.startGathering(t);
            for (const std::vector<int>& bucket : byDistance) {
                for (int d : bucket) {
                    expander.gather(t, p.on[d]);
                }
            }
            std::shuffle(order.begin(), order.end(), random);
            if (expander.expand(t, order)) {
                pool.add(t);
            }
        }
    }
    pool.addAll(cover);
    if (kept) {
        pool.addAll(*kept);
    }
    if (stats) {
        stats->expandWork += expander.work();
    }
    return std::move(pool.cubes);
}

bool poolRowsInReach(const Problem& p, const Cover& pool, int maxCuts, double maxCutPoints) {
    const CubeSpace& s = p.space;
    PartSets sets(s, pool);
    std::vector<int> meeting;
    double cutPoints = 0;
    for (int i = 0; i < p.on.size(); ++i) {
        sets.meeting(p.on[i], meeting);
        int cuts = 0;
        for (int k : meeting) {
            if (!contains(pool[k], p.on[i], s.inWords) && ++cuts > maxCuts) {
                break;
            }
        }
        if (cuts <= maxCuts) {
            continue;
        }
        const int free = s.inputs - literalCount(p.on[i], s.inWords);
        cutPoints += std::ldexp(1.0, free) * bitCount(p.on[i] + s.inWords, s.outWords);
        if (cutPoints > maxCutPoints) {
            return false;
        }
    }
    return true;
}

bool coverFromPool(const Problem& p, const Cover& cover, Cover& result,
                   const PrimePoolParams& params, const ExactParams& exact, MinimiserStats* stats,
                   bool* grown, const Cover* kept) {
    Cover pool = primePool(p, cover, params, stats, kept);
    const bool inReach = poolRowsInReach(p, pool, params.maxCuts, params.maxCutPoints);
    if (grown) {
        *grown = !inReach;
    }
    if (inReach) {
        return coverFromImplicants(p, pool, result, cover.size(), exact, stats);
    }
    // Rows out of reach are built only where the covers need them; their cost grows with the
    // pool, and large pools have not paid for it.
    return pool.size() <= params.maxPoolForGrownRows &&
           coverFromImplicantsAsNeeded(p, pool, result, cover.size(), exact, stats);
}

} // namespace minimiser
