// Pin geometry, the line writers and routing's refusal of an undriven input, on hand-made
// networks and libraries.
#include "convert/gates/SchematicSheet.h"
#include "tests/support/TestSupport.h"

#include "host/IORedirect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gates::SheetPoint;

// sheet is declared last because it is built from references to model, network, library and lines.
// Members are initialised in declaration order, so moving it up would hand it members not yet
// constructed. Every line the sheet writes lands in lines.
struct Fixture {
    convert::MinimizedResult model;
    gates::GateNetwork network;
    gates::GateLibrary library;
    std::vector<std::string> lines;
    gates::SchematicSheet sheet{model, network, library, {},
                                [this](const std::string& l) { lines.push_back(l); }};

    /// One component whose every pin and output lies at library (3, 2), stored as (48, 32).
    void component(const std::string& name) {
        // The pre-increment puts the first component at index 1, so components are counted from 1.
        // The pin is active low so that the geometry test can check that flag.
        gates::LibraryComponent& c = library.Components[static_cast<std::size_t>(++library.ComponentCount)];
        c.Name = name;
        c.Symbol = "sym";
        c.InputPinCount = 1;
        c.OutputPinCount = 1;
        c.InputPins[1] = {48, 32};
        c.InputActiveLow[1] = true;
        c.OutputPins[1] = {48, 32};
        c.Width = 64;
        c.Height = 48;
    }

    int element(gates::GateKind kind, gates::GateRole role, SheetPoint at) {
        // Elements are numbered from 1 as well, and the returned index is what the pin functions
        // take.
        gates::GateRecord& r = network[++network.Count];
        r.Kind = kind;
        r.Role = role;
        r.X = at.x;
        r.Y = at.y;
        return network.Count;
    }
};

// With the pin at (48, 32) and each element at (1000, 500): the mirrored flip-flop subtracts both
// offsets, giving (952, 468); the unrotated output gate adds x and subtracts y, giving (1048,
// 468); the turned term gate swaps the offsets and adds them, giving (1032, 548). The extent stays
// 64 by 48 in every orientation.
TEST(PinGeometry, OrientationByRole) {
    Fixture f;
    f.component("DFF");
    f.component("AND2");
    f.component("OR2");
    struct Case {
        const char* name;
        gates::GateKind kind;
        gates::GateRole role;
        SheetPoint pin;
    };
    const Case cases[] = {
        {"flip-flop, mirrored", gates::kKindDFlipFlop, gates::kRoleFlipFlop, {952, 468}},
        {"term gate, turned", 2, gates::kRoleTermSingle, {1032, 548}},
        {"output gate, unrotated", 12, gates::kRoleOutputSingle, {1048, 468}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds a new element, so e is 1, 2 and 3 in turn while the components stay the
        // same.
        const int e = f.element(c.kind, c.role, {1000, 500});
        EXPECT_EQ(gates::OutputPinPosition(f.sheet, e, 1), c.pin);
        EXPECT_EQ(gates::InputPinPosition(f.sheet, e, 1), c.pin);
        EXPECT_TRUE(gates::InputPinActiveLow(f.sheet, e, 1));
        EXPECT_EQ(gates::GateExtent(f.sheet, e), (SheetPoint{64, 48}));
    }
}

// A dummy with no library entry still has a 32 by 32 extent, one input and its pins at its own
// place. A gate kind the empty library lacks gets zero extent and position and no active-low
// input, rather than failing.
TEST(PinGeometry, ComponentsTheLibraryLacks) {
    Fixture f;
    const int dummy = f.element(gates::kKindDummy, gates::kRoleTermSingle, {100, 200});
    EXPECT_EQ(gates::GateExtent(f.sheet, dummy), (SheetPoint{32, 32}));
    EXPECT_EQ(gates::InputPinPosition(f.sheet, dummy, 1), (SheetPoint{100, 200}));
    EXPECT_EQ(gates::OutputPinPosition(f.sheet, dummy, 1), (SheetPoint{100, 200}));
    EXPECT_EQ(gates::InputPinOffset(f.sheet, dummy, 1), (SheetPoint{0, 0}));
    EXPECT_EQ(gates::ElementInputCount(f.sheet, dummy), 1);
    const int gate = f.element(3, gates::kRoleTermSingle, {100, 200});
    EXPECT_EQ(gates::GateExtent(f.sheet, gate), (SheetPoint{0, 0}));
    EXPECT_EQ(gates::InputPinPosition(f.sheet, gate, 1), (SheetPoint{0, 0}));
    EXPECT_EQ(gates::InputPinOffset(f.sheet, gate, 1), (SheetPoint{999, 999}));
    EXPECT_FALSE(gates::InputPinActiveLow(f.sheet, gate, 1));
}

// Traced: the term gate at (100, 200) is turned and adds TurnedOffset (32, 48), giving 132 248
// R90; the output gate at (300, 400) adds Offset (16, -16), giving 316 384 R0. The dummy writes
// nothing but is moved to (5, 6). Instance names count placed symbols only, so there are just I1
// and I2.
TEST(SchematicLines, SymbolsPortsAndWires) {
    Fixture f;
    f.component("AND2");
    f.library.Components[1].Offset = {16, -16};
    f.library.Components[1].TurnedOffset = {32, 48};
    const int dummy = f.element(gates::kKindDummy, gates::kRoleTermSingle, {});
    const int term = f.element(2, gates::kRoleTermSingle, {});
    const int out = f.element(2, gates::kRoleOutputSingle, {});
    const int port = f.element(gates::kKindOutputPort, gates::kRoleOutputPort, {});
    const int missing = f.element(13, gates::kRoleOutputSingle, {});
    host::VectorLines console;
    {
        host::OutputRedirect redirect(console);
        EXPECT_TRUE(gates::PlaceGateSymbol(f.sheet, dummy, {5, 6}));
        EXPECT_TRUE(gates::PlaceGateSymbol(f.sheet, term, {100, 200}));
        EXPECT_TRUE(gates::PlaceGateSymbol(f.sheet, out, {300, 400}));
        // An output flag draws its wire from 16 units right of the point, a flip-flop flag from 16
        // units left of it; the flag and IOPIN sit at the far end.
        gates::PlacePortFlag(f.sheet, port, {500, 600}, "F", gates::kPortOut);
        gates::PlacePortFlag(f.sheet, port, {500, 700}, "Q1", gates::kPortFlipFlop);
        // A zero-length wire writes nothing but still sets the point that DrawWireTo continues
        // from, which is how WIRE 1 2 1 9 comes out.
        gates::DrawWire(f.sheet, {1, 2}, {1, 2});
        gates::DrawWireTo(f.sheet, {1, 9});
        // This element asks for OR3, which the library lacks, so the call returns false, prints
        // the message and sets ConvertError.
        EXPECT_FALSE(gates::PlaceGateSymbol(f.sheet, missing, {7, 8}));
    }
    EXPECT_EQ(f.network[dummy].X, 5);
    EXPECT_EQ(f.lines, (std::vector<std::string>{
                           "SYMBOL sym 132 248 R90", "SYMATTR InstName I1",
                           "SYMBOL sym 316 384 R0", "SYMATTR InstName I2", "WIRE 516 600 500 600",
                           "FLAG 516 600 F", "IOPIN 516 600 Out", "WIRE 484 700 500 700",
                           "FLAG 484 700 Q1", "IOPIN 484 700 Out", "WIRE 1 2 1 9"}));
    EXPECT_EQ(console.lines, (std::vector<std::string>{"COMPONENT OR3 NOT FOUND IN LIBRARY"}));
    EXPECT_TRUE(f.model.ConvertError);
}

// lines[2] is the rectangle that follows the two header lines. Lengthening both the first input
// name and the output name from 10 to 11 characters widens it from 416 to 448.
TEST(SchematicLines, SymbolWidthFollowsTheLongestNames) {
    struct Case {
        std::size_t length;
        const char* rectangle;
    };
    const Case cases[] = {
        {1, "RECTANGLE Wide 32 0 256 128"},
        {10, "RECTANGLE Wide 32 0 416 128"},
        {11, "RECTANGLE Wide 32 0 448 128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Fixture f;
        f.model.InputCount = 2;
        f.model.InputNames[1] = std::string(c.length, 'A');
        f.model.InputNames[2] = "B";
        f.model.OutputCount = 1;
        f.model.OutputNames[1] = std::string(c.length, 'F');
        const std::vector<std::string> lines = gates::SymbolFileLines(f.sheet);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], c.rectangle);
    }
}

// No output gate exists (OutputGateRegionEnd is 0), so nothing produces F. Routing the output port
// finds no source, prints the signal with the port's name, and draws nothing.
TEST(RouteWires, AnInputNoElementDrivesStopsTheDrawing) {
    Fixture f;
    f.component("PORTOUT");
    f.model.OutputCount = 1;
    f.model.OutputNames[1] = "F";
    const int port = f.element(gates::kKindOutputPort, gates::kRoleOutputPort, {});
    f.network[port].Name = "****";
    f.network[port].Inputs[1] = "F";
    f.network.OutputGateRegionEnd = 0;
    f.network.OutputPortRegionEnd = port;
    host::VectorLines console;
    {
        host::OutputRedirect redirect(console);
        gates::RouteWires(f.sheet);
    }
    EXPECT_EQ(console.lines,
              (std::vector<std::string>{"ERROR: NO SOURCE FOUND FOR SIGNAL F OF ****"}));
    EXPECT_TRUE(f.model.ConvertError);
    EXPECT_TRUE(f.lines.empty());
}

// The last check before a drawing is written: what a library of other geometry can make of
// it that the sheet cannot hold, that joins two nets, or that reads as a connection that is not
// there.
TEST(CheckDrawnSheet, WiresMeetingAnotherNetAndDrawingsOffTheSheet) {
    struct Wire {
        const char* net;
        SheetPoint a, b;
    };
    struct Case {
        const char* name;
        std::vector<Wire> extra;
        SheetPoint gateAt;
        const char* line; ///< empty when the drawing is sound
        SheetPoint secondGateAt{}; ///< a second AND2, G, with nothing wired; none at (0, 0)
    };
    // An AND2 at (160, 400), unrotated: A at (160, 384), B at (160, 368), F out at (224, 384).
    const std::vector<Wire> sound = {{"A", {100, 384}, {160, 384}},
                                     {"B", {100, 368}, {160, 368}},
                                     {"F", {224, 384}, {300, 384}}};
    // Per these cases, a wire 2 units off a symbol edge counts as running along it and 3 units
    // does not, and 5 units along an edge fail where 4 pass. A body's bottom edge is at the placed
    // y. At 464 the second body spans 416 to 464, 16 units clear of the first; at 456 it starts at
    // 408, only 8 units clear, and is refused there. At (228, 340) it comes within 4 units of the
    // first body's corner at (224, 352).
    const Case cases[] = {
        {"sound", {}, {160, 400}, ""},
        {"crossing without a joint", {{"C", {130, 300}, {130, 420}}}, {160, 400}, ""},
        {"wire over the output pin", {{"X", {224, 300}, {224, 420}}}, {160, 400},
         "ERROR: SIGNAL X WOULD MEET SIGNAL F AT 224 384, SCHEMATIC NOT WRITTEN"},
        {"wire through a pin", {{"B", {160, 360}, {160, 390}}}, {160, 400},
         "ERROR: SIGNAL B WOULD MEET SIGNAL A AT 160 384, SCHEMATIC NOT WRITTEN"},
        {"wire ending on another net's wire", {{"C", {130, 300}, {130, 384}}}, {160, 400},
         "ERROR: SIGNAL C WOULD MEET SIGNAL A AT 130 384, SCHEMATIC NOT WRITTEN"},
        {"wire past the right edge", {{"F", {300, 384}, {14096, 384}}}, {160, 400},
         "ERROR: SCHEMATIC OF 14096 X 400 DOES NOT FIT THE SHEET OF 14080 X 10880, SCHEMATIC NOT "
         "WRITTEN"},
        {"wire left of the sheet", {{"A", {100, 384}, {-16, 384}}}, {160, 400},
         "ERROR: SCHEMATIC OF 316 X 400 DOES NOT FIT THE SHEET OF 14080 X 10880, SCHEMATIC NOT "
         "WRITTEN"},
        {"symbol below the sheet", {}, {160, 10896},
         "ERROR: SCHEMATIC OF 300 X 10896 DOES NOT FIT THE SHEET OF 14080 X 10880, SCHEMATIC NOT "
         "WRITTEN"},
        // The body lies from (160, 352) to (224, 400).
        {"wire along the top edge", {{"C", {170, 352}, {200, 352}}}, {160, 400},
         "ERROR: SIGNAL C WOULD RUN ALONG THE OUTLINE OF THE SYMBOL OF F AT 170 352, SCHEMATIC "
         "NOT WRITTEN"},
        {"wire two units left of the left edge", {{"C", {158, 300}, {158, 360}}}, {160, 400},
         "ERROR: SIGNAL C WOULD RUN ALONG THE OUTLINE OF THE SYMBOL OF F AT 158 352, SCHEMATIC "
         "NOT WRITTEN"},
        {"wire three units above the top edge", {{"C", {150, 349}, {230, 349}}}, {160, 400}, ""},
        {"wire on the right edge for four units", {{"C", {224, 340}, {224, 356}}}, {160, 400}, ""},
        {"wire on the bottom edge for five units", {{"C", {195, 400}, {200, 400}}}, {160, 400},
         "ERROR: SIGNAL C WOULD RUN ALONG THE OUTLINE OF THE SYMBOL OF F AT 195 400, SCHEMATIC "
         "NOT WRITTEN"},
        {"bodies a grid step apart", {}, {160, 400}, "", {160, 464}},
        {"bodies half a grid step apart", {}, {160, 400},
         "ERROR: THE SYMBOLS OF F AND G WOULD TOUCH AT 160 408, SCHEMATIC NOT WRITTEN", {160, 456}},
        {"bodies corner to corner", {}, {160, 400},
         "ERROR: THE SYMBOLS OF F AND G WOULD TOUCH AT 228 352, SCHEMATIC NOT WRITTEN", {228, 340}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        gates::LibraryComponent& and2 = f.library.Components[1];
        f.library.ComponentCount = 1;
        and2.Name = "AND2";
        and2.Symbol = "and2";
        and2.InputPinCount = 2;
        and2.OutputPinCount = 1;
        and2.InputPins[1] = {0, 16};
        and2.InputPins[2] = {0, 32};
        and2.InputPresent[1] = and2.InputPresent[2] = true;
        and2.OutputPins[1] = {64, 16};
        and2.OutputPresent[1] = true;
        and2.Width = 64;
        and2.Height = 48;
        // The gate is named F, after its output net, and the refusal texts use that name for its
        // symbol.
        const int gate = f.element(2, gates::kRoleOutputSingle, c.gateAt);
        f.network[gate].Name = "F";
        f.network[gate].Inputs[1] = "A";
        f.network[gate].Inputs[2] = "B";
        if (c.secondGateAt != SheetPoint{}) {
            f.network[f.element(2, gates::kRoleOutputSingle, c.secondGateAt)].Name = "G";
        }
        std::vector<Wire> wires = sound;
        wires.insert(wires.end(), c.extra.begin(), c.extra.end());
        for (const Wire& w : wires) {
            // wireNet tags each drawn wire with its net, which lets the check name the two signals
            // that would meet.
            f.sheet.wireNet = w.net;
            gates::DrawWire(f.sheet, w.a, w.b);
        }
        host::VectorLines console;
        bool sheetSound = false;
        {
            host::OutputRedirect redirect(console);
            sheetSound = gates::CheckDrawnSheet(f.sheet);
        }
        // A refusal must return false, set ConvertError and print exactly the expected line; a
        // sound sheet prints nothing.
        EXPECT_EQ(sheetSound, !*c.line);
        EXPECT_EQ(f.model.ConvertError, *c.line != 0);
        EXPECT_EQ(console.lines, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
}

} // namespace
