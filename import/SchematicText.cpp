/*
 * Checks the converter's schematic text line by line and builds a Sheet of symbols, wires and
 * ports from it, stopping at the first line that departs from the expected forms with that line's
 * one-based number, a reason and its text. checkSchematic walks the lines in order and consumes
 * the instance-name line after each symbol and the port line after each flag, so each pair must be
 * adjacent. junctions works on the finished wires and counts, at every wire end point, how many
 * wire ends and passing wires meet there.
 */
#include "import/SchematicText.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace import {
namespace {

// The line's text is copied into the fault, so the fault does not depend on the caller's line
// storage.
LineFault faultAt(int number, std::string what, std::string_view line) {
    return LineFault{number, std::move(what), std::string(line)};
}

// Reads words[first] and words[first + 1] as x and y; callers check the word count first, so both
// indices exist. Empty if either word fails to read as a number.
std::optional<SheetPoint> pointOf(const std::vector<std::string>& words, std::size_t first) {
    const auto x = sheetNumber(words[first]);
    const auto y = sheetNumber(words[first + 1]);
    if (!x || !y) {
        return std::nullopt;
    }
    return SheetPoint{*x, *y};
}

/// Why the converter could not have written this point, or empty.
std::string offSheet(SheetPoint p) {
    // The range check runs before the grid check, so a point that is both off the sheet and off
    // the grid is reported as off the sheet. The bounds are inclusive: x 14080 passes, 14096 does
    // not. Because negatives are rejected here, the modulo below never sees a negative remainder.
    if (p.x < 0 || p.y < 0 || p.x > kSheetWidth || p.y > kSheetHeight) {
        return "the point " + std::to_string(p.x) + " " + std::to_string(p.y) +
               " lies off the sheet of 14080 x 10880";
    }
    // Example: 8 % 16 is 8, so (8, 16) fails here.
    if (p.x % kSheetGrid != 0 || p.y % kSheetGrid != 0) {
        return "the point " + std::to_string(p.x) + " " + std::to_string(p.y) +
               " is off the grid of 16";
    }
    return {};
}

// True only for a point strictly between the ends of a straight wire. Ends do not count, since
// junctions already counts them as degrees. Example: wire (0,0)-(0,64) holds (0,32) but not
// (0,64).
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
    // index is zero-based and the fault number is index + 1. An index past the end, as for a
    // missing follow-up line, gives empty line text. The returned result still holds the sheet
    // built so far.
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
    // Starts after the two header lines. The symbol and flag branches advance i once more to skip
    // the paired line they consumed.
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
            if (const std::string what = offSheet(*at); !what.empty()) {
                return fail(i, what);
            }
            // Instances are numbered from 1 in the order of symbol lines, so the third symbol must
            // be followed by "SYMATTR InstName I3".
            const int instance = static_cast<int>(sheet.symbols.size()) + 1;
            const std::string name = "SYMATTR InstName I" + std::to_string(instance);
            if (i + 1 >= lines.size() || lines[i + 1] != name) {
                return fail(i + 1, "a symbol line must be followed by \"" + name + "\"");
            }
            sheet.symbols.push_back(
                PlacedSymbol{(*words)[1], *at, orientation, instance, static_cast<int>(i + 1)});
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
            // Zero length is checked before the sheet bounds, so it is the reported fault for a
            // degenerate wire.
            if (*from == *to) {
                return fail(i, "wire of length zero");
            }
            for (const SheetPoint end : {*from, *to}) {
                if (const std::string what = offSheet(end); !what.empty()) {
                    return fail(i, what);
                }
            }
            if (from->x != to->x && from->y != to->y) {
                return fail(i, "a wire must be horizontal or vertical");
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
            // The stub is the last wire read, and the previous-line test ensures it came from the
            // line just before the flag. Example: "WIRE 160 320 176 320" then "FLAG 160 320 A"
            // passes. The flag starts the stub, and its other end lies 16 units away on the same
            // row.
            const SheetWire* stub = sheet.wires.empty() ? nullptr : &sheet.wires.back();
            const bool stubBefore = i > 2 && lines[i - 1].rfind("WIRE ", 0) == 0 && stub &&
                                    stub->from == *at && stub->to.y == at->y &&
                                    std::abs(stub->to.x - at->x) == 16;
            if (!stubBefore) {
                return fail(i, "a flag must follow the 16-unit wire that starts at its point");
            }
            // The port line is rebuilt from the flag's own x and y words, so it must repeat them
            // character for character.
            const std::string in = "IOPIN " + (*words)[1] + " " + (*words)[2] + " In";
            const std::string out = "IOPIN " + (*words)[1] + " " + (*words)[2] + " Out";
            if (i + 1 >= lines.size() || (lines[i + 1] != in && lines[i + 1] != out)) {
                return fail(i + 1, "a flag must be followed by \"" + in + "\" or \"" + out + "\"");
            }
            // joins is the stub's far end. left holds when that end lies right of the flag, as in
            // the example above.
            sheet.ports.push_back(
                SheetPort{*at, (*words)[3], lines[i + 1] == out, stub->to, stub->to.x > at->x});
            ++i;
        } else if (kind == "SYMATTR") {
            return fail(i, "an instance-name line must follow its symbol line");
        } else if (kind == "IOPIN") {
            return fail(i, "a port line must follow its flag line");
        } else {
            return fail(i, "unknown line");
        }
    }
    // On success fault stays empty.
    return result;
}

std::vector<SheetPoint> junctions(const std::vector<SheetWire>& wires) {
    // degree counts wire ends per point. rows and columns index horizontal and vertical wires by
    // their y or x, so only wires on the candidate's line are scanned. The map keys put the result
    // in order of x, then y.
    std::map<std::pair<std::int32_t, std::int32_t>, int> degree;
    std::map<std::int32_t, std::vector<const SheetWire*>> rows, columns;
    for (const SheetWire& w : wires) {
        ++degree[{w.from.x, w.from.y}];
        ++degree[{w.to.x, w.to.y}];
        (w.from.y == w.to.y ? rows[w.from.y] : columns[w.from.x]).push_back(&w);
    }
    std::vector<SheetPoint> points;
    // Only wire end points are candidates, so two wires that cross mid-span never form a junction.
    for (const auto& [key, ends] : degree) {
        const SheetPoint p{key.first, key.second};
        int meeting = ends;
        for (const auto* lines : {&rows, &columns}) {
            const auto found = lines->find(lines == &rows ? p.y : p.x);
            if (found != lines->end()) {
                for (const SheetWire* w : found->second) {
                    // A wire running through the point counts twice, as two branches. Example: a
                    // wire ending in the middle of a horizontal wire gives 1 + 2 = 3, a junction.
                    // Two wires meeting end to end at a corner give 2, which is not a junction.
                    meeting += liesInside(*w, p) ? 2 : 0;
                }
            }
        }
        if (meeting >= 3) {
            points.push_back(p);
        }
    }
    return points;
}

} // namespace import
