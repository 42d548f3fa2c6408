#include "minimiser/PartSets.h"

namespace minimiser {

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

} // namespace minimiser
