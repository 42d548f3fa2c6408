// The heuristic loop of expand, irredundant cover and reduce over one function, with a last
// perturbation step, passes in other cube orders and a second run from the cubes split by
// output.
#pragma once

#include "minimiser/LoopSteps.h"

#include <cstdint>
#include <random>

namespace minimiser {

class HeuristicLoop {
public:
    HeuristicLoop(const Problem& p, const LoopParams& params);

    /// The loop from the cover as given and, where that was cheap, again from its cubes
    /// split by output; the cheaper result. Records the effort of its phases in `stats`.
    Cover run(const Cover& on, MinimiserStats& stats);

    /// Drops outputs that other cubes already cover, then raises inputs as far as the off
    /// cover allows. With `expanded` every cube of f came out of expand, whose raises leave
    /// no input that the off cover allows; only the cubes that lose an output here are
    /// raised again.
    void makeSparse(Cover& f, bool expanded = false);

private:
    Cover runFrom(const Cover& on);

    /// A cube of several outputs expands only as far as all of them allow; given one output
    /// each, the cubes raise their inputs further and expand joins outputs where that pays.
    /// False when there is nothing to split or the split cover would be too large.
    bool splitOutputs(Cover& f) const;

    Cover shuffled(const Cover& f, std::mt19937& rng) const;

    /// Reduces every cube on its own, expands the reduced cubes towards each other and adds
    /// the primes that cover two or more of them; true when the cover got cheaper.
    bool lastGasp(Cover& f);

    LoopContext ctx;
    Expand expandStep;
    Irredundant irredundantStep;
    Essentials essentialsStep;
    Reduce reduceStep;
    std::int64_t spent = 0;          // the effort of the last run of the loop
    std::int64_t firstCoverUsed = 0; // of it, for the first prime and irredundant cover
    ShortStop firstShort;            // where the last run's first cover stopped short
};

} // namespace minimiser
