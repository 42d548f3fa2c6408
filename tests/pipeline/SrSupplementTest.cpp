// The filling of an SR machine's missing terms, checked on every combination of each missing cube
// against the rule the answer stands for, worked out here from the combination alone.
#include "pipeline/SrSupplement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using handover::Term;

bool covers(const std::string& cube, const std::string& point) {
    for (std::size_t i = 0; i < cube.size(); ++i) {
        if (cube[i] != '-' && cube[i] != point[i]) {
            return false;
        }
    }
    return true;
}

/// What the answer asks of pair p's S and R on a combination: S R for the answer "1" (next value
/// 1), "0" (0 0) and "-" (the value held on a row, free elsewhere).
std::string wantedPair(char answer, char present, bool onARow) {
    if (answer == '0') {
        return "00";
    }
    if (answer == '1') {
        return present == '0' ? "10" : "-0";
    }
    if (!onARow) {
        return "--";
    }
    return present == '0' ? "0-" : "-0";
}

/// Empty when the terms give every column of the missing term, on every combination of its cube,
/// exactly what the answer asks, from exactly one term, and nothing outside the cube.
std::string faults(const Term& missing, char answer, int stateVars,
                   const std::vector<std::string>& rows, const std::vector<Term>& terms) {
    const std::size_t width = missing.input.size();
    for (const Term& term : terms) {
        if (!covers(missing.input, term.input)) {
            return "term " + term.input + " leaves the missing cube";
        }
    }
    for (std::uint64_t m = 0; m < (std::uint64_t{1} << width); ++m) {
        std::string point;
        for (std::size_t i = 0; i < width; ++i) {
            point += ((m >> (width - 1 - i)) & 1) != 0 ? '1' : '0';
        }
        if (!covers(missing.input, point)) {
            continue;
        }
        bool onARow = false;
        for (const std::string& row : rows) {
            onARow = onARow || covers(row, point);
        }
        for (std::size_t k = 0; k < missing.output.size(); ++k) {
            std::string given;
            for (const Term& term : terms) {
                if (covers(term.input, point) && term.output[k] != '.') {
                    given += term.output[k];
                }
            }
            char wanted = '.';
            if (k < 2 * static_cast<std::size_t>(stateVars)) {
                const std::size_t pair = k - k % 2;
                if (missing.output[pair] == '?' || missing.output[pair + 1] == '?') {
                    wanted = wantedPair(answer, point[k / 2], onARow)[k % 2];
                }
            } else if (missing.output[k] == '?') {
                wanted = answer;
            }
            const std::string expected = wanted == '.' ? "" : std::string(1, wanted);
            if (given != expected) {
                return "column " + std::to_string(k) + " on " + point + " is given as '" + given +
                       "', wanted '" + expected + "'";
            }
        }
    }
    return "";
}

TEST(SrSupplement, EveryCombinationTakesWhatTheAnswerAsks) {
    struct Case {
        const char* name;
        Term missing; // Q1 Q0 X | S1 R1 S0 R0 Z
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"a state of its own", {"011", "?????"}, {"01-"}},
        {"both variables free, no row", {"--1", "????."}, {"000"}},
        {"one pair, partly on rows", {"-0-", "..??."}, {"00-", "1-1", "110"}},
        {"only the output", {"1--", "....?"}, {"1--"}},
        {"a pair given by one column", {"---", "?...."}, {"0-0", "-11"}},
    };
    for (const Case& c : cases) {
        for (const char answer : {'1', '-', '0'}) {
            SCOPED_TRACE(std::string(c.name) + ", answer " + answer);
            std::vector<Term> terms;
            ASSERT_TRUE(pipeline::supplementSrTerm(c.missing, answer, 2, c.rows, 2000, terms));
            EXPECT_EQ(faults(c.missing, answer, 2, c.rows, terms), "");
        }
    }
}

// Cubes and rows of a fixed pseudo-random rule over five columns, three of them state variables.
TEST(SrSupplement, GeneratedCubesTakeWhatTheAnswerAsks) {
    std::uint64_t seed = 7;
    const auto next = [&seed](int n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
    };
    const auto cube = [&](int width) {
        std::string text;
        for (int i = 0; i < width; ++i) {
            text += "01--"[next(4)];
        }
        return text;
    };
    for (int t = 0; t < 200; ++t) {
        Term missing{cube(5), ""};
        for (int k = 0; k < 8; ++k) {
            missing.output += next(2) != 0 ? '?' : '.';
        }
        std::vector<std::string> rows;
        for (int r = next(6); r > 0; --r) {
            rows.push_back(cube(5));
        }
        for (const char answer : {'1', '-', '0'}) {
            SCOPED_TRACE(missing.input + " " + missing.output + ", answer " + answer);
            std::vector<Term> terms;
            ASSERT_TRUE(pipeline::supplementSrTerm(missing, answer, 3, rows, 2000, terms));
            EXPECT_EQ(faults(missing, answer, 3, rows, terms), "");
        }
    }
}

TEST(SrSupplement, MoreTermsThanTheRoomAreRefused) {
    const Term missing{"---", "??..."};
    const std::vector<std::string> rows{"000", "011", "101", "110"};
    std::vector<Term> terms;
    EXPECT_FALSE(pipeline::supplementSrTerm(missing, '-', 2, rows, 3, terms));
    EXPECT_TRUE(terms.empty());
    EXPECT_TRUE(pipeline::supplementSrTerm(missing, '0', 2, rows, 1, terms));
    EXPECT_EQ(terms, (std::vector<Term>{{"---", "00..."}}));
}

} // namespace
