/*
 * Writes the sheet's drawing lines through the sheet's writeLine and builds the block symbol's
 * lines. Symbol placement stores each element's position for later pin geometry; port flags and
 * wires are also kept in the sheet's wire list under the current wireNet. DrawWire and DrawWireTo
 * share the sheet's pen, so a route is a DrawWire followed by DrawWireTo steps. SymbolFileLines
 * depends on the pin counts and port flags that routing leaves.
 */
#include "convert/gates/SchematicSheet.h"

#include "host/FileRoutines.h"

#include <algorithm>
#include <cmath>

namespace gates {
namespace {

std::string num(std::int64_t v) {
    return std::to_string(v);
}

std::string point(SheetPoint p) {
    return num(p.x) + " " + num(p.y);
}

} // namespace

// The position is stored before any line is written, so both a DUMMY the library lacks and a
// component whose symbol is DUMMY keep their place while drawing nothing. Instance names count up
// from I1 across the whole sheet.
bool PlaceGateSymbol(SchematicSheet& s, int e, SheetPoint p) {
    GateRecord& element = s.network[e];
    const std::string name = ComponentTypeName(element.Kind);
    const int index = FindComponent(s.library, name);
    if (index == 0) {
        if (name == "DUMMY") {
            element.X = p.x;
            element.Y = p.y;
            return true;
        }
        host::consoleLine("COMPONENT " + name + " NOT FOUND IN LIBRARY");
        s.model.ConvertError = true;
        return false;
    }
    const LibraryComponent& c = s.library.Components[static_cast<std::size_t>(index)];
    element.X = p.x;
    element.Y = p.y;
    if (c.Symbol != "DUMMY") {
        const std::string orientation = ElementOrientation(element.Role);
        // Only "R0" uses the plain offset; "M0" and "R90" both take the turned offset.
        const SheetPoint offset = orientation == "R0" ? c.Offset : c.TurnedOffset;
        s.writeLine("SYMBOL " + c.Symbol + " " + point({p.x + offset.x, p.y + offset.y}) + " " +
                    orientation);
        s.writeLine("SYMATTR InstName I" + num(++s.instance));
    }
    return true;
}

// The flag sits one grid step left of p for input and flip-flop ports, and one step right
// otherwise. Control ports are marked In along with input ports. The caller must set wireNet
// first, because the stub is recorded under it.
void PlacePortFlag(SchematicSheet& s, int e, SheetPoint p, const std::string& name, int kind) {
    GateRecord& element = s.network[e];
    element.X = p.x;
    element.Y = p.y;
    const bool left = kind == kPortIn || kind == kPortFlipFlop;
    const bool in = kind == kPortIn || kind == kPortControl;
    const SheetPoint flag{left ? p.x - kGridStep : p.x + kGridStep, p.y};
    s.writeLine("WIRE " + point(flag) + " " + point(p));
    s.wires.push_back({flag, p, s.wireNet});
    s.writeLine("FLAG " + point(flag) + " " + name);
    s.writeLine("IOPIN " + point(flag) + (in ? " In" : " Out"));
}

void DrawWire(SchematicSheet& s, SheetPoint a, SheetPoint b) {
    // A zero-length wire is neither written nor kept, but the pen still moves to b, so a following
    // DrawWireTo starts from there.
    if (!(a == b)) {
        s.writeLine("WIRE " + point(a) + " " + point(b));
        s.wires.push_back({a, b, s.wireNet});
    }
    s.pen = b;
}

void DrawWireTo(SchematicSheet& s, SheetPoint b) {
    DrawWire(s, s.pen, b);
}

std::vector<std::string> SymbolFileLines(const SchematicSheet& s) {
    const convert::MinimizedResult& m = s.model;
    const int excitation = ExcitationCount(m);
    std::size_t longestInput = 0;
    std::size_t longestOutput = 0;
    for (int i = m.FlipFlopCount + 1; i <= m.InputCount; ++i) {
        longestInput = std::max(longestInput, m.InputNames[static_cast<std::size_t>(i)].size());
    }
    for (int o = excitation + 1; o <= m.OutputCount; ++o) {
        longestOutput = std::max(longestOutput, m.OutputNames[static_cast<std::size_t>(o)].size());
    }
    // Names are widened by a fifth and rounded. For example, a longest input of 5 characters gives
    // 6 and a longest output of 3 gives 4, so the width is 16 × 10 = 160, which is then raised to
    // the 224 minimum.
    const auto widened = [](std::size_t length) {
        return static_cast<std::int64_t>(std::lround(1.2 * static_cast<double>(length)));
    };
    const std::int64_t w = std::max<std::int64_t>(224, 16 * (widened(longestInput) +
                                                            widened(longestOutput)));

    std::vector<std::string> left;
    const PortFlags& f = s.ports;
    if (f.Clock) {
        left.push_back(f.ClockLow ? "nCLK" : "CLK");
    }
    if (f.Reset) {
        left.push_back(f.ResetLow ? "nRST" : "RST");
    }
    if (f.Preset) {
        left.push_back(f.PresetLow ? "nPRST" : "PRST");
    }
    // Inputs are listed last to first, skipping the first FlipFlopCount names, which are the state
    // variables.
    for (int i = m.InputCount; i > m.FlipFlopCount; --i) {
        left.push_back(m.InputNames[static_cast<std::size_t>(i)]);
    }
    if (f.ScanPath) {
        left.push_back("SCIN");
    }
    if (f.TestMode) {
        left.push_back(f.TestLow ? "nTSTM" : "TSTM");
    }
    std::vector<std::string> right;
    // With RegOutOption the state variables get output pins and SCOUT is not listed, which matches
    // routing naming the last flip-flop's own pin as the scan output.
    if (m.RegOutOption) {
        for (int k = m.FlipFlopCount; k >= 1; --k) {
            right.push_back(m.InputNames[static_cast<std::size_t>(k)]);
        }
    } else if (f.ScanPath) {
        right.push_back("SCOUT");
    }
    for (int o = m.OutputCount; o > excitation; --o) {
        right.push_back(m.OutputNames[static_cast<std::size_t>(o)]);
    }

    // With 3 left pins and 2 right pins, h = 32 × 3 + 64 = 160. Left pins then fall at y = 112, 80
    // and 48, with the first listed name lowest.
    const std::int64_t h =
        32 * static_cast<std::int64_t>(std::max(left.size(), right.size())) + 64;
    const std::int64_t middle = w / 2 + 32;
    std::vector<std::string> lines = {
        "Version 4",
        "SymbolType BLOCK",
        "RECTANGLE Wide 32 0 " + num(w + 32) + " " + num(h),
        "WINDOW 0 " + num(middle) + " " + num(h - 16) + " Center 2",
        "WINDOW 1 " + num(middle) + " 16 Center 2",
    };
    std::int64_t y = h - 48;
    for (const std::string& name : left) {
        lines.push_back("PIN 0 " + num(y) + "  LEFT 36");
        lines.push_back("PINATTR PinName " + name);
        lines.push_back("LINE Normal 0 " + num(y) + " 32 " + num(y));
        y -= 32;
    }
    // Each right pin's lead runs from x back to w + 32, the rectangle's right edge, just as the
    // left leads end at its left edge x = 32.
    const std::int64_t x = w + 64;
    y = h - 48;
    for (const std::string& name : right) {
        lines.push_back("PIN " + num(x) + " " + num(y) + "  RIGHT 36");
        lines.push_back("PINATTR PinName " + name);
        lines.push_back("PINATTR Polarity OUT");
        lines.push_back("LINE Normal " + num(x) + " " + num(y) + " " + num(x - 32) + " " + num(y));
        y -= 32;
    }
    return lines;
}

} // namespace gates
