/*
 * Checks the converter's block-symbol text and draws a checked symbol as SVG. checkSymbol demands
 * fixed header lines, then a rectangle whose width and height fix where the two window lines and
 * every pin must lie. Pin groups follow, left pins first: a PIN line, its name attribute, a
 * polarity line for right pins, and a 32-unit stub line. It stops at the first fault, giving its
 * one-based line number. writeSymbolSvg recomputes the same pin positions from the stored width,
 * height and pin order, so it relies on a BlockSymbol that checkSymbol built.
 */
#include "import/SymbolText.h"

#include <algorithm>
#include <set>

namespace import {
namespace {

std::string num(std::int64_t v) {
    return std::to_string(v);
}

/// Reads "PIN x y  SIDE 36" (two blanks before the side word).
struct PinLine {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Set when the line ended in RIGHT 36 rather than LEFT 36.
    bool right = false;
};

// The two-blank tail is matched and cut off first, so only "PIN x y" is split by single blanks.
// The size test demands some text before the tail. A line ending in neither tail gives empty.
std::optional<PinLine> pinLine(std::string_view line) {
    for (const bool right : {false, true}) {
        const std::string_view tail = right ? "  RIGHT 36" : "  LEFT 36";
        if (line.size() <= tail.size() || line.substr(line.size() - tail.size()) != tail) {
            continue;
        }
        const auto words = singleBlankWords(line.substr(0, line.size() - tail.size()));
        if (!words || words->size() != 3 || (*words)[0] != "PIN") {
            // Returns at once instead of trying the other tail, since a line can end in only one
            // of them.
            return std::nullopt;
        }
        const auto x = sheetNumber((*words)[1]);
        const auto y = sheetNumber((*words)[2]);
        if (!x || !y) {
            return std::nullopt;
        }
        return PinLine{*x, *y, right};
    }
    return std::nullopt;
}

} // namespace

SymbolCheck checkSymbol(std::string_view text) {
    SymbolCheck result;
    const std::vector<std::string> lines = splitTextLines(text);
    const auto fail = [&](std::size_t index, std::string what) {
        const std::string_view line = index < lines.size() ? lines[index] : std::string_view();
        result.fault = LineFault{static_cast<int>(index + 1), std::move(what), std::string(line)};
        return result;
    };
    // False past the end, so a missing line fails as a mismatch.
    const auto expect = [&](std::size_t index, const std::string& wanted) {
        return index < lines.size() && lines[index] == wanted;
    };
    if (!expect(0, "Version 4")) {
        return fail(0, "the first line must be \"Version 4\"");
    }
    if (!expect(1, "SymbolType BLOCK")) {
        return fail(1, "the second line must be \"SymbolType BLOCK\"");
    }
    const auto rect = lines.size() > 2 ? singleBlankWords(lines[2]) : std::nullopt;
    std::optional<std::int32_t> right, height;
    // The rectangle must start at x 32, y 0. Words 4 and 5 are its right edge and its height.
    if (rect && rect->size() == 6 && (*rect)[0] == "RECTANGLE" && (*rect)[1] == "Wide" &&
        (*rect)[2] == "32" && (*rect)[3] == "0") {
        right = sheetNumber((*rect)[4]);
        height = sheetNumber((*rect)[5]);
    }
    if (!right || !height) {
        return fail(2, "expected \"RECTANGLE Wide 32 0 \" and two numbers");
    }
    // The body width is taken in 64 bits. Example: "RECTANGLE Wide 32 0 288 128" gives w 256, h
    // 128.
    const std::int64_t w = std::int64_t{*right} - 32;
    // Together with the height cap, the upper bound keeps the 32-bit casts and the pin arithmetic
    // below in range.
    if (w < 224 || w % 16 != 0 || w > 1000000) {
        return fail(2, "the rectangle's width must be a multiple of 16, at least 224");
    }
    // Heights run 64, 96, 128 and so on.
    if (*height < 64 || (*height - 64) % 32 != 0 || *height > 1000000) {
        return fail(2, "the rectangle's height must be 64 plus a multiple of 32");
    }
    const std::int64_t h = *height;
    // The body's centre x. For w 256 it is 160, so the window lines must be "WINDOW 0 160 112
    // Center 2" and "WINDOW 1 160 16 Center 2".
    const std::int64_t middle = w / 2 + 32;
    const std::string window0 = "WINDOW 0 " + num(middle) + " " + num(h - 16) + " Center 2";
    if (!expect(3, window0)) {
        return fail(3, "expected \"" + window0 + "\"");
    }
    const std::string window1 = "WINDOW 1 " + num(middle) + " 16 Center 2";
    if (!expect(4, window1)) {
        return fail(4, "expected \"" + window1 + "\"");
    }

    BlockSymbol& symbol = result.symbol;
    symbol.width = static_cast<std::int32_t>(w);
    symbol.height = static_cast<std::int32_t>(h);
    // Right pins sit 32 units beyond the body's right edge at 32 + w. Example: 320 for w 256.
    const std::int64_t rightX = w + 64;
    std::set<std::string> names;
    std::size_t i = 5;
    while (i < lines.size()) {
        const auto pin = pinLine(lines[i]);
        if (!pin) {
            return fail(i, "expected a pin line \"PIN x y  LEFT 36\" or \"PIN x y  RIGHT 36\"");
        }
        // Once any right pin is read, a left pin is rejected.
        if (!pin->right && !symbol.rightPins.empty()) {
            return fail(i, "left pins must come before the right pins");
        }
        std::vector<std::string>& side = pin->right ? symbol.rightPins : symbol.leftPins;
        // Each side's pins step down by 32 from h - 48, with names unique across both sides. For h
        // 128 the pins lie at 80, 48, 16 and -16. A third pin at 16 passes here but fails the
        // final height check, while a fourth is caught by the y < 16 test. The position mismatch
        // is reported before either.
        const std::int64_t y = h - 48 - 32 * static_cast<std::int64_t>(side.size());
        const std::int64_t x = pin->right ? rightX : 0;
        if (pin->x != x || pin->y != y) {
            return fail(i, "this pin belongs at x " + num(x) + ", y " + num(y));
        }
        if (y < 16) {
            return fail(i, "more pins than the rectangle's height has room for");
        }
        const auto attr = i + 1 < lines.size() ? singleBlankWords(lines[i + 1]) : std::nullopt;
        if (!attr || attr->size() != 3 || (*attr)[0] != "PINATTR" || (*attr)[1] != "PinName") {
            return fail(i + 1, "expected \"PINATTR PinName \" and one name");
        }
        const std::string& name = (*attr)[2];
        if (!names.insert(name).second) {
            return fail(i + 1, "pin name " + name + " is used twice");
        }
        std::size_t next = i + 2;
        if (pin->right) {
            if (!expect(next, "PINATTR Polarity OUT")) {
                return fail(next, "expected \"PINATTR Polarity OUT\"");
            }
            ++next;
        }
        // The stub runs 32 units inward from the pin. Example: a right pin at (320, 80) needs
        // "LINE Normal 320 80 288 80".
        const std::string stub = pin->right ? "LINE Normal " + num(x) + " " + num(y) + " " +
                                                  num(x - 32) + " " + num(y)
                                            : "LINE Normal 0 " + num(y) + " 32 " + num(y);
        if (!expect(next, stub)) {
            return fail(next, "expected \"" + stub + "\"");
        }
        side.push_back(name);
        // Skips the whole group: three lines for a left pin, four for a right pin.
        i = next + 1;
    }
    // The longer side must fill the height exactly. With no pins at all, the height must therefore
    // be 64. The fault is reported on the rectangle line.
    const std::size_t most = std::max(symbol.leftPins.size(), symbol.rightPins.size());
    if (static_cast<std::int64_t>(most) * 32 + 64 != h) {
        return fail(2, "the rectangle's height must be 32 times the longer pin side plus 64");
    }
    return result;
}

// Draws in file coordinates with 40 units of white margin on every side. The body runs from x 32
// for w units, and the type name is centred 20 units below the body.
void writeSymbolSvg(std::ostream& out, const BlockSymbol& symbol, std::string_view title) {
    // Classes and sheet units as in the schematic's drawing, so one reader serves both.
    const std::int64_t w = symbol.width;
    const std::int64_t h = symbol.height;
    const std::int64_t total = w + 64;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-40 -40 " << total + 80 << ' '
        << h + 80 << "\" width=\"" << total + 80 << "\" height=\"" << h + 80 << "\">\n"
        << "<title>" << svgEscape(title) << "</title>\n"
        << "<style>\ntext{font-family:'DejaVu Sans Mono',Menlo,Consolas,monospace;"
           "fill:#202020}\n"
           ".body{fill:#eef4ff;stroke:#2050a0;stroke-width:3}\n"
           ".stub{stroke:black;stroke-width:2}\n.pin{fill:#2050a0}\n</style>\n"
        << "<rect x=\"-40\" y=\"-40\" width=\"" << total + 80 << "\" height=\"" << h + 80
        << "\" fill=\"white\"/>\n"
        << "<g class=\"symbol\" data-type=\"" << svgEscape(title) << "\">"
        << "<rect class=\"body\" x=\"32\" y=\"0\" width=\"" << w << "\" height=\"" << h
        << "\"/><text class=\"type\" x=\"" << w / 2 + 32 << "\" y=\"" << h + 20
        << "\" font-size=\"12\" text-anchor=\"middle\">" << svgEscape(title) << "</text>\n";
    // Each pin uses the same y formula as checkSymbol. The name sits 6 units inside the stub's
    // inner end, and right names are end-anchored so they extend leftward. y + 4 lowers the
    // baseline near the pin's line. Example: total 320, first right pin at (320, 80), stub to 288,
    // name ending at 282.
    const auto pins = [&](const std::vector<std::string>& names, bool right) {
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::int64_t y = h - 48 - 32 * static_cast<std::int64_t>(k);
            const std::int64_t x = right ? total : 0;
            const std::int64_t inner = right ? total - 32 : 32;
            out << "<line class=\"stub\" x1=\"" << x << "\" y1=\"" << y << "\" x2=\"" << inner
                << "\" y2=\"" << y << "\"/><circle class=\"pin\" data-pin=\"" << svgEscape(names[k])
                << "\" cx=\"" << x << "\" cy=\"" << y << "\" r=\"3\"/><text class=\"pinname\" x=\""
                << (right ? inner - 6 : inner + 6) << "\" y=\"" << y + 4 << "\" font-size=\"12\""
                << (right ? " text-anchor=\"end\"" : "") << ">" << svgEscape(names[k])
                << "</text>\n";
        }
    };
    pins(symbol.leftPins, false);
    pins(symbol.rightPins, true);
    out << "</g>\n</svg>\n";
}

} // namespace import
