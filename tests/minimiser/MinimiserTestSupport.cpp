#include "MinimiserTestSupport.h"

#include "minimiser/Brevoxil.h"

#include <gtest/gtest.h>

#include <sstream>

namespace minimiser::testsupport {

Table randomTable(std::mt19937& rng, int n, int m, const char* mix) {
    const int kinds = static_cast<int>(std::string(mix).size());
    Table t(m, std::string(1u << n, '0'));
    for (auto& out : t)
        for (char& c : out)
            c = mix[rng() % kinds];
    return t;
}

std::string fdPla(const Table& t, int n) {
    std::ostringstream pla;
    pla << ".i " << n << "\n.o " << t.size() << "\n.type fd\n";
    for (unsigned x = 0; x < (1u << n); ++x) {
        for (int v = 0; v < n; ++v)
            pla << (((x >> v) & 1) ? '1' : '0');
        pla << ' ';
        for (const auto& out : t)
            pla << (out[x] == '1' ? '1' : out[x] == '-' ? '-' : '0');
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
    for (int i = 0; i < p.dc.size(); ++i)
        f.add(p.dc[i]);
    return f;
}

bool cubeHolds(const Word* c, unsigned x, int inputs) {
    for (int v = 0; v < inputs; ++v)
        if (!(getVar(c, v) & (((x >> v) & 1) ? 2 : 1)))
            return false;
    return true;
}

bool coverHolds(const CubeSpace& s, const Cover& f, unsigned x, int j) {
    for (int k = 0; k < f.size(); ++k)
        if (testOutput(f[k] + s.inWords, j) && cubeHolds(f[k], x, s.inputs))
            return true;
    return false;
}

void expectCorrect(const Problem& p, const Cover& f) {
    const CubeSpace& s = p.space;
    for (unsigned x = 0; x < (1u << s.inputs); ++x)
        for (int j = 0; j < s.outputs; ++j) {
            if (coverHolds(s, p.on, x, j)) {
                EXPECT_TRUE(coverHolds(s, f, x, j)) << "point " << x << " output " << j;
            }
            if (coverHolds(s, p.off, x, j)) {
                EXPECT_FALSE(coverHolds(s, f, x, j)) << "point " << x << " output " << j;
            }
        }
}

} // namespace minimiser::testsupport
