/*
 * Checks a laid-out schematic sheet before it is written and refuses it, with one console error,
 * on the first problem found. CheckDrawnSheet first makes sure the symbol bodies and wires lie
 * inside the sheet. drawnPins then lists every pin with its net, while NetNames joins each element
 * drawn as nothing to the signal it passes on. WireIndex finds the wires through each pin and wire
 * end, so that different nets meeting at a point, or a pin touching something it must not, are
 * caught. Last, bodies that come too close and wires that run along a body's outline are rejected.
 */
#include "convert/gates/SchematicSheet.h"

#include "host/FileRoutines.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace gates {
namespace {

// Formats a point as "x y" for the error messages; for example (120, 45) gives "120 45".
std::string pointText(SheetPoint p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

// Looks up the library component for element e by its kind's type name. FindComponent's result 0
// is taken as not found, so null means the element has no symbol to draw.
const LibraryComponent* componentOf(const SchematicSheet& s, int e) {
    const int index = FindComponent(s.library, ComponentTypeName(s.network[e].Kind));
    return index == 0 ? nullptr : &s.library.Components[static_cast<std::size_t>(index)];
}

/// Net names with the pass-throughs that are drawn as nothing joined to what they pass on.
class NetNames {
public:
    // Links the root of a to the root of b. After join("X", "A") and join("A", "B"), find("X")
    // gives "B".
    void join(const std::string& a, const std::string& b) { parent_[find(a)] = find(b); }
    // Follows the links until a name is missing from the map or maps to itself, so a name that was
    // never joined is its own root.
    std::string find(const std::string& name) {
        std::string n = name;
        for (auto it = parent_.find(n); it != parent_.end() && it->second != n;
             it = parent_.find(n)) {
            n = it->second;
        }
        return n;
    }

private:
    // Each name maps to the name it was joined to; a root is either absent or maps to itself.
    std::map<std::string, std::string> parent_;
};

/// The wires by the line they lie on, for finding the wires through a point.
class WireIndex {
public:
    // Files each wire under its y when it is horizontal and under its x when it is vertical. A
    // wire that is neither goes into no list, so through never finds it.
    explicit WireIndex(const std::vector<DrawnWire>& wires) : wires_(wires) {
        for (std::size_t i = 0; i < wires.size(); ++i) {
            if (wires[i].a.y == wires[i].b.y) {
                horizontal_[wires[i].a.y].push_back(i);
            }
            if (wires[i].a.x == wires[i].b.x) {
                vertical_[wires[i].a.x].push_back(i);
            }
        }
    }

    // Collects the wires whose span contains p, ends included: first the horizontal wires on p.y
    // that cover p.x, then the vertical wires on p.x that cover p.y.
    std::vector<std::size_t> through(SheetPoint p) const {
        std::vector<std::size_t> found;
        const auto within = [](std::int32_t v, std::int32_t a, std::int32_t b) {
            return std::min(a, b) <= v && v <= std::max(a, b);
        };
        if (const auto h = horizontal_.find(p.y); h != horizontal_.end()) {
            for (std::size_t i : h->second) {
                if (within(p.x, wires_[i].a.x, wires_[i].b.x)) {
                    found.push_back(i);
                }
            }
        }
        if (const auto v = vertical_.find(p.x); v != vertical_.end()) {
            for (std::size_t i : v->second) {
                if (within(p.y, wires_[i].a.y, wires_[i].b.y)) {
                    found.push_back(i);
                }
            }
        }
        return found;
    }

private:
    // Only a reference is held and the lists are built once in the constructor, so wires added to
    // the vector later are not indexed.
    const std::vector<DrawnWire>& wires_;
    std::map<std::int32_t, std::vector<std::size_t>> horizontal_;
    std::map<std::int32_t, std::vector<std::size_t>> vertical_;
};

// A pin's position and the net it belongs to.
struct Pin {
    SheetPoint at;
    std::string net; ///< empty for a pin that nothing may touch
};

/// Every pin of a drawn symbol with the net routing joined it to.
std::vector<Pin> drawnPins(const SchematicSheet& s, NetNames& names) {
    const GateNetwork& net = s.network;
    std::vector<Pin> pins;
    std::vector<int> flipFlops;
    // The flip-flops in network order; a flip-flop's place in this list decides its scan input.
    for (int e = 1; e <= net.Count; ++e) {
        if (net[e].Role == kRoleFlipFlop) {
            flipFlops.push_back(e);
        }
    }
    for (int e = 1; e <= net.Count; ++e) {
        const GateRecord& element = net[e];
        const LibraryComponent* c = componentOf(s, e);
        if (element.Role == kRoleInvertedOutput || element.Role == kRoleInputPort ||
            element.Role == kRoleOutputPort) {
            continue; // not drawn, or a port whose pin ends its own flag wire
        }
        // An element with no library component or with the "DUMMY" symbol has no pins. Joining its
        // name to its first input makes wires labelled with its name count as that input's net.
        if (c == nullptr || c->Symbol == "DUMMY") {
            // Drawn as nothing: its input passes on at one point.
            if (!element.Inputs[1].empty()) {
                names.join(element.Name, element.Inputs[1]);
            }
            continue;
        }
        // Only the inputs the component has get a pin; pin k sits at InputPinPosition(s, e, k).
        for (int k = 1; k <= kMaxComponentInputs; ++k) {
            if (!c->InputPresent[static_cast<std::size_t>(k)]) {
                continue;
            }
            std::string pinNet;
            if (element.Role != kRoleFlipFlop) {
                pinNet = element.Inputs[static_cast<std::size_t>(k)];
            } else {
                const std::string component = ComponentTypeName(element.Kind);
                // JKFF and SRFF use their second input for a second data signal; the other
                // flip-flops use pin 2 for the scan path, if there is one.
                const bool twoData = component == "JKFF" || component == "SRFF";
                const std::size_t place = static_cast<std::size_t>(
                    std::find(flipFlops.begin(), flipFlops.end(), e) - flipFlops.begin());
                const PortFlags& f = s.ports;
                switch (k) {
                case 1: pinNet = element.Inputs[1]; break;
                case 2:
                    if (twoData) {
                        pinNet = element.Inputs[2];
                    } else if (f.ScanPath) {
                        // Chains the scan path: the first flip-flop takes SCIN and each later one
                        // takes the name of the flip-flop before it, so the third takes the
                        // second's name.
                        pinNet = place == 0 ? "SCIN" : net[flipFlops[place - 1]].Name;
                    }
                    break;
                // Pins 3, 4 and 5, and pin 6 and above, go to the clock, reset, preset and
                // test-mode ports. The ...Low flags pick the n-prefixed name. When a port is off
                // in the flags the net is empty, so any wire or other pin at that point is an
                // error.
                case 3: pinNet = f.Clock ? (f.ClockLow ? "nCLK" : "CLK") : ""; break;
                case 4: pinNet = f.Reset ? (f.ResetLow ? "nRST" : "RST") : ""; break;
                case 5: pinNet = f.Preset ? (f.PresetLow ? "nPRST" : "PRST") : ""; break;
                default: pinNet = f.TestMode ? (f.TestLow ? "nTSTM" : "TSTM") : ""; break;
                }
            }
            pins.push_back({InputPinPosition(s, e, k), pinNet});
        }
        if (c->OutputPresent[1]) {
            // Output 1 carries the element's own name as its net.
            pins.push_back({OutputPinPosition(s, e, 1), element.Name});
        }
        if (c->OutputPresent[2]) {
            // A flip-flop's second output takes the name of the element right after it in the
            // network. For any other element, or for a flip-flop that is last, the pin gets an
            // empty net.
            const bool flipFlop = element.Role == kRoleFlipFlop && e < net.Count;
            pins.push_back({OutputPinPosition(s, e, 2), flipFlop ? net[e + 1].Name : ""});
        }
    }
    return pins;
}

/// The smallest and largest point of everything written.
struct Bounds {
    // Starting low at the sheet size and high at zero lets the first take set both corners. If
    // nothing is taken, low stays above high and the fit check still passes.
    SheetPoint low{kSheetWidth, kSheetHeight};
    SheetPoint high{0, 0};
    void take(SheetPoint p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
};

/// A drawn symbol's body: the box from its origin to its extent, in its orientation, and where
/// its symbol line puts it.
struct Body {
    Bounds box;
    SheetPoint symbolAt;
    std::string name; ///< the signal the element drives
};

// Builds each drawn element's box from its two corners, the origin and width/height, turned to its
// orientation. For example, an R0 element at (100, 200) of 40 by 30 takes (100, 200) and (140,
// 170), giving low (100, 170) and high (140, 200). It skips the same elements that drawnPins skips
// or treats as pass-throughs.
std::vector<Body> drawnBodies(const SchematicSheet& s) {
    std::vector<Body> bodies;
    const GateNetwork& net = s.network;
    for (int e = 1; e <= net.Count; ++e) {
        const GateRecord& element = net[e];
        const LibraryComponent* c = componentOf(s, e);
        if (c == nullptr || c->Symbol == "DUMMY" || element.Role == kRoleInvertedOutput ||
            element.Role == kRoleInputPort || element.Role == kRoleOutputPort) {
            continue;
        }
        Body body;
        body.name = element.Name;
        const std::string orientation = ElementOrientation(element.Role);
        // Only R0 uses the component's Offset; every other orientation places the symbol line by
        // TurnedOffset.
        const SheetPoint offset = orientation == "R0" ? c->Offset : c->TurnedOffset;
        body.symbolAt = {element.X + offset.x, element.Y + offset.y};
        for (const SheetPoint corner : {SheetPoint{0, 0}, SheetPoint{c->Width, c->Height}}) {
            // M0 subtracts both extents, R90 adds the height to x and the width to y, and any
            // other orientation adds the width to x and subtracts the height from y.
            if (orientation == "M0") {
                body.box.take({element.X - corner.x, element.Y - corner.y});
            } else if (orientation == "R90") {
                body.box.take({element.X + corner.y, element.Y + corner.x});
            } else {
                body.box.take({element.X + corner.x, element.Y - corner.y});
            }
        }
        bodies.push_back(body);
    }
    return bodies;
}

// Takes every symbol position, body box and wire end, so the fit check sees all that will be
// written.
Bounds sheetBounds(const SchematicSheet& s, const std::vector<Body>& bodies) {
    Bounds bounds;
    for (const Body& body : bodies) {
        bounds.take(body.symbolAt);
        bounds.take(body.box.low);
        bounds.take(body.box.high);
    }
    for (const DrawnWire& w : s.wires) {
        bounds.take(w.a);
        bounds.take(w.b);
    }
    return bounds;
}

/// Where a wire lies on an edge of a box (within kOutlineDistance) for more than
/// kOutlineRun units of its length: the first point of that stretch.
std::optional<SheetPoint> alongOutline(const DrawnWire& wire, const Bounds& box) {
    const bool horizontal = wire.a.y == wire.b.y;
    const bool vertical = wire.a.x == wire.b.x;
    if (horizontal == vertical) {
        return std::nullopt; // a point, or not on the grid's lines
    }
    // Along the wire (u) and across it (v), for the box as for the wire.
    const std::int32_t v = horizontal ? wire.a.y : wire.a.x;
    const std::int32_t u1 = horizontal ? std::min(wire.a.x, wire.b.x) : std::min(wire.a.y, wire.b.y);
    const std::int32_t u2 = horizontal ? std::max(wire.a.x, wire.b.x) : std::max(wire.a.y, wire.b.y);
    const std::int32_t low = horizontal ? box.low.x : box.low.y;
    const std::int32_t high = horizontal ? box.high.x : box.high.y;
    // from and to clip the wire to the box's extent along it. For example, a horizontal wire at y
    // 50 from x 0 to 100, beside a box from (20, 48) to (60, 80), overlaps from 20 to 60. With
    // kOutlineRun below 40 and kOutlineDistance at least 2, it is reported at (20, 50), since 50
    // lies 2 from the low edge 48.
    const std::int32_t from = std::max(u1, low);
    const std::int32_t to = std::min(u2, high);
    // An overlap of kOutlineRun or less never counts, however close the wire is across.
    if (to - from <= kOutlineRun) {
        return std::nullopt;
    }
    // The low edge across the wire is tried before the high one, and the first within
    // kOutlineDistance decides the point.
    for (const std::int32_t edge : {horizontal ? box.low.y : box.low.x,
                                    horizontal ? box.high.y : box.high.x}) {
        if (std::abs(v - edge) <= kOutlineDistance) {
            return horizontal ? SheetPoint{from, v} : SheetPoint{v, from};
        }
    }
    return std::nullopt;
}

} // namespace

bool CheckDrawnSheet(SchematicSheet& s) {
    // refuse prints the error, marks the conversion as failed in s.model and yields false, so each
    // check below ends the function on its first problem.
    const auto refuse = [&](const std::string& what) {
        host::consoleLine("ERROR: " + what + ", SCHEMATIC NOT WRITTEN");
        s.model.ConvertError = true;
        return false;
    };
    const std::vector<Body> bodies = drawnBodies(s);
    const Bounds bounds = sheetBounds(s, bodies);
    if (bounds.low.x < 0 || bounds.low.y < 0 || bounds.high.x > kSheetWidth ||
        bounds.high.y > kSheetHeight) {
        // The reported size counts from the origin, or from the lowest point if that is negative:
        // low x -10 and high x 500 give a width of 510.
        const std::int32_t width = bounds.high.x - std::min(0, bounds.low.x);
        const std::int32_t height = bounds.high.y - std::min(0, bounds.low.y);
        return refuse("SCHEMATIC OF " + std::to_string(width) + " X " +
                      std::to_string(height) + " DOES NOT FIT THE SHEET OF " +
                      std::to_string(kSheetWidth) + " X " + std::to_string(kSheetHeight));
    }

    // drawnPins must fill names before any net is compared, because pins and wires are matched by
    // the root of their net name.
    NetNames names;
    const std::vector<Pin> pins = drawnPins(s, names);
    const WireIndex index(s.wires);
    // Names both sides, with "AN OPEN PIN" for an empty net, and refuses.
    const auto meet = [&](const std::string& a, const std::string& b, SheetPoint at) {
        const std::string first = a.empty() ? std::string("AN OPEN PIN") : "SIGNAL " + a;
        const std::string second = b.empty() ? std::string("AN OPEN PIN") : "SIGNAL " + b;
        return refuse(first + " WOULD MEET " + second + " AT " + pointText(at));
    };
    // Holds, for each pin position, the root net of the first pin placed there.
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> pinNets;
    for (const Pin& pin : pins) {
        const std::string own = pin.net.empty() ? std::string() : names.find(pin.net);
        const auto [at, added] = pinNets.try_emplace({pin.at.x, pin.at.y}, own);
        // A second pin at a taken point is allowed only when both pins carry the same non-empty
        // root net; an open pin never shares a point.
        if (!added && (own.empty() || at->second != own)) {
            return meet(pin.net, at->second, pin.at);
        }
        // Every wire through a pin, whether ending there or passing along it, must carry the pin's
        // net; an open pin must have no wire at all.
        for (std::size_t w : index.through(pin.at)) {
            if (own.empty() || names.find(s.wires[w].net) != own) {
                return meet(s.wires[w].net, pin.net, pin.at);
            }
        }
    }
    // Each wire end may touch only wires of its own net. The wire itself is among those found and
    // passes, since it shares the net.
    for (const DrawnWire& wire : s.wires) {
        const std::string own = names.find(wire.net);
        for (const SheetPoint end : {wire.a, wire.b}) {
            for (std::size_t w : index.through(end)) {
                if (names.find(s.wires[w].net) != own) {
                    return meet(wire.net, s.wires[w].net, end);
                }
            }
        }
    }

    // What a reader takes for a connection that is not there: two bodies that touch, and a wire
    // along an outline.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        for (std::size_t j = i + 1; j < bodies.size(); ++j) {
            const Bounds& a = bodies[i].box;
            const Bounds& b = bodies[j].box;
            // Two boxes are too close when the gap between them is below kBodyGap on both axes;
            // overlapping boxes give negative gaps and are caught as well. The reported point
            // takes the larger low x and the larger low y of the two boxes.
            if (a.low.x - b.high.x < kBodyGap && b.low.x - a.high.x < kBodyGap &&
                a.low.y - b.high.y < kBodyGap && b.low.y - a.high.y < kBodyGap) {
                return refuse("THE SYMBOLS OF " + bodies[i].name + " AND " + bodies[j].name +
                              " WOULD TOUCH AT " +
                              pointText({std::max(a.low.x, b.low.x), std::max(a.low.y, b.low.y)}));
            }
        }
    }
    // Every wire is tried against every body, and the first wire lying along an outline ends the
    // check.
    for (const DrawnWire& wire : s.wires) {
        for (const Body& body : bodies) {
            if (const auto along = alongOutline(wire, body.box)) {
                return refuse("SIGNAL " + wire.net + " WOULD RUN ALONG THE OUTLINE OF THE SYMBOL OF " +
                              body.name + " AT " + pointText(*along));
            }
        }
    }
    return true;
}

} // namespace gates
