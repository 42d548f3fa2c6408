// The expander run through the tool host in-process: its messages for every kind of fault, the
// listing it leaves, its command line, its questions and the example tables.
#include "pipeline/Expander.h"
#include "host/Dos.h"
#include "host/IORedirect.h"
#include "host/SubExec.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::crlf;
using testsupport::readFile;
using testsupport::splitLines;
using Lines = std::vector<std::string>;

// Fields follow the order of the listing's date line: year, month, day, weekday (0 Sunday, 4
// Thursday), hour and minute, so this time is listed as "Thursday December 17, 2026; 09:05".
constexpr host::LocalTime kThursday{2026, 12, 17, 4, 9, 5, 0, 0};
constexpr host::LocalTime kSunday{2026, 12, 20, 0, 18, 30, 0, 0};
// Console lines of the banner, which runExpander drops so each case sees only the run's own
// messages.
constexpr std::size_t kBannerLines = 15;

/// Runs the expander with `words`; the dialog answers `answers` in turn, then empty lines. The
/// console lines after the banner.
Lines runExpander(const std::string& words, const Lines& answers = {},
                  host::LocalTime time = kThursday) {
    // The tool is registered once, and later calls in the same test binary reuse that
    // registration.
    if (!host::toolRegistry().find("EXPANDER")) {
        pipeline::ExpanderInitialization();
    }
    // Each clock reading moves on half a second, so the banner's pause ends after a few.
    testsupport::FakeClock clock(time, 50);
    std::size_t next = 0;
    // Answers are handed out in order and then empty lines, and an empty answer ends the flip-flop
    // and table-name dialogs.
    host::SetAskLineHandler(
        [&] { return next < answers.size() ? answers[next++] : std::string(); });
    host::VectorLines memo;
    {
        // The redirect lives in its own block so the console is restored before the lines are
        // checked.
        host::OutputRedirect redirect(memo);
        host::RunTool("expander.exe", words);
    }
    // The handler holds references to this function's locals, so it is cleared before they are
    // destroyed.
    host::SetAskLineHandler({});
    EXPECT_GE(memo.lines.size(), kBannerLines);
    // min keeps the slice inside the vector when fewer lines than the banner came out; an empty
    // list is then returned and the EXPECT above has already recorded the failure.
    return Lines(memo.lines.begin() + static_cast<long>(std::min(kBannerLines, memo.lines.size())),
                 memo.lines.end());
}

Lines fileLines(const std::string& name) {
    return splitLines(readFile(name));
}

/// Where the expander writes its listing until a converter puts the result in place.
constexpr const char* kWork = "exp_res.$$$";

/// The log of a failed run: "ERROR", then the result file when the run knew it.
void expectErrorLog(const std::string& result = {}) {
    // The log is written with CR LF endings: "ERROR\r\n" alone, or followed by the result name, as
    // in "ERROR\r\nt.min\r\n".
    EXPECT_EQ(readFile("exp_log.$$$"), result.empty() ? "ERROR\r\n" : "ERROR\r\n" + result + "\r\n");
}

// An empty tail always matches, so a check through this only tests something when the tail has
// lines.
bool endsWith(const Lines& lines, const Lines& tail) {
    return lines.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), lines.end() - static_cast<long>(tail.size()));
}

// Numbered words, each after one blank: repeated("I", 3) is " I1 I2 I3", ready to follow a header
// keyword.
std::string repeated(const std::string& word, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += " " + word + std::to_string(i);
    }
    return text;
}

/// A function table with `rows` distinct rows of 11 inputs and one output.
std::string manyRows(int rows) {
    std::string text = "TABLE big\nINPUT" + repeated("I", 11) + "\nOUTPUT Z\n";
    for (int r = 0; r < rows; ++r) {
        // Row r is written as 11 binary digits, most significant first, so the rows stay distinct
        // up to 2048; row index 1999, the 2000th row, is 11111001111, the last row echoed before
        // the 2001-row fault.
        for (int bit = 10; bit >= 0; --bit) {
            text += ((r >> bit) & 1) ? '1' : '0';
        }
        text += " 1\n";
    }
    return text + "END\n";
}

std::string manyStates(int states) {
    std::string text = "TABLE big\nINPUT I\nOUTPUT Z\nSTATES\n";
    for (int s = 0; s < states; ++s) {
        text += "S" + std::to_string(s) + " ";
        // State Sn gets n as a nine-digit binary code, distinct up to 512 states; S255 is
        // 011111111. A single transition row from S0 to S1 follows the state list's END.
        for (int bit = 8; bit >= 0; --bit) {
            text += ((s >> bit) & 1) ? '1' : '0';
        }
        text += "\n";
    }
    return text + "END\nS0 1 S1 0\nEND\n";
}

// A two-state machine with codes 00 and 01, so two state variables; each case appends its own
// transition rows and END.
const char* const kMachineHead = "TABLE m\nINPUT I\nOUTPUT Z\nSTATES\nA 00\nB 01\nEND\n";

// One failing run: its command words, the table text, the dialog answers, how the console and the
// work listing must end, and optionally a directory put in the way of a file the run would create.
struct FailureCase {
    const char* name;
    std::string words;
    std::optional<std::string> table; // written as t.tbl
    Lines answers;
    Lines consoleTail;
    Lines listingTail;           // empty: the result file must not exist
    bool wholeListing = false;   // listingTail is the whole listing
    const char* block = nullptr; // a directory made under this name first
};

void checkFailure(const FailureCase& c) {
    SCOPED_TRACE(c.name);
    // Each case runs in a fresh temporary directory, so every file checked below can only come
    // from this run.
    testsupport::TempDir dir;
    if (c.table) {
        testsupport::writeFile("t.tbl", crlf(*c.table));
    }
    if (c.block != nullptr) {
        // A directory under the name of a file the expander opens for writing makes that open
        // fail.
        std::filesystem::create_directory(c.block);
    }
    const Lines console = runExpander(c.words, c.answers);
    EXPECT_TRUE(endsWith(console, c.consoleTail)) << ::testing::PrintToString(console);
    // The result's extension follows the output option: /E gives .equ, /F gives .net, anything
    // else .min, so the words "/F/x t JK" check for t.net.
    const std::string resultName = c.words.find("/E") != std::string::npos   ? "t.equ"
                                   : c.words.find("/F") != std::string::npos ? "t.net"
                                                                             : "t.min";
    // A failed run writes nothing under the result file's name.
    EXPECT_FALSE(std::filesystem::is_regular_file(resultName));
    if (c.listingTail.empty()) {
        EXPECT_FALSE(std::filesystem::is_regular_file(kWork));
    } else {
        const Lines listing = fileLines(kWork);
        if (c.wholeListing) {
            EXPECT_EQ(listing, c.listingTail);
        } else {
            EXPECT_TRUE(endsWith(listing, c.listingTail)) << ::testing::PrintToString(listing);
        }
    }
    const Lines log = fileLines("exp_log.$$$");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "ERROR");
    // A failed log holds "ERROR" and at most the result name after it.
    EXPECT_LE(log.size(), 2u);
    // A case that blocks exp_tbl.$$$ with a directory leaves that name in place whatever the run
    // does, so the check is skipped for it.
    if (c.block == nullptr || std::string(c.block) != "exp_tbl.$$$") {
        EXPECT_FALSE(testsupport::exists("exp_tbl.$$$"));
    }
    EXPECT_FALSE(testsupport::exists("exp_chk.$$$"));
}

// Faults of the table file itself; a fault found on a header line leaves an empty line before the
// message in the listing, names holding '#' or '"' stay names so such lines count in full against
// 255 characters, and duplicate names are compared in upper case, so "b" and "B" clash.
TEST(Expander, TableFileFaults) {
    // Two inputs and one output, so each row needs exactly two input values; the '|' between
    // inputs and outputs may be left out, as the "00 1" rows show.
    const std::string head = "TABLE t\nINPUT A B\nOUTPUT X\n";
    // A header before TABLE, an empty file or only comments make the listing just "NO TAVROLO
    // INPUT FILE"; 38 inputs plus three state variables from a three-bit code pass the 40 limit;
    // /E refuses 20 inputs plus 7 outputs as 27 letters; the 2001st row fails after 11111001111 is
    // echoed; a NUL byte is echoed as '?'; conflicts number rows only, skipping comments and blank
    // lines, and the listing keeps the comment the console leaves out.
    const FailureCase cases[] = {
        {"no table file",
         "missing",
         std::nullopt,
         {},
         {"FATAL ERROR: UNABLE TO OPEN TABLE FILE missing.tbl"},
         {}},
        {"result file cannot be made",
         "t",
         head + "00 1\nEND\n",
         {},
         {"FATAL ERROR: UNABLE TO OPEN OUTPUTFILE t.min"},
         {},
         false,
         "t.min"},
        {"header before TABLE",
         "t",
         "INPUT A\nTABLE t\n",
         {},
         {"NO TAVROLO INPUT FILE"},
         {"NO TAVROLO INPUT FILE"},
         true},
        {"empty file", "t", "", {}, {"NO TAVROLO INPUT FILE"}, {"NO TAVROLO INPUT FILE"}, true},
        {"comments only",
         "t",
         "\"just a note\n\n# pin 1\n",
         {},
         {"NO TAVROLO INPUT FILE"},
         {"NO TAVROLO INPUT FILE"},
         true},
        {"header line is the last line",
         "t",
         "TABLE t\nINPUT A\nOUTPUT X",
         {},
         {"END LINE MISSING"},
         {"", "END LINE MISSING"}},
        {"rows without END",
         "t",
         head + "00 1\n01 0\n",
         {},
         {"00 | 1", "END LINE MISSING"},
         {"00 | 1", "END LINE MISSING"}},
        {"41 inputs",
         "t",
         "TABLE t\nINPUT" + repeated("I", 41) + "\nOUTPUT Z\n0 1\nEND\n",
         {},
         {"MORE THAN 40 INPUTS OR OUTPUTS"},
         {"", "MORE THAN 40 INPUTS OR OUTPUTS"}},
        {"41 outputs",
         "t",
         "TABLE t\nINPUT A\nOUTPUT" + repeated("O", 41) + "\n0 1\nEND\n",
         {},
         {"MORE THAN 40 INPUTS OR OUTPUTS"},
         {"", "MORE THAN 40 INPUTS OR OUTPUTS"}},
        {"38 inputs and 3 state variables",
         "t JK",
         "TABLE t\nINPUT" + repeated("I", 38) + "\nOUTPUT Z\nSTATES\nA 000\nEND\nA 0 A 0\nEND\n",
         {},
         {"state    A:  000", "MORE THAN 40 INPUTS OR OUTPUTS"},
         {"state    A:  000", "MORE THAN 40 INPUTS OR OUTPUTS"}},
        {"equations with 27 variables",
         "/E t",
         "TABLE t\nINPUT" + repeated("I", 20) + "\nOUTPUT" + repeated("O", 7) + "\n0 1\nEND\n",
         {},
         {"EQUATIONS OUTPUT IS INCOMPATIBLE WITH MORE THAN 26 VARIABLES"},
         {"", "EQUATIONS OUTPUT IS INCOMPATIBLE WITH MORE THAN 26 VARIABLES"}},
        {"2001 rows",
         "t",
         manyRows(2001),
         {},
         {"11111001111 | 1", "CAN'T HANDLE MORE THAN 2000 INPUT TERMS"},
         {"11111001111 | 1", "CAN'T HANDLE MORE THAN 2000 INPUT TERMS"}},
        {"input character missing",
         "t",
         head + "0 \"| 1\nEND\n",
         {},
         {"0    INCORRECT INPUT VECTOR"},
         {"======", "0    INCORRECT INPUT VECTOR"}},
        {"dot among the inputs",
         "t",
         head + "0. 1\nEND\n",
         {},
         {"0.   INCORRECT INPUT VECTOR"},
         {"0.   INCORRECT INPUT VECTOR"}},
        {"no input names",
         "t",
         "TABLE t\nOUTPUT X\n1\nEND\n",
         {},
         {"1   INCORRECT INPUT VECTOR"},
         {"1   INCORRECT INPUT VECTOR"}},
        {"END right after the header",
         "t",
         head + "END\n\"after the end\n",
         {},
         {"EN   INCORRECT INPUT VECTOR"},
         {"EN   INCORRECT INPUT VECTOR"}},
        // The '|' shows where the user meant the inputs to end.
        {"input value missing before the bar",
         "t",
         head + "0 | 1\nEND\n",
         {},
         {"0   INCORRECT INPUT VECTOR, THE ROW HAS 1 INPUT VALUES WHERE 2 ARE DECLARED"},
         {"0   INCORRECT INPUT VECTOR, THE ROW HAS 1 INPUT VALUES WHERE 2 ARE DECLARED"}},
        {"input value too many before the bar",
         "t",
         head + "001 | 1\nEND\n",
         {},
         {"001   INCORRECT INPUT VECTOR, THE ROW HAS 3 INPUT VALUES WHERE 2 ARE DECLARED"},
         {"001   INCORRECT INPUT VECTOR, THE ROW HAS 3 INPUT VALUES WHERE 2 ARE DECLARED"}},
        {"output character too many",
         "t",
         head + "00 | 1 1\nEND\n",
         {},
         {"00 | 11", "INCORRECT OUTPUT VECTOR"},
         {"00 | 11", "INCORRECT OUTPUT VECTOR"}},
        {"bad output character",
         "t",
         head + "00 | x\nEND\n",
         {},
         {"00 | x", "INCORRECT OUTPUT VECTOR"},
         {"00 | x", "INCORRECT OUTPUT VECTOR"}},
        {"NUL byte hiding an extra output",
         "t",
         head + "00 1" + std::string(1, '\0') + " 1\nEND\n",
         {},
         {"00 | 1?1", "INCORRECT OUTPUT VECTOR"},
         {"00 | 1?1", "INCORRECT OUTPUT VECTOR"}},
        {"row cut at the line length",
         "t",
         head + "00 1" + std::string(300, ' ') + "1\nEND\n",
         {},
         {"LINE LONGER THAN 255 CHARACTERS"},
         {"======", "LINE LONGER THAN 255 CHARACTERS"}},
        {"header line cut at the line length",
         "t",
         "TABLE t\nINPUT" + repeated("LONGNAME", 40) + "\nOUTPUT Z\n0 1\nEND\n",
         {},
         {"LINE LONGER THAN 255 CHARACTERS"},
         {"", "LINE LONGER THAN 255 CHARACTERS"}},
        {"header line cut after names holding comment characters",
         "t",
         "TABLE t\nINPUT A#1 B\"2" + repeated("LONGNAME", 40) + "\nOUTPUT Z\n0 1\nEND\n",
         {},
         {"LINE LONGER THAN 255 CHARACTERS"},
         {"", "LINE LONGER THAN 255 CHARACTERS"}},
        {"output header line cut after a name holding '#'",
         "t",
         "TABLE t\nINPUT A\nOUTPUT Z" + repeated("LONG#NAME", 40) + "\n0 1\nEND\n",
         {},
         {"LINE LONGER THAN 255 CHARACTERS"},
         {"", "LINE LONGER THAN 255 CHARACTERS"}},
        {"conflicting rows",
         "t",
         head + "0- 1\n01 0\nEND\n",
         {},
         {"0- | 1", "01 | 0", "LINE 2 IS CONFLICTING WITH LINE 1:   ", "0- | 1"},
         {"0- | 1", "01 | 0", "LINE 2 IS CONFLICTING WITH LINE 1:   ", "0- | 1"}},
        {"conflict numbers count rows only",
         "t",
         head + "0- 1\n\"first note\n\n1- 0\n\n-1 -\nEND\n",
         {},
         {"0- | 1", "1- | 0", "-1 | -", "LINE 3 IS CONFLICTING WITH LINE 1:   ", "0- | 1"},
         {"0- | 1", "\"first note", "1- | 0", "-1 | -",
          "LINE 3 IS CONFLICTING WITH LINE 1:   ", "0- | 1"}},
        {"one name for two inputs, compared in upper case",
         "t",
         "TABLE t\nINPUT A b B\nOUTPUT Z\n000 1\nEND\n",
         {},
         {"ERROR: DUPLICATE SIGNAL NAME B"},
         {"", "ERROR: DUPLICATE SIGNAL NAME B"}},
        {"one name for an input and outputs",
         "/E t",
         "TABLE t\nINPUT A C\nOUTPUT Z A\nOUTPUT C A\n00 1111\nEND\n",
         {},
         {"ERROR: DUPLICATE SIGNAL NAME A", "ERROR: DUPLICATE SIGNAL NAME C"},
         {"", "ERROR: DUPLICATE SIGNAL NAME A", "ERROR: DUPLICATE SIGNAL NAME C"}},
    };
    for (const FailureCase& c : cases) {
        checkFailure(c);
    }
}

// Faults of the STATES list, the flip-flop choice and the transition rows; a faulty transition row
// is echoed as far as it was read, followed by ">>>" and the message.
TEST(Expander, StateSectionFaults) {
    // Machine header whose STATES list each case writes itself; `machine` below already lists
    // states A and B.
    const std::string head = "TABLE m\nINPUT I\nOUTPUT Z\nSTATES\n";
    const std::string machine = kMachineHead;
    // An empty dialog answer, even after a wrong one, ends in ILLEGAL FLIPFLOP TYPE; symbols have
    // at most four characters and are compared in upper case; blanks inside a code are dropped, so
    // "0 1" repeats "01"; S256 is refused; names like the generated ones are refused on the
    // console while the listing ends at the state lines, and refused output names add the /R note;
    // with JK, rows "A -" and "A 1" overlap on input 1 with different next states.
    const FailureCase cases[] = {
        {"illegal flip-flop word",
         "t X",
         machine + "A 0 B 0\nEND\n",
         {},
         {"ILLEGAL FLIPFLOP TYPE"},
         {"", "ILLEGAL FLIPFLOP TYPE"}},
        {"dialog closed without a type",
         "t",
         machine + "A 0 B 0\nEND\n",
         {},
         {"ENTER FLIPFLOP TYPE (D,T,JK,SR) > ", "ILLEGAL FLIPFLOP TYPE"},
         {"", "ILLEGAL FLIPFLOP TYPE"}},
        {"dialog given up after a wrong type",
         "t",
         machine + "A 0 B 0\nEND\n",
         {"Q"},
         {"ENTER FLIPFLOP TYPE (D,T,JK,SR) > Q", "ENTER FLIPFLOP TYPE (D,T,JK,SR) > ",
          "ILLEGAL FLIPFLOP TYPE"},
         {"", "ILLEGAL FLIPFLOP TYPE"}},
        {"five letter symbol",
         "t D",
         head + "ABCDE 00\nEND\n",
         {},
         {"state ABCDE:  ILLEGAL STATE SYMBOL"},
         {"", "state ABCDE:  ILLEGAL STATE SYMBOL"}},
        {"symbol twice",
         "t D",
         head + "A 00\n\"between\na 01\nEND\n",
         {},
         {"state    A:  00", "state    A:  DUPLICATE STATE SYMBOL"},
         {"state    A:  00", "\"between", "state    A:  DUPLICATE STATE SYMBOL"}},
        {"shorter second code",
         "t D",
         head + "A 01\nB 1\nEND\n",
         {},
         {"state    B:  1", "ERROR IN STATE ENCODING"},
         {"state    B:  1", "ERROR IN STATE ENCODING"}},
        {"code twice",
         "t D",
         head + "A 0 1\nB 01\nEND\n",
         {},
         {"state    A:  01", "state    B:  01", "DUPLICATE STATE CODE"},
         {"state    B:  01", "DUPLICATE STATE CODE"}},
        {"257 states",
         "t D",
         manyStates(257),
         {},
         {"state S255:  011111111", "CAN'T HANDLE MORE THAN 256 STATES"},
         {"state S255:  011111111", "CAN'T HANDLE MORE THAN 256 STATES"}},
        {"state line cut at the line length",
         "t D",
         head + "A 0" + std::string(300, ' ') + "1\nEND\nA 0 A 0\nEND\n",
         {},
         {"LINE LONGER THAN 255 CHARACTERS"},
         {"USING  D-TYPE FLIPFLOPS", "", "LINE LONGER THAN 255 CHARACTERS"}},
        {"file ends in the state list",
         "t D",
         head + "A 00\nB 01\n",
         {},
         {"END LINE MISSING"},
         {"state    A:  00", "END LINE MISSING"}},
        {"file ends after the state list",
         "t D",
         head + "A 00\nEND\n",
         {},
         {"END LINE MISSING"},
         {"state    A:  00", "END LINE MISSING"}},
        {"state variable as input",
         "t D",
         "TABLE m\nINPUT Q1 _d0 A\nOUTPUT Z\nSTATES\nA 00\nEND\nA 000 A 0\nEND\n",
         {},
         {"state    A:  00", "ERROR: ILLEGAL INPUT NAME Q1", "ERROR: ILLEGAL INPUT NAME _D0"},
         {"state    A:  00"}},
        {"names of generated signals with two digits or a node extension",
         "/F/x t JK",
         "TABLE m\nINPUT QX10 _JX0 Q10\nOUTPUT QX9 _KX10 Q1\nSTATES\nA 00000000000\nEND\n"
         "A 000 A 000\nEND\n",
         {},
         {"state    A:  00000000000", "ERROR: ILLEGAL INPUT NAME QX10",
          "ERROR: ILLEGAL INPUT NAME _JX0", "ERROR: ILLEGAL OUTPUT NAME QX9",
          "ERROR: ILLEGAL OUTPUT NAME _KX10", "ERROR: ILLEGAL OUTPUT NAME Q1",
          "NOTE:  USE /R SWITCH FOR FLIPFLOP OUTPUTS AS PRIMARIES"},
         {"state    A:  00000000000"}},
        {"state variable as output",
         "t D",
         "TABLE m\nINPUT A\nOUTPUT Q0\nSTATES\nA 0\nEND\nA 0 A 0\nEND\n",
         {},
         {"ERROR: ILLEGAL OUTPUT NAME Q0",
          "NOTE:  USE /R SWITCH FOR FLIPFLOP OUTPUTS AS PRIMARIES"},
         {"state    A:  0"}},
        {"state row input",
         "t D",
         machine + "A 2 B 0\nEND\n",
         {},
         {"   A 2 |      INCORRECT INPUT VECTOR"},
         {"   A 2 |      INCORRECT INPUT VECTOR"}},
        {"state row extra output",
         "t D",
         machine + "A 1 B 0 1\nEND\n",
         {},
         {"   A 1 |    B 01", "INCORRECT OUTPUT VECTOR"},
         {"   A 1 |    B 01", "INCORRECT OUTPUT VECTOR"}},
        {"unknown state",
         "t D",
         machine + "A 1 C 0\nEND\n",
         {},
         {"   A 1 |    C 0    >>>    STATE SYMBOL NOT FOUND"},
         {"   A 1 |    C 0    >>>    STATE SYMBOL NOT FOUND"}},
        {"toggle from an unknown value",
         "t T",
         head + "A 0-\nB 11\nEND\nA 0 B 0\nEND\n",
         {},
         {"   A 0 |    B 0    >>>    UNSPECIFIED PRIOR STATE FOR TOGGLES NOT ALLOWED"},
         {"   A 0 |    B 0    >>>    UNSPECIFIED PRIOR STATE FOR TOGGLES NOT ALLOWED"}},
        {"next states differ",
         "t JK",
         machine + "A - B 0\nA 1 A 0\nEND\n",
         {},
         {"   A 1 |    A 0    >>>    00 1 | 0-0- 0",
          "LINE 2 IS CONFLICTING WITH LINE 1:   ", "                          00 - | 0-1- 0"},
         {"LINE 2 IS CONFLICTING WITH LINE 1:   ", "                          00 - | 0-1- 0"}},
    };
    for (const FailureCase& c : cases) {
        checkFailure(c);
    }
}

// Command-line faults stop before the listing is written, so their listingTail is empty; only the
// blocked exp_tbl.$$$ fails after the row was listed.
TEST(Expander, CommandLineAndWriterFaults) {
    const std::string table = "TABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n";
    // Options are read in either case, at most one of /E, /F, /D, /J, /A is allowed even when it
    // is the same one twice, and without a table name the expander asks, an empty answer ending
    // the run.
    const FailureCase cases[] = {
        {"unknown option", "/S /X t", table, {}, {"ERROR IN COMMAND LINE"}, {}},
        {"lone slash", "/ t", table, {}, {"ERROR IN COMMAND LINE"}, {}},
        {"two output options",
         "/E /j t",
         table,
         {},
         {"/E, /F, /D, /J AND /A OPTIONS CAN'T BE COMBINED"},
         {}},
        {"same output option twice",
         "/A /a t",
         table,
         {},
         {"/E, /F, /D, /J AND /A OPTIONS CAN'T BE COMBINED"},
         {}},
        {"no table file name given", "/S", table, {}, {"ENTER NAME OF TABLE FILE > ", "", ""}, {}},
        {"cover file cannot be made",
         "t",
         table,
         {},
         {"FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE"},
         {"0 | 1"},
         false,
         "exp_tbl.$$$"},
    };
    for (const FailureCase& c : cases) {
        checkFailure(c);
    }
}

// Editors of every system write tables: CR LF, LF and a CR alone all end a line.
TEST(Expander, EveryLineEndIsRead) {
    // The cover file of the first run, with CR LF, is what every other line ending must reproduce.
    std::string expected;
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(end == "\r" ? "CR" : end == "\n" ? "LF" : "CR LF");
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", "TABLE t" + end + "INPUT A B" + end + "OUTPUT X" + end +
                                            "00 1" + end + "1- 0" + end + "END" + end);
        runExpander("t");
        // A successful log does not start with ERROR.
        EXPECT_NE(readFile("exp_log.$$$").substr(0, 5), "ERROR");
        if (expected.empty()) {
            expected = readFile("exp_tbl.$$$");
        }
        EXPECT_EQ(readFile("exp_tbl.$$$"), expected);
    }
}

TEST(Expander, DiskFullWhileWritingTheCheckTable) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", crlf("TABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n"));
    // Writes through a link to /dev/full fail for lack of space, so only the check table cannot be
    // written; the run then logs ERROR with the result name.
    std::filesystem::create_symlink("/dev/full", "exp_chk.$$$");
    EXPECT_TRUE(endsWith(runExpander("t"), {"ERROR WRITING TABLE, PROBABLY DISK FULL"}));
    expectErrorLog("t.min");
}

// A listing that cannot be written whole (a full disk) fails the run; an older run's log must not
// pass for this run's.
TEST(Expander, AFailedWriteOfTheListingFailsTheRun) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", crlf("TABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n"));
    // A leftover log from an earlier run, which the failed run must replace.
    testsupport::writeFile("exp_log.$$$", crlf("-o esp_tbl.$$$ exp_tbl.$$$\n"));
    Lines console;
    {
        // Room for the failed run's short log, none for the listing's head.
        const testsupport::FileSizeLimit full(40);
        // Under the 40-byte limit the log "ERROR\r\nt.min\r\n" (14 bytes) fits, while the
        // listing's head line is longer than 40 characters; the limit ends with the block before
        // the checks.
        console = runExpander("t");
    }
    EXPECT_TRUE(endsWith(console, {"", "DISK READ OR WRITE ERROR"}))
        << ::testing::PrintToString(console);
    expectErrorLog("t.min");
    EXPECT_FALSE(testsupport::exists("exp_tbl.$$$"));
    EXPECT_FALSE(testsupport::exists("t.min"));
}

TEST(Expander, WholeListingOfAFunctionTable) {
    testsupport::TempDir dir;
    // Of the comments before TABLE only the first is listed; comments among the header lines are
    // dropped; after the last header line only the first comment is listed, as a caption under the
    // header; comments between rows are listed; ',' and ';' part values like blanks; keywords may
    // be in any case, extra words after the table name are ignored, and the last line has no line
    // end.
    testsupport::writeFile("demo.tbl", crlf("\"first note before the table\n"
                                            "\"second note, not listed\n"
                                            "\n"
                                            "table demo extra words\n"
                                            "input a b\n"
                                            "\"note after the first header line\n"
                                            "Input c \"the rest is a comment\n"
                                            "\n"
                                            "\"dropped: a header line follows\n"
                                            "\"dropped too\n"
                                            "OUTPUT x y\n"
                                            "\"header caption\n"
                                            "\"not shown\n"
                                            "0 0 0 | 1 .\n"
                                            "\"between rows\n"
                                            "\n"
                                            "0,1;- | 0 -\n"
                                            "1-1|..\n"
                                            "end"));
    // /s selects single-output mode, which the listing's second line names.
    const Lines console = runExpander("/s demo");
    const Lines rows{"000 | 1.", "01- | 0-", "1-1 | .."};
    Lines expectedConsole{"", "FUNCTION TABLE", "", "========", "ABC   XY", "========"};
    expectedConsole.insert(expectedConsole.end(), rows.begin(), rows.end());
    expectedConsole.push_back("");
    EXPECT_EQ(console, expectedConsole);
    EXPECT_EQ(fileLines(kWork),
              (Lines{"TAVROLO  LOGIC MINIMIZER           Thursday December 17, 2026; 09:05",
                     "INPUT FILE:     demo.tbl           SINGLE OUTPUT SUM OF PRODUCTS MODE",
                     "\"first note before the table", "", "", "FUNCTION TABLE", "",
                     "========", "ABC   XY", "========", "\"header caption", "000 | 1.",
                     "\"between rows", "01- | 0-", "1-1 | .."}));
    // .i, .o and .p give 3 inputs, 2 outputs and 3 rows, and each '.' output value is written as
    // '~'.
    EXPECT_EQ(fileLines("exp_tbl.$$$"), (Lines{".i 3", ".o 2", ".type fdr", ".phase 11", ".p 3",
                                               "000 1~", "01- 0-", "1-1 ~~", ".e"}));
    const Lines log = fileLines("exp_log.$$$");
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[4], "DEMO");
    EXPECT_EQ(log[6], "INPUT A B C");
}

TEST(Expander, WholeListingOfAStateMachine) {
    testsupport::TempDir dir;
    testsupport::writeFile("m.tbl", crlf("TABLE m\n"
                                         "INPUT I\n"
                                         "OUTPUT Z\n"
                                         "\"caption of the machine\n"
                                         "STATES\n"
                                         "a 0 0\n"
                                         "\"note in the state list\n"
                                         "\n"
                                         "B 01\n"
                                         "end\n"
                                         "\"shown under the header\n"
                                         "\"not shown\n"
                                         "A 1 B 0\n"
                                         "B - A 1\n"
                                         "END\n"));
    const Lines console = runExpander("/e m d");
    // After ">>>" each row is expanded: A (code 00) on input 1 goes to B, so with D flip-flops the
    // excitations are B's code 01.
    EXPECT_EQ(console, (Lines{"state    A:  00", "state    B:  01", "",
                              "STATE TRANSITION AND EXCITATION TABLES", "", std::string(37, '='),
                              "P.S. I   N.S. Z           AB C   XY Z", std::string(37, '='),
                              "   A 1 |    B 0    >>>    00 1 | 01 0",
                              "   B - |    A 1    >>>    01 - | 00 1", ""}));
    EXPECT_EQ(fileLines(kWork),
              (Lines{"TAVROLO  LOGIC MINIMIZER           Thursday December 17, 2026; 09:05",
                     "INPUT FILE:        m.tbl           MULTIPLE OUTPUT SUM OF PRODUCTS MODE", "",
                     "USING  D-TYPE FLIPFLOPS", "\"caption of the machine", "", "state    A:  00",
                     "\"note in the state list", "state    B:  01", "",
                     "STATE TRANSITION AND EXCITATION TABLES", "", std::string(37, '='),
                     "P.S. I   N.S. Z           AB C   XY Z", std::string(37, '='),
                     "\"shown under the header", "   A 1 |    B 0    >>>    00 1 | 01 0",
                     "   B - |    A 1    >>>    01 - | 00 1"}));
}

TEST(Expander, DateLineFollowsTheClock) {
    struct Case {
        const char* name;
        host::LocalTime time;
        const char* expected;
    };
    const Case cases[] = {
        {"thursday", kThursday,
         "TAVROLO  LOGIC MINIMIZER           Thursday December 17, 2026; 09:05"},
        {"sunday", kSunday, "TAVROLO  LOGIC MINIMIZER           Sunday, December 20, 2026; 18:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", crlf("TABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n"));
        // Only the clock differs between the runs, and the date line follows it, down to the comma
        // after Sunday.
        runExpander("t", {}, c.time);
        EXPECT_EQ(fileLines(kWork).at(0), c.expected);
    }
}

TEST(Expander, FileNamesFromTheCommandLine) {
    struct Case {
        const char* name;
        const char* words;
        const char* tableFile;
        const char* logLine3;
    };
    // The result takes the table name up to its first dot plus an extension chosen by the output
    // option, .min also for /J and for options that change no format; case is kept, and a name
    // without a dot gets .tbl for the table.
    const Case cases[] = {
        {"name without a dot", "x", "x.tbl", "x.min x.tbl"},
        {"equations", "/E x", "x.tbl", "x.equ x.tbl"},
        {"other extension", "x.dat", "x.dat", "x.min x.dat"},
        {"two dots", "a.b.tbl", "a.b.tbl", "a.min a.b.tbl"},
        {"netlist", "/FGENERICS x", "x.tbl", "x.net x.tbl"},
        {"schematic", "/dGENERICS x", "x.tbl", "x.sch x.tbl"},
        {"abel", "/A x", "x.tbl", "x.abl x.tbl"},
        {"jedec", "/JGENERICS x", "x.tbl", "x.min x.tbl"},
        {"moore and the rest", "/M /S /P /O /R x", "x.tbl", "x.min x.tbl"},
        {"case kept", "Mixed", "Mixed.tbl", "Mixed.min Mixed.tbl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile(c.tableFile, crlf("TABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n"));
        runExpander(c.words);
        const Lines log = fileLines("exp_log.$$$");
        ASSERT_GE(log.size(), 3u);
        // The result is written to the work file the log names third, and takes its place when
        // a converter has completed it.
        EXPECT_EQ(log[2], std::string(c.logLine3) + " " + kWork);
        EXPECT_TRUE(testsupport::exists(kWork));
        // The result itself is not there yet, only the work file.
        EXPECT_FALSE(testsupport::exists(
            std::string(c.logLine3).substr(0, std::string(c.logLine3).find(' '))));
    }
}

// A run whose result would land on the table file refuses before it writes anything.
TEST(Expander, ResultFileThatWouldBeTheTableFile) {
    struct Case {
        const char* name;
        const char* words;
        const char* tableFile;
        const char* result; // the result file named in the message
    };
    // The comparison ignores case, so "x.MIN" is caught as x.min, and the message keeps the name's
    // case but writes the extension in lower case; schematic runs also guard their .asc, .sym and
    // .svg names.
    const Case cases[] = {
        {"table output", "x.min", "x.min", "x.min"},
        {"result name in another case", "x.MIN", "x.MIN", "x.min"},
        {"equations", "/E x.equ", "x.equ", "x.equ"},
        {"abel", "/A x.abl", "x.abl", "x.abl"},
        {"netlist", "/FGENERICS x.net", "x.net", "x.net"},
        {"schematic", "/DGENERICS x.sch", "x.sch", "x.sch"},
        {"schematic drawing text", "/DGENERICS x.asc", "x.asc", "x.asc"},
        {"imported symbol", "/DGENERICS x.sym", "x.sym", "x.sym"},
        {"drawing of the schematic", "/DGENERICS x.svg", "x.svg", "x.svg"},
        {"drawing of the symbol", "/DGENERICS y_sym.svg", "y_sym.svg", "y_sym.svg"},
        {"other case", "X.MIN", "X.MIN", "X.min"},
    };
    const std::string table = crlf("TABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile(c.tableFile, table);
        const Lines console = runExpander(c.words);
        EXPECT_EQ(console, Lines{"FATAL ERROR: THE RESULT FILE " + std::string(c.result) +
                                 " WOULD OVERWRITE THE TABLE FILE " + c.tableFile +
                                 "; RENAME THE FILE"});
        EXPECT_EQ(readFile(c.tableFile), table);
        EXPECT_EQ(fileLines("exp_log.$$$").at(0), "ERROR");
        // Counting the directory entries shows that nothing but the log was written.
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) {
            ++files;
        }
        EXPECT_EQ(files, 2u); // the table and the failed run's log
    }
    {
        // A missing table is reported as such.
        testsupport::TempDir dir;
        EXPECT_EQ(runExpander("x.min"), Lines{"FATAL ERROR: UNABLE TO OPEN TABLE FILE x.min"});
    }
    // The same file under another name is the table file too.
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", table);
    // t.min is the same file as t.tbl under another name, so the refusal here shows files are
    // compared, not only names.
    std::filesystem::create_hard_link("t.tbl", "t.min");
    // The one console line is the refusal.
    EXPECT_EQ(runExpander("t.tbl").size(), 1u);
    EXPECT_EQ(readFile("t.tbl"), table);
}

// The tool command line is split at blanks, and the later tools split file names at ',', ';',
// '|' as well: a table file name holding one of them is refused, and no other table runs.
TEST(Expander, TableFileNameWithASeparator) {
    struct Case {
        const char* name;
        const char* words;
        const char* chosen; // the name the message shows
        std::vector<const char*> files;
    };
    // Blank-separated words before a trailing flip-flop word, or up to the end, are joined into
    // one name, as "a b c D" shows; a.tbl exists in each blank case and still is not run.
    const Case cases[] = {
        {"blank, as the main window passes it", "/S a b.tbl D", "a b.tbl", {"a b.tbl", "a.tbl"}},
        {"blank, without a flip-flop word", "a b.tbl", "a b.tbl", {"a b.tbl", "a.tbl"}},
        {"blanks in a name without extension", "a b c D", "a b c", {"a b c", "a.tbl"}},
        {"words naming an existing table", "a b", "a b", {"a b.tbl", "a.tbl"}},
        {"comma", "adder,v2.tbl D", "adder,v2.tbl", {"adder,v2.tbl", "adder"}},
        {"semicolon", "x;y.tbl", "x;y.tbl", {"x;y.tbl", "x"}},
        {"bar", "/E x|y.tbl", "x|y.tbl", {"x|y.tbl", "x"}},
    };
    const std::string table = crlf("TABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        for (const char* file : c.files) {
            testsupport::writeFile(file, table);
        }
        EXPECT_EQ(runExpander(c.words),
                  Lines{"FATAL ERROR: BLANK, ',', ';' OR '|' IN TABLE FILE NAME " +
                        std::string(c.chosen) + "; RENAME THE FILE"});
        // The log holds ERROR alone, with no result name.
        EXPECT_EQ(readFile("exp_log.$$$"), "ERROR\r\n");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) {
            ++files;
        }
        EXPECT_EQ(files, c.files.size() + 1); // nothing but the failed run's log is new
        for (const char* file : c.files) {
            EXPECT_EQ(readFile(file), table) << file;
        }
    }
}

// Editors that save UTF-8 may start the file with a byte-order mark.
TEST(Expander, ByteOrderMarkBeforeTheTable) {
    struct Case {
        const char* name;
        const char* text;
        const char* listingLine2; // the head caption, or the empty line after the head
    };
    const Case cases[] = {
        {"before TABLE", "\xEF\xBB\xBFTABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n", ""},
        {"before a comment",
         "\xEF\xBB\xBF\" caption\nTABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n",
         "\" caption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", crlf(c.text));
        runExpander("t");
        EXPECT_EQ(fileLines("exp_log.$$$").at(4), "T");
        EXPECT_EQ(fileLines(kWork).at(2), c.listingLine2);
    }
}

TEST(Expander, NoticesThatLetTheRunGoOn) {
    testsupport::TempDir dir;
    testsupport::writeFile("m.tbl", crlf(std::string(kMachineHead) + "A 1 B 0\nB 0 A 1\nEND\n"));

    // /I without /F or /D only prints a notice, and the log's option line stays empty.
    Lines console = runExpander("/I m jk");
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console[0], "I OPTION WITHOUT EITHER F OR D OPTION IS IGNORED");
    EXPECT_EQ(console[1], "");
    EXPECT_EQ(fileLines("exp_log.$$$").at(3), "");

    // The node extension is cut to two characters and the notice waits for RETURN, answered here
    // by "ok"; the cut extension then appears in the option line and in the generated names Qab1,
    // _Jab1 and so on, and with /F given the log ends in INV.
    console = runExpander("/FGENERICS/abc /I m JK", {"ok"});
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console[0], "NODE EXTENSION TRUNCATED TO ab");
    EXPECT_EQ(console[1], "press RETURN to continue . . .ok");
    const Lines log = fileLines("exp_log.$$$");
    EXPECT_EQ(log.at(3), "-Fab JK 2");
    EXPECT_EQ(log.at(6), "INPUT Qab1 Qab0 I");
    EXPECT_EQ(log.at(8), "OUTPUT _Jab1 _Kab1 _Jab0 _Kab0 Z");
    EXPECT_EQ(log.back(), "INV");
}

TEST(Expander, OptionLineFromTheCommandLine) {
    const std::string machine = std::string(kMachineHead) + "A 1 B 0\nB 0 A 1\nEND\n";
    const std::string function = "TABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n";
    struct Case {
        const char* name;
        const char* words;
        bool machine;
        const char* optionLine;
    };
    // The option line is "-F" with the node extension, then for a machine the flip-flop type and
    // the number of state variables (2 here); /D writes -F too, /E writes "-e ", and table output
    // leaves it empty.
    const Case cases[] = {
        {"netlist without node extension", "/FGENERICS t", false, "-F "},
        {"node extension without library", "/f/N1 t jk", true, "-FN1 JK 2"},
        {"schematic of a machine", "/DGENERICS t T", true, "-F T 2"},
        {"equations", "/E t D", true, "-e "},
        {"table output", "t SR", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", crlf(c.machine ? machine : function));
        runExpander(c.words);
        EXPECT_EQ(fileLines("exp_log.$$$").at(3), c.optionLine);
    }
}

TEST(Expander, MooreOptionChangesNothing) {
    auto filesOf = [](const std::string& words) {
        testsupport::TempDir dir;
        testsupport::writeFile("m.tbl",
                               crlf(std::string(kMachineHead) + "A 1 B 0\nB 0 A 1\nEND\n"));
        runExpander(words);
        return Lines{readFile(kWork), readFile("exp_tbl.$$$"), readFile("exp_chk.$$$"),
                     readFile("exp_log.$$$")};
    };
    // Every file the run writes must be the same byte for byte with and without /M.
    EXPECT_EQ(filesOf("/M m JK"), filesOf("m JK"));
}

TEST(Expander, FlipFlopType) {
    const std::string table = std::string(kMachineHead) + "A 1 B 0\nB 0 A 1\nEND\n";
    struct Case {
        const char* name;
        const char* words;
        Lines answers;
        const char* usingLine;
        const char* counts;
    };
    const Case cases[] = {
        {"lower case word", "t sr", {}, "USING  SR-TYPE FLIPFLOPS", "1 1 2 4"},
        {"abel makes it D", "/A t JK", {}, "USING  D-TYPE FLIPFLOPS", "1 1 2 2"},
        {"asked until valid", "t", {"x", "t"}, "USING  T-TYPE FLIPFLOPS", "1 1 2 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", crlf(table));
        const Lines console = runExpander(c.words, c.answers);
        EXPECT_EQ(fileLines(kWork).at(3), c.usingLine);
        EXPECT_EQ(fileLines("exp_log.$$$").at(11), c.counts);
        // A wrong answer is asked again until a valid type comes.
        if (!c.answers.empty()) {
            EXPECT_EQ(console.at(0), "ENTER FLIPFLOP TYPE (D,T,JK,SR) > x");
            EXPECT_EQ(console.at(1), "ENTER FLIPFLOP TYPE (D,T,JK,SR) > t");
        }
    }
    testsupport::TempDir dir;
    testsupport::writeFile("t.tbl", crlf(table));
    runExpander("/A t JK");
    EXPECT_EQ(fileLines("exp_log.$$$").at(3), "-F D 2");
}

TEST(Expander, TableNameAskedWhenMissing) {
    testsupport::TempDir dir;
    testsupport::writeFile("x.tbl", crlf("TABLE t\nINPUT A\nOUTPUT X\n0 1\nEND\n"));
    const Lines console = runExpander("/S", {"x more words"});
    ASSERT_GE(console.size(), 3u);
    EXPECT_EQ(console[0], "ENTER NAME OF TABLE FILE > x more words");
    EXPECT_EQ(console[1], "");
    EXPECT_EQ(console[2], "");
    EXPECT_EQ(fileLines("exp_log.$$$").at(2), "x.min x.tbl exp_res.$$$");
}

TEST(Expander, LimitsThatAreAccepted) {
    struct Case {
        const char* name;
        const char* words;
        std::string table;
        const char* counts;
    };
    // Each limit is taken at its largest accepted value: 2000 rows, 27 signals when /E is not
    // given, 256 states (nine state variables), 40 inputs. Comments past 255 characters and
    // trailing blanks past the limit are cut rather than refused, and a comment after a blank on a
    // header line may run long.
    const Case cases[] = {
        {"2000 rows", "t", manyRows(2000), "11 1 0 0"},
        {"27 variables without /E", "t",
         "TABLE t\nINPUT" + repeated("I", 20) + "\nOUTPUT" + repeated("O", 7) + "\n" +
             std::string(20, '0') + " " + std::string(7, '1') + "\nEND\n",
         "20 7 0 0"},
        {"256 states", "t D", manyStates(256), "1 1 9 9"},
        {"long comments are only cut", "t",
         "\"" + std::string(300, 'c') + "\nTABLE t\nINPUT A\nOUTPUT X\n0 1 \"" +
             std::string(300, 'c') + "\n1 0" + std::string(300, ' ') + "\nEND\n",
         "1 1 0 0"},
        {"header lines whose comment runs past the line length", "t",
         "TABLE t\nINPUT A#1 B \"" + repeated("c", 80) + "\nOUTPUT X #" + repeated("c", 80) +
             "\n0 1 1\nEND\n",
         "2 1 0 0"},
        {"40 inputs", "t",
         "TABLE t\nINPUT" + repeated("I", 40) + "\nOUTPUT Z\n" + std::string(40, '-') + " 1\nEND\n",
         "40 1 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::writeFile("t.tbl", crlf(c.table));
        runExpander(c.words);
        const Lines log = fileLines("exp_log.$$$");
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log[0], "ERROR");
        // The log's last line counts inputs, outputs, state variables and excitations.
        EXPECT_EQ(log.back(), c.counts);
    }
}

TEST(Expander, ExampleTables) {
    struct Case {
        const char* file;
        const char* flipFlop;
        const char* counts;
        int rows;
    };
    const Case cases[] = {
        {"comb_dontcare.tbl", "", "4 3 0 0", 12}, {"incomplete.tbl", "", "3 1 0 0", 5},
        {"counter_d.tbl", "D", "1 1 2 2", 8},     {"updown_t.tbl", "T", "1 1 2 2", 8},
        {"moore_jk.tbl", "JK", "1 1 2 4", 6},     {"handshake_sr.tbl", "SR", "2 1 2 4", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::TempDir dir;
        // The tables are copied from data/examples in the source tree; combinational tables get an
        // empty flip-flop word.
        std::filesystem::copy_file(std::string(TAVROLO_SOURCE_DIR) + "/data/examples/" + c.file,
                                   c.file);
        runExpander(std::string(c.file) + " " + c.flipFlop);
        const Lines log = fileLines("exp_log.$$$");
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.counts);
        EXPECT_EQ(fileLines("exp_tbl.$$$").at(4), ".p " + std::to_string(c.rows));
    }
}

} // namespace
