/*
 * Implements the gate table's record shifting and the shared helpers that turn kind codes into
 * netlist type words and library component names, work out how many gate levels a fan-in needs
 * under the gate-input limit, and check or adjust the minimised cover before building. Clear,
 * Remove and OpenAt only move or reset records; Count and the region ends are kept by callers,
 * with IncGateCount and BumpElementCounts as the count steps after an output inverter.
 * AdjustTermPolarity rewrites term literals in place and sets OutputLevels, so it runs before the
 * network is built.
 */
#include "convert/gates/GateNetwork.h"

#include "host/ShortText.h"
#include "host/TextFile.h"

#include <algorithm>
#include <utility>

namespace gates {

void GateNetwork::Clear() {
    for (GateRecord& record : Records) {
        record = GateRecord{};
    }
    Count = 0;
    InputRegionEnd = 0;
    TermRegionEnd = 0;
    OutputGateRegionEnd = 0;
    OutputPortRegionEnd = 0;
}

void GateNetwork::Remove(int i) {
    // rotate moves record i to the last slot and shifts every later record down one (old record 4
    // becomes record 3 for i = 3), so the table keeps its size and the freed last slot is reset.
    std::rotate(Records.begin() + i, Records.begin() + i + 1, Records.end());
    Records.back() = GateRecord{};
}

GateRecord& GateNetwork::OpenAt(int i) {
    // rotate brings the last slot, unused while the table is not full, to index i and shifts
    // records i onward up one; that slot is then reset.
    std::rotate(Records.begin() + i, Records.end() - 1, Records.end());
    Records[static_cast<std::size_t>(i)] = GateRecord{};
    return Records[static_cast<std::size_t>(i)];
}

std::string IntToDecStr(int value) {
    // Negative values come out as "0".
    return std::to_string(value < 0 ? 0 : value);
}

std::string ComplementName(std::string_view name) {
    // The prefix is shortened for a leading underscore, so the result never has two underscores
    // after the N.
    const std::string prefix = !name.empty() && name[0] == '_' ? "N" : "N_";
    return host::StrPlusStr(prefix, name);
}

int GateFanIn(GateKind kind) {
    const int fanIn = FanInDigit(kind);
    // A digit of 0, as in kKindAnd itself, counts as one input.
    return fanIn == 0 ? 1 : fanIn;
}

std::string GateTypeName(GateKind kind) {
    if (IsLogicGate(kind)) {
        const int fanIn = FanInDigit(kind);
        if (fanIn == 9) {
            return {};
        }
        static const char* const families[] = {"AND", "OR", "NAND", "NOR"};
        // Digit 0 or 1 makes a one-input gate: kind 21 (NAND) gives "INV", kind 10 (OR) gives
        // "BUF".
        if (fanIn <= 1) {
            return IsInverting(FamilyOf(kind)) ? "INV" : "BUF";
        }
        // The family's enum value indexes families, matching the kind's tens digit.
        return families[static_cast<int>(FamilyOf(kind))];
    }
    switch (kind) {
    case kKindInverter:
    case kKindInvertedFlipFlop:
        return "INV";
    case kKindDFlipFlop:
        return "DFF";
    case kKindTFlipFlop:
        return "TFF";
    case kKindJKFlipFlop:
        return "JKFF";
    case kKindSRFlipFlop:
        return "SRFF";
    case kKindDummy:
        return "DUMMY";
    case kKindStuck:
        return "BUF";
    default:
        return {};
    }
}

std::string ComponentTypeName(GateKind kind) {
    if (IsLogicGate(kind)) {
        const int fanIn = FanInDigit(kind);
        // Wider gates get the digit appended: kind 23 gives "NAND3"; single-input and digit-9
        // kinds keep the plain word.
        if (fanIn <= 1 || fanIn == 9) {
            return GateTypeName(kind);
        }
        return GateTypeName(kind) + static_cast<char>('0' + fanIn);
    }
    switch (kind) {
    case kKindInputPort:
        return "PORTIN";
    case kKindOutputPort:
        return "PORTOUT";
    case kKindInvertedFlipFlop:
        return "IFF";
    case kKindVss:
        return "VSS";
    case kKindVdd:
        return "VDD";
    default:
        return GateTypeName(kind);
    }
}

LevelSplit SplitGateLevels(int k, int gateInputLimit, bool& convertError) {
    const int g = gateInputLimit;
    // Three levels of G-input gates take at most G cubed inputs; the product is formed in long
    // long so a large limit cannot overflow int.
    if (static_cast<long long>(g) * g * g < k) {
        host::consoleLine("ERROR: " + IntToDecStr(k) +
                          " INPUTS NOT REALIZABLE WITH TRIPLE FACTORED " + IntToDecStr(g) +
                          "-INPUT GATES");
        convertError = true;
    }
    LevelSplit split;
    // P1 is k over G rounded up; with G = 8, k = 20 gives P1 = 3 and P2 = 1 (two levels), k = 70
    // gives P1 = 9 and P2 = 2 (three levels), k = 5 gives one level and k = 0 none.
    split.P1 = k / g + (k % g != 0 ? 1 : 0);
    if (split.P1 >= 2) {
        split.P2 = split.P1 / g + (split.P1 % g != 0 ? 1 : 0);
        split.ThreeLevel = split.P2 >= 2;
    }
    return split;
}

int GateLevelCount(int k, int gateInputLimit, bool& convertError) {
    const LevelSplit split = SplitGateLevels(k, gateInputLimit, convertError);
    if (split.ThreeLevel) {
        return 3;
    }
    if (split.P2 > 0) {
        return 2;
    }
    return split.P1 > 0 ? 1 : 0;
}

int ExcitationCount(const convert::MinimizedResult& model) {
    // JK and SR flip-flops each take two excitation inputs.
    const bool twoInputs = model.FlipFlopType == "JK" || model.FlipFlopType == "SR";
    return twoInputs ? 2 * model.FlipFlopCount : model.FlipFlopCount;
}

bool FlipFlopCountFits(const convert::MinimizedResult& model) {
    return model.FlipFlopCount >= 0 && model.FlipFlopCount <= model.InputCount &&
           ExcitationCount(model) <= model.OutputCount;
}

void AdjustTermPolarity(convert::MinimizedResult& model, GateLimits& limits) {
    if (!model.InvOption) {
        return;
    }
    const int g = limits.GateInputLimit;
    limits.OutputLevels = 0;
    // For each output, count the terms feeding it (output column not '.'); OutputLevels ends as
    // the deepest level count over all outputs.
    for (int o = 1; o <= model.OutputCount; ++o) {
        int n = 0;
        for (int t = 1; t <= model.TermCount; ++t) {
            if (convert::TermOutputAt(model, t, o) != '.') {
                ++n;
            }
        }
        limits.OutputLevels =
            std::max(limits.OutputLevels, GateLevelCount(n, g, model.ConvertError));
    }
    const bool twoOutputLevels = limits.OutputLevels == 2;
    for (int t = 1; t <= model.TermCount; ++t) {
        std::string& inputs = model.TermInputs[static_cast<std::size_t>(t)];
        // Scanning stops at the shorter of the input count and the string, so a short row is never
        // read past its end.
        const int width = std::min<int>(model.InputCount, static_cast<int>(inputs.size()));
        int n = 0;
        for (int c = 0; c < width; ++c) {
            if (inputs[static_cast<std::size_t>(c)] != '-') {
                ++n;
            }
        }
        bool complement;
        // A one-literal term is complemented when outputs are not two levels deep, flipped again
        // by OffMode: OutputLevels 1 with OffMode false complements it.
        if (n == 1) {
            complement = !twoOutputLevels != model.OffMode;
        } else {
            // Otherwise the term is complemented when its own two-level parity differs from the
            // outputs', flipped by OffMode: a 10-literal term under G = 8 is two levels, so with
            // two-level outputs and OffMode false it stays.
            const bool twoTermLevels = GateLevelCount(n, g, model.ConvertError) == 2;
            complement = (twoTermLevels != twoOutputLevels) != model.OffMode;
        }
        if (!complement) {
            continue;
        }
        // Only '0' and '1' swap; '-' positions stay don't-care.
        for (int c = 0; c < width; ++c) {
            char& ch = inputs[static_cast<std::size_t>(c)];
            if (ch == '0') {
                ch = '1';
            } else if (ch == '1') {
                ch = '0';
            }
        }
    }
}

void IncGateCount(GateNetwork& network) {
    ++network.Count;
}

void BumpElementCounts(GateNetwork& network) {
    ++network.Count;
    ++network.OutputGateRegionEnd;
    ++network.OutputPortRegionEnd;
}

bool HasLongSignalName(const convert::MinimizedResult& model) {
    // Names of more than six characters count as long; both tables are read from index 1.
    constexpr std::size_t longestQuietName = 6;
    for (int i = 1; i <= model.InputCount; ++i) {
        if (model.InputNames[static_cast<std::size_t>(i)].size() > longestQuietName) {
            return true;
        }
    }
    for (int o = 1; o <= model.OutputCount; ++o) {
        if (model.OutputNames[static_cast<std::size_t>(o)].size() > longestQuietName) {
            return true;
        }
    }
    return false;
}

} // namespace gates
