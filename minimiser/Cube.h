// Positional-cube notation packed in 64-bit words, and flat covers of such cubes.
//
// A cube holds an input part of two bits per binary variable (bit 0: the variable may be 0,
// bit 1: it may be 1; so '0' = 01, '1' = 10, '-' = 11) followed by an output part of one bit
// per output. Unused variable slots of the last input word are kept at '-', so they never
// conflict and whole words can be compared.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace minimiser {

using Word = std::uint64_t;

inline constexpr Word kLowBits = 0x5555555555555555ULL;
inline constexpr int kVarsPerWord = 32;

/// The shape of the cubes of one problem.
struct CubeSpace {
    int inputs = 0;
    int outputs = 0;
    int inWords = 0;  // words of the input part (at least 1, so a cube is never empty)
    int outWords = 0; // words of the output part
    int words = 0;    // inWords + outWords

    CubeSpace() = default;
    CubeSpace(int inputCount, int outputCount)
        : inputs(inputCount), outputs(outputCount),
          inWords(inputCount == 0 ? 1 : (inputCount + kVarsPerWord - 1) / kVarsPerWord),
          outWords(outputCount == 0 ? 1 : (outputCount + 63) / 64), words(inWords + outWords) {}

    /// Mask of the valid output bits of output word w (relative to the output part).
    Word outMask(int w) const {
        int rest = outputs - 64 * w;
        if (rest >= 64)
            return ~Word{0};
        return rest <= 0 ? 0 : ((Word{1} << rest) - 1);
    }
};

/// A list of cubes stored one after another, `words` words each.
class Cover {
public:
    Cover() = default;
    explicit Cover(int words) : stride(words) {}

    int words() const { return stride; }
    int size() const { return stride == 0 ? 0 : static_cast<int>(data.size()) / stride; }
    bool empty() const { return data.empty(); }
    Word* operator[](int i) { return data.data() + static_cast<std::size_t>(i) * stride; }
    const Word* operator[](int i) const {
        return data.data() + static_cast<std::size_t>(i) * stride;
    }
    Word* add() {
        data.resize(data.size() + stride, 0);
        return data.data() + data.size() - stride;
    }
    void add(const Word* cube) { data.insert(data.end(), cube, cube + stride); }
    void clear() { data.clear(); }

private:
    int stride = 0;
    std::vector<Word> data;
};

// ---- input-part helpers (n words, padding at '-') ----

/// Low bit of every variable of x that is empty (00).
inline Word emptyVars(Word x) {
    return ~(x | (x >> 1)) & kLowBits;
}

inline bool inputsIntersect(const Word* a, const Word* b, int n) {
    for (int w = 0; w < n; ++w)
        if (emptyVars(a[w] & b[w]))
            return false;
    return true;
}

/// Number of variables whose values in a and b do not meet.
inline int conflictingInputs(const Word* a, const Word* b, int n) {
    int count = 0;
    for (int w = 0; w < n; ++w)
        count += std::popcount(emptyVars(a[w] & b[w]));
    return count;
}

inline bool contains(const Word* outer, const Word* inner, int n) {
    for (int w = 0; w < n; ++w)
        if (inner[w] & ~outer[w])
            return false;
    return true;
}

inline bool equal(const Word* a, const Word* b, int n) {
    for (int w = 0; w < n; ++w)
        if (a[w] != b[w])
            return false;
    return true;
}

inline bool isUniversal(const Word* a, int n) {
    for (int w = 0; w < n; ++w)
        if (a[w] != ~Word{0})
            return false;
    return true;
}

/// Number of variables that are not '-'.
inline int literalCount(const Word* a, int n) {
    int count = 0;
    for (int w = 0; w < n; ++w)
        count += kVarsPerWord - std::popcount(a[w] & (a[w] >> 1) & kLowBits);
    return count;
}

inline int getVar(const Word* a, int v) {
    return static_cast<int>((a[v / kVarsPerWord] >> (2 * (v % kVarsPerWord))) & 3);
}

inline void setVar(Word* a, int v, int value) {
    Word& w = a[v / kVarsPerWord];
    int shift = 2 * (v % kVarsPerWord);
    w = (w & ~(Word{3} << shift)) | (static_cast<Word>(value) << shift);
}

// ---- output-part helpers ----

inline bool testOutput(const Word* out, int j) {
    return (out[j / 64] >> (j % 64)) & 1;
}
inline void setOutput(Word* out, int j) {
    out[j / 64] |= Word{1} << (j % 64);
}
inline void clearOutput(Word* out, int j) {
    out[j / 64] &= ~(Word{1} << (j % 64));
}

inline bool anyBits(const Word* a, int n) {
    for (int w = 0; w < n; ++w)
        if (a[w])
            return true;
    return false;
}

inline bool outputsMeet(const Word* a, const Word* b, int n) {
    for (int w = 0; w < n; ++w)
        if (a[w] & b[w])
            return true;
    return false;
}

inline int bitCount(const Word* a, int n) {
    int count = 0;
    for (int w = 0; w < n; ++w)
        count += std::popcount(a[w]);
    return count;
}

/// Whether two whole cubes (inputs and outputs) of the space have a common point.
inline bool cubesIntersect(const CubeSpace& s, const Word* a, const Word* b) {
    return inputsIntersect(a, b, s.inWords) &&
           outputsMeet(a + s.inWords, b + s.inWords, s.outWords);
}

/// The cube whose every input is '-' and whose outputs are empty.
void setInputUniversal(const CubeSpace& s, Word* cube);

/// The text of a cube: input characters, one blank, output characters '1'/'0'.
std::string cubeText(const CubeSpace& s, const Word* cube);

} // namespace minimiser
