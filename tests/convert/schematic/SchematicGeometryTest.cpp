// Whole schematic runs with gate libraries of other geometry than the samples that still keep
// the documented convention: pins two steps apart, flip-flop reset and preset on the box edges,
// origin offsets other than zero. Every drawing must compute its table, checked by the
// independent sheet check with the library that drew it, or be refused with a clear line.
#include "tests/convert/gates/PipelineRun.h"
#include "tests/convert/schematic/AscChecker.h"
#include "tests/support/TableOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::readFile;
using Lines = std::vector<std::string>;

/// One component line in fields: a pin keeps the letter it was written with ("0H1").
struct Pin {
    // In library grid steps; the sheet check scales them by 16.
    int x = 0;
    int y = 0;
    // For a two-word pin this comes from the y field only: a "*" there clears it, and the x
    // field's presence is discarded.
    bool present = true;
    // Set only for the one-word form such as "0H1"; text() writes that form back when it is set.
    std::string letter;
};

struct Component {
    std::string name;
    std::string symbol;
    Pin in[6];
    Pin out[2];
    int width = 0, height = 0;
    // Origin offsets for an unrotated symbol (dx, dy) and a mirrored or turned one (tdx, tdy).
    int dx = 0, dy = 0, tdx = 0, tdy = 0;
    int inputs() const {
        int n = 0;
        for (const Pin& p : in) n += p.present ? 1 : 0;
        return n;
    }
    bool flipFlop() const {
        return name == "DFF" || name == "TFF" || name == "JKFF" || name == "SRFF";
    }
    // Anything that is not a flip-flop, a PORT… part, VSS or VDD counts as a gate.
    bool gate() const { return !flipFlop() && name.rfind("PORT", 0) != 0 && name != "VSS" && name != "VDD"; }
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
}

// Reads fields in library order: six inputs, two outputs, width, height and the two offset pairs.
// A short line makes `w.at` throw std::out_of_range, and a non-numeric field makes stoi throw. For
// "0H1", letter is found at index 1, giving x 0, letter "H" and y 1 from a single word.
Component parse(const std::string& line) {
    const std::vector<std::string> w = words(line);
    std::size_t at = 0;
    auto next = [&] { return w.at(at++); };
    auto number = [](const std::string& s, bool& present) {
        present = s != "*";
        return present ? std::stoi(s) : 0;
    };
    Component c;
    c.name = next();
    c.symbol = next();
    for (Pin& p : c.in) {
        const std::string x = next();
        const std::size_t letter = x.find_first_of("HLhl");
        bool present = true;
        if (letter != std::string::npos) {
            p.x = std::stoi(x.substr(0, letter));
            p.letter = x.substr(letter, 1);
            p.y = std::stoi(x.substr(letter + 1));
        } else {
            p.x = number(x, present);
            p.y = number(next(), p.present);
        }
    }
    for (Pin& p : c.out) {
        bool present = true;
        p.x = number(next(), present);
        p.y = number(next(), p.present);
    }
    c.width = std::stoi(next());
    c.height = std::stoi(next());
    c.dx = std::stoi(next());
    c.dy = std::stoi(next());
    c.tdx = std::stoi(next());
    c.tdy = std::stoi(next());
    return c;
}

// The inverse of parse, with its own spacing: two blanks before each pin, so the line is not
// byte-identical to the sample's.
std::string text(const Component& c) {
    std::string line = c.name + " " + c.symbol;
    auto pin = [](const Pin& p) {
        if (!p.present) return std::string("  * *");
        if (!p.letter.empty()) return "  " + std::to_string(p.x) + p.letter + std::to_string(p.y);
        return "  " + std::to_string(p.x) + " " + std::to_string(p.y);
    };
    for (const Pin& p : c.in) line += pin(p);
    for (const Pin& p : c.out) line += pin(p);
    for (int v : {c.width, c.height, c.dx, c.dy, c.tdx, c.tdy}) line += " " + std::to_string(v);
    return line;
}

/// The library text with every component line passed through `change`, under the limit given.
std::string reshaped(const std::string& library, int limit,
                     const std::function<void(Component&)>& change) {
    // The first line that is neither blank, nor a comment, nor the LIBRARY header is taken as the
    // limit line and replaced. Lines before it, and blank or comment lines after it, are copied as
    // they stand. Every other line is parsed, changed and rewritten, all ending in CRLF.
    std::string result;
    bool limitSeen = false;
    for (const std::string& line : testsupport::splitLines(library)) {
        const std::vector<std::string> w = words(line);
        if (!limitSeen && !w.empty() && w[0][0] != '"' && w[0] != "LIBRARY") {
            limitSeen = true;
            result += std::to_string(limit) + "\r\n";
            continue;
        }
        if (!limitSeen || w.empty() || w[0][0] == '"') {
            result += line + "\r\n";
            continue;
        }
        Component c = parse(line);
        change(c);
        result += text(c) + "\r\n";
    }
    return result;
}

/// Gates with input k at (0, 2k - 1) and the output half way up; flip-flops with every pin's
/// height doubled.
void spreadPins(Component& c) {
    // For n = 3 the inputs go to y 1, 3 and 5, the box becomes 6 high and the output sits at y 3.
    // Absent flip-flop pins keep y 0 under the doubling.
    if (c.gate()) {
        const int n = c.inputs();
        for (int k = 0; k < n; ++k) c.in[k].y = 2 * k + 1;
        c.height = 2 * n;
        c.out[0].y = n;
    } else if (c.flipFlop()) {
        for (Pin& p : c.in) p.y *= 2;
        for (Pin& p : c.out) p.y *= 2;
        c.height *= 2;
    }
}

/// Only AND2 with its inputs two steps apart.
void and2Spread(Component& c) {
    if (c.name == "AND2") {
        // Inputs at heights 1 and 3, the output at (4,4) and a box of 4 by 5, with zero offsets.
        c = parse("AND2 and2 0 1  0 3  * *  * *  * *  * *  4 4  * *  4 5  0 0  0 0");
    }
}

/// Reset on the flip-flop's bottom edge, preset on its top edge.
void controlsOnEdges(Component& c) {
    // The pin y values depend on height, so in "all" this runs after spreadPins has doubled it.
    // in[3] goes to (2,0) on the bottom edge, in[4] to (2,height) on the top edge.
    if (c.flipFlop()) {
        c.in[3].x = 2;
        c.in[3].y = 0;
        c.in[4].x = 2;
        c.in[4].y = c.height;
    }
}

/// Ports one grid step high and gates twice as wide.
void closePortsWideGates(Component& c) {
    if (c.name == "PORTIN" || c.name == "PORTOUT") {
        c.height = 1;
    } else if (c.gate()) {
        // The output x is doubled along with the width so it stays on the right edge.
        c.width *= 2;
        c.out[0].x *= 2;
    }
}

/// Gate outputs at the bottom corner of the right edge.
void outputsLow(Component& c) {
    if (c.gate()) c.out[0].y = 0;
}

/// Flip-flops two steps wider, their outputs on the far edge.
void widerFlipFlops(Component& c) {
    if (c.flipFlop()) {
        c.width = 6;
        for (Pin& p : c.out) p.x = 6;
    }
}

// Every component gets the same offsets, ports and flip-flops included, in library steps: (2,-1)
// unrotated, (-3,2) turned.
void offsets(Component& c) {
    c.dx = 2;
    c.dy = -1;
    c.tdx = -3;
    c.tdy = 2;
}

struct Geometry {
    const char* name;
    std::function<void(Component&)> change;
};

// Each name becomes the prefix of its library files and of the test names.
const Geometry kGeometries[] = {
    {"spread", spreadPins},
    {"and2", and2Spread},
    {"edges", controlsOnEdges},
    {"offsets", offsets},
    {"narrow", closePortsWideGates},
    {"low", outputsLow},
    {"wideff", widerFlipFlops},
    {"all", [](Component& c) {
         // The order matters: controlsOnEdges reads the height that spreadPins doubled.
         spreadPins(c);
         controlsOnEdges(c);
         offsets(c);
     }},
};

/// The tool directory: for each geometry, both samples reshaped under each limit 2..6, named
/// after the geometry, the sample's initial and the limit ("spreadG2").
const std::string& toolDir() {
    // Built once per process: 8 geometries, 2 samples and 5 limits give 80 libraries.
    static const pipelinerun::ToolDir dir([](const std::string& path) {
        for (const char* sample : {"GENERICS", "SCANGEN"}) {
            const std::string library = readFile(testsupport::programDir() + "/" + sample + ".LIB");
            for (const Geometry& g : kGeometries) {
                for (int limit = 2; limit <= 6; ++limit) {
                    // For example "edgesS4.lib", made from the initial 'G' or 'S' of the sample's
                    // name.
                    testsupport::writeFile(path + "/" + g.name + sample[0] +
                                               std::to_string(limit) + ".lib",
                                           reshaped(library, limit, g.change));
                }
            }
        }
    });
    return dir.path();
}

// Y is 1 only on 11111, and each zero row clears it on one input. Under a limit below five the AND
// must be split over several levels.
const char* const kFiveInputAnd = "TABLE and5\r\nINPUT A B C D E\r\nOUTPUT Y\r\n"
                                  "1 1 1 1 1 | 1\r\n0 - - - - | 0\r\n- 0 - - - | 0\r\n"
                                  "- - 0 - - | 0\r\n- - - 0 - | 0\r\n- - - - 0 | 0\r\nEND\r\n";

using pipelinerun::TableCase;

const TableCase kTables[] = {
    {"and5", nullptr, kFiveInputAnd, ""},
    {"bcd", "comb_dontcare.tbl", nullptr, ""},
    {"majority", "incomplete.tbl", nullptr, ""},
    {"wide", nullptr, pipelinerun::kWideTable, ""},
    {"constants", nullptr, pipelinerun::kConstantTable, ""},
    {"counter_D", "counter_d.tbl", nullptr, "D"},
    {"counter_JK", "counter_d.tbl", nullptr, "JK"},
    {"counter_SR", "counter_d.tbl", nullptr, "SR"},
    {"handshake_SR", "handshake_sr.tbl", nullptr, "SR"},
    {"detect_JK", "moore_jk.tbl", nullptr, "JK"},
    {"graycount_T", "updown_t.tbl", nullptr, "T"},
};

// Points into kGeometries and kTables, which live for the whole program.
struct GeometryCase {
    const Geometry* geometry;
    const TableCase* table;
};

void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.geometry->name << "_" << c.table->name;
}

// 8 geometries times 11 tables give 88 cases.
std::vector<GeometryCase> allCases() {
    std::vector<GeometryCase> cases;
    for (const Geometry& g : kGeometries) {
        for (const TableCase& t : kTables) cases.push_back({&g, &t});
    }
    return cases;
}

// A missing drawing passes only if the console shows one of these two refusal lines.
bool refusedClearly(const Lines& console) {
    for (const std::string& line : console) {
        if (line.find(" NOT REALIZABLE WITH TRIPLE FACTORED ") != std::string::npos ||
            line.find("DOES NOT FIT THE SHEET") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class SchematicGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Each case makes 40 runs: 2 samples, 5 limits and 4 modes. Inversion is on for even runs, and
// register outputs are on for every third run of a state machine.
TEST_P(SchematicGeometry, EveryDrawingComputesTheTableOrIsRefused) {
    const GeometryCase& c = GetParam();
    const std::string tableText = pipelinerun::tableText(*c.table);
    const bool stateMachine = *c.table->flipFlop != 0;
    const std::string flipFlop = stateMachine ? c.table->flipFlop : "D";
    const testsupport::OracleTable table = testsupport::parseOracleTable(tableText, flipFlop);
    const char* modes[] = {"", "/O", "/P", "/S /P /O"};
    int run = 0;
    for (const char sample : {'G', 'S'}) {
        for (int limit = 2; limit <= 6; ++limit) {
            for (const char* mode : modes) {
                ++run;
                const bool inv = run % 2 == 0;
                const bool registerOutputs = stateMachine && run % 3 == 0;
                const std::string library = c.geometry->name + std::string(1, sample) +
                                            std::to_string(limit);
                const std::string command =
                    pipelinerun::runCommand(mode, inv, registerOutputs, "/D" + library, *c.table);
                SCOPED_TRACE(command);
                // Every run writes t.tbl afresh in its own TempDir, so no earlier run's t.asc is
                // read.
                testsupport::TempDir dir;
                testsupport::writeFile("t.tbl", tableText);
                const Lines console = pipelinerun::runInProcess(toolDir(), command);
                if (!testsupport::exists("t.asc")) {
                    EXPECT_TRUE(refusedClearly(console)) << testing::PrintToString(console);
                    continue;
                }
                // The check reads the same reshaped library that drew the sheet, so pins are
                // placed by that geometry.
                EXPECT_EQ(asccheck::drawingMismatches(
                              readFile("t.asc"), readFile(toolDir() + "/" + library + ".lib"),
                              table),
                          "");
            }
        }
    }
}

// Test names join geometry and table, such as "spread_and5".
INSTANTIATE_TEST_SUITE_P(Libraries, SchematicGeometry, ::testing::ValuesIn(allCases()),
                         [](const auto& info) {
                             return std::string(info.param.geometry->name) + "_" +
                                    info.param.table->name;
                         });

} // namespace
