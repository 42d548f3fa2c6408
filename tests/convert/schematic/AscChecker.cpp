/*
 * Checks a schematic drawing, written in a line-based sheet format, against a gate library and
 * optionally against a truth table. readLibrary turns library text into part records with pin
 * offsets and per-pin active-low flags. readSheet turns SYMBOL, WIRE, FLAG and IOPIN lines into
 * placed symbols with absolute pin points. Nets merges wires that touch, and pins that share a
 * point, with a union-find. buildCircuit assigns pins, flags and ports to nets, records what
 * drives each net and collects wiring faults. wiringFaults reports those faults; drawingMismatches
 * also evaluates the gates for each table combination and hands the results to the oracle.
 */
#include "tests/convert/schematic/AscChecker.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <regex>
#include <sstream>

namespace asccheck {

namespace {

// Library coordinates are in grid steps and are multiplied by this factor to reach sheet units, so
// a library value of 3 becomes 48.
constexpr long kGrid = 16;
// joinFaults prints at most this many faults and then adds one line with the total.
constexpr std::size_t kFaultLimit = 12;

using testsupport::splitLines;

std::string upper(std::string s) {
    for (char& c : s) {
        // The cast to unsigned char keeps toupper defined for characters with the high bit set.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

/// The words of a library line up to the first one that starts a comment.
std::vector<std::string> libraryWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    };
    for (char c : line) {
        // Runs of separators produce no empty words, because flush only stores a word that is not
        // empty; this lets the later check read words[i][0] safely.
        if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '|') {
            flush();
        } else {
            word += c;
        }
    }
    flush();
    // A word starting with a quote or '#' drops itself and every later word, so "A, B # note"
    // gives {"A", "B"}.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i][0] == '"' || words[i][0] == '#') {
            words.resize(i);
            break;
        }
    }
    return words;
}

/// A library number in sheet units; "*" (absent) reads as 128 grid steps.
std::optional<long> libraryNumber(const std::string& word) {
    if (word == "*") {
        // 128 * 16 gives 2048 sheet units.
        return 128 * kGrid;
    }
    // Only an optional minus sign followed by digits is accepted, so "+3" and "3.5" give nullopt;
    // "-2" gives -32.
    static const std::regex number("-?[0-9]+");
    if (!std::regex_match(word, number)) {
        return std::nullopt;
    }
    return std::stol(word) * kGrid;
}

bool hasDigit(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string pointText(Point p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

} // namespace

// Counts the present pins among the six inputs; pins marked absent in the library are left out.
int LibraryPart::inputCount() const {
    return static_cast<int>(std::count_if(std::begin(inputs), std::end(inputs),
                                          [](const LibraryPin& p) { return p.present; }));
}

// Linear search: when two parts share a symbol, the first one wins. The returned pointer stays
// valid only while the parts vector is not changed.
const LibraryPart* GateLibrary::bySymbol(const std::string& symbol) const {
    for (const LibraryPart& part : parts) {
        if (part.symbol == symbol) {
            return &part;
        }
    }
    return nullptr;
}

namespace {

/// Active-low flags of the input pins, kept apart from the public part record.
struct PartPolarity {
    // Pins 4 and 5 default to active-low. An H or L letter in a pin's library word overrides the
    // default for that pin.
    bool activeLow[6] = {false, false, false, true, true, false};
};

struct ReadLibrary {
    GateLibrary library;
    // polarity[i] belongs to library.parts[i]; readSheet finds the index by pointer subtraction,
    // so both vectors must grow together.
    std::vector<PartPolarity> polarity; // one per part
};

// On a fault this returns whatever was read so far and sets fault; callers must check fault before
// using the result.
ReadLibrary readLibrary(const std::string& text, std::string& fault) {
    ReadLibrary read;
    const std::vector<std::string> lines = splitLines(text);
    if (lines.empty()) {
        fault = "the library is empty";
        return read;
    }
    // The head line is uppercased before the check, so "library" is accepted too.
    const std::vector<std::string> head = libraryWords(upper(lines[0]));
    if (head.empty() || head[0] != "LIBRARY") {
        fault = "the library's first line is no LIBRARY line: " + lines[0];
        return read;
    }
    read.library.name = head.size() > 1 ? head[1] : "";
    std::size_t i = 1;
    auto skipComments = [&] {
        // A line whose words are all comment counts as blank here.
        while (i < lines.size() && libraryWords(lines[i]).empty()) {
            ++i;
        }
    };
    skipComments();
    // The OPTIONS line is optional. After skipComments the line has at least one word, so reading
    // [0] is safe.
    if (i < lines.size() && upper(libraryWords(lines[i])[0]) == "OPTIONS") {
        ++i;
        skipComments();
    }
    if (i >= lines.size()) {
        fault = "the library has no limit line";
        return read;
    }
    ++i; // the limit line; the drawing shows which limit was used
    for (; i < lines.size(); ++i) {
        const std::vector<std::string> w = libraryWords(lines[i]);
        if (w.empty()) {
            continue;
        }
        std::size_t at = 0;
        bool bad = false;
        // Reads the words in order. Running out sets bad and yields "", so a short line is
        // reported as a fault instead of reading past the end.
        auto next = [&]() -> std::string {
            if (at >= w.size()) {
                bad = true;
                return "";
            }
            return w[at++];
        };
        // A word that is not a number sets bad and reads as 0.
        auto number = [&](const std::string& word) {
            const std::optional<long> n = libraryNumber(word);
            bad = bad || !n;
            return n.value_or(0);
        };
        LibraryPart part;
        PartPolarity pol;
        // Field order: name, symbol, six inputs, two outputs, width, height, offset x and y,
        // turned offset x and y.
        part.name = upper(next());
        part.symbol = next();
        for (int k = 0; k < 6; ++k) {
            const std::string word = next();
            std::string x;
            std::string y;
            bool letter = false;
            // Characters before the first H or L go to x and those after it go to y; the matching
            // is case-insensitive, and if several letters appear the last one sets the polarity.
            // So "2L3" gives x 2, y 3 and an active-low pin. Without a letter, y comes from the
            // next word.
            for (char c : word) {
                const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (u == 'H' || u == 'L') {
                    pol.activeLow[k] = u == 'L';
                    letter = true;
                } else {
                    (letter ? y : x) += c;
                }
            }
            if (!letter) {
                y = next();
            }
            part.inputs[k].at = {number(x), number(y)};
            // A pin is present only when y contains a digit. A "*" y reads as 2048 without a
            // fault, but it marks the pin as absent.
            part.inputs[k].present = hasDigit(y);
        }
        for (LibraryPin& out : part.outputs) {
            const std::string x = next();
            const std::string y = next();
            out.at = {number(x), number(y)};
            out.present = hasDigit(y);
        }
        next(); // width and height: the checker needs no extents
        next();
        part.offset.x = number(next());
        part.offset.y = number(next());
        part.turnedOffset.x = number(next());
        part.turnedOffset.y = number(next());
        // Reading stops at the first unreadable part line; the parts read before it stay in the
        // result.
        if (bad) {
            fault = "library line " + std::to_string(i + 1) + " cannot be read: " + lines[i];
            return read;
        }
        // Both vectors are appended at the same step, so the indexes stay aligned.
        read.library.parts.push_back(part);
        read.polarity.push_back(pol);
    }
    return read;
}

} // namespace

GateLibrary parseGateLibrary(const std::string& text, std::string& fault) {
    // The polarity flags are dropped; only buildCircuit uses them.
    return readLibrary(text, fault).library;
}

namespace {

enum class Function { Buf, Inv, And, Or, Nand, Nor, Zero, One, FlipFlop, Unknown };

Function functionOf(const std::string& component) {
    std::string base = component;
    // Trailing digits are stripped, so "NAND3" maps to Nand and "DFF" stays DFF.
    while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back()))) {
        base.pop_back();
    }
    if (base == "BUF" || base == "DUMMY") return Function::Buf;
    if (base == "INV" || base == "IFF") return Function::Inv;
    if (base == "AND") return Function::And;
    if (base == "OR") return Function::Or;
    if (base == "NAND") return Function::Nand;
    if (base == "NOR") return Function::Nor;
    if (base == "VSS") return Function::Zero;
    if (base == "VDD") return Function::One;
    if (base == "DFF" || base == "TFF" || base == "JKFF" || base == "SRFF") return Function::FlipFlop;
    return Function::Unknown;
}

struct Symbol {
    int line = 0;
    // Numbered by the count of well-formed SYMBOL lines, including ones later skipped for an
    // unknown symbol or component.
    int instance = 0;
    const LibraryPart* part = nullptr;
    PartPolarity polarity;
    Function function = Function::Unknown;
    Point in[6];
    Point out[2];
    std::string label() const {
        return "I" + std::to_string(instance) + " (" + part->symbol + ")";
    }
};

struct Wire {
    int line = 0;
    Point a;
    Point b;
    // A zero-length wire counts as both horizontal and vertical.
    bool horizontal() const { return a.y == b.y; }
    bool vertical() const { return a.x == b.x; }
};

struct Flag {
    int line = 0;
    Point at;
    std::string name;
};

struct Port {
    int line = 0;
    Point at;
    bool input = false;
    std::string name; // from the flag at the same point
};

struct Sheet {
    std::vector<Symbol> symbols;
    std::vector<Wire> wires;
    std::vector<Flag> flags;
    std::vector<Port> ports;
    std::vector<std::string> faults;
};

// Accepts only the canonical form: "007", "+5" and "-0" fail, while "0" and "-12" pass.
bool canonicalInt(const std::string& word, long& value) {
    static const std::regex number("-?(0|[1-9][0-9]*)");
    if (!std::regex_match(word, number) || word == "-0") {
        return false;
    }
    value = std::stol(word);
    return true;
}

// M0 subtracts both offsets, R90 swaps the axes and adds both, and any other orientation (R0) adds
// x and subtracts y. Example: element (100,200) with offset (32,16) gives (132,184) for R0,
// (68,184) for M0 and (116,232) for R90.
Point pinPoint(Point element, const std::string& orientation, Point offset) {
    if (orientation == "M0") {
        return {element.x - offset.x, element.y - offset.y};
    }
    if (orientation == "R90") {
        return {element.x + offset.y, element.y + offset.x};
    }
    return {element.x + offset.x, element.y - offset.y};
}

Sheet readSheet(const std::string& asc, const ReadLibrary& lib) {
    Sheet sheet;
    const std::vector<std::string> lines = splitLines(asc);
    auto fault = [&](std::size_t i, const std::string& what) {
        sheet.faults.push_back("line " + std::to_string(i + 1) + ": " + what + ": " +
                               (i < lines.size() ? lines[i] : std::string()));
    };
    // The first two lines must match exactly. Parsing still continues from the third line, so
    // later faults are reported as well.
    if (lines.size() < 2 || lines[0] != "Version 4" || lines[1] != "SHEET 1 14080 10880") {
        sheet.faults.push_back("the sheet does not start with \"Version 4\" and \"SHEET 1 14080 10880\"");
    }
    int instances = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::vector<std::string> w;
        {
            std::string word;
            std::istringstream in(lines[i]);
            // Splitting is on single spaces only. A double space makes an empty word, which then
            // fails the word count or canonicalInt, so the line is reported as a fault.
            while (std::getline(in, word, ' ')) {
                w.push_back(word);
            }
        }
        // Only the entries that numbers() checks hold parsed values; the rest stay 0.
        std::vector<long> n(w.size(), 0);
        auto numbers = [&](std::size_t from, std::size_t to) {
            for (std::size_t k = from; k < to; ++k) {
                if (k >= w.size() || !canonicalInt(w[k], n[k])) {
                    return false;
                }
            }
            return true;
        };
        const std::string kind = w.empty() ? "" : w[0];
        // Form: SYMBOL name x y orientation, with orientation R0, M0 or R90.
        if (kind == "SYMBOL" && w.size() == 5 && numbers(2, 4) &&
            (w[4] == "R0" || w[4] == "M0" || w[4] == "R90")) {
            // The count goes up before any other check, so the third SYMBOL line must be followed
            // by "SYMATTR InstName I3".
            ++instances;
            if (i + 1 >= lines.size() ||
                lines[i + 1] != "SYMATTR InstName I" + std::to_string(instances)) {
                fault(i, "not followed by \"SYMATTR InstName I" + std::to_string(instances) + "\"");
            } else {
                // This consumes the SYMATTR line, so s.line and later faults refer to that line.
                // When the line is missing, the following line is parsed on its own.
                ++i;
            }
            const LibraryPart* part = lib.library.bySymbol(w[1]);
            if (part == nullptr) {
                fault(i, "symbol " + w[1] + " is not in the library");
                continue;
            }
            Symbol s;
            s.line = static_cast<int>(i + 1);
            s.instance = instances;
            s.part = part;
            // Pointer subtraction gives the part's index, which is also the index of its polarity.
            s.polarity = lib.polarity[static_cast<std::size_t>(part - lib.library.parts.data())];
            s.function = functionOf(part->name);
            if (s.function == Function::Unknown) {
                fault(i, "component " + part->name + " is no gate or flip-flop");
                continue;
            }
            // R0 uses offset; M0 and R90 use turnedOffset. The element origin is the placed point
            // minus that offset, and the pins are placed relative to it.
            const Point& offset = w[4] == "R0" ? part->offset : part->turnedOffset;
            const Point element{n[2] - offset.x, n[3] - offset.y};
            for (int k = 0; k < 6; ++k) {
                s.in[k] = pinPoint(element, w[4], part->inputs[k].at);
            }
            for (int k = 0; k < 2; ++k) {
                s.out[k] = pinPoint(element, w[4], part->outputs[k].at);
            }
            sheet.symbols.push_back(s);
        } else if (kind == "WIRE" && w.size() == 5 && numbers(1, 5)) {
            // Form: WIRE x1 y1 x2 y2.
            sheet.wires.push_back({static_cast<int>(i + 1), {n[1], n[2]}, {n[3], n[4]}});
        } else if (kind == "FLAG" && w.size() == 4 && numbers(1, 3) && !w[3].empty()) {
            // Form: FLAG x y name, with a name that is not empty.
            sheet.flags.push_back({static_cast<int>(i + 1), {n[1], n[2]}, w[3]});
        } else if (kind == "IOPIN" && w.size() == 4 && numbers(1, 3) &&
                   (w[3] == "In" || w[3] == "Out")) {
            // The port's name stays empty here; the loop below fills it from a flag at the same
            // point.
            sheet.ports.push_back({static_cast<int>(i + 1), {n[1], n[2]}, w[3] == "In", ""});
        } else {
            fault(i, "not a line of the sheet format");
        }
    }
    for (Port& port : sheet.ports) {
        // When several flags share the port's point, the last one in line order names the port.
        for (const Flag& flag : sheet.flags) {
            if (flag.at == port.at) {
                port.name = flag.name;
            }
        }
        if (port.name.empty()) {
            sheet.faults.push_back("line " + std::to_string(port.line) + ": port at " +
                                   pointText(port.at) + " has no flag");
        }
    }
    return sheet;
}

/// Wires joined at their end points and where an end point lies on another wire, plus the
/// points of pins and flags that lie on no wire (so that two pins at one point still meet).
class Nets {
public:
    // Only a reference to the wires is kept, so the vector must outlive this object and must not
    // change while it is in use.
    explicit Nets(const std::vector<Wire>& wires) : wires_(wires), parent_(wires.size()) {
        std::iota(parent_.begin(), parent_.end(), 0);
        for (std::size_t i = 0; i < wires.size(); ++i) {
            const Wire& w = wires[i];
            if (w.horizontal()) {
                horizontal_[w.a.y].push_back(i);
            }
            if (w.vertical()) {
                vertical_[w.a.x].push_back(i);
            }
            // A diagonal wire is found only at its two end points, never along its length.
            if (!w.horizontal() && !w.vertical()) {
                diagonalEnds_[w.a].push_back(i);
                diagonalEnds_[w.b].push_back(i);
            }
        }
        // Each wire is joined with every wire that passes through or ends at one of its ends. A
        // T-junction joins; two wires that only cross mid-span stay apart.
        for (std::size_t i = 0; i < wires.size(); ++i) {
            for (Point end : {wires[i].a, wires[i].b}) {
                for (std::size_t j : wiresAt(end)) {
                    join(i, j);
                }
            }
        }
    }

    std::vector<std::size_t> wiresAt(Point p) const {
        std::vector<std::size_t> found;
        // An inclusive test that works in either direction, so a point at a wire's end counts as
        // on the wire.
        auto within = [](long v, long a, long b) { return std::min(a, b) <= v && v <= std::max(a, b); };
        if (auto h = horizontal_.find(p.y); h != horizontal_.end()) {
            for (std::size_t i : h->second) {
                if (within(p.x, wires_[i].a.x, wires_[i].b.x)) found.push_back(i);
            }
        }
        if (auto v = vertical_.find(p.x); v != vertical_.end()) {
            for (std::size_t i : v->second) {
                if (within(p.y, wires_[i].a.y, wires_[i].b.y)) found.push_back(i);
            }
        }
        if (auto d = diagonalEnds_.find(p); d != diagonalEnds_.end()) {
            found.insert(found.end(), d->second.begin(), d->second.end());
        }
        return found;
    }

    /// The node of a pin or flag at p; `touches` counts the pins and flags at a point off the wires.
    std::size_t nodeAt(Point p) {
        // A point on wires joins all of them and returns the first wire. A point on no wire gets
        // its own node, shared by later calls at the same point.
        const std::vector<std::size_t> on = wiresAt(p);
        if (!on.empty()) {
            for (std::size_t j : on) join(on[0], j);
            return on[0];
        }
        // The new node takes the next free index, which extends the union-find.
        auto [it, added] = points_.try_emplace(p, parent_.size());
        if (added) {
            parent_.push_back(parent_.size());
        }
        // Touches are counted only for points on no wire, one per call. Each pin, flag and port
        // calls nodeAt once, so the count equals the number of connections at that point.
        ++touches_[p];
        return it->second;
    }

    // A point is connected when it lies on a wire, or when at least two pins, flags or ports meet
    // at it directly.
    bool connected(Point p) const {
        if (!wiresAt(p).empty()) return true;
        auto t = touches_.find(p);
        return t != touches_.end() && t->second > 1;
    }

    // Joins the two roots with no ranking; path halving in find keeps the chains short.
    void join(std::size_t a, std::size_t b) { parent_[find(a)] = find(b); }
    std::size_t find(std::size_t a) {
        while (parent_[a] != a) {
            // Path halving: each visited entry is pointed at its grandparent.
            parent_[a] = parent_[parent_[a]];
            a = parent_[a];
        }
        return a;
    }

private:
    const std::vector<Wire>& wires_;
    std::vector<std::size_t> parent_;
    std::map<long, std::vector<std::size_t>> horizontal_;
    std::map<long, std::vector<std::size_t>> vertical_;
    std::map<Point, std::vector<std::size_t>> diagonalEnds_;
    std::map<Point, std::size_t> points_;
    std::map<Point, int> touches_;
};

/// What drives a net.
struct Driver {
    enum Kind { InputPort, Gate, FlipFlopQ, FlipFlopQn } kind = InputPort;
    std::size_t index = 0; // port, symbol or flip-flop number
    std::string label;
};

struct Circuit {
    std::shared_ptr<const ReadLibrary> library; // the symbols point into its parts
    Sheet sheet;
    std::vector<std::string> faults;
    // Indexed first by pin k, then by symbol s. Absent pins keep 0, which is also wire 0's node,
    // so every user checks present before reading an entry.
    std::vector<std::size_t> symbolInNet[6];  // per symbol
    std::vector<std::size_t> symbolOutNet[2]; // per symbol
    std::vector<std::size_t> portNet;
    // Keyed by the net's representative node.
    std::map<std::size_t, std::vector<Driver>> drivers;
    std::vector<std::size_t> flipFlops; // symbol indexes in line order
};

// Flip-flop input k (counting from 0) uses kControlNames[k-2], so inputs 3 to 6 map to CLK, RST,
// PRST and TSTM.
const char* const kControlNames[] = {"CLK", "RST", "PRST", "TSTM"};

Circuit buildCircuit(const std::string& asc, const std::string& libraryText) {
    Circuit c;
    std::string libFault;
    // Symbol::part points into this library, so the shared_ptr keeps those pointers valid wherever
    // the Circuit is copied.
    c.library = std::make_shared<const ReadLibrary>(readLibrary(libraryText, libFault));
    if (!libFault.empty()) {
        c.faults.push_back(libFault);
        // A library fault stops the work here; the sheet is not read.
        return c;
    }
    c.sheet = readSheet(asc, *c.library);
    Sheet& sheet = c.sheet;
    c.faults = sheet.faults;
    // Zero-length and diagonal wires are reported but still take part in the nets.
    for (const Wire& w : sheet.wires) {
        if (w.a == w.b) {
            c.faults.push_back("line " + std::to_string(w.line) + ": wire of zero length at " +
                               pointText(w.a));
        } else if (!w.horizontal() && !w.vertical()) {
            c.faults.push_back("line " + std::to_string(w.line) + ": diagonal wire from " +
                               pointText(w.a) + " to " + pointText(w.b));
        }
    }
    // nets refers to c.sheet.wires, which must not change while nets is in use.
    Nets nets(sheet.wires);
    const std::size_t count = sheet.symbols.size();
    for (auto& v : c.symbolInNet) v.assign(count, 0);
    for (auto& v : c.symbolOutNet) v.assign(count, 0);
    for (std::size_t s = 0; s < count; ++s) {
        for (int k = 0; k < 6; ++k) {
            // nodeAt runs exactly once per present pin, which keeps the touch counts right.
            if (sheet.symbols[s].part->inputs[k].present) c.symbolInNet[k][s] = nets.nodeAt(sheet.symbols[s].in[k]);
        }
        for (int k = 0; k < 2; ++k) {
            if (sheet.symbols[s].part->outputs[k].present) c.symbolOutNet[k][s] = nets.nodeAt(sheet.symbols[s].out[k]);
        }
        if (sheet.symbols[s].function == Function::FlipFlop) {
            c.flipFlops.push_back(s);
        }
    }
    std::map<std::string, std::size_t> flagNode;
    std::vector<std::size_t> flagNet;
    for (const Flag& flag : sheet.flags) {
        const std::size_t node = nets.nodeAt(flag.at);
        flagNet.push_back(node);
        auto [it, added] = flagNode.try_emplace(flag.name, node);
        // Flags with the same name join their nets without any wire between them.
        if (!added) nets.join(it->second, node);
    }
    for (const Port& port : sheet.ports) {
        c.portNet.push_back(nets.nodeAt(port.at));
    }
    // Every node number from here on is the net's representative.
    for (std::size_t s = 0; s < count; ++s) {
        for (auto& v : c.symbolInNet) v[s] = nets.find(v[s]);
        for (auto& v : c.symbolOutNet) v[s] = nets.find(v[s]);
    }
    for (std::size_t& n : c.portNet) n = nets.find(n);
    for (std::size_t& n : flagNet) n = nets.find(n);

    for (std::size_t p = 0; p < sheet.ports.size(); ++p) {
        if (sheet.ports[p].input) {
            // An input port drives its net and is identified by its port index.
            c.drivers[c.portNet[p]].push_back({Driver::InputPort, p, "input port " + sheet.ports[p].name});
        }
    }
    for (std::size_t s = 0; s < count; ++s) {
        const Symbol& sym = sheet.symbols[s];
        if (sym.function == Function::FlipFlop) {
            // f is the flip-flop's position in line order, which is also its state variable's
            // index.
            const std::size_t f = static_cast<std::size_t>(
                std::find(c.flipFlops.begin(), c.flipFlops.end(), s) - c.flipFlops.begin());
            if (sym.part->outputs[0].present)
                c.drivers[c.symbolOutNet[0][s]].push_back({Driver::FlipFlopQ, f, sym.label() + " Q"});
            if (sym.part->outputs[1].present)
                c.drivers[c.symbolOutNet[1][s]].push_back({Driver::FlipFlopQn, f, sym.label() + " inverted Q"});
        } else if (sym.part->outputs[0].present) {
            c.drivers[c.symbolOutNet[0][s]].push_back({Driver::Gate, s, sym.label() + " output"});
        }
    }
    // Example message: "2 drivers on one net: input port A; I3 (AND2) output". pop_back removes
    // the final ';'.
    for (const auto& [net, list] : c.drivers) {
        if (list.size() > 1) {
            std::string text = std::to_string(list.size()) + " drivers on one net:";
            for (const Driver& d : list) text += " " + d.label + ";";
            text.pop_back();
            c.faults.push_back(text);
        }
    }
    auto driverCount = [&](std::size_t net) {
        auto it = c.drivers.find(net);
        return it == c.drivers.end() ? std::size_t{0} : it->second.size();
    };
    auto hasFlag = [&](std::size_t net, const std::string& name) {
        for (std::size_t f = 0; f < sheet.flags.size(); ++f) {
            if (sheet.flags[f].name == name && flagNet[f] == net) return true;
        }
        return false;
    };
    auto sheetHasPort = [&](const std::string& name) {
        return std::any_of(sheet.ports.begin(), sheet.ports.end(), [&](const Port& p) {
            // A port counts whether it is named with or without a leading "n".
            return p.input && (p.name == name || p.name == "n" + name);
        });
    };
    for (std::size_t s = 0; s < count; ++s) {
        const Symbol& sym = sheet.symbols[s];
        const bool flipFlop = sym.function == Function::FlipFlop;
        const bool twoData = sym.part->name == "JKFF" || sym.part->name == "SRFF";
        for (int k = 0; k < 6; ++k) {
            if (!sym.part->inputs[k].present) continue;
            const std::string pin = sym.label() + " input " + std::to_string(k + 1) + " at " + pointText(sym.in[k]);
            // A control pin may stay open only when the sheet has no port for it.
            bool required = !flipFlop || k == 0 || k == 2 || (k == 1 && twoData);
            if (flipFlop && k == 5) {
                // An open test-mode input leaves the flip-flop's mode to chance.
                required = true;
            } else if (flipFlop && k >= 3) {
                // Inputs 4 and 5 (RST and PRST) are required only when the sheet has a matching
                // input port.
                required = sheetHasPort(kControlNames[k - 2]);
            } else if (flipFlop && k == 1 && !twoData) {
                // On a single-data flip-flop, input 2 is the scan input; it is required only when
                // the sheet has a SCIN port.
                required = sheetHasPort("SCIN");
            }
            // An open pin skips every later check for that pin.
            if (!nets.connected(sym.in[k])) {
                if (required) c.faults.push_back(pin + " is on no wire");
                continue;
            }
            const std::size_t net = c.symbolInNet[k][s];
            if (driverCount(net) == 0) c.faults.push_back(pin + " is on a net that nothing drives");
            if (flipFlop && k >= 2) {
                // Control pins must be on the flag with the control's name, prefixed with "n" when
                // the pin is active-low; for example, an active-low input 4 must sit on a net
                // flagged "nRST".
                const std::string name = std::string(sym.polarity.activeLow[k] ? "n" : "") + kControlNames[k - 2];
                if (!hasFlag(net, name)) c.faults.push_back(pin + " is not on the port " + name);
            }
            // Only a net with exactly one driver is checked here; the case with several drivers
            // was reported above.
            if (flipFlop && k == 1 && !twoData && driverCount(net) == 1) {
                // The scan path is a shift register: SCIN, then each flip-flop's Q into the next.
                const Driver& d = c.drivers[net][0];
                const std::size_t f = static_cast<std::size_t>(
                    std::find(c.flipFlops.begin(), c.flipFlops.end(), s) - c.flipFlops.begin());
                // The first flip-flop must be fed by the SCIN port; flip-flop f must be fed by the
                // Q of flip-flop f-1.
                const bool scan = f == 0 ? d.kind == Driver::InputPort && sheet.ports[d.index].name == "SCIN"
                                         : d.kind == Driver::FlipFlopQ && d.index + 1 == f;
                if (!scan) {
                    c.faults.push_back(pin + " (scan input) is driven by " + d.label + ", not by " +
                                       (f == 0 ? std::string("SCIN") : sheet.symbols[c.flipFlops[f - 1]].label() + " Q"));
                }
            }
        }
    }
    for (std::size_t p = 0; p < sheet.ports.size(); ++p) {
        // An output port on a net that nothing drives is a fault.
        if (!sheet.ports[p].input && driverCount(c.portNet[p]) == 0) {
            c.faults.push_back("output port " + sheet.ports[p].name + " is on a net that nothing drives");
        }
    }
    return c;
}

std::string joinFaults(const std::vector<std::string>& faults) {
    std::string text;
    // Example: 15 faults give 12 lines and then "... 15 faults in all".
    for (std::size_t i = 0; i < faults.size() && i < kFaultLimit; ++i) {
        text += faults[i] + "\n";
    }
    if (faults.size() > kFaultLimit) {
        text += "... " + std::to_string(faults.size()) + " faults in all\n";
    }
    return text;
}

const char* componentOfType(const std::string& type) {
    if (type == "T") return "TFF";
    if (type == "JK") return "JKFF";
    if (type == "SR") return "SRFF";
    // Any other type maps to DFF.
    return "DFF";
}

} // namespace

std::string wiringFaults(const std::string& asc, const std::string& library) {
    // The result is empty when the drawing has no faults.
    return joinFaults(buildCircuit(asc, library).faults);
}

std::string drawingMismatches(const std::string& asc, const std::string& library,
                              const testsupport::OracleTable& table) {
    Circuit c = buildCircuit(asc, library);
    const Sheet& sheet = c.sheet;
    std::vector<std::string>& faults = c.faults;
    const std::size_t states = static_cast<std::size_t>(table.stateVars);
    // JK and SR flip-flops have two excitation columns each. With 2 state variables and JK,
    // outputs 0 to 3 are excitations and the user outputs start at 4.
    const std::size_t width = (table.flipFlop == "JK" || table.flipFlop == "SR") ? 2 : 1;
    if (c.flipFlops.size() != states) {
        faults.push_back(std::to_string(c.flipFlops.size()) + " flip-flops drawn for " +
                         std::to_string(states) + " state variables");
    }
    for (std::size_t s : c.flipFlops) {
        // The type check is skipped when the table has no state variables.
        if (states > 0 && sheet.symbols[s].part->name != componentOfType(table.flipFlop)) {
            faults.push_back(sheet.symbols[s].label() + " is a " + sheet.symbols[s].part->name +
                             ", the table's flip-flops are " + componentOfType(table.flipFlop));
        }
    }
    const bool flipFlopsMatch = c.flipFlops.size() == states;

    // Output ports: the table's user outputs, register outputs and SCOUT.
    std::map<std::string, std::size_t> outputPort; // name -> port index (first one)
    for (std::size_t p = 0; p < sheet.ports.size(); ++p) {
        const Port& port = sheet.ports[p];
        if (port.input) {
            const int column = table.inputColumn(port.name);
            const bool control = port.name == "SCIN" ||
                                 std::any_of(std::begin(kControlNames), std::end(kControlNames),
                                             [&](const char* n) { return port.name == n || port.name == "n" + std::string(n); });
            // An input port must be a table input at or after the state columns, unless it is SCIN
            // or a control; a port named after a state variable is a fault.
            if (!control && (column < 0 || static_cast<std::size_t>(column) < states)) {
                faults.push_back("input port " + port.name + " is no input of the table");
            }
            continue;
        }
        const int column = table.outputColumn(port.name);
        const int state = table.inputColumn(port.name);
        // An output port is known if it is a user output of the table, a state variable's name (a
        // register output), or SCOUT when there is state.
        const bool known = (column >= 0 && static_cast<std::size_t>(column) >= states * width) ||
                           (state >= 0 && static_cast<std::size_t>(state) < states) ||
                           (port.name == "SCOUT" && states > 0);
        if (!known) {
            faults.push_back("output port " + port.name + " is no output of the table");
        }
        // Only the first port of each name is kept for the simulation.
        outputPort.try_emplace(port.name, p);
    }
    // Each user output of the table must have a port.
    for (std::size_t k = states * width; k < table.outputs.size(); ++k) {
        if (!outputPort.count(table.outputs[k])) {
            faults.push_back("no output port " + table.outputs[k]);
        }
    }

    // Gates evaluated from their drivers, once per combination, with a guard against loops.
    const std::size_t count = sheet.symbols.size();
    std::map<std::size_t, int> netValue;
    // Reset on each combination, so gateValue serves only as a cache within one combination.
    std::vector<int> gateState(count, 0); // 0 not yet, 1 under way, 2 done
    std::vector<int> gateValue(count, -1);
    bool loop = false;
    std::uint64_t m = 0;
    std::function<int(std::size_t)> valueOf;
    // Evaluates a gate from the values of its input nets, recursing through their drivers.
    // Reaching a gate that is still under way means a loop: it records that and returns -1.
    std::function<int(std::size_t)> gateOutput = [&](std::size_t s) -> int {
        if (gateState[s] == 2) return gateValue[s];
        if (gateState[s] == 1) {
            loop = true;
            return -1;
        }
        gateState[s] = 1;
        const Symbol& sym = sheet.symbols[s];
        std::vector<int> in;
        for (int k = 0; k < 6; ++k) {
            if (sym.part->inputs[k].present) in.push_back(valueOf(c.symbolInNet[k][s]));
        }
        // On an empty input list, all is true and any is false, so an And gate with no present
        // inputs yields 1.
        auto all = [&](int v) { return std::all_of(in.begin(), in.end(), [v](int x) { return x == v; }); };
        auto any = [&](int v) { return std::any_of(in.begin(), in.end(), [v](int x) { return x == v; }); };
        // Unknown (-1) passes through an inversion unchanged.
        auto invert = [](int v) { return v < 0 ? v : 1 - v; };
        int v = -1;
        switch (sym.function) {
        case Function::Buf: v = in.size() == 1 ? in[0] : -1; break;
        case Function::Inv: v = in.size() == 1 ? invert(in[0]) : -1; break;
        // Three-valued logic: inputs {0,-1} give 0, but {1,-1} give -1.
        case Function::And: v = any(0) ? 0 : (all(1) ? 1 : -1); break;
        case Function::Or: v = any(1) ? 1 : (all(0) ? 0 : -1); break;
        case Function::Nand: v = invert(any(0) ? 0 : (all(1) ? 1 : -1)); break;
        case Function::Nor: v = invert(any(1) ? 1 : (all(0) ? 0 : -1)); break;
        case Function::Zero: v = 0; break;
        case Function::One: v = 1; break;
        // Flip-flops and other functions give -1.
        default: break;
        }
        gateState[s] = 2;
        gateValue[s] = v;
        return v;
    };
    valueOf = [&](std::size_t net) -> int {
        auto it = c.drivers.find(net);
        // A net with no driver, or with several, is unknown.
        if (it == c.drivers.end() || it->second.size() != 1) return -1;
        const Driver& d = it->second[0];
        switch (d.kind) {
        case Driver::InputPort: {
            const int column = table.inputColumn(sheet.ports[d.index].name);
            // An input port reads its table column's bit of the current combination; a port that
            // is not in the table is unknown.
            return column < 0 ? -1 : (testsupport::inputBit(m, column) ? 1 : 0);
        }
        case Driver::FlipFlopQ:
        case Driver::FlipFlopQn: {
            // Flip-flop f reads state variable f's bit, and inverted Q reads its complement. This
            // holds only when the number of flip-flops matches the table; otherwise the value is
            // unknown.
            if (!flipFlopsMatch) return -1;
            const int q = testsupport::inputBit(m, static_cast<int>(d.index)) ? 1 : 0;
            return d.kind == Driver::FlipFlopQ ? q : 1 - q;
        }
        case Driver::Gate: return gateOutput(d.index);
        }
        return -1;
    };
    // Must run before each combination is evaluated, so gate values cached for the previous
    // combination are not reused.
    auto startCombination = [&](std::uint64_t combination) {
        m = combination;
        std::fill(gateState.begin(), gateState.end(), 0);
    };

    std::string report;
    std::vector<std::string> extra;
    const std::string simulated = testsupport::oracleMismatches(table, [&](std::uint64_t combination) {
        startCombination(combination);
        // Columns that are not evaluated stay -1, which means unknown.
        std::vector<int> values(table.outputs.size(), -1);
        if (flipFlopsMatch) {
            for (std::size_t f = 0; f < states; ++f) {
                const std::size_t s = c.flipFlops[f];
                for (std::size_t k = 0; k < width; ++k) {
                    if (sheet.symbols[s].part->inputs[k].present) {
                        // Excitations come from flip-flop inputs 1 to width; for JK, flip-flop f's
                        // J goes to column 2f and its K to column 2f+1.
                        values[f * width + k] = valueOf(c.symbolInNet[k][s]);
                    }
                }
            }
        }
        for (std::size_t k = states * width; k < table.outputs.size(); ++k) {
            if (auto it = outputPort.find(table.outputs[k]); it != outputPort.end()) {
                values[k] = valueOf(c.portNet[it->second]);
            }
        }
        // Register outputs and SCOUT carry a state variable's value on every combination.
        for (const auto& [name, port] : outputPort) {
            int state = table.inputColumn(name);
            // SCOUT is compared with the last state variable, the end of the scan chain.
            if (name == "SCOUT") state = static_cast<int>(states) - 1;
            if (state < 0 || static_cast<std::size_t>(state) >= states) continue;
            const int value = valueOf(c.portNet[port]);
            const int wanted = testsupport::inputBit(combination, state) ? 1 : 0;
            // Extra mismatches are capped at kFaultLimit across all combinations.
            if (value != wanted && extra.size() < kFaultLimit) {
                extra.push_back("output port " + name + " is " + std::to_string(value) +
                                " on combination " + std::to_string(combination) + ", the state " +
                                table.inputs[static_cast<std::size_t>(state)] + " is " +
                                std::to_string(wanted));
            }
        }
        return values;
    });
    // The loop flag may have been set during any combination.
    if (loop) {
        faults.push_back("the gates form a loop");
    }
    faults.insert(faults.end(), extra.begin(), extra.end());
    // The drawing faults come first, then the oracle's own text.
    return joinFaults(faults) + simulated;
}

} // namespace asccheck
