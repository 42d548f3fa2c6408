// Whole runs of the netlist output: the pipeline from the table file to the .net file with the
// real minimiser, every written netlist simulated against the table on every input combination.
// The wide matrix of options runs the pipeline in this process (with a clock that lets the
// expander's pause pass at once); a few runs go through the program's tool runner.
#include "gui/RegisterTools.h"
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "tests/convert/gates/NetlistSimulator.h"
#include "tests/convert/gates/PipelineRun.h"
#include "tests/support/GeneratedTables.h"
#include "tests/support/TableOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using Lines = std::vector<std::string>;

/// A tool directory of its own: the minimiser, the sample library and one library for each
/// gate-input limit 2..6 (L2.lib .. L6.lib), so that runs can choose any limit.
const std::string& toolDir() {
    static const pipelinerun::ToolDir dir([](const std::string& path) {
        fs::copy_file(testsupport::programDir() + "/GENERICS.LIB", path + "/GENERICS.lib");
        for (int limit = 2; limit <= 6; ++limit) {
            const std::string n = std::to_string(limit);
            testsupport::writeFile(path + "/L" + n + ".lib",
                                   "LIBRARY L" + n + "\r\n\" limit only\r\n" + n + "\r\n\r\n");
        }
    });
    return dir.path();
}

Lines runInProcess(const std::string& commandLine, const std::string& answer = "-") {
    return pipelinerun::runInProcess(toolDir(), commandLine, answer);
}

using pipelinerun::contains;

using pipelinerun::TableCase;
using pipelinerun::kConstantTable;
using pipelinerun::kWideTable;
using pipelinerun::tableText;

class NetlistMatrix : public ::testing::TestWithParam<TableCase> {};

TEST_P(NetlistMatrix, EveryNetlistRealisesTheTable) {
    const TableCase& c = GetParam();
    const std::string text = tableText(c);
    const std::string flipFlop = *c.flipFlop ? c.flipFlop : "D";
    const bool stateMachine = *c.flipFlop != 0;
    const char* libraries[] = {"L2", "L3", "GENERICS", "L5", "L6", ""};
    const char* modes[] = {"", "/O", "/P", "/P /O", "/S /P"};
    int run = 0;
    for (int l = 0; l < 6; ++l) {
        const char* library = libraries[l];
        for (int m = 0; m < 5; ++m) {
            const char* mode = modes[m];
            {
                // Each limit and each mode with and without the INV option.
                const bool inv = (l + m) % 2 == 0;
                ++run;
                // Node extension and register outputs on every other run.
                const std::string extension = run % 2 == 0 ? "X" : "";
                const bool registerOutputs = stateMachine && run % 3 == 0;
                std::string command = pipelinerun::runCommand(
                    mode, inv, registerOutputs,
                    std::string("/F") + library + (extension.empty() ? "" : "/" + extension), c);
                SCOPED_TRACE(command);
                testsupport::TempDir dir;
                testsupport::writeFile("t.tbl", text);
                const Lines console = runInProcess(command);
                ASSERT_TRUE(contains(console, "Netlist file successfully created"))
                    << testing::PrintToString(console);
                const testsupport::OracleTable table =
                    testsupport::parseOracleTable(text, flipFlop, extension);
                const netlisttest::Netlist netlist = netlisttest::parseNetlist(readFile("t.net"));
                EXPECT_EQ(netlisttest::netlistMismatches(netlist, table, registerOutputs), "");
                EXPECT_FALSE(testsupport::exists("exp_log.$$$"));
                EXPECT_FALSE(testsupport::exists("esp_tbl.$$$"));
            }
        }
    }
}

const TableCase kTables[] = {
    {"bcd", "comb_dontcare.tbl", nullptr, ""},
    {"wide", nullptr, kWideTable, ""},
    {"constants", nullptr, kConstantTable, ""},
    {"counter_D", "counter_d.tbl", nullptr, "D"},
    {"counter_T", "counter_d.tbl", nullptr, "T"},
    {"counter_JK", "counter_d.tbl", nullptr, "JK"},
    {"counter_SR", "counter_d.tbl", nullptr, "SR"},
    {"handshake_SR", "handshake_sr.tbl", nullptr, "SR"},
    {"detect_JK", "moore_jk.tbl", nullptr, "JK"},
    {"graycount_T", "updown_t.tbl", nullptr, "T"},
};

INSTANTIATE_TEST_SUITE_P(Tables, NetlistMatrix, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

// Next states whose codes leave state variables free: no netlist may drive an SR flip-flop with
// S = R = 1 on a row of the table (the oracle checks that too).
TEST(NetlistRuns, FreeNextValuesNeverSetAndResetAnSrFlipFlop) {
    for (const std::string& text : testsupport::machinesWithFreeCodes(24, 21)) {
        const testsupport::OracleTable table = testsupport::parseOracleTable(text, "SR");
        for (const char* command : {"/FGENERICS t.tbl SR", "/P /F t.tbl SR"}) {
            SCOPED_TRACE(std::string(command) + "\n" + text);
            testsupport::TempDir dir;
            testsupport::writeFile("t.tbl", text);
            const Lines console = runInProcess(command);
            ASSERT_TRUE(contains(console, "Netlist file successfully created"))
                << testing::PrintToString(console);
            const netlisttest::Netlist netlist = netlisttest::parseNetlist(readFile("t.net"));
            EXPECT_EQ(netlisttest::netlistMismatches(netlist, table), "");
        }
    }
}

// Whatever the answer to the cover question, no netlist drives an SR flip-flop with S = R = 1 on
// a combination that a row covers, and every netlist implements its table with the answer
// filling what the table leaves open.
TEST(NetlistRuns, NoCoverAnswerSetsAndResetsAnSrFlipFlopOnARow) {
    std::vector<std::string> tables{pipelinerun::kSilentNextStateTable};
    for (const std::string& t : testsupport::machinesWithOpenCodes(6, 33)) {
        tables.push_back(t);
    }
    const char* const commands[] = {"/FGENERICS t.tbl SR", "/P /F t.tbl SR", "/S /F t.tbl SR",
                                    "/S /P /F t.tbl SR"};
    int turn = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (const char* answer : {"1", "-", "0"}) {
            testsupport::OracleTable table = testsupport::parseOracleTable(tables[i], "SR");
            table.coverAnswer = answer[0];
            // The reported machine with every command, the generated ones with one in turn.
            for (std::size_t k = 0; k < std::size(commands); ++k) {
                if (i > 0 && k != turn % std::size(commands)) {
                    continue;
                }
                SCOPED_TRACE(std::string(commands[k]) + ", answer " + answer + "\n" + tables[i]);
                testsupport::TempDir dir;
                testsupport::writeFile("t.tbl", tables[i]);
                const Lines console = runInProcess(commands[k], answer);
                ASSERT_TRUE(contains(console, "Netlist file successfully created"))
                    << testing::PrintToString(console);
                const netlisttest::Netlist netlist = netlisttest::parseNetlist(readFile("t.net"));
                EXPECT_EQ(netlisttest::netlistMismatches(netlist, table), "");
            }
            turn += i == 0 ? 0 : 1;
        }
    }
}

const char* const kSmallTable = R"(TABLE small
INPUT A B C
OUTPUT Y Z
  0 0 0 | 0 1
  0 0 1 | 1 1
  0 1 0 | 0 0
  0 1 1 | 1 0
  1 0 0 | 0 1
  1 0 1 | 1 1
  1 1 0 | 1 1
  1 1 1 | 1 1
END
)";

TEST(NetlistThroughToolRunner, SampleLibraryLayout) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", kSmallTable);
    const Lines console = testsupport::toolrun("tavrolo", {"/FGENERICS", "t.tbl"});
    EXPECT_TRUE(contains(console, "CREATING QUELLBOR NETLIST FILE t.net, USING LIBRARY GENERICS"));
    EXPECT_TRUE(contains(console, "MAXIMUM NUMBER OF GATE INPUTS WILL BE LIMITED TO 4"));
    EXPECT_EQ(console.back(), "Netlist file successfully created");
    Lines lines = testsupport::splitLines(readFile("t.net"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with("\" Generated by Tavrolo 4.61 on ")) << lines[1];
    lines.erase(lines.begin() + 1);
    EXPECT_EQ(lines,
              (Lines{"NETLIST SMALL", "\" USING LIBRARY GENERICS", "",
                     "\" MINIMIZATION RESULT STATISTICS", "\" ==============================",
                     "\" FOUND 3 ESSENTIAL PRODUCT TERMS", "\" MAXIMUM FANIN:                2",
                     "\" TOTAL LITERAL COUNT:          8", "\" MAXIMUM PRODUCT TERM SIZE:    2",
                     "\" MAXIMUM OUTPUT FUNCTION SIZE: 2", "", "INPUT A B C", "OUTPUT Y Z",
                     "N_B INV B", "NET3 AND A B   ", "Y OR C NET3   ", "Z OR N_B NET3   ", "END"}));
    EXPECT_EQ(netlisttest::netlistMismatches(netlisttest::parseNetlist(readFile("t.net")),
                                             testsupport::parseOracleTable(kSmallTable)),
              "");
}

TEST(NetlistThroughToolRunner, StateMachineInvertedNoLibrary) {
    struct Case {
        std::vector<std::string> words;
        const char* flipFlop;
        const char* extension;
        bool registerOutputs;
    };
    const Case cases[] = {
        {{"/I", "/R", "/FGENERICS/AB", "t.tbl", "JK"}, "JK", "AB", true},
        {{"/P", "/O", "/I", "/F", "t.tbl", "SR"}, "SR", "", false},
    };
    const std::string text = readFile(testsupport::programDir() + "/examples/counter_d.tbl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flipFlop);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", text);
        const Lines console = testsupport::toolrun("tavrolo", c.words);
        ASSERT_EQ(console.back(), "Netlist file successfully created");
        EXPECT_EQ(netlisttest::netlistMismatches(
                      netlisttest::parseNetlist(readFile("t.net")),
                      testsupport::parseOracleTable(text, c.flipFlop, c.extension),
                      c.registerOutputs),
                  "");
    }
}

} // namespace
