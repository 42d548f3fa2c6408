#include "minimiser/UnateRecursion.h"

#include <algorithm>
#include <cmath>

namespace minimiser {
namespace {

constexpr Word kAll = ~Word{0};

/// Literal statistics of a cover.
struct Columns {
    std::vector<int> zeros, ones; // per variable
    std::vector<Word> used;       // low bit of every variable with a literal
    int usedCount = 0;
};

Columns columns(const InputCover& f) {
    Columns c;
    int vars = f.n * kVarsPerWord;
    c.zeros.assign(vars, 0);
    c.ones.assign(vars, 0);
    c.used.assign(f.n, 0);
    for (int i = 0; i < f.size(); ++i) {
        const Word* cube = f[i];
        for (int w = 0; w < f.n; ++w) {
            Word x = cube[w];
            Word z = x & ~(x >> 1) & kLowBits;
            Word o = (x >> 1) & ~x & kLowBits;
            c.used[w] |= z | o;
            for (; z; z &= z - 1)
                ++c.zeros[w * kVarsPerWord + std::countr_zero(z) / 2];
            for (; o; o &= o - 1)
                ++c.ones[w * kVarsPerWord + std::countr_zero(o) / 2];
        }
    }
    for (Word u : c.used)
        c.usedCount += std::popcount(u);
    return c;
}

bool hasUniversal(const InputCover& f) {
    for (int i = 0; i < f.size(); ++i)
        if (isUniversal(f[i], f.n))
            return true;
    return false;
}

/// The splitting variable: most binate, else the one with most literals; -1 if none.
int splitVariable(const Columns& c, bool& binate) {
    int best = -1, bestMin = 0, bestSum = 0;
    for (int v = 0; v < static_cast<int>(c.zeros.size()); ++v) {
        int lo = std::min(c.zeros[v], c.ones[v]);
        int sum = c.zeros[v] + c.ones[v];
        if (sum == 0)
            continue;
        if (best < 0 || lo > bestMin || (lo == bestMin && sum > bestSum))
            best = v, bestMin = lo, bestSum = sum;
    }
    binate = bestMin > 0;
    return best;
}

/// The cubes of f that allow variable v to take `value` (1: the value 0, 2: the value 1),
/// with v raised.
InputCover cofactorVar(const InputCover& f, int v, int value) {
    InputCover r;
    r.n = f.n;
    r.data.reserve(f.data.size());
    int w = v / kVarsPerWord;
    Word bit = static_cast<Word>(value) << (2 * (v % kVarsPerWord));
    Word both = Word{3} << (2 * (v % kVarsPerWord));
    for (int i = 0; i < f.size(); ++i) {
        const Word* c = f[i];
        if (!(c[w] & bit))
            continue;
        std::size_t at = r.data.size();
        r.add(c);
        r.data[at + w] |= both;
    }
    return r;
}

/// Truth-table tautology when at most six variables carry literals.
bool smallTautology(const InputCover& f, const Columns& c) {
    std::vector<int> vars;
    for (int w = 0; w < f.n; ++w)
        for (Word u = c.used[w]; u; u &= u - 1)
            vars.push_back(w * kVarsPerWord + std::countr_zero(u) / 2);
    static constexpr Word kVarMask[6] = {0xAAAAAAAAAAAAAAAAULL, 0xCCCCCCCCCCCCCCCCULL,
                                         0xF0F0F0F0F0F0F0F0ULL, 0xFF00FF00FF00FF00ULL,
                                         0xFFFF0000FFFF0000ULL, 0xFFFFFFFF00000000ULL};
    int k = static_cast<int>(vars.size());
    Word full = k == 6 ? kAll : ((Word{1} << (1 << k)) - 1);
    Word acc = 0;
    for (int i = 0; i < f.size(); ++i) {
        Word m = full;
        for (int t = 0; t < k; ++t) {
            int value = getVar(f[i], vars[t]);
            if (value == 1)
                m &= ~kVarMask[t];
            else if (value == 2)
                m &= kVarMask[t];
        }
        acc |= m;
        if (acc == full)
            return true;
    }
    return false;
}

bool tautologyRec(InputCover f, Effort& effort) {
    for (;;) {
        ++effort.used;
        if (effort.exhausted())
            return false;
        if (f.size() == 0)
            return false;
        if (hasUniversal(f))
            return true;
        Columns c = columns(f);
        // A unate variable: only the cubes without its literal can make a tautology.
        std::vector<Word> unate(f.n, 0);
        bool anyUnate = false;
        for (int v = 0; v < f.n * kVarsPerWord; ++v) {
            if ((c.zeros[v] == 0) != (c.ones[v] == 0)) {
                unate[v / kVarsPerWord] |= Word{3} << (2 * (v % kVarsPerWord));
                anyUnate = true;
            }
        }
        if (anyUnate) {
            InputCover r;
            r.n = f.n;
            for (int i = 0; i < f.size(); ++i) {
                bool keep = true;
                for (int w = 0; w < f.n && keep; ++w)
                    keep = (f[i][w] & unate[w]) == unate[w];
                if (keep)
                    r.add(f[i]);
            }
            f = std::move(r);
            continue;
        }
        if (c.usedCount <= 6)
            return smallTautology(f, c);
        // Too few minterms to fill the space.
        double volume = 0;
        for (int i = 0; i < f.size(); ++i)
            volume += std::ldexp(1.0, -literalCount(f[i], f.n));
        if (volume < 1.0 - 1e-9)
            return false;
        bool binate = false;
        int v = splitVariable(c, binate);
        if (!tautologyRec(cofactorVar(f, v, 1), effort))
            return false;
        f = cofactorVar(f, v, 2);
    }
}

/// Joins the complements of the two halves split at v: a cube found in both halves, or
/// contained in a cube of the other half, loses its literal of v.
InputCover mergeHalves(const InputCover& c0, const InputCover& c1, int v, Effort& effort) {
    int n = c0.n;
    int w = v / kVarsPerWord;
    int shift = 2 * (v % kVarsPerWord);
    Word clear = ~(Word{3} << shift);
    effort.used += static_cast<std::int64_t>(c0.size()) * c1.size() / 16;
    if (effort.exhausted())
        throw EffortExceeded();
    std::vector<char> lift0(c0.size(), 0), lift1(c1.size(), 0);
    for (int i = 0; i < c0.size(); ++i)
        for (int j = 0; j < c1.size(); ++j) {
            if (!lift0[i] && contains(c1[j], c0[i], n))
                lift0[i] = 1;
            if (!lift1[j] && contains(c0[i], c1[j], n))
                lift1[j] = 1;
        }
    InputCover r;
    r.n = n;
    r.data.reserve(c0.data.size() + c1.data.size());
    for (int i = 0; i < c0.size(); ++i) {
        std::size_t at = r.data.size();
        r.add(c0[i]);
        if (!lift0[i])
            r.data[at + w] = (r.data[at + w] & clear) | (Word{1} << shift);
    }
    for (int j = 0; j < c1.size(); ++j) {
        // A lifted cube equal to a lifted one of the first half is already there.
        if (lift1[j]) {
            bool dup = false;
            for (int i = 0; i < c0.size() && !dup; ++i)
                dup = lift0[i] && equal(c0[i], c1[j], n);
            if (dup)
                continue;
        }
        std::size_t at = r.data.size();
        r.add(c1[j]);
        if (!lift1[j])
            r.data[at + w] = (r.data[at + w] & clear) | (Word{2} << shift);
    }
    return r;
}

InputCover complementRec(const InputCover& f, Effort& effort) {
    ++effort.used;
    if (effort.exhausted())
        throw EffortExceeded();
    InputCover r;
    r.n = f.n;
    if (f.size() == 0) {
        r.data.assign(f.n, kAll);
        return r;
    }
    if (hasUniversal(f))
        return r;
    if (f.size() == 1) {
        const Word* c = f[0];
        for (int w = 0; w < f.n; ++w) {
            for (Word lits = ~(c[w] & (c[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                int b = std::countr_zero(lits);
                std::size_t at = r.data.size();
                r.data.resize(at + f.n, kAll);
                // The opposite literal: 3 ^ value.
                Word value = (c[w] >> b) & 3;
                r.data[at + w] = (kAll & ~(Word{3} << b)) | ((value ^ 3) << b);
            }
        }
        return r;
    }
    Columns c = columns(f);
    bool binate = false;
    int v = splitVariable(c, binate);
    InputCover c0 = complementRec(cofactorVar(f, v, 1), effort);
    InputCover c1 = complementRec(cofactorVar(f, v, 2), effort);
    return mergeHalves(c0, c1, v, effort);
}

InputCover cofactorBy(const InputCover& f, const Word* p);

bool supercubeRec(const InputCover& f, Word* result, Effort& effort) {
    ++effort.used;
    int n = f.n;
    if (f.size() == 0 || effort.exhausted()) {
        std::fill(result, result + n, kAll);
        return true;
    }
    if (hasUniversal(f))
        return false;
    if (f.size() == 1) {
        std::fill(result, result + n, kAll);
        const Word* c = f[0];
        if (literalCount(c, n) == 1)
            for (int w = 0; w < n; ++w)
                if (c[w] != kAll) {
                    Word lit = ~(c[w] & (c[w] >> 1)) & kLowBits;
                    int b = std::countr_zero(lit);
                    Word value = (c[w] >> b) & 3;
                    result[w] = (kAll & ~(Word{3} << b)) | ((value ^ 3) << b);
                }
        return true;
    }
    // A cube of one literal x puts all of the complement inside x': continue in that half.
    {
        std::vector<Word> fixed(n, kAll);
        bool any = false;
        for (int i = 0; i < f.size(); ++i) {
            const Word* cube = f[i];
            if (literalCount(cube, n) != 1)
                continue;
            any = true;
            for (int w = 0; w < n; ++w)
                if (cube[w] != kAll) {
                    Word dcLow = cube[w] & (cube[w] >> 1) & kLowBits;
                    fixed[w] &= ~cube[w] | dcLow | (dcLow << 1);
                }
        }
        if (any) {
            for (int w = 0; w < n; ++w)
                if (emptyVars(fixed[w]))
                    return false; // x and x' both in f
            InputCover g = cofactorBy(f, fixed.data());
            if (!supercubeRec(g, result, effort))
                return false;
            for (int w = 0; w < n; ++w)
                result[w] &= fixed[w];
            return true;
        }
    }
    Columns c = columns(f);
    bool binate = false;
    int v = splitVariable(c, binate);
    if (!binate) {
        // A unate cover without the universal cube: its complement holds the point that is
        // opposite to every literal, and reaches the other value of a variable unless a cube
        // consists of that one literal.
        std::fill(result, result + n, kAll);
        for (int i = 0; i < f.size(); ++i) {
            const Word* cube = f[i];
            if (literalCount(cube, n) != 1)
                continue;
            for (int w = 0; w < n; ++w)
                if (cube[w] != kAll)
                    result[w] &= ~cube[w] | (cube[w] & (cube[w] >> 1) & kLowBits) |
                                 ((cube[w] & (cube[w] >> 1) & kLowBits) << 1);
        }
        return true;
    }
    std::vector<Word> t0(n), t1(n);
    bool a = supercubeRec(cofactorVar(f, v, 1), t0.data(), effort);
    InputCover f1 = cofactorVar(f, v, 2);
    bool b;
    if (a && isUniversal(t0.data(), n)) {
        // Nothing left to learn from the other half but whether it is empty.
        b = !tautologyRec(f1, effort);
        std::fill(t1.begin(), t1.end(), kAll);
    } else {
        b = supercubeRec(f1, t1.data(), effort);
    }
    if (!a && !b)
        return false;
    if (a)
        setVar(t0.data(), v, 1);
    if (b)
        setVar(t1.data(), v, 2);
    for (int w = 0; w < n; ++w)
        result[w] = (a ? t0[w] : 0) | (b ? t1[w] : 0);
    return true;
}

InputCover cofactorBy(const InputCover& f, const Word* p) {
    InputCover r;
    r.n = f.n;
    for (int i = 0; i < f.size(); ++i) {
        if (!inputsIntersect(f[i], p, f.n))
            continue;
        std::size_t at = r.data.size();
        r.add(f[i]);
        for (int w = 0; w < f.n; ++w)
            r.data[at + w] |= ~p[w];
    }
    return r;
}

} // namespace

InputCover cofactor(const InputCover& f, const Word* p) { return cofactorBy(f, p); }

bool tautology(const InputCover& f, Effort& effort) { return tautologyRec(f, effort); }

InputCover complement(const InputCover& f, Effort& effort) { return complementRec(f, effort); }

bool complementSupercube(const InputCover& f, Word* result, Effort& effort) {
    return supercubeRec(f, result, effort);
}

} // namespace minimiser
