#include "minimiser/UnateRecursion.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace minimiser {
namespace {

constexpr Word kAll = ~Word{0};

/// Literal statistics of a cover.
struct Columns {
    std::vector<int> zeros, ones; // per variable
    std::vector<Word> used;       // low bit of every variable with a literal
    int usedCount = 0;
};

/// Counts all 64 bit positions of a word at once: bit k of plane[p] is bit p of the count at
/// position k, so adding a word is a ripple of carries instead of one increment per literal.
Columns columns(const InputCover& f) {
    Columns c;
    int vars = f.n * kVarsPerWord;
    c.zeros.assign(vars, 0);
    c.ones.assign(vars, 0);
    c.used.assign(f.n, 0);
    const Word* data = f.data.data();
    // Reading the counts out of the planes costs about as much as 16 cubes' literals, so small
    // covers count literal by literal.
    if (f.size() <= 16) {
        for (std::size_t at = 0; at < f.data.size(); at += f.n) {
            for (int w = 0; w < f.n; ++w) {
                Word x = data[at + w];
                Word z = x & ~(x >> 1) & kLowBits;
                Word o = (x >> 1) & ~x & kLowBits;
                c.used[w] |= z | o;
                for (; z; z &= z - 1)
                    ++c.zeros[w * kVarsPerWord + std::countr_zero(z) / 2];
                for (; o; o &= o - 1)
                    ++c.ones[w * kVarsPerWord + std::countr_zero(o) / 2];
            }
        }
    } else {
        const int planes = std::bit_width(static_cast<unsigned>(f.size()));
        for (int w = 0; w < f.n; ++w) {
            Word plane[33] = {};
            Word used = 0;
            for (std::size_t at = w; at < f.data.size(); at += f.n) {
                Word x = data[at];
                Word z = x & ~(x >> 1) & kLowBits;
                Word o = (x >> 1) & ~x & kLowBits;
                used |= z | o;
                for (Word add = z | (o << 1), *p = plane; add; ++p) {
                    Word carry = *p & add;
                    *p ^= add;
                    add = carry;
                }
            }
            c.used[w] = used;
            for (int p = 0; p < planes; ++p) {
                for (Word m = plane[p]; m; m &= m - 1) {
                    int b = std::countr_zero(m);
                    (b & 1 ? c.ones : c.zeros)[w * kVarsPerWord + b / 2] += 1 << p;
                }
            }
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
    // Written in place into a buffer of f's size, then cut: no growth checks per cube.
    r.data.resize(f.data.size());
    int w = v / kVarsPerWord;
    Word bit = static_cast<Word>(value) << (2 * (v % kVarsPerWord));
    Word both = Word{3} << (2 * (v % kVarsPerWord));
    Word* out = r.data.data();
    for (int i = 0; i < f.size(); ++i) {
        const Word* c = f[i];
        if (!(c[w] & bit))
            continue;
        std::copy(c, c + f.n, out);
        out[w] |= both;
        out += f.n;
    }
    r.data.resize(static_cast<std::size_t>(out - r.data.data()));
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
        effort.used += 1 + f.size();
        if (effort.exhausted())
            return false;
        if (f.size() == 0)
            return false;
        if (hasUniversal(f))
            return true;
        // Which variables carry 0 and 1 literals is enough for the unate step; the counts
        // are needed only to split.
        Columns c;
        c.used.assign(f.n, 0);
        std::vector<Word> unate(f.n, 0);
        bool anyUnate = false;
        for (int w = 0; w < f.n; ++w) {
            Word zeros = 0, ones = 0;
            for (int i = 0; i < f.size(); ++i) {
                Word x = f[i][w];
                zeros |= x & ~(x >> 1) & kLowBits;
                ones |= (x >> 1) & ~x & kLowBits;
            }
            c.used[w] = zeros | ones;
            c.usedCount += std::popcount(c.used[w]);
            Word one = zeros ^ ones;
            unate[w] = one | (one << 1);
            anyUnate = anyUnate || one != 0;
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
        c = columns(f);
        bool binate = false;
        int v = splitVariable(c, binate);
        if (!tautologyRec(cofactorVar(f, v, 1), effort))
            return false;
        f = cofactorVar(f, v, 2);
    }
}

/// Joins the complements of the two halves split at v: a cube found in both halves, or
/// contained in a cube of the other half, loses its literal of v. For large halves only
/// equal cubes are joined, which keeps the work near linear; the result stays a cover of
/// the complement, only a larger one.
InputCover mergeHalves(const InputCover& c0, const InputCover& c1, int v, Effort& effort) {
    constexpr std::int64_t kFullMergePairs = std::int64_t{1} << 22;
    int n = c0.n;
    int w = v / kVarsPerWord;
    int shift = 2 * (v % kVarsPerWord);
    Word clear = ~(Word{3} << shift);
    std::int64_t pairs = static_cast<std::int64_t>(c0.size()) * c1.size();
    bool full = pairs <= kFullMergePairs;
    effort.used += full ? pairs / 16 : 4 * static_cast<std::int64_t>(c0.size() + c1.size());
    if (effort.exhausted())
        throw EffortExceeded();
    auto less = [n](const Word* a, const Word* b) {
        return std::lexicographical_compare(a, a + n, b, b + n);
    };
    auto sortedIndex = [&](const InputCover& c) {
        std::vector<int> index(c.size());
        std::iota(index.begin(), index.end(), 0);
        std::sort(index.begin(), index.end(), [&](int x, int y) { return less(c[x], c[y]); });
        return index;
    };
    auto findEqual = [&](const InputCover& c, const std::vector<int>& index, const Word* key) {
        auto it = std::lower_bound(index.begin(), index.end(), key,
                                   [&](int x, const Word* k) { return less(c[x], k); });
        return it != index.end() && equal(c[*it], key, n) ? *it : -1;
    };
    std::vector<char> lift0(c0.size(), 0), lift1(c1.size(), 0);
    std::vector<int> index0 = sortedIndex(c0);
    if (full) {
        for (int i = 0; i < c0.size(); ++i)
            for (int j = 0; j < c1.size(); ++j) {
                if (!lift0[i] && contains(c1[j], c0[i], n))
                    lift0[i] = 1;
                if (!lift1[j] && contains(c0[i], c1[j], n))
                    lift1[j] = 1;
            }
    } else {
        for (int j = 0; j < c1.size(); ++j) {
            int i = findEqual(c0, index0, c1[j]);
            if (i >= 0)
                lift0[i] = lift1[j] = 1;
        }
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
            int i = findEqual(c0, index0, c1[j]);
            if (i >= 0 && lift0[i])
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
    effort.used += 1 + f.size();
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

/// Collects the smallest cube containing the complement by walking the Shannon tree and
/// skipping every branch whose region already lies inside the cube found so far.
class SupercubeSearch {
public:
    SupercubeSearch(int n, Word* acc, bool accSet, Effort& effort)
        : accSet(accSet), n(n), acc(acc), effort(effort) {}

    void run(const InputCover& f) {
        std::vector<Word> region(n, kAll);
        visit(f, region);
    }

    bool accSet = false; // acc holds a cube
    bool found = false;  // a point of the complement was seen outside the skipped branches

private:
    void add(const std::vector<Word>& region) {
        found = true;
        for (int w = 0; w < n; ++w)
            acc[w] = accSet ? (acc[w] | region[w]) : region[w];
        accSet = true;
    }

    void visit(InputCover f, std::vector<Word> region) {
        for (;;) {
            effort.used += 1 + f.size();
            if (effort.exhausted()) {
                add(region); // as if the whole branch were complement: larger, never wrong
                return;
            }
            if (accSet && contains(acc, region.data(), n))
                return;
            if (f.size() == 0) {
                add(region);
                return;
            }
            if (hasUniversal(f))
                return;
            // A cube of one literal x puts this branch's complement inside x'.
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
                for (int w = 0; w < n; ++w) {
                    if (emptyVars(fixed[w]))
                        return; // x and x' both present: no complement here
                    region[w] &= fixed[w];
                }
                f = cofactorBy(f, fixed.data());
                continue;
            }
            // One cube of several literals, or a unate cover without single literals: the
            // complement's smallest cube is the whole branch.
            if (f.size() == 1) {
                add(region);
                return;
            }
            Columns c = columns(f);
            bool binate = false;
            int v = splitVariable(c, binate);
            if (!binate) {
                add(region);
                return;
            }
            std::vector<Word> r0 = region;
            setVar(r0.data(), v, getVar(region.data(), v) & 1);
            visit(cofactorVar(f, v, 1), std::move(r0));
            setVar(region.data(), v, getVar(region.data(), v) & 2);
            f = cofactorVar(f, v, 2);
        }
    }

    int n;
    Word* acc;
    Effort& effort;
};

InputCover cofactorBy(const InputCover& f, const Word* p) {
    InputCover r;
    r.n = f.n;
    r.data.resize(f.data.size());
    Word* out = r.data.data();
    for (int i = 0; i < f.size(); ++i) {
        if (!inputsIntersect(f[i], p, f.n))
            continue;
        for (int w = 0; w < f.n; ++w)
            out[w] = f[i][w] | ~p[w];
        out += f.n;
    }
    r.data.resize(static_cast<std::size_t>(out - r.data.data()));
    return r;
}

} // namespace

InputCover cofactor(const InputCover& f, const Word* p) {
    return cofactorBy(f, p);
}

bool tautology(const InputCover& f, Effort& effort) {
    return tautologyRec(f, effort);
}

InputCover complement(const InputCover& f, Effort& effort) {
    return complementRec(f, effort);
}

bool extendComplementSupercube(const InputCover& f, Word* acc, bool accSet, Effort& effort) {
    SupercubeSearch search(f.n, acc, accSet, effort);
    search.run(f);
    return search.found;
}

} // namespace minimiser
