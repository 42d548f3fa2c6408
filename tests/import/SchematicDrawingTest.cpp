// The drawings of whole schematic runs read back by their classes and data attributes, and each
// checked against the schematic text and the gate library's text alone: every symbol once with
// its library pins at their places and none on another symbol's pin, no body over another (nor
// a flip-flop's even at an edge) or within 8 units of another, no wire along a body's outline, no
// text over another or over a pin, every wire end on something, and sizes a browser shows
// legibly at 100 %.
#include "tests/convert/gates/PipelineRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::readFile;

/// What makes a document no well-formed XML, read by Qt's own decoder and XML reader; empty when
/// it is well-formed. `title` receives the text of the document's first title element.
std::string xmlFault(const std::string& bytes, std::string* title = nullptr) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError()) {
        return "bytes that are no UTF-8";
    }
    QXmlStreamReader reader(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    bool titleRead = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!titleRead && reader.isStartElement() && reader.name() == QLatin1String("title")) {
            const QString text = reader.readElementText();
            if (title != nullptr) {
                *title = text.toStdString();
            }
            titleRead = true;
        }
    }
    if (reader.hasError()) {
        return reader.errorString().toStdString() + " at line " +
               std::to_string(reader.lineNumber());
    }
    return decoded.isEmpty() ? "an empty document" : "";
}

// ---- a small XML reader, enough for the drawings ----

struct Node {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    std::vector<Node> children;
    std::string attribute(const std::string& key) const {
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::string() : found->second;
    }
    double number(const std::string& key) const { return std::stod(attribute(key)); }
};

std::string unescaped(const std::string& text) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : entities) {
            const std::string e = entity;
            if (text.compare(i, e.size(), e) == 0) {
                out += c;
                i += e.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text[i++];
        }
    }
    return out;
}

class XmlReader {
public:
    explicit XmlReader(const std::string& text) : text_(text) {}
    Node document() {
        Node root;
        root.name = "#document";
        children(root);
        return root;
    }

private:
    void children(Node& parent) {
        while (at_ < text_.size()) {
            const std::size_t open = text_.find('<', at_);
            if (open == std::string::npos) {
                parent.text += unescaped(text_.substr(at_));
                at_ = text_.size();
                return;
            }
            parent.text += unescaped(text_.substr(at_, open - at_));
            at_ = open;
            if (text_.compare(at_, 2, "</") == 0) {
                at_ = text_.find('>', at_) + 1;
                return;
            }
            if (text_.compare(at_, 2, "<?") == 0 || text_.compare(at_, 2, "<!") == 0) {
                at_ = text_.find('>', at_) + 1;
                continue;
            }
            parent.children.push_back(element());
        }
    }
    Node element() {
        Node node;
        ++at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
               text_[at_] != '>' && text_[at_] != '/') {
            node.name += text_[at_++];
        }
        while (true) {
            while (std::isspace(static_cast<unsigned char>(text_[at_]))) {
                ++at_;
            }
            if (text_.compare(at_, 2, "/>") == 0) {
                at_ += 2;
                return node;
            }
            if (text_[at_] == '>') {
                ++at_;
                children(node);
                return node;
            }
            const std::size_t equals = text_.find('=', at_);
            const std::string key = text_.substr(at_, equals - at_);
            const char quote = text_[equals + 1];
            const std::size_t end = text_.find(quote, equals + 2);
            node.attributes[key] = unescaped(text_.substr(equals + 2, end - equals - 2));
            at_ = end + 1;
        }
    }
    const std::string& text_;
    std::size_t at_ = 0;
};

void collect(const Node& node, std::vector<const Node*>& all) {
    all.push_back(&node);
    for (const Node& child : node.children) {
        collect(child, all);
    }
}

// ---- the gate library as its documented text says ----

struct Pin {
    std::string role; // in1 .. in6, out1, out2
    long x = 0, y = 0;
};

struct Part {
    std::string component, symbol;
    std::vector<Pin> pins;
    long width = 0, height = 0, dx = 0, dy = 0, tx = 0, ty = 0;
};

/// Component lines: after the header, the comments and the limit line; every number a count of
/// grid steps of 16, a pin either two words or one word with H or L between x and y.
std::map<std::string, Part> libraryParts(const std::string& text) {
    std::map<std::string, Part> parts;
    std::istringstream lines(text);
    std::string line;
    bool limitSeen = false;
    std::getline(lines, line); // LIBRARY name
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            w.push_back(word);
        }
        if (w.empty() || w[0][0] == '"') {
            continue;
        }
        if (!limitSeen) {
            limitSeen = true;
            continue;
        }
        Part part;
        part.component = w[0];
        part.symbol = w[1];
        std::size_t i = 2;
        const auto steps = [](const std::string& word) { return std::stol(word) * 16; };
        for (int k = 1; k <= 6; ++k) {
            const std::size_t letter = w[i].find_first_of("HLhl");
            std::string x = w[i], y;
            if (letter != std::string::npos) {
                x = w[i].substr(0, letter);
                y = w[i].substr(letter + 1);
                i += 1;
            } else {
                y = w[i + 1];
                i += 2;
            }
            if (y != "*") {
                part.pins.push_back({"in" + std::to_string(k), steps(x), steps(y)});
            }
        }
        for (int k = 1; k <= 2; ++k) {
            if (w[i + 1] != "*") {
                part.pins.push_back({"out" + std::to_string(k), steps(w[i]), steps(w[i + 1])});
            }
            i += 2;
        }
        part.width = steps(w[i]);
        part.height = steps(w[i + 1]);
        part.dx = steps(w[i + 2]);
        part.dy = steps(w[i + 3]);
        part.tx = steps(w[i + 4]);
        part.ty = steps(w[i + 5]);
        parts.emplace(part.symbol, part);
    }
    return parts;
}

// ---- the schematic text ----

struct AscSymbol {
    std::string symbol;
    long x = 0, y = 0;
    std::string orientation;
    std::string instance;
};

struct Segment {
    long x1, y1, x2, y2;
    auto operator<=>(const Segment&) const = default;
};

struct Asc {
    std::vector<AscSymbol> symbols;
    std::vector<Segment> wires;
    std::vector<std::pair<std::string, std::pair<long, long>>> flags;
};

Asc readAsc(const std::string& text) {
    Asc asc;
    for (const std::string& line : testsupport::splitLines(text)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "SYMBOL") {
            AscSymbol s;
            words >> s.symbol >> s.x >> s.y >> s.orientation;
            asc.symbols.push_back(s);
        } else if (kind == "SYMATTR") {
            std::string key;
            words >> key >> asc.symbols.back().instance;
        } else if (kind == "WIRE") {
            Segment w{};
            words >> w.x1 >> w.y1 >> w.x2 >> w.y2;
            asc.wires.push_back(w);
        } else if (kind == "FLAG") {
            long x = 0, y = 0;
            std::string name;
            words >> x >> y >> name;
            asc.flags.push_back({name, {x, y}});
        }
    }
    return asc;
}

using Point = std::pair<long, long>;

/// A library pin's sheet point: the element's origin is the symbol line's point less the
/// origin offset; R0 keeps x and turns y down, M0 mirrors x, R90 runs the library's x down the
/// sheet and its y to the right.
Point sheetPoint(const AscSymbol& s, const Part& part, long px, long py) {
    const bool turned = s.orientation != "R0";
    const long ox = s.x - (turned ? part.tx : part.dx);
    const long oy = s.y - (turned ? part.ty : part.dy);
    if (s.orientation == "M0") {
        return {ox - px, oy - py};
    }
    if (s.orientation == "R90") {
        return {ox + py, oy + px};
    }
    return {ox + px, oy - py};
}

struct Box {
    double left, top, right, bottom;
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

/// The em box of a text in the drawing's monospaced font: 0.6 of the size a character, from 0.8
/// of the size above its baseline y to 0.2 below.
Box textBox(const Node& text) {
    const double size = text.number("font-size");
    const double width = 0.6 * size * static_cast<double>(text.text.size());
    const std::string anchor = text.attribute("text-anchor");
    const double x = text.number("x");
    const double left = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
    return {left, text.number("y") - 0.8 * size, left + width, text.number("y") + 0.2 * size};
}

std::string where(const Box& b) {
    std::ostringstream out;
    out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
    return out.str();
}

/// Every fault the drawing shows against the schematic text and the library; empty when none.
std::string drawingFaults(const std::string& svg, const std::string& ascText,
                          const std::string& libraryText) {
    std::ostringstream faults;
    const std::map<std::string, Part> parts = libraryParts(libraryText);
    const Asc asc = readAsc(ascText);
    const Node document = XmlReader(svg).document();
    std::vector<const Node*> all;
    collect(document, all);

    const Node* root = nullptr;
    std::string style;
    for (const Node* n : all) {
        if (n->name == "svg") {
            root = n;
        } else if (n->name == "style") {
            style += n->text;
        }
    }
    if (!root) {
        return "no svg element";
    }
    if (style.find("monospace") == std::string::npos) {
        faults << "texts are not set in a monospaced font\n";
    }
    // One unit of the sheet is one pixel at 100 %.
    std::istringstream viewBox(root->attribute("viewBox"));
    double vx = 0, vy = 0, vw = 0, vh = 0;
    viewBox >> vx >> vy >> vw >> vh;
    if (root->number("width") != vw || root->number("height") != vh) {
        faults << "the drawing is not at one pixel a sheet unit\n";
    }

    std::map<std::string, std::vector<const Node*>> groups;
    std::vector<std::pair<Box, bool>> bodies;        // with whether it is a flip-flop's
    std::vector<std::pair<Point, std::string>> pins; // all pin points, by symbol
    std::set<Point> pinPoints;
    std::set<Point> qPins;
    std::vector<std::pair<Box, std::string>> texts;
    std::vector<Segment> wires;
    std::set<Point> junctions;
    for (const Node* n : all) {
        const std::string cls = n->attribute("class");
        if (n->name == "g" && cls == "symbol") {
            groups[n->attribute("data-inst")].push_back(n);
        } else if (n->name == "line" && cls == "wire") {
            wires.push_back({std::lround(n->number("x1")), std::lround(n->number("y1")),
                             std::lround(n->number("x2")), std::lround(n->number("y2"))});
        } else if (n->name == "circle" && cls == "junction") {
            junctions.insert({std::lround(n->number("cx")), std::lround(n->number("cy"))});
        } else if (n->name == "text") {
            texts.push_back({textBox(*n), n->text});
            if (n->number("font-size") < 10) {
                faults << "text " << n->text << " is smaller than 10 units\n";
            }
        }
    }

    for (const AscSymbol& s : asc.symbols) {
        const auto found = groups.find(s.instance);
        if (found == groups.end() || found->second.size() != 1) {
            faults << s.instance << " is drawn "
                   << (found == groups.end() ? 0 : found->second.size()) << " times\n";
            continue;
        }
        const Node& g = *found->second.front();
        const auto part = parts.find(s.symbol);
        if (part == parts.end()) {
            faults << s.instance << ": the library has no symbol " << s.symbol << "\n";
            continue;
        }
        if (g.attribute("data-type") != s.symbol) {
            faults << s.instance << " is drawn as " << g.attribute("data-type") << "\n";
        }
        std::vector<const Node*> inside;
        collect(g, inside);
        std::vector<Point> drawnPins;
        std::map<Point, std::string> names;
        int bodiesHere = 0;
        for (const Node* n : inside) {
            const std::string cls = n->attribute("class");
            if (n->name == "circle" && cls == "pin") {
                const Point p{std::lround(n->number("cx")), std::lround(n->number("cy"))};
                drawnPins.push_back(p);
                names[p] = n->attribute("data-pin");
                if (names[p] == "Q") {
                    qPins.insert(p);
                }
            } else if (n->name == "rect" && cls == "body") {
                ++bodiesHere;
                const Box b{n->number("x"), n->number("y"), n->number("x") + n->number("width"),
                            n->number("y") + n->number("height")};
                const Point a = sheetPoint(s, part->second, 0, 0);
                const Point c =
                    sheetPoint(s, part->second, part->second.width, part->second.height);
                const Box expected{
                    double(std::min(a.first, c.first)), double(std::min(a.second, c.second)),
                    double(std::max(a.first, c.first)), double(std::max(a.second, c.second))};
                if (b.left != expected.left || b.top != expected.top || b.right != expected.right ||
                    b.bottom != expected.bottom) {
                    faults << s.instance << ": body at " << where(b) << ", the library puts it at "
                           << where(expected) << "\n";
                }
                // Gates of one term may share an edge; a flip-flop keeps apart from everything,
                // or stacked ones look like one box with the scan wire along their edge.
                const std::string& kind = part->second.component;
                const bool flipFlop =
                    kind == "DFF" || kind == "TFF" || kind == "JKFF" || kind == "SRFF";
                for (const auto& [other, otherFlipFlop] : bodies) {
                    const bool touches = b.left <= other.right && other.left <= b.right &&
                                         b.top <= other.bottom && other.top <= b.bottom;
                    if (b.overlaps(other) || (touches && (flipFlop || otherFlipFlop))) {
                        faults << s.instance << ": body " << where(b) << " meets " << where(other)
                               << "\n";
                    }
                }
                bodies.push_back({b, flipFlop});
            }
        }
        if (bodiesHere != 1) {
            faults << s.instance << " has " << bodiesHere << " bodies\n";
        }
        std::vector<Point> expected;
        for (const Pin& pin : part->second.pins) {
            expected.push_back(sheetPoint(s, part->second, pin.x, pin.y));
        }
        std::sort(expected.begin(), expected.end());
        std::sort(drawnPins.begin(), drawnPins.end());
        if (drawnPins != expected) {
            faults << s.instance << " (" << s.symbol << "): " << drawnPins.size()
                   << " pins drawn, not the library's " << expected.size() << " at their places\n";
        }
        // A flip-flop's pins say their roles.
        const std::string& c = part->second.component;
        if (c == "DFF" || c == "TFF" || c == "JKFF" || c == "SRFF") {
            std::map<std::string, std::string> roles = {
                {"in1", c.substr(0, 1)}, {"in3", "CLK"}, {"in4", "RST"}, {"in5", "PRST"},
                {"in6", "TSTM"},         {"out1", "Q"},  {"out2", "Q'"}};
            if (c == "JKFF" || c == "SRFF") {
                roles["in2"] = c == "JKFF" ? "K" : "R";
            }
            for (const Pin& pin : part->second.pins) {
                const auto role = roles.find(pin.role);
                const std::string name = names[sheetPoint(s, part->second, pin.x, pin.y)];
                if (role != roles.end() && name != role->second && name != "n" + role->second) {
                    faults << s.instance << ": pin " << pin.role << " is named " << name << "\n";
                }
            }
        }
        for (const Point& p : drawnPins) {
            if (pinPoints.count(p)) {
                faults << s.instance << ": a pin at " << p.first << " " << p.second
                       << " lies on another symbol's pin\n";
            }
            pinPoints.insert(p);
            pins.push_back({p, s.instance});
        }
    }
    if (groups.size() != asc.symbols.size()) {
        faults << groups.size() << " symbols drawn for " << asc.symbols.size() << "\n";
    }

    // At 100 % two bodies closer than half a grid step read as one, and a wire along an outline
    // as a connection to that body: from the drawing alone, no two bodies come within 8 units,
    // and no wire lies within 2 units of a body's edge for more than 4 units of its length.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        for (std::size_t j = i + 1; j < bodies.size(); ++j) {
            const Box& a = bodies[i].first;
            const Box& b = bodies[j].first;
            if (a.left - b.right < 8 && b.left - a.right < 8 && a.top - b.bottom < 8 &&
                b.top - a.bottom < 8) {
                faults << "bodies " << where(a) << " and " << where(b)
                       << " are closer than 8 units\n";
            }
        }
    }
    for (const Segment& w : wires) {
        const bool horizontal = w.y1 == w.y2;
        if (horizontal == (w.x1 == w.x2)) {
            continue;
        }
        const double across = horizontal ? w.y1 : w.x1;
        const double from = horizontal ? std::min(w.x1, w.x2) : std::min(w.y1, w.y2);
        const double to = horizontal ? std::max(w.x1, w.x2) : std::max(w.y1, w.y2);
        for (const auto& [b, flipFlop] : bodies) {
            const double run = std::min(to, horizontal ? b.right : b.bottom) -
                               std::max(from, horizontal ? b.left : b.top);
            const double edge1 = horizontal ? b.top : b.left;
            const double edge2 = horizontal ? b.bottom : b.right;
            if (run > 4 && (std::abs(across - edge1) <= 2 || std::abs(across - edge2) <= 2)) {
                faults << "the wire " << w.x1 << " " << w.y1 << " " << w.x2 << " " << w.y2
                       << " runs along the body " << where(b) << "\n";
            }
        }
    }

    // Texts never over one another or over a pin.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[i].first.overlaps(texts[j].first)) {
                faults << "text " << texts[i].second << " " << where(texts[i].first) << " overlaps "
                       << texts[j].second << " " << where(texts[j].first) << "\n";
            }
        }
        for (const auto& [p, instance] : pins) {
            const Box pin{p.first - 3.0, p.second - 3.0, p.first + 3.0, p.second + 3.0};
            if (texts[i].first.overlaps(pin)) {
                faults << "text " << texts[i].second << " covers a pin of " << instance << "\n";
            }
        }
    }

    // The wires are the sheet's, and every end meets a pin, a port, a junction or another wire.
    std::vector<Segment> sheetWires = asc.wires;
    std::sort(sheetWires.begin(), sheetWires.end());
    std::vector<Segment> drawnWires = wires;
    std::sort(drawnWires.begin(), drawnWires.end());
    if (drawnWires != sheetWires) {
        faults << drawnWires.size() << " wires drawn for the sheet's " << sheetWires.size() << "\n";
    }
    std::set<Point> portPoints;
    for (const auto& [name, at] : asc.flags) {
        portPoints.insert(at);
        for (const Segment& w : asc.wires) {
            if (Point{w.x1, w.y1} == at) {
                portPoints.insert({w.x2, w.y2});
            }
        }
        const bool labelled = std::any_of(all.begin(), all.end(), [&](const Node* n) {
            return n->name == "text" && n->attribute("class") == "label" && n->text == name &&
                   std::abs(n->number("y") - 0.3 * n->number("font-size") - at.second) < 1 &&
                   std::abs(n->number("x") - at.first) <= 16;
        });
        if (!labelled) {
            faults << "the port " << name << " carries no label beside its flag\n";
        }
    }
    // A flip-flop's Q gets a stub of one grid step whether or not anything uses it.
    const auto qStub = [&](const Segment& w) {
        const bool step = std::abs(w.x1 - w.x2) + std::abs(w.y1 - w.y2) == 16;
        return step && (qPins.count({w.x1, w.y1}) || qPins.count({w.x2, w.y2}));
    };
    for (std::size_t i = 0; i < wires.size(); ++i) {
        for (const Point& end :
             {Point{wires[i].x1, wires[i].y1}, Point{wires[i].x2, wires[i].y2}}) {
            bool met = pinPoints.count(end) || portPoints.count(end) || junctions.count(end) ||
                       qStub(wires[i]);
            for (std::size_t j = 0; j < wires.size() && !met; ++j) {
                const Segment& w = wires[j];
                met = j != i && end.first >= std::min(w.x1, w.x2) &&
                      end.first <= std::max(w.x1, w.x2) && end.second >= std::min(w.y1, w.y2) &&
                      end.second <= std::max(w.y1, w.y2);
            }
            if (!met) {
                faults << "the wire end " << end.first << " " << end.second << " meets nothing\n";
            }
        }
    }
    return faults.str();
}

// ---- the runs ----

/// A library of the documented convention with other geometry under the sample's symbol names:
/// gate inputs two steps apart, the origin offset away from the origin, and flip-flops with the
/// reset on the bottom and the preset on the top edge of their box.
std::string otherGeometry() {
    std::string text = "LIBRARY OTHER\r\n\" the sample's symbols, drawn otherwise\r\n4\r\n";
    const auto gate = [&](const std::string& component, const std::string& symbol, int inputs) {
        std::string line = component + " " + symbol;
        for (int k = 1; k <= 6; ++k) {
            line += k <= inputs ? "  0 " + std::to_string(2 * k - 1) : "  * *";
        }
        line += "  4 " + std::to_string(inputs) + "  * *  4 " + std::to_string(2 * inputs) +
                "  2 1  1 2\r\n";
        text += line;
    };
    for (const char* one : {"BUF", "INV", "IFF"}) {
        std::string symbol = one;
        std::transform(symbol.begin(), symbol.end(), symbol.begin(), ::tolower);
        gate(one, symbol, 1);
    }
    for (const char* kind : {"AND", "OR", "NAND", "NOR"}) {
        for (int n = 2; n <= 6; ++n) {
            std::string symbol = kind;
            std::transform(symbol.begin(), symbol.end(), symbol.begin(), ::tolower);
            gate(kind + std::to_string(n), symbol + std::to_string(n), n);
        }
    }
    for (const char* ff :
         {"DFF dff 0 6  * *", "TFF tff 0 6  * *", "JKFF jkff 0 6  0 5", "SRFF srff 0 6  0 5"}) {
        text += std::string(ff) + "  0 4  2 0  2 7  * *  4 6  4 1  4 7  1 1  1 1\r\n";
    }
    return text + "PORTIN  portin  * *  * *  * *  * *  * *  * *  0 0  * *  0 3  0 0  0 0\r\n"
                  "PORTOUT portout 0 0  * *  * *  * *  * *  * *  * *  * *  0 2  0 0  0 0\r\n"
                  "VSS vss  * *  * *  * *  * *  * *  * *  2 1  * *  2 2  0 0  0 0\r\n"
                  "VDD vdd  * *  * *  * *  * *  * *  * *  2 1  * *  2 2  0 0  0 0\r\n"
                  "\" the end\r\n";
}

/// The tool directory: the minimiser, copies of the import programs (which read the libraries
/// of their own directory), both sample libraries, the first under the limit 2, and a library
/// that names the same symbols with other geometry.
const std::string& toolDir() {
    static const pipelinerun::ToolDir dir([](const std::string& path) {
        for (const char* program : {"ascin.exe", "asyin.exe"}) {
            std::filesystem::copy_file(testsupport::programDir() + "/" + program,
                                       path + "/" + program);
        }
        for (const char* library : {"GENERICS.LIB", "SCANGEN.LIB"}) {
            testsupport::writeFile(path + "/" + library,
                                   readFile(testsupport::programDir() + "/" + library));
        }
        std::string limit2 = readFile(testsupport::programDir() + "/GENERICS.LIB");
        limit2.replace(limit2.find("\r\n4\r\n") + 2, 1, "2");
        testsupport::writeFile(path + "/LIMIT2.LIB", limit2);
        testsupport::writeFile(path + "/OTHER.LIB", otherGeometry());
    });
    return dir.path();
}

/// Eight inputs, eight outputs, each output a sum of three products of two and three literals.
std::string largeTable() {
    std::string text = "TABLE large\r\nINPUT A B C D E F G H\r\nOUTPUT Y0 Y1 Y2 Y3 Y4 Y5 Y6 Y7\r\n";
    for (int m = 0; m < 256; ++m) {
        const auto x = [m](int k) { return (m >> (7 - (k % 8))) & 1; };
        for (int k = 0; k < 8; ++k) {
            text += x(k) ? " 1" : " 0";
        }
        text += " |";
        for (int k = 0; k < 8; ++k) {
            const bool y = (x(k) && x(k + 1)) || (!x(k + 2) && x(k + 3)) ||
                           (x(k + 4) && x(k + 5) && !x(k + 6));
            text += y ? " 1" : " 0";
        }
        text += "\r\n";
    }
    return text + "END\r\n";
}

/// A function table of the inputs A, B, ... (first the most significant) and one output column
/// for each function, every row given.
std::string functionTable(int inputs, const std::vector<bool (*)(unsigned)>& outputs) {
    std::string text = "TABLE f\r\nINPUT";
    for (int k = 0; k < inputs; ++k) {
        text += std::string(" ") + static_cast<char>('A' + k);
    }
    text += "\r\nOUTPUT";
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        text += std::string(" ") + static_cast<char>('X' + o);
    }
    text += "\r\n";
    for (unsigned m = 0; m < (1u << inputs); ++m) {
        for (int k = inputs - 1; k >= 0; --k) {
            text += (m >> k) & 1 ? " 1" : " 0";
        }
        text += " |";
        for (const auto& output : outputs) {
            text += output(m) ? " 1" : " 0";
        }
        text += "\r\n";
    }
    return text + "END\r\n";
}

bool oddParity(unsigned m) {
    return std::popcount(m) % 2 == 1;
}

/// Odd parity of four inputs: eight terms of four literals, two levels of output gates under the
/// sample limit of 4.
std::string parity4() {
    return functionTable(4, {oddParity});
}

/// Odd parity of five inputs (sixteen terms of five literals: two levels for every term and for
/// the output) beside a majority of the five.
std::string parity5() {
    return functionTable(5, {oddParity, [](unsigned m) { return std::popcount(m) >= 3; }});
}

/// Six inputs: two or four of them set (sums of many terms of six literals), and a sum of
/// products of two and three literals.
std::string sixInputs() {
    return functionTable(6, {[](unsigned m) { return std::popcount(m) == 2 || std::popcount(m) == 4; },
                             [](unsigned m) {
                                 const auto x = [m](int k) { return ((m >> (5 - k)) & 1) != 0; };
                                 return (x(0) && x(1)) || (x(2) && !x(3)) || (x(4) && x(5) && !x(0)) ||
                                        (!x(1) && !x(2) && x(4)) || (x(3) && !x(5) && x(1));
                             }});
}

/// Seven inputs: a sum of six products of two and three literals, and the parity of the first
/// three inputs.
std::string sevenInputs() {
    return functionTable(7, {[](unsigned m) {
                                 const auto x = [m](int k) { return ((m >> (6 - k)) & 1) != 0; };
                                 return (x(0) && x(1)) || (x(2) && !x(3) && x(4)) ||
                                        (x(5) && !x(6)) || (!x(0) && x(3) && x(6)) ||
                                        (!x(1) && !x(4) && x(5)) || (x(2) && x(6) && !x(5));
                             },
                             [](unsigned m) { return std::popcount(m >> 4) % 2 == 1; }});
}

struct DrawingCase {
    std::string name;
    const char* example; ///< of the program's examples, or null for the table of make()
    std::string switches;
    std::string library;
    const char* flipFlop;
    std::string (*make)() = nullptr;
};

void PrintTo(const DrawingCase& c, std::ostream* os) {
    *os << c.name;
}

class SchematicDrawingReadBack : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(SchematicDrawingReadBack, DrawingShowsTheLibrarySymbolsClearly) {
    const DrawingCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::writeFile(
        "t.tbl",
        c.example ? readFile(testsupport::programDir() + "/examples/" + c.example) : c.make());
    const std::string command = c.switches + " /D" + c.library + " t.tbl" +
                                (*c.flipFlop ? std::string(" ") + c.flipFlop : "");
    const std::vector<std::string> console = pipelinerun::runInProcess(toolDir(), command);
    ASSERT_TRUE(testsupport::exists("t.svg")) << testing::PrintToString(console);
    EXPECT_TRUE(pipelinerun::contains(console, "WROTE SCHEMATIC DRAWING " + dir.file("t.svg")) ||
                pipelinerun::contains(console, "WROTE SCHEMATIC DRAWING t.svg"))
        << testing::PrintToString(console);
    const std::string library = readFile(toolDir() + "/" + c.library + ".LIB");
    const std::string svg = readFile("t.svg");
    EXPECT_EQ(drawingFaults(svg, readFile("t.sch"), library), "");
    EXPECT_EQ(xmlFault(svg), "");
    EXPECT_EQ(xmlFault(readFile("t_sym.svg")), "");
    // Of the libraries that name these symbols, the one the sheet was drawn with; where two give
    // every symbol of the sheet the same geometry (the limit-2 copy, and the samples' gates
    // without flip-flops), the first by name.
    const std::string& name = c.library;
    const bool asFirst = name == "LIMIT2" || (name == "SCANGEN" && !*c.flipFlop);
    const std::string drawnWith = asFirst ? "GENERICS" : name;
    EXPECT_NE(svg.find("data-library=\"" + drawnWith + ".LIB\""), std::string::npos);
}

/// Every example and every table of our own with both sample libraries in both polarities, and
/// a few more options and libraries.
std::vector<DrawingCase> drawingCases() {
    struct Table {
        const char* name;
        const char* example;
        const char* flipFlop;
        std::string (*make)();
    };
    const Table tables[] = {
        {"abel_counter", "abel_counter.tbl", "D", nullptr},
        {"comb_dontcare", "comb_dontcare.tbl", "", nullptr},
        {"counter_d", "counter_d.tbl", "D", nullptr},
        {"handshake_sr", "handshake_sr.tbl", "SR", nullptr},
        {"incomplete", "incomplete.tbl", "", nullptr},
        {"moore_jk", "moore_jk.tbl", "JK", nullptr},
        {"updown_t", "updown_t.tbl", "T", nullptr},
        {"parity4", nullptr, "", parity4},
        {"parity5", nullptr, "", parity5},
        {"six_inputs", nullptr, "", sixInputs},
        {"seven_inputs", nullptr, "", sevenInputs},
    };
    std::vector<DrawingCase> cases;
    for (const Table& t : tables) {
        for (const char* library : {"GENERICS", "SCANGEN"}) {
            for (const bool inverted : {false, true}) {
                cases.push_back({std::string(t.name) + "_" + library + (inverted ? "_inverted" : ""),
                                 t.example, inverted ? "/I" : "", library, t.flipFlop, t.make});
            }
        }
    }
    const DrawingCase more[] = {
        {"counter_d_SCANGEN_registers", "counter_d.tbl", "/R", "SCANGEN", "D"},
        {"handshake_sr_SCANGEN_inverted_registers", "handshake_sr.tbl", "/I /R", "SCANGEN", "SR"},
        {"updown_t_SCANGEN_registers", "updown_t.tbl", "/R", "SCANGEN", "T"},
        {"large_8x8_limit2", nullptr, "", "LIMIT2", "", largeTable},
        {"parity5_OTHER", nullptr, "", "OTHER", "", parity5},
        {"comb_dontcare_OTHER", "comb_dontcare.tbl", "", "OTHER", ""},
        {"counter_d_OTHER", "counter_d.tbl", "", "OTHER", "D"},
        {"handshake_sr_OTHER", "handshake_sr.tbl", "/I", "OTHER", "SR"},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Examples, SchematicDrawingReadBack, ::testing::ValuesIn(drawingCases()),
                         [](const auto& info) { return info.param.name; });

// ---- what the drawing tells a reader without tracing wires ----

/// Runs `command` (the table already written as t.tbl) and reads back the drawing.
std::vector<const Node*> drawnNodes(const std::string& command, Node& document) {
    const std::vector<std::string> console = pipelinerun::runInProcess(toolDir(), command);
    EXPECT_TRUE(testsupport::exists("t.svg")) << testing::PrintToString(console);
    document = XmlReader(testsupport::exists("t.svg") ? readFile("t.svg") : "").document();
    std::vector<const Node*> all;
    collect(document, all);
    return all;
}

bool onSegment(const Segment& w, const Point& p) {
    return p.first >= std::min(w.x1, w.x2) && p.first <= std::max(w.x1, w.x2) &&
           p.second >= std::min(w.y1, w.y2) && p.second <= std::max(w.y1, w.y2);
}

/// The wires of the net a point lies on: joined where an end lies on a wire.
std::vector<Segment> netAt(const std::vector<Segment>& wires, const Point& start) {
    std::vector<bool> in(wires.size(), false);
    std::vector<Point> ends{start};
    for (bool grown = true; grown;) {
        grown = false;
        for (std::size_t i = 0; i < wires.size(); ++i) {
            const Segment& w = wires[i];
            const Point a{w.x1, w.y1}, b{w.x2, w.y2};
            const bool touches =
                std::any_of(ends.begin(), ends.end(), [&](const Point& p) { return onSegment(w, p); }) ||
                std::any_of(wires.begin(), wires.end(), [&](const Segment& o) {
                    const std::size_t j = static_cast<std::size_t>(&o - wires.data());
                    return in[j] && (onSegment(o, a) || onSegment(o, b));
                });
            if (!in[i] && touches) {
                in[i] = grown = true;
                ends.push_back(a);
                ends.push_back(b);
            }
        }
    }
    std::vector<Segment> net;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (in[i]) {
            net.push_back(wires[i]);
        }
    }
    return net;
}

// With State Register Output each state variable has a port on its flip-flop's Q net; the
// drawing must name that variable inside the flip-flop beside its instance name, and name it
// alike when the ports are left out.
TEST(SchematicDrawingTells, WhichStateVariableEachFlipFlopHolds) {
    struct Case {
        const char* example;
        const char* library;
        const char* flipFlop;
    };
    const Case cases[] = {
        {"counter_d.tbl", "GENERICS", "D"}, {"moore_jk.tbl", "GENERICS", "JK"},
        {"updown_t.tbl", "SCANGEN", "T"},   {"handshake_sr.tbl", "OTHER", "SR"},
        {"counter_d.tbl", "SCANGEN", "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + " " + c.library);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", readFile(testsupport::programDir() + "/examples/" + c.example));
        std::map<std::string, std::string> shown; // instance -> the variable shown beside it
        for (const bool registers : {true, false}) {
            SCOPED_TRACE(registers ? "/R" : "without /R");
            Node document;
            const std::vector<const Node*> all =
                drawnNodes(std::string(registers ? "/R " : "") + "/D" + c.library + " t.tbl " +
                               c.flipFlop,
                           document);
            const Asc asc = readAsc(readFile("t.sch"));
            std::map<std::string, Point> qPins;
            std::map<std::string, std::string> holds;
            for (const Node* g : all) {
                if (g->name != "g" || g->attribute("class") != "symbol") {
                    continue;
                }
                const std::string instance = g->attribute("data-inst");
                const Node* inst = nullptr;
                const Node* held = nullptr;
                for (const Node& n : g->children) {
                    if (n.name == "circle" && n.attribute("data-pin") == "Q") {
                        qPins[instance] = {std::lround(n.number("cx")), std::lround(n.number("cy"))};
                    } else if (n.name == "text" && n.attribute("class") == "inst") {
                        inst = &n;
                    } else if (n.name == "text" && n.attribute("class") == "holds") {
                        held = &n;
                    }
                }
                if (!held) {
                    continue;
                }
                holds[instance] = held->text;
                // Beside the instance name: on its line, or right under it, and close.
                ASSERT_NE(inst, nullptr);
                const Box a = textBox(*inst);
                const Box b = textBox(*held);
                const double gapX = std::max(a.left, b.left) - std::min(a.right, b.right);
                const double gapY = std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
                EXPECT_TRUE((gapY < 0 && gapX >= 0 && gapX <= 12) || (gapX < 0 && gapY <= 4))
                    << instance << ": " << where(a) << " and " << where(b);
            }
            EXPECT_EQ(holds.size(), qPins.size());
            if (registers) {
                std::size_t ports = 0;
                for (const auto& [name, at] : asc.flags) {
                    if (name.size() < 2 || name[0] != 'Q' || !std::isdigit(name[1])) {
                        continue;
                    }
                    ++ports;
                    const std::vector<Segment> net = netAt(asc.wires, at);
                    std::vector<std::string> on;
                    for (const auto& [instance, q] : qPins) {
                        if (std::any_of(net.begin(), net.end(),
                                        [&](const Segment& w) { return onSegment(w, q); })) {
                            on.push_back(instance);
                        }
                    }
                    ASSERT_EQ(on.size(), 1u) << name;
                    EXPECT_EQ(holds[on[0]], name) << on[0];
                }
                EXPECT_EQ(ports, qPins.size());
                shown = holds;
            } else {
                EXPECT_EQ(holds, shown);
            }
        }
    }
}

// Names come from files of any origin: whatever bytes they hold, both drawings stay
// well-formed UTF-8 XML, a byte of no UTF-8 character read as the Latin-1 character of its code.
TEST(SchematicDrawingNames, EveryDrawingIsWellFormedXmlWhateverBytesTheNamesHold) {
    struct Case {
        const char* name;
        std::string base;  ///< the table file's name less ".tbl"
        std::string input; ///< the name of the table's first input
        std::string title; ///< the drawing's title as read back, UTF-8
    };
    const Case cases[] = {
        {"Latin-1 byte", "caf\xE9", "B\xE9", "caf\xC3\xA9"},
        {"UTF-8", "caf\xC3\xA9", "B\xC3\xA9", "caf\xC3\xA9"},
        {"lone continuation byte", "x\x80y", "\x80", "x\xC2\x80y"},
        {"cut sequence", "x\xE2\x82", "B\xF0\x9F", "x\xC3\xA2\xC2\x82"},
        {"XML characters", "a&b<c>'d", "B", "a&b<c>'d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile(c.base + ".tbl", "TABLE t\r\nINPUT " + c.input +
                                                    " C\r\nOUTPUT Z\r\n00 | 0\r\n01 | 1\r\n"
                                                    "10 | 1\r\n11 | 0\r\nEND\r\n");
        const std::vector<std::string> console =
            pipelinerun::runInProcess(toolDir(), "/DGENERICS " + c.base + ".tbl");
        ASSERT_TRUE(pipelinerun::contains(console, "Module files successfully created"))
            << testing::PrintToString(console);
        for (const std::string& drawing : {c.base + ".svg", c.base + "_sym.svg"}) {
            SCOPED_TRACE(drawing);
            std::string title;
            EXPECT_EQ(xmlFault(readFile(drawing), &title), "");
            EXPECT_EQ(title, c.title);
        }
    }
}

// An input that no gate uses keeps its port, and the end of its stub is circled in red with a
// note naming it; a used input's stub ends at its wires and has no circle.
TEST(SchematicDrawingTells, WhichInputNoGateUses) {
    for (const char* library : {"GENERICS", "OTHER"}) {
        SCOPED_TRACE(library);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", pipelinerun::kConstantTable);
        Node document;
        const std::vector<const Node*> all = drawnNodes(std::string("/D") + library + " t.tbl", document);
        const Asc asc = readAsc(readFile("t.sch"));
        std::set<Point> circled;
        std::vector<std::string> notes;
        for (const Node* n : all) {
            if (n->name == "circle" && n->attribute("class") == "loose") {
                circled.insert({std::lround(n->number("cx")), std::lround(n->number("cy"))});
            } else if (n->name == "text" && n->attribute("class") == "note") {
                notes.push_back(n->text);
            }
        }
        std::size_t inputs = 0;
        for (const char* input : {"A", "B", "C"}) {
            SCOPED_TRACE(input);
            const auto flag = std::find_if(asc.flags.begin(), asc.flags.end(),
                                           [&](const auto& f) { return f.first == input; });
            ASSERT_NE(flag, asc.flags.end());
            const bool drawn = std::any_of(all.begin(), all.end(), [&](const Node* n) {
                return n->name == "g" && n->attribute("class") == "port in" &&
                       n->attribute("data-net") == input;
            });
            EXPECT_TRUE(drawn);
            // The stub: the one-step wire from the flag to where the port's pin lies.
            const auto stub = std::find_if(asc.wires.begin(), asc.wires.end(), [&](const Segment& w) {
                return Point{w.x1, w.y1} == flag->second && std::abs(w.x1 - w.x2) == 16;
            });
            ASSERT_NE(stub, asc.wires.end());
            ++inputs;
            EXPECT_EQ(circled.count({stub->x2, stub->y2}), std::string(input) == "C" ? 1u : 0u);
        }
        EXPECT_EQ(inputs, 3u);
        EXPECT_EQ(circled.size(), 1u);
        EXPECT_EQ(notes, (std::vector<std::string>{
                             "input C is used by no gate; its stub ends in a red circle"}));
    }
}

} // namespace
