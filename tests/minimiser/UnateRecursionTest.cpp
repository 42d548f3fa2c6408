// Tautology, complement and complement supercube of input covers, and the off-cube sets that
// expand tests feasibility with, against point-by-point enumeration on random cubes.
#include "minimiser/UnateRecursion.h"
#include "minimiser/PartSets.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace minimiser;

/// Random covers whose literals sit on a few chosen variables of a wider space, so that
/// several words and the word borders are exercised while the points stay enumerable.
struct Shape {
    int vars;              // variables of the space
    std::vector<int> used; // the variables that may carry literals
    int maxCubes;
    int dashPercent;
};

/// "vars40_used6": the figures that tell the shapes apart, the same on every build.
std::string shapeName(const Shape& s) {
    return "vars" + std::to_string(s.vars) + "_used" + std::to_string(s.used.size());
}

void PrintTo(const Shape& s, std::ostream* os) {
    *os << shapeName(s);
}

const Shape kShapes[] = {
    {4, {0, 1, 2, 3}, 6, 40},
    {6, {0, 1, 2, 3, 4, 5}, 24, 45},
    {7, {0, 1, 2, 3, 4, 5, 6}, 40, 30},
    {40, {1, 30, 31, 32, 33, 39}, 20, 40},
    {70, {0, 31, 32, 63, 64, 69, 5, 40}, 60, 50},
};

InputCover randomCover(std::mt19937& rng, const Shape& shape) {
    InputCover f;
    f.n = (shape.vars + kVarsPerWord - 1) / kVarsPerWord;
    int cubes = static_cast<int>(rng() % (shape.maxCubes + 1));
    std::vector<Word> c(f.n);
    for (int i = 0; i < cubes; ++i) {
        std::fill(c.begin(), c.end(), ~Word{0});
        for (int v : shape.used) {
            if (static_cast<int>(rng() % 100) >= shape.dashPercent) {
                setVar(c.data(), v, 1 + static_cast<int>(rng() % 2));
            }
        }
        f.add(c.data());
    }
    return f;
}

/// The point x (bit t: the value of shape.used[t]) as a cube of the space.
std::vector<Word> pointCube(const Shape& shape, unsigned x) {
    std::vector<Word> p((shape.vars + kVarsPerWord - 1) / kVarsPerWord, ~Word{0});
    for (std::size_t t = 0; t < shape.used.size(); ++t) {
        setVar(p.data(), shape.used[t], ((x >> t) & 1) ? 2 : 1);
    }
    return p;
}

bool covers(const InputCover& f, const Word* point) {
    for (int i = 0; i < f.size(); ++i) {
        if (contains(f[i], point, f.n)) {
            return true;
        }
    }
    return false;
}

class UnateRecursionTest : public ::testing::TestWithParam<Shape> {};

TEST_P(UnateRecursionTest, AgreesWithEveryPoint) {
    const Shape& shape = GetParam();
    std::mt19937 rng(static_cast<unsigned>(shape.vars * 131 + shape.maxCubes));
    const unsigned points = 1u << shape.used.size();
    for (int round = 0; round < 150; ++round) {
        InputCover f = randomCover(rng, shape);
        std::vector<Word> hull(f.n, 0); // smallest cube of the complement's points
        bool anyOff = false;
        for (unsigned x = 0; x < points; ++x) {
            std::vector<Word> p = pointCube(shape, x);
            if (covers(f, p.data())) {
                continue;
            }
            anyOff = true;
            for (int w = 0; w < f.n; ++w) {
                hull[w] |= p[w];
            }
        }
        Effort effort;
        EXPECT_EQ(tautology(f, effort), !anyOff) << "round " << round;

        InputCover r = complement(f, effort);
        for (unsigned x = 0; x < points; ++x) {
            std::vector<Word> p = pointCube(shape, x);
            ASSERT_NE(covers(f, p.data()), covers(r, p.data()))
                << "round " << round << " point " << x;
        }

        std::vector<Word> acc(f.n, 0);
        bool found = extendComplementSupercube(f, acc.data(), false, effort);
        EXPECT_EQ(found, anyOff) << "round " << round;
        if (anyOff) {
            // Variables outside `used` stay '-' in every point, so the hull is exact there too.
            EXPECT_EQ(acc, hull) << "round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, UnateRecursionTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return shapeName(info.param); });

TEST(UnateRecursionEffort, RunningOutNeverClaimsTooMuch) {
    // x0 + x0' x1 + x1' : a tautology that needs a split.
    InputCover f;
    f.n = 1;
    for (const char* text : {"2333", "1233", "3133"}) {
        Word c = ~Word{0};
        for (int v = 0; v < 4; ++v) {
            setVar(&c, v, text[v] - '0');
        }
        f.add(&c);
    }
    Effort ample;
    EXPECT_TRUE(tautology(f, ample));
    Effort none;
    none.limit = 0;
    EXPECT_FALSE(tautology(f, none));
    Effort none2;
    none2.limit = 0;
    EXPECT_THROW(complement(f, none2), EffortExceeded);
    // Out of effort the supercube takes the whole space: larger, never smaller.
    Effort none3;
    none3.limit = 0;
    Word acc = 0;
    extendComplementSupercube(f, &acc, false, none3);
    EXPECT_EQ(acc, ~Word{0});
}

TEST(PartSets, MeetingCubesAreThoseThatIntersect) {
    // More than two blocks of cubes, a partial last block, and inputs across two words.
    std::mt19937 rng(5);
    for (int inputs : {3, 37}) {
        CubeSpace s(inputs, 5);
        Cover off(s.words);
        for (int k = 0; k < 150; ++k) {
            Word* c = off.add();
            setInputUniversal(s, c);
            for (int v = 0; v < inputs; ++v) {
                if (rng() % 3) {
                    setVar(c, v, 1 + static_cast<int>(rng() % 2));
                }
            }
            for (int j = 0; j < s.outputs; ++j) {
                if (rng() % 3 == 0) {
                    setOutput(c + s.inWords, j);
                }
            }
        }
        PartSets sets(s, off);
        ASSERT_EQ(sets.blocks(), 3);
        for (int round = 0; round < 300; ++round) {
            std::vector<Word> among(sets.blocks(), 0);
            for (int k = 0; k < off.size(); ++k) {
                if (rng() % 4) {
                    among[k / 64] |= Word{1} << (k % 64);
                }
            }
            std::vector<Word> t(s.words);
            setInputUniversal(s, t.data());
            for (int v = 0; v < inputs; ++v) {
                if (rng() % 100 < (inputs > 8 ? 93 : 50)) {
                    setVar(t.data(), v, 1 + static_cast<int>(rng() % 2));
                }
            }
            for (int j = 0; j < s.outputs; ++j) {
                if (rng() % 2) {
                    setOutput(t.data() + s.inWords, j);
                }
            }
            int expected = -1;
            std::vector<int> all, found;
            for (int k = 0; k < off.size(); ++k) {
                if (cubesIntersect(s, t.data(), off[k])) {
                    all.push_back(k);
                    if (expected < 0 && ((among[k / 64] >> (k % 64)) & 1)) {
                        expected = k;
                    }
                }
            }
            EXPECT_EQ(sets.firstMeeting(t.data(), among.data()), expected) << "round " << round;
            sets.meeting(t.data(), found);
            EXPECT_EQ(found, all) << "round " << round;
        }
        // The sets themselves: cube k is in the set of each value and output it holds.
        for (int k = 0; k < off.size(); ++k) {
            for (int v = 0; v < inputs; ++v) {
                for (int value = 0; value < 2; ++value) {
                    EXPECT_EQ((sets.inputSet(v, value)[k / 64] >> (k % 64)) & 1,
                              static_cast<Word>((getVar(off[k], v) >> value) & 1));
                }
            }
            for (int j = 0; j < s.outputs; ++j) {
                EXPECT_EQ((sets.outputSet(j)[k / 64] >> (k % 64)) & 1,
                          static_cast<Word>(testOutput(off[k] + s.inWords, j)));
            }
        }
    }
}

} // namespace
