// Whole runs of the driver through the test runner, with the real expander, minimiser and
// converters; the minimised cover is checked against the table by evaluating it here.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

using testsupport::TempDir;
using Lines = std::vector<std::string>;

const Lines kRunFiles{"exp_log.$$$", "exp_tbl.$$$", "exp_chk.$$$", "esp_chk.$$$",
                      "esp_tbl.$$$", "exp_tbl.###", "esp_tbl.###", "exp_res.$$$",
                      "exp_lck.$$$"};

struct Term {
    std::string input;
    std::string output;
};

Term splitRow(const std::string& row) {
    const std::size_t blank = row.find(' ');
    return {row.substr(0, blank), row.substr(blank + 1)};
}

bool cubeContains(const std::string& cube, const std::string& point) {
    for (std::size_t i = 0; i < cube.size(); ++i) {
        if (cube[i] != '-' && cube[i] != point[i]) {
            return false;
        }
    }
    return true;
}

Lines pointsOf(const std::string& cube) {
    Lines points{""};
    for (char c : cube) {
        Lines next;
        for (const std::string& p : points) {
            if (c != '1') {
                next.push_back(p + '0');
            }
            if (c != '0') {
                next.push_back(p + '1');
            }
        }
        points = next;
    }
    return points;
}

/// The minimised cover as the table converter printed it into the result file: the term lines
/// after the last ruler, with a product-of-sums result's input literals turned back.
std::vector<Term> minimisedCover(const Lines& result, bool productOfSums) {
    auto ruler = std::find_if(result.rbegin(), result.rend(), [](const std::string& line) {
        return !line.empty() && line.find_first_not_of('=') == std::string::npos;
    });
    std::vector<Term> cover;
    for (auto it = ruler.base(); it != result.end(); ++it) {
        const std::size_t bar = it->find(" | ");
        if (bar == std::string::npos) {
            continue;
        }
        Term term{it->substr(0, bar), it->substr(bar + 3)};
        if (productOfSums) {
            for (char& c : term.input) {
                c = c == '0' ? '1' : c == '1' ? '0' : c;
            }
        }
        cover.push_back(term);
    }
    return cover;
}

/// Every point that a row puts into an output's on set (or, for a complement cover, its off
/// set) lies in a term of that output, and no point of the other set does.
void expectImplements(const std::vector<Term>& cover, const Lines& rows, bool complement) {
    ASSERT_FALSE(cover.empty());
    for (const std::string& text : rows) {
        const Term row = splitRow(text);
        for (const std::string& point : pointsOf(row.input)) {
            for (std::size_t k = 0; k < row.output.size(); ++k) {
                const char c = row.output[k];
                if (c != '0' && c != '1') {
                    continue;
                }
                const bool covered = std::any_of(cover.begin(), cover.end(), [&](const Term& t) {
                    return t.output.size() == row.output.size() && t.output[k] != '.' &&
                           cubeContains(t.input, point);
                });
                EXPECT_EQ(covered, (c == '1') != complement)
                    << "row " << text << ", point " << point << ", output " << k + 1;
            }
        }
    }
}

/// The driver's and the supplement tool's lines, from the completeness check on to the result.
Lines pipelineLines(const Lines& console) {
    auto first = std::find(console.begin(), console.end(), "CHECKING COMPLETENESS OF INPUT TABLE");
    auto last = std::find(first, console.end(), "MINIMIZATION RESULT STATISTICS");
    return Lines(first, last);
}

void expectNoRunFilesLeft() {
    for (const std::string& name : kRunFiles) {
        EXPECT_FALSE(testsupport::exists(name)) << name;
    }
}

Lines resultLines() {
    return testsupport::splitLines(testsupport::readFile("t.min"));
}

bool hasMinimisedTable(const Lines& result) {
    return std::find(result.begin(), result.end(), "MINIMIZATION RESULT STATISTICS") !=
           result.end();
}

class TavroloRunTest : public ::testing::Test {
protected:
    void writeTable(const std::string& text) {
        testsupport::writeFile("t.tbl", testsupport::crlf(text));
    }
    TempDir dir;
};

// Complete, with don't cares; its rows as the expanded table holds them.
constexpr const char* kComplete = "TABLE complete\n"
                                  "INPUT A B C\n"
                                  "OUTPUT X Y\n"
                                  "000 | 0 1\n"
                                  "001 | 1 0\n"
                                  "010 | 1 -\n"
                                  "011 | 0 1\n"
                                  "1-- | - 1\n"
                                  "END\n";
const Lines kCompleteRows{"000 01", "001 10", "010 1-", "011 01", "1-- -1"};

struct ModeCase {
    const char* name;
    Lines options;
    bool single;
    bool pos;
    bool off;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

const ModeCase kModeCases[] = {
    {"MultipleOutputs", {}, false, false, false},
    {"ProductOfSums", {"/P"}, false, true, false},
    {"OffCover", {"/O"}, false, false, true},
    {"ProductOfSumsOfTheOffCover", {"/P", "/O"}, false, true, true},
    {"SingleOutputs", {"/S"}, true, false, false},
    {"SingleOutputsProductOfSums", {"/S", "/P"}, true, true, false},
    {"SingleOutputsOffCover", {"/S", "/O"}, true, false, true},
};

// One test per mode, since each run of the expander takes its start-up pause.
class CompleteTableRunTest : public TavroloRunTest,
                             public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CompleteTableRunTest, ResultImplementsTheTable) {
    const ModeCase& c = GetParam();
    writeTable(kComplete);
    Lines words = c.options;
    words.push_back("t.tbl");
    const Lines console = testsupport::toolrun("tavrolo", words);
    const Lines expected =
        c.single ? Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION: 1",
                         "MINIMIZING FUNCTION: 2", "", ""}
                 : Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE", ""};
    EXPECT_EQ(pipelineLines(console), expected);
    expectNoRunFilesLeft();
    const Lines result = resultLines();
    ASSERT_TRUE(hasMinimisedTable(result));
    // A product-of-sums or an off-cover result alone is a cover of the complement.
    expectImplements(minimisedCover(result, c.pos), kCompleteRows, c.pos != c.off);
}

INSTANTIATE_TEST_SUITE_P(Modes, CompleteTableRunTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Majority of three inputs without the rows 011 and 101.
constexpr const char* kIncomplete = "TABLE majority\n"
                                    "INPUT A B C\n"
                                    "OUTPUT M\n"
                                    "000 | 0\n"
                                    "001 | 0\n"
                                    "010 | 0\n"
                                    "100 | 0\n"
                                    "11- | 1\n"
                                    "END\n";
const Lines kIncompleteRows{"000 0", "001 0", "010 0", "100 0", "11- 1"};

class IncompleteTableRunTest : public TavroloRunTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(IncompleteTableRunTest, MissingRowsTakeTheAnsweredCover) {
    const std::string answer = GetParam();
    const Lines question{"CHECKING COMPLETENESS OF INPUT TABLE",
                         "INCOMPLETELY SPECIFIED INPUT TABLE; MISSING COVER:", "=======", "ABC   M",
                         "======="};
    writeTable(kIncomplete);
    const Lines console = testsupport::toolrun("tavrolo", {"t.tbl"}, answer + "\n");
    const Lines lines = pipelineLines(console);
    ASSERT_GE(lines.size(), 10U);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5), question);
    Lines missing(lines.begin() + 5, lines.begin() + 7);
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(missing, (Lines{"011 | ?", "101 | ?"}));
    EXPECT_EQ(Lines(lines.begin() + 7, lines.end()),
              (Lines{"", "ADD ABOVE TERMS TO ON-/DC-/OFF-COVER OR ABORT PROGRAM",
                     "SELECTED COVER: ( 1 = ON; - = DC; 0 = OFF; Q = Abort ) > " + answer,
                     "MINIMIZING FUNCTION TABLE", ""}));
    expectNoRunFilesLeft();
    const Lines result = resultLines();
    for (const char* row : {"011 | ", "101 | "}) {
        EXPECT_NE(std::find(result.begin(), result.end(), row + answer), result.end());
    }
    ASSERT_TRUE(hasMinimisedTable(result));
    Lines rows = kIncompleteRows;
    rows.push_back("011 " + answer);
    rows.push_back("101 " + answer);
    expectImplements(minimisedCover(result, false), rows, false);
}

INSTANTIATE_TEST_SUITE_P(Answers, IncompleteTableRunTest, ::testing::Values("1", "-", "0"),
                         [](const auto& info) {
                             const std::string a = info.param;
                             return a == "1"   ? std::string("OnCover")
                                    : a == "-" ? std::string("DontCare")
                                               : std::string("OffCover");
                         });

// The run says that it ended and that it wrote no result; the result of an earlier run stays.
TEST_F(TavroloRunTest, AbortAtTheCoverQuestionEndsTheRun) {
    writeTable(kIncomplete);
    testsupport::writeFile("t.min", "earlier result\r\n");
    const Lines console = testsupport::toolrun("tavrolo", {"t.tbl"}, "Q\n");
    ASSERT_GE(console.size(), 3u);
    EXPECT_EQ(Lines(console.end() - 3, console.end()),
              (Lines{"SELECTED COVER: ( 1 = ON; - = DC; 0 = OFF; Q = Abort ) > Q",
                     "PROGRAM ABORTED", "RESULT FILE t.min NOT WRITTEN"}));
    expectNoRunFilesLeft();
    EXPECT_EQ(testsupport::readFile("t.min"), "earlier result\r\n");
}

// A Gray-code counter for T flip-flops whose output TOP depends on the state only.
constexpr const char* kGrayCounter = "TABLE graycount\n"
                                     "INPUT UP\n"
                                     "OUTPUT TOP\n"
                                     "STATES\n"
                                     "G0 00\n"
                                     "G1 01\n"
                                     "G2 11\n"
                                     "G3 10\n"
                                     "END\n"
                                     "G0 1 G1 0\n"
                                     "G0 0 G3 0\n"
                                     "G1 1 G2 0\n"
                                     "G1 0 G0 0\n"
                                     "G2 1 G3 0\n"
                                     "G2 0 G1 0\n"
                                     "G3 1 G0 1\n"
                                     "G3 0 G2 1\n"
                                     "END\n";
// Inputs Q1 Q0 UP, outputs _T1 _T0 TOP: a toggle wherever the code bit changes.
const Lines kGrayCounterRows{"001 010", "000 100", "011 100", "010 010",
                             "111 010", "110 100", "101 101", "100 011"};

TEST_F(TavroloRunTest, MooreMachineNeedsAndPassesTheSecondPass) {
    writeTable(kGrayCounter);
    const Lines console = testsupport::toolrun("tavrolo", {"/M", "t.tbl", "T"});
    EXPECT_EQ(pipelineLines(console),
              (Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE",
                     "SECOND PASS REQUIRED FOR MOORE TYPE REALISATION", ""}));
    expectNoRunFilesLeft();
    const Lines result = resultLines();
    ASSERT_TRUE(hasMinimisedTable(result));
    const std::vector<Term> cover = minimisedCover(result, false);
    expectImplements(cover, kGrayCounterRows, false);
    // Moore type: no term of the output TOP reads the input UP.
    for (const Term& term : cover) {
        if (term.output.size() == 3 && term.output[2] != '.') {
            EXPECT_EQ(term.input[2], '-') << term.input;
        }
    }
}

// A counter whose carry depends on the enable input: a Mealy machine.
constexpr const char* kMealyCounter = "TABLE counter\n"
                                      "INPUT EN\n"
                                      "OUTPUT CY\n"
                                      "STATES\n"
                                      "S0 0\n"
                                      "S1 1\n"
                                      "END\n"
                                      "S0 0 S0 0\n"
                                      "S0 1 S1 0\n"
                                      "S1 0 S1 0\n"
                                      "S1 1 S0 1\n"
                                      "END\n";

// A refused machine is named with the state whose rows give one output both values, and that
// output, beside the refusal.
TEST_F(TavroloRunTest, MealyMachineIsRefusedUnderMooreEnforcement) {
    struct Case {
        const char* name;
        const char* table;
        const char* flipFlops;
        const char* cause;
    };
    // Output Z depends on the state only; W on the input X in the state written 'two', whose
    // code leaves its second state variable open.
    const std::string secondOutput = "TABLE detect\nINPUT X\nOUTPUT Z W\nSTATES\n"
                                     "idle 00\none 01\ntwo 1-\nEND\n"
                                     "idle 0 | idle 0 0\nidle 1 | one 0 0\n"
                                     "one 0 | idle 0 0\none 1 | two 0 0\n"
                                     "two 0 | idle 1 0\ntwo 1 | two 1 1\nEND\n";
    // The first state in the table's order that needs both values is the one named.
    const std::string twoStates = "TABLE pair\nINPUT X\nOUTPUT Y\nSTATES\nA 0\nB 1\nEND\n"
                                  "A 0 | A 0\nB 0 | B 0\nB 1 | A 1\nA 1 | B 1\nEND\n";
    const Case cases[] = {
        {"carry", kMealyCounter, "D", ", STATE S1 NEEDS BOTH 0 AND 1 ON OUTPUT CY"},
        {"second output", secondOutput.c_str(), "JK",
         ", STATE TWO NEEDS BOTH 0 AND 1 ON OUTPUT W"},
        {"two states", twoStates.c_str(), "T", ", STATE A NEEDS BOTH 0 AND 1 ON OUTPUT Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTable(c.table);
        const Lines console = testsupport::toolrun("tavrolo", {"/M", "t.tbl", c.flipFlops});
        EXPECT_EQ(pipelineLines(console),
                  (Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE",
                         "SECOND PASS REQUIRED FOR MOORE TYPE REALISATION",
                         std::string("ERROR: INPUT TABLE NOT SPECIFIED AS MOORE TYPE STATE MACHINE") +
                             c.cause,
                         "RESULT FILE t.min NOT WRITTEN"}));
        expectNoRunFilesLeft();
        EXPECT_FALSE(testsupport::exists("t.min"));
    }

    // Without /M the same machine is minimised as it stands.
    writeTable(kMealyCounter);
    const Lines mealy = testsupport::toolrun("tavrolo", {"t.tbl", "D"});
    EXPECT_EQ(pipelineLines(mealy),
              (Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE", ""}));
    const Lines result = resultLines();
    ASSERT_TRUE(hasMinimisedTable(result));
    // Inputs Q0 EN, outputs _D0 CY.
    expectImplements(minimisedCover(result, false), {"00 00", "01 10", "10 10", "11 01"}, false);
}

// A stop signal at any moment of a run leaves the folder as it was: no work file, no lock, the
// earlier result untouched; the run ends by the signal.
TEST_F(TavroloRunTest, AStopSignalLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        const char* table;
        Lines words;
        const char* answer; ///< the cover answer, or nullptr to keep the question waiting
        const char* moment; ///< the signal follows the console line that holds this
        int signal;
    };
    const Case cases[] = {
        {"expander's pause", kIncomplete, {"t.tbl"}, nullptr, "T  A  V  R  O  L  O", SIGTERM},
        {"completeness check", kIncomplete, {"t.tbl"}, nullptr, "CHECKING COMPLETENESS", SIGINT},
        {"cover question", kIncomplete, {"t.tbl"}, nullptr, "ADD ABOVE TERMS", SIGHUP},
        {"minimisation", kIncomplete, {"t.tbl"}, "-\n", "MINIMIZING FUNCTION TABLE", SIGTERM},
        {"per output", kComplete, {"/S", "t.tbl"}, "", "MINIMIZING FUNCTION: 2", SIGINT},
        {"Moore pass", kGrayCounter, {"/M", "t.tbl", "T"}, "", "SECOND PASS REQUIRED", SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTable(c.table);
        testsupport::writeFile("t.min", "earlier result\r\n");
        const auto before = testsupport::folderState();
        Lines args{"tavrolo"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        testsupport::RunningProgram run("toolrun", args);
        if (c.answer != nullptr) {
            run.writeInput(c.answer);
            run.closeInput();
        }
        ASSERT_TRUE(run.waitForLine(c.moment));
        run.signal(c.signal);
        const int status = run.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(testsupport::folderState(), before);
    }
}

// A fifo or a link under any name the run reads or writes neither holds the run nor lets it write
// through to another file: what the run must read is refused when it is no file, what it writes is
// made anew or replaced, and the user's other files stay as they were.
TEST_F(TavroloRunTest, FifosAndLinksUnderTheRunsNames) {
    struct Case {
        std::string fifo;    ///< a fifo under this name, or empty
        std::string link;    ///< a link to mine.txt under this name, or empty
        std::string refusal; ///< the line above the last, when the run is refused
    };
    const Case cases[] = {
        {"t.tbl", "", "FATAL ERROR: UNABLE TO OPEN TABLE FILE t.tbl, NOT A REGULAR FILE"},
        {"t.min", "", ""},
        {"", "t.min", ""},
        {"exp_lck.$$$", "", ""},
        {"exp_tbl.$$$", "", ""},
        {"esp_tbl.$$$", "", ""},
        {"exp_res.$$$", "", ""},
        {"", "exp_log.$$$", ""},
        {"", "esp_chk.$$$", ""},
        {"", "exp_res.$$$", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fifo.empty() ? "link " + c.link : "fifo " + c.fifo);
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            std::filesystem::remove(entry.path());
        }
        testsupport::writeFile("mine.txt", "mine\r\n");
        if (c.fifo != "t.tbl") {
            writeTable(kComplete);
        }
        if (!c.fifo.empty()) {
            ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0644), 0);
        } else {
            std::filesystem::create_symlink("mine.txt", c.link);
        }
        auto before = testsupport::folderState();
        const Lines console = testsupport::toolrun("tavrolo", {"t.tbl", "D"});
        ASSERT_GE(console.size(), 2u);
        auto after = testsupport::folderState();
        if (!c.refusal.empty()) {
            EXPECT_EQ(Lines(console.end() - 2, console.end()),
                      (Lines{c.refusal, "RESULT FILE t.min NOT WRITTEN"}));
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_TRUE(hasMinimisedTable(resultLines()));
        expectNoRunFilesLeft();
        // The run's own names were the run's to erase; the result was its to replace.
        for (const std::string& name : kRunFiles) {
            before.erase(name);
        }
        before.erase("t.min");
        after.erase("t.min");
        EXPECT_EQ(after, before);
    }
}

// A folder that cannot be written: every refusal names the folder, and the run ends saying that it
// wrote no result; nothing in the folder changes.
TEST_F(TavroloRunTest, ReadOnlyFolderIsNamed) {
    writeTable(kComplete);
    testsupport::writeFile("t.min", "earlier result\r\n");
    const auto before = testsupport::folderState();
    const std::string folder = std::filesystem::current_path().string();
    std::filesystem::permissions(".", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const Lines console = testsupport::toolrun("tavrolo", {"t.tbl", "D"});
    std::filesystem::permissions(".", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    const std::string cause = ", FOLDER " + folder + " CANNOT BE WRITTEN";
    ASSERT_GE(console.size(), 4u);
    EXPECT_EQ(Lines(console.end() - 4, console.end()),
              (Lines{"FATAL ERROR: UNABLE TO OPEN OUTPUTFILE t.min" + cause,
                     "FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE" + cause,
                     "UNABLE TO OPEN TEMPORARY FILE" + cause, "RESULT FILE t.min NOT WRITTEN"}));
    EXPECT_EQ(testsupport::folderState(), before);
}

// The words of "a b.tbl" must not run the table a.tbl that lies beside it.
TEST_F(TavroloRunTest, BlankInTheTableFileNameRunsNothing) {
    testsupport::writeFile("a b.tbl", testsupport::crlf(kComplete));
    testsupport::writeFile("a.tbl", testsupport::crlf(kComplete));
    const Lines console = testsupport::toolrun("tavrolo", {"a", "b.tbl", "D"});
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back(),
              "FATAL ERROR: BLANK, ',', ';' OR '|' IN TABLE FILE NAME a b.tbl; RENAME THE FILE");
    EXPECT_EQ(std::find(console.begin(), console.end(), "CHECKING COMPLETENESS OF INPUT TABLE"),
              console.end());
    EXPECT_FALSE(testsupport::exists("a.min"));
    EXPECT_FALSE(testsupport::exists("a b.min"));
    expectNoRunFilesLeft();
}

TEST_F(TavroloRunTest, TableNamedLikeItsResultKeepsItsBytes) {
    const std::string table = testsupport::crlf(kComplete);
    testsupport::writeFile("t.min", table);
    const Lines console = testsupport::toolrun("tavrolo", {"t.min", "D"});
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(Lines(console.end() - 2, console.end()),
              (Lines{"FATAL ERROR: THE RESULT FILE t.min WOULD OVERWRITE THE TABLE FILE t.min; "
                     "RENAME THE FILE",
                     "RESULT FILE t.min NOT WRITTEN"}));
    EXPECT_EQ(testsupport::readFile("t.min"), table);
    expectNoRunFilesLeft();
}

// A file that may grow no further (a size limit, a full disk) fails the run's writes; it does not
// end the program, the earlier result stays, and nothing of the run is left.
TEST_F(TavroloRunTest, SizeLimitIsAFailedWriteNotTheEnd) {
    // Eight inputs, every row given: its result takes about 7 KB.
    std::string wide = "TABLE wide\nINPUT A B C D E F G H\nOUTPUT X Y\n";
    for (int m = 0; m < 256; ++m) {
        std::string row;
        for (int bit = 7; bit >= 0; --bit) {
            row += (m >> bit & 1) != 0 ? '1' : '0';
        }
        wide += row + " | " + std::to_string(__builtin_popcount(m) % 2) +
                (m % 3 == 0 ? " 1\n" : " 0\n");
    }
    wide += "END\n";
    for (const std::uintmax_t bytes : {300, 2000, 4500, 6500}) {
        SCOPED_TRACE(bytes);
        writeTable(wide);
        testsupport::writeFile("t.min", "earlier result\r\n");
        const auto before = testsupport::folderState();
        int status = 0;
        Lines console;
        {
            // Less than the result needs; the console goes through a pipe, which has no size.
            const testsupport::FileSizeLimit full(bytes);
            testsupport::RunningProgram run("toolrun", {"tavrolo", "t.tbl"});
            run.closeInput();
            status = run.wait();
            console = run.lines();
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(testsupport::folderState(), before);
        ASSERT_GE(console.size(), 2u);
        EXPECT_EQ(console.back(), "RESULT FILE t.min NOT WRITTEN");
        EXPECT_NE(console[console.size() - 2], "");
    }
}

// The main window makes the table's directory current; a blank there is no blank in the name.
TEST_F(TavroloRunTest, BlankInTheDirectoryKeepsWorking) {
    std::filesystem::create_directory("my tables");
    std::filesystem::current_path("my tables");
    writeTable(kComplete);
    const Lines console = testsupport::toolrun("tavrolo", {"t.tbl", "D"});
    EXPECT_EQ(pipelineLines(console),
              (Lines{"CHECKING COMPLETENESS OF INPUT TABLE", "MINIMIZING FUNCTION TABLE", ""}));
    const Lines result = resultLines();
    ASSERT_TRUE(hasMinimisedTable(result));
    expectImplements(minimisedCover(result, false), kCompleteRows, false);
    expectNoRunFilesLeft();
}

TEST_F(TavroloRunTest, OptionFailuresExecuteNothing) {
    struct Case {
        Lines words;
        Lines console;
    };
    const Case cases[] = {
        {{"/E", "/D:GEN", "t.tbl"}, {"INCOMPATIBLE OUTPUT OPTIONS SELECTED"}},
        {{"/X", "t.tbl"}, {"ILLEGAL COMMAND LINE OPTION: /X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.console.front());
        writeTable(kComplete);
        EXPECT_EQ(testsupport::toolrun("tavrolo", c.words), c.console);
        EXPECT_FALSE(testsupport::exists("t.min"));
    }
}

} // namespace
