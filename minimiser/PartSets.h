// The cubes of a cover listed by the parts they hold, as bit sets over the cube indices.
#pragma once

#include "minimiser/Cube.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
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
    /// Every cube that meets cube c, in index order.
    void meeting(const Word* c, std::vector<int>& out) const;
    /// As firstMeeting, looking only at the listed blocks of `among` (in their order): the
    /// others hold no cube of it.
    int firstMeetingIn(const Word* c, const Word* among, const std::vector<int>& blockList) const;
    /// Raises the input literals of c one after another, in variable order, wherever the
    /// raised cube still meets no cube of the cover: what testing firstMeeting after every
    /// raise decides, for about two intersections per literal over the blocks still holding
    /// cubes instead of one per literal of c for every literal.
    void raiseApart(Word* c) const;

private:
    /// The sets of c's input literals into literalSets; false when c has an empty variable.
    bool collectLiterals(const Word* c) const;
    /// Cubes of the given block whose input parts meet c's (after collectLiterals).
    Word inputsMeeting(int block, Word among) const {
        for (const Word* set : literalSets) {
            if (!among)
                break;
            among &= set[block];
        }
        return among;
    }

    CubeSpace space;
    const Cover& cover;
    int blockCount = 0;
    std::vector<Word> sets;
    mutable std::vector<const Word*> literalSets; // of the cube being tested
    // Scratch of raiseApart: the sets of the later literals as lists of (block, bits), one
    // after another, and the sets of the earlier literals kept.
    mutable std::vector<std::pair<int, Word>> laterSets;
    mutable std::vector<std::size_t> laterBegin, laterEnd; // of each literal's cubes in them
    mutable std::vector<Word> earlier;
    mutable std::vector<int> earlierBlocks;
    mutable std::vector<Word> withOutputs; // the cubes sharing an output with c
};

/// Whether an entry (block, bits) of later[begin, end) meets the earlier sets where
/// meets(block, bits & earlier[block]) says so, looking only in the blocks earlierBlocks lists
/// in ascending order; the shorter of the two lists drives the search.
template <class Meets>
bool laterMeetsEarlier(const std::vector<std::pair<int, Word>>& later, std::size_t begin,
                       std::size_t end, const std::vector<Word>& earlier,
                       const std::vector<int>& earlierBlocks, Meets meets) {
    if (end - begin <= earlierBlocks.size()) {
        for (std::size_t e = begin; e < end; ++e) {
            const int block = later[e].first;
            if (meets(block, later[e].second & earlier[block])) {
                return true;
            }
        }
        return false;
    }
    auto first = later.begin() + static_cast<std::ptrdiff_t>(begin);
    auto last = later.begin() + static_cast<std::ptrdiff_t>(end);
    for (int block : earlierBlocks) {
        first = std::lower_bound(first, last, block,
                                 [](const auto& e, int x) { return e.first < x; });
        if (first == last) {
            return false;
        }
        if (first->first == block && meets(block, first->second & earlier[block])) {
            return true;
        }
    }
    return false;
}

/// Narrows the earlier sets to part(block) and drops from earlierBlocks the blocks left empty,
/// without a branch on whether a block empties: about half of them do, at random.
template <class Part>
void narrowEarlier(std::vector<Word>& earlier, std::vector<int>& earlierBlocks, Part part) {
    std::size_t kept = 0;
    for (std::size_t e = 0; e < earlierBlocks.size(); ++e) {
        const int block = earlierBlocks[e];
        const Word x = earlier[block] & part(block);
        earlier[block] = x;
        earlierBlocks[kept] = block;
        kept += x != 0;
    }
    earlierBlocks.resize(kept);
}

/// The indices of f's cubes, those of fewest input literals first, in their order on ties:
/// the order of the passes that raise cubes, whose first raises swallow most.
std::vector<int> fewestLiteralsFirst(const CubeSpace& s, const Cover& f);

/// The part sets of f where it is long enough for lookups by them to pay (kIndexedCubes
/// cubes), else none.
constexpr int kIndexedCubes = 512;
std::unique_ptr<PartSets> partSetsIfLong(const CubeSpace& s, const Cover& f);

/// Marks every cube of f but `self` that cube c contains in `covered`; returns how many it
/// newly marked. `sets` (of f, or none) finds them: a contained cube holds none of the input
/// values and outputs that c leaves out.
int markContained(const CubeSpace& s, const Cover& f, const PartSets* sets, const Word* c,
                  std::vector<char>& covered, int self = -1);

} // namespace minimiser
