// Whole schematic runs, each drawing checked by the independent sheet check: the pipeline from
// the table file to the .asc with the real minimiser, for function tables and state machines of
// every flip-flop type, under every gate-input limit, with and without the options that change
// the drawing.
#include "tests/convert/gates/PipelineRun.h"
#include "tests/convert/schematic/AscChecker.h"
#include "tests/support/GeneratedTables.h"
#include "tests/support/TableOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testsupport::readFile;
using Lines = std::vector<std::string>;

/// The sample library's geometry under another limit line.
std::string underLimit(std::string library, int limit) {
    const std::size_t at = library.find("\r\n4\r\n");
    if (at == std::string::npos) {
        throw std::runtime_error("the sample library's limit line has moved");
    }
    return library.replace(at + 2, 1, std::to_string(limit));
}

/// The tool directory: the minimiser and both sample libraries, each under every limit 2..6
/// (G2 .. G6 and S2 .. S6).
const std::string& toolDir() {
    static const pipelinerun::ToolDir dir([](const std::string& path) {
        for (const char* sample : {"GENERICS", "SCANGEN"}) {
            const std::string text = readFile(testsupport::programDir() + "/" + sample + ".LIB");
            for (int limit = 2; limit <= 6; ++limit) {
                testsupport::writeFile(path + "/" + sample[0] + std::to_string(limit) + ".lib",
                                       underLimit(text, limit));
            }
        }
    });
    return dir.path();
}

/// X is a product of six literals or of two (three levels of gates under the limit 2), Y a sum
/// of six one-literal terms, one of them complemented.
std::string literalsTable() {
    std::string text = "TABLE lits\r\nINPUT A B C D E F\r\nOUTPUT X Y\r\n";
    for (int m = 0; m < 64; ++m) {
        auto bit = [m](int k) { return (m >> (5 - k)) & 1; };
        const bool x = m == 63 || (bit(0) == 0 && bit(1) == 0);
        const bool y = bit(0) || bit(1) || bit(2) || bit(3) || bit(4) || !bit(5);
        for (int k = 0; k < 6; ++k) {
            text += bit(k) ? " 1" : " 0";
        }
        text += std::string(" |") + (x ? " 1" : " 0") + (y ? " 1" : " 0") + "\r\n";
    }
    return text + "END\r\n";
}

const char* const kMixedTable = R"(TABLE mixed
INPUT A B C D
OUTPUT ONE ZERO NB F G
" constants, a lone complemented literal, and two outputs sharing terms
  0 0 0 0 | 1 0 1 0 1
  0 0 0 1 | 1 0 1 1 1
  0 0 1 0 | 1 0 1 0 0
  0 0 1 1 | 1 0 1 1 1
  0 1 0 0 | 1 0 0 0 0
  0 1 0 1 | 1 0 0 1 0
  0 1 1 0 | 1 0 0 1 1
  0 1 1 1 | 1 0 0 1 1
  1 0 0 0 | 1 0 1 0 1
  1 0 0 1 | 1 0 1 0 1
  1 0 1 0 | 1 0 1 0 0
  1 0 1 1 | 1 0 1 1 0
  1 1 - 0 | 1 0 0 1 1
  1 1 - 1 | 1 0 0 - 0
END
)";

/// Runs one command on the table in a fresh directory; what the sheet check finds in the drawing.
std::string drawnMismatches(const std::string& text, const std::string& command,
                            const std::string& library, const testsupport::OracleTable& table,
                            std::string* sheet = nullptr, const std::string& answer = "-") {
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", text);
    const Lines console = pipelinerun::runInProcess(toolDir(), command, answer);
    if (!testsupport::exists("t.asc")) {
        return "no drawing: " + testing::PrintToString(console);
    }
    const std::string asc = readFile("t.asc");
    if (sheet) *sheet = asc;
    return asccheck::drawingMismatches(asc, readFile(toolDir() + "/" + library + ".lib"), table);
}

using pipelinerun::TableCase;

class SchematicDrawing : public ::testing::TestWithParam<TableCase> {};

TEST_P(SchematicDrawing, EveryDrawingComputesTheTable) {
    const TableCase& c = GetParam();
    const std::string text = pipelinerun::tableText(c);
    const std::string flipFlop = *c.flipFlop ? c.flipFlop : "D";
    const bool stateMachine = *c.flipFlop != 0;
    const testsupport::OracleTable table = testsupport::parseOracleTable(text, flipFlop);
    const char* modes[] = {"", "/O", "/P", "/P /O", "/S", "/S /P"};
    int run = 0;
    // Each limit with half of the modes in each library, the other half in the other one.
    for (const int family : {0, 1}) {
        for (int limit = 2; limit <= 6; ++limit) {
            for (int j = 0; j < 3; ++j) {
                const char* mode = modes[(limit + 3 * family + j) % 6];
                ++run;
                const bool inv = run % 2 == 0;
                const bool registerOutputs = stateMachine && run % 3 != 0;
                const std::string library = (family ? "S" : "G") + std::to_string(limit);
                const std::string command =
                    pipelinerun::runCommand(mode, inv, registerOutputs, "/D" + library, c);
                SCOPED_TRACE(command);
                EXPECT_EQ(drawnMismatches(text, command, library, table), "");
            }
        }
    }
}

const std::string kLiteralsTable = literalsTable();

const TableCase kTables[] = {
    {"bcd", "comb_dontcare.tbl", nullptr, ""},
    {"literals", nullptr, kLiteralsTable.c_str(), ""},
    {"mixed", nullptr, kMixedTable, ""},
    {"counter_D", "counter_d.tbl", nullptr, "D"},
    {"counter_T", "counter_d.tbl", nullptr, "T"},
    {"counter_JK", "counter_d.tbl", nullptr, "JK"},
    {"counter_SR", "counter_d.tbl", nullptr, "SR"},
    {"handshake_SR", "handshake_sr.tbl", nullptr, "SR"},
    {"detect_JK", "moore_jk.tbl", nullptr, "JK"},
    {"graycount_T", "updown_t.tbl", nullptr, "T"},
    {"graycount_D", "updown_t.tbl", nullptr, "D"},
};

INSTANTIATE_TEST_SUITE_P(Tables, SchematicDrawing, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the answer to the cover question, no drawing drives an SR flip-flop with S = R = 1 on a
// combination that a row covers, and every drawing implements its table with the answer filling
// what the table leaves open.
TEST(SchematicDrawingRuns, NoCoverAnswerSetsAndResetsAnSrFlipFlopOnARow) {
    std::vector<std::string> tables{pipelinerun::kSilentNextStateTable};
    for (const std::string& t : testsupport::machinesWithOpenCodes(3, 33)) {
        tables.push_back(t);
    }
    // Command and library.
    const char* const runs[][2] = {{"/DG4 t.tbl SR", "G4"},
                                   {"/P /DS3 t.tbl SR", "S3"},
                                   {"/S /DG3 t.tbl SR", "G3"},
                                   {"/S /P /DS4 t.tbl SR", "S4"}};
    int turn = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (const char* answer : {"1", "-", "0"}) {
            testsupport::OracleTable table = testsupport::parseOracleTable(tables[i], "SR");
            table.coverAnswer = answer[0];
            // The reported machine with every command, the generated ones with one in turn.
            for (std::size_t k = 0; k < std::size(runs); ++k) {
                if (i > 0 && k != turn % std::size(runs)) {
                    continue;
                }
                SCOPED_TRACE(std::string(runs[k][0]) + ", answer " + answer + "\n" + tables[i]);
                EXPECT_EQ(
                    drawnMismatches(tables[i], runs[k][0], runs[k][1], table, nullptr, answer), "");
            }
            turn += i == 0 ? 0 : 1;
        }
    }
}

// The check is sharp on real drawings too: every gate drawn with the opposite polarity (AND for
// NAND, OR for NOR, buffer for inverter and back) makes the drawing disagree with the table.
TEST(SchematicDrawingRuns, EveryGateOfTheOppositePolarityIsFound) {
    const std::string text = readFile(testsupport::programDir() + "/examples/counter_d.tbl");
    const char* const swaps[][2] = {{"nand", "and"}, {"and", "nand"}, {"nor", "or"},
                                    {"or", "nor"},   {"inv", "buf"},  {"buf", "inv"}};
    for (const char* command : {"/I /DG2 t.tbl JK", "/P /DS3 t.tbl D"}) {
        SCOPED_TRACE(command);
        const std::string flipFlop = std::string(command).substr(std::string(command).rfind(' ') + 1);
        const std::string library = std::string(command).substr(std::string(command).find("/D") + 2, 2);
        const testsupport::OracleTable table = testsupport::parseOracleTable(text, flipFlop);
        std::string sheet;
        ASSERT_EQ(drawnMismatches(text, command, library, table, &sheet), "");
        const std::string lib = readFile(toolDir() + "/" + library + ".lib");
        int gates = 0;
        for (std::size_t at = sheet.find("SYMBOL "); at != std::string::npos;
             at = sheet.find("SYMBOL ", at + 1)) {
            for (const auto& swap : swaps) {
                const std::string from = std::string("SYMBOL ") + swap[0];
                if (sheet.compare(at, from.size(), from) != 0 ||
                    std::isalpha(static_cast<unsigned char>(sheet[at + from.size()]))) {
                    continue;
                }
                ++gates;
                std::string changed = sheet;
                changed.replace(at, from.size(), std::string("SYMBOL ") + swap[1]);
                EXPECT_NE(asccheck::drawingMismatches(changed, lib, table), "")
                    << sheet.substr(at, sheet.find('\r', at) - at);
                break;
            }
        }
        EXPECT_GT(gates, 5);
    }
}

} // namespace
