// Tautology, complement and the smallest cube containing a complement, for single-output
// covers of input parts, by the unate recursive paradigm.
#pragma once

#include "minimiser/Cube.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace minimiser {

/// Counts recursion work so that no call can run away. The limits are counts, not time, so
/// that the same input always gives the same result.
struct Effort {
    std::int64_t used = 0;
    std::int64_t limit = INT64_MAX;
    bool exhausted() const { return used > limit; }
};

/// Thrown by complement when its effort runs out.
class EffortExceeded : public std::runtime_error {
public:
    EffortExceeded() : std::runtime_error("effort exceeded") {}
};

/// A list of input parts, `n` words each.
struct InputCover {
    int n = 1;
    std::vector<Word> data;
    int size() const { return static_cast<int>(data.size()) / n; }
    const Word* operator[](int i) const { return data.data() + static_cast<std::size_t>(i) * n; }
    Word* operator[](int i) { return data.data() + static_cast<std::size_t>(i) * n; }
    void add(const Word* c) { data.insert(data.end(), c, c + n); }
};

/// Whether the cubes cover every point. A run out of effort answers false (not proven).
bool tautology(const InputCover& f, Effort& effort);

/// The complement of f as a cover; throws EffortExceeded.
InputCover complement(const InputCover& f, Effort& effort);

/// Widens the cube acc (when accSet; else sets it) to contain the smallest cube holding the
/// complement of f as well; when effort runs out it widens more, never less.
/// Returns whether a complement point was met outside acc; false can also mean that the
/// complement is empty, or that all of it lies inside the old acc.
bool extendComplementSupercube(const InputCover& f, Word* acc, bool accSet, Effort& effort);

/// f cofactored by the cube p: the cubes meeting p, each with p's literals raised.
InputCover cofactor(const InputCover& f, const Word* p);

} // namespace minimiser
