// Minimisation of a function whose off set is out of reach: the cubes are raised only as far
// as they stay inside the on and don't-care set, which a tautology of the cofactor decides.
#pragma once

#include "minimiser/Minimiser.h"
#include "minimiser/UnateRecursion.h"

#include <cstdint>
#include <memory>

namespace minimiser {

/// Raises cube c (whose points all lie in `care`, per output) one literal after another, in
/// variable order, and then gives it every further output, wherever it stays inside `care`.
/// Each test is a tautology of the part of `care` that the cube meets, cofactored by it; a
/// test that runs over its effort counts as failed, so the cube stays correct.
class CareRaise {
public:
    CareRaise(const CubeSpace& s, const Cover& care, Effort& effort,
              std::int64_t tautologyEffort);
    ~CareRaise();
    CareRaise(const CareRaise&) = delete;
    CareRaise& operator=(const CareRaise&) = delete;

    void raise(Word* c);

    /// Whether every point of cube c (all its outputs) lies in `care`.
    bool inside(const Word* c);

private:
    struct Index;
    const CubeSpace& s;
    const Cover& care;
    Effort& effort;
    std::int64_t tautologyEffort;
    std::unique_ptr<Index> index;
};

/// A cover F with on <= F <= on + dc, made without the off cover: every cube raised as far as
/// it stays inside on + dc, contained cubes dropped, then an irredundant pass. Once the effort
/// is spent the cubes left are only merged where they differ in one input. Records the step
/// that stopped short, if any, in `stop`.
Cover minimiseWithoutOff(const Problem& p, const LoopParams& params, ShortStop& stop);

/// Merges cubes with the same outputs whose inputs differ in one variable only (a 0 against a
/// 1), again and again while some do, and drops cubes contained in others.
void mergeDistanceOne(const CubeSpace& s, Cover& f);

/// The points of cover f merged output by output: the cubes of every output, given that
/// output alone, merged by mergeDistanceOne, then the cubes with the same inputs joined into
/// one cube of their outputs. Cubes of several outputs merge only where all of those agree,
/// so a cover of minterms gets short only this way. Gives up (an empty cover) where the
/// outputs merged so far, a quarter of the points or more, merged at a rate that would leave
/// `giveUpAt` cubes or more in all: the rest would cost as much again for nothing.
Cover mergeByOutput(const CubeSpace& s, const Cover& f, std::int64_t giveUpAt = INT64_MAX);

} // namespace minimiser
