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

// What the steps charge to an Effort. The unit is a node of a recursion (one cover split,
// merged or complemented). Steps that do less per cube than a node charge a share of a unit,
// so that one bound holds for steps of every weight; the limits were set with these shares.
/// Cubes read per unit while scanning a list for the cubes that meet or hold another (the
/// neighbours of a cube, a cube's candidates, an output's members, the feasible raises), and
/// pairs of cubes whose meet is formed.
constexpr std::int64_t kCubesReadPerUnit = 4;
/// Tests per unit of one cube against another (containment, intersection) or against 64 off
/// cubes at once, cubes handed to a later step, and rows of a covering problem read again.
constexpr std::int64_t kTestsPerUnit = 8;
/// Pairs of cubes per unit that removeContained or a merge of complement halves compares:
/// most differ in their first word.
constexpr std::int64_t kPairsComparedPerUnit = 16;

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
