// The line checks and drawings of the two import programs.
#include "import/GateSymbols.h"
#include "import/ImportProgram.h"
#include "import/ImportText.h"
#include "import/SchematicDrawing.h"
#include "import/SchematicText.h"
#include "import/SymbolText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The two header lines every schematic must begin with, so faults in the lines after them are
// numbered from 3.
const std::string kSheet = "Version 4\r\nSHEET 1 14080 10880\r\n";

// Two symbols with their InstName lines numbered in order, an input port A and an output port
// F<1>. Each port is a FLAG and IOPIN pair at the start of a 16-unit wire.
const std::string kSchematic = kSheet +
                               "WIRE 240 160 256 160\r\n"
                               "FLAG 240 160 A\r\n"
                               "IOPIN 240 160 In\r\n"
                               "SYMBOL and2 320 208 R90\r\n"
                               "SYMATTR InstName I1\r\n"
                               "SYMBOL or2 400 400 R0\r\n"
                               "SYMATTR InstName I2\r\n"
                               "WIRE 256 160 320 160\r\n"
                               "WIRE 320 160 320 208\r\n"
                               "WIRE 320 160 400 160\r\n"
                               "WIRE 560 400 544 400\r\n"
                               "FLAG 560 400 F<1>\r\n"
                               "IOPIN 560 400 Out\r\n";

// A two-input block: its rectangle spans x 32 to 256 and y 0 to 128. Left pins B and A sit at y 80
// and 48, with 32-unit stubs to the rectangle's edge. The right pin F at x 288 carries the OUT
// polarity.
const std::string kSymbol = "Version 4\r\n"
                            "SymbolType BLOCK\r\n"
                            "RECTANGLE Wide 32 0 256 128\r\n"
                            "WINDOW 0 144 112 Center 2\r\n"
                            "WINDOW 1 144 16 Center 2\r\n"
                            "PIN 0 80  LEFT 36\r\n"
                            "PINATTR PinName B\r\n"
                            "LINE Normal 0 80 32 80\r\n"
                            "PIN 0 48  LEFT 36\r\n"
                            "PINATTR PinName A\r\n"
                            "LINE Normal 0 48 32 48\r\n"
                            "PIN 288 80  RIGHT 36\r\n"
                            "PINATTR PinName F\r\n"
                            "PINATTR Polarity OUT\r\n"
                            "LINE Normal 288 80 256 80\r\n";

TEST(SchematicText, AcceptsTheConvertersForms) {
    const import::SchematicCheck check = import::checkSchematic(kSchematic);
    // The streamed message is evaluated only when the assertion fails, so fault is dereferenced
    // only when it holds a value.
    ASSERT_FALSE(check.fault) << check.fault->what;
    ASSERT_EQ(check.sheet.symbols.size(), 2u);
    EXPECT_EQ(check.sheet.symbols[1].symbol, "or2");
    // The instance line "I2" gives the number 2.
    EXPECT_EQ(check.sheet.symbols[1].instance, 2);
    ASSERT_EQ(check.sheet.ports.size(), 2u);
    EXPECT_EQ(check.sheet.ports[1].name, "F<1>");
    EXPECT_TRUE(check.sheet.ports[1].output);
    // Five WIRE lines, with the ports' 16-unit wires counted among them.
    EXPECT_EQ(check.sheet.wires.size(), 5u);
}

// Each text holds one fault, and checkSchematic must report the first faulty line, counted from 1,
// with its fixed message. 2147483648, one more than the largest int, is refused like a malformed
// number. x 14080 lies on the sheet but 14096 does not. 40 is no multiple of 16. A SYMBOL line at
// the very end puts the fault one past the last line.
TEST(SchematicText, ReportsTheFirstFaultyLine) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        std::string what;
    };
    const Case cases[] = {
        {"empty file", "", 1, "the first line must be \"Version 4\""},
        {"wrong version", "Version 3\r\nSHEET 1 14080 10880\r\n", 1,
         "the first line must be \"Version 4\""},
        {"no sheet line", "Version 4\r\n", 2, "the second line must be \"SHEET 1 14080 10880\""},
        {"double blank", kSheet + "WIRE 0 0  16 0\r\n", 3,
         "words must be separated by single blanks"},
        {"trailing blank", kSheet + "WIRE 0 0 16 0 \r\n", 3,
         "words must be separated by single blanks"},
        {"empty line", kSheet + "\r\nWIRE 0 0 16 0\r\n", 3,
         "words must be separated by single blanks"},
        {"tab", kSheet + "WIRE\t0 0 16 0\r\n", 3, "words must be separated by single blanks"},
        {"zero-length wire", kSheet + "WIRE 16 32 16 32\r\n", 3, "wire of length zero"},
        {"leading zero", kSheet + "WIRE 016 0 32 0\r\n", 3, "a wire's ends are not whole numbers"},
        {"minus zero", kSheet + "WIRE -0 0 32 0\r\n", 3, "a wire's ends are not whole numbers"},
        {"plus sign", kSheet + "WIRE +16 0 32 0\r\n", 3, "a wire's ends are not whole numbers"},
        {"too large", kSheet + "WIRE 2147483648 0 32 0\r\n", 3,
         "a wire's ends are not whole numbers"},
        {"short wire", kSheet + "WIRE 16 0 32\r\n", 3, "a wire line holds four numbers"},
        {"bad orientation", kSheet + "SYMBOL and2 0 0 R180\r\nSYMATTR InstName I1\r\n", 3,
         "the orientation must be R0, M0 or R90"},
        {"instance out of order", kSheet + "SYMBOL and2 0 0 R0\r\nSYMATTR InstName I2\r\n", 4,
         "a symbol line must be followed by \"SYMATTR InstName I1\""},
        {"instance line missing at the end", kSheet + "SYMBOL and2 0 0 R0\r\n", 4,
         "a symbol line must be followed by \"SYMATTR InstName I1\""},
        {"stray instance line", kSheet + "SYMATTR InstName I1\r\n", 3,
         "an instance-name line must follow its symbol line"},
        {"flag without its wire", kSheet + "FLAG 0 0 A\r\nIOPIN 0 0 In\r\n", 3,
         "a flag must follow the 16-unit wire that starts at its point"},
        {"flag away from its wire", kSheet + "WIRE 0 0 16 0\r\nFLAG 16 0 A\r\nIOPIN 16 0 In\r\n", 4,
         "a flag must follow the 16-unit wire that starts at its point"},
        {"port at another point", kSheet + "WIRE 0 0 16 0\r\nFLAG 0 0 A\r\nIOPIN 0 16 In\r\n", 5,
         "a flag must be followed by \"IOPIN 0 0 In\" or \"IOPIN 0 0 Out\""},
        {"port with a bad direction", kSheet + "WIRE 0 0 16 0\r\nFLAG 0 0 A\r\nIOPIN 0 0 Inout\r\n",
         5, "a flag must be followed by \"IOPIN 0 0 In\" or \"IOPIN 0 0 Out\""},
        {"stray port line", kSheet + "IOPIN 0 0 In\r\n", 3,
         "a port line must follow its flag line"},
        {"unknown line", kSheet + "TEXT 0 0 hello\r\n", 3, "unknown line"},
        {"wire off the sheet", kSheet + "WIRE 14080 0 14096 0\r\n", 3,
         "the point 14096 0 lies off the sheet of 14080 x 10880"},
        {"negative point", kSheet + "WIRE -16 0 16 0\r\n", 3,
         "the point -16 0 lies off the sheet of 14080 x 10880"},
        {"point off the grid", kSheet + "WIRE 16 0 16 40\r\n", 3,
         "the point 16 40 is off the grid of 16"},
        {"diagonal wire", kSheet + "WIRE 0 0 16 16\r\n", 3,
         "a wire must be horizontal or vertical"},
        {"symbol off the sheet", kSheet + "SYMBOL and2 0 10896 R0\r\nSYMATTR InstName I1\r\n", 3,
         "the point 0 10896 lies off the sheet of 14080 x 10880"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const import::SchematicCheck check = import::checkSchematic(c.text);
        ASSERT_TRUE(check.fault);
        EXPECT_EQ(check.fault->lineNumber, c.line);
        EXPECT_EQ(check.fault->what, c.what);
    }
}

// A junction is where three wire ends meet or where an end lies inside another wire; two ends
// meeting at a corner are not one.
TEST(SchematicText, JunctionsWhereThreeWiresMeetOrAnEndLiesOnAWire) {
    const std::vector<import::SheetWire> wires = {
        {{0, 0}, {64, 0}},    // a wire passing through (32, 0)
        {{32, 0}, {32, 64}},  // ends on it: a junction
        {{64, 0}, {64, 32}},  // a corner at (64, 0): no junction
        {{0, 100}, {32, 100}}, {{32, 100}, {64, 100}}, {{32, 100}, {32, 132}},
    };
    // (32, 0) comes from an end inside the first wire and (32, 100) from three ends meeting; the
    // corner at (64, 0) is absent.
    const std::vector<import::SheetPoint> expected = {{32, 0}, {32, 100}};
    EXPECT_EQ(import::junctions(wires), expected);
}

// The LIBRARY line, a comment line starting with a double quote, the limit 4, two component lines,
// and a closing line that is never read as a component. Its and2 pins come out named 1, 2 and Y.
const std::string kLibrary = "LIBRARY SMALL\r\n"
                             "\" a comment, then the limit\r\n"
                             "4\r\n"
                             "AND2 and2 0 1  0 2  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0\r\n"
                             "INV inv 0 1  * *  * *  * *  * *  * *  4 1  * *  4 2  0 0  0 0\r\n"
                             "\" the last line is never a component\r\n";

/// A and B into an AND gate turned by 90 degrees, its output to the port F<1>.
const std::string kWiredSheet = kSheet +
                                "WIRE 240 160 256 160\r\nFLAG 240 160 A\r\nIOPIN 240 160 In\r\n"
                                "WIRE 240 208 256 208\r\nFLAG 240 208 B\r\nIOPIN 240 208 In\r\n"
                                "SYMBOL and2 320 288 R90\r\nSYMATTR InstName I1\r\n"
                                "WIRE 464 400 448 400\r\nFLAG 464 400 F<1>\r\nIOPIN 464 400 Out\r\n"
                                "WIRE 256 160 352 160\r\nWIRE 352 160 352 288\r\n"
                                "WIRE 256 208 336 208\r\nWIRE 336 208 336 288\r\n"
                                "WIRE 336 352 336 400\r\nWIRE 336 400 448 400\r\n"
                                "WIRE 304 160 304 128\r\n";

import::SymbolLibrary library(const std::string& text, const std::string& file) {
    // A refused library text becomes an exception, so the test fails there instead of drawing with
    // no library.
    const auto read = import::readSymbolLibrary(text, file);
    if (!read) {
        throw std::runtime_error(file + " is no library");
    }
    return *read;
}

std::string drawing(const std::string& sheetText, const std::vector<import::SymbolLibrary>& libs,
                    import::SheetSymbols* resolved = nullptr) {
    // A refused sheet gives "fault: " and its message in place of SVG, so callers searching for
    // SVG parts show that message when they fail.
    const import::SchematicCheck check = import::checkSchematic(sheetText);
    if (check.fault) {
        return "fault: " + check.fault->what;
    }
    const import::SheetSymbols symbols = import::resolveSymbols(check.sheet, libs);
    // resolved is optional; only callers that check the chosen library or shapes pass it.
    if (resolved) {
        *resolved = symbols;
    }
    // "a&b" becomes the drawing's title and must come out escaped as a&amp;b.
    std::ostringstream svg;
    import::writeSchematicSvg(svg, check.sheet, symbols, "a&b");
    return svg.str();
}

/// Draws `sheet` with the libraries `wrong` and `right`, in this order and the other way round;
/// each drawing must show its one symbol with a library's shape, not as a plain box, and `check`
/// looks at the symbols.
void drawInEitherOrder(const std::string& sheet, const import::SymbolLibrary& wrong,
                       const import::SymbolLibrary& right,
                       const std::function<void(const import::SheetSymbols&)>& check) {
    // Both orders run, so the choice of library cannot come from which one is listed first.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        // The symbols point into these libraries, so they stay while `check` runs.
        const std::vector<import::SymbolLibrary> libs =
            reversed ? std::vector<import::SymbolLibrary>{right, wrong}
                     : std::vector<import::SymbolLibrary>{wrong, right};
        import::SheetSymbols symbols;
        drawing(sheet, libs, &symbols);
        // The sheet holds one symbol, and a null shape would mean it was drawn as a plain box.
        ASSERT_EQ(symbols.shapes.size(), 1u);
        ASSERT_NE(symbols.shapes[0], nullptr);
        check(symbols);
    }
}

// Reads pin names from the column a pin sits in and its mark. DFF's third column "0 4" gives CLK,
// while JKFF's "0l4" gives nCLK. and2 is not in this library, so its lookup gives null.
TEST(GateSymbols, ReadsPinsAndNamesThemByRole) {
    const std::string flipFlops =
        "LIBRARY F\r\n4\r\n"
        "DFF dff 0 6  0 5  0 4  0 3  0H2  0L1  4 6  4 1  4 7  1 2  -3 4\r\n"
        "JKFF jkff 0 6  0 5  0l4  * *  * *  * *  4 6  4 1  4 7  0 0  0 0\r\n"
        "DUMMY DUMMY 0 0  * *  * *  * *  * *  * *  0 0  * *  2 2  0 0  0 0\r\n"
        "SRFF srff 0 6  0 5  0 4  * *  * *  * *  4 6  4 1  4 7  0 0  0 0\r\n"
        "\r\n";
    // Of the four component lines, dff, jkff and srff are found below, so the DUMMY line is the
    // one without a shape.
    const import::SymbolLibrary lib = library(flipFlops, "F.LIB");
    ASSERT_EQ(lib.shapes.size(), 3u);
    struct Case {
        const char* symbol;
        std::vector<std::string> pins;
    };
    const Case cases[] = {
        {"dff", {"D", "SI", "CLK", "nRST", "PRST", "nTSTM", "Q", "Q'"}},
        {"jkff", {"J", "K", "nCLK", "Q", "Q'"}},
        {"srff", {"S", "R", "CLK", "Q", "Q'"}},
        {"and2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const import::SymbolShape* shape = lib.find(c.symbol);
        if (c.pins.empty()) {
            EXPECT_EQ(shape, nullptr);
            continue;
        }
        ASSERT_NE(shape, nullptr);
        std::vector<std::string> names;
        for (const import::SymbolPin& pin : shape->pins) {
            names.push_back(pin.name);
        }
        EXPECT_EQ(names, c.pins);
    }
    const import::SymbolShape& dff = *lib.find("dff");
    EXPECT_EQ(dff.pins[0].offset, (import::SheetPoint{0, 96}));
    EXPECT_EQ(dff.pins[6].offset, (import::SheetPoint{64, 96}));
    EXPECT_EQ(dff.width, 64);
    EXPECT_EQ(dff.height, 112);
    EXPECT_EQ(dff.offset, (import::SheetPoint{16, 32}));
    EXPECT_EQ(dff.turnedOffset, (import::SheetPoint{-48, 64}));

    // The same reader names and2's pins 1, 2 and Y, which the drawing test later finds as data-pin
    // values.
    const import::SymbolLibrary small = library(kLibrary, "S.LIB");
    const import::SymbolShape& gate = *small.find("and2");
    std::vector<std::string> names;
    for (const import::SymbolPin& pin : gate.pins) {
        names.push_back(pin.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "Y"}));
}

// Each text breaks one rule: no LIBRARY line, the limit 7 instead of 4, an OPTIONS line before the
// limit, a pin column that is not a number, and a component line with too few columns.
TEST(GateSymbols, RefusesWhatTheConverterRefuses) {
    const char* const texts[] = {
        "NO_LIBRARY\r\n4\r\n\r\n",
        "LIBRARY X\r\n7\r\n\r\n",
        "LIBRARY X\r\nOPTIONS\r\n\" a comment before the limit\r\n4\r\n\r\n",
        "LIBRARY X\r\n4\r\nAND2 and2 0 1  0 x  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0\r\n\r\n",
        "LIBRARY X\r\n4\r\nAND2 and2 0 1  0 2\r\n\r\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(import::readSymbolLibrary(text, "X.LIB"));
    }
    // The last line is never read as a component.
    const auto last = import::readSymbolLibrary(
        "LIBRARY X\r\n4\r\nINV inv 0 1  * *  * *  * *  * *  * *  4 1  * *  4 2  0 0  0 0\r\n",
        "X.LIB");
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->shapes.empty());
}

TEST(GateSymbols, TakesTheLibraryWhosePinsMeetTheWires) {
    // The same symbol name with its inputs two steps apart: its second pin meets no wire.
    std::string apart = kLibrary;
    // The first "0 2  * *" is AND2's second input column; replacing its first three characters
    // turns 0 2 into 0 3.
    apart.replace(apart.find("0 2  * *"), 3, "0 3");
    const import::SymbolLibrary wrong = library(apart, "A.LIB");
    const import::SymbolLibrary right = library(kLibrary, "B.LIB");
    drawInEitherOrder(kWiredSheet, wrong, right, [](const import::SheetSymbols& symbols) {
        EXPECT_EQ(symbols.library, "B.LIB");
        EXPECT_EQ(symbols.shapes[0]->pins[1].offset, (import::SheetPoint{0, 32}));
        EXPECT_TRUE(symbols.notes.empty());
    });
    // With only the wrong one, a plain box and a note, never pins moved to the wires.
    import::SheetSymbols symbols;
    // With only A.LIB the shape stays null, a note names the instance, and the SVG draws a plain
    // body rectangle at the symbol's point with no pin circles.
    const std::string svg = drawing(kWiredSheet, {wrong}, &symbols);
    EXPECT_EQ(symbols.shapes[0], nullptr);
    EXPECT_EQ(symbols.notes, (std::vector<std::string>{
                                 "I1 (and2): the pins of no gate library meet its wires, so it "
                                 "is drawn as a plain box"}));
    EXPECT_NE(svg.find("<rect class=\"body plain\" x=\"320\" y=\"288\" width=\"48\" "
                       "height=\"64\" rx=\"5\"/>"),
              std::string::npos);
    EXPECT_EQ(svg.find("class=\"pin\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"note\""), std::string::npos);
    // A symbol no library names is not drawn at all.
    drawing(kWiredSheet, {library("LIBRARY X\r\n4\r\n\r\n", "X.LIB")}, &symbols);
    // A library lacking and2 sets unknown to 0, the position of the sheet's only symbol; symbols
    // is reused, and drawing overwrites it.
    EXPECT_EQ(symbols.unknown, std::optional<std::size_t>(0));
}

TEST(GateSymbols, TakesTheLibraryWithoutPinsTheSheetNeverWired) {
    // A flip-flop wired at D, clock and Q. A library whose flip-flop has these pins at the same
    // places and a scan input and test-mode pin besides meets the wires just as well, but drawn
    // with it the flip-flop would show two inputs left open that the sheet does not have.
    const std::string sheet = kSheet +
                              "WIRE 336 304 352 304\r\nFLAG 336 304 D\r\nIOPIN 336 304 In\r\n"
                              "WIRE 336 336 352 336\r\nFLAG 336 336 C\r\nIOPIN 336 336 In\r\n"
                              "SYMBOL dff 400 400 R0\r\nSYMATTR InstName I1\r\n"
                              "WIRE 528 304 512 304\r\nFLAG 528 304 Q\r\nIOPIN 528 304 Out\r\n"
                              "WIRE 352 304 400 304\r\nWIRE 352 336 400 336\r\n"
                              "WIRE 464 304 512 304\r\n";
    const auto flipFlop = [](const std::string& name, const std::string& pins) {
        return library("LIBRARY " + name + "\r\n4\r\nDFF dff " + pins +
                           "  4 6  4 1  4 7  0 0  0 0\r\n\r\n",
                       name + ".LIB");
    };
    // A's DFF also has the second column and a marked sixth one, "0H1"; B's has only the first and
    // third inputs, which gives the pins D, CLK, Q and Q'.
    const import::SymbolLibrary scan = flipFlop("A", "0 6  0 5  0 4  * *  * *  0H1");
    const import::SymbolLibrary plain = flipFlop("B", "0 6  * *  0 4  * *  * *  * *");
    drawInEitherOrder(sheet, scan, plain, [](const import::SheetSymbols& symbols) {
        EXPECT_EQ(symbols.library, "B.LIB");
        std::vector<std::string> names;
        for (const import::SymbolPin& pin : symbols.shapes[0]->pins) {
            names.push_back(pin.name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"D", "CLK", "Q", "Q'"}));
    });
}

// The AND gate at 320,288 turned R90 puts pin 1 at x 336 and pin 2 at x 352 on its top edge, where
// the wires arrive, and Y at y 352. The wire from 304,160 up to 304,128 starts inside the wire
// from 256 to 352, giving a junction at 304,160 and a loose end at 304,128. Port A at 240,160 is
// labelled at 232 and 163.6, anchored at its end; F<1> at 464,400 is labelled at 472.
TEST(SchematicDrawing, MarksEveryPartForAReader) {
    const std::string svg = drawing(kWiredSheet, {library(kLibrary, "S.LIB")});
    const char* const parts[] = {
        "<title>a&amp;b</title>",
        "data-library=\"S.LIB\"",
        "<g class=\"symbol\" data-inst=\"I1\" data-type=\"and2\" data-orientation=\"R90\">",
        "<rect class=\"body\" x=\"320\" y=\"288\" width=\"48\" height=\"64\" rx=\"5\"/>",
        "<circle class=\"pin\" data-pin=\"1\" cx=\"336\" cy=\"288\" r=\"3\"/>",
        "<circle class=\"pin\" data-pin=\"2\" cx=\"352\" cy=\"288\" r=\"3\"/>",
        "<circle class=\"pin\" data-pin=\"Y\" cx=\"336\" cy=\"352\" r=\"3\"/>",
        ">and2</text>",
        ">I1</text>",
        "<line class=\"wire\" x1=\"256\" y1=\"160\" x2=\"352\" y2=\"160\"/>",
        "<circle class=\"junction\" cx=\"304\" cy=\"160\" r=\"5\"/>",
        // The branch up from the junction ends on nothing.
        "<circle class=\"loose\" cx=\"304\" cy=\"128\" r=\"7\"/>",
        "1 wire ends meet no pin, port or wire; they are circled in red</text>",
        "<text class=\"label\" x=\"232\" y=\"163.6\" font-size=\"12\" text-anchor=\"end\">A</text>",
        "<text class=\"label\" x=\"472\" y=\"403.6\" font-size=\"12\">F&lt;1&gt;</text>",
    };
    for (const char* part : parts) {
        EXPECT_NE(svg.find(part), std::string::npos) << part << "\n" << svg;
    }
    // The raw text F<1> must never appear; the label writes it as F&lt;1&gt;.
    EXPECT_EQ(svg.find("F<1>"), std::string::npos);
    // "</svg>\n" is 7 characters, so nothing may follow the closing tag and its newline.
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

// The width 224 is 256 minus 32, the rectangle's span; left pins are listed in file order, B then
// A.
TEST(SymbolText, AcceptsTheTwoInputExample) {
    const import::SymbolCheck check = import::checkSymbol(kSymbol);
    ASSERT_FALSE(check.fault) << check.fault->what;
    EXPECT_EQ(check.symbol.width, 224);
    EXPECT_EQ(check.symbol.height, 128);
    EXPECT_EQ(check.symbol.leftPins, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(check.symbol.rightPins, (std::vector<std::string>{"F"}));
}

// replaced changes only the first place where from appears.
TEST(SymbolText, ReportsTheFirstFaultyLine) {
    const auto replaced = [](const std::string& from, const std::string& to) {
        std::string text = kSymbol;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        int line;
        std::string what;
    };
    const Case cases[] = {
        {"no symbol type", "Version 4\r\n", 2, "the second line must be \"SymbolType BLOCK\""},
        {"narrow rectangle", replaced("32 0 256 128", "32 0 240 128"), 3,
         "the rectangle's width must be a multiple of 16, at least 224"},
        {"odd height", replaced("32 0 256 128", "32 0 256 120"), 3,
         "the rectangle's height must be 64 plus a multiple of 32"},
        {"height for more pins than there are", replaced("32 0 256 128", "32 0 256 160"), 4,
         "expected \"WINDOW 0 144 144 Center 2\""},
        {"window off the middle", replaced("WINDOW 1 144", "WINDOW 1 140"), 5,
         "expected \"WINDOW 1 144 16 Center 2\""},
        {"one blank before LEFT", replaced("PIN 0 80  LEFT", "PIN 0 80 LEFT"), 6,
         "expected a pin line \"PIN x y  LEFT 36\" or \"PIN x y  RIGHT 36\""},
        {"pin out of place", replaced("PIN 0 48  LEFT", "PIN 0 16  LEFT"), 9,
         "this pin belongs at x 0, y 48"},
        {"right pin off the edge", replaced("PIN 288 80", "PIN 272 80"), 12,
         "this pin belongs at x 288, y 80"},
        {"pin name used twice", replaced("PinName A", "PinName B"), 10,
         "pin name B is used twice"},
        {"stub line", replaced("LINE Normal 0 48 32 48", "LINE Normal 0 48 16 48"), 11,
         "expected \"LINE Normal 0 48 32 48\""},
        {"output without polarity", replaced("PINATTR Polarity OUT\r\n", ""), 14,
         "expected \"PINATTR Polarity OUT\""},
        {"right pin before left pins",
         std::string(kSymbol) + "PIN 0 16  LEFT 36\r\nPINATTR PinName C\r\n"
                                "LINE Normal 0 16 32 16\r\n",
         16, "left pins must come before the right pins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const import::SymbolCheck check = import::checkSymbol(c.text);
        ASSERT_TRUE(check.fault);
        EXPECT_EQ(check.fault->lineNumber, c.line);
        EXPECT_EQ(check.fault->what, c.what);
    }
}

// With no pin lines the longer side holds no pin, so only 64 would fit. 96 is refused even though
// its WINDOW 0 line matches 96 minus 16.
TEST(SymbolText, HeightMustFitTheLongerSide) {
    const std::string text = "Version 4\r\nSymbolType BLOCK\r\nRECTANGLE Wide 32 0 256 96\r\n"
                             "WINDOW 0 144 80 Center 2\r\nWINDOW 1 144 16 Center 2\r\n";
    const import::SymbolCheck check = import::checkSymbol(text);
    ASSERT_TRUE(check.fault);
    EXPECT_EQ(check.fault->what,
              "the rectangle's height must be 32 times the longer pin side plus 64");
}

// The result and error names swap the source's extension for .sch or .sym and .err, and the symbol
// drawing takes "_sym.svg". An upper-case .ASC is replaced too, and in "/d.e/x" the directory's
// dot is not taken for an extension.
TEST(ImportNames, FromTheSourcePath) {
    struct Case {
        const char* source;
        import::ImportKind kind;
        const char* result;
        const char* drawing;
        const char* errors;
    };
    const Case cases[] = {
        {"/d/x.asc", import::ImportKind::Schematic, "/d/x.sch", "/d/x.svg", "/d/x.err"},
        {"X.ASC", import::ImportKind::Schematic, "X.sch", "X.svg", "X.err"},
        {"/d/x.asy", import::ImportKind::Symbol, "/d/x.sym", "/d/x_sym.svg", "/d/x.err"},
        {"/d.e/x", import::ImportKind::Symbol, "/d.e/x.sym", "/d.e/x_sym.svg", "/d.e/x.err"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const import::ImportNames names = import::importNames(c.source, c.kind);
        EXPECT_EQ(names.result, c.result);
        EXPECT_EQ(names.drawing, c.drawing);
        EXPECT_EQ(names.errors, c.errors);
    }
}

} // namespace
