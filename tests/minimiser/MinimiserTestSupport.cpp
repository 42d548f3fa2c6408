/*
 * Helpers for the minimiser's tests: single loop steps run on a copy of a cover with default loop
 * parameters, random truth tables written out as fd-type PLA text with one row per minterm, and
 * brute-force checks of a cover at every one of the 2^inputs points. Every check reads input v
 * from bit v of the point, the same order fdPla writes.
 */
#include "MinimiserTestSupport.h"

#include "minimiser/Brevoxil.h"
#include "minimiser/LoopSteps.h"

#include <gtest/gtest.h>

#include <sstream>

namespace minimiser::testsupport {

Cover essentialPrimes(const Problem& p, const Cover& primes) {
    LoopContext ctx(p, LoopParams{});
    Cover f = primes;
    Cover essentials(p.space.words);
    // f is a local copy, so the caller's primes stay unchanged whatever setAside does to f.
    Essentials(ctx).setAside(f, essentials);
    return essentials;
}

Cover irredundantCover(const Problem& p, const Cover& f) {
    LoopContext ctx(p, LoopParams{});
    // run works in place, so it gets a copy and the caller's f is untouched.
    Cover g = f;
    Irredundant(ctx).run(g);
    return g;
}

Table randomTable(std::mt19937& rng, int n, int m, const char* mix) {
    const int kinds = static_cast<int>(std::string(mix).size());
    Table t(m, std::string(1u << n, '0'));
    for (auto& out : t) {
        for (char& c : out) {
            // Each draw picks a character of mix uniformly, so the default "10--0" gives '1' with
            // odds 1/5 and '-' and '0' with 2/5 each.
            c = mix[rng() % kinds];
        }
    }
    return t;
}

std::string fdPla(const Table& t, int n) {
    std::ostringstream pla;
    pla << ".i " << n << "\n.o " << t.size() << "\n.type fd\n";
    for (unsigned x = 0; x < (1u << n); ++x) {
        for (int v = 0; v < n; ++v) {
            // For example, x = 6 with n = 3 prints "011".
            pla << (((x >> v) & 1) ? '1' : '0');
        }
        pla << ' ';
        for (const auto& out : t) {
            // Any entry other than '1' or '-' is written as '0'.
            pla << (out[x] == '1' ? '1' : out[x] == '-' ? '-' : '0');
        }
        pla << '\n';
    }
    return pla.str();
}

PlaFile plaOf(const std::string& text) {
    std::istringstream in(text);
    return readPla(in);
}

Problem problemOf(const std::string& pla) {
    return buildProblem(plaOf(pla), false);
}

Cover onAndDontCares(const Problem& p) {
    Cover f = p.on;
    // The don't-care cubes follow the on cubes in order; duplicates are kept.
    for (int i = 0; i < p.dc.size(); ++i) {
        f.add(p.dc[i]);
    }
    return f;
}

bool cubeHolds(const Word* c, unsigned x, int inputs) {
    for (int v = 0; v < inputs; ++v) {
        // A variable's value 1 admits 0, 2 admits 1 and 3 admits both; for x = 5, variable 1 needs
        // value 1 or 3.
        if (!(getVar(c, v) & (((x >> v) & 1) ? 2 : 1))) {
            return false;
        }
    }
    return true;
}

bool coverHolds(const CubeSpace& s, const Cover& f, unsigned x, int j) {
    for (int k = 0; k < f.size(); ++k) {
        // The output part of a cube begins after its inWords input words.
        if (testOutput(f[k] + s.inWords, j) && cubeHolds(f[k], x, s.inputs)) {
            return true;
        }
    }
    return false;
}

void expectCorrect(const Problem& p, const Cover& f) {
    const CubeSpace& s = p.space;
    for (unsigned x = 0; x < (1u << s.inputs); ++x) {
        for (int j = 0; j < s.outputs; ++j) {
            // Points in neither the on nor the off cover are don't cares and are not checked.
            if (coverHolds(s, p.on, x, j)) {
                EXPECT_TRUE(coverHolds(s, f, x, j)) << "point " << x << " output " << j;
            }
            if (coverHolds(s, p.off, x, j)) {
                EXPECT_FALSE(coverHolds(s, f, x, j)) << "point " << x << " output " << j;
            }
        }
    }
}

const char* const kDc1Pla = ".i 4\n.o 7\n0100 0000010\n0101 0000100\n0111 0000010\n01-1 0010000\n"
                            "001- 0011100\n0-00 1000000\n100- 1011000\n010- 1001000\n01-0 1000000\n"
                            "-000 0110100\n0-10 0101100\n0--1 0000001\n01-- 0000001\n00-- 0000010\n"
                            "-00- 0000011\n";

std::vector<KnownMinimum> knownMinima() {
    return {
        // Six primes of two literals, every point in two of them.
        {"cyclic", ".i 3\n.o 1\n000 1\n100 1\n010 1\n101 1\n011 1\n111 1\n", 3},
        {"don't cares widen", ".i 4\n.o 1\n0000 1\n1111 1\n0--- -\n1--1 -\n", 2},
        {"dc1", kDc1Pla, 9},
    };
}

} // namespace minimiser::testsupport
