/*
 * Tests how expander output is read into a MinimizedResult. ReadExpanderLog takes file names, the
 * option line, name lists, mode lines and trailing flags from the log. ReadMinimizedTable stores
 * the cover's terms in the form the writers use. TokenToInt, BlanksToWidth and the missing-file
 * reports of LoadMinimizedResult are tested as well. Each case runs in a fresh TempDir and first
 * writes exp_log.$$$ or esp_tbl.$$$ with CR LF ends, then opens it for the reader. Names and terms
 * are read from index 1 up to their count.
 */
#include "convert/MinimizedResult.h"

#include "host/FileRoutines.h"
#include "host/IORedirect.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using convert::MinimizedResult;
using converttest::writeCrlf;

// Joins names 1 to count with single blanks, so a count of 0 gives "".
std::string joined(const MinimizedResult& m, bool inputs) {
    std::string text;
    const int count = inputs ? m.InputCount : m.OutputCount;
    for (int i = 1; i <= count; ++i) {
        text += (i > 1 ? " " : "") + (inputs ? m.InputNames[i] : m.OutputNames[i]);
    }
    return text;
}

// Uses EXPECT rather than ASSERT, so a failed open still reaches the parser and returns whatever
// model it leaves.
MinimizedResult readLog(const std::string& text) {
    writeCrlf("exp_log.$$$", text);
    MinimizedResult model;
    host::TextFile log;
    EXPECT_TRUE(host::OpenForReading(log, "exp_log.$$$"));
    convert::ReadExpanderLog(model, log);
    log.close();
    return model;
}

TEST(ReadExpanderLog, ReadsFieldsAndFlags) {
    struct Case {
        const char* name;
        std::string log;
        std::string resultFile, tableFile, nodeExtension, flipFlopType;
        bool stateMachine;
        int flipFlopCount;
        std::string inputs, outputs;
        bool pos, off, inv, regOut, error;
    };
    // The shared title and name block: inputs A and B, output Z, each list closed by a blank line.
    const std::string names = "\nTITLE\n\nINPUT A B\n\nOUTPUT Z\n\n";
    // Among the expectations: "-fab d 3" yields node extension "AB", flip-flop type "D", a count
    // of 3 and a state machine. A quoted word drops the rest of its line, but a later INPUT line
    // still adds names. OFF before POS is an error and leaves PosMode false. Lower-case inv and
    // reg_out are not recognised. A log that is only "ERROR" puts that word into ResultFileName.
    // "1x2" keeps its digits as 12 but sets the error.
    const std::vector<Case> cases = {
        {"equations marker only",
         "-o esp_tbl.$$$ exp_tbl.$$$\n\nRes.EQU Res.tbl\n-e " + names + "NO_ERRORS\n2 1 0 0\n",
         "Res.EQU", "Res.tbl", "", "", false, 0, "A B", "Z", false, false, false, false, false},
        {"state machine option line",
         "-o esp_tbl.$$$ exp_tbl.$$$\n\nm.net m.tbl\n-fab d 3" + names + "NO_ERRORS\n", "m.net",
         "m.tbl", "AB", "D", true, 3, "A B", "Z", false, false, false, false, false},
        {"-F alone", "-o a\n\nm.net m.tbl\n-F " + names + "NO_ERRORS\n", "m.net", "m.tbl", "", "",
         false, 0, "A B", "Z", false, false, false, false, false},
        {"quoted word ends a name list",
         "-o a\n\nm.min m.tbl\n\nT\n\nINPUT A B \"C D\nINPUT E\nOUTPUT Z\n\nNO_ERRORS\n", "m.min",
         "m.tbl", "", "", false, 0, "A B E", "Z", false, false, false, false, false},
        {"POS and OFF", "-o a\n\nm.min m.tbl\n" + names + "POS\n\nOFF\n\nNO_ERRORS\n1 1 0 0\n",
         "m.min", "m.tbl", "", "", false, 0, "A B", "Z", true, true, false, false, false},
        {"OFF before POS", "-o a\n\nm.min m.tbl\n" + names + "OFF\n\nPOS\n\nNO_ERRORS\n", "m.min",
         "m.tbl", "", "", false, 0, "A B", "Z", false, true, false, false, true},
        {"INV and REG_OUT",
         "-o a\n\nm.net m.tbl\n-F " + names + "NO_ERRORS\n2 1 0 0\nINV\nREG_OUT\n", "m.net",
         "m.tbl", "", "", false, 0, "A B", "Z", false, false, true, true, false},
        {"lower-case inv and reg_out",
         "-o a\n\nm.net m.tbl\n-F " + names + "NO_ERRORS\n2 1 0 0\ninv\nreg_out\n", "m.net",
         "m.tbl", "", "", false, 0, "A B", "Z", false, false, false, false, false},
        {"the expander failed", "ERROR\n", "ERROR", "", "", "", false, 0, "", "", false, false,
         false, false, true},
        {"log ends among the names", "-o a\n\nm.min m.tbl\n\nT\n\nINPUT A\n", "m.min", "m.tbl", "",
         "", false, 0, "A", "", false, false, false, false, true},
        {"log ends after POS", "-o a\n\nm.min m.tbl\n" + names + "POS\n\n", "m.min", "m.tbl", "",
         "", false, 0, "A B", "Z", true, false, false, false, true},
        {"no NO_ERRORS", "-o a\n\nm.min m.tbl\n" + names + "DONE\nINV\n", "m.min", "m.tbl", "", "",
         false, 0, "A B", "Z", false, false, true, false, true},
        {"flip-flop count not a number", "-o a\n\nm.net m.tbl\n-F JK 1x2" + names + "NO_ERRORS\n",
         "m.net", "m.tbl", "", "JK", true, 12, "A B", "Z", false, false, false, false, true},
    };
    // Each case gets a fresh directory, so no log from an earlier case can be read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const MinimizedResult m = readLog(c.log);
        EXPECT_EQ(m.ResultFileName, c.resultFile);
        EXPECT_EQ(m.TableFileName, c.tableFile);
        EXPECT_EQ(m.NodeExtension, c.nodeExtension);
        EXPECT_EQ(m.StateMachine, c.stateMachine);
        EXPECT_EQ(m.FlipFlopType, c.flipFlopType);
        EXPECT_EQ(m.FlipFlopCount, c.flipFlopCount);
        EXPECT_EQ(joined(m, true), c.inputs);
        EXPECT_EQ(joined(m, false), c.outputs);
        EXPECT_EQ(m.PosMode, c.pos);
        EXPECT_EQ(m.OffMode, c.off);
        EXPECT_EQ(m.InvOption, c.inv);
        EXPECT_EQ(m.RegOutOption, c.regOut);
        EXPECT_EQ(m.ConvertError, c.error);
    }
}

TEST(ReadExpanderLog, TitleIsUpperCasedAndFortyNamesAreTheLimit) {
    testsupport::TempDir dir;
    std::vector<std::string> inputs;
    // One name past the limit of 40, so the 41st input must be dropped and flagged as an error.
    for (int i = 1; i <= 41; ++i) {
        inputs.push_back("i" + std::to_string(i));
    }
    std::string log = converttest::expanderLog("m.min", inputs, {"z"});
    // Replaces the first "TITLE" (five characters) with a mixed-case title, to show that the title
    // is upper-cased like the names ("i40" is stored as "I40").
    log.replace(log.find("TITLE"), 5, "MyTable");
    const MinimizedResult m = readLog(log);
    EXPECT_EQ(m.TableTitle, "MYTABLE");
    EXPECT_EQ(m.InputCount, 40);
    EXPECT_EQ(m.InputNames[40], "I40");
    EXPECT_EQ(m.OutputNames[1], "Z");
    EXPECT_TRUE(m.ConvertError);
}

TEST(ReadMinimizedTable, StoresTermsInWriterForm) {
    struct Case {
        const char* name;
        int inputs, outputs;
        bool pos, off;
        std::string cover;
        std::vector<std::string> terms; // "in out" as stored
        bool error;
    };
    // Terms are stored as "inputs outputs". In sum of products, an output 0 becomes '.', so "10
    // 10" is stored as "10 1.". Off mode writes the marked outputs as '0'. Product of sums inverts
    // the input literals, so "-0-1" is stored as "-1-0". It drops each universal factor "----" and
    // clears that factor's outputs in the other factors. With no factors at all, it stores one
    // all-dash term for every output, "---- 111". An output left without a factor gets an added
    // "--" term.
    const std::vector<Case> cases = {
        {"empty line between terms",
         2,
         1,
         false,
         false,
         ".i 2\n.o 1\n.type f\n.p 3\n1- 1\n\n01 1\n  ,; \n00 1\n.e\n",
         {"1- 1", "01 1", "00 1"},
         false},
        {"sum of products without terms",
         2,
         2,
         false,
         false,
         ".i 2\n.o 2\n.type f\n.p 0\n.e\n",
         {},
         false},
        {"off set marks in sum of products",
         2,
         2,
         false,
         false,
         ".i 2\n.o 2\n#\n.p 2\n10 10\n-1 01\n.e\n",
         {"10 1.", "-1 .1"},
         false},
        {"off cover", 2, 2, false, true, ".i 2\n.o 2\n#\n.p 1\n1- 10\n.e\n", {"1- 0."}, false},
        {"product of sums without terms",
         4,
         3,
         true,
         false,
         ".i 4\n.o 3\n#\n.p 0\n.e\n",
         {"---- 111"},
         false},
        {"universal factor only",
         4,
         2,
         true,
         false,
         ".i 4\n.o 2\n#\n.p 1\n---- 11\n.e\n",
         {},
         false},
        {"universal factor removed",
         4,
         2,
         true,
         false,
         ".i 4\n.o 2\n#\n.p 2\n-0-1 10\n---- 01\n.e\n",
         {"-1-0 1."},
         false},
        // A universal factor makes its outputs the constant 0, whatever other factors say.
        {"every universal factor removed",
         2,
         2,
         true,
         false,
         ".i 2\n.o 2\n#\n.p 3\n-- 10\n1- 01\n-- 01\n.e\n",
         {},
         false},
        {"other factors of a universal factor's output cleared",
         3,
         3,
         true,
         false,
         ".i 3\n.o 3\n#\n.p 3\n1-- 110\n--- 100\n-01 011\n.e\n",
         {"0-- .1.", "-10 .11"},
         false},
        {"universal factor within the off cover",
         2,
         2,
         true,
         true,
         ".i 2\n.o 2\n#\n.p 2\n1- 11\n-- 10\n.e\n",
         {"0- .0"},
         false},
        {"output without a factor",
         2,
         2,
         true,
         true,
         ".i 2\n.o 2\n#\n.p 1\n1- 10\n.e\n",
         {"0- 0.", "-- .1"},
         false},
        {"cover ends early",
         2,
         1,
         false,
         false,
         ".i 2\n.o 1\n#\n.p 3\n1- 1\n01 1\n",
         {"1- 1", "01 1"},
         true},
        {"count not a number", 2, 1, false, false, ".i 2\n.o 1\n#\n.p x\n.e\n", {}, true},
        {"count missing", 2, 1, false, false, ".i 2\n.o 1\n#\n.p\n.e\n", {}, true},
        {"cover ends before the count line", 2, 1, false, false, ".i 2\n.o 1\n#\n", {}, true},
        {"empty cover", 2, 1, true, false, "", {}, true},
        {"no end line", 2, 1, false, false, ".i 2\n.o 1\n#\n.p 1\n1- 1\n", {"1- 1"}, false},
        {"lower case kept upper",
         2,
         1,
         false,
         false,
         ".i 2\n.o 1\n#\n.P 1\nx- 1\n.e\n",
         {"X- 1"},
         false},
    };
    // The counts and modes are preset on the model here, as the log reader would leave them,
    // because ReadMinimizedTable fills in only the terms and the error flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        writeCrlf("esp_tbl.$$$", c.cover);
        MinimizedResult m;
        m.InputCount = c.inputs;
        m.OutputCount = c.outputs;
        m.PosMode = c.pos;
        m.OffMode = c.off;
        host::TextFile file;
        ASSERT_TRUE(host::OpenForReading(file, "esp_tbl.$$$"));
        // The full capacity, so only the input decides these outcomes.
        convert::ReadMinimizedTable(m, file, handover::kMaxTerms);
        file.close();
        std::vector<std::string> terms;
        for (int i = 1; i <= m.TermCount; ++i) {
            terms.push_back(m.TermInputs[i] + " " + m.TermOutputs[i]);
        }
        EXPECT_EQ(terms, c.terms);
        EXPECT_EQ(m.ConvertError, c.error);
    }
}

// With a capacity of 2, the first cover declares three terms. The second has two factors for
// output 1 only. Judging by the "output without a factor" case, it then needs a third "--" term
// for output 2, which also exceeds the capacity.
TEST(ReadMinimizedTable, RefusesMoreTermsThanTheCapacity) {
    struct Case {
        const char* name;
        bool pos;
        std::string cover;
    };
    const std::vector<Case> cases = {
        {"count above capacity", false, ".i 2\n.o 2\n#\n.p 3\n1- 11\n01 11\n00 11\n.e\n"},
        {"product-of-sums term beyond capacity", true, ".i 2\n.o 2\n#\n.p 2\n1- 10\n01 10\n.e\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        writeCrlf("esp_tbl.$$$", c.cover);
        MinimizedResult m;
        m.InputCount = 2;
        m.OutputCount = 2;
        m.PosMode = c.pos;
        // The console is captured because the refusal must print exactly one fatal line.
        host::VectorLines console;
        {
            host::OutputRedirect redirect(console);
            host::TextFile file;
            ASSERT_TRUE(host::OpenForReading(file, "esp_tbl.$$$"));
            convert::ReadMinimizedTable(m, file, 2);
            file.close();
        }
        EXPECT_TRUE(m.ConvertError);
        EXPECT_EQ(console.lines,
                  std::vector<std::string>{"FATAL:  MINIMIZED TABLE TOO LONG TO BE CONVERTED"});
    }
}

TEST(TokenToInt, ValuesAbsenceAndErrors) {
    struct Case {
        const char* token;
        int value;
        bool absent, error;
    };
    // "*" and "" are absent with value 128, and "-" is absent with 0. Non-digits are skipped but
    // flagged, so "1x2" gives 12 with an error. "x" is both absent and an error. Leading zeros are
    // read, so "007" gives 7.
    const Case cases[] = {
        {"*", 128, true, false},  {"", 128, true, false},   {"12", 12, false, false},
        {"-3", -3, false, false}, {"-", 0, true, false},    {"1x2", 12, false, true},
        {"x", 0, true, true},     {"007", 7, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        bool absent = false;
        bool error = false;
        EXPECT_EQ(convert::TokenToInt(c.token, absent, error), c.value);
        EXPECT_EQ(absent, c.absent);
        EXPECT_EQ(error, c.error);
    }
    bool absent = false;
    bool error = false;
    // A value beyond int range saturates at 2147483647.
    EXPECT_EQ(convert::TokenToInt("99999999999999", absent, error), 2147483647);
}

TEST(BlanksToWidth, PadsShortTextsOnly) {
    // The result is the blanks that pad a text up to the width: 3 characters at width 15 give 12
    // blanks. A text of 15 characters or more gets "".
    EXPECT_EQ(convert::BlanksToWidth("abc", 15), std::string(12, ' '));
    EXPECT_EQ(convert::BlanksToWidth("abcdefghijklmnop", 15), "");
    EXPECT_EQ(convert::BlanksToWidth("abcdefghijklmno", 15), "");
}

TEST(LoadMinimizedResult, ReportsMissingTemporaryFiles) {
    struct Case {
        const char* name;
        bool log, cover;
    };
    // Each case leaves out exactly one temporary file. The second report line names the one that
    // is missing.
    const Case cases[] = {{"no log", false, true}, {"no cover", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        if (c.log) {
            writeCrlf("exp_log.$$$", converttest::expanderLog("t.min", {"A"}, {"Z"}));
        }
        if (c.cover) {
            writeCrlf("esp_tbl.$$$", converttest::cover(1, 1, {"1 1"}));
        }
        MinimizedResult m;
        host::VectorLines console;
        // Starts at true, so the EXPECT_FALSE below proves the call actually returned false.
        bool loaded = true;
        {
            host::OutputRedirect redirect(console);
            loaded = convert::LoadMinimizedResult(m);
        }
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(m.ConvertError);
        EXPECT_EQ(console.lines,
                  (std::vector<std::string>{"ERROR OPENING TEMPORARY FILES",
                                            c.log ? "       esp_tbl.$$$ NOT FOUND"
                                                  : "       exp_log.$$$ NOT FOUND"}));
    }
}

} // namespace
