#include "import/SchematicText.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace import {
namespace {

LineFault faultAt(int number, std::string what, std::string_view line) {
    return LineFault{number, std::move(what), std::string(line)};
}

std::optional<SheetPoint> pointOf(const std::vector<std::string>& words, std::size_t first) {
    const auto x = sheetNumber(words[first]);
    const auto y = sheetNumber(words[first + 1]);
    if (!x || !y) {
        return std::nullopt;
    }
    return SheetPoint{*x, *y};
}

bool liesInside(const SheetWire& w, SheetPoint p) {
    if (w.from.x == w.to.x && p.x == w.from.x) {
        return p.y > std::min(w.from.y, w.to.y) && p.y < std::max(w.from.y, w.to.y);
    }
    if (w.from.y == w.to.y && p.y == w.from.y) {
        return p.x > std::min(w.from.x, w.to.x) && p.x < std::max(w.from.x, w.to.x);
    }
    return false;
}

} // namespace

SchematicCheck checkSchematic(std::string_view text) {
    SchematicCheck result;
    const std::vector<std::string> lines = splitTextLines(text);
    const auto fail = [&](std::size_t index, std::string what) {
        const std::string_view line = index < lines.size() ? lines[index] : std::string_view();
        result.fault = faultAt(static_cast<int>(index + 1), std::move(what), line);
        return result;
    };
    if (lines.empty() || lines[0] != "Version 4") {
        return fail(0, "the first line must be \"Version 4\"");
    }
    if (lines.size() < 2 || lines[1] != "SHEET 1 14080 10880") {
        return fail(1, "the second line must be \"SHEET 1 14080 10880\"");
    }
    Sheet& sheet = result.sheet;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const auto words = singleBlankWords(lines[i]);
        if (!words) {
            return fail(i, "words must be separated by single blanks");
        }
        const std::string& kind = (*words)[0];
        const std::size_t count = words->size();
        if (kind == "SYMBOL") {
            if (count != 5) {
                return fail(i, "a symbol line holds a symbol name, x, y and an orientation");
            }
            const auto at = pointOf(*words, 2);
            if (!at) {
                return fail(i, "the symbol's position is not a whole number pair");
            }
            const std::string& orientation = (*words)[4];
            if (orientation != "R0" && orientation != "M0" && orientation != "R90") {
                return fail(i, "the orientation must be R0, M0 or R90");
            }
            const int instance = static_cast<int>(sheet.symbols.size()) + 1;
            const std::string name = "SYMATTR InstName I" + std::to_string(instance);
            if (i + 1 >= lines.size() || lines[i + 1] != name) {
                return fail(i + 1, "a symbol line must be followed by \"" + name + "\"");
            }
            sheet.symbols.push_back(PlacedSymbol{(*words)[1], *at, orientation, instance});
            ++i;
        } else if (kind == "WIRE") {
            if (count != 5) {
                return fail(i, "a wire line holds four numbers");
            }
            const auto from = pointOf(*words, 1);
            const auto to = pointOf(*words, 3);
            if (!from || !to) {
                return fail(i, "a wire's ends are not whole numbers");
            }
            if (*from == *to) {
                return fail(i, "wire of length zero");
            }
            sheet.wires.push_back(SheetWire{*from, *to});
        } else if (kind == "FLAG") {
            if (count != 4) {
                return fail(i, "a flag line holds x, y and one name");
            }
            const auto at = pointOf(*words, 1);
            if (!at) {
                return fail(i, "the flag's position is not a whole number pair");
            }
            const SheetWire* stub = sheet.wires.empty() ? nullptr : &sheet.wires.back();
            const bool stubBefore = i > 2 && lines[i - 1].rfind("WIRE ", 0) == 0 && stub &&
                                    stub->from == *at && stub->to.y == at->y &&
                                    std::abs(stub->to.x - at->x) == 16;
            if (!stubBefore) {
                return fail(i, "a flag must follow the 16-unit wire that starts at its point");
            }
            const std::string in = "IOPIN " + (*words)[1] + " " + (*words)[2] + " In";
            const std::string out = "IOPIN " + (*words)[1] + " " + (*words)[2] + " Out";
            if (i + 1 >= lines.size() || (lines[i + 1] != in && lines[i + 1] != out)) {
                return fail(i + 1, "a flag must be followed by \"" + in + "\" or \"" + out + "\"");
            }
            sheet.ports.push_back(SheetPort{*at, (*words)[3], lines[i + 1] == out});
            ++i;
        } else if (kind == "SYMATTR") {
            return fail(i, "an instance-name line must follow its symbol line");
        } else if (kind == "IOPIN") {
            return fail(i, "a port line must follow its flag line");
        } else {
            return fail(i, "unknown line");
        }
    }
    return result;
}

std::vector<SheetPoint> junctions(const std::vector<SheetWire>& wires) {
    std::map<std::pair<std::int32_t, std::int32_t>, int> degree;
    for (const SheetWire& w : wires) {
        ++degree[{w.from.x, w.from.y}];
        ++degree[{w.to.x, w.to.y}];
    }
    std::vector<SheetPoint> points;
    for (const auto& [key, ends] : degree) {
        const SheetPoint p{key.first, key.second};
        int meeting = ends;
        for (const SheetWire& w : wires) {
            meeting += liesInside(w, p) ? 2 : 0;
        }
        if (meeting >= 3) {
            points.push_back(p);
        }
    }
    return points;
}

namespace {

struct Box {
    std::int32_t left, top, right, bottom;
    void take(SheetPoint p) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
};

} // namespace

void writeSchematicSvg(std::ostream& out, const Sheet& sheet, std::string_view title) {
    // The text carries no symbol geometry; a symbol's pins are the free wire ends next to it.
    std::map<std::pair<std::int32_t, std::int32_t>, int> ends;
    for (const SheetWire& w : sheet.wires) {
        ++ends[{w.from.x, w.from.y}];
        ++ends[{w.to.x, w.to.y}];
    }
    for (const SheetPort& p : sheet.ports) {
        ++ends[{p.at.x, p.at.y}];
    }
    std::vector<Box> boxes;
    std::vector<std::vector<SheetPoint>> pins(sheet.symbols.size());
    for (const PlacedSymbol& s : sheet.symbols) {
        boxes.push_back(Box{s.at.x, s.at.y, s.at.x, s.at.y});
    }
    for (const auto& [key, count] : ends) {
        const SheetPoint p{key.first, key.second};
        bool inside = false;
        for (const SheetWire& w : sheet.wires) {
            inside = inside || liesInside(w, p);
        }
        if (count != 1 || inside || sheet.symbols.empty()) {
            continue;
        }
        std::size_t nearest = 0;
        std::int64_t best = -1;
        for (std::size_t i = 0; i < sheet.symbols.size(); ++i) {
            const std::int64_t d = std::abs(std::int64_t{sheet.symbols[i].at.x} - p.x) +
                                   std::abs(std::int64_t{sheet.symbols[i].at.y} - p.y);
            if (best < 0 || d < best) {
                best = d;
                nearest = i;
            }
        }
        if (best <= 256) {
            boxes[nearest].take(p);
            pins[nearest].push_back(p);
        }
    }

    Box all{0, 0, 64, 64};
    bool first = true;
    const auto take = [&](SheetPoint p) {
        if (first) {
            all = Box{p.x, p.y, p.x, p.y};
            first = false;
        }
        all.take(p);
    };
    for (const SheetWire& w : sheet.wires) {
        take(w.from);
        take(w.to);
    }
    for (const Box& b : boxes) {
        take({b.left, b.top});
        take({b.right, b.bottom});
    }
    for (const SheetPort& p : sheet.ports) {
        take(p.at);
    }
    const std::int32_t margin = 96;
    const std::int64_t width = std::int64_t{all.right} - all.left + 2 * margin;
    const std::int64_t height = std::int64_t{all.bottom} - all.top + 2 * margin;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << all.left - margin << ' '
        << all.top - margin << ' ' << width << ' ' << height << "\" width=\"" << width
        << "\" height=\"" << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<title>" << svgEscape(title) << "</title>\n"
        << "<rect x=\"" << all.left - margin << "\" y=\"" << all.top - margin << "\" width=\""
        << width << "\" height=\"" << height << "\" fill=\"white\"/>\n";
    for (std::size_t i = 0; i < sheet.symbols.size(); ++i) {
        const PlacedSymbol& s = sheet.symbols[i];
        const Box& b = boxes[i];
        out << "<g class=\"symbol\"><rect x=\"" << b.left - 8 << "\" y=\"" << b.top - 8
            << "\" width=\"" << std::int64_t{b.right} - b.left + 16 << "\" height=\""
            << std::int64_t{b.bottom} - b.top + 16
            << "\" fill=\"#eef4ff\" stroke=\"#2050a0\" stroke-width=\"2\"/>"
            << "<text x=\"" << b.left - 4 << "\" y=\"" << b.top + 6 << "\">"
            << svgEscape(s.symbol) << "</text><text x=\"" << b.left - 4 << "\" y=\""
            << b.top + 20 << "\" fill=\"#606060\">I" << s.instance << ' '
            << svgEscape(s.orientation) << "</text>";
        for (const SheetPoint& p : pins[i]) {
            out << "<rect x=\"" << p.x - 3 << "\" y=\"" << p.y - 3
                << "\" width=\"6\" height=\"6\" fill=\"#2050a0\"/>";
        }
        out << "</g>\n";
    }
    for (const SheetWire& w : sheet.wires) {
        out << "<line x1=\"" << w.from.x << "\" y1=\"" << w.from.y << "\" x2=\"" << w.to.x
            << "\" y2=\"" << w.to.y << "\" stroke=\"#007000\" stroke-width=\"2\"/>\n";
    }
    for (const SheetPoint& p : junctions(sheet.wires)) {
        out << "<circle cx=\"" << p.x << "\" cy=\"" << p.y << "\" r=\"5\" fill=\"#007000\"/>\n";
    }
    for (const SheetPort& p : sheet.ports) {
        out << "<g class=\"port\"><rect x=\"" << p.at.x - 5 << "\" y=\"" << p.at.y - 5
            << "\" width=\"10\" height=\"10\" fill=\"" << (p.output ? "#c04000" : "#a000a0")
            << "\"/><text x=\"" << p.at.x << "\" y=\"" << p.at.y - 9
            << "\" text-anchor=\"middle\">" << svgEscape(p.name) << "</text></g>\n";
    }
    out << "</svg>\n";
}

} // namespace import
