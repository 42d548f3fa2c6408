#include "minimiser/UnateRecursion.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace minimiser {
namespace {

constexpr Word kAll = ~Word{0};

// The recursions below are templates over the cube width in words, N, with 0 for a width
// known only at run time: covers of one or two words, the usual case, then get loops of
// fixed length. `width<N>(n)` is the width to use.
template <int N> constexpr int width(int n) {
    return N > 0 ? N : n;
}

/// Calls f.template operator()<N>() with the N for cubes of n words.
template <class F> decltype(auto) byWidth(int n, F&& f) {
    switch (n) {
    case 1:
        return f.template operator()<1>();
    case 2:
        return f.template operator()<2>();
    default:
        return f.template operator()<0>();
    }
}

/// Covers of the recursions live on one stack: each level writes its cofactors above its
/// own cover and gives the space back when it returns, so the recursions allocate only
/// when the stack grows past its largest size so far. Covers are addressed by offset, since
/// growing the stack moves them.
class CoverStack {
public:
    Word* at(std::size_t offset) { return words.data() + offset; }
    std::size_t push(std::size_t count) {
        std::size_t offset = top;
        top += count;
        if (words.size() < top) {
            words.resize(std::max(top, 2 * words.size()));
        }
        return offset;
    }
    std::size_t top = 0;

private:
    std::vector<Word> words;
};

thread_local CoverStack stack;

/// Gives back, on every way out of a level, what the level pushed.
struct StackMark {
    std::size_t saved = stack.top;
    ~StackMark() { stack.top = saved; }
};

/// Puts a copy of f on the stack and returns its offset.
std::size_t pushCopy(const InputCover& f) {
    std::size_t at = stack.push(f.data.size());
    std::copy(f.data.begin(), f.data.end(), stack.at(at));
    return at;
}

/// Literal statistics of a cover.
struct Columns {
    std::vector<int> count; // per variable v: cubes with the literal 0 at 2v, with 1 at 2v + 1
    std::vector<Word> used; // low bit of every variable with a literal
    int usedCount = 0;
};

thread_local Columns splitColumns;

/// Bit 2v of the result: v is 0 in x; bit 2v + 1: v is 1 in x.
inline Word literalBits(Word x) {
    Word dc = x & (x >> 1) & kLowBits;
    return x ^ (dc | (dc << 1));
}

/// Counts all 64 bit positions of a word at once in nibble lanes (four interleaved sets of
/// sixteen), which go to byte lanes every 15 cubes and to the counts every 255: no branch
/// and no increment per literal.
template <int N> void columns(const Word* f, int size, int n, Columns& c) {
    n = width<N>(n);
    c.count.assign(static_cast<std::size_t>(n) * 2 * kVarsPerWord, 0);
    c.used.assign(n, 0);
    c.usedCount = 0;
    constexpr Word kNibble = 0x1111111111111111ULL;
    constexpr Word kByte = 0x0F0F0F0F0F0F0F0FULL;
    for (int w = 0; w < n; ++w) {
        int* count = c.count.data() + static_cast<std::size_t>(w) * 64;
        Word nibbles[4] = {}, bytes[8] = {};
        int inNibbles = 0, inBytes = 0;
        Word any = 0;
        auto toCounts = [&]() {
            for (int i = 0; i < 8; ++i) {
                // bytes[2k] holds bit positions 8m + k, bytes[2k + 1] positions 8m + 4 + k.
                int first = (i & 1) * 4 + i / 2;
                for (int m = 0; m < 8; ++m) {
                    count[8 * m + first] += static_cast<int>((bytes[i] >> (8 * m)) & 0xFF);
                }
                bytes[i] = 0;
            }
            inBytes = 0;
        };
        auto toBytes = [&]() {
            for (int k = 0; k < 4; ++k) {
                bytes[2 * k] += nibbles[k] & kByte;
                bytes[2 * k + 1] += (nibbles[k] >> 4) & kByte;
                nibbles[k] = 0;
            }
            inNibbles = 0;
            if (++inBytes == 17) {
                toCounts();
            }
        };
        const Word* x = f + w;
        for (int i = 0; i < size; ++i, x += n) {
            Word add = literalBits(*x);
            any |= add;
            nibbles[0] += add & kNibble;
            nibbles[1] += (add >> 1) & kNibble;
            nibbles[2] += (add >> 2) & kNibble;
            nibbles[3] += (add >> 3) & kNibble;
            if (++inNibbles == 15) {
                toBytes();
            }
        }
        if (inNibbles) {
            toBytes();
        }
        if (inBytes) {
            toCounts();
        }
        c.used[w] = (any | (any >> 1)) & kLowBits;
        c.usedCount += std::popcount(c.used[w]);
    }
}

template <int N> bool hasUniversal(const Word* f, int size, int n) {
    n = width<N>(n);
    for (int i = 0; i < size; ++i) {
        if (isUniversal(f + static_cast<std::size_t>(i) * n, n)) {
            return true;
        }
    }
    return false;
}

/// The splitting variable: most binate, else the one with most literals; -1 if none.
int splitVariable(const Columns& c, bool& binate) {
    int best = -1, bestMin = 0, bestSum = 0;
    for (int w = 0; w < static_cast<int>(c.used.size()); ++w) {
        for (Word u = c.used[w]; u; u &= u - 1) {
            int v = w * kVarsPerWord + std::countr_zero(u) / 2;
            int zeros = c.count[2 * v], ones = c.count[2 * v + 1];
            int lo = std::min(zeros, ones);
            int sum = zeros + ones;
            if (best < 0 || lo > bestMin || (lo == bestMin && sum > bestSum)) {
                best = v;
                bestMin = lo;
                bestSum = sum;
            }
        }
    }
    binate = bestMin > 0;
    return best;
}

/// Cubes are a word or two long, far too short for a call of memmove per cube.
template <int N> inline void copyCube(const Word* from, int n, Word* to) {
    n = width<N>(n);
    for (int w = 0; w < n; ++w) {
        to[w] = from[w];
    }
}

/// Writes the cubes of f that allow variable v to take `value` (1: the value 0, 2: the
/// value 1), with v raised, to out (which may be f itself); returns their number.
template <int N> int cofactorVar(const Word* f, int size, int n, int v, int value, Word* out) {
    n = width<N>(n);
    int w = v / kVarsPerWord;
    Word bit = static_cast<Word>(value) << (2 * (v % kVarsPerWord));
    Word both = Word{3} << (2 * (v % kVarsPerWord));
    // Every cube is written and the output moves on only past the kept ones: whether a cube
    // is kept follows no pattern a branch could predict.
    int kept = 0;
    for (int i = 0; i < size; ++i, f += n) {
        const int keep = (f[w] & bit) != 0;
        const Word word = f[w] | both;
        copyCube<N>(f, n, out);
        out[w] = word;
        out += keep * n;
        kept += keep;
    }
    return kept;
}

/// Truth-table tautology when at most six variables carry literals.
bool smallTautology(const Word* f, int size, int n, const Word* used) {
    int vars[6];
    int k = 0;
    for (int w = 0; w < n; ++w) {
        for (Word u = used[w]; u; u &= u - 1) {
            vars[k++] = w * kVarsPerWord + std::countr_zero(u) / 2;
        }
    }
    static constexpr Word kVarMask[6] = {0xAAAAAAAAAAAAAAAAULL, 0xCCCCCCCCCCCCCCCCULL,
                                         0xF0F0F0F0F0F0F0F0ULL, 0xFF00FF00FF00FF00ULL,
                                         0xFFFF0000FFFF0000ULL, 0xFFFFFFFF00000000ULL};
    Word full = k == 6 ? kAll : ((Word{1} << (1 << k)) - 1);
    Word acc = 0;
    for (int i = 0; i < size; ++i, f += n) {
        Word m = full;
        for (int t = 0; t < k; ++t) {
            int value = getVar(f, vars[t]);
            if (value == 1) {
                m &= ~kVarMask[t];
            } else if (value == 2) {
                m &= kVarMask[t];
            }
        }
        acc |= m;
        if (acc == full) {
            return true;
        }
    }
    return false;
}

/// 2^-k, exactly as ldexp gives it, for the volume test.
double inverseTwoPower(int k) {
    static const std::vector<double> table = [] {
        std::vector<double> t(64 * kVarsPerWord + 1);
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = std::ldexp(1.0, -static_cast<int>(i));
        }
        return t;
    }();
    return k < static_cast<int>(table.size()) ? table[k] : std::ldexp(1.0, -k);
}

/// The sum over the cubes of 2^-literals, as a double summed in cube order. When no cube
/// has more than `maxLiterals` literals and every partial sum is a multiple of
/// 2^-maxLiterals below 2^53 of them, each double addition is exact, so the sum is taken in
/// integers: the same value, without a floating-point add per cube.
template <int N> double volume(const Word* f, int size, int n, int maxLiterals) {
    n = width<N>(n);
    if (maxLiterals + std::bit_width(static_cast<unsigned>(size)) <= 53) {
        std::uint64_t units = 0;
        for (int i = 0; i < size; ++i, f += n) {
            units += std::uint64_t{1} << (maxLiterals - literalCount(f, n));
        }
        return std::ldexp(static_cast<double>(units), -maxLiterals);
    }
    double sum = 0;
    for (int i = 0; i < size; ++i, f += n) {
        sum += inverseTwoPower(literalCount(f, n));
    }
    return sum;
}

/// Tautology of the cover of `size` cubes at `at` on the stack, which this level may
/// overwrite.
template <int N> bool tautologyRec(std::size_t at, int size, int n, Effort& effort) {
    n = width<N>(n);
    StackMark mark;
    // Per word: the unate variables' bits, and the variables with a literal.
    Word local[2 * 8];
    std::vector<Word> wide;
    Word* unateMask = n <= 8 ? local : (wide.resize(2 * n), wide.data());
    Word* used = unateMask + n;
    for (;;) {
        effort.used += 1 + size;
        if (effort.exhausted()) {
            return false;
        }
        if (size == 0) {
            return false;
        }
        Word* f = stack.at(at);
        if (hasUniversal<N>(f, size, n)) {
            return true;
        }
        // Which variables carry 0 and 1 literals is enough for the unate step; the counts
        // are needed only to split.
        bool anyUnate = false;
        int usedCount = 0;
        for (int w = 0; w < n; ++w) {
            Word zeros = 0, ones = 0;
            const Word* x = f + w;
            for (int i = 0; i < size; ++i, x += n) {
                zeros |= *x & ~(*x >> 1) & kLowBits;
                ones |= (*x >> 1) & ~*x & kLowBits;
            }
            used[w] = zeros | ones;
            usedCount += std::popcount(zeros | ones);
            Word one = zeros ^ ones;
            unateMask[w] = one | (one << 1);
            anyUnate = anyUnate || one != 0;
        }
        if (anyUnate) {
            Word* out = f;
            int kept = 0;
            for (int i = 0; i < size; ++i) {
                const Word* c = f + static_cast<std::size_t>(i) * n;
                bool keep = true;
                for (int w = 0; w < n && keep; ++w) {
                    keep = (c[w] & unateMask[w]) == unateMask[w];
                }
                if (keep) {
                    if (out != c) {
                        copyCube<N>(c, n, out);
                    }
                    out += n;
                    ++kept;
                }
            }
            size = kept;
            continue;
        }
        if (usedCount <= 6) {
            return smallTautology(f, size, n, used);
        }
        // Too few minterms to fill the space.
        if (volume<N>(f, size, n, usedCount) < 1.0 - 1e-9) {
            return false;
        }
        columns<N>(f, size, n, splitColumns);
        bool binate = false;
        int v = splitVariable(splitColumns, binate);
        std::size_t child = stack.push(static_cast<std::size_t>(size) * n);
        int childSize = cofactorVar<N>(stack.at(at), size, n, v, 1, stack.at(child));
        if (!tautologyRec<N>(child, childSize, n, effort)) {
            return false;
        }
        stack.top = child;
        size = cofactorVar<N>(stack.at(at), size, n, v, 2, stack.at(at));
    }
}

/// Sets mark[i] when a cube of `outer` contains cube i of `inner`. The cubes of `outer`
/// holding each value of each variable are kept as bit sets, so one cube of `inner` is
/// tested against 64 of `outer` with a few word ANDs.
void markContained(const InputCover& inner, const InputCover& outer, std::vector<char>& mark) {
    const int n = inner.n;
    const int blocks = (outer.size() + 63) / 64;
    // Only variables with a literal in `outer` constrain; three sets each: the cubes that
    // allow 0, that allow 1, that allow both.
    std::vector<int> vars;
    for (int w = 0; w < n; ++w) {
        Word lits = 0;
        for (int j = 0; j < outer.size(); ++j) {
            lits |= ~(outer[j][w] & (outer[j][w] >> 1)) & kLowBits;
        }
        for (; lits; lits &= lits - 1) {
            vars.push_back(w * kVarsPerWord + std::countr_zero(lits) / 2);
        }
    }
    const std::size_t stride = static_cast<std::size_t>(blocks);
    std::vector<Word> sets(vars.size() * 3 * stride, 0);
    for (int j = 0; j < outer.size(); ++j) {
        const Word bit = Word{1} << (j % 64);
        for (std::size_t t = 0; t < vars.size(); ++t) {
            int value = getVar(outer[j], vars[t]);
            if (value) {
                sets[(3 * t + value - 1) * stride + j / 64] |= bit;
            }
            if (value == 3) {
                sets[(3 * t) * stride + j / 64] |= bit;
                sets[(3 * t + 1) * stride + j / 64] |= bit;
            }
        }
    }
    std::vector<const Word*> need;
    for (int i = 0; i < inner.size(); ++i) {
        need.clear();
        for (std::size_t t = 0; t < vars.size(); ++t) {
            int value = getVar(inner[i], vars[t]);
            if (value) { // an empty variable lies in every cube
                need.push_back(sets.data() + (3 * t + value - 1) * stride);
            }
        }
        for (int b = 0; b < blocks && !mark[i]; ++b) {
            Word x = b + 1 < blocks || outer.size() % 64 == 0
                         ? ~Word{0}
                         : (Word{1} << (outer.size() % 64)) - 1;
            for (std::size_t t = 0; t < need.size() && x; ++t) {
                x &= need[t][b];
            }
            if (x) {
                mark[i] = 1;
            }
        }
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
    effort.used +=
        full ? pairs / kPairsComparedPerUnit : 4 * static_cast<std::int64_t>(c0.size() + c1.size());
    if (effort.exhausted()) {
        throw EffortExceeded();
    }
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
    if (full && pairs > 4096) {
        markContained(c0, c1, lift0);
        markContained(c1, c0, lift1);
    } else if (full) {
        for (int i = 0; i < c0.size(); ++i) {
            for (int j = 0; j < c1.size(); ++j) {
                if (!lift0[i] && contains(c1[j], c0[i], n)) {
                    lift0[i] = 1;
                }
                if (!lift1[j] && contains(c0[i], c1[j], n)) {
                    lift1[j] = 1;
                }
            }
        }
    } else {
        for (int j = 0; j < c1.size(); ++j) {
            int i = findEqual(c0, index0, c1[j]);
            if (i >= 0) {
                lift0[i] = lift1[j] = 1;
            }
        }
    }
    InputCover r;
    r.n = n;
    r.data.reserve(c0.data.size() + c1.data.size());
    for (int i = 0; i < c0.size(); ++i) {
        std::size_t at = r.data.size();
        r.add(c0[i]);
        if (!lift0[i]) {
            r.data[at + w] = (r.data[at + w] & clear) | (Word{1} << shift);
        }
    }
    for (int j = 0; j < c1.size(); ++j) {
        // A lifted cube equal to a lifted one of the first half is already there.
        if (lift1[j]) {
            int i = findEqual(c0, index0, c1[j]);
            if (i >= 0 && lift0[i]) {
                continue;
            }
        }
        std::size_t at = r.data.size();
        r.add(c1[j]);
        if (!lift1[j]) {
            r.data[at + w] = (r.data[at + w] & clear) | (Word{2} << shift);
        }
    }
    return r;
}

/// The complement of the cover of `size` cubes at `at` on the stack.
template <int N> InputCover complementRec(std::size_t at, int size, int n, Effort& effort) {
    n = width<N>(n);
    StackMark mark;
    effort.used += 1 + size;
    if (effort.exhausted()) {
        throw EffortExceeded();
    }
    InputCover r;
    r.n = n;
    if (size == 0) {
        r.data.assign(n, kAll);
        return r;
    }
    if (hasUniversal<N>(stack.at(at), size, n)) {
        return r;
    }
    if (size == 1) {
        const Word* c = stack.at(at);
        for (int w = 0; w < n; ++w) {
            for (Word lits = ~(c[w] & (c[w] >> 1)) & kLowBits; lits; lits &= lits - 1) {
                int b = std::countr_zero(lits);
                std::size_t out = r.data.size();
                r.data.resize(out + n, kAll);
                // The opposite literal: 3 ^ value.
                Word value = (c[w] >> b) & 3;
                r.data[out + w] = (kAll & ~(Word{3} << b)) | ((value ^ 3) << b);
            }
        }
        return r;
    }
    columns<N>(stack.at(at), size, n, splitColumns);
    bool binate = false;
    int v = splitVariable(splitColumns, binate);
    std::size_t child = stack.push(static_cast<std::size_t>(size) * n);
    int childSize = cofactorVar<N>(stack.at(at), size, n, v, 1, stack.at(child));
    InputCover c0 = complementRec<N>(child, childSize, n, effort);
    childSize = cofactorVar<N>(stack.at(at), size, n, v, 2, stack.at(child));
    InputCover c1 = complementRec<N>(child, childSize, n, effort);
    return mergeHalves(c0, c1, v, effort);
}

/// Writes the cubes of f meeting p, with p's literals raised, to out (which may be f);
/// returns their number.
template <int N> int cofactorBy(const Word* f, int size, int n, const Word* p, Word* out) {
    n = width<N>(n);
    int kept = 0;
    for (int i = 0; i < size; ++i, f += n) {
        if (!inputsIntersect(f, p, n)) {
            continue;
        }
        for (int w = 0; w < n; ++w) {
            out[w] = f[w] | ~p[w];
        }
        out += n;
        ++kept;
    }
    return kept;
}

/// Collects the smallest cube containing the complement by walking the Shannon tree and
/// skipping every branch whose region already lies inside the cube found so far.
template <int N> class SupercubeSearch {
public:
    SupercubeSearch(int n, Word* acc, bool accSet, Effort& effort)
        : accSet(accSet), words(width<N>(n)), acc(acc), effort(effort), fixed(words) {}

    void run(const InputCover& f) {
        const int n = width<N>(words);
        StackMark mark;
        std::size_t region = stack.push(n);
        std::fill(stack.at(region), stack.at(region) + n, kAll);
        visit(pushCopy(f), f.size(), region);
    }

    bool accSet = false; // acc holds a cube
    bool found = false;  // a point of the complement was seen outside the skipped branches

private:
    void add(const Word* region) {
        const int n = width<N>(words);
        found = true;
        for (int w = 0; w < n; ++w) {
            acc[w] = accSet ? (acc[w] | region[w]) : region[w];
        }
        accSet = true;
    }

    /// The cover of `size` cubes at `at` and the branch's region at `regionAt` belong to
    /// this level, which may overwrite them.
    void visit(std::size_t at, int size, std::size_t regionAt) {
        const int n = width<N>(words);
        StackMark mark;
        for (;;) {
            effort.used += 1 + size;
            Word* region = stack.at(regionAt);
            if (effort.exhausted()) {
                add(region); // as if the whole branch were complement: larger, never wrong
                return;
            }
            if (accSet && contains(acc, region, n)) {
                return;
            }
            if (size == 0) {
                add(region);
                return;
            }
            Word* f = stack.at(at);
            if (hasUniversal<N>(f, size, n)) {
                return;
            }
            // A cube of one literal x puts this branch's complement inside x'.
            std::fill(fixed.begin(), fixed.end(), kAll);
            bool any = false;
            for (int i = 0; i < size; ++i) {
                const Word* cube = f + static_cast<std::size_t>(i) * n;
                if (literalCount(cube, n) != 1) {
                    continue;
                }
                any = true;
                for (int w = 0; w < n; ++w) {
                    if (cube[w] != kAll) {
                        Word dcLow = cube[w] & (cube[w] >> 1) & kLowBits;
                        fixed[w] &= ~cube[w] | dcLow | (dcLow << 1);
                    }
                }
            }
            if (any) {
                for (int w = 0; w < n; ++w) {
                    if (emptyVars(fixed[w])) {
                        return; // x and x' both present: no complement here
                    }
                    region[w] &= fixed[w];
                }
                size = cofactorBy<N>(f, size, n, fixed.data(), f);
                continue;
            }
            // One cube of several literals, or a unate cover without single literals: the
            // complement's smallest cube is the whole branch.
            if (size == 1) {
                add(region);
                return;
            }
            columns<N>(f, size, n, splitColumns);
            bool binate = false;
            int v = splitVariable(splitColumns, binate);
            if (!binate) {
                add(region);
                return;
            }
            std::size_t childRegion = stack.push(n);
            std::size_t child = stack.push(static_cast<std::size_t>(size) * n);
            region = stack.at(regionAt);
            Word* r0 = stack.at(childRegion);
            std::copy(region, region + n, r0);
            setVar(r0, v, getVar(region, v) & 1);
            int childSize = cofactorVar<N>(stack.at(at), size, n, v, 1, stack.at(child));
            visit(child, childSize, childRegion);
            stack.top = childRegion;
            region = stack.at(regionAt);
            setVar(region, v, getVar(region, v) & 2);
            size = cofactorVar<N>(stack.at(at), size, n, v, 2, stack.at(at));
        }
    }

    int words;
    Word* acc;
    Effort& effort;
    std::vector<Word> fixed; // used within one step only
};

} // namespace

InputCover cofactor(const InputCover& f, const Word* p) {
    InputCover r;
    r.n = f.n;
    r.data.resize(f.data.size());
    r.data.resize(
        static_cast<std::size_t>(cofactorBy<0>(f.data.data(), f.size(), f.n, p, r.data.data())) *
        f.n);
    return r;
}

bool tautology(const InputCover& f, Effort& effort) {
    StackMark mark;
    const std::size_t at = pushCopy(f);
    return byWidth(f.n, [&]<int N>() { return tautologyRec<N>(at, f.size(), f.n, effort); });
}

InputCover complement(const InputCover& f, Effort& effort) {
    StackMark mark;
    const std::size_t at = pushCopy(f);
    return byWidth(f.n, [&]<int N>() { return complementRec<N>(at, f.size(), f.n, effort); });
}

bool extendComplementSupercube(const InputCover& f, Word* acc, bool accSet, Effort& effort) {
    return byWidth(f.n, [&]<int N>() {
        SupercubeSearch<N> search(f.n, acc, accSet, effort);
        search.run(f);
        return search.found;
    });
}

} // namespace minimiser
