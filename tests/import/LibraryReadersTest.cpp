// The two readers of a gate library, the schematic converter's and the import programs', fed the
// same files: the shipped libraries, ones of other geometry or written otherwise, and damaged
// ones. Each must take exactly the files the other takes and read the same symbols from them,
// or a drawing could fail for a sheet the converter has just written.
#include "convert/gates/GateLibrary.h"
#include "host/IORedirect.h"
#include "import/GateSymbols.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ConverterRead {
    bool accepted = false;
    gates::GateLibrary library;
};

// Runs the converter's two steps on the text written under the relative name g.lib, with the INV
// option set from inv: the header first, then the components only when the header step returns
// true. The verdict comes from model.ConvertError alone, so a header step that returns false
// without setting that flag still counts as accepted, with no components read.
ConverterRead readAsConverter(const std::string& text, bool inv) {
    testsupport::TempDir dir;
    testsupport::writeFile("g.lib", text);
    // Returned whole so the caller can compare the library only for reads the converter accepted.
    ConverterRead result;
    convert::MinimizedResult model;
    model.ResultFileName = "t.sch";
    model.InvOption = inv;
    host::VectorLines console;
    // The converter's console output is routed into console while redirect lives, which spans both
    // read steps.
    host::OutputRedirect redirect(console);
    host::TextFile file;
    gates::GateLimits limits;
    // Emptied before the header is read, so the components counted afterwards come from this text
    // alone.
    gates::ClearComponents(result.library);
    if (gates::ReadLibraryHeader(result.library, limits, file, "g.lib", model)) {
        gates::ReadLibraryComponents(result.library, file, model);
    }
    result.accepted = !model.ConvertError;
    return result;
}

/// What both read must be the same symbols: each component the drawing can show, in file order,
/// with its pins, their polarity, its extent and both origin offsets.
void expectSameSymbols(const gates::GateLibrary& converter, const import::SymbolLibrary& drawing) {
    // Index into the drawing's shapes, advanced only for components that are not DUMMY, so both
    // lists stay aligned in file order.
    std::size_t next = 0;
    // Components are numbered from 1 to ComponentCount; slot 0 is never compared.
    for (int i = 1; i <= converter.ComponentCount; ++i) {
        const gates::LibraryComponent& c = converter.Components[static_cast<std::size_t>(i)];
        // The drawing is expected to list no shape for DUMMY components; the count check after the
        // loop holds it to that.
        if (c.Symbol == "DUMMY") {
            continue;
        }
        SCOPED_TRACE(c.Name);
        // Stops this component before indexing past the drawing's shapes when the drawing has
        // fewer of them.
        ASSERT_LT(next, drawing.shapes.size());
        const import::SymbolShape& s = drawing.shapes[next++];
        EXPECT_EQ(s.component, c.Name);
        EXPECT_EQ(s.symbol, c.Symbol);
        // Each pin is (x, y, is output, active low): inputs in slot order, then outputs. The
        // drawing's pins must therefore come in that same order, and outputs must never be active
        // low.
        std::vector<std::tuple<int, int, bool, bool>> expected, read;
        for (int k = 1; k <= gates::kMaxComponentInputs; ++k) {
            const auto at = static_cast<std::size_t>(k);
            if (c.InputPresent[at]) {
                expected.emplace_back(c.InputPins[at].x, c.InputPins[at].y, false,
                                      c.InputActiveLow[at]);
            }
        }
        for (int k = 1; k <= gates::kMaxComponentOutputs; ++k) {
            const auto at = static_cast<std::size_t>(k);
            if (c.OutputPresent[at]) {
                expected.emplace_back(c.OutputPins[at].x, c.OutputPins[at].y, true, false);
            }
        }
        for (const import::SymbolPin& pin : s.pins) {
            read.emplace_back(pin.offset.x, pin.offset.y, pin.output, pin.activeLow);
        }
        // Comparing whole vectors checks the number of pins, their order and their values in one
        // step.
        EXPECT_EQ(read, expected);
        EXPECT_EQ(s.width, c.Width);
        EXPECT_EQ(s.height, c.Height);
        EXPECT_EQ(s.offset, (import::SheetPoint{c.Offset.x, c.Offset.y}));
        EXPECT_EQ(s.turnedOffset, (import::SheetPoint{c.TurnedOffset.x, c.TurnedOffset.y}));
    }
    // After the loop, equal counts mean the drawing read no shape the converter lacks.
    EXPECT_EQ(next, drawing.shapes.size());
}

// Reads a shipped library from the data/program directory of the source tree.
std::string sample(const char* name) {
    return testsupport::readFile(std::string(TAVROLO_SOURCE_DIR) + "/data/program/" + name);
}

/// The text with the first `from` replaced by `to`.
std::string with(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // Throws rather than returning the text unchanged, so a case whose edit no longer matches the
    // sample fails instead of silently testing the shipped file.
    if (at == std::string::npos) {
        throw std::runtime_error("no " + from + " in the library");
    }
    return text.replace(at, from.size(), to);
}

std::string lfOnly(std::string text) {
    // Drops every CR, so CR LF line ends become LF ones, and a CR anywhere else goes as well.
    std::erase(text, '\r');
    return text;
}

// The AND2 line spelled exactly as in GENERICS.LIB, spacing included, since with() matches it
// literally. After the two names come six input pin pairs, two output pairs, width and height,
// then the origin offset and the turned offset.
const std::string kAnd2 = "AND2    and2    0 1  0 2  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0";

/// GENERICS with its AND2 line replaced.
std::string and2As(const std::string& line) {
    // Throws if GENERICS.LIB no longer holds kAnd2 verbatim.
    return with(sample("GENERICS.LIB"), kAnd2, line);
}

/// A small library of `count` inverters under names no drawing uses, before an empty last line.
std::string manyComponents(int count) {
    std::string text = "LIBRARY MANY\r\n4\r\n";
    for (int i = 0; i < count; ++i) {
        // Each inverter has its input at 0 1, its output at 4 1 and a box 4 by 2, with both
        // offsets zero; for example, count 100 gives names X0 to X99.
        text += "X" + std::to_string(i) + " x 0 1 * * * * * * * * * * 4 1 * * 4 2 0 0 0 0\r\n";
    }
    return text + "\r\n";
}

TEST(LibraryReaders, TakeTheSameFilesAndReadTheSameSymbols) {
    const std::string generics = sample("GENERICS.LIB");
    // Pads kAnd2 with spaces to exactly 255 characters, so text appended after it lies wholly past
    // a cut at 255.
    const std::string longLine = kAnd2 + std::string(255 - kAnd2.size(), ' ');
    struct Case {
        const char* name;
        std::string text;
        // Applies to both readers; only the converter with INV can differ, through
        // acceptedWithInv.
        bool accepted;        ///< by both, the converter without the INV option
        bool acceptedWithInv; ///< by the converter with it
    };
    const Case cases[] = {
        {"GENERICS as shipped", generics, true, true},
        {"SCANGEN as shipped", sample("SCANGEN.LIB"), true, true},
        {"LF line ends", lfOnly(generics), true, true},
        {"a CR inside a line", with(generics, "and3    0 1", "and3 \r   0\r 1"), false, false},
        {"a CR before a number", with(generics, "and4    0 1", "and4    0 \r1"), false, false},
        {"a CR inside a number", with(generics, "and5    0 1", "and5    0 0\r1"), false, false},
        {"CR CR LF line ends", with(generics, "\r\n4\r\n", "\r\r\n4\r\r\n"), true, true},
        {"a line of a lone CR", with(generics, "\" flip-flops\r\n", "\r\r\n\" flip-flops\r\n"),
         true, true},
        {"a lone '-' for an absent pin and for a zero offset",
         and2As("AND2 and2 0 1  0 2  * -  - -  * *  * *  4 1  * -  4 3  - 0  0 -"), true, true},
        {"other geometry: inputs two steps apart, offsets off the origin",
         and2As("AND2 and2 0 1  0 3  * *  * *  * *  * *  4 2  * *  4 4  1 2  -3 4"), true, true},
        {"polarity letters",
         and2As("AND2 and2 0L1  0h2  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0"), true, true},
        {"other separators", and2As("AND2,and2;0|1\t0 2,* *;* *|* *\t* *  4 1  * *  4 3  0 0  0 0"),
         true, true},
        {"words and a comment after the last field", and2As(kAnd2 + " extra 9 \" why"), true, true},
        {"leading zeros",
         and2As("AND2 and2 00 0001  0 2  * *  * *  * *  * *  4 1  * *  04 3  0 0  0 0"), true,
         true},
        {"a long number in a component no drawing uses",
         and2As(kAnd2 +
                "\r\nXOR2 xor2 0 99999999  0 2  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0"),
         true, true},
        {"a damaged second component of a name",
         and2As(kAnd2 + "\r\nAND2 and2 0 1  0 1  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0"),
         true, true},
        {"a character 26 ends the file", generics + "\x1a" + "garbage\r\n", true, true},
        {"cut at 255 characters", and2As(longLine + "garbage past the cut"), true, true},
        {"lower-case header and options line",
         with(with(generics, "LIBRARY GENERICS", "library generics"), "\r\n4\r\n",
              "\r\noptions x y\r\n\r\n4\r\n"),
         true, true},
        {"limit 4/7, whose second part only the INV option reads",
         with(generics, "\r\n4\r\n", "\r\n4/7\r\n"), true, false},
        {"limit 4/3", with(generics, "\r\n4\r\n", "\r\n4/3\r\n"), true, true},
        {"100 components", manyComponents(100), true, true},
        {"no components", "LIBRARY NONE\r\n4\r\n", true, true},

        {"NO_LIBRARY", with(generics, "LIBRARY GENERICS", "NO_LIBRARY"), false, false},
        {"limit 7", with(generics, "\r\n4\r\n", "\r\n7\r\n"), false, false},
        {"limit 4/33", with(generics, "\r\n4\r\n", "\r\n4/33\r\n"), false, false},
        {"a comment between the options and the limit",
         with(generics, "\r\n4\r\n", "\r\nOPTIONS\r\n\" no limit yet\r\n4\r\n"), false, false},
        {"a character 26 before the limit",
         with(generics, "\r\n4\r\n",
              "\r\n\x1a"
              "4\r\n"),
         false, false},
        {"101 components", manyComponents(101), false, false},
        {"a letter in a number", and2As(with(kAnd2, "0 2", "0 2x")), false, false},
        {"a field missing", and2As("AND2 and2 0 1  0 2  * *  * *  * *  * *  4 1  * *  4 3  0 0  0"),
         false, false},
        {"a comment among the fields",
         and2As("AND2 and2 0 1  0 2  * *  * *  * *  * *  4 1  * *  4 3  0 0 \" 0 0"), false, false},
        {"a '#' word among the fields",
         and2As("AND2 and2 0 1  0 2  * *  #3 *  * *  * *  4 1  * *  4 3  0 0  0 0"), false, false},
        {"two signs", and2As(with(kAnd2, "4 3", "4 --3")), false, false},
        {"a plus sign", and2As(with(kAnd2, "4 3", "4 +3")), false, false},
        {"a number too large for the sheet in a component no drawing uses",
         and2As(kAnd2 +
                "\r\nXOR2 xor2 0 999999999  0 2  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0"),
         false, false},
        {"cut at 255 characters before the end of the last field",
         and2As(std::string(256 - kAnd2.size(), ' ') + kAnd2), false, false},
        {"two pins at one point", and2As(with(kAnd2, "0 2", "0 1")), false, false},
        {"a pin outside its box", and2As(with(kAnd2, "0 2", "0 4")), false, false},
        {"an input pin too many", and2As(with(kAnd2, "0 2  * *", "0 2  0 3")), false, false},
        {"a pin too far from the origin",
         and2As("AND2 and2 0 1  0 63  * *  * *  * *  * *  4 1  * *  4 70  0 0  0 0"), false, false},
        {"a flip-flop without its clock",
         with(generics, "DFF     dff     0 6  * *  0 4", "DFF     dff     0 6  * *  * *"), false,
         false},
        {"an input port whose pin is off its origin",
         with(generics, "PORTIN  portin  * *  * *  * *  * *  * *  * *  0 0",
              "PORTIN  portin  * *  * *  * *  * *  * *  * *  0 1"),
         false, false},
        {"a lone '-' for a width", and2As(with(kAnd2, "4 3  0 0", "- 3  0 0")), false, false},
    };
    // Every case gives both readers the same text; the converter runs once without INV and once
    // with it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConverterRead converter = readAsConverter(c.text, false);
        // The drawing reader gets the text directly under the name X.LIB; its result is empty when
        // it rejects the file.
        const auto drawing = import::readSymbolLibrary(c.text, "X.LIB");
        EXPECT_EQ(converter.accepted, c.accepted);
        EXPECT_EQ(drawing.has_value(), c.accepted);
        EXPECT_EQ(readAsConverter(c.text, true).accepted, c.acceptedWithInv);
        // Symbols are compared only when both readers accepted the file, and always against the
        // converter's read without INV.
        if (converter.accepted && drawing) {
            expectSameSymbols(converter.library, *drawing);
        }
    }
}

} // namespace
