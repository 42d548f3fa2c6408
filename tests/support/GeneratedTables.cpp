/*
 * Builds state-table texts for tests from a linear congruential sequence, so the same seed gives
 * the same tables. Both generators draw each machine's size from one Sequence. They give the full
 * states distinct binary codes through fullCodes and add states whose codes hold '-' (and, for
 * open codes, '.'). Then they write the head with stateTableHead and one row per present state and
 * input combination. All draws share that Sequence, so adding or reordering a draw changes every
 * later table.
 */
#include "tests/support/GeneratedTables.h"

#include <algorithm>
#include <cstdint>

namespace testsupport {

namespace {

/// A small linear congruential generator: its sequence is the same with every standard library.
class Sequence {
public:
    // Seed 0 starts from state 1 rather than 0.
    explicit Sequence(unsigned seed) : state_(seed * 2654435761u + 1u) {}
    int below(int n) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // Takes bits from the top of the state, since the low bits of a power-of-two LCG repeat
        // with short periods; n must be positive, and below(1) is always 0.
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t state_;
};

// Most significant bit first, padded to width: bits(5, 3) is "101" and bits(1, 3) is "001".
std::string bits(int value, int width) {
    std::string text;
    for (int b = width - 1; b >= 0; --b) {
        text += ((value >> b) & 1) != 0 ? '1' : '0';
    }
    return text;
}

/// `count` distinct codes of 0 and 1 in random order.
std::vector<std::string> fullCodes(Sequence& random, int vars, int count) {
    std::vector<int> order;
    for (int c = 0; c < (1 << vars); ++c) {
        order.push_back(c);
    }
    // Fisher–Yates shuffle of all 2^vars codes; taking the first count gives distinct codes, so
    // count must not exceed 2^vars.
    for (int i = static_cast<int>(order.size()) - 1; i > 0; --i) {
        std::swap(order[static_cast<std::size_t>(i)],
                  order[static_cast<std::size_t>(random.below(i + 1))]);
    }
    std::vector<std::string> codes;
    for (int i = 0; i < count; ++i) {
        codes.push_back(bits(order[static_cast<std::size_t>(i)], vars));
    }
    return codes;
}

/// The head of a state table: its name, inputs X0.., the one output Z and the state codes.
std::string stateTableHead(const std::string& name, int inputs,
                           const std::vector<std::string>& codes) {
    // With two inputs and codes {"01", "1-"} this gives lines TABLE name, INPUT X0 X1, OUTPUT Z,
    // STATES, S0 01, S1 1-, END. State names are S plus the code's index. This END closes only the
    // STATES section, so callers append rows and a second END.
    std::string text = "TABLE " + name + "\nINPUT";
    for (int i = 0; i < inputs; ++i) {
        text += " X" + std::to_string(i);
    }
    text += "\nOUTPUT Z\nSTATES\n";
    for (std::size_t s = 0; s < codes.size(); ++s) {
        text += "S" + std::to_string(s) + " " + codes[s] + "\n";
    }
    text += "END\n";
    return text;
}

} // namespace

std::vector<std::string> machinesWithOpenCodes(int count, unsigned seed) {
    Sequence random(seed);
    std::vector<std::string> tables;
    for (int t = 0; t < count; ++t) {
        const int vars = 2 + random.below(2);
        const int inputs = 1 + random.below(2);
        // At least one code is left to no state.
        const int fullCount = 2 + random.below((1 << vars) - 2);
        // fullCount is 2 or 3 of 4 codes with vars = 2, and 2 to 7 of 8 with vars = 3.
        std::vector<std::string> codes = fullCodes(random, vars, fullCount);
        const int openCount = 1 + random.below(2);
        for (int i = 0; i < openCount; ++i) {
            std::string code;
            // Each open code needs a '-' or '.' and must differ from all codes so far; with vars =
            // 2 there are 12 such codes, so a new one always exists.
            do {
                code.clear();
                for (int v = 0; v < vars; ++v) {
                    code += "01-."[random.below(4)];
                }
            } while (code.find_first_of("-.") == std::string::npos ||
                     std::find(codes.begin(), codes.end(), code) != codes.end());
            codes.push_back(code);
        }
        // The all-'.' code is appended only if no open code drew it, so codes.size() is fullCount
        // + openCount or one more.
        const std::string silent(static_cast<std::size_t>(vars), '.');
        if (std::find(codes.begin(), codes.end(), silent) == codes.end()) {
            codes.push_back(silent);
        }
        std::string text = stateTableHead("o" + std::to_string(t), inputs, codes);
        for (int s = 0; s < fullCount; ++s) {
            for (int m = 0; m < (1 << inputs); ++m) {
                // Rows are left out, but never all of them.
                if (random.below(5) == 0 && (s > 0 || m > 0)) {
                    continue;
                }
                // Next states range over all codes, open and all-'.' states included; only full
                // states get rows here.
                const int next = random.below(static_cast<int>(codes.size()));
                text += "S" + std::to_string(s) + " " + bits(m, inputs) + " | S" +
                        std::to_string(next) + " " + "01-."[random.below(4)] + "\n";
            }
        }
        // A row that says nothing conflicts with none, wherever its present state reaches.
        if (random.below(3) != 0) {
            // Index of the all-'.' code, appended or drawn; the row's present state is an open
            // state, its inputs all '-'.
            const std::size_t silentState = static_cast<std::size_t>(
                std::find(codes.begin(), codes.end(), silent) - codes.begin());
            text += "S" + std::to_string(fullCount + random.below(openCount)) + " " +
                    std::string(static_cast<std::size_t>(inputs), '-') + " | S" +
                    std::to_string(silentState) + " .\n";
        }
        text += "END\n";
        tables.push_back(text);
    }
    return tables;
}

std::vector<std::string> machinesWithFreeCodes(int count, unsigned seed) {
    Sequence random(seed);
    std::vector<std::string> tables;
    for (int t = 0; t < count; ++t) {
        const int vars = 2 + random.below(2);
        const int inputs = 1 + random.below(2);
        // Full states take distinct codes of '0' and '1'; the free states codes with '-'.
        const int fullCount = 2 + random.below((1 << vars) - 1);
        // fullCount may reach 2^vars here, since free codes need no unused binary code.
        std::vector<std::string> codes = fullCodes(random, vars, fullCount);
        const int freeCount = 1 + random.below(2);
        for (int i = 0; i < freeCount; ++i) {
            std::string code;
            do {
                // A random binary code with 1 to vars - 1 positions set to '-' (a position may be
                // hit twice), so at least one position stays 0 or 1.
                code = bits(random.below(1 << vars), vars);
                const int dashes = 1 + random.below(vars - 1);
                for (int d = 0; d < dashes; ++d) {
                    code[static_cast<std::size_t>(random.below(vars))] = '-';
                }
            } while (code.find('-') == std::string::npos ||
                     std::find(codes.begin(), codes.end(), code) != codes.end());
            codes.push_back(code);
        }
        std::string text = stateTableHead("g" + std::to_string(t), inputs, codes);
        // Rows cover every combination of every full state only; free states never appear as
        // present states.
        for (int s = 0; s < fullCount; ++s) {
            for (int m = 0; m < (1 << inputs); ++m) {
                const int next = random.below(static_cast<int>(codes.size()));
                const char* out[] = {"0", "1", "-"};
                text += "S" + std::to_string(s) + " " + bits(m, inputs) + " | S" +
                        std::to_string(next) + " " + out[random.below(3)] + "\n";
            }
        }
        text += "END\n";
        tables.push_back(text);
    }
    return tables;
}

} // namespace testsupport
