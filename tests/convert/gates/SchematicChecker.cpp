/*
 * Checks a drawn schematic against an oracle table. Symbol geometry comes from a library text, and
 * the schematic's WIRE, SYMBOL, FLAG and IOPIN lines become wires, gates with their pin positions
 * on the sheet, and named ports. Wire ends, points that lie on wires and ports sharing a flag name
 * are merged into nets with a union-find. Drawing faults are reported before any simulation:
 * malformed wires, missing symbols, nets with several drivers, and undriven inputs or output
 * ports. Then, for each input combination, the input ports and flip-flop outputs are set and the
 * gates are evaluated in repeated passes until nothing changes. Finally the flip-flops' input nets
 * and the output ports are read as the table's outputs.
 */
#include "tests/convert/gates/SchematicChecker.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <vector>

namespace schematiccheck {
namespace {

// Ordered by x and then y, so a Point can be a map key.
struct Point {
    long x = 0, y = 0;
    bool operator<(const Point& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// A library pin position scaled to sheet units; `present` is false when the library gives "*" for
// the pin's y.
struct Pin {
    long x = 0, y = 0;
    bool present = false;
};

// The pin lists as read from the library, plus the symbol's origin offset used for R0 placements
// and a second offset used for every other orientation.
struct Component {
    std::vector<Pin> inputs;  // 6
    std::vector<Pin> outputs; // 2
    long offsetX = 0, offsetY = 0, turnedX = 0, turnedY = 0;
};

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// Drops a trailing carriage return, so CRLF text splits into the same lines as LF text.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Scales a library coordinate by 16 into sheet units, so "3" gives 48. std::stol throws on a word
// that is not a number.
long grid(const std::string& word) {
    return std::stol(word) * 16;
}

/// Symbol name -> geometry, from the component lines after the limit line.
std::map<std::string, Component> readLibrary(const std::string& text) {
    std::map<std::string, Component> library;
    bool limitSeen = false;
    for (const std::string& line : linesOf(text)) {
        const std::vector<std::string> w = wordsOf(line);
        // Skips blank lines, comment lines and the LIBRARY line. The first remaining line is the
        // gate-input limit, which is skipped as well; every line after it describes one component.
        if (w.empty() || w[0][0] == '"' || w[0] == "LIBRARY") {
            continue;
        }
        if (!limitSeen) {
            limitSeen = true;
            continue;
        }
        // Word 1 is the symbol name and the geometry starts at word 2. Past the end of the line
        // every word reads as "*", so missing pins come out absent, while missing offsets reach
        // std::stol and make it throw.
        std::size_t i = 2;
        Component c;
        const auto next = [&] { return i < w.size() ? w[i++] : std::string("*"); };
        // An input pin is either one word with H, h, L or l between x and y, or two separate
        // words. Example: "2H3" has its letter at index 1, giving x "2" and y "3". A y of "*"
        // marks the pin as absent.
        for (int k = 0; k < 6; ++k) {
            std::string x = next();
            std::string y;
            const std::size_t letter = x.find_first_of("HhLl");
            if (letter != std::string::npos) {
                y = x.substr(letter + 1);
                x = x.substr(0, letter);
            } else {
                y = next();
            }
            c.inputs.push_back(y == "*" ? Pin{} : Pin{grid(x), grid(y), true});
        }
        for (int k = 0; k < 2; ++k) {
            const std::string x = next();
            const std::string y = next();
            c.outputs.push_back(y == "*" ? Pin{} : Pin{grid(x), grid(y), true});
        }
        // The two words between the output pins and the offsets are skipped.
        next();
        next();
        c.offsetX = grid(next());
        c.offsetY = grid(next());
        c.turnedX = grid(next());
        c.turnedY = grid(next());
        library.emplace(w[1], c);
    }
    return library;
}

// Maps a pin offset to sheet coordinates for the given orientation. M0 subtracts both coordinates
// from the origin, R90 adds them with the axes swapped, and every other orientation, R0 included,
// subtracts only y. Example: origin (100,200) and pin (32,16) give (68,184) for M0, (116,232) for
// R90 and (132,184) otherwise.
Point onSheet(const std::string& orientation, Point origin, const Pin& pin) {
    if (orientation == "M0") {
        return {origin.x - pin.x, origin.y - pin.y};
    }
    if (orientation == "R90") {
        return {origin.x + pin.y, origin.y + pin.x};
    }
    return {origin.x + pin.x, origin.y - pin.y};
}

struct Wire {
    Point a, b;
    // True when p lies on the segment from a to b, ends included, for a horizontal or vertical
    // wire.
    bool holds(Point p) const {
        return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
               p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y) &&
               (a.x == b.x ? p.x == a.x : p.y == a.y);
    }
};

// A union-find over points. `id` gives each new point the next index, with itself as parent;
// `find` compresses paths; `join` hangs a's root under b's. Example: id(p)=0, id(q)=1 and
// join(0,1) set parent[0]=1, so find(0) returns 1.
struct Nets {
    std::map<Point, int> ids;
    std::vector<int> parent;
    int id(Point p) {
        const auto [it, added] = ids.emplace(p, static_cast<int>(parent.size()));
        if (added) {
            parent.push_back(it->second);
        }
        return it->second;
    }
    int find(int i) { return parent[i] == i ? i : parent[i] = find(parent[i]); }
    void join(int a, int b) { parent[find(a)] = find(b); }
};

enum class Kind { And, Or, Nand, Nor, Buf, Inv, FlipFlop, Vdd, Vss, Other };

// AND, OR, NAND and NOR symbols are matched by prefix, so names that continue past the prefix map
// to the same kind. Buffers, inverters, flip-flops and rails must match exactly. Anything else is
// Other, which ends the check after the drawing faults.
Kind kindOf(const std::string& symbol) {
    const auto starts = [&](const char* p) { return symbol.rfind(p, 0) == 0; };
    if (starts("nand")) return Kind::Nand;
    if (starts("nor")) return Kind::Nor;
    if (starts("and")) return Kind::And;
    if (starts("or")) return Kind::Or;
    if (symbol == "buf") return Kind::Buf;
    if (symbol == "inv") return Kind::Inv;
    if (symbol == "dff" || symbol == "tff" || symbol == "jkff" || symbol == "srff") {
        return Kind::FlipFlop;
    }
    if (symbol == "vdd") return Kind::Vdd;
    if (symbol == "vss") return Kind::Vss;
    return Kind::Other;
}

// `inputPresent` runs parallel to `inputs`. `outputs` keeps only the present output pins, so
// outputs[0] is the first present one.
struct Gate {
    Kind kind = Kind::Other;
    std::string symbol;
    std::vector<Point> inputs; // present pins in pin order (flip-flops: all six, absent ones far)
    std::vector<bool> inputPresent;
    std::vector<Point> outputs;
};

// `output` is true for an IOPIN whose direction is Out. The name comes from a FLAG at the same
// point that appears earlier in the text; without one, the name is empty.
struct Port {
    Point at;
    std::string name;
    bool output = false;
};

} // namespace

std::string checkSchematic(const std::string& schematicText, const std::string& libraryText,
                           const testsupport::OracleTable& table) {
    std::ostringstream faults;
    const std::map<std::string, Component> library = readLibrary(libraryText);
    std::vector<Wire> wires;
    std::vector<Gate> gates;
    std::vector<Port> ports;
    std::map<Point, std::string> flagAt;
    // Lines with other keywords or other word counts are ignored. Coordinate words go through
    // std::stol, which throws on anything that is not a number.
    for (const std::string& line : linesOf(schematicText)) {
        const std::vector<std::string> w = wordsOf(line);
        if (w.empty()) {
            continue;
        }
        if (w[0] == "WIRE" && w.size() == 5) {
            const Wire wire{{std::stol(w[1]), std::stol(w[2])}, {std::stol(w[3]), std::stol(w[4])}};
            // Faulty wires are still kept, so the later checks see them.
            if (wire.a == wire.b) {
                faults << "zero-length wire: " << line << "\n";
            } else if (wire.a.x != wire.b.x && wire.a.y != wire.b.y) {
                faults << "diagonal wire: " << line << "\n";
            }
            wires.push_back(wire);
        } else if (w[0] == "SYMBOL" && w.size() == 5) {
            const auto found = library.find(w[1]);
            if (found == library.end()) {
                faults << "symbol not in the library: " << line << "\n";
                continue;
            }
            const Component& c = found->second;
            // Any orientation other than R0 uses the turned offset. The origin is the placement
            // point minus that offset. Example: R0 placement at (200,300) with offset (32,48)
            // gives origin (168,252), and onSheet then places each pin relative to it.
            const bool turned = w[4] != "R0";
            const Point origin{std::stol(w[2]) - (turned ? c.turnedX : c.offsetX),
                               std::stol(w[3]) - (turned ? c.turnedY : c.offsetY)};
            Gate g;
            g.symbol = w[1];
            g.kind = kindOf(w[1]);
            // All six input slots are kept, absent ones included, so index k still names the
            // library's pin k.
            for (const Pin& pin : c.inputs) {
                g.inputs.push_back(onSheet(w[4], origin, pin));
                g.inputPresent.push_back(pin.present);
            }
            for (const Pin& pin : c.outputs) {
                if (pin.present) {
                    g.outputs.push_back(onSheet(w[4], origin, pin));
                }
            }
            gates.push_back(g);
        } else if (w[0] == "FLAG" && w.size() == 4) {
            flagAt[{std::stol(w[1]), std::stol(w[2])}] = w[3];
        } else if (w[0] == "IOPIN" && w.size() == 4) {
            const Point at{std::stol(w[1]), std::stol(w[2])};
            ports.push_back({at, flagAt[at], w[3] == "Out"});
        }
    }

    // Each wire first joins its own two ends.
    Nets nets;
    std::vector<Point> points;
    for (const Wire& wire : wires) {
        nets.join(nets.id(wire.a), nets.id(wire.b));
        points.push_back(wire.a);
        points.push_back(wire.b);
    }
    for (const Gate& g : gates) {
        for (std::size_t k = 0; k < g.inputs.size(); ++k) {
            if (g.inputPresent[k]) {
                points.push_back(g.inputs[k]);
            }
        }
        points.insert(points.end(), g.outputs.begin(), g.outputs.end());
    }
    const auto onWire = [&](Point p) {
        return std::any_of(wires.begin(), wires.end(), [&](const Wire& w) { return w.holds(p); });
    };
    // Every wire end and present pin that lies anywhere along a wire is joined to that wire, which
    // links T-junctions and pins touching the middle of a wire. A point gets an id here only if it
    // lies on some wire.
    for (const Point& p : points) {
        for (const Wire& wire : wires) {
            if (wire.holds(p)) {
                nets.join(nets.id(p), nets.id(wire.a));
            }
        }
    }
    // Ports with the same flag name are joined, so equal names connect across the sheet even where
    // no wire links them.
    std::map<std::string, int> flagNet;
    for (const Port& port : ports) {
        const int id = nets.id(port.at);
        const auto [it, added] = flagNet.emplace(port.name, id);
        if (!added) {
            nets.join(id, it->second);
        }
    }
    // Gives -1 for a point on no wire, so an unconnected pin belongs to no net.
    const auto netOf = [&](Point p) { return onWire(p) ? nets.find(nets.id(p)) : -1; };

    // Sources: gate outputs, flip-flop outputs, input ports.
    std::map<int, int> drivers;
    // Counts the sources on each net root: every gate output that lies on a wire, and every input
    // port. A count above one is reported.
    for (const Gate& g : gates) {
        for (const Point& p : g.outputs) {
            if (const int n = netOf(p); n >= 0) {
                ++drivers[n];
            }
        }
    }
    for (const Port& port : ports) {
        if (!port.output) {
            ++drivers[nets.find(nets.id(port.at))];
        }
    }
    for (const auto& [net, count] : drivers) {
        if (count > 1) {
            faults << "a net has " << count << " drivers\n";
        }
    }
    // A net counts as driven only when it has exactly one source.
    const auto driven = [&](int net) { return net >= 0 && drivers.count(net) == 1; };
    for (const Gate& g : gates) {
        for (std::size_t k = 0; k < g.inputs.size(); ++k) {
            const int n = g.inputPresent[k] ? netOf(g.inputs[k]) : -1;
            if (n >= 0 && !driven(n)) {
                faults << g.symbol << " input " << k + 1 << " at " << g.inputs[k].x << ","
                       << g.inputs[k].y << " has no driver\n";
            }
        }
    }
    // An output port also needs exactly one source on its net.
    for (const Port& port : ports) {
        if (port.output && !driven(nets.find(nets.id(port.at)))) {
            faults << "output port " << port.name << " has no driver\n";
        }
    }
    // Any drawing fault ends the check here, before simulation.
    if (!faults.str().empty()) {
        return faults.str();
    }

    // Flip-flops are paired with state variables in drawing order: the j-th flip-flop symbol in
    // the text stands for state variable j.
    std::vector<const Gate*> flipFlops;
    for (const Gate& g : gates) {
        if (g.kind == Kind::FlipFlop) {
            flipFlops.push_back(&g);
        }
        if (g.kind == Kind::Other) {
            return "unknown symbol " + g.symbol + "\n";
        }
    }
    // The drawing must contain exactly one flip-flop per state variable.
    if (static_cast<int>(flipFlops.size()) != table.stateVars) {
        return "drawn flip-flops: " + std::to_string(flipFlops.size()) + ", state variables: " +
               std::to_string(table.stateVars) + "\n";
    }

    // `value` has one slot per point id, and only net roots are written and read.
    const int netCount = static_cast<int>(nets.parent.size());
    const auto evaluate = [&](std::uint64_t m) {
        std::vector<int> value(static_cast<std::size_t>(netCount), -1);
        const auto set = [&](int net, int v) {
            if (net >= 0) {
                value[static_cast<std::size_t>(net)] = v;
            }
        };
        for (const Port& port : ports) {
            if (port.output) {
                continue;
            }
            const int net = nets.find(nets.id(port.at));
            const int column = table.inputColumn(port.name);
            // Only columns from stateVars upwards are plain table inputs. Every other input port
            // takes the else branch.
            if (column >= table.stateVars) {
                set(net, testsupport::inputBit(m, column) ? 1 : 0);
            } else {
                // Clock, reset, preset, test mode and scan input rest inactive.
                set(net, port.name[0] == 'n' ? 1 : 0);
            }
        }
        // Bit j of m is flip-flop j's present state on its first output; a second present output
        // gets the complement.
        for (int j = 0; j < table.stateVars; ++j) {
            const Gate& f = *flipFlops[static_cast<std::size_t>(j)];
            const int q = testsupport::inputBit(m, j) ? 1 : 0;
            set(netOf(f.outputs[0]), q);
            if (f.outputs.size() > 1) {
                set(netOf(f.outputs[1]), 1 - q);
            }
        }
        // Rail symbols drive their first output with a constant.
        for (const Gate& g : gates) {
            if (g.kind == Kind::Vdd || g.kind == Kind::Vss) {
                set(netOf(g.outputs[0]), g.kind == Kind::Vdd ? 1 : 0);
            }
        }
        // Passes over the gates repeat until a pass sets nothing. A gate is evaluated only once
        // all its present inputs are known, and its output is written once, so each pass that
        // continues sets at least one new net. Gates in a cycle, or with a present input on no
        // wire, stay at -1.
        for (bool changed = true; changed;) {
            changed = false;
            for (const Gate& g : gates) {
                if (g.kind == Kind::FlipFlop || g.kind == Kind::Vdd || g.kind == Kind::Vss) {
                    continue;
                }
                const int out = netOf(g.outputs[0]);
                if (out < 0 || value[static_cast<std::size_t>(out)] >= 0) {
                    continue;
                }
                bool known = true, all = true, any = false;
                for (std::size_t k = 0; k < g.inputs.size(); ++k) {
                    if (!g.inputPresent[k]) {
                        continue;
                    }
                    const int n = netOf(g.inputs[k]);
                    const int v = n < 0 ? -1 : value[static_cast<std::size_t>(n)];
                    known = known && v >= 0;
                    all = all && v == 1;
                    any = any || v == 1;
                }
                if (!known) {
                    continue;
                }
                int v = 0;
                switch (g.kind) {
                case Kind::And: v = all; break;
                case Kind::Nand: v = !all; break;
                case Kind::Or: v = any; break;
                case Kind::Nor: v = !any; break;
                // BUF and INV reuse the AND test, which for a single input is just that input's
                // value.
                case Kind::Buf: v = all; break;
                case Kind::Inv: v = !all; break;
                default: break;
                }
                value[static_cast<std::size_t>(out)] = v;
                changed = true;
            }
        }
        // Entries left unset stay -1 for the oracle. With JK or SR, input pins 0 and 1 of
        // flip-flop j give outputs 2j and 2j+1; with D or T, pin 0 gives output j. Example: JK
        // with j=1 fills outputs 2 and 3.
        std::vector<int> result(table.outputs.size(), -1);
        const bool twoInputs = table.flipFlop == "JK" || table.flipFlop == "SR";
        for (int j = 0; j < table.stateVars; ++j) {
            const Gate& f = *flipFlops[static_cast<std::size_t>(j)];
            for (int k = 0; k < (twoInputs ? 2 : 1); ++k) {
                const int n = netOf(f.inputs[static_cast<std::size_t>(k)]);
                result[static_cast<std::size_t>(twoInputs ? 2 * j + k : j)] =
                    n < 0 ? -1 : value[static_cast<std::size_t>(n)];
            }
        }
        // Output ports are matched to table outputs by name, and a port whose name has no output
        // column is ignored.
        for (const Port& port : ports) {
            const int column = table.outputColumn(port.name);
            if (port.output && column >= 0) {
                result[static_cast<std::size_t>(column)] =
                    value[static_cast<std::size_t>(nets.find(nets.id(port.at)))];
            }
        }
        return result;
    };
    // The oracle compares the vector returned for each combination with what the table demands.
    return testsupport::oracleMismatches(table, evaluate);
}

} // namespace schematiccheck
