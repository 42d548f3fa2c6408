/*
 * Finds an element's library component by its component type name and gives its size and pin
 * points, turned by the element's role. A kind with a component takes extent and pins from the
 * library; one named DUMMY without a component is a two-grid-step point with every pin at its
 * origin; anything else has zero size, pins at the sheet origin and input offsets at
 * kAbsentPinDistance.
 */
#include "convert/gates/SchematicSheet.h"

namespace gates {
namespace {

const LibraryComponent* componentOf(const SchematicSheet& s, int e) {
    const int index = FindComponent(s.library, ComponentTypeName(s.network[e].Kind));
    // FindComponent returns 0 when no component matches.
    return index == 0 ? nullptr : &s.library.Components[static_cast<std::size_t>(index)];
}

bool isDummy(const SchematicSheet& s, int e) {
    return ComponentTypeName(s.network[e].Kind) == "DUMMY";
}

/// The sheet point of a library offset for the element, by its orientation.
SheetPoint onSheet(const GateRecord& element, SheetPoint offset) {
    const GateRole r = element.Role;
    // Flip-flops and their ports are mirrored: both offset parts are subtracted.
    if (r == kRoleFlipFlop || r == kRoleControlPort || r == kRoleFlipFlopPort) {
        return {element.X - offset.x, element.Y - offset.y};
    }
    // Term gates, roles 5 to 10, are turned: offset x and y swap and both add, so offset (3,1) at
    // (100,50) gives (101,53).
    if (r >= kRoleTerm3First && r <= kRoleTermSingle) {
        return {element.X + offset.y, element.Y + offset.x};
    }
    // Upright elements add x and subtract y: offset (3,1) at (100,50) gives (103,49).
    return {element.X + offset.x, element.Y - offset.y};
}

} // namespace

std::string ElementOrientation(GateRole role) {
    if (role == kRoleFlipFlop) {
        return "M0";
    }
    return role >= kRoleTerm3First && role <= kRoleTermSingle ? "R90" : "R0";
}

SheetPoint GateExtent(const SchematicSheet& s, int e) {
    if (const LibraryComponent* c = componentOf(s, e)) {
        return {c->Width, c->Height};
    }
    return isDummy(s, e) ? SheetPoint{2 * kGridStep, 2 * kGridStep} : SheetPoint{0, 0};
}

SheetPoint InputPinOffset(const SchematicSheet& s, int e, int k) {
    if (const LibraryComponent* c = componentOf(s, e)) {
        return c->InputPins[static_cast<std::size_t>(k)];
    }
    return isDummy(s, e) ? SheetPoint{0, 0} : SheetPoint{kAbsentPinDistance, kAbsentPinDistance};
}

SheetPoint InputPinPosition(const SchematicSheet& s, int e, int k) {
    const GateRecord& element = s.network[e];
    if (const LibraryComponent* c = componentOf(s, e)) {
        return onSheet(element, c->InputPins[static_cast<std::size_t>(k)]);
    }
    return isDummy(s, e) ? SheetPoint{element.X, element.Y} : SheetPoint{0, 0};
}

SheetPoint OutputPinPosition(const SchematicSheet& s, int e, int k) {
    const GateRecord& element = s.network[e];
    if (const LibraryComponent* c = componentOf(s, e)) {
        return onSheet(element, c->OutputPins[static_cast<std::size_t>(k)]);
    }
    return isDummy(s, e) ? SheetPoint{element.X, element.Y} : SheetPoint{0, 0};
}

bool InputPinActiveLow(const SchematicSheet& s, int e, int k) {
    const LibraryComponent* c = componentOf(s, e);
    // An element with no component has no active-low inputs.
    return c != nullptr && c->InputActiveLow[static_cast<std::size_t>(k)];
}

int ElementInputCount(const SchematicSheet& s, int e) {
    return GateInputCount(s.library, s.network[e].Kind);
}

} // namespace gates
