// The cubes of a cover listed by the parts they hold, as bit sets over the cube indices.
#pragma once

#include "minimiser/Cube.h"

#include <vector>

namespace minimiser {

/// For every input value and every output, the set of cubes of a cover that hold it: bit k
/// of a set stands for cube k, and a set is `blocks()` words long. Which cubes meet a given
/// cube is then the intersection of the sets of its literals, 64 cubes per word.
class PartSets {
public:
    PartSets(const CubeSpace& s, const Cover& f);

    int blocks() const { return blockCount; }
    /// The cubes that allow input variable v to take `value` (0 or 1).
    const Word* inputSet(int v, int value) const {
        return sets.data() + static_cast<std::size_t>(2 * v + value) * blockCount;
    }
    /// The cubes that have output j.
    const Word* outputSet(int j) const {
        return sets.data() + static_cast<std::size_t>(2 * space.inputs + j) * blockCount;
    }
    /// The first cube of the set `among` that meets cube c (a common input point and a
    /// common output), or -1.
    int firstMeeting(const Word* c, const Word* among) const;

private:
    CubeSpace space;
    const Cover& cover;
    int blockCount = 0;
    std::vector<Word> sets;
    mutable std::vector<const Word*> literalSets; // of the cube being tested
};

} // namespace minimiser
