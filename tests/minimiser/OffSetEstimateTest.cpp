// The off set built from blocks of cubes that share no variables: its size is known before it
// is built, a complement too large for the effort is refused at once, and the rows come back
// as the answer when no off set can be had.
#include "minimiser/Brevoxil.h"
#include "minimiser/Minimiser.h"
#include "minimiser/UnateRecursion.h"
#include "MinimiserTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

using namespace minimiser;
using namespace minimiser::testsupport;

/// n inputs, one output, one row per term: term t is "10" on inputs 2t and 2t + 1.
std::string disjointTerms(int n, int terms) {
    std::ostringstream pla;
    pla << ".i " << n << "\n.o 1\n";
    for (int t = 0; t < terms; ++t) {
        std::string row(n, '-');
        row[2 * t] = '1';
        row[2 * t + 1] = '0';
        pla << row << " 1\n";
    }
    return pla.str();
}

TEST(OffSetEstimateTest, ComplementOfBlocksIsTheProductOfTheirs) {
    struct Case {
        const char* name;
        const char* pla;
        int size;
    };
    const Case cases[] = {
        {"one cube", ".i 4\n.o 1\n1-0- 1\n", 2},
        {"two disjoint cubes", ".i 4\n.o 1\n10-- 1\n--11 1\n", 4},
        {"single literals", ".i 4\n.o 1\n1--- 1\n-0-- 1\n--1- 1\n", 1},
        {"three cubes of three literals", ".i 9\n.o 1\n110------ 1\n---101--- 1\n------011 1\n",
         27},
        {"a block of two cubes and a cube", ".i 6\n.o 1\n11---- 1\n0-1--- 1\n---1-0 1\n", 4},
        {"blocks joined by a shared variable", ".i 5\n.o 1\n11--- 1\n-11-- 1\n---10 1\n", 4},
        {"a universal cube", ".i 4\n.o 1\n---- 1\n10-- 1\n", 0},
        {"don't cares count as cover", ".i 4\n.o 1\n.type fd\n10-- 1\n--11 -\n", 4},
        {"outputs apart", ".i 4\n.o 2\n10-- 10\n--11 01\n1011 11\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaFile file = plaOf(c.pla);
        const CubeSpace& s = file.space;
        Cover off = complementCover(s, file.on, file.dc, 1'000'000);
        EXPECT_EQ(off.size(), c.size);
        for (int j = 0; j < s.outputs; ++j)
            for (unsigned x = 0; x < (1u << s.inputs); ++x)
                EXPECT_NE(coverHolds(s, off, x, j),
                          coverHolds(s, file.on, x, j) || coverHolds(s, file.dc, x, j))
                    << "output " << j << " point " << x;
    }
}

TEST(OffSetEstimateTest, ComplementsInReachAreBuiltOthersRefused) {
    struct Case {
        int inputs, terms;
        std::int64_t effort;
        int size; // -1: refused
    };
    const Case cases[] = {
        {20, 10, 1'000'000, 1024},
        {20, 10, 4'000, -1},
        {60, 30, 100'000'000, -1},
        {130, 65, 100'000'000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.terms) + " terms, effort " + std::to_string(c.effort));
        PlaFile file = plaOf(disjointTerms(c.inputs, c.terms));
        if (c.size < 0) {
            EXPECT_THROW(complementCover(file.space, file.on, file.dc, c.effort), EffortExceeded);
        } else {
            Cover off = complementCover(file.space, file.on, file.dc, c.effort);
            EXPECT_EQ(off.size(), c.size);
            // Every off cube takes one opposite literal from each term.
            for (int i = 0; i < off.size(); ++i)
                for (int k = 0; k < file.on.size(); ++k)
                    EXPECT_FALSE(cubesIntersect(file.space, off[i], file.on[k]));
        }
    }
}

TEST(OffSetEstimateTest, RowsComeBackWhenTheOffSetIsOutOfReach) {
    // Disjoint terms, a row inside the first term and a repeated row.
    std::string pla = disjointTerms(130, 65);
    std::string inside(130, '-');
    inside.replace(0, 4, "1011");
    std::string first(130, '-');
    first.replace(0, 2, "10");
    pla += inside + " 1\n" + first + " 1\n";
    PlaFile file = plaOf(pla);
    Problem p = buildProblem(file, false);
    EXPECT_TRUE(p.offUnknown);
    Cover result = minimise(p);
    std::set<std::string> got, rows;
    for (int i = 0; i < result.size(); ++i)
        got.insert(cubeText(p.space, result[i]));
    PlaFile plain = plaOf(disjointTerms(130, 65));
    for (int i = 0; i < plain.on.size(); ++i)
        rows.insert(cubeText(plain.space, plain.on[i]));
    EXPECT_EQ(got, rows);
    EXPECT_EQ(result.size(), 65);
    // The complement itself cannot be given.
    EXPECT_THROW(buildProblem(file, true), EffortExceeded);
}

TEST(OffSetEstimateTest, CubeLimitRefusesBeforeBuilding) {
    struct Case {
        const char* pla;
        std::int64_t maxCubes;
        int size; // -1: refused
    };
    const std::string two = disjointTerms(20, 10);
    // The same ten terms on a second output: the count is over both outputs.
    std::string both = ".i 20\n.o 2\n";
    for (std::size_t at = two.find('\n', two.find(".o")) + 1; at < two.size();) {
        std::size_t end = two.find('\n', at);
        both += two.substr(at, end - at - 1) + "11\n";
        at = end + 1;
    }
    const Case cases[] = {
        {two.c_str(), 1024, 1024},
        {two.c_str(), 1023, -1},
        {both.c_str(), 2048, 1024}, // outputs with the same complement share their cubes
        {both.c_str(), 2047, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxCubes));
        PlaFile file = plaOf(c.pla);
        if (c.size < 0)
            EXPECT_THROW(complementCover(file.space, file.on, file.dc, 100'000'000, c.maxCubes),
                         EffortExceeded);
        else
            EXPECT_EQ(complementCover(file.space, file.on, file.dc, 100'000'000, c.maxCubes).size(),
                      c.size);
    }
}

TEST(OffSetEstimateTest, OffSetOfAQuarterMillionCubesIsNotBuilt) {
    // 18 disjoint terms: 262,144 off cubes, within the effort but far beyond any real table's
    // off set; the rows, already minimal, come back at once.
    PlaFile file = plaOf(disjointTerms(36, 18));
    Problem p = buildProblem(file, false);
    EXPECT_TRUE(p.offUnknown);
    EXPECT_EQ(minimise(p).size(), 18);
}

TEST(OffSetEstimateTest, FunctionInReachIsStillMinimised) {
    // Eight disjoint terms with a redundant row: the off set (256 cubes) is built and the
    // redundant row goes.
    std::string pla = disjointTerms(16, 8) + "10-0------------ 1\n";
    Problem p = buildProblem(plaOf(pla), false);
    EXPECT_FALSE(p.offUnknown);
    EXPECT_EQ(p.off.size(), 256);
    EXPECT_EQ(minimise(p).size(), 8);
}

} // namespace
