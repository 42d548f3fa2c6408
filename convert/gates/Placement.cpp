#include "convert/gates/SchematicSheet.h"

#include <algorithm>
#include <set>
#include <vector>

namespace gates {

SchematicLayout InitLayoutOrigin(int flipFlopCount) {
    SchematicLayout layout;
    layout.OriginX = 256;
    layout.OriginY = 272 * flipFlopCount + 160;
    layout.GridStep = kGridStep;
    return layout;
}

namespace {

/// Room between two stacked flip-flops: two grid steps. Edge to edge, a pin on the top or bottom
/// edge of one would meet the neighbour's pin or the wire along that edge, the scan wire between
/// them would run along their shared edge, and the drawing would show them as one box.
std::int32_t flipFlopGap(const SchematicSheet& s) {
    return 2 * s.layout.GridStep;
}

/// The pins of element e (inputs and output): offsets from its origin before it is placed,
/// sheet points after.
std::vector<SheetPoint> pinOffsets(const SchematicSheet& s, int e) {
    std::vector<SheetPoint> pins;
    for (int k = 1; k <= ElementInputCount(s, e); ++k) {
        pins.push_back(InputPinPosition(s, e, k));
    }
    pins.push_back(OutputPinPosition(s, e, 1));
    return pins;
}

} // namespace

bool SamePoint(SheetPoint a, SheetPoint b) {
    return a.x == b.x && a.y == b.y;
}

void PlaceElements(SchematicSheet& s) {
    GateNetwork& net = s.network;
    const std::int32_t g = s.layout.GridStep;
    const std::int32_t originX = s.layout.OriginX;
    const std::int32_t originY = s.layout.OriginY;
    // Routes between the levels of a term or an output function run on tracks one grid step
    // apart; the next level keeps clear of them, so that no route runs along its pin line.
    const std::int32_t channel = (s.limits.GateInputLimit + 1) * g;
    SheetPoint c{originX, originY};
    std::int32_t maxX1 = originX, maxX2 = originX, maxX3 = originX;
    std::int32_t maxY1 = originY, maxY2 = originY, maxY3 = originY;
    int anchor1 = 0, anchor2 = 0, counter = 0;
    std::vector<int> tops;
    const auto role = [&](int i) { return i >= 1 ? static_cast<int>(net[i].Role) : 0; };
    const auto place = [&](int e, SheetPoint p) {
        return PlaceGateSymbol(s, e, p) && !s.model.ConvertError;
    };
    const auto updateFirstAnchor = [&](int e) {
        const int r = role(e);
        if (!(r == role(e - 1) && r == role(e - 2))) {
            anchor1 = e;
        }
    };

    // Lines (rows or columns) of the pins placed so far that a new element's pins keep off.
    const auto keepInner = [&](int e, std::set<std::int32_t>& lines, bool columns) {
        for (const SheetPoint pin : pinOffsets(s, e)) { // placed: these are sheet points
            lines.insert(columns ? pin.x : pin.y);
        }
    };
    const auto clear = [&](int e, std::int32_t& at, const std::set<std::int32_t>& lines,
                           bool columns) {
        const std::vector<SheetPoint> pins = pinOffsets(s, e);
        const auto meets = [&] {
            return std::any_of(pins.begin(), pins.end(), [&](SheetPoint pin) {
                return lines.count(at + (columns ? pin.x : pin.y)) > 0;
            });
        };
        while (meets()) {
            at += g;
        }
    };

    // Each port's and inverter's output runs to the right along its pin's row, so an element of
    // the input column whose pin would lie on the row of another one's pin moves down (with the
    // sample libraries every pin of the column has a row of its own, and nothing moves).
    std::set<std::int32_t> inputRows;
    for (int e = 1; e <= net.InputRegionEnd; ++e) {
        clear(e, c.y, inputRows, false);
        if (net[e].Role == kRoleInputPort) {
            s.wireNet = net[e].Name;
            PlacePortFlag(s, e, c, net[e].Name, kPortIn);
        } else if (!place(e, c)) {
            return;
        }
        keepInner(e, inputRows, false);
        const SheetPoint extent = GateExtent(s, e);
        c.y += extent.y;
        maxX1 = std::max(maxX1, c.x + extent.x);
    }
    // Keep the term row clear of the input column, or a term's vertical wire could run through
    // an inverter's output pin.
    maxX1 += 2 * g;
    c.x = maxX1;
    c.y += 2 * g;

    // The columns of the pins of the inner levels placed so far. A first-level gate's wires run
    // down through the inner levels in the columns of its pins, so a first-level gate whose pin
    // would share a column with one of them moves right (with the sample libraries the inner
    // levels keep left of the next first-level gate, and nothing moves).
    std::set<std::int32_t> innerColumns;
    for (int e = net.InputRegionEnd + 1; e <= net.TermRegionEnd; ++e) {
        const int r = role(e);
        const SheetPoint extent = GateExtent(s, e);
        if (r == kRoleTerm3First || r == kRoleTerm2First || r == kRoleTermSingle) {
            clear(e, c.x, innerColumns, true);
            if (!place(e, c)) {
                return;
            }
            c.x += extent.y;
            maxY1 = std::max(maxY1, c.y + extent.x);
            updateFirstAnchor(e);
        } else if (r == kRoleTerm3Second || r == kRoleTerm2Top) {
            const int k = ElementInputCount(s, e) == 1 ? 1 : 2;
            const SheetPoint p{OutputPinPosition(s, anchor1, 1).x - InputPinPosition(s, e, k).x,
                               maxY1 + channel};
            if (!place(e, p)) {
                return;
            }
            keepInner(e, innerColumns, true);
            maxY2 = std::max(maxY2, p.y + extent.x);
            if (r == kRoleTerm3Second && ++counter == 2) {
                anchor2 = e;
            }
        } else if (r == kRoleTerm3Top) {
            const SheetPoint p{OutputPinPosition(s, anchor2, 1).x - InputPinPosition(s, e, 2).x,
                               maxY2 + channel};
            if (!place(e, p)) {
                return;
            }
            keepInner(e, innerColumns, true);
            maxY3 = std::max(maxY3, p.y + extent.x);
            counter = 0;
        }
        if (r == kRoleTerm3Top || r == kRoleTerm2Top || r == kRoleTermSingle) {
            c.x += g;
        }
    }

    maxY3 = std::max({maxY1, maxY2, maxY3});
    c.y = maxY3;
    const std::int32_t rx = c.x;
    std::int32_t ffY = originY - 5 * g;

    // The same for the output functions, whose levels run to the right: rows instead of columns.
    std::set<std::int32_t> innerRows;
    for (int e = net.TermRegionEnd + 1; e <= net.OutputGateRegionEnd; ++e) {
        const int r = role(e);
        const SheetPoint extent = GateExtent(s, e);
        const int k = std::max(1, ElementInputCount(s, e) - 1);
        if (r == kRoleOutput3First || r == kRoleOutput2First || r == kRoleOutputSingle) {
            c.y += extent.y;
            clear(e, c.y, innerRows, false);
            if (!place(e, c)) {
                return;
            }
            maxX1 = std::max(maxX1, c.x + extent.x);
            updateFirstAnchor(e);
        } else if (r == kRoleOutput3Second || r == kRoleOutput2Top) {
            const SheetPoint p{maxX1 + channel,
                               OutputPinPosition(s, anchor1, 1).y - InputPinPosition(s, e, k).y};
            if (!place(e, p)) {
                return;
            }
            keepInner(e, innerRows, false);
            maxX2 = std::max(maxX2, p.x + extent.x);
            if (r == kRoleOutput3Second && (++counter == 1 || counter == 2)) {
                anchor2 = e;
            }
        } else if (r == kRoleOutput3Top) {
            const SheetPoint p{maxX2 + channel,
                               OutputPinPosition(s, anchor2, 1).y - InputPinPosition(s, e, k).y};
            if (!place(e, p)) {
                return;
            }
            keepInner(e, innerRows, false);
            maxX3 = std::max(maxX3, p.x + extent.x);
            counter = 0;
        }
        if (r == kRoleOutput3Top || r == kRoleOutput2Top || r == kRoleOutputSingle) {
            c.y += g;
            tops.push_back(e);
        }
    }

    c.y += 2 * g;
    s.RightEdge = std::max({maxX1, maxX2, maxX3});
    std::int32_t px = s.RightEdge;

    for (int e = net.OutputPortRegionEnd + 1; e <= net.Count; ++e) {
        if (net[e].Role != kRoleFlipFlop) {
            continue;
        }
        const SheetPoint extent = GateExtent(s, e);
        const SheetPoint p{rx + extent.x, ffY};
        if (!place(e, p)) {
            return;
        }
        px = std::max(px, p.x);
        ffY -= extent.y + flipFlopGap(s);
    }
    const int excitation = ExcitationCount(s.model);
    if (excitation > 0) {
        px += (excitation + 4) * g;
    }

    for (int e = net.OutputGateRegionEnd + 1; e <= net.OutputPortRegionEnd; ++e) {
        const std::size_t top = static_cast<std::size_t>(excitation + e - net.OutputGateRegionEnd - 1);
        const std::int32_t y = top < tops.size() ? OutputPinPosition(s, tops[top], 1).y : c.y;
        s.wireNet = net[e].Inputs[1];
        PlacePortFlag(s, e, {px, y}, net[e].Inputs[1], kPortOut);
    }
}

} // namespace gates
