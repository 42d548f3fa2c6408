#include "convert/gates/SchematicSheet.h"

#include "host/FileRoutines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace gates {
namespace {

bool isRole(int r, std::initializer_list<int> roles) {
    return std::find(roles.begin(), roles.end(), r) != roles.end();
}

/// One routing run: the tap chains and the flip-flops.
struct Router {
    SchematicSheet& s;
    GateNetwork& net;
    std::int32_t g;
    std::vector<bool> tapped;
    std::vector<SheetPoint> tap;
    std::vector<int> flipFlops;

    explicit Router(SchematicSheet& sheet)
        : s(sheet), net(sheet.network), g(sheet.layout.GridStep),
          tapped(net.Records.size(), false), tap(net.Records.size()) {
        for (int e = net.OutputPortRegionEnd + 1; e <= net.Count; ++e) {
            if (net[e].Role == kRoleFlipFlop) {
                flipFlops.push_back(e);
            }
        }
    }

    SheetPoint in(int e, int k) const { return InputPinPosition(s, e, k); }
    SheetPoint out(int e, int k) const { return OutputPinPosition(s, e, k); }

    /// The driver of input k of e, or 0 after reporting an input no element drives.
    int driver(int e, int k, SheetPoint& d) {
        const int found = FindDriverPin(s, e, k, d);
        s.wireNet = found == 0 ? std::string() : net[found].Name;
        if (found == 0) {
            host::consoleLine("ERROR: NO SOURCE FOUND FOR SIGNAL " +
                              net[e].Inputs[static_cast<std::size_t>(k)] + " OF " + net[e].Name);
            s.model.ConvertError = true;
        }
        return found;
    }

    /// A branch from A to the driver's chain: the branch point B joins the chain's last point.
    void tapRoute(int drv, SheetPoint a, SheetPoint b, SheetPoint d) {
        const std::size_t i = static_cast<std::size_t>(drv);
        if (tapped[i]) {
            d = tap[i];
        }
        tap[i] = b;
        tapped[i] = true;
        DrawWire(s, a, b);
        DrawWireTo(s, d);
    }

    void via(SheetPoint a, SheetPoint b, SheetPoint c, SheetPoint d) {
        if (SamePoint(b, a)) {
            b = c;
        }
        DrawWire(s, a, b);
        if (!SamePoint(b, c) && !SamePoint(c, d)) {
            DrawWireTo(s, c);
        }
        DrawWireTo(s, d);
    }

    /// Joins an input of an inner level to its driver: straight when they line up, else on a
    /// track of its own in the room between the two levels, so that the wire leaves both pins
    /// straight out and runs along neither level's bodies. Written for the terms, whose tracks
    /// step in y; the output functions' routes are the same with x and y exchanged.
    void levelRoute(SheetPoint a, SheetPoint d, std::int32_t& track, bool exchanged) {
        const auto t = [exchanged](SheetPoint p) {
            return exchanged ? SheetPoint{p.y, p.x} : p;
        };
        a = t(a);
        d = t(d);
        if (d.x == a.x || d.y == a.y) {
            DrawWire(s, t(a), t(d));
            return;
        }
        via(t(a), t({a.x, track}), t({d.x, track}), t(d));
        track += g;
    }

    bool present(int e, int k) const {
        const SheetPoint p = InputPinOffset(s, e, k);
        return p.x < kAbsentPinDistance && p.y < kAbsentPinDistance;
    }

    bool stubsAndInverters() {
        for (int e : flipFlops) {
            const SheetPoint q = out(e, 1);
            const SheetPoint t{q.x - g, q.y};
            s.wireNet = net[e].Name;
            DrawWire(s, q, t);
            tapped[static_cast<std::size_t>(e)] = true;
            tap[static_cast<std::size_t>(e)] = t;
        }
        for (int e = 1; e <= net.InputRegionEnd; ++e) {
            if (net[e].Role != kRoleInputInverter) {
                continue;
            }
            // Out to the left of the inverter, then up to the port's row.
            SheetPoint d;
            if (driver(e, 1, d) == 0) {
                return false;
            }
            const SheetPoint a = in(e, 1);
            if (a.y == d.y) {
                DrawWire(s, a, d);
            } else {
                DrawWire(s, a, {a.x - g, a.y});
                DrawWireTo(s, {a.x - g, d.y});
                DrawWireTo(s, d);
            }
        }
        return true;
    }

    /// A straight wire from the first input of element e to its driver; false when it has
    /// none.
    bool wireToDriver(int e) {
        SheetPoint d;
        if (driver(e, 1, d) == 0) {
            return false;
        }
        DrawWire(s, in(e, 1), d);
        return true;
    }

    bool termInputs() {
        for (int e = net.TermRegionEnd; e > net.InputRegionEnd; --e) {
            if (!isRole(net[e].Role, {kRoleTerm3First, kRoleTerm2First, kRoleTermSingle})) {
                continue;
            }
            for (int k = 1; k <= ElementInputCount(s, e); ++k) {
                SheetPoint d;
                const int drv = driver(e, k, d);
                if (drv == 0) {
                    return false;
                }
                if (isRole(net[drv].Role, {kRoleFlipFlop, kRoleInvertedOutput})) {
                    const SheetPoint a = in(e, k);
                    tapRoute(drv, a, {a.x, d.y}, d);
                }
            }
        }
        return levelInputs(net.InputRegionEnd + 1, net.TermRegionEnd, kTermLevels);
    }

    /// How the inputs of the gates of one region are routed: the terms' levels run down the
    /// sheet and their inputs are taken first to last; the output functions' levels run to the
    /// right, with x and y exchanged, and their inputs are taken last to first.
    struct LevelRouting {
        std::array<int, 3> firstLevel;
        bool exchanged;
        bool lastInputFirst;
        /// Whether a first-level gate's inputs are routed here whatever drives them; the terms
        /// take only those fed by the input column (the flip-flops' come first, right to left).
        bool everyDriver;
    };
    static constexpr LevelRouting kTermLevels{
        {kRoleTerm3First, kRoleTerm2First, kRoleTermSingle}, false, false, false};
    static constexpr LevelRouting kOutputLevels{
        {kRoleOutput3First, kRoleOutput2First, kRoleOutputSingle}, true, true, true};

    /// 1 for the first level of a term or an output function, 2 and 3 for the inner ones.
    static int level(int role) {
        if (isRole(role, {kRoleTerm3Second, kRoleTerm2Top, kRoleOutput3Second, kRoleOutput2Top})) {
            return 2;
        }
        return isRole(role, {kRoleTerm3Top, kRoleOutput3Top}) ? 3 : 1;
    }

    /// First-level inputs join the driver's chain with a branch straight from the pin; inner
    /// levels run to their drivers on tracks.
    bool levelInputs(int from, int to, const LevelRouting& how) {
        const auto t = [&how](SheetPoint p) { return how.exchanged ? SheetPoint{p.y, p.x} : p; };
        // The far edge (the bottom of the terms' levels, the right of the outputs') of each
        // level: the tracks to the next level start a grid step beyond it.
        std::array<std::int32_t, 4> farEdge{};
        farEdge.fill(how.exchanged ? s.layout.OriginX : s.layout.OriginY);
        for (int e = from; e <= to; ++e) {
            const SheetPoint at = how.exchanged ? SheetPoint{net[e].X, net[e].Y}
                                                : SheetPoint{net[e].Y, net[e].X};
            std::int32_t& edge = farEdge[static_cast<std::size_t>(level(net[e].Role))];
            edge = std::max(edge, at.x + GateExtent(s, e).x);
        }
        for (int e = from; e <= to; ++e) {
            const int depth = level(net[e].Role);
            std::int32_t track = farEdge[static_cast<std::size_t>(depth > 1 ? depth - 1 : 1)] + g;
            const bool first = std::find(how.firstLevel.begin(), how.firstLevel.end(),
                                         net[e].Role) != how.firstLevel.end();
            const int inputs = ElementInputCount(s, e);
            for (int i = 1; i <= inputs; ++i) {
                const int k = how.lastInputFirst ? inputs + 1 - i : i;
                const SheetPoint a = in(e, k);
                SheetPoint d;
                const int drv = driver(e, k, d);
                if (drv == 0) {
                    return false;
                }
                if (first) {
                    if (how.everyDriver ||
                        isRole(net[drv].Role, {kRoleInputPort, kRoleInputInverter})) {
                        tapRoute(drv, a, t({t(a).x, t(d).y}), d);
                    }
                } else {
                    levelRoute(a, d, track, how.exchanged);
                }
            }
        }
        return true;
    }

    bool outputInputs() {
        if (!levelInputs(net.TermRegionEnd + 1, net.OutputGateRegionEnd, kOutputLevels)) {
            return false;
        }
        for (int e = net.OutputGateRegionEnd + 1; e <= net.OutputPortRegionEnd; ++e) {
            if (!wireToDriver(e)) {
                return false;
            }
        }
        return true;
    }

    bool dataInputs() {
        bool moved = false;
        for (int e : flipFlops) {
            for (int k = 1; k <= ElementInputCount(s, e); ++k) {
                const SheetPoint a = in(e, k);
                if (a.x + 2 > s.RightEdge) {
                    s.RightEdge = a.x + 32;
                    moved = true;
                }
            }
        }
        // Right of the output gates, the first track would run down the widest one's edge.
        if (!moved && !flipFlops.empty()) {
            s.RightEdge += g;
        }
        s.ScanTrackX = s.RightEdge;
        for (int e : flipFlops) {
            const std::string component = ComponentTypeName(net[e].Kind);
            const int inputs = component == "JKFF" || component == "SRFF" ? 2 : 1;
            for (int k = 1; k <= inputs; ++k) {
                const SheetPoint a = in(e, k);
                SheetPoint d;
                if (driver(e, k, d) == 0) {
                    return false;
                }
                const SheetPoint x = flipFlopExit(e, k);
                DrawWire(s, a, x);
                DrawWireTo(s, {s.RightEdge, x.y});
                DrawWireTo(s, {s.RightEdge, d.y});
                DrawWireTo(s, d);
                s.RightEdge += g;
            }
        }
        return true;
    }

    int nextPort = 0;

    int newPort(GateKind kind, GateRole role, const std::string& name) {
        const int n = nextPort++;
        s.LastPort = n;
        if (static_cast<std::size_t>(n) >= net.Records.size()) {
            net.Records.resize(static_cast<std::size_t>(n) + 1);
            tapped.resize(net.Records.size(), false);
            tap.resize(net.Records.size());
        }
        net[n] = GateRecord{};
        net[n].Kind = kind;
        net[n].Role = role;
        net[n].Name = name;
        return n;
    }

    /// The port of a control input p of every flip-flop, on the vertical track at RightEdge.
    void controlPort(int p, std::int32_t px, const std::string& name) {
        const int first = flipFlops.front();
        const int n = newPort(kKindInputPort, kRoleControlPort, name);
        s.wireNet = name;
        PlacePortFlag(s, n, {px, flipFlopExit(first, p).y}, name, kPortControl);
        const SheetPoint q = out(n, 1);
        bool firstFlipFlop = true;
        SheetPoint j;
        for (int e : flipFlops) {
            const SheetPoint x = flipFlopExit(e, p);
            DrawWire(s, in(e, p), x);
            DrawWireTo(s, {s.RightEdge, x.y});
            if (firstFlipFlop) {
                DrawWireTo(s, q);
                j = {s.RightEdge, q.y};
                firstFlipFlop = false;
            } else {
                DrawWireTo(s, j);
                j = {s.RightEdge, x.y};
            }
        }
    }

    /// Where a wire from input pin k of flip-flop e turns towards its track on the right: a grid
    /// step out of the body for a pin on its top or bottom edge, since a wire from there to the
    /// right would run along that edge; else the pin itself.
    SheetPoint flipFlopExit(int e, int k) const {
        const SheetPoint a = in(e, k);
        const std::int32_t y = InputPinOffset(s, e, k).y; // y up in the library
        if (y >= kAbsentPinDistance) {
            return a;
        }
        if (y >= GateExtent(s, e).y) {
            return {a.x, a.y - g};
        }
        return y <= 0 ? SheetPoint{a.x, a.y + g} : a;
    }

    static std::int32_t nearestGrid(std::int32_t top, std::int32_t bottom) {
        const double steps = (static_cast<double>(top) + bottom) / 2.0 / 16.0;
        return static_cast<std::int32_t>(std::nearbyint(steps)) * 16;
    }

    std::int32_t extremeY(int e, bool smallest) const {
        std::int32_t best = out(e, 1).y;
        const auto take = [&](std::int32_t y) { best = smallest ? std::min(best, y) : std::max(best, y); };
        take(out(e, 2).y);
        for (int k = 1; k <= kMaxComponentInputs; ++k) {
            if (InputPinOffset(s, e, k).y < kAbsentPinDistance) {
                take(in(e, k).y);
            }
        }
        return best;
    }

    void scanChain() {
        for (std::size_t i = 1; i < flipFlops.size(); ++i) {
            const int f = flipFlops[i];
            const int before = flipFlops[i - 1];
            SheetPoint from = out(before, 1);
            const std::int32_t top = extremeY(before, true);
            const std::int32_t bottom = extremeY(f, false);
            const SheetPoint scanIn = in(f, 2);
            from.x -= g;
            const std::int32_t mid = nearestGrid(top, bottom);
            s.wireNet = net[before].Name;
            DrawWire(s, from, {from.x, mid});
            DrawWireTo(s, {s.ScanTrackX, mid});
            DrawWireTo(s, {s.ScanTrackX, scanIn.y});
            DrawWireTo(s, scanIn);
        }
    }

    void ports() {
        const convert::MinimizedResult& m = s.model;
        s.LeftPinCount = m.InputCount - m.FlipFlopCount;
        s.RightPinCount = m.OutputCount - ExcitationCount(m);
        s.ports = PortFlags{};
        if (m.FlipFlopCount <= 0 || flipFlops.empty()) {
            return;
        }
        nextPort = net.Count + 1;
        s.LastPort = net.Count;
        const int first = flipFlops.front();
        const int last = net.Count - 1;
        const std::int32_t px = s.RightEdge + 80;

        s.ports.Clock = true;
        s.ports.ClockLow = InputPinActiveLow(s, first, 3);
        ++s.LeftPinCount;
        controlPort(3, px, s.ports.ClockLow ? "nCLK" : "CLK");
        // Reset and preset ports, each on a track of its own, when the flip-flops have the pin.
        const auto optionalPort = [&](int pin, bool& made, bool& low, const std::string& name) {
            if (present(last, pin)) {
                s.RightEdge += g;
                made = true;
                low = InputPinActiveLow(s, last, pin);
                ++s.LeftPinCount;
                controlPort(pin, px, low ? "n" + name : name);
            }
        };
        optionalPort(4, s.ports.Reset, s.ports.ResetLow, "RST");
        optionalPort(5, s.ports.Preset, s.ports.PresetLow, "PRST");
        if (present(last, 6)) {
            const std::string component = ComponentTypeName(net[first].Kind);
            if (component == "JKFF" || component == "SRFF") {
                // Input 2 carries K or R: a scan wire on it would give that net two drivers.
                // The test-mode pins still get their port, so that none is left open.
                host::consoleLine("NOTE:  " + component +
                                  " HAS NO SCAN INPUT, NO SCANPATH CREATED");
                s.RightEdge += g;
                s.ports.TestMode = true;
                s.ports.TestLow = InputPinActiveLow(s, last, 6);
                ++s.LeftPinCount;
                controlPort(6, px, s.ports.TestLow ? "nTSTM" : "TSTM");
            } else {
                s.RightEdge += g;
                s.ports.ScanPath = true;
                s.ports.TestMode = true;
                s.ports.TestLow = InputPinActiveLow(s, last, 6);
                s.LeftPinCount += 2;
                controlPort(6, px, s.ports.TestLow ? "nTSTM" : "TSTM");
                const int scanIn = newPort(kKindInputPort, kRoleControlPort, "SCIN");
                s.wireNet = "SCIN";
                PlacePortFlag(s, scanIn, {px, in(first, 2).y}, "SCIN", kPortControl);
                DrawWire(s, in(first, 2), out(scanIn, 1));
                scanChain();
            }
        }
        for (int e : flipFlops) {
            std::string name = net[e].Name;
            bool make = m.RegOutOption;
            // The chain ends at its last flip-flop, whatever the state variables are called.
            if (s.ports.ScanPath && e == flipFlops.back()) {
                if (m.RegOutOption) {
                    host::consoleLine("NOTE:  PIN " + name + " IS SCANPATH OUTPUT");
                } else {
                    name = "SCOUT";
                    make = true;
                }
            }
            if (!make) {
                continue;
            }
            const int n = newPort(kKindOutputPort, kRoleFlipFlopPort, name);
            ++s.RightPinCount;
            SheetPoint a = out(e, 1);
            s.wireNet = net[e].Name;
            PlacePortFlag(s, n, {s.layout.OriginX, a.y}, name, kPortFlipFlop);
            a.x = tap[static_cast<std::size_t>(e)].x;
            DrawWire(s, a, {s.layout.OriginX, a.y});
        }
    }
};

} // namespace

int FindDriverPin(const SchematicSheet& s, int e, int k, SheetPoint& point) {
    const std::string& name = s.network[e].Inputs[static_cast<std::size_t>(k)];
    for (int i = 1; i <= s.network.Count; ++i) {
        if (s.network[i].Name == name) {
            point = s.network[i].Role == kRoleInvertedOutput && i > 1
                        ? OutputPinPosition(s, i - 1, 2)
                        : OutputPinPosition(s, i, 1);
            return i;
        }
    }
    point = {};
    return 0;
}

void RouteWires(SchematicSheet& s) {
    s.LastPort = s.network.Count;
    Router router(s);
    if (router.stubsAndInverters() && router.termInputs() && router.outputInputs() &&
        router.dataInputs()) {
        router.ports();
    }
}

} // namespace gates
