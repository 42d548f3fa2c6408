#include "convert/gates/SchematicSheet.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <vector>

namespace gates {

SchematicLayout InitLayoutOrigin(int flipFlopCount) {
    SchematicLayout layout;
    layout.OriginX = kLayoutOriginX;
    layout.OriginY = kFlipFlopRoom * flipFlopCount + kLayoutTopY;
    layout.GridStep = kGridStep;
    return layout;
}

namespace {

/// Room between two stacked flip-flops: two grid steps. Edge to edge, a pin on the top or bottom
/// edge of one would meet the neighbour's pin or the wire along that edge, the scan wire between
/// them would run along their shared edge, and the drawing would show them as one box. Four when
/// an input pin lies on the top or bottom edge: its wire leaves it a grid step into the gap, and
/// the scan wire runs in the middle.
std::int32_t flipFlopGap(const SchematicSheet& s, int e) {
    const std::int32_t height = GateExtent(s, e).y;
    for (int k = 1; k <= kMaxComponentInputs; ++k) {
        const std::int32_t y = InputPinOffset(s, e, k).y;
        if (y < kAbsentPinDistance && (y <= 0 || y >= height)) {
            return 4 * s.layout.GridStep;
        }
    }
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

/// One placement run: the steps in drawing order, over what each leaves for the next.
struct Placer {
    SchematicSheet& s;
    GateNetwork& net;
    const std::int32_t g;
    /// Routes between the levels of a term or an output function run on tracks one grid step
    /// apart; the next level keeps clear of them, so that no route runs along its pin line.
    const std::int32_t channel;
    /// Between two bodies of one level: a grid step, so that no two bodies touch and the wire
    /// from one's output pin never runs along the other's edge.
    const std::int32_t gap;
    /// Where the next element of the input column, the term row or the output column goes.
    SheetPoint cursor;
    /// The right edges reached by the first, second and third level of the output functions
    /// (the first also by the input column).
    std::int32_t firstRight, secondRight, thirdRight;
    /// The bottoms reached by the first, second and third level of the terms.
    std::int32_t firstBottom, secondBottom, thirdBottom;
    /// The gates whose output pins the next level lines up with, and the second-level gates
    /// of the current function so far.
    int firstAnchor = 0, secondAnchor = 0, secondCount = 0;
    /// The top gate of each output function, in order.
    std::vector<int> outputTops;
    /// The right end of the term row; the flip-flops stand above it.
    std::int32_t termRowEnd = 0;

    /// The inner levels of the terms (below the first) or of the output functions (right of
    /// it) so far: how far each level's row reaches along the region (right for the terms,
    /// down for the outputs), and how far any of them does. A first-level element's wires run
    /// through the inner rows in its columns (a one-level term's output on its way to the output
    /// gates, a pass-through down to the level that collects it), so each first-level element
    /// starts a grid step beyond every inner element placed before it; and an inner element
    /// keeps a grid step from the one before it in its row, and within the extent of its own
    /// term or function, so that it stands clear of the wires of the ones before.
    struct InnerLevels {
        static constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::min() / 2;
        std::array<std::int32_t, 4> rowEnd{kNone, kNone, kNone, kNone};
        std::int32_t end = kNone;
        /// Where the current term or function starts along the region; kNone between two.
        std::int32_t start = kNone;
    };

    /// How much room the drawn body of e takes along the region (its height on the sheet for
    /// an output gate, its width for a turned term gate: both the library's height); 0 for an
    /// element drawn as nothing, whose wires pass through one point.
    std::int32_t bodyAlong(int e) const {
        const int index = FindComponent(s.library, ComponentTypeName(net[e].Kind));
        if (index == 0 || s.library.Components[static_cast<std::size_t>(index)].Symbol == "DUMMY") {
            return 0;
        }
        return GateExtent(s, e).y;
    }

    /// Where a first-level element may start along the region: beyond the inner elements so
    /// far.
    void firstLevelStart(InnerLevels& inner, std::int32_t& along) const {
        if (inner.end != InnerLevels::kNone) {
            along = std::max(along, inner.end + gap);
        }
    }

    /// The least start along the region of an inner element of the given level.
    std::int32_t innerStart(const InnerLevels& inner, int level) const {
        const std::int32_t row = inner.rowEnd[static_cast<std::size_t>(level)];
        return std::max(inner.start, row == InnerLevels::kNone ? row : row + gap);
    }

    void innerPlaced(InnerLevels& inner, int level, std::int32_t end) const {
        std::int32_t& row = inner.rowEnd[static_cast<std::size_t>(level)];
        row = std::max(row, end);
        inner.end = std::max(inner.end, end);
    }

    explicit Placer(SchematicSheet& sheet)
        : s(sheet), net(sheet.network), g(sheet.layout.GridStep),
          channel((sheet.limits.GateInputLimit + 1) * sheet.layout.GridStep),
          gap(sheet.layout.GridStep),
          cursor{sheet.layout.OriginX, sheet.layout.OriginY}, firstRight(sheet.layout.OriginX),
          secondRight(sheet.layout.OriginX), thirdRight(sheet.layout.OriginX),
          firstBottom(sheet.layout.OriginY), secondBottom(sheet.layout.OriginY),
          thirdBottom(sheet.layout.OriginY) {}

    int role(int i) const { return i >= 1 ? static_cast<int>(net[i].Role) : 0; }

    bool place(int e, SheetPoint p) { return PlaceGateSymbol(s, e, p) && !s.model.ConvertError; }

    /// In a run of first-level gates of one role the anchor is the run's second gate, or its
    /// only one.
    void updateFirstAnchor(int e) {
        const int r = role(e);
        if (!(r == role(e - 1) && r == role(e - 2))) {
            firstAnchor = e;
        }
    }

    /// Lines (rows or columns) of the pins placed so far that a new element's pins keep off.
    void keepInner(int e, std::set<std::int32_t>& lines, bool columns) const {
        for (const SheetPoint pin : pinOffsets(s, e)) { // placed: these are sheet points
            lines.insert(columns ? pin.x : pin.y);
        }
    }

    void clear(int e, std::int32_t& at, const std::set<std::int32_t>& lines, bool columns) const {
        const std::vector<SheetPoint> pins = pinOffsets(s, e);
        const auto meets = [&] {
            return std::any_of(pins.begin(), pins.end(), [&](SheetPoint pin) {
                return lines.count(at + (columns ? pin.x : pin.y)) > 0;
            });
        };
        while (meets()) {
            at += g;
        }
    }

    /// Input ports and inverters down the left edge. Each port's and inverter's output runs to
    /// the right along its pin's row, so an element whose pin would lie on the row of another
    /// one's pin moves down (with the sample libraries every pin of the column has a row of its
    /// own, and nothing moves).
    bool placeInputColumn() {
        std::set<std::int32_t> inputRows;
        std::int32_t lastRow = cursor.y - g; // the row of the port above, none at first
        for (int e = 1; e <= net.InputRegionEnd; ++e) {
            const SheetPoint extent = GateExtent(s, e);
            if (net[e].Role == kRoleInputPort) {
                clear(e, cursor.y, inputRows, false);
                s.wireNet = net[e].Name;
                PlacePortFlag(s, e, cursor, net[e].Name, kPortIn);
                lastRow = cursor.y;
                cursor.y += extent.y;
                firstRight = std::max(firstRight, cursor.x + extent.x);
                continue;
            }
            // An inverter stands right of the port column: its input wire leaves the pin to the
            // left and turns up to the port's row in the room between, instead of running along
            // its edge. Its body (above the point it is placed at) keeps a grid step below the
            // port's row.
            cursor.y = std::max(cursor.y, lastRow + g + extent.y);
            clear(e, cursor.y, inputRows, false);
            const SheetPoint at{cursor.x + 2 * g, cursor.y};
            if (!place(e, at)) {
                return false;
            }
            keepInner(e, inputRows, false);
            cursor.y += extent.y;
            firstRight = std::max(firstRight, at.x + extent.x);
        }
        // Keep the term row clear of the input column, or a term's vertical wire could run
        // through an inverter's output pin.
        firstRight += 2 * g;
        cursor.x = firstRight;
        cursor.y += 2 * g;
        return true;
    }

    /// The term gates, turned, in a row from left to right with their inner levels below. A
    /// first-level gate's wires run down through the inner levels in the columns of its pins, so
    /// a first-level gate whose pin would share a column with one of them moves right (with the
    /// sample libraries the inner levels keep left of the next first-level gate, and nothing
    /// moves).
    bool placeTermLevels() {
        std::set<std::int32_t> innerColumns;
        InnerLevels inner;
        for (int e = net.InputRegionEnd + 1; e <= net.TermRegionEnd; ++e) {
            const int r = role(e);
            const SheetPoint extent = GateExtent(s, e);
            if (r == kRoleTerm3First || r == kRoleTerm2First || r == kRoleTermSingle) {
                firstLevelStart(inner, cursor.x);
                clear(e, cursor.x, innerColumns, true);
                if (inner.start == InnerLevels::kNone) {
                    inner.start = cursor.x;
                }
                if (!place(e, cursor)) {
                    return false;
                }
                cursor.x += extent.y + gap;
                firstBottom = std::max(firstBottom, cursor.y + extent.x);
                updateFirstAnchor(e);
            } else if (r == kRoleTerm3Second || r == kRoleTerm2Top) {
                const int k = ElementInputCount(s, e) == 1 ? 1 : 2;
                const SheetPoint p{
                    std::max(OutputPinPosition(s, firstAnchor, 1).x - InputPinPosition(s, e, k).x,
                             innerStart(inner, 2)),
                    firstBottom + channel};
                if (!place(e, p)) {
                    return false;
                }
                innerPlaced(inner, 2, p.x + bodyAlong(e));
                keepInner(e, innerColumns, true);
                secondBottom = std::max(secondBottom, p.y + extent.x);
                if (r == kRoleTerm3Second && ++secondCount == 2) {
                    secondAnchor = e;
                }
            } else if (r == kRoleTerm3Top) {
                const SheetPoint p{
                    std::max(OutputPinPosition(s, secondAnchor, 1).x - InputPinPosition(s, e, 2).x,
                             innerStart(inner, 3)),
                    secondBottom + channel};
                if (!place(e, p)) {
                    return false;
                }
                innerPlaced(inner, 3, p.x + bodyAlong(e));
                keepInner(e, innerColumns, true);
                thirdBottom = std::max(thirdBottom, p.y + extent.x);
                secondCount = 0;
            }
            // A term of more than one level ends with a grid step more than the gap, so that
            // the terms stand apart from each other.
            if (r == kRoleTerm3Top || r == kRoleTerm2Top) {
                cursor.x += g;
            }
            if (r == kRoleTerm3Top || r == kRoleTerm2Top || r == kRoleTermSingle) {
                inner.start = InnerLevels::kNone;
            }
        }
        thirdBottom = std::max({firstBottom, secondBottom, thirdBottom});
        cursor.y = thirdBottom;
        termRowEnd = cursor.x;
        return true;
    }

    /// The output-function gates in a column below the terms, with their inner levels to the
    /// right; the same rule keeps first-level pins off the rows of the inner levels.
    bool placeOutputLevels() {
        std::set<std::int32_t> innerRows;
        InnerLevels inner;
        for (int e = net.TermRegionEnd + 1; e <= net.OutputGateRegionEnd; ++e) {
            const int r = role(e);
            const SheetPoint extent = GateExtent(s, e);
            const int k = std::max(1, ElementInputCount(s, e) - 1);
            if (r == kRoleOutput3First || r == kRoleOutput2First || r == kRoleOutputSingle) {
                firstLevelStart(inner, cursor.y);
                if (inner.start == InnerLevels::kNone) {
                    inner.start = cursor.y;
                }
                cursor.y += extent.y;
                clear(e, cursor.y, innerRows, false);
                if (!place(e, cursor)) {
                    return false;
                }
                cursor.y += gap;
                firstRight = std::max(firstRight, cursor.x + extent.x);
                updateFirstAnchor(e);
            } else if (r == kRoleOutput3Second || r == kRoleOutput2Top) {
                // The origin is the body's bottom left corner.
                const SheetPoint p{
                    firstRight + channel,
                    std::max(OutputPinPosition(s, firstAnchor, 1).y - InputPinPosition(s, e, k).y,
                             innerStart(inner, 2) + bodyAlong(e))};
                if (!place(e, p)) {
                    return false;
                }
                innerPlaced(inner, 2, p.y);
                keepInner(e, innerRows, false);
                secondRight = std::max(secondRight, p.x + extent.x);
                if (r == kRoleOutput3Second && (++secondCount == 1 || secondCount == 2)) {
                    secondAnchor = e;
                }
            } else if (r == kRoleOutput3Top) {
                const SheetPoint p{
                    secondRight + channel,
                    std::max(OutputPinPosition(s, secondAnchor, 1).y - InputPinPosition(s, e, k).y,
                             innerStart(inner, 3) + bodyAlong(e))};
                if (!place(e, p)) {
                    return false;
                }
                innerPlaced(inner, 3, p.y);
                keepInner(e, innerRows, false);
                thirdRight = std::max(thirdRight, p.x + extent.x);
                secondCount = 0;
            }
            if (r == kRoleOutput3Top || r == kRoleOutput2Top) {
                cursor.y += g;
            }
            if (r == kRoleOutput3Top || r == kRoleOutput2Top || r == kRoleOutputSingle) {
                outputTops.push_back(e);
                inner.start = InnerLevels::kNone;
            }
        }
        cursor.y += 2 * g;
        s.RightEdge = std::max({firstRight, secondRight, thirdRight});
        return true;
    }

    /// The flip-flops, mirrored, stacked upwards above the term row's right end; gives the x
    /// right of everything for the output ports.
    bool placeFlipFlops(std::int32_t& portX) {
        std::int32_t flipFlopY = s.layout.OriginY - 5 * g;
        portX = s.RightEdge;
        for (int e = net.OutputPortRegionEnd + 1; e <= net.Count; ++e) {
            if (net[e].Role != kRoleFlipFlop) {
                continue;
            }
            const SheetPoint extent = GateExtent(s, e);
            const SheetPoint p{termRowEnd + extent.x, flipFlopY};
            if (!place(e, p)) {
                return false;
            }
            portX = std::max(portX, p.x);
            flipFlopY -= extent.y + flipFlopGap(s, e);
        }
        return true;
    }

    /// Each output port at the height of the gate that drives it, all at one x, further right
    /// by the tracks of the excitation wires.
    void placeOutputPorts(std::int32_t portX) {
        const int excitation = ExcitationCount(s.model);
        if (excitation > 0) {
            portX += (excitation + 4) * g;
        }
        for (int e = net.OutputGateRegionEnd + 1; e <= net.OutputPortRegionEnd; ++e) {
            const std::size_t top =
                static_cast<std::size_t>(excitation + e - net.OutputGateRegionEnd - 1);
            const std::int32_t y =
                top < outputTops.size() ? OutputPinPosition(s, outputTops[top], 1).y : cursor.y;
            s.wireNet = net[e].Inputs[1];
            PlacePortFlag(s, e, {portX, y}, net[e].Inputs[1], kPortOut);
        }
    }
};

} // namespace

bool SamePoint(SheetPoint a, SheetPoint b) {
    return a.x == b.x && a.y == b.y;
}

void PlaceElements(SchematicSheet& s) {
    Placer placer(s);
    std::int32_t portX = 0;
    if (placer.placeInputColumn() && placer.placeTermLevels() && placer.placeOutputLevels() &&
        placer.placeFlipFlops(portX)) {
        placer.placeOutputPorts(portX);
    }
}

} // namespace gates
