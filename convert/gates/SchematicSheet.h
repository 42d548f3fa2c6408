// The schematic converter's drawing: pin geometry of the library symbols, the schematic and
// block symbol lines, placement of the gate network on the sheet and the wires between pins.
#pragma once

#include "convert/MinimizedResult.h"
#include "convert/gates/GateLibrary.h"
#include "convert/gates/GateNetwork.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gates {

/// Room past the built network for the ports that routing adds: clock, reset, preset, test
/// mode, scan input, scan output and one output port for each flip-flop.
inline constexpr int kPortReserve = 6 + convert::kMaxSignals;

/// The left edge of the input column.
inline constexpr std::int32_t kLayoutOriginX = 256;
/// The top of the network when there are no flip-flops.
inline constexpr std::int32_t kLayoutTopY = 160;
/// Room above the network for each flip-flop: they are stacked upwards from the origin.
inline constexpr std::int32_t kFlipFlopRoom = 272;

struct SchematicLayout {
    std::int32_t OriginX = kLayoutOriginX;
    std::int32_t OriginY = kLayoutTopY;
    std::int32_t GridStep = kGridStep;
};

/// Which ports routing made, and their polarity.
struct PortFlags {
    bool Clock = false, ClockLow = false;
    bool Reset = false, ResetLow = false;
    bool Preset = false, PresetLow = false;
    bool ScanPath = false;          ///< SCIN, the chain and SCOUT
    bool TestMode = false, TestLow = false; ///< the test-mode port, also without a scan path
};

/// Port kinds of PlacePortFlag.
enum PortFlagKind { kPortIn = 1, kPortOut = 2, kPortControl = 3, kPortFlipFlop = 4 };

/// A wire as written, with the net it belongs to (the name of the element that drives it, or
/// the port's name).
struct DrawnWire {
    SheetPoint a;
    SheetPoint b;
    std::string net;
};

/// One drawing: the network and library it draws, where its lines go and what placement and
/// routing keep for the symbol writer and the final check.
struct SchematicSheet {
    /// A sheet with nothing drawn yet; its lines go to writeLine.
    SchematicSheet(convert::MinimizedResult& model, GateNetwork& network,
                   const GateLibrary& library, const GateLimits& limits,
                   std::function<void(const std::string&)> writeLine,
                   const SchematicLayout& layout = {})
        : model(model), network(network), library(library), limits(limits),
          writeLine(std::move(writeLine)), layout(layout) {}

    convert::MinimizedResult& model;
    GateNetwork& network;
    const GateLibrary& library;
    GateLimits limits;
    std::function<void(const std::string&)> writeLine;
    SchematicLayout layout;
    SheetPoint pen;
    int instance = 0;
    std::int32_t RightEdge = 0;
    std::int32_t ScanTrackX = 0;
    PortFlags ports;
    int LeftPinCount = 0;
    int RightPinCount = 0;
    /// The net of the wires drawn next; every written wire is kept with it.
    std::string wireNet;
    std::vector<DrawnWire> wires;
    /// The last element index routing used for the ports it made (Count when none).
    int LastPort = 0;
};

// --- Pin geometry ---------------------------------------------------------------------------

/// (width, height) of the element's component; a DUMMY the library lacks takes 32 x 32.
SheetPoint GateExtent(const SchematicSheet& s, int e);
/// Input pin k as the library stores it; kAbsentPinDistance in both for a component the library
/// lacks.
SheetPoint InputPinOffset(const SchematicSheet& s, int e, int k);
SheetPoint InputPinPosition(const SchematicSheet& s, int e, int k);
SheetPoint OutputPinPosition(const SchematicSheet& s, int e, int k);
bool InputPinActiveLow(const SchematicSheet& s, int e, int k);
/// Input pins of the element's component (1 for a DUMMY the library lacks).
int ElementInputCount(const SchematicSheet& s, int e);
/// "R0", "M0" or "R90" by the element's role.
std::string ElementOrientation(GateRole role);

// --- Schematic and symbol lines ---------------------------------------------------------------

/// The symbol and instance-name lines; false with "COMPONENT ... NOT FOUND IN LIBRARY" and the
/// error flag when the library lacks the component (a DUMMY is then a point, drawn as nothing).
bool PlaceGateSymbol(SchematicSheet& s, int e, SheetPoint p);
void PlacePortFlag(SchematicSheet& s, int e, SheetPoint p, const std::string& name, int kind);
void DrawWire(SchematicSheet& s, SheetPoint a, SheetPoint b);
void DrawWireTo(SchematicSheet& s, SheetPoint b);
/// The block symbol's lines, from the pin counts and port flags that routing left.
std::vector<std::string> SymbolFileLines(const SchematicSheet& s);

// --- Placement and routing --------------------------------------------------------------------

SchematicLayout InitLayoutOrigin(int flipFlopCount);
bool SamePoint(SheetPoint a, SheetPoint b);
/// Places every element and writes its symbol or port; stops at a missing component.
void PlaceElements(SchematicSheet& s);
/// The element driving input k of element e, 0 when no element carries that name.
int FindDriverPin(const SchematicSheet& s, int e, int k, SheetPoint& point);
/// Draws every connection, adds the control and flip-flop ports and counts the symbol's pins.
/// An input whose driver is missing is reported and sets the error flag.
void RouteWires(SchematicSheet& s);

// --- Check of the finished drawing --------------------------------------------------------------

/// The least room between two symbol bodies.
inline constexpr std::int32_t kBodyGap = kGridStep;
/// A wire this close to a body's edge (in sheet units) lies on it ...
inline constexpr std::int32_t kOutlineDistance = 2;
/// ... and it may do so for this much of its length only (where it meets a pin, or crosses).
inline constexpr std::int32_t kOutlineRun = 4;

/// What a library of other geometry may still make of a drawing, refused before it is written:
/// a symbol, wire or port off the sheet; a wire that meets a pin or a wire of another net (it
/// would join the two); two bodies less than kBodyGap apart, or a wire along a body's outline
/// (both read as connections that are not there). Prints the one line and sets the error flag;
/// true when sound.
bool CheckDrawnSheet(SchematicSheet& s);

} // namespace gates
