// Whole runs of the schematic output: the pipeline from the table file to the schematic and
// symbol texts with the real minimiser, every schematic checked independently (nets rebuilt
// from the text and the library, the drawn circuit simulated against the table) and both texts
// checked against the forms the import programs accept.
#include "gui/RegisterTools.h"
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "import/SchematicText.h"
#include "import/SymbolText.h"
#include "tests/convert/gates/SchematicChecker.h"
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

std::string withLimit(const std::string& library, int limit) {
    std::string text = library;
    const std::size_t at = text.find("\r\n4\r\n");
    text.replace(at, 5, "\r\n" + std::to_string(limit) + "\r\n");
    return text;
}

/// A tool directory of its own: the minimiser, the sample libraries and the sample geometry
/// under each gate-input limit 2..6 (G2.lib .. G6.lib); no import programs, so the texts stay.
const std::string& toolDir() {
    static const std::string dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tavrolo-sheet-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create the tool directory");
        }
        const std::string programs = testsupport::programDir();
        fs::create_symlink(programs + "/brevoxil.exe", pattern + "/brevoxil.exe");
        const std::string generics = readFile(programs + "/GENERICS.LIB");
        testsupport::writeFile(pattern + "/GENERICS.lib", generics);
        testsupport::writeFile(pattern + "/SCANGEN.lib", readFile(programs + "/SCANGEN.LIB"));
        for (int limit = 2; limit <= 6; ++limit) {
            testsupport::writeFile(pattern + "/G" + std::to_string(limit) + ".lib",
                                   withLimit(generics, limit));
        }
        return pattern;
    }();
    return dir;
}

struct ToolDirCleanup {
    ~ToolDirCleanup() {
        std::error_code ec;
        fs::remove_all(toolDir(), ec);
    }
};

Lines runInProcess(const std::string& commandLine) {
    static ToolDirCleanup cleanup;
    gui::registerTools();
    host::SetSelectCoverHandler([] { return std::string("-"); });
    host::SetAskLineHandler([] { return std::string(); });
    testsupport::FakeClock clock(host::LocalTime{}, 100);
    host::VectorLines memo;
    {
        host::OutputRedirect redirect(memo);
        host::RunTool(toolDir() + "/tavrolo", commandLine);
    }
    return memo.lines;
}

bool contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const char* const kWideTable = R"(TABLE wide
INPUT A B C D E
OUTPUT PAR XO ALL
" PAR is the parity of A to D, XO is (A xor B) and (C or D or E), ALL the product of all five.
  0 0 0 0 - | 0 0 0
  0 0 0 1 - | 1 0 0
  0 0 1 0 - | 1 0 0
  0 0 1 1 - | 0 0 0
  0 1 0 0 0 | 1 0 0
  0 1 0 0 1 | 1 1 0
  0 1 0 1 - | 0 1 0
  0 1 1 0 - | 0 1 0
  0 1 1 1 - | 1 1 0
  1 0 0 0 0 | 1 0 0
  1 0 0 0 1 | 1 1 0
  1 0 0 1 - | 0 1 0
  1 0 1 0 - | 0 1 0
  1 0 1 1 - | 1 1 0
  1 1 0 0 - | 0 0 0
  1 1 0 1 - | 1 0 0
  1 1 1 0 - | 1 0 0
  1 1 1 1 0 | 0 0 0
  1 1 1 1 1 | 0 0 1
END
)";

const char* const kConstantTable = R"(TABLE consts
INPUT A B C
OUTPUT ONE ZERO F NB
  0 0 - | 1 0 0 1
  0 1 - | 1 0 0 0
  1 0 - | 1 0 0 1
  1 1 - | 1 0 1 0
END
)";

struct TableCase {
    const char* name;
    const char* file; ///< an example of the program directory, or null for `text`
    const char* text;
    const char* flipFlop; ///< empty for a function table
};

std::string tableText(const TableCase& c) {
    return c.file ? readFile(testsupport::programDir() + "/examples/" + c.file) : c.text;
}

class SchematicMatrix : public ::testing::TestWithParam<TableCase> {};

TEST_P(SchematicMatrix, EverySchematicRealisesTheTable) {
    const TableCase& c = GetParam();
    const std::string text = tableText(c);
    const std::string flipFlop = *c.flipFlop ? c.flipFlop : "D";
    const bool stateMachine = *c.flipFlop != 0;
    const char* libraries[] = {"G2", "G3", "GENERICS", "G5", "G6", "SCANGEN"};
    const char* modes[] = {"", "/O", "/P", "/P /O", "/S"};
    int run = 0;
    for (const char* library : libraries) {
        for (const char* mode : modes) {
            for (const bool inv : {false, true}) {
                ++run;
                const bool registerOutputs = stateMachine && run % 3 == 0;
                const std::string command = std::string(mode) + (*mode ? " " : "") +
                                            (inv ? "/I " : "") + (registerOutputs ? "/R " : "") +
                                            "/D" + library + " t.tbl" +
                                            (stateMachine ? " " + flipFlop : "");
                SCOPED_TRACE(command);
                testsupport::TempDir dir;
                testsupport::writeFile("t.tbl", text);
                const Lines console = runInProcess(command);
                ASSERT_TRUE(contains(console, "       OUTPUT NOT CONVERTED INTO SCHEMATIC"))
                    << testing::PrintToString(console);
                const std::string sheet = readFile("t.asc");
                const std::string symbol = readFile("t.asy");
                const auto sheetCheck = import::checkSchematic(sheet);
                EXPECT_FALSE(sheetCheck.fault) << sheetCheck.fault->what << ": "
                                               << sheetCheck.fault->line;
                const auto symbolCheck = import::checkSymbol(symbol);
                EXPECT_FALSE(symbolCheck.fault) << symbolCheck.fault->what << ": "
                                                << symbolCheck.fault->line;
                const testsupport::OracleTable table = testsupport::parseOracleTable(text, flipFlop);
                EXPECT_EQ(schematiccheck::checkSchematic(
                              sheet, readFile(toolDir() + "/" + library + ".lib"), table),
                          "");
                EXPECT_FALSE(exists("t.sch"));
                EXPECT_FALSE(exists("isp_log.$$$"));
                EXPECT_FALSE(exists("exp_log.$$$"));
                EXPECT_FALSE(exists("esp_tbl.$$$"));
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

INSTANTIATE_TEST_SUITE_P(Tables, SchematicMatrix, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
