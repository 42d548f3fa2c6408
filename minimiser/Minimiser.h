// Two-level minimisation of multi-output covers: the heuristic loop of expand, irredundant
// cover and reduce, with a last perturbation step, over on, don't-care and off covers.
#pragma once

#include "minimiser/Cube.h"
#include "minimiser/MinimiserParams.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace minimiser {

/// The function to cover: every point of `on` must be covered, no point of `off` may be.
/// `dc` holds points that may be covered; it must not meet `on`, and where it meets `off`
/// the off set wins.
struct Problem {
    CubeSpace space;
    Cover on, dc, off;
    bool offUnknown = false; // the off set was too large to compute: the on cover is kept
    // The don't-care set was too large to compute: `dc` holds only part of what is neither on
    // nor off, so only the off cover tells what may be covered.
    bool dcPartial = false;
    // With offUnknown only: `dc` holds on points too, so it may widen cubes but cannot tell
    // that a cube is redundant.
    bool dcMeetsOn = false;
};

struct Cost {
    int terms = 0;
    int literals = 0;
    int outputBits = 0;
    bool operator<(const Cost& o) const {
        if (terms != o.terms) {
            return terms < o.terms;
        }
        if (literals != o.literals) {
            return literals < o.literals;
        }
        return outputBits < o.outputBits;
    }
};

Cost coverCost(const CubeSpace& s, const Cover& f);

/// A minimised cover F with on <= F <= on + dc. With `stats`, records how it was found.
Cover minimise(const Problem& p, const MinimiserParams& params = {},
               MinimiserStats* stats = nullptr);

/// The complement of the union of covers, output by output, as a multi-output cover whose
/// cubes with the same input part are merged; throws EffortExceeded.
/// More than maxCubes cubes (counted per output) throw as well.
Cover complementCover(const CubeSpace& s, const Cover& a, const Cover& b, std::int64_t effortLimit,
                      std::int64_t maxCubes = INT64_MAX);

/// The cover of (input part, output) pairs, one cube per distinct input part carrying all of
/// its outputs, in the order of the input parts. Sorts parts.
Cover coverOfParts(const CubeSpace& s, std::vector<std::pair<std::vector<Word>, int>>& parts);

/// Gives every output that a cube of all '-' inputs covers to one such cube alone: no other
/// cube names it, and cubes left without outputs go. Readers of the cover may then treat
/// such a cube as the constant of its outputs.
void separateConstantOutputs(const CubeSpace& s, Cover& f);

/// Drops every cube contained in another one (and all but one of equal cubes); on covers too
/// long for pairwise tests, only the copies. Returns the work done, in cube tests.
std::int64_t removeContained(const CubeSpace& s, Cover& f);

} // namespace minimiser
