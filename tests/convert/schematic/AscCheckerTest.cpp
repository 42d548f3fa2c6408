// The schematic check is what every drawing test trusts, so each kind of fault it must catch is
// shown here on a small hand-drawn sheet.
#include "tests/convert/schematic/AscChecker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gates with inputs on the left edge; the flip-flop is drawn mirrored, its inputs on the right.
const char* const kLibrary = "LIBRARY TINY\r\n"
                             "\" a library for the checker's own tests\r\n"
                             "4\r\n"
                             "AND2  and2  0 1  0 2  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0\r\n"
                             "NAND2 nand2 0 1  0 2  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0\r\n"
                             "OR2   or2   0 1  0 2  * *  * *  * *  * *  4 1  * *  4 3  0 0  0 0\r\n"
                             "BUF   buf   0 1  * *  * *  * *  * *  * *  4 1  * *  4 2  0 0  0 0\r\n"
                             "INV   inv   0 1  * *  * *  * *  * *  * *  4 1  * *  4 2  0 0  0 0\r\n"
                             "DFF   dff   0 6  0 5  0 4  0 3  0 2  * *  4 6  4 1  4 7  0 0  0 0\r\n"
                             "\" end\r\n";

// F = A B + C. The AND gate's output route crosses C's route at (288,192) without a joint.
const char* const kAndOr = "Version 4\r\n"
                           "SHEET 1 14080 10880\r\n"
                           "SYMBOL and2 160 160 R0\r\n"
                           "SYMATTR InstName I1\r\n"
                           "SYMBOL or2 320 208 R0\r\n"
                           "SYMATTR InstName I2\r\n"
                           "WIRE 64 144 80 144\r\nFLAG 64 144 A\r\nIOPIN 64 144 In\r\n"
                           "WIRE 64 128 80 128\r\nFLAG 64 128 B\r\nIOPIN 64 128 In\r\n"
                           "WIRE 64 240 80 240\r\nFLAG 64 240 C\r\nIOPIN 64 240 In\r\n"
                           "WIRE 80 144 160 144\r\n"
                           "WIRE 80 128 160 128\r\n"
                           "WIRE 80 240 288 240\r\nWIRE 288 240 288 176\r\nWIRE 288 176 320 176\r\n"
                           "WIRE 224 144 256 144\r\nWIRE 256 144 256 192\r\nWIRE 256 192 320 192\r\n"
                           "WIRE 384 192 400 192\r\n"
                           "WIRE 416 192 400 192\r\nFLAG 416 192 F\r\nIOPIN 416 192 Out\r\n";

// Each row's dashes leave inputs open. The four rows together cover all eight combinations of A B
// C: F is 1 when A B is 11 or C is 1, and 0 on 000, 010, 100 and 110, as A B + C gives.
const char* const kAndOrTable = "TABLE t\nINPUT A B C\nOUTPUT F\n11- 1\n--1 1\n0-0 0\n100 0\nEND\n";

// Only the first occurrence of `from` is replaced. A missing `from` records a non-fatal failure
// and returns the sheet unchanged, so the check still runs and its report is shown.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "the sheet holds no " << from;
        return text;
    }
    return text.replace(at, from.size(), to);
}

// One variant of a sound sheet, with the report text it must produce.
struct SheetCase {
    const char* name;
    const char* from; ///< replaced by `to` in the sheet; empty: `to` is appended
    const char* to;
    const char* fault; ///< a part of the report; empty when the sheet is sound
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.name;
}

class AscCheckerAndOr : public ::testing::TestWithParam<SheetCase> {};

TEST_P(AscCheckerAndOr, ReportsEachFault) {
    const SheetCase& c = GetParam();
    // An empty `from` appends `to` after the sheet's last line. The appended wires join the
    // existing ones by geometry alone.
    const std::string sheet = *c.from ? replaced(kAndOr, c.from, c.to) : std::string(kAndOr) + c.to;
    const std::string report =
        asccheck::drawingMismatches(sheet, kLibrary, testsupport::parseOracleTable(kAndOrTable));
    // A fault is matched as a substring, so the report may hold other faults too. A sound sheet
    // must give exactly the empty report.
    if (*c.fault) {
        EXPECT_NE(report.find(c.fault), std::string::npos) << report;
    } else {
        EXPECT_EQ(report, "");
    }
}

const SheetCase kAndOrCases[] = {
    {"sound", "", "", ""},
    {"diagonal", "WIRE 224 144 256 144\r\nWIRE 256 144 256 192\r\nWIRE 256 192 320 192\r\n",
     "WIRE 224 144 320 192\r\n", "line 21: diagonal wire from (224,144) to (320,192)"},
    {"zero_length", "", "WIRE 64 64 64 64\r\n", "wire of zero length at (64,64)"},
    {"pin_off_the_wire", "WIRE 80 128 160 128", "WIRE 80 128 144 128",
     "I1 (and2) input 2 at (160,128) is on no wire"},
    {"two_drivers", "", "WIRE 96 144 96 240\r\n", "2 drivers on one net: input port A; input port C"},
    {"wire_along_a_pin_line", "", "WIRE 160 112 160 160\r\n", "2 drivers on one net"},
    {"end_point_on_a_wire_joins", "WIRE 288 176 320 176", "WIRE 288 176 288 192",
     "2 drivers on one net"},
    {"wrong_inversion", "SYMBOL and2", "SYMBOL nand2", "F is 1 on combination 0, the table wants 0"},
    {"missing_literal", "SYMBOL and2", "SYMBOL buf", "F is 1 on combination 1, the table wants 0"},
    {"unknown_symbol", "SYMBOL or2", "SYMBOL xor2", "symbol xor2 is not in the library"},
    {"instance_out_of_order", "InstName I2", "InstName I3", "not followed by \"SYMATTR InstName I2\""},
    {"double_blank", "WIRE 80 144 160 144", "WIRE 80 144  160 144", "not a line of the sheet format"},
    {"leading_zero", "WIRE 80 144 160 144", "WIRE 080 144 160 144", "not a line of the sheet format"},
    {"output_port_missing", "FLAG 416 192 F", "FLAG 416 192 G", "no output port F"},
    {"undriven_output", "WIRE 384 192 400 192\r\n", "", "output port F is on a net that nothing drives"},
};

INSTANTIATE_TEST_SUITE_P(Sheets, AscCheckerAndOr, ::testing::ValuesIn(kAndOrCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A toggle: one D flip-flop whose inverted Q, through an inverter of Q, feeds D; Y shows Q and is
// taken off the middle of the Q line.
const char* const kToggle = "Version 4\r\n"
                            "SHEET 1 14080 10880\r\n"
                            "SYMBOL inv 160 400 R0\r\n"
                            "SYMATTR InstName I1\r\n"
                            "SYMBOL dff 400 400 M0\r\n"
                            "SYMATTR InstName I2\r\n"
                            "WIRE 336 304 320 304\r\nWIRE 320 304 320 272\r\nWIRE 320 272 144 272\r\n"
                            "WIRE 144 272 144 384\r\nWIRE 144 384 160 384\r\n"
                            "WIRE 224 384 224 432\r\nWIRE 224 432 432 432\r\nWIRE 432 432 432 304\r\n"
                            "WIRE 432 304 400 304\r\n"
                            "WIRE 400 336 448 336\r\n"
                            "WIRE 464 336 448 336\r\nFLAG 464 336 CLK\r\nIOPIN 464 336 In\r\n"
                            "WIRE 200 272 200 240\r\n"
                            "WIRE 216 240 200 240\r\nFLAG 216 240 Y\r\nIOPIN 216 240 Out\r\n";

// Two states, A coded 0 and B coded 1, each going to the other whatever x is. With D flip-flops
// the excitation column _D0 is 1 from A, which is what the data_not_inverted case breaks.
const char* const kToggleTable = "TABLE m\nINPUT x\nOUTPUT y\nSTATES\nA 0\nB 1\nEND\nA - B 0\nB - A 1\nEND\n";

class AscCheckerToggle : public ::testing::TestWithParam<SheetCase> {};

TEST_P(AscCheckerToggle, ReportsEachFault) {
    const SheetCase& c = GetParam();
    const std::string sheet = *c.from ? replaced(kToggle, c.from, c.to) : std::string(kToggle) + c.to;
    const std::string report =
        asccheck::drawingMismatches(sheet, kLibrary, testsupport::parseOracleTable(kToggleTable, "D"));
    if (*c.fault) {
        EXPECT_NE(report.find(c.fault), std::string::npos) << report;
    } else {
        EXPECT_EQ(report, "");
    }
}

// The dff is mirrored (M0), so its pin (4,6) lands at (400 - 64, 400 - 96) = (336,304), where the
// Q wire starts. Its inputs 1, 2 and 3 sit at y 304, 320 and 336. register_output_wrong hangs Q0
// on the inverter output, which is 1 when the state is 0. scan_out_right is sound because SCOUT
// taps the Q net of the only, and so the last, state variable.
const SheetCase kToggleCases[] = {
    {"sound", "", "", ""},
    {"data_not_inverted", "SYMBOL inv", "SYMBOL buf", "_D0 is 0 on combination 0, the table wants 1"},
    {"clock_on_another_port", "FLAG 464 336 CLK", "FLAG 464 336 CK",
     "I2 (dff) input 3 at (400,336) is not on the port CLK"},
    {"clock_off_the_wire", "WIRE 400 336 448 336", "WIRE 416 336 448 336",
     "I2 (dff) input 3 at (400,336) is on no wire"},
    {"register_output_wrong", "", "WIRE 224 384 240 384\r\nWIRE 256 384 240 384\r\nFLAG 256 384 Q0\r\n"
                                  "IOPIN 256 384 Out\r\n",
     "output port Q0 is 1 on combination 0, the state Q0 is 0"},
    {"scan_input_from_its_own_q", "", "WIRE 336 304 336 320\r\nWIRE 336 320 400 320\r\n",
     "I2 (dff) input 2 at (400,320) (scan input) is driven by I2 (dff) Q, not by SCIN"},
    {"scan_out_right", "", "WIRE 320 304 304 304\r\nWIRE 288 304 304 304\r\nFLAG 288 304 SCOUT\r\n"
                           "IOPIN 288 304 Out\r\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Sheets, AscCheckerToggle, ::testing::ValuesIn(kToggleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a test-mode pin the toggle sheet is sound. Adding one must make an open pin a fault, and
// tying it to a TSTM port must clear it again.
TEST(AscCheckerToggleWithTestMode, AnOpenTestModePinIsAFault) {
    std::string library = kLibrary;
    const std::string dff = "0 2  * *  4 6";
    // The text "0 2  * *  4 6" occurs only on the DFF line, so only the flip-flop gets input 6, at
    // (0,1), written with the H letter form.
    library.replace(library.find(dff), dff.size(), "0 2  0H1  4 6");
    const testsupport::OracleTable table = testsupport::parseOracleTable(kToggleTable, "D");
    EXPECT_NE(asccheck::drawingMismatches(kToggle, library, table)
                  .find("I2 (dff) input 6 at (400,384) is on no wire"),
              std::string::npos);
    // A wire from the new pin at (400,384) to a TSTM input port.
    const std::string tied = std::string(kToggle) + "WIRE 400 384 448 384\r\n"
                                                    "WIRE 464 384 448 384\r\nFLAG 464 384 TSTM\r\n"
                                                    "IOPIN 464 384 In\r\n";
    EXPECT_EQ(asccheck::drawingMismatches(tied, library, table), "");
}

// The limit line "3/2", the OPTIONS line, the comma and semicolon between fields, and the trailing
// note all read without a fault. Names are upper-cased and symbols kept as written. Coordinates
// are scaled by 16, so "3L4" gives (48,64). Five of the six inputs are present, inputs[3] is "*
// *", and the last four numbers give offset (16,-16) and turned offset (32,-32).
TEST(AscCheckerLibrary, ReadsPinsPolarityAndOffsets) {
    std::string fault;
    const asccheck::GateLibrary lib = asccheck::parseGateLibrary(
        "library small\r\n\" c\r\nOPTIONS x\r\n3/2\r\n"
        "jkff ff 1 2, 3L4  5H6 * * 0 7 1 2 4 4 * *; 8 9 1 -1 2 -2 \" note\r\n\r\n",
        fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(lib.name, "SMALL");
    ASSERT_EQ(lib.parts.size(), 1u);
    const asccheck::LibraryPart& p = lib.parts[0];
    EXPECT_EQ(p.name, "JKFF");
    EXPECT_EQ(p.symbol, "ff");
    EXPECT_EQ(p.inputs[1].at, (asccheck::Point{48, 64}));
    EXPECT_EQ(p.inputs[2].at, (asccheck::Point{80, 96}));
    EXPECT_EQ(p.inputCount(), 5);
    EXPECT_FALSE(p.inputs[3].present);
    EXPECT_TRUE(p.outputs[0].present);
    EXPECT_FALSE(p.outputs[1].present);
    EXPECT_EQ(p.offset, (asccheck::Point{16, -16}));
    EXPECT_EQ(p.turnedOffset, (asccheck::Point{32, -32}));
    EXPECT_EQ(lib.bySymbol("ff"), &p);
    // Symbol lookup is case-sensitive.
    EXPECT_EQ(lib.bySymbol("FF"), nullptr);

    asccheck::parseGateLibrary("LIBRARY L\r\n4\r\nAND2 and2 0 1 0 x\r\n\r\n", fault);
    EXPECT_EQ(fault, "library line 3 cannot be read: AND2 and2 0 1 0 x");
}

} // namespace
