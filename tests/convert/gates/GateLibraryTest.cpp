/*
 * Tests how gate libraries are read. ParseLimitWord turns a limit word into gate input and output
 * limits. ReadNetlistLibraryHeader reads only the header for netlist output and falls back to a
 * limit of 8 on any problem. The schematic path instead aborts with ConvertError:
 * readSchematicLibrary drives ReadLibraryHeader, then ReadLibraryComponents, whose component lines
 * are parsed and checked for drawable geometry. Each case writes g.lib into a fresh TempDir,
 * captures console output through OutputRedirect and compares it line for line. Component
 * coordinates come back multiplied by 16, with {2048, 2048} for a '*' field.
 */
#include "convert/gates/GateLibrary.h"

#include "host/IORedirect.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gates;
using Lines = std::vector<std::string>;

// With INV, the number after '/' becomes GateInputLimit and the first number stays
// OutputGateLimit, so 4/3 gives 3 and 4, and 4/7 is refused. Without INV, that number leaves the
// limits alone when a number precedes it: 4/7 gives 4 and 4. Still, 4/33 is refused either way,
// and /4 takes 4 for both. Single numbers 2 to 6 pass, while 1, 7 and 44 do not. A third part, as
// in 3/2/9, is ignored.
TEST(ParseLimitWord, LegalAndIllegalWords) {
    struct Case {
        const char* word;
        bool inv;
        bool legal;
        int gateInputLimit, outputGateLimit;
    };
    // Limits in illegal rows are never compared, because of the check inside the loop, so their
    // values mean nothing.
    const Case cases[] = {
        {"4", false, true, 4, 4},    {"4", true, true, 4, 4},     {"4/3", false, true, 4, 4},
        {"4/3", true, true, 3, 4},   {"4/7", false, true, 4, 4},  {"4/7", true, false, 7, 4},
        {"/4", false, true, 4, 4},   {"/4", true, true, 4, 4},    {"4/", true, true, 4, 4},
        {"2", false, true, 2, 2},    {"6", false, true, 6, 6},    {"4/33", false, false, 4, 4},
        {"4/33", true, false, 3, 4}, {"44", false, false, 4, 4},  {"7", false, false, 7, 7},
        {"1", false, false, 1, 1},   {"X", false, false, 40, 40}, {"/", false, false, -1, -1},
        {"3/2/9", true, true, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.inv ? " INV" : ""));
        const LimitWord limits = ParseLimitWord(c.word, c.inv);
        EXPECT_EQ(limits.Legal, c.legal);
        if (c.legal) {
            EXPECT_EQ(limits.GateInputLimit, c.gateInputLimit);
            EXPECT_EQ(limits.OutputGateLimit, c.outputGateLimit);
        }
    }
}

// The test prints kCreating itself before each netlist read. A legal library continues that same
// line with ', USING LIBRARY <name>'. A fallback starts a new line ending in kSetTo8, whose
// leading space follows the comma.
const std::string kCreating = "CREATING QUELLBOR NETLIST FILE t.net";
const std::string kSetTo8 = " MAXIMUM NUMBER OF GATE INPUTS SET TO 8";
const std::string kLimitedTo = "MAXIMUM NUMBER OF GATE INPUTS WILL BE LIMITED TO ";

// One row shape serves both header readers. console holds every expected line, and text is the
// returned header text for the netlist reader or LibraryName for the schematic one. A
// gateInputLimit of 0 marks a schematic row that must be refused.
struct HeaderCase {
    const char* name;
    const char* library; // nullptr: no file
    bool inv;
    Lines console;
    int gateInputLimit, outputGateLimit;
    const char* text;
};

// Every fallback sets both limits to 8 and returns NO LIBRARY. The fallbacks are: no file,
// NO_LIBRARY in any letter case, a bad or absent limit word, another first word, or an empty file.
// A legal header returns 'LIBRARY ' plus the upper-cased name, dropping a quoted comment after it.
// Quote lines, blank lines and OPTIONS lines may come in any order before the limit. Only the
// first word of the limit line counts, as '3 rest' shows.
TEST(ReadNetlistLibraryHeader, LimitsMessagesAndHeaderText) {
    const Lines illegal{kCreating, "ILLEGAL GATE LIBRARY," + kSetTo8};
    const HeaderCase cases[] = {
        {"no file",
         nullptr,
         false,
         {kCreating, "GATE LIBRARY NOT FOUND," + kSetTo8},
         8,
         8,
         "NO LIBRARY"},
        {"NO_LIBRARY",
         "no_library\n4\n",
         false,
         {kCreating, "USING NO GATE LIBRARY," + kSetTo8},
         8,
         8,
         "NO LIBRARY"},
        {"limit 4",
         "LIBRARY GENERIC\n4\n",
         false,
         {kCreating + ", USING LIBRARY GENERIC", kLimitedTo + "4"},
         4,
         4,
         "LIBRARY GENERIC"},
        {"name upper-cased, limit on the last line",
         "library generic \"old\n5",
         false,
         {kCreating + ", USING LIBRARY GENERIC", kLimitedTo + "5"},
         5,
         5,
         "LIBRARY GENERIC"},
        {"4/3",
         "LIBRARY G\n4/3\n",
         false,
         {kCreating + ", USING LIBRARY G", kLimitedTo + "4"},
         4,
         4,
         "LIBRARY G"},
        {"4/3 INV",
         "LIBRARY G\n4/3\n",
         true,
         {kCreating + ", USING LIBRARY G", kLimitedTo + "3"},
         3,
         4,
         "LIBRARY G"},
        {"4/7",
         "LIBRARY G\n4/7\n",
         false,
         {kCreating + ", USING LIBRARY G", kLimitedTo + "4"},
         4,
         4,
         "LIBRARY G"},
        {"4/7 INV", "LIBRARY G\n4/7\n", true, illegal, 8, 8, "NO LIBRARY"},
        {"44", "LIBRARY G\n44\n", false, illegal, 8, 8, "NO LIBRARY"},
        {"7", "LIBRARY G\n7\n", false, illegal, 8, 8, "NO LIBRARY"},
        {"1", "LIBRARY G\n1\n", false, illegal, 8, 8, "NO LIBRARY"},
        {"X", "LIBRARY G\nX\n", false, illegal, 8, 8, "NO LIBRARY"},
        {"lone slash", "LIBRARY G\n/\n", false, illegal, 8, 8, "NO LIBRARY"},
        {"only the LIBRARY line", "LIBRARY G\n", false, illegal, 8, 8, "NO LIBRARY"},
        {"only comments and OPTIONS", "LIBRARY G\n\" c\nOPTIONS A\n\n", false, illegal, 8, 8,
         "NO LIBRARY"},
        {"comments and OPTIONS lines in any order",
         "LIBRARY G\n\" c\noptions a b\n\" between\nOPTIONS\n\n3 rest\n",
         false,
         {kCreating + ", USING LIBRARY G", kLimitedTo + "3"},
         3,
         3,
         "LIBRARY G"},
        {"limit word beginning with #", "LIBRARY G\n#4\n", false, illegal, 8, 8, "NO LIBRARY"},
        {"other first word", "LIB G\n4\n", false, illegal, 8, 8, "NO LIBRARY"},
        {"empty file", "", false, illegal, 8, 8, "NO LIBRARY"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        if (c.library) {
            testsupport::writeFile("g.lib", testsupport::crlf(c.library));
        }
        host::VectorLines console;
        GateLimits limits;
        limits.GateInputLimit = 3; // an earlier run's limits never survive a fallback
        limits.OutputGateLimit = 5;
        std::string text;
        {
            // The redirect covers only this block, so kCreating and all the reader prints are
            // captured before console.lines is compared.
            host::OutputRedirect redirect(console);
            host::consoleWrite(kCreating);
            host::TextFile file;
            text = ReadNetlistLibraryHeader(file, "g.lib", c.inv, limits);
            // The file must be left closed in every row, whether the header was legal, refused or
            // absent.
            EXPECT_EQ(file.mode(), host::FileMode::Closed);
        }
        EXPECT_EQ(console.lines, c.console);
        EXPECT_EQ(limits.GateInputLimit, c.gateInputLimit);
        EXPECT_EQ(limits.OutputGateLimit, c.outputGateLimit);
        EXPECT_EQ(text, c.text);
    }
}

// Holds what one schematic read leaves behind: the captured console lines, the model's
// ConvertError flag, and the limits and library the readers filled.
struct SchematicRead {
    Lines console;
    bool error = false;
    GateLimits limits;
    GateLibrary library;
};

/// Writes the library (none for a null text) and reads it as the schematic converter does:
/// header, then components.
SchematicRead readSchematicLibrary(const char* text, bool inv = false) {
    if (text) {
        testsupport::writeFile("g.lib", text);
    }
    SchematicRead result;
    convert::MinimizedResult model;
    // ResultFileName appears in the 'CREATING ispTOOLS SCHEMATICS FILE t.asc,' line. InvOption is
    // how the INV choice reaches the limit word, as the 4/3 INV row shows.
    model.ResultFileName = "t.asc";
    model.InvOption = inv;
    host::VectorLines console;
    {
        host::OutputRedirect redirect(console);
        host::TextFile file;
        // The component table is cleared first. Components are read only when ReadLibraryHeader
        // returns true, so a refused header never reaches ReadLibraryComponents or the closed-file
        // check.
        ClearComponents(result.library);
        if (ReadLibraryHeader(result.library, result.limits, file, "g.lib", model)) {
            ReadLibraryComponents(result.library, file, model);
            EXPECT_EQ(file.mode(), host::FileMode::Closed);
        }
    }
    result.console = console.lines;
    result.error = model.ConvertError;
    return result;
}

// Unlike the netlist reader, a missing file, NO_LIBRARY or any illegal header sets ConvertError
// and prints one abort line instead of falling back. LibraryName holds the bare upper-cased name.
// Order is stricter: comment lines go before an OPTIONS line (of any letter case), and a comment
// after OPTIONS, a missing limit word or nothing after OPTIONS is refused. A legal header prints
// three lines: the CREATING line, the library name and the limit.
TEST(ReadLibraryHeader, SchematicRules) {
    const Lines illegal{"ILLEGAL GATE LIBRARY, SCHEMATICS GENERATION ABORTED"};
    auto legal = [](const char* name, int limit) {
        return Lines{"CREATING ispTOOLS SCHEMATICS FILE t.asc,",
                     std::string("   USING LIBRARY: ") + name, kLimitedTo + std::to_string(limit)};
    };
    const HeaderCase cases[] = {
        {"no file",
         nullptr,
         false,
         {"GATE LIBRARY NOT FOUND, SCHEMATICS GENERATION ABORTED"},
         0,
         0,
         ""},
        {"NO_LIBRARY",
         "NO_LIBRARY\n4\n\n",
         false,
         {"NO GATE LIBRARY SPECIFIED, SCHEMATICS GENERATION ABORTED"},
         0,
         0,
         ""},
        {"other first word", "LIBRARIES G\n4\n\n", false, illegal, 0, 0, ""},
        {"limit 4", "LIBRARY generics\n\" c\n\n4 rest\n\n", false, legal("GENERICS", 4), 4, 4,
         "GENERICS"},
        {"4/3 INV", "LIBRARY G\n4/3\n\n", true, legal("G", 3), 3, 4, "G"},
        {"4/3", "LIBRARY G\n4/3\n\n", false, legal("G", 4), 4, 4, "G"},
        {"4/33 INV", "LIBRARY G\n4/33\n\n", true, illegal, 0, 0, ""},
        {"4/33", "LIBRARY G\n4/33\n\n", false, illegal, 0, 0, ""},
        {"/4", "LIBRARY G\n/4\n\n", false, legal("G", 4), 4, 4, "G"},
        {"A", "LIBRARY G\nA\n\n", false, illegal, 0, 0, ""},
        {"lower-case options line", "LIBRARY G\n\" c\noptions x y\n\n5\n\n", false, legal("G", 5),
         5, 5, "G"},
        {"comment between options and limit", "LIBRARY G\nOPTIONS\n\" c\n5\n\n", false, illegal, 0,
         0, ""},
        {"no limit word", "LIBRARY G\n\" c\n\n", false, illegal, 0, 0, ""},
        {"nothing after options", "LIBRARY G\nOPTIONS\n\n", false, illegal, 0, 0, ""},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string text = c.library ? testsupport::crlf(c.library) : "";
        const SchematicRead read = readSchematicLibrary(c.library ? text.c_str() : nullptr, c.inv);
        // A row expecting gateInputLimit 0 must be refused. For those rows only the error flag and
        // the console are compared.
        const bool ok = c.gateInputLimit != 0;
        EXPECT_EQ(read.error, !ok);
        EXPECT_EQ(read.console, c.console);
        if (ok) {
            EXPECT_EQ(read.limits.GateInputLimit, c.gateInputLimit);
            EXPECT_EQ(read.limits.OutputGateLimit, c.outputGateLimit);
            EXPECT_EQ(read.library.LibraryName, c.text);
            // No component line follows any of these headers, so a legal read ends with
            // ComponentCount 0.
            EXPECT_EQ(read.library.ComponentCount, 0);
        }
    }
}

const std::string kHeader = "LIBRARY G\r\n4\r\n";
// After the name and symbol come six input pins as x y pairs, two output pins, width and height,
// the origin offset and the turned offset; '*' marks an absent pin. Here that is inputs (0,1) and
// (0,2), output (4,0), a 4 by 2 extent, and offsets (1,2) and (3,4).
const std::string kAnd2 = "AND2 and2 0 1 0 2 * * * * * * * * 4 0 * * 4 2 1 2 3 4\r\n";

// The first word is upper-cased into Name while the symbol keeps its case. Words after the last
// field are ignored, and components are numbered from 1 in file order. Only the header's three
// console lines appear, so none of these component lines draws a message.
TEST(ReadLibraryComponents, ComponentLines) {
    testsupport::TempDir dir;
    const std::string text =
        kHeader + "\" gates\r\n\r\n" + kAnd2 +
        "dff Dff 0H1 2 4 0 2 3L2 * * 1 0 5 0 5 3 5 5 0 -1 2 -3 extra words\r\n" +
        "#X sym 1 1 2 2 3 3 4 4 5 5 6 6 1 1 2 2 3 3 4 4 5 5\r\n\r\n";
    const SchematicRead read = readSchematicLibrary(text.c_str());
    EXPECT_FALSE(read.error);
    ASSERT_EQ(read.library.ComponentCount, 3);
    EXPECT_EQ(read.console.size(), 3u);

    const LibraryComponent& gate = read.library.Components[1];
    EXPECT_EQ(gate.Name, "AND2");
    EXPECT_EQ(gate.Symbol, "and2");
    EXPECT_EQ(gate.InputPinCount, 2);
    EXPECT_EQ(gate.OutputPinCount, 1);
    // Coordinates are scaled by 16, so the field '0 2' becomes {0, 32}. A '* *' pin reads as
    // {2048, 2048}.
    EXPECT_EQ(gate.InputPins[2], (SheetPoint{0, 32}));
    EXPECT_EQ(gate.InputPins[3], (SheetPoint{2048, 2048}));
    EXPECT_EQ(gate.OutputPins[1], (SheetPoint{64, 0}));
    EXPECT_EQ(gate.OutputPins[2], (SheetPoint{2048, 2048}));
    EXPECT_EQ(gate.Width, 64);
    EXPECT_EQ(gate.Height, 32);
    EXPECT_EQ(gate.Offset, (SheetPoint{16, 32}));
    EXPECT_EQ(gate.TurnedOffset, (SheetPoint{48, 64}));

    const LibraryComponent& flipFlop = read.library.Components[2];
    EXPECT_EQ(flipFlop.Name, "DFF");
    EXPECT_EQ(flipFlop.Symbol, "Dff");
    // Five of the six input fields are present, with pin 5 as '* *'. So InputPinCount is 5
    // although pin 6 is set.
    EXPECT_EQ(flipFlop.InputPinCount, 5);
    EXPECT_EQ(flipFlop.OutputPinCount, 2);
    // In 0H1 a polarity letter sits between x and y. H makes the pin active high, and L, as in
    // 3L2, makes it active low.
    EXPECT_EQ(flipFlop.InputPins[1], (SheetPoint{0, 16}));
    EXPECT_FALSE(flipFlop.InputActiveLow[1]);
    EXPECT_EQ(flipFlop.InputPins[3], (SheetPoint{0, 32}));
    EXPECT_TRUE(flipFlop.InputActiveLow[4]); // pins 4 and 5 are active low by default
    EXPECT_EQ(flipFlop.InputPins[4], (SheetPoint{48, 32}));
    EXPECT_TRUE(flipFlop.InputActiveLow[4]);
    EXPECT_EQ(flipFlop.InputPins[5], (SheetPoint{2048, 2048}));
    EXPECT_TRUE(flipFlop.InputActiveLow[5]);
    EXPECT_EQ(flipFlop.InputPins[6], (SheetPoint{16, 0}));
    EXPECT_FALSE(flipFlop.InputActiveLow[6]);
    // Offsets may be negative: '0 -1' scales to {0, -16} and '2 -3' to {32, -48}.
    EXPECT_EQ(flipFlop.Offset, (SheetPoint{0, -16}));
    EXPECT_EQ(flipFlop.TurnedOffset, (SheetPoint{32, -48}));

    EXPECT_EQ(read.library.Components[3].Name, "#X"); // '#' starts no comment in the first word
    // FindComponent returns the 1-based index of a name, or 0 when no component has it.
    EXPECT_EQ(FindComponent(read.library, "DFF"), 2);
    EXPECT_EQ(FindComponent(read.library, "OR2"), 0);
    // GateInputCount takes a gate kind. Kind 2 finds AND2 with its two input pins, and kind 3
    // finds no AND3 line and gives 0. kKindDummy gives 1 though the library holds no DUMMY line.
    EXPECT_EQ(GateInputCount(read.library, 2), 2);
    EXPECT_EQ(GateInputCount(read.library, 3), 0);
    EXPECT_EQ(GateInputCount(read.library, kKindDummy), 1);
}

// ReadPinSpec reads one x y field, with an optional polarity letter between the numbers. When
// letters repeat the last one decides, so 3Lh2 ends active high. Without a letter, activeLow keeps
// the caller's value, which the loop seeds as true for pins 4 and 5. A '*' in either place marks
// the pin absent and stores 2048 for that coordinate only. Values parsed before an error stay in
// point.
TEST(ReadLibraryComponents, PinFieldPolarity) {
    struct Case {
        const char* field;
        int pin;
        SheetPoint point;
        bool activeLow, absent, error;
    };
    const Case cases[] = {
        {"3L2", 1, {48, 32}, true, false, false},     {"3 2", 4, {48, 32}, true, false, false},
        {"3 2", 1, {48, 32}, false, false, false},    {"3h2", 5, {48, 32}, false, false, false},
        {"3Lh2", 1, {48, 32}, false, false, false},   {"-1L-2", 1, {-16, -32}, true, false, false},
        {"* *", 1, {2048, 2048}, false, true, false}, {"3 *", 1, {48, 2048}, false, true, false},
        {"3L", 1, {48, 2048}, true, true, true},      {"L2", 1, {2048, 32}, true, false, true},
        {"3x 2", 1, {48, 32}, false, false, true},    {"", 1, {2048, 2048}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        host::Tokenizer tokens;
        const std::string line = std::string("NAME ") + c.field;
        // FirstToken consumes NAME, so ReadPinSpec starts at the field under test.
        tokens.FirstToken(line);
        SheetPoint point;
        bool absent = false;
        bool activeLow = c.pin == 4 || c.pin == 5;
        bool error = false;
        ReadPinSpec(tokens, line, point, absent, activeLow, error);
        EXPECT_EQ(point, c.point);
        EXPECT_EQ(activeLow, c.activeLow);
        EXPECT_EQ(absent, c.absent);
        EXPECT_EQ(error, c.error);
    }
}

// Returns count copies of kAnd2, one per line.
std::string componentLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += kAnd2;
    }
    return text;
}

// A component line counts only when another line follows it: two kAnd2 lines ending the file give
// one component, and a trailing blank line gives two. A line that fails to read is still counted
// and ends the list, so 'second line bad' gives 2 and never reaches its third line. The 101st
// component is dropped with LIBRARY FILE TOO LONG. 134217728 and -134217728 are refused, while
// 134217727 is read and then refused by the geometry check.
TEST(ReadLibraryComponents, EndsCountsAndErrors) {
    const Lines readError{"", "ERROR READING LIBRARY FILE"};
    struct Case {
        const char* name;
        std::string components;
        int count;
        Lines messages; // after the header's three lines
    };
    const Case cases[] = {
        {"component on the last line", kAnd2 + kAnd2, 1, {}},
        {"empty line after it", kAnd2 + kAnd2 + "\r\n", 2, {}},
        {"comment after it", kAnd2 + "\" end\r\n", 1, {}},
        {"100 components", componentLines(100) + "\r\n", 100, {}},
        {"101 components", componentLines(101) + "\r\n", 100, {"LIBRARY FILE TOO LONG"}},
        {"symbol missing", "AND2\r\n\r\n", 1, readError},
        {"field missing", "AND2 and2 0 0 0 -1 * * * * * * * * 4 0 * * 4 2 1 2 3\r\n\r\n", 1,
         readError},
        {"letter in a number", "AND2 and2 0 0 0 -1 * * * * * * * * 4 0 * * 4 2x 1 2 3 4\r\n\r\n", 1,
         readError},
        {"number too large for the sheet",
         "AND2 and2 0 0 0 134217728 * * * * * * * * 4 0 * * 4 2 1 2 3 4\r\n\r\n", 1, readError},
        {"negative number too large",
         "AND2 and2 0 0 0 -134217728 * * * * * * * * 4 0 * * 4 2 1 2 3 4\r\n\r\n", 1, readError},
        {"overlong number",
         "AND2 and2 0 0 0 99999999999999 * * * * * * * * 4 0 * * 4 2 1 2 3 4\r\n\r\n", 1,
         readError},
        {"largest number, read but off the sheet",
         "AND2 and2 0 0 0 134217727 * * * * * * * * 4 0 * * 4 2 1 2 3 4\r\n\r\n",
         1,
         {"ILLEGAL GATE LIBRARY COMPONENT AND2: PIN TOO FAR FROM THE ORIGIN, SCHEMATICS "
          "GENERATION ABORTED"}},
        {"second line bad, first kept", kAnd2 + "OR2 or2 0\r\n" + kAnd2 + "\r\n", 2, readError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string text = kHeader + c.components;
        const SchematicRead read = readSchematicLibrary(text.c_str());
        EXPECT_EQ(read.library.ComponentCount, c.count);
        // ConvertError is set exactly when some message follows the header lines.
        EXPECT_EQ(read.error, !c.messages.empty());
        ASSERT_GE(read.console.size(), 3u);
        // The first three console lines are the header's CREATING, library and limit lines.
        EXPECT_EQ(Lines(read.console.begin() + 3, read.console.end()), c.messages);
    }
    testsupport::TempDir dir;
    const std::string text =
        kHeader + "AND2 and2 0 0 0 134217727 * * * * * * * * 4 0 * * 4 2 1 2 3 4\r\n\r\n";
    const SchematicRead read = readSchematicLibrary(text.c_str());
    // Even a refused component keeps the value as read: 134217727 * 16 = 2147483632.
    EXPECT_EQ(read.library.Components[1].InputPins[2].y, 134217727 * 16);
}

// What placement and routing rely on is checked once, when the library is read: a component
// that breaks it would be drawn with wires that miss its pins or short them.
TEST(ReadLibraryComponents, GeometryThatCannotBeDrawnIsRefused) {
    struct Case {
        const char* name;
        const char* components;
        const char* fault; ///< the component and reason of the refusal; empty when accepted
    };
    // ff gives outputs (4,6) and (4,1), a 4 by 7 extent and zero offsets. dff puts D on input 1,
    // the clock on input 3 and more pins on inputs 4 and 5, leaving inputs 2 and 6 absent.
    const char* const ff = " 4 6 4 1 4 7 0 0 0 0\r\n"; // outputs, extent and offsets of a flip-flop
    const std::string dff = std::string("DFF dff 0 6 * * 0 4 0 3 0 2 * *") + ff;
    // Pins may lie on the box edges: inputs at (2,0) and (2,7) of a 4 by 7 box pass, but (0,4) in
    // a box 3 high is outside. Ports may be 0 wide but not 0 high, and keep their pin at (0,0). A
    // pin inside its box can still be too far from the origin, like (0,63) in a box 70 high. BUF
    // may use the DUMMY symbol when its pins coincide; INV may not.
    const Case cases[] = {
        {"sound gate", "AND2 and2 0 1 0 2 * * * * * * * * 4 1 * * 4 3 0 0 0 0", ""},
        {"pins two steps apart", "AND2 and2 0 1 0 3 * * * * * * * * 4 4 * * 4 5 1 1 -2 3", ""},
        {"one input pin for AND2", "AND2 and2 0 1 * * * * * * * * * * 4 1 * * 4 3 0 0 0 0",
         "AND2: INPUT PINS 1 TO 2 EXPECTED, AND NO OTHERS"},
        {"three input pins for AND2", "AND2 and2 0 1 0 2 0 3 * * * * * * 4 1 * * 4 3 0 0 0 0",
         "AND2: INPUT PINS 1 TO 2 EXPECTED, AND NO OTHERS"},
        {"pins 1 and 3 for AND2", "AND2 and2 0 1 * * 0 2 * * * * * * 4 1 * * 4 3 0 0 0 0",
         "AND2: INPUT PINS 1 TO 2 EXPECTED, AND NO OTHERS"},
        {"inverter with two inputs", "INV inv 0 1 0 2 * * * * * * * * 4 1 * * 4 3 0 0 0 0",
         "INV: INPUT PIN 1 EXPECTED, AND NO OTHERS"},
        {"gate without output", "OR2 or2 0 1 0 2 * * * * * * * * * * * * 4 3 0 0 0 0",
         "OR2: OUTPUT PIN MISSING"},
        {"two inputs at one point", "AND2 and2 0 1 0 1 * * * * * * * * 4 1 * * 4 3 0 0 0 0",
         "AND2: TWO PINS AT ONE POINT"},
        {"input on the output", "NOR2 nor2 0 1 4 1 * * * * * * * * 4 1 * * 4 3 0 0 0 0",
         "NOR2: TWO PINS AT ONE POINT"},
        {"pin above the box", "AND2 and2 0 1 0 4 * * * * * * * * 4 1 * * 4 3 0 0 0 0",
         "AND2: PIN OUTSIDE ITS BOX"},
        {"pin left of the box", "AND2 and2 -1 1 0 2 * * * * * * * * 4 1 * * 4 3 0 0 0 0",
         "AND2: PIN OUTSIDE ITS BOX"},
        {"width 0", "AND2 and2 0 1 0 2 * * * * * * * * 0 1 * * 0 3 0 0 0 0",
         "AND2: EXTENT NOT ABOVE 0"},
        {"height 0", "BUF buf 0 0 * * * * * * * * * * 4 0 * * 4 0 0 0 0 0",
         "BUF: EXTENT NOT ABOVE 0"},
        {"port 0 wide", "PORTIN portin * * * * * * * * * * * * 0 0 * * 0 3 0 0 0 0", ""},
        {"input port pin off its origin",
         "PORTIN portin * * * * * * * * * * * * 0 1 * * 0 3 0 0 0 0",
         "PORTIN: PORT PIN NOT AT ITS ORIGIN"},
        {"output port pin off its origin",
         "PORTOUT portout 1 0 * * * * * * * * * * * * * * 2 2 0 0 0 0",
         "PORTOUT: PORT PIN NOT AT ITS ORIGIN"},
        {"port height 0", "PORTIN portin * * * * * * * * * * * * 0 0 * * 0 0 0 0 0 0",
         "PORTIN: EXTENT NOT ABOVE 0"},
        {"sound flip-flop", dff.c_str(), ""},
        {"flip-flop without clock", "DFF dff 0 6 * * * * 0 3 0 2 * * 4 6 4 1 4 7 0 0 0 0",
         "DFF: CLOCK PIN MISSING"},
        {"flip-flop without D", "DFF dff * * * * 0 4 0 3 0 2 * * 4 6 4 1 4 7 0 0 0 0",
         "DFF: DATA INPUT PIN MISSING"},
        {"flip-flop without Q", "TFF tff 0 6 * * 0 4 0 3 0 2 * * * * 4 1 4 7 0 0 0 0",
         "TFF: Q AND INVERTED Q PINS EXPECTED"},
        {"flip-flop without inverted Q", "DFF dff 0 6 * * 0 4 0 3 0 2 * * 4 6 * * 4 7 0 0 0 0",
         "DFF: Q AND INVERTED Q PINS EXPECTED"},
        {"JK flip-flop without K", "JKFF jkff 0 6 * * 0 4 0 3 0 2 * * 4 6 4 1 4 7 0 0 0 0",
         "JKFF: INPUT PINS 1 AND 2 EXPECTED"},
        {"test mode without scan input", "DFF dff 0 6 * * 0 4 0 3 0 2 0H1 4 6 4 1 4 7 0 0 0 0",
         "DFF: TEST-MODE PIN WITHOUT SCAN INPUT PIN"},
        {"reset and preset on the edges", "DFF dff 0 6 * * 0 4 2 0 2 7 * * 4 6 4 1 4 7 0 0 0 0",
         ""},
        {"extent past the sheet", "AND2 and2 0 1 0 2 * * * * * * * * 4 1 * * 4 681 0 0 0 0",
         "AND2: EXTENT LARGER THAN THE SHEET"},
        {"offset past the sheet", "AND2 and2 0 1 0 2 * * * * * * * * 4 1 * * 4 3 881 0 0 0",
         "AND2: ORIGIN OFFSET LARGER THAN THE SHEET"},
        {"pin past what routing takes for a pin",
         "AND2 and2 0 1 0 63 * * * * * * * * 4 1 * * 4 70 0 0 0 0",
         "AND2: PIN TOO FAR FROM THE ORIGIN"},
        {"buffer drawn as nothing", "BUF DUMMY 0 0 * * * * * * * * * * 0 0 * * 2 2 0 0 0 0", ""},
        {"buffer drawn as nothing, pins apart",
         "BUF DUMMY 0 1 * * * * * * * * * * 4 1 * * 4 2 0 0 0 0",
         "BUF: PINS OF A SYMBOL DRAWN AS NOTHING APART"},
        {"inverter drawn as nothing", "INV DUMMY 0 0 * * * * * * * * * * 0 0 * * 2 2 0 0 0 0",
         "INV: ONLY BUF AND DUMMY MAY BE DRAWN AS NOTHING"},
        {"supply without output", "VSS vss * * * * * * * * * * * * * * * * 2 2 0 0 0 0",
         "VSS: OUTPUT PIN MISSING"},
        {"a component no drawing uses", "XOR2 xor2 0 0 0 0 * * * * * * * * 0 0 * * 0 0 0 0 0 0",
         ""},
        {"only the first of one name counts",
         "AND2 and2 0 1 0 2 * * * * * * * * 4 1 * * 4 3 0 0 0 0\r\n"
         "AND2 and2 0 1 0 1 * * * * * * * * 4 1 * * 4 3 0 0 0 0",
         ""},
    };
    // Each row ends with a blank line so its last component is counted. XOR2 with every pin at
    // (0,0) passes, and so does a later AND2 line repeating a name, even with two inputs at one
    // point. A refused row expects exactly one line, built from fault with the common prefix and
    // suffix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string text = kHeader + c.components + "\r\n\r\n";
        const SchematicRead read = readSchematicLibrary(text.c_str());
        const Lines expected =
            *c.fault ? Lines{std::string("ILLEGAL GATE LIBRARY COMPONENT ") + c.fault +
                             ", SCHEMATICS GENERATION ABORTED"}
                     : Lines{};
        ASSERT_GE(read.console.size(), 3u);
        EXPECT_EQ(Lines(read.console.begin() + 3, read.console.end()), expected);
        EXPECT_EQ(read.error, *c.fault != 0);
    }
}

// Reads the GENERICS and SCANGEN libraries under data/program. Each must pass every header and
// component check, hold more than 20 components including AND2 and DFF, and carry its file's name
// as LibraryName. The console is printed when the error flag is set.
TEST(ReadLibraryComponents, SampleLibrariesRead) {
    for (const std::string sample : {"GENERICS", "SCANGEN"}) {
        SCOPED_TRACE(sample);
        testsupport::TempDir dir;
        const std::string text = testsupport::readFile(std::string(TAVROLO_SOURCE_DIR) +
                                                       "/data/program/" + sample + ".LIB");
        const SchematicRead read = readSchematicLibrary(text.c_str());
        EXPECT_FALSE(read.error) << testing::PrintToString(read.console);
        EXPECT_GT(read.library.ComponentCount, 20);
        EXPECT_EQ(read.library.LibraryName, sample);
        EXPECT_GT(FindComponent(read.library, "AND2"), 0);
        EXPECT_GT(FindComponent(read.library, "DFF"), 0);
    }
}

} // namespace
