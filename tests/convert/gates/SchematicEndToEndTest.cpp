// Whole runs of the schematic output: the pipeline from the table file to the schematic and
// symbol texts with the real minimiser, every schematic checked independently (nets rebuilt
// from the text and the library, the drawn circuit simulated against the table) and both texts
// checked against the forms the import programs accept.
#include "import/SchematicText.h"
#include "import/SymbolText.h"
#include "tests/convert/gates/PipelineRun.h"
#include "tests/convert/schematic/AscChecker.h"
#include "tests/support/TableOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::exists;
using testsupport::readFile;
using Lines = std::vector<std::string>;

// Replaces the first line that holds just 4 with the given limit; 5 is the length of "\r\n4\r\n".
// For limit 3 that line becomes "\r\n3\r\n". The text must contain the sequence, because find
// returning npos makes replace throw std::out_of_range. Limit 4 gives the text back unchanged, so
// G4.lib is identical to GENERICS.lib.
std::string withLimit(const std::string& library, int limit) {
    std::string text = library;
    const std::size_t at = text.find("\r\n4\r\n");
    text.replace(at, 5, "\r\n" + std::to_string(limit) + "\r\n");
    return text;
}

/// A tool directory of its own: the minimiser, the sample libraries and the sample geometry
/// under each gate-input limit 2..6 (G2.lib .. G6.lib); no import programs, so the texts stay.
const std::string& toolDir() {
    // A function-local static, so the directory is built once, on the first call, and every later
    // test shares it; the lambda fills it. The files are written with lowercase .lib names, and
    // the matrix reads them back under those names.
    static const pipelinerun::ToolDir dir([](const std::string& path) {
        const std::string programs = testsupport::programDir();
        const std::string generics = readFile(programs + "/GENERICS.LIB");
        testsupport::writeFile(path + "/GENERICS.lib", generics);
        testsupport::writeFile(path + "/SCANGEN.lib", readFile(programs + "/SCANGEN.LIB"));
        for (int limit = 2; limit <= 6; ++limit) {
            testsupport::writeFile(path + "/G" + std::to_string(limit) + ".lib",
                                   withLimit(generics, limit));
        }
        // Names NO_LIBRARY and holds nothing after the limit line; FailuresWriteNoSchematic
        // expects this library to be refused as no library specified.
        testsupport::writeFile(path + "/NOLIB.lib", "NO_LIBRARY\r\n4\r\n\r\n");
        std::string noAnd = generics;
        // Cuts from the start of the AND2 entry to the start of the AND3 entry, so the copy lacks
        // AND2 and the two-input AND table stops with COMPONENT AND2 NOT FOUND. This needs AND2 to
        // come before AND3 in the sample library.
        noAnd.erase(noAnd.find("AND2 "), noAnd.find("AND3 ") - noAnd.find("AND2 "));
        testsupport::writeFile(path + "/NOAND.lib", noAnd);
    });
    return dir.path();
}

// Calling toolDir() here makes sure the directory exists before the pipeline runs; the result is
// the run's console lines.
Lines runInProcess(const std::string& commandLine) {
    return pipelinerun::runInProcess(toolDir(), commandLine);
}

using pipelinerun::contains;

// Rows count up in binary with A as the high bit, and PAR is 1 where an odd number of inputs are
// 1, e.g. 0 0 1 1 1 gives 1. No two 1-rows differ in a single input, so no two terms can merge.
const char* const kParityTable = R"(TABLE parity
INPUT A B C D E
OUTPUT PAR
" Sixteen terms of five literals: wide gates on every level.
  0 0 0 0 0 | 0
  0 0 0 0 1 | 1
  0 0 0 1 0 | 1
  0 0 0 1 1 | 0
  0 0 1 0 0 | 1
  0 0 1 0 1 | 0
  0 0 1 1 0 | 0
  0 0 1 1 1 | 1
  0 1 0 0 0 | 1
  0 1 0 0 1 | 0
  0 1 0 1 0 | 0
  0 1 0 1 1 | 1
  0 1 1 0 0 | 0
  0 1 1 0 1 | 1
  0 1 1 1 0 | 1
  0 1 1 1 1 | 0
  1 0 0 0 0 | 1
  1 0 0 0 1 | 0
  1 0 0 1 0 | 0
  1 0 0 1 1 | 1
  1 0 1 0 0 | 0
  1 0 1 0 1 | 1
  1 0 1 1 0 | 1
  1 0 1 1 1 | 0
  1 1 0 0 0 | 0
  1 1 0 0 1 | 1
  1 1 0 1 0 | 1
  1 1 0 1 1 | 0
  1 1 1 0 0 | 1
  1 1 1 0 1 | 0
  1 1 1 1 0 | 0
  1 1 1 1 1 | 1
END
)";

using pipelinerun::TableCase;
using pipelinerun::kConstantTable;
using pipelinerun::kWideTable;
using pipelinerun::tableText;

class SchematicMatrix : public ::testing::TestWithParam<TableCase> {};

// Each table goes through 6 libraries, 5 modes and both inv settings, 60 runs per table. The run
// counter turns registered outputs on for state machines only on runs 3, 6, 9 and so on, spreading
// them over the combinations; run 3, for instance, is G2 with /O and inv false.
TEST_P(SchematicMatrix, EverySchematicRealisesTheTable) {
    const TableCase& c = GetParam();
    const std::string text = tableText(c);
    // An empty flip-flop field marks a combinational table; the oracle is still handed D for it.
    const std::string flipFlop = *c.flipFlop ? c.flipFlop : "D";
    const bool stateMachine = *c.flipFlop != 0;
    // GENERICS stands where G4 would be, since withLimit leaves the text unchanged for limit 4.
    const char* libraries[] = {"G2", "G3", "GENERICS", "G5", "G6", "SCANGEN"};
    const char* modes[] = {"", "/O", "/P", "/P /O", "/S"};
    int run = 0;
    for (const char* library : libraries) {
        for (const char* mode : modes) {
            for (const bool inv : {false, true}) {
                ++run;
                const bool registerOutputs = stateMachine && run % 3 == 0;
                const std::string command = pipelinerun::runCommand(mode, inv, registerOutputs,
                                                                    std::string("/D") + library, c);
                SCOPED_TRACE(command);
                testsupport::TempDir dir;
                testsupport::writeFile("t.tbl", text);
                const Lines console = runInProcess(command);
                // The refusal check comes first because its continue skips every other check for
                // this combination. Which combinations are refused depends on the table's width
                // and the library's limit.
                if (std::any_of(console.begin(), console.end(), [](const std::string& line) {
                        return line.find(" NOT REALIZABLE WITH TRIPLE FACTORED ") !=
                               std::string::npos;
                    })) {
                    // Too wide for the limit: nothing is drawn.
                    EXPECT_FALSE(exists("t.asc"));
                    EXPECT_FALSE(exists("isp_log.$$$"));
                    continue;
                }
                // An ASSERT inside the loops ends the whole test, not just this combination, since
                // the reads below need the written files.
                ASSERT_TRUE(contains(console, "       OUTPUT NOT CONVERTED INTO SCHEMATIC"))
                    << testing::PrintToString(console);
                const std::string sheet = readFile("t.asc");
                const std::string symbol = readFile("t.asy");
                const auto sheetCheck = import::checkSchematic(sheet);
                // The text after << is evaluated only when the expectation fails, that is when
                // fault holds a value, so fault is dereferenced only in that case.
                EXPECT_FALSE(sheetCheck.fault) << sheetCheck.fault->what << ": "
                                               << sheetCheck.fault->line;
                const auto symbolCheck = import::checkSymbol(symbol);
                EXPECT_FALSE(symbolCheck.fault) << symbolCheck.fault->what << ": "
                                                << symbolCheck.fault->line;
                const testsupport::OracleTable table = testsupport::parseOracleTable(text, flipFlop);
                // The drawing must give no mismatch text when checked against the same library
                // file this run used.
                EXPECT_EQ(asccheck::drawingMismatches(
                              sheet, readFile(toolDir() + "/" + library + ".lib"), table),
                          "");
                // After a successful run only t.asc and t.asy remain: there is no t.sch and none
                // of the three $$$ files.
                EXPECT_FALSE(exists("t.sch"));
                EXPECT_FALSE(exists("isp_log.$$$"));
                EXPECT_FALSE(exists("exp_log.$$$"));
                EXPECT_FALSE(exists("esp_tbl.$$$"));
            }
        }
    }
}

// Fields in order are name, example file, inline text and flip-flop type. The counter example runs
// with all four flip-flop types, so each set of excitation columns in the oracle is checked on the
// same state table.
const TableCase kTables[] = {
    {"bcd", "comb_dontcare.tbl", nullptr, ""},
    {"wide", nullptr, kWideTable, ""},
    {"parity", nullptr, kParityTable, ""},
    {"constants", nullptr, kConstantTable, ""},
    {"counter_D", "counter_d.tbl", nullptr, "D"},
    {"counter_T", "counter_d.tbl", nullptr, "T"},
    {"counter_JK", "counter_d.tbl", nullptr, "JK"},
    {"counter_SR", "counter_d.tbl", nullptr, "SR"},
    {"handshake_SR", "handshake_sr.tbl", nullptr, "SR"},
    {"detect_JK", "moore_jk.tbl", nullptr, "JK"},
    {"graycount_T", "updown_t.tbl", nullptr, "T"},
};

// The case name becomes the test name suffix, so names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, SchematicMatrix, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

// F is 1 only for A=1, B=1. That is a single two-input term, which the tool-runner test expects to
// be drawn as an and2 feeding a buf.
const char* const kAndTable = "TABLE small\r\nINPUT A B\r\nOUTPUT F\r\n 0 0 | 0\r\n 0 1 | 0\r\n"
                              " 1 0 | 0\r\n 1 1 | 1\r\nEND\r\n";

// Three ways the library lookup can fail: no NOSUCH file in the tool directory, NOLIB naming no
// library, and NOAND lacking AND2. Each must print its own line and not the success line, and must
// leave no output or log file.
TEST(SchematicRuns, FailuresWriteNoSchematic) {
    struct Case {
        const char* name;
        const char* library;
        const char* line;
    };
    const Case cases[] = {
        {"library missing", "NOSUCH", "GATE LIBRARY NOT FOUND, SCHEMATICS GENERATION ABORTED"},
        {"no library", "NOLIB", "NO GATE LIBRARY SPECIFIED, SCHEMATICS GENERATION ABORTED"},
        {"component missing", "NOAND", "COMPONENT AND2 NOT FOUND IN LIBRARY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", kAndTable);
        const Lines console = runInProcess(std::string("/D") + c.library + " t.tbl");
        EXPECT_TRUE(contains(console, c.line)) << testing::PrintToString(console);
        EXPECT_FALSE(contains(console, "       OUTPUT NOT CONVERTED INTO SCHEMATIC"));
        EXPECT_FALSE(exists("t.asc"));
        EXPECT_FALSE(exists("t.asy"));
        EXPECT_FALSE(exists("isp_log.$$$"));
        EXPECT_FALSE(exists("exp_log.$$$"));
    }
}

// The parity of eight inputs: 128 terms of eight literals, each two gates wide, make a term row
// far wider than the sheet.
TEST(SchematicRuns, DrawingWiderThanTheSheetIsRefusedAndNotWritten) {
    // The 256 rows are built in code. Bits of m are written from bit 7 down, so A is the high bit,
    // and P is the parity of the ones. m = 5 gives 0 0 0 0 0 1 0 1 with two ones, so the row ends
    // in | 0.
    std::string text = "TABLE par\r\nINPUT A B C D E F G H\r\nOUTPUT P\r\n";
    for (int m = 0; m < 256; ++m) {
        int ones = 0;
        for (int k = 7; k >= 0; --k) {
            text += (m >> k) & 1 ? "1 " : "0 ";
            ones += (m >> k) & 1;
        }
        text += ones % 2 ? "| 1\r\n" : "| 0\r\n";
    }
    text += "END\r\n";
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", text);
    // A t.sch from an earlier run must come through the refusal unchanged.
    testsupport::writeFile("t.sch", "an earlier schematic\r\n");
    // With G6, the largest limit made, the refusal text is the sheet-size error rather than a
    // limit refusal.
    const Lines console = runInProcess("/DG6 t.tbl");
    EXPECT_TRUE(contains(console, "ERROR: SCHEMATIC OF 27440 X 3808 DOES NOT FIT THE SHEET OF "
                                  "14080 X 10880, SCHEMATIC NOT WRITTEN"))
        << testing::PrintToString(console);
    // The last console line reports that t.sch was not written, which matches the file check that
    // follows.
    EXPECT_EQ(console.back(), "RESULT FILE t.sch NOT WRITTEN");
    EXPECT_EQ(readFile("t.sch"), "an earlier schematic\r\n");
    for (const char* file : {"t.asc", "t.asy", "isp_log.$$$"}) {
        EXPECT_FALSE(exists(file)) << file;
    }
}

// On SCANGEN, JK and SR flip-flops get only a note instead of a scan path: the sheet has no SCIN
// or SCOUT flag, but TSTM stays in both the sheet and the symbol. The leading space and the CRLF
// match whole names at line ends, so " SCIN\r\n" does not match inside " nSCIN\r\n".
TEST(SchematicRuns, JkScanFlipFlopsGetNoScanPathButTheirTestModePort) {
    for (const char* flipFlop : {"JK", "SR"}) {
        SCOPED_TRACE(flipFlop);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl",
                               readFile(testsupport::programDir() + "/examples/counter_d.tbl"));
        const Lines console = runInProcess(std::string("/DSCANGEN t.tbl ") + flipFlop);
        EXPECT_TRUE(contains(console, std::string("NOTE:  ") + flipFlop +
                                          "FF HAS NO SCAN INPUT, NO SCANPATH CREATED"))
            << testing::PrintToString(console);
        const std::string sheet = readFile("t.asc");
        EXPECT_EQ(sheet.find(" SCIN\r\n"), std::string::npos);
        EXPECT_EQ(sheet.find(" SCOUT\r\n"), std::string::npos);
        EXPECT_NE(sheet.find(" TSTM\r\n"), std::string::npos);
        const std::string symbol = readFile("t.asy");
        EXPECT_NE(symbol.find("PINATTR PinName TSTM\r\n"), std::string::npos);
        EXPECT_EQ(symbol.find("PINATTR PinName SCIN\r\n"), std::string::npos);
    }
}

TEST(SchematicRuns, ScanPathEndsAtTheLastFlipFlop) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", readFile(testsupport::programDir() + "/examples/counter_d.tbl"));
    // With D flip-flops the symbol carries the full set of clock, reset, preset and scan pins
    // checked below.
    runInProcess("/DSCANGEN t.tbl D");
    const std::string symbol = readFile("t.asy");
    for (const char* pin : {"CLK", "nRST", "nPRST", "SCIN", "TSTM", "SCOUT"}) {
        EXPECT_NE(symbol.find(std::string("PINATTR PinName ") + pin + "\r\n"), std::string::npos)
            << pin;
    }
    // A second TempDir for the /R run, whose console must name Q0 as the scan path output.
    testsupport::TempDir again;
    testsupport::writeFile("t.tbl", readFile(testsupport::programDir() + "/examples/counter_d.tbl"));
    const Lines console = runInProcess("/R /DSCANGEN t.tbl D");
    EXPECT_TRUE(contains(console, "NOTE:  PIN Q0 IS SCANPATH OUTPUT"))
        << testing::PrintToString(console);
}

/// The names on the symbol's pins ("PINATTR PinName ...").
Lines symbolPinNames(const std::string& symbol) {
    // 16 is the length of "PINATTR PinName ", so the rest of the line is the name.
    Lines names;
    for (const std::string& line : testsupport::splitLines(symbol)) {
        if (line.starts_with("PINATTR PinName ")) {
            names.push_back(line.substr(16));
        }
    }
    return names;
}

// A user signal named like a port that the drawing generates (whichever ports this library's
// flip-flops give it) is refused with a line naming both, and nothing is written; a signal named
// like a port that this drawing does not have is drawn as any other.
TEST(SchematicRuns, SignalNamedLikeAGeneratedPortIsRefused) {
    // Finds the first name after INPUT, which is later replaced by each port name; input + 5 skips
    // the word INPUT. In "INPUT X Y", name points at X and end at the space after it.
    const std::string text = readFile(testsupport::programDir() + "/examples/counter_d.tbl");
    const std::size_t input = text.find("INPUT");
    ASSERT_NE(input, std::string::npos);
    const std::size_t name = text.find_first_not_of(" \t", input + 5);
    const std::size_t end = text.find_first_of(" \t\r\n", name);
    const Lines allPorts = {"CLK",  "nCLK",  "RST",  "nRST", "PRST",  "nPRST",
                            "TSTM", "nTSTM", "SCIN", "nSCIN", "SCOUT", "nSCOUT"};
    struct Case {
        const char* command;
        const char* library;
    };
    // The last word of each command is the flip-flop type, which is read back below for the
    // oracle; the library field picks the geometry file for the drawing check.
    const Case cases[] = {{"/DGENERICS t.tbl D", "GENERICS"},
                          {"/DSCANGEN t.tbl D", "SCANGEN"},
                          {"/R /DSCANGEN t.tbl D", "SCANGEN"},
                          {"/DSCANGEN t.tbl JK", "SCANGEN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A clean run with the table as it is finds which of the port names this command actually
        // puts on the symbol. Its TempDir ends with the block.
        Lines generated;
        {
            testsupport::TempDir dir;
            testsupport::writeFile("t.tbl", text);
            const Lines console = runInProcess(c.command);
            ASSERT_TRUE(contains(console, "       OUTPUT NOT CONVERTED INTO SCHEMATIC"))
                << testing::PrintToString(console);
            for (const std::string& pin : symbolPinNames(readFile("t.asy"))) {
                if (std::find(allPorts.begin(), allPorts.end(), pin) != allPorts.end()) {
                    generated.push_back(pin);
                }
            }
        }
        // Each command here draws flip-flops, so at least one generated port must show up, or the
        // refusal half of the test would check nothing.
        ASSERT_FALSE(generated.empty());
        for (const std::string& port : allPorts) {
            SCOPED_TRACE(port);
            std::string renamed = text;
            renamed.replace(name, end - name, port);
            testsupport::TempDir dir;
            testsupport::writeFile("t.tbl", renamed);
            const Lines console = runInProcess(c.command);
            // The refusal names the signal in upper case and the port as spelt: nRST gives SIGNAL
            // NRST HAS THE NAME OF THE GENERATED PORT nRST.
            std::string upper = port;
            std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
            if (std::find(generated.begin(), generated.end(), port) != generated.end()) {
                EXPECT_TRUE(contains(console, "ERROR: SIGNAL " + upper +
                                                  " HAS THE NAME OF THE GENERATED PORT " + port))
                    << testing::PrintToString(console);
                EXPECT_FALSE(exists("t.asc"));
                EXPECT_FALSE(exists("t.asy"));
                EXPECT_FALSE(exists("isp_log.$$$"));
                EXPECT_FALSE(exists("exp_log.$$$"));
                continue;
            }
            // A port name this command does not generate is an ordinary input here; it must be
            // drawn and must still realise the table.
            ASSERT_TRUE(contains(console, "       OUTPUT NOT CONVERTED INTO SCHEMATIC"))
                << testing::PrintToString(console);
            const testsupport::OracleTable table = testsupport::parseOracleTable(
                renamed, std::string(c.command).substr(std::string(c.command).rfind(' ') + 1));
            EXPECT_EQ(asccheck::drawingMismatches(readFile("t.asc"),
                                                  readFile(toolDir() + "/" + c.library + ".lib"),
                                                  table),
                      "");
        }
    }
}

/// The program's own tool runner with the real import programs of the program directory.
TEST(SchematicRuns, ImportedThroughTheToolRunner) {
    // Runs through testsupport::toolrun with the real import programs, so the texts end up as
    // t.sch and t.sym with SVG drawings, and the .asc and .asy texts are gone.
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", kAndTable);
    const std::string base = "t";
    const Lines first = testsupport::toolrun("tavrolo", {"/DGENERICS", "t.tbl"});
    const Lines created = {"GENERATING SCHEMATIC FILE " + base + ".sch",
                           "WROTE SCHEMATIC DRAWING " + base + ".svg",
                           "GENERATING SYMBOL FILE " + base + ".sym",
                           "WROTE SYMBOL DRAWING " + base + "_sym.svg",
                           "",
                           "Module files successfully created"};
    // The ASSERT guarantees there are at least six lines before the last six are taken.
    ASSERT_GE(first.size(), created.size());
    EXPECT_EQ(Lines(first.end() - 6, first.end()), created);
    // The AND table draws as two input ports, an and2 turned by R90, a buf driving the output port
    // F, and the wires joining them.
    EXPECT_EQ(readFile("t.sch"), testsupport::crlf("Version 4\n"
                                                   "SHEET 1 14080 10880\n"
                                                   "WIRE 240 160 256 160\n"
                                                   "FLAG 240 160 A\n"
                                                   "IOPIN 240 160 In\n"
                                                   "WIRE 240 208 256 208\n"
                                                   "FLAG 240 208 B\n"
                                                   "IOPIN 240 208 In\n"
                                                   "SYMBOL and2 288 288 R90\n"
                                                   "SYMATTR InstName I1\n"
                                                   "SYMBOL buf 352 384 R0\n"
                                                   "SYMATTR InstName I2\n"
                                                   "WIRE 432 368 416 368\n"
                                                   "FLAG 432 368 F\n"
                                                   "IOPIN 432 368 Out\n"
                                                   "WIRE 304 288 304 160\n"
                                                   "WIRE 304 160 256 160\n"
                                                   "WIRE 320 288 320 208\n"
                                                   "WIRE 320 208 256 208\n"
                                                   "WIRE 352 368 304 368\n"
                                                   "WIRE 304 368 304 352\n"));
    EXPECT_EQ(readFile("t.sym"), testsupport::crlf("Version 4\n"
                                                   "SymbolType BLOCK\n"
                                                   "RECTANGLE Wide 32 0 256 128\n"
                                                   "WINDOW 0 144 112 Center 2\n"
                                                   "WINDOW 1 144 16 Center 2\n"
                                                   "PIN 0 80  LEFT 36\n"
                                                   "PINATTR PinName B\n"
                                                   "LINE Normal 0 80 32 80\n"
                                                   "PIN 0 48  LEFT 36\n"
                                                   "PINATTR PinName A\n"
                                                   "LINE Normal 0 48 32 48\n"
                                                   "PIN 288 80  RIGHT 36\n"
                                                   "PINATTR PinName F\n"
                                                   "PINATTR Polarity OUT\n"
                                                   "LINE Normal 288 80 256 80\n"));
    EXPECT_TRUE(exists("t.svg"));
    EXPECT_TRUE(exists("t_sym.svg"));
    EXPECT_FALSE(exists("t.asc"));
    EXPECT_FALSE(exists("t.asy"));

    // The second run finds t.sym already present, so it reports replacing it and asks for
    // reinstantiation instead of printing the success line.
    const Lines second = testsupport::toolrun("tavrolo", {"/DGENERICS", "t.tbl"});
    const Lines replaced = {"GENERATING SCHEMATIC FILE " + base + ".sch",
                            "WROTE SCHEMATIC DRAWING " + base + ".svg",
                            "REPLACING EXISTING SYMBOL FILE " + base + ".sym",
                            "WROTE SYMBOL DRAWING " + base + "_sym.svg",
                            "",
                            "Module must be reinstantiated in any schematic containing it!"};
    ASSERT_GE(second.size(), replaced.size());
    EXPECT_EQ(Lines(second.end() - 6, second.end()), replaced);
}

} // namespace
