// The line checks and drawings of the two import programs.
#include "import/ImportProgram.h"
#include "import/ImportText.h"
#include "import/SchematicText.h"
#include "import/SymbolText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

const std::string kSheet = "Version 4\r\nSHEET 1 14080 10880\r\n";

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
    ASSERT_FALSE(check.fault) << check.fault->what;
    ASSERT_EQ(check.sheet.symbols.size(), 2u);
    EXPECT_EQ(check.sheet.symbols[1].symbol, "or2");
    EXPECT_EQ(check.sheet.symbols[1].instance, 2);
    ASSERT_EQ(check.sheet.ports.size(), 2u);
    EXPECT_EQ(check.sheet.ports[1].name, "F<1>");
    EXPECT_TRUE(check.sheet.ports[1].output);
    EXPECT_EQ(check.sheet.wires.size(), 5u);
}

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
        {"flag away from its wire", kSheet + "WIRE 0 0 16 0\r\nFLAG 16 0 A\r\nIOPIN 16 0 In\r\n",
         4, "a flag must follow the 16-unit wire that starts at its point"},
        {"port at another point", kSheet + "WIRE 0 0 16 0\r\nFLAG 0 0 A\r\nIOPIN 0 16 In\r\n", 5,
         "a flag must be followed by \"IOPIN 0 0 In\" or \"IOPIN 0 0 Out\""},
        {"port with a bad direction",
         kSheet + "WIRE 0 0 16 0\r\nFLAG 0 0 A\r\nIOPIN 0 0 Inout\r\n", 5,
         "a flag must be followed by \"IOPIN 0 0 In\" or \"IOPIN 0 0 Out\""},
        {"stray port line", kSheet + "IOPIN 0 0 In\r\n", 3, "a port line must follow its flag line"},
        {"unknown line", kSheet + "TEXT 0 0 hello\r\n", 3, "unknown line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const import::SchematicCheck check = import::checkSchematic(c.text);
        ASSERT_TRUE(check.fault);
        EXPECT_EQ(check.fault->lineNumber, c.line);
        EXPECT_EQ(check.fault->what, c.what);
    }
}

TEST(SchematicText, JunctionsWhereThreeWiresMeetOrAnEndLiesOnAWire) {
    const std::vector<import::SheetWire> wires = {
        {{0, 0}, {64, 0}},    // a wire passing through (32, 0)
        {{32, 0}, {32, 64}},  // ends on it: a junction
        {{64, 0}, {64, 32}},  // a corner at (64, 0): no junction
        {{0, 100}, {32, 100}}, {{32, 100}, {64, 100}}, {{32, 100}, {32, 132}},
    };
    const std::vector<import::SheetPoint> expected = {{32, 0}, {32, 100}};
    EXPECT_EQ(import::junctions(wires), expected);
}

TEST(SchematicText, DrawingShowsEverythingWithTextEscaped) {
    const import::SchematicCheck check = import::checkSchematic(kSchematic);
    ASSERT_FALSE(check.fault);
    std::ostringstream svg;
    import::writeSchematicSvg(svg, check.sheet, "a&b");
    const std::string text = svg.str();
    EXPECT_NE(text.find("<title>a&amp;b</title>"), std::string::npos);
    EXPECT_NE(text.find(">F&lt;1&gt;</text>"), std::string::npos);
    EXPECT_EQ(text.find("F<1>"), std::string::npos);
    EXPECT_NE(text.find(">and2</text>"), std::string::npos);
    EXPECT_NE(text.find(">I2 R0</text>"), std::string::npos);
    EXPECT_NE(text.find("<circle cx=\"320\" cy=\"160\""), std::string::npos);
    EXPECT_NE(text.find("<line x1=\"320\" y1=\"160\" x2=\"400\" y2=\"160\""), std::string::npos);
    EXPECT_EQ(text.rfind("</svg>\n"), text.size() - 7);
}

TEST(SymbolText, AcceptsTheTwoInputExample) {
    const import::SymbolCheck check = import::checkSymbol(kSymbol);
    ASSERT_FALSE(check.fault) << check.fault->what;
    EXPECT_EQ(check.symbol.width, 224);
    EXPECT_EQ(check.symbol.height, 128);
    EXPECT_EQ(check.symbol.leftPins, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(check.symbol.rightPins, (std::vector<std::string>{"F"}));
}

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

TEST(SymbolText, HeightMustFitTheLongerSide) {
    const std::string text = "Version 4\r\nSymbolType BLOCK\r\nRECTANGLE Wide 32 0 256 96\r\n"
                             "WINDOW 0 144 80 Center 2\r\nWINDOW 1 144 16 Center 2\r\n";
    const import::SymbolCheck check = import::checkSymbol(text);
    ASSERT_TRUE(check.fault);
    EXPECT_EQ(check.fault->what,
              "the rectangle's height must be 32 times the longer pin side plus 64");
}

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
