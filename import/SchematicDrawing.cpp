#include "import/SchematicDrawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

namespace import {
namespace {

// Text sizes in sheet units, which a browser shows as pixels at 100 %.
constexpr int kLabelSize = 12;
constexpr int kPinNameSize = 10;
constexpr int kTitleSizes[] = {11, 10};
constexpr double kAdvance = 0.6; // of a monospaced font, per character and unit of size
constexpr double kBaseline = 0.3; // below the middle of a text, per unit of size
constexpr int kPinRadius = 3;
constexpr int kMargin = 24;

/// A text as placed: `anchor` is start, middle or end; y is the middle of its em box.
struct Label {
    std::string text;
    double x = 0;
    double y = 0;
    int size = kLabelSize;
    std::string anchor = "start";

    double width() const { return kAdvance * size * static_cast<double>(text.size()); }
    double left() const {
        return anchor == "start" ? x : anchor == "middle" ? x - width() / 2 : x - width();
    }
    bool overlaps(const Label& other) const { return overlapsBox(other.box()); }
    struct Box {
        double left, top, right, bottom;
    };
    Box box() const { return {left(), y - size / 2.0, left() + width(), y + size / 2.0}; }
    bool overlapsBox(const Box& b) const {
        const Box a = box();
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }
};

std::string number(double value) {
    std::ostringstream text;
    text << std::round(value * 100) / 100;
    return text.str();
}

void writeText(std::ostream& out, const Label& label, const char* cls) {
    // y is the baseline: three tenths of the size below the middle of the em box, which the
    // font's ascent of 0.8 and descent of 0.2 put there.
    out << "<text class=\"" << cls << "\" x=\"" << number(label.x) << "\" y=\""
        << number(label.y + kBaseline * label.size)
        << "\" font-size=\"" << label.size << "\"";
    if (label.anchor != "start") {
        out << " text-anchor=\"" << label.anchor << "\"";
    }
    out << '>' << svgEscape(label.text) << "</text>";
}

/// The bounds of everything drawn, for the drawing's size.
struct Extent {
    bool empty = true;
    double left = 0, top = 0, right = 0, bottom = 0;
    void take(double x, double y) {
        if (empty) {
            left = right = x;
            top = bottom = y;
            empty = false;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void take(const Label& label) {
        const Label::Box b = label.box();
        take(b.left, b.top);
        take(b.right, b.bottom);
    }
};

/// The direction from a pin into its symbol's body on the sheet: from the body's edge that the
/// pin lies on, or to the right for a pin inside the body.
std::pair<int, int> inward(const SymbolShape& shape, const PlacedSymbol& placed,
                           const SymbolPin& pin) {
    int dx = 1, dy = 0; // library axes, y up
    if (pin.offset.x == shape.width && shape.width > 0) {
        dx = -1;
    } else if (pin.offset.x == 0) {
        dx = 1;
    } else if (pin.offset.y == 0) {
        dx = 0;
        dy = 1;
    } else if (pin.offset.y == shape.height) {
        dx = 0;
        dy = -1;
    }
    if (placed.orientation == "M0") {
        return {-dx, -dy};
    }
    if (placed.orientation == "R90") {
        return {dy, dx};
    }
    return {dx, -dy};
}

Label pinLabel(const SymbolPin& pin, SheetPoint at, std::pair<int, int> into, int side) {
    Label label{pin.name, static_cast<double>(at.x), static_cast<double>(at.y), kPinNameSize};
    const int gap = kPinRadius + 2;
    const int dx = into.first * side;
    const int dy = into.second * side;
    if (dx != 0) {
        label.x += dx * gap;
        label.anchor = dx > 0 ? "start" : "end";
    } else {
        label.anchor = "middle";
        label.y += dy * (gap + kPinNameSize / 2.0);
    }
    return label;
}

struct DrawnSymbol {
    const PlacedSymbol* placed = nullptr;
    const SymbolShape* shape = nullptr; // null: a plain box
    Rect body;
    bool hasBody = false;
    std::vector<std::pair<const SymbolPin*, SheetPoint>> pins;
    std::vector<Label> pinNames;
    std::string holds; ///< the state variable of a flip-flop, shown beside its instance name
    std::vector<Label> titles;
};

Label::Box pinBox(SheetPoint p) {
    return {p.x - kPinRadius + 0.0, p.y - kPinRadius + 0.0, p.x + kPinRadius + 0.0,
            p.y + kPinRadius + 0.0};
}

bool insideBody(const Label& label, const Rect& body) {
    const Label::Box b = label.box();
    return b.left >= body.left + 1 && b.right <= body.right - 1 && b.top >= body.top + 1 &&
           b.bottom <= body.bottom - 1;
}

/// The symbol's name inside its body as near its middle as it fits clear of the pins and their
/// names, its instance under it or wherever it fits next, and a flip-flop's state variable on
/// the instance's line or under it; a title that fits nowhere is left to the symbol's tooltip.
std::vector<Label> placeTitles(const DrawnSymbol& d) {
    const double cx = (d.body.left + d.body.right) / 2.0;
    const double cy = (d.body.top + d.body.bottom) / 2.0;
    const double half = (d.body.bottom - d.body.top) / 2.0;
    std::vector<Label> placed;
    const auto clear = [&](const Label& line) {
        if (!insideBody(line, d.body)) {
            return false;
        }
        // Kept a few units from the pin names, so that a title does not read as part of one.
        Label::Box b = line.box();
        b.left -= 4;
        b.right += 4;
        b.top -= 1;
        b.bottom += 1;
        for (const Label& name : d.pinNames) {
            if (name.overlapsBox(b)) {
                return false;
            }
        }
        for (const auto& pin : d.pins) {
            if (line.overlapsBox(pinBox(pin.second))) {
                return false;
            }
        }
        return std::none_of(placed.begin(), placed.end(),
                            [&](const Label& other) { return line.overlaps(other); });
    };
    const auto nearest = [&](const std::string& text, double from) -> std::optional<Label> {
        for (const int size : kTitleSizes) {
            for (double shift = 0; shift <= 2 * half; shift += 1) {
                for (const double sign : {1.0, -1.0}) {
                    const Label line{text, cx, from + sign * shift, size, "middle"};
                    if (clear(line)) {
                        return line;
                    }
                }
            }
        }
        return std::nullopt;
    };
    const auto type = nearest(d.placed->symbol, cy - kTitleSizes[0] / 2.0);
    if (!type) {
        return placed;
    }
    placed.push_back(*type);
    const auto instance =
        nearest("I" + std::to_string(d.placed->instance), type->y + type->size + 1);
    if (!instance) {
        return placed;
    }
    placed.push_back(*instance);
    if (d.holds.empty()) {
        return placed;
    }
    // One character's room from the instance name, after it or before it, as near its line as
    // the pin names allow.
    const double gap = kAdvance * instance->size;
    for (double shift = 0; shift <= instance->size; shift += 1) {
        for (const double sign : {1.0, -1.0}) {
            for (const bool after : {true, false}) {
                const double x =
                    after ? instance->left() + instance->width() + gap : instance->left() - gap;
                const Label line{d.holds, x, instance->y + sign * shift, instance->size,
                                 after ? "start" : "end"};
                if (clear(line)) {
                    placed.push_back(line);
                    return placed;
                }
            }
        }
    }
    if (const auto under = nearest(d.holds, instance->y + instance->size + 1)) {
        placed.push_back(*under);
    }
    return placed;
}

DrawnSymbol drawnSymbol(const PlacedSymbol& placed, const SymbolShape* shape,
                        const SymbolShape* box, const std::string& holds) {
    DrawnSymbol d;
    d.placed = &placed;
    d.shape = shape;
    d.holds = holds;
    if (const SymbolShape* geometry = shape ? shape : box) {
        d.body = bodyOnSheet(*geometry, placed);
        d.hasBody = true;
    } else {
        d.body = {placed.at.x, placed.at.y - 64, placed.at.x + 64, placed.at.y};
    }
    if (d.body.right - d.body.left < 16 || d.body.bottom - d.body.top < 16) {
        // A body too thin to show still gets room for its name.
        d.body.right = std::max(d.body.right, d.body.left + 16);
        d.body.bottom = std::max(d.body.bottom, d.body.top + 16);
    }
    if (shape) {
        for (const SymbolPin& pin : shape->pins) {
            d.pins.emplace_back(&pin, pinOnSheet(*shape, placed, pin));
        }
        for (const auto& [pin, at] : d.pins) {
            // Inside the body beside the pin; outside where that would cover another name.
            Label name = pinLabel(*pin, at, inward(*shape, placed, *pin), 1);
            const auto covers = [&](const Label& candidate) {
                if (std::any_of(d.pinNames.begin(), d.pinNames.end(),
                                [&](const Label& other) { return candidate.overlaps(other); })) {
                    return true;
                }
                return std::any_of(d.pins.begin(), d.pins.end(), [&](const auto& other) {
                    return candidate.overlapsBox(pinBox(other.second));
                });
            };
            if (covers(name)) {
                const Label outside = pinLabel(*pin, at, inward(*shape, placed, *pin), -1);
                if (!covers(outside)) {
                    name = outside;
                }
            }
            d.pinNames.push_back(name);
        }
    }
    d.titles = placeTitles(d);
    return d;
}

const char* const kStyle =
    "<style>\n"
    "text{font-family:'DejaVu Sans Mono',Menlo,Consolas,monospace;"
    "fill:#202020}\n"
    ".body{fill:#eef4ff;stroke:#2050a0;stroke-width:2}\n"
    ".plain{fill:#f4f4f4;stroke:#808080;stroke-dasharray:6 3}\n"
    ".pin{fill:#2050a0}\n"
    ".pinname{fill:#2050a0}\n"
    ".inst{fill:#606060}\n"
    ".wire{stroke:#007000;stroke-width:2;stroke-linecap:square}\n"
    ".junction{fill:#007000}\n"
    ".loose{fill:none;stroke:#d00000;stroke-width:2}\n"
    ".flag{fill:white;stroke-width:2}\n"
    ".in .flag{stroke:#a000a0}\n"
    ".out .flag{stroke:#c04000}\n"
    ".label{fill:#000000;font-weight:bold}\n"
    ".note{fill:#d00000}\n";
const char* const kHoldsStyle = ".holds{fill:#000000;font-weight:bold}\n";

/// The state variable each symbol line holds, or empty: the converter places the flip-flops in
/// the order of the state variables, the highest first, and names them Q0, Q1, ... from the
/// last, so the n-th of m flip-flop symbols holds Q(m - n).
std::vector<std::string> stateVariables(const Sheet& sheet, const SheetSymbols& symbols) {
    std::vector<bool> flipFlop;
    for (std::size_t i = 0; i < sheet.symbols.size(); ++i) {
        const SymbolShape* shape = i < symbols.shapes.size() ? symbols.shapes[i] : nullptr;
        if (!shape && i < symbols.boxes.size()) {
            shape = symbols.boxes[i];
        }
        flipFlop.push_back(shape && isFlipFlop(shape->component));
    }
    auto left = static_cast<long>(std::count(flipFlop.begin(), flipFlop.end(), true));
    std::vector<std::string> names;
    for (const bool holds : flipFlop) {
        names.push_back(holds ? "Q" + std::to_string(--left) : std::string());
    }
    return names;
}

} // namespace

void writeSchematicSvg(std::ostream& out, const Sheet& sheet, const SheetSymbols& symbols,
                       std::string_view title) {
    std::vector<DrawnSymbol> drawn;
    const std::vector<std::string> holds = stateVariables(sheet, symbols);
    for (std::size_t i = 0; i < sheet.symbols.size(); ++i) {
        drawn.push_back(
            drawnSymbol(sheet.symbols[i], i < symbols.shapes.size() ? symbols.shapes[i] : nullptr,
                        i < symbols.boxes.size() ? symbols.boxes[i] : nullptr, holds[i]));
    }

    // Net names beside their flags, away from the wire.
    std::vector<Label> portLabels;
    for (const SheetPort& port : sheet.ports) {
        const double gap = 8;
        portLabels.push_back(Label{port.name, port.at.x + (port.left ? -gap : gap),
                                   static_cast<double>(port.at.y), kLabelSize,
                                   port.left ? "end" : "start"});
    }

    // Wire ends that meet no pin, port, junction or other wire: a person should see them.
    std::vector<SheetPoint> loose;
    std::vector<std::string> unused;
    {
        std::map<std::pair<std::int32_t, std::int32_t>, int> meets;
        for (const SheetWire& w : sheet.wires) {
            ++meets[{w.from.x, w.from.y}];
            ++meets[{w.to.x, w.to.y}];
        }
        for (const SheetPoint& p : junctions(sheet.wires)) {
            meets[{p.x, p.y}] += 2;
        }
        for (const SheetPort& p : sheet.ports) {
            meets[{p.at.x, p.at.y}] += 2;
            meets[{p.joins.x, p.joins.y}] += 2;
        }
        for (const DrawnSymbol& d : drawn) {
            for (const auto& pin : d.pins) {
                const auto found = meets.find({pin.second.x, pin.second.y});
                if (found != meets.end()) {
                    found->second += 2;
                }
            }
        }
        for (const SheetWire& w : sheet.wires) {
            // A stub of one grid step from a pin (a flip-flop's unused Q) ends freely on purpose.
            const bool stub =
                std::abs(w.from.x - w.to.x) + std::abs(w.from.y - w.to.y) == kSheetGrid &&
                (meets[{w.from.x, w.from.y}] > 2 || meets[{w.to.x, w.to.y}] > 2);
            for (const SheetPoint end : {w.from, w.to}) {
                if (meets[{end.x, end.y}] == 1 && !stub) {
                    loose.push_back(end);
                }
            }
        }
        // A port's stub that meets nothing where the port's pin lies: an input that no gate
        // uses, which keeps its port and shows its loose end like any other.
        for (const SheetPort& p : sheet.ports) {
            if (meets[{p.joins.x, p.joins.y}] == 3) {
                loose.push_back(p.joins);
                if (p.left && !p.output) {
                    unused.push_back(p.name);
                }
            }
        }
    }

    Extent extent;
    for (const DrawnSymbol& d : drawn) {
        extent.take(static_cast<double>(d.body.left), static_cast<double>(d.body.top));
        extent.take(static_cast<double>(d.body.right), static_cast<double>(d.body.bottom));
        for (const Label& name : d.pinNames) {
            extent.take(name);
        }
    }
    for (const SheetWire& w : sheet.wires) {
        extent.take(w.from.x, w.from.y);
        extent.take(w.to.x, w.to.y);
    }
    for (const Label& label : portLabels) {
        extent.take(label);
    }
    if (extent.empty) {
        extent.take(0, 0);
    }
    std::vector<std::string> notes = symbols.notes;
    if (!unused.empty()) {
        std::string names;
        for (const std::string& name : unused) {
            names += (names.empty() ? "" : ", ") + name;
        }
        notes.push_back(
            unused.size() == 1
                ? "input " + names + " is used by no gate; its stub ends in a red circle"
                : "inputs " + names + " are used by no gate; their stubs end in red circles");
    }
    if (loose.size() > unused.size()) {
        notes.push_back(std::to_string(loose.size() - unused.size()) +
                        " wire ends meet no pin, port or wire; they are circled in red");
    }
    std::vector<Label> noteLabels;
    double noteY = extent.top - kMargin / 2.0 - kLabelSize * static_cast<double>(notes.size());
    for (const std::string& note : notes) {
        noteLabels.push_back(Label{note, extent.left, noteY, kLabelSize, "start"});
        noteY += kLabelSize + 2;
    }
    for (const Label& note : noteLabels) {
        extent.take(note);
    }

    const long left = static_cast<long>(std::floor(extent.left)) - kMargin;
    const long top = static_cast<long>(std::floor(extent.top)) - kMargin;
    const long width = static_cast<long>(std::ceil(extent.right)) + kMargin - left;
    const long height = static_cast<long>(std::ceil(extent.bottom)) + kMargin - top;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << left << ' ' << top << ' '
        << width << ' ' << height << "\" width=\"" << width << "\" height=\"" << height << "\"";
    if (!symbols.library.empty()) {
        out << " data-library=\"" << svgEscape(symbols.library) << "\"";
    }
    out << ">\n<title>" << svgEscape(title) << "</title>\n"
        << kStyle
        << (std::any_of(holds.begin(), holds.end(), [](const auto& h) { return !h.empty(); })
                ? kHoldsStyle
                : "")
        << "</style>\n<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << width
        << "\" height=\"" << height << "\" fill=\"white\"/>\n";
    for (const Label& note : noteLabels) {
        writeText(out, note, "note");
        out << '\n';
    }

    // Rounded corners keep bodies that share an edge (stacked flip-flops) two boxes to the eye.
    for (const DrawnSymbol& d : drawn) {
        const PlacedSymbol& s = *d.placed;
        out << "<g class=\"symbol\" data-inst=\"I" << s.instance << "\" data-type=\""
            << svgEscape(s.symbol) << "\" data-orientation=\"" << s.orientation << "\">"
            << "<title>I" << s.instance << ' ' << svgEscape(s.symbol) << ' ' << s.orientation
            << "</title><rect class=\"body" << (d.shape ? "" : " plain") << "\" x=\"" << d.body.left
            << "\" y=\"" << d.body.top << "\" width=\"" << d.body.right - d.body.left
            << "\" height=\"" << d.body.bottom - d.body.top << "\" rx=\"5\"/>";
        for (std::size_t k = 0; k < d.titles.size(); ++k) {
            writeText(out, d.titles[k], k == 0 ? "type" : k == 1 ? "inst" : "holds");
        }
        for (std::size_t k = 0; k < d.pins.size(); ++k) {
            const auto& [pin, at] = d.pins[k];
            out << "<circle class=\"pin\" data-pin=\"" << svgEscape(pin->name) << "\" cx=\"" << at.x
                << "\" cy=\"" << at.y << "\" r=\"" << kPinRadius << "\""
                << (pin->activeLow ? " fill=\"white\" stroke=\"#2050a0\"" : "") << "/>";
            writeText(out, d.pinNames[k], "pinname");
        }
        out << "</g>\n";
    }
    for (const SheetWire& w : sheet.wires) {
        out << "<line class=\"wire\" x1=\"" << w.from.x << "\" y1=\"" << w.from.y << "\" x2=\""
            << w.to.x << "\" y2=\"" << w.to.y << "\"/>\n";
    }
    for (const SheetPoint& p : junctions(sheet.wires)) {
        out << "<circle class=\"junction\" cx=\"" << p.x << "\" cy=\"" << p.y << "\" r=\"5\"/>\n";
    }
    for (const SheetPoint& p : loose) {
        out << "<circle class=\"loose\" cx=\"" << p.x << "\" cy=\"" << p.y << "\" r=\"7\"/>\n";
    }
    for (std::size_t i = 0; i < sheet.ports.size(); ++i) {
        const SheetPort& p = sheet.ports[i];
        out << "<g class=\"port " << (p.output ? "out" : "in") << "\" data-net=\""
            << svgEscape(p.name) << "\"><rect class=\"flag\" x=\"" << p.at.x - 4 << "\" y=\""
            << p.at.y - 4 << "\" width=\"8\" height=\"8\"/>";
        writeText(out, portLabels[i], "label");
        out << "</g>\n";
    }
    out << "</svg>\n";
}

} // namespace import
