// Whole ABEL runs through the tool runner with the real minimiser. Each run has a program
// directory of its own, so that its TAVROLO.CFG can set ABEL_DEVICE_DATA. The logic of every
// module is checked independently: the test parses the module's equations and evaluates them on
// every input combination against the shared independent reading of the table file.
#include "tests/support/TableOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::splitLines;

// --- The module, as the check reads it -----------------------------------------------------

/// One assignment of the module: "!"? name ("=" or ":=") expression.
struct Assignment {
    // Set when the statement starts with '!'. expectRealises inverts the evaluated expression with
    // it, so "!F = X" counts as F being the complement of X.
    bool complemented = false;
    // True for ":=" statements. expectRealises requires this for exactly the equations of state
    // variables and rejects it for user outputs.
    bool registered = false;
    // The right-hand side after '=', with spaces already removed and the ';' dropped. Evaluator
    // parses it later for each input combination.
    std::string expression;
};

/// The assignments between "Equations" and the end, comments and the flip-flop lines left out;
/// a statement may run over several lines up to its ';'.
std::map<std::string, Assignment> readAssignments(const std::string& module) {
    // Keyed by the left-hand name without the '!' and the ':'. A second equation for the same name
    // fails the test and then replaces the first.
    std::map<std::string, Assignment> result;
    const std::vector<std::string> lines = splitLines(module);
    // Only a line that is exactly "Equations" opens the section. If no such line is found, the
    // test fails and the map is returned empty.
    auto line = std::find(lines.begin(), lines.end(), "Equations");
    if (line == lines.end()) {
        ADD_FAILURE() << "no Equations section";
        return result;
    }
    std::string statement;
    // The search starts after the "Equations" line and stops at the first line beginning with "End
    // " (such as "End SMALL"). Text that is still open at that point is reported after the loop.
    for (++line; line != lines.end() && !line->starts_with("End "); ++line) {
        // Empty lines and lines starting with '"' are skipped even in the middle of a statement.
        // This keeps comment lines out of a statement that runs over several lines.
        if (line->empty() || line->front() == '"') {
            continue;
        }
        // Lines are joined with nothing between them. This is harmless here because every space is
        // removed once the statement is complete.
        statement += *line;
        // statement cannot be empty here because empty lines were skipped. A statement is complete
        // only when the joined text ends in ';'.
        if (statement.back() != ';') {
            continue;
        }
        statement.pop_back();
        // Removing the spaces makes the parsing below position-based. For example, "F = A&!B # C"
        // becomes "F=A&!B#C".
        statement.erase(std::remove(statement.begin(), statement.end(), ' '), statement.end());
        // Statements on the flipflops group (for example "flipflops.clk = ...") are not signal
        // equations and are dropped.
        if (!statement.starts_with("flipflops.")) {
            Assignment a;
            std::size_t at = 0;
            if (statement[0] == '!') {
                a.complemented = true;
                at = 1;
            }
            const std::size_t equals = statement.find('=');
            // A ':' just before the first '=' marks a registered assignment. The "equals > 0" test
            // keeps equals - 1 in range.
            a.registered = equals > 0 && statement[equals - 1] == ':';
            // The name runs from after any '!' to before the ':' or '='. For example, "!Q1:=X": at
            // = 1, equals = 4, registered, so the length is 4 - 1 - 1 = 2 and the name is "Q1".
            const std::string name = statement.substr(at, equals - at - (a.registered ? 1 : 0));
            a.expression = statement.substr(equals + 1);
            EXPECT_FALSE(result.count(name)) << "two equations for " << name;
            result[name] = a;
        }
        statement.clear();
    }
    // Text left over after the section ends never reached a ';'.
    EXPECT_TRUE(statement.empty()) << "unterminated: " << statement;
    return result;
}

/// Evaluates an expression of names, 0, 1, '!', '&', '#' and parentheses; '!' binds tightest,
/// then '&', then '#'.
class Evaluator {
public:
    // Only references to the text and the values are kept, so both must outlive the evaluator. In
    // expectRealises it is a temporary used within a single expression.
    Evaluator(const std::string& text, const std::map<std::string, bool>& values)
        : text_(text), values_(values) {}

    // After a complete sum, every character must have been consumed. Anything left over, such as a
    // stray ')', raises an error instead of being silently ignored.
    bool value() {
        const bool v = sum();
        if (pos_ != text_.size()) {
            throw std::runtime_error("unexpected '" + text_.substr(pos_) + "'");
        }
        return v;
    }

private:
    // product() is called before "|| v" so that it always runs. Written as "v || product()",
    // short-circuiting would skip the parse and leave pos_ on the '#' operand, so the
    // trailing-text check would fail.
    bool sum() {
        bool v = product();
        while (take('#')) {
            v = product() || v;
        }
        return v;
    }
    // factor() comes first for the same reason as in sum(). Every operand must be parsed, even
    // once v is already false.
    bool product() {
        bool v = factor();
        while (take('&')) {
            v = factor() && v;
        }
        return v;
    }
    bool factor() {
        // The recursion lets '!' be repeated. "!!A" reads as A.
        if (take('!')) {
            return !factor();
        }
        if (take('(')) {
            const bool v = sum();
            if (!take(')')) {
                throw std::runtime_error("missing ')' in " + text_);
            }
            return v;
        }
        // A name runs up to the next operator or parenthesis. If an operator stands where an
        // operand belongs, the name is empty and is reported as an unknown signal.
        std::size_t end = pos_;
        while (end < text_.size() && std::string("!&#()").find(text_[end]) == std::string::npos) {
            ++end;
        }
        const std::string name = text_.substr(pos_, end - pos_);
        pos_ = end;
        if (name == "0" || name == "1") {
            return name == "1";
        }
        // A name that is not a table input throws. expectRealises catches the error and records it
        // as a test failure.
        const auto it = values_.find(name);
        if (it == values_.end()) {
            throw std::runtime_error("unknown signal '" + name + "'");
        }
        return it->second;
    }
    // Consumes one character only if it matches. The parser never skips spaces, so they must have
    // been removed beforehand.
    bool take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    const std::string& text_;
    const std::map<std::string, bool>& values_;
    // The index of the next unread character in text_.
    std::size_t pos_ = 0;
};

/// Checks the module's equations against the table on every combination: a user output by its
/// own equation, the D input of a state variable by the registered equation of that variable
/// (its next state).
void expectRealises(const std::string& tableText, const std::string& module) {
    // The oracle reads the table with the "D" argument. Its state-variable outputs are the ones
    // the registered equations are compared with.
    const testsupport::OracleTable table = testsupport::parseOracleTable(tableText, "D");
    // At most 16 inputs, so at most 2^16 = 65536 combinations are evaluated per module.
    ASSERT_LE(table.inputs.size(), 16u);
    const std::map<std::string, Assignment> assignments = readAssignments(module);
    // The first stateVars output columns belong to state variables, whose equations carry the
    // variable's input name. For the counter table, the inputs are Q1, Q0, EN, CLR and stateVars
    // is 2, so k = 0 and 1 look up Q1 and Q0, and k = 2 looks up outputs[2], which is CY.
    auto equationOf = [&](std::size_t k) {
        return static_cast<int>(k) < table.stateVars ? table.inputs[k] : table.outputs[k];
    };
    // Every equation is checked to exist before any evaluation. The ASSERT returns from the
    // function, so assignments.at() inside the lambda cannot miss.
    for (std::size_t k = 0; k < table.outputs.size(); ++k) {
        const auto it = assignments.find(equationOf(k));
        ASSERT_NE(it, assignments.end()) << "no equation for " << equationOf(k);
        EXPECT_EQ(it->second.registered, static_cast<int>(k) < table.stateVars) << it->first;
    }
    const std::string report = testsupport::oracleMismatches(table, [&](std::uint64_t m) {
        std::map<std::string, bool> values;
        // Each table input gets its bit of combination m, keyed by name, which is how Evaluator
        // looks signals up.
        for (std::size_t j = 0; j < table.inputs.size(); ++j) {
            values[table.inputs[j]] = testsupport::inputBit(m, static_cast<int>(j));
        }
        std::vector<int> result;
        for (std::size_t k = 0; k < table.outputs.size(); ++k) {
            const Assignment& a = assignments.at(equationOf(k));
            try {
                // The comparison "!= complemented" flips the result for a '!' equation. The bool
                // becomes 0 or 1 in the int vector the oracle compares.
                result.push_back(Evaluator(a.expression, values).value() != a.complemented);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                // -1 stands for a value that could not be computed. It is still pushed so that
                // each later output keeps its index.
                result.push_back(-1);
            }
        }
        return result;
    });
    // oracleMismatches returns an empty string only when every combination agrees.
    EXPECT_EQ(report, "");
}

// --- Runs ----------------------------------------------------------------------------------

/// F = AB' + C: one minimal cover, so the module is known but for the order of its terms.
constexpr const char* kSmallTable = R"(TABLE small
INPUT A B C
OUTPUT F
0 0 0 | 0
0 0 1 | 1
0 1 0 | 0
0 1 1 | 1
1 0 0 | 1
1 0 1 | 1
1 1 0 | 0
1 1 1 | 1
END
)";

/// A BCD digit classifier with pins for some of its signals and don't cares.
constexpr const char* kBcdTable = R"(TABLE bcd
INPUT B3 B2 B1 B0
OUTPUT PRIME ODD GE5
#DEVICE P16L8
#PINS 2=B3 3=B2 4=B1 5=B0 19=PRIME
0 0 0 0 | 0 0 0
0 0 0 1 | 0 1 0
0 0 1 0 | 1 0 0
0 0 1 1 | 1 1 0
0 1 0 0 | 0 0 0
0 1 0 1 | 1 1 1
0 1 1 0 | 0 0 1
0 1 1 1 | 1 1 1
1 0 0 0 | 0 0 1
1 0 0 1 | 0 1 1
1 0 1 - | - - -
1 1 - - | - - -
END
)";

/// A two-bit counter with enable, synchronous clear and carry, its device and pins given.
constexpr const char* kCounterTable = R"(TABLE cnt
INPUT EN CLR
OUTPUT CY
#DEVICE P22V10
#PINS 1=FF.CLK 13=FF.AR 2=EN 3=CLR 23=CY 22=Q1
STATES
S0 00
S1 01
S2 10
S3 11
END
S0 0 0 | S0 0
S0 1 0 | S1 0
S1 0 0 | S1 0
S1 1 0 | S2 0
S2 0 0 | S2 0
S2 1 0 | S3 0
S3 0 0 | S3 0
S3 1 0 | S0 1
S0 - 1 | S0 0
S1 - 1 | S0 0
S2 - 1 | S0 0
S3 - 1 | S0 0
END
)";

// The tests all share one program directory, which is built once for the suite. Each test creates
// a TempDir before calling run, and run writes t.tbl and reads results by relative name.
class AbelEndToEnd : public ::testing::Test {
protected:
    /// A program directory with the tool runner and the minimiser, linked where the file system
    /// allows it, so that the run reads the configuration this test writes there.
    static void SetUpTestSuite() {
        // mkdtemp replaces the trailing XXXXXX in place. That is why the pattern is passed as a
        // writable buffer and then kept as the directory's name.
        std::string pattern = (fs::temp_directory_path() / "tavrolo-abel-prog-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        programDir_ = pattern;
        for (const char* program : {"toolrun", "brevoxil.exe"}) {
            const fs::path from = fs::path(testsupport::programDir()) / program;
            std::error_code ec;
            // A hard link can fail, for example across file systems. The error code is then set
            // instead of an exception being thrown, and the file is copied instead.
            fs::create_hard_link(from, programDir_ / program, ec);
            if (ec) {
                fs::copy_file(from, programDir_ / program);
            }
        }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        fs::remove_all(programDir_, ec);
    }

    /// Runs `toolrun tavrolo WORDS` on the table as t.tbl with the configuration (none when
    /// empty); the console lines.
    std::vector<std::string> run(const std::string& table, const std::vector<std::string>& words,
                                 const std::string& config) {
        const fs::path cfg = programDir_ / "TAVROLO.CFG";
        // The configuration is removed before every run. Without this, a configuration written by
        // an earlier test would still apply to a run that asks for none.
        fs::remove(cfg);
        if (!config.empty()) {
            // The text is converted to CRLF line ends, and the added "\n" terminates the last line
            // as well.
            testsupport::writeFile(cfg.string(), testsupport::crlf(config + "\n"));
        }
        testsupport::writeFile("t.tbl", testsupport::crlf(table));
        // toolrun receives "tavrolo" first, followed by the test's words.
        std::vector<std::string> args{"tavrolo"};
        args.insert(args.end(), words.begin(), words.end());
        // The toolrun copy in programDir_ is started, so that directory is its program directory.
        // Only the standard output is split into the returned lines.
        return splitLines(testsupport::runProgram((programDir_ / "toolrun").string(), args).out);
    }

    // Defined once, just below, and shared by every test of the suite and of AbelRuns.
    static fs::path programDir_;
};

fs::path AbelEndToEnd::programDir_;

// Matches whole lines only. A line that merely contains the text does not count.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Files that a finished run must not leave behind in the current directory.
const char* const kTemporaryFiles[] = {"exp_log.$$$", "exp_tbl.$$$", "exp_chk.$$$",
                                       "esp_chk.$$$", "esp_tbl.$$$", "exp_tbl.###",
                                       "esp_tbl.###", "exp_res.$$$", "exp_lck.$$$"};

void expectNoTemporaryFiles() {
    for (const char* name : kTemporaryFiles) {
        EXPECT_FALSE(testsupport::exists(name)) << name;
    }
}

TEST_F(AbelEndToEnd, FunctionTableModule) {
    testsupport::TempDir dir;
    const std::vector<std::string> console = run(kSmallTable, {"/A", "t.tbl"}, "");
    ASSERT_FALSE(console.empty());
    // The last console line reports success. A failed run would end in an error line instead.
    EXPECT_EQ(console.back(), "Abel file successfully created");
    const std::string module = readFile("t.abl");
    std::vector<std::string> lines = splitLines(module);
    // The exact line count guards the indices used below: 2 for the date and 24 for the equation.
    ASSERT_EQ(lines.size(), 31u) << module;
    EXPECT_TRUE(std::regex_match(
        lines[2], std::regex("\" Generated by Tavrolo 4\\.61 on (Sunday, |Monday, |Tuesday, "
                             "|Wednesday, |Thursday |Friday, |Saturday, )[A-Z][a-z]+ "
                             "[0-9]{1,2}, [0-9]{4}; [0-2][0-9]:[0-5][0-9]")))
        << lines[2];
    // The date varies from run to run. Once its shape has been checked, it is replaced so that the
    // whole module can be compared literally.
    lines[2] = "(date)";
    // The minimiser's term order is its own.
    EXPECT_TRUE(lines[24] == "F = A&!B # C;" || lines[24] == "F = C # A&!B;") << lines[24];
    lines[24] = "(equation)";
    // Compares the whole layout, including the pin list without numbers, the statistics comments
    // and the commented test vectors.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Module SMALL",
                         "Title        'Tavrolo table: t.tbl'",
                         "(date)",
                         "",
                         "A              pin  ;",
                         "B              pin  ;",
                         "C              pin  ;",
                         "F              pin  ;",
                         "",
                         "h,l,z,c,x = 1,0,.z.,.c.,.x.;",
                         "",
                         "",
                         "\" MINIMIZATION RESULT STATISTICS",
                         "\" ==============================",
                         "\" FOUND 2 ESSENTIAL PRODUCT TERMS",
                         "\" MAXIMUM FANIN:                1",
                         "\" TOTAL LITERAL COUNT:          5",
                         "\" MAXIMUM PRODUCT TERM SIZE:    2",
                         "\" MAXIMUM OUTPUT FUNCTION SIZE: 2",
                         "\" INDIVIDUAL OUTPUT FUNCTION SIZE:",
                         "\"     1:         F              2",
                         "",
                         "Equations",
                         "",
                         "(equation)",
                         "",
                         "\" TO SUPPLY TESTVECTORS UNQUOTE THE FOLLOWING LINES AND APPEND THE "
                         "REQUIRED BIT PATTERNS",
                         "\" Test_vectors ([A,B,C]",
                         "\"            -> [F])",
                         "",
                         "End SMALL",
                     }));
    // The layout comparison above cannot prove the equation's logic. This check evaluates it
    // against the table.
    expectRealises(kSmallTable, module);
    expectNoTemporaryFiles();
}

// One parameterised run: the words after "tavrolo", the TAVROLO.CFG text (empty means no file),
// lines the module must and must not contain, and whether the illegal-value warning is expected.
struct AbelCase {
    const char* id;
    const char* table;
    std::vector<std::string> words;
    std::string config;
    std::vector<std::string> present; // module lines
    std::vector<std::string> absent = {};
    bool warned = false;
};

const std::vector<AbelCase> kAbelCases = {
    {"FunctionNormal",
     kBcdTable,
     {"/A", "t.tbl"},
     "ABEL_DEVICE_DATA = NORMAL",
     {"PAL device   'P16L8';", "B3             pin 2 ;", "PRIME          pin 19 ;",
      "ODD            pin  ;"}},
    {"FunctionRequestProductOfSums",
     kBcdTable,
     {"/A", "/P", "t.tbl"},
     "ABEL_DEVICE_DATA = REQUEST",
     {"PAL device   'P16L8';", "B0             pin 5 ;", "GE5            pin ??? ;"}},
    {"FunctionSkipOffCoverEachOutputAlone",
     kBcdTable,
     {"/S", "/A", "/O", "t.tbl"},
     "ABEL_DEVICE_DATA = SKIP",
     {"B3             pin  ;", "PRIME          pin  ;"},
     {"PAL device   'P16L8';"}},
    {"StateMachineNormal",
     kCounterTable,
     {"/A", "t.tbl", "D"},
     "ABEL_DEVICE_DATA = NORMAL",
     {"PAL device   'P22V10';", "cp             pin 1 ;", "ar             pin 13 ;",
      "EN             pin 2 ;", "Q1             node IsType 'Reg' ;",
      "Q0             node IsType 'Reg' ;", "flipflops = [ Q1, Q0 ];", "\" Test_vectors ([EN,CLR]",
      "\"            -> [CY])"}},
    {"StateMachineRegisterOutputRequest",
     kCounterTable,
     {"/A", "/R", "t.tbl", "D"},
     "ABEL_DEVICE_DATA = REQUEST",
     {"Q1             pin 22 IsType 'Reg' ;", "Q0             pin ??? IsType 'Reg' ;",
      "\"            -> [Q1,Q0,CY])"}},
    {"StateMachineSkipProductOfSums",
     kCounterTable,
     {"/A", "/P", "/R", "t.tbl", "D"},
     "ABEL_DEVICE_DATA = SKIP",
     {"cp             pin  ;", "Q1             pin  IsType 'Reg' ;"},
     {"PAL device   'P22V10';"}},
    {"StateMachineIllegalValueOffCoverWordJK",
     kCounterTable,
     {"/A", "/O", "t.tbl", "JK"},
     "ABEL_DEVICE_DATA = maybe",
     {"PAL device   'P22V10';", "cp             pin 1 ;"},
     {},
     true},
    {"StateMachineNoConfigurationProductOfSumsOffCover",
     kCounterTable,
     {"/A", "/P", "/O", "t.tbl", "D"},
     "",
     {"PAL device   'P22V10';", "ar             pin 13 ;"}},
};

// Lets gtest print a case by its id instead of dumping its bytes.
void PrintTo(const AbelCase& c, std::ostream* os) {
    *os << c.id;
}

class AbelRuns : public AbelEndToEnd, public ::testing::WithParamInterface<AbelCase> {};

TEST_P(AbelRuns, DeviceDataAndOptions) {
    // The four warning lines, including the empty lines before and after. std::search requires
    // them to appear consecutively in the console output.
    const std::vector<std::string> illegal = {
        "", "WARNING: ILLEGAL VALUE MAYBE FOR ABEL_DEVICE_DATA IN CONFIGURATION FILE TAVROLO.CFG;",
        "         ASSUMING VALUE NORMAL", ""};
    const AbelCase& c = GetParam();
    testsupport::TempDir dir;
    const std::vector<std::string> console = run(c.table, c.words, c.config);
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back(), "Abel file successfully created");
    // The check goes both ways. A valid or missing configuration must not produce the warning, and
    // "maybe" must.
    EXPECT_EQ(std::search(console.begin(), console.end(), illegal.begin(), illegal.end()) !=
                  console.end(),
              c.warned);
    const std::string module = readFile("t.abl");
    const std::vector<std::string> lines = splitLines(module);
    for (const std::string& line : c.present) {
        EXPECT_TRUE(contains(lines, line)) << line;
    }
    for (const std::string& line : c.absent) {
        EXPECT_FALSE(contains(lines, line)) << line;
    }
    // The cases spot-check only a few lines, but every module is still checked in full against the
    // table's logic.
    expectRealises(c.table, module);
    expectNoTemporaryFiles();
}

// Test names come from each case's id, so they stay readable in the gtest output.
INSTANTIATE_TEST_SUITE_P(Abel, AbelRuns, ::testing::ValuesIn(kAbelCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST_F(AbelEndToEnd, FaultyPinsWriteNoModule) {
    testsupport::TempDir dir;
    std::string table = kCounterTable;
    // Adds a second signal on pin 23, which CY already uses, so the pins line is rejected.
    table.replace(table.find("22=Q1"), 5, "22=Q1 23=Q0");
    // An earlier t.abl is written first, so the test can tell "not written" apart from "written
    // again".
    testsupport::writeFile("t.abl", "earlier module\r\n");
    const std::vector<std::string> console = run(table, {"/A", "t.tbl", "D"}, "");
    ASSERT_GE(console.size(), 3u);
    // The expected lines come last, in the order: the duplicate pin, the whole rejected pins line,
    // then the refusal to write.
    EXPECT_EQ(console[console.size() - 3], "DUPLICATE PIN: 23");
    EXPECT_EQ(console[console.size() - 2],
              "ERROR IN ABEL PINS LINE: # PINS 1=FF.CLK 13=FF.AR 2=EN 3=CLR 23=CY 22=Q1 23=Q0");
    EXPECT_EQ(console.back(), "RESULT FILE t.abl NOT WRITTEN");
    // The module of an earlier run stays as it was.
    EXPECT_EQ(readFile("t.abl"), "earlier module\r\n");
    expectNoTemporaryFiles();
}

// Names at the edges of what an ABEL compiler takes give a module as before; one name past them
// gives no module at all.
TEST_F(AbelEndToEnd, NamesAnAbelCompilerTakesAndRefuses) {
    // A 31-character name, alongside names that begin with '_' or contain digits, must still
    // produce a module.
    const std::string longest(31, 'L');
    const std::string table = "TABLE t_1\nINPUT _A IN1 " + longest +
                              "\nOUTPUT Z\n0 0 - | 0\n0 1 - | 1\n1 - 0 | 1\n1 - 1 | 0\nEND\n";
    {
        testsupport::TempDir dir;
        const std::vector<std::string> console = run(table, {"/A", "t.tbl"}, "");
        ASSERT_FALSE(console.empty());
        EXPECT_EQ(console.back(), "Abel file successfully created");
        expectRealises(table, readFile("t.abl"));
        expectNoTemporaryFiles();
    }
    {
        testsupport::TempDir dir;
        std::string refused = table;
        // Only the hyphen differs from the accepted table, so the refusal can only come from that
        // name.
        refused.replace(refused.find("IN1"), 3, "IN-1");
        const std::vector<std::string> console = run(refused, {"/A", "t.tbl"}, "");
        ASSERT_GE(console.size(), 2u);
        EXPECT_EQ(console[console.size() - 2], "ERROR: SIGNAL NAME IN-1 IS NOT AN ABEL IDENTIFIER");
        EXPECT_EQ(console.back(), "RESULT FILE t.abl NOT WRITTEN");
        // Whatever is in t.abl, it must not contain a module.
        EXPECT_EQ(readFile("t.abl").find("Module"), std::string::npos);
        expectNoTemporaryFiles();
    }
}

TEST_F(AbelEndToEnd, ExampleTable) {
    testsupport::TempDir dir;
    // The example table shipped in the program directory is converted with /R and D. Its module
    // must name the P22V10 and realise the table.
    const std::string table = readFile(testsupport::programDir() + "/examples/abel_counter.tbl");
    ASSERT_FALSE(table.empty());
    const std::vector<std::string> console = run(table, {"/A", "/R", "t.tbl", "D"}, "");
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back(), "Abel file successfully created");
    const std::string module = readFile("t.abl");
    EXPECT_NE(module.find("PAL device   'P22V10';"), std::string::npos);
    expectRealises(table, module);
}

} // namespace
