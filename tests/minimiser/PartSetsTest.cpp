// The off cover's part sets against direct cube tests: raising the literals of a cube as far
// as they stay apart from a cover decides as testing every raise against every cube does.
#include "minimiser/PartSets.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace minimiser;

std::vector<Word> randomCube(const CubeSpace& s, std::mt19937& rng, double dash) {
    std::vector<Word> c(s.words, 0);
    setInputUniversal(s, c.data());
    std::uniform_real_distribution<double> u(0, 1);
    for (int v = 0; v < s.inputs; ++v) {
        double x = u(rng);
        setVar(c.data(), v, x < dash ? 3 : (x < dash + (1 - dash) / 2 ? 1 : 2));
    }
    for (int j = 0; j < s.outputs; ++j) {
        if (u(rng) < 0.4) {
            setOutput(c.data() + s.inWords, j);
        }
    }
    if (!anyBits(c.data() + s.inWords, s.outWords)) {
        setOutput(c.data() + s.inWords, 0);
    }
    return c;
}

/// Literal by literal, in variable order: a raise stays where the cube meets no cube of f.
void raiseByPairs(const CubeSpace& s, const Cover& f, Word* c) {
    for (int v = 0; v < s.inputs; ++v) {
        int value = getVar(c, v);
        if (value == 3) {
            continue;
        }
        setVar(c, v, 3);
        for (int k = 0; k < f.size(); ++k) {
            if (cubesIntersect(s, c, f[k])) {
                setVar(c, v, value);
                break;
            }
        }
    }
}

TEST(PartSets, RaisingApartDecidesAsTheTestOfEveryRaise) {
    struct Case {
        int inputs, outputs, cubes;
        double dash;
    };
    // One block and many, inputs in one word and in two, outputs in one word and in two.
    const Case cases[] = {{6, 2, 20, 0.3}, {12, 3, 300, 0.2}, {16, 8, 2000, 0.1},
                          {40, 5, 700, 0.6}, {9, 70, 150, 0.3}};
    std::mt19937 rng(5);
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.inputs << " inputs, " << t.cubes << " cubes");
        CubeSpace s(t.inputs, t.outputs);
        Cover f(s.words);
        for (int k = 0; k < t.cubes; ++k) {
            f.add(randomCube(s, rng, t.dash).data());
        }
        PartSets sets(s, f);
        for (int trial = 0; trial < 60; ++trial) {
            std::vector<Word> c = randomCube(s, rng, 0.1);
            std::vector<Word> expected = c;
            raiseByPairs(s, f, expected.data());
            sets.raiseApart(c.data());
            EXPECT_EQ(c, expected);
        }
    }
}

} // namespace
