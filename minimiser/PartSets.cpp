/*
 * Indexes a cover by bit sets over its cube numbers, one set per value bit of each input and one
 * per output, so that the cubes meeting or lying inside a given cube come from ANDs and ORs over
 * words of 64 cubes instead of cube-by-cube tests. A PartSets is built once over a cover and then
 * queried. The queries collect a cube's literals into shared buffers, and raiseApart also keeps
 * its lookahead sets there. partSetsIfLong builds the index only for long covers, and
 * markContained scans the cover directly when it has none.
 */
#include "minimiser/PartSets.h"

#include <algorithm>
#include <numeric>

namespace minimiser {

// Rows of blockCount words each: row 2v holds the cubes whose variable v has its low value bit
// set, row 2v+1 those with its high bit, and row 2*inputs+j those with output j. Cube k is bit
// k%64 of word k/64, so 130 cubes take 3 words and cube 129 is bit 1 of the third.
PartSets::PartSets(const CubeSpace& s, const Cover& f)
    : space(s), cover(f), blockCount((f.size() + 63) / 64) {
    sets.assign(static_cast<std::size_t>(2 * s.inputs + s.outputs) * blockCount, 0);
    for (int k = 0; k < f.size(); ++k) {
        const Word* c = f[k];
        const Word bit = Word{1} << (k % 64);
        const std::size_t block = static_cast<std::size_t>(k / 64);
        for (int v = 0; v < s.inputs; ++v) {
            int value = getVar(c, v);
            if (value & 1)
                sets[static_cast<std::size_t>(2 * v) * blockCount + block] |= bit;
            if (value & 2)
                sets[static_cast<std::size_t>(2 * v + 1) * blockCount + block] |= bit;
        }
        for (int j = 0; j < s.outputs; ++j)
            if (testOutput(c + s.inWords, j))
                sets[static_cast<std::size_t>(2 * s.inputs + j) * blockCount + block] |= bit;
    }
}

// Takes for each literal of c the row of cubes sharing its value bit, so the AND of those rows is
// the set of cubes whose inputs meet c. Returns false when c has an empty variable, since such a
// cube meets nothing.
bool PartSets::collectLiterals(const Word* c) const {
    literalSets.clear();
    for (int w = 0; w < space.inWords; ++w) {
        if (emptyVars(c[w]))
            return false;
        for (Word lits = ~(c[w] & (c[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
            int b = std::countr_zero(lits);
            int v = w * kVarsPerWord + b / 2;
            literalSets.push_back(inputSet(v, ((c[w] >> b) & 3) == 1 ? 0 : 1));
        }
    }
    return true;
}

// Returns the lowest cube number, within the blocks of among, that inputsMeeting yields for the
// collected literals and that also shares an output with c. Returns -1 when there is none or when
// c has an empty variable.
int PartSets::firstMeeting(const Word* c, const Word* among) const {
    if (!collectLiterals(c))
        return -1;
    const Word* outputs = c + space.inWords;
    for (int block = 0; block < blockCount; ++block)
        for (Word x = inputsMeeting(block, among[block]); x; x &= x - 1) {
            int k = block * 64 + std::countr_zero(x);
            if (outputsMeet(cover[k] + space.inWords, outputs, space.outWords))
                return k;
        }
    return -1;
}

void PartSets::meeting(const Word* c, std::vector<int>& out) const {
    out.clear();
    if (!collectLiterals(c))
        return;
    const Word* outputs = c + space.inWords;
    for (int block = 0; block < blockCount; ++block) {
        // Bits past the cover's end are masked off in the last block; for example, 70 cubes leave
        // 6 live bits in block 1.
        Word all = block + 1 < blockCount || cover.size() % 64 == 0
                       ? ~Word{0}
                       : (Word{1} << (cover.size() % 64)) - 1;
        for (Word x = inputsMeeting(block, all); x; x &= x - 1) {
            int k = block * 64 + std::countr_zero(x);
            if (outputsMeet(cover[k] + space.inWords, outputs, space.outWords))
                out.push_back(k);
        }
    }
}

// Works like firstMeeting, but reads only the listed blocks and in the list's order, so the cube
// found need not be the lowest number.
int PartSets::firstMeetingIn(const Word* c, const Word* among,
                             const std::vector<int>& blockList) const {
    if (!collectLiterals(c))
        return -1;
    const Word* outputs = c + space.inWords;
    for (int block : blockList)
        for (Word x = inputsMeeting(block, among[block]); x; x &= x - 1) {
            int k = block * 64 + std::countr_zero(x);
            if (outputsMeet(cover[k] + space.inWords, outputs, space.outWords))
                return k;
        }
    return -1;
}

// Raises the literals of c to '-' one at a time in variable order. A literal is kept wherever
// dropping it would let c meet a cube that shares an output with it, and each kept literal then
// constrains the later decisions.
void PartSets::raiseApart(Word* c) const {
    if (!collectLiterals(c)) {
        // A cube with an empty variable: the literal-by-literal test decides.
        std::vector<Word> all(blockCount, ~Word{0});
        if (cover.size() % 64 != 0)
            all.back() = (Word{1} << (cover.size() % 64)) - 1;
        for (int v = 0; v < space.inputs; ++v) {
            int value = getVar(c, v);
            if (value == 3)
                continue;
            // Each variable is raised in turn and put back if c then meets a cube.
            setVar(c, v, 3);
            if (firstMeeting(c, all.data()) >= 0)
                setVar(c, v, value);
        }
        return;
    }
    // This is a copy, because every collectLiterals call overwrites literalSets.
    const std::vector<const Word*> lits = literalSets; // in variable order
    const int count = static_cast<int>(lits.size());
    if (count == 0 || blockCount == 0)
        return;
    // Only the cubes sharing an output with c can meet it: the others leave the sets here,
    // which thins them out before any literal and spares reading the cubes themselves.
    const Word* outputs = c + space.inWords;
    withOutputs.assign(blockCount, 0);
    for (int w = 0; w < space.outWords; ++w) {
        for (Word m = outputs[w]; m; m &= m - 1) {
            const Word* set = outputSet(w * 64 + std::countr_zero(m));
            for (int block = 0; block < blockCount; ++block)
                withOutputs[block] |= set[block];
        }
    }
    auto allOf = [&](int block) { return withOutputs[block]; };
    // laterSets[begin[k]] to laterSets[end[k]]: the cubes holding every literal after literal
    // k. The buffer only grows, and is written without a branch on whether a block empties.
    std::size_t used = 0;
    auto room = [&](std::size_t n) {
        if (laterSets.size() < used + n)
            laterSets.resize(std::max(used + n, 2 * laterSets.size()));
    };
    room(blockCount);
    for (int block = 0; block < blockCount; ++block) {
        const Word x = allOf(block);
        laterSets[used] = {block, x};
        // An entry is always written but kept only when its word is nonzero, so the next write
        // lands over an empty one.
        used += x != 0;
    }
    std::vector<std::size_t>& begin = laterBegin;
    std::vector<std::size_t>& end = laterEnd;
    begin.resize(count);
    end.resize(count);
    begin[count - 1] = 0;
    end[count - 1] = used;
    // With three literals, the entries for literal 2 are the cubes sharing an output, those for
    // literal 1 also hold literal 2, and those for literal 0 hold literals 1 and 2.
    for (int k = count - 2; k >= 0; --k) {
        const Word* set = lits[k + 1];
        room(end[k + 1] - begin[k + 1]);
        begin[k] = used;
        for (std::size_t e = begin[k + 1]; e < end[k + 1]; ++e) {
            const auto [block, bits] = laterSets[e];
            const Word x = bits & set[block];
            laterSets[used] = {block, x};
            used += x != 0;
        }
        end[k] = used;
    }
    // Starts as the cubes sharing an output and is narrowed by each kept literal, so it always
    // holds the cubes that meet every literal kept so far.
    earlier.resize(blockCount);
    earlierBlocks.clear();
    for (int block = 0; block < blockCount; ++block) {
        earlier[block] = allOf(block);
        if (earlier[block])
            earlierBlocks.push_back(block);
    }
    auto meetsIn = [](int, Word x) { return x != 0; };
    int at = 0; // literal index
    for (int w = 0; w < space.inWords; ++w) {
        for (Word litBits = ~(c[w] & (c[w] >> 1)) & kLowBits; litBits; litBits &= litBits - 1) {
            const int b = std::countr_zero(litBits);
            const int k = at++;
            // If laterMeetsEarlier finds no cube among both the later entries for k and the
            // earlier sets, c without literal k still meets nothing, so the literal becomes '-'
            // (bits 11).
            const bool meet = laterMeetsEarlier(laterSets, begin[k], end[k], earlier,
                                                earlierBlocks, meetsIn);
            if (!meet) {
                c[w] |= Word{3} << b;
                continue;
            }
            const Word* set = lits[k];
            narrowEarlier(earlier, earlierBlocks, [set](int block) { return set[block]; });
        }
    }
}

// Returns cube numbers by ascending count of input literals; the stable sort keeps cover order
// among equal counts.
std::vector<int> fewestLiteralsFirst(const CubeSpace& s, const Cover& f) {
    std::vector<int> order(f.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> lits(f.size());
    for (int i = 0; i < f.size(); ++i) {
        lits[i] = literalCount(f[i], s.inWords);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lits[a] < lits[b]; });
    return order;
}

// Returns null below kIndexedCubes cubes, where callers scan the cover directly.
std::unique_ptr<PartSets> partSetsIfLong(const CubeSpace& s, const Cover& f) {
    if (f.size() < kIndexedCubes) {
        return nullptr;
    }
    return std::make_unique<PartSets>(s, f);
}

// Marks each cube of f that lies inside c, except self and cubes already marked, and returns how
// many it newly marked. covered needs one entry per cube of f.
int markContained(const CubeSpace& s, const Cover& f, const PartSets* sets, const Word* c,
                  std::vector<char>& covered, int self) {
    int count = 0;
    auto mark = [&](int k) {
        if (k != self && !covered[k]) {
            covered[k] = 1;
            ++count;
        }
    };
    if (!sets) {
        for (int k = 0; k < f.size(); ++k) {
            if (contains(c, f[k], s.words)) {
                mark(k);
            }
        }
        return count;
    }
    const int blocks = sets->blocks();
    std::vector<Word> outside(blocks, 0);
    // A cube lies outside c when it has a value bit that c lacks in some variable, or an output
    // that c lacks. For example, with variable v of c at value 1, every cube whose v has the high
    // bit (value 2 or '-') goes outside.
    for (int v = 0; v < s.inputs; ++v) {
        const int value = getVar(c, v);
        for (int x = 0; x < 2; ++x) {
            if (!((value >> x) & 1)) {
                const Word* h = sets->inputSet(v, x);
                for (int k = 0; k < blocks; ++k) {
                    outside[k] |= h[k];
                }
            }
        }
    }
    for (int j = 0; j < s.outputs; ++j) {
        if (!testOutput(c + s.inWords, j)) {
            const Word* h = sets->outputSet(j);
            for (int k = 0; k < blocks; ++k) {
                outside[k] |= h[k];
            }
        }
    }
    // The cubes left over, masked to the cover's length, are the ones contained in c.
    for (int k = 0; k < blocks; ++k) {
        Word all = k + 1 < blocks || f.size() % 64 == 0 ? ~Word{0}
                                                        : (Word{1} << (f.size() % 64)) - 1;
        for (Word m = all & ~outside[k]; m; m &= m - 1) {
            mark(k * 64 + std::countr_zero(m));
        }
    }
    return count;
}

} // namespace minimiser
