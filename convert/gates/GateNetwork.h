// The gate network that the netlist and schematic converters build from a minimised cover: one
// table of gate records with kind and role codes, and the small gate-level routines both use.
#pragma once

#include "convert/MinimizedResult.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gates {

inline constexpr int kMaxGates = 1100;
inline constexpr int kMaxGateInputs = 8;
/// Gate-input limit when no usable gate library is given.
inline constexpr int kDefaultGateInputLimit = 8;

/// Below 40 a logic gate: tens digit the family (0 AND, 1 OR, 2 NAND, 3 NOR), units the fan-in;
/// read and made only through the functions below.
using GateKind = std::uint8_t;
/// Where a record stands in the network.
using GateRole = std::uint8_t;

inline constexpr GateKind kKindAnd = 0;
inline constexpr GateKind kKindOr = 10;
inline constexpr GateKind kKindNand = 20;
inline constexpr GateKind kKindNor = 30;
/// The first kind that is not a logic gate.
inline constexpr GateKind kKindInputPort = 40;
inline constexpr GateKind kKindOutputPort = 41;
inline constexpr GateKind kKindInverter = 50;
inline constexpr GateKind kKindInvertedFlipFlop = 51;
inline constexpr GateKind kKindDFlipFlop = 52;
inline constexpr GateKind kKindTFlipFlop = 53;
inline constexpr GateKind kKindJKFlipFlop = 54;
inline constexpr GateKind kKindSRFlipFlop = 55;
inline constexpr GateKind kKindVss = 60;
inline constexpr GateKind kKindVdd = 61;
inline constexpr GateKind kKindDummy = 70;
inline constexpr GateKind kKindStuck = 71;

/// The logic gate families, in the order of their kind codes.
enum class GateFamily : std::uint8_t { And, Or, Nand, Nor };

/// AND, OR, NAND or NOR of some fan-in; every kind from the input port on is something else.
constexpr bool IsLogicGate(GateKind kind) {
    return kind < kKindInputPort;
}

/// The family of a logic gate kind.
constexpr GateFamily FamilyOf(GateKind kind) {
    return static_cast<GateFamily>(kind / 10);
}

/// The fan-in digit of a logic gate kind; 0 and 1 make a buffer (AND, OR) or an inverter.
constexpr int FanInDigit(GateKind kind) {
    return kind % 10;
}

/// The logic gate kind of a family with a fan-in digit (0..9).
constexpr GateKind LogicGateKind(GateFamily family, int fanIn) {
    return static_cast<GateKind>(10 * static_cast<int>(family) + fanIn);
}

/// Whether the family inverts its output (NAND, NOR).
constexpr bool IsInverting(GateFamily family) {
    return family == GateFamily::Nand || family == GateFamily::Nor;
}

/// The family after this one in the order AND, OR, NAND, NOR; NOR has none.
constexpr GateFamily NextFamily(GateFamily family) {
    return static_cast<GateFamily>(static_cast<int>(family) + 1);
}

inline constexpr GateRole kRoleInputPort = 1;
inline constexpr GateRole kRoleInputInverter = 2;
inline constexpr GateRole kRoleFlipFlop = 3;
inline constexpr GateRole kRoleInvertedOutput = 4;
inline constexpr GateRole kRoleTerm3First = 5;
inline constexpr GateRole kRoleTerm3Second = 6;
inline constexpr GateRole kRoleTerm3Top = 7;
inline constexpr GateRole kRoleTerm2First = 8;
inline constexpr GateRole kRoleTerm2Top = 9;
inline constexpr GateRole kRoleTermSingle = 10;
inline constexpr GateRole kRoleOutput3First = 11;
inline constexpr GateRole kRoleOutput3Second = 12;
inline constexpr GateRole kRoleOutput3Top = 13;
inline constexpr GateRole kRoleOutput2First = 14;
inline constexpr GateRole kRoleOutput2Top = 15;
inline constexpr GateRole kRoleOutputSingle = 16;
inline constexpr GateRole kRoleOutputPort = 17;
inline constexpr GateRole kRoleControlPort = 18;
inline constexpr GateRole kRoleFlipFlopPort = 19;

/// Constant nets.
inline constexpr std::string_view kVdd = "VDD";
inline constexpr std::string_view kVss = "VSS";

/// One record of the network, for both converters; the netlist never sets the position.
struct GateRecord {
    GateKind Kind = 0;
    GateRole Role = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::string Name;
    /// Slots 1..8, filled from slot 1 without gaps; slot 0 unused.
    std::array<std::string, kMaxGateInputs + 1> Inputs;
};

using NetlistGate = GateRecord;
using SchematicElement = GateRecord;

/// Records 1..Count of a table of 1100, with the region ends the builder keeps.
struct GateNetwork {
    std::vector<GateRecord> Records = std::vector<GateRecord>(kMaxGates + 1);
    int Count = 0;
    int InputRegionEnd = 0;
    int TermRegionEnd = 0;
    int OutputGateRegionEnd = 0;
    int OutputPortRegionEnd = 0;

    GateRecord& operator[](int i) { return Records[static_cast<std::size_t>(i)]; }
    const GateRecord& operator[](int i) const { return Records[static_cast<std::size_t>(i)]; }

    /// Every record back to kind 0, role 0, position 0, 0 and empty names; counts 0.
    void Clear();
    /// Removes record i; the later records move one place down. Counts are the caller's.
    void Remove(int i);
    /// Makes room at index i (at most Count + 1); the later records move one place up and the
    /// new record i is empty. The table must not be full. Counts are the caller's.
    GateRecord& OpenAt(int i);
};

/// The limits the routines and the builder work under.
struct GateLimits {
    int GateInputLimit = kDefaultGateInputLimit;
    int OutputGateLimit = kDefaultGateInputLimit;
    /// Levels of the deepest output function; set by AdjustTermPolarity, used by the INV pass.
    int OutputLevels = 0;
};

/// The decimal digits of a value of 0 or more.
std::string IntToDecStr(int value);

/// "N_" + name, or "N" + name for a name beginning with '_'; cut to 255 characters.
std::string ComplementName(std::string_view name);

/// The kind's fan-in digit, 0 counting as 1.
int GateFanIn(GateKind kind);

/// The netlist's type word of a kind ("AND", "BUF", "DFF", ...); empty for a kind no record has.
std::string GateTypeName(GateKind kind);

/// The gate library component that draws a kind ("AND3", "PORTIN", "IFF", ...); empty for a
/// kind no record has.
std::string ComponentTypeName(GateKind kind);

/// How a function of k inputs is built under a gate-input limit: P1 first-level gates, P2
/// second-level gates, three levels when P2 is 2 or more.
struct LevelSplit {
    int P1 = 0;
    int P2 = 0;
    bool ThreeLevel = false;
};

/// The split of k inputs under the limit G. When G cubed is less than k the console gets the
/// "NOT REALIZABLE" error line and `convertError` is set; the split is still given.
LevelSplit SplitGateLevels(int k, int gateInputLimit, bool& convertError);

/// 0..3: the levels SplitGateLevels gives for k (it reports as SplitGateLevels does).
int GateLevelCount(int k, int gateInputLimit, bool& convertError);

/// Whether an input or output name (state variables and excitation signals included) is longer
/// than the six characters the outside tools read safely.
bool HasLongSignalName(const convert::MinimizedResult& model);

/// Flip-flop count, doubled for JK and SR (two excitation inputs each).
int ExcitationCount(const convert::MinimizedResult& model);

/// Whether the flip-flop count of the log fits the name tables: the state variables among the
/// inputs and the excitation signals among the outputs. A damaged log fails it.
bool FlipFlopCountFits(const convert::MinimizedResult& model);

/// Under the INV option: sets OutputLevels and complements the literals of the terms whose gate
/// level ends up inverted, so that the inverting network computes the cover. Otherwise nothing.
void AdjustTermPolarity(convert::MinimizedResult& model, GateLimits& limits);

/// The netlist's count after an inserted output inverter.
void IncGateCount(GateNetwork& network);

/// The schematic's counts after an inserted output inverter (the input and term regions stay).
void BumpElementCounts(GateNetwork& network);

} // namespace gates
