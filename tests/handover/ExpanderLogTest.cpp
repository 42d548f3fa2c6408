// The expander log between its one writer and its one reader: every field written comes back in
// the reading of the whole log, and each part a tool reads comes back with the tolerance that
// tool has.
#include "handover/ExpanderLog.h"

#include "handover/CoverFiles.h"
#include "handover/RunFileNames.h"
#include "host/FileRoutines.h"
#include "host/IORedirect.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using handover::ExpanderLog;
using handover::ExpanderLogFault;
using handover::ExpanderLogPart;
using handover::ExpanderLogReading;

// Writes raw log text, byte for byte, without going through the log writer, so damaged logs can be
// made.
void writeText(const std::string& text) {
    std::ofstream(std::string(handover::kExpanderLogFile), std::ios::binary) << text;
}

// Opens the log, reads the requested part into log, closes it, and returns the fault report.
ExpanderLogReading readBack(ExpanderLogPart part, ExpanderLog& log) {
    host::TextFile file;
    EXPECT_TRUE(host::OpenForReading(file, handover::kExpanderLogFile));
    const ExpanderLogReading reading = handover::readExpanderLog(file, part, log);
    host::CloseLoggedFile(file);
    return reading;
}

// names("I", 3) gives I0, I1 and I2.
std::vector<std::string> names(const char* prefix, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(prefix + std::to_string(i));
    }
    return list;
}

ExpanderLog combinational() {
    ExpanderLog log;
    log.minimizerArguments = "-o esp_tbl.$$$ exp_tbl.$$$";
    log.resultFile = "T.MIN";
    log.tableFile = "T.TBL";
    log.workFile = "exp_res.$$$";
    log.title = "A TITLE";
    log.inputNames = {"A", "B"};
    log.outputNames = {"Z"};
    log.userInputs = 2;
    log.userOutputs = 1;
    return log;
}

// Sets every option. The name counts add up: 1 user input plus 2 state variables gives 3 input
// names, and 1 user output plus 4 excitations gives 5 output names.
ExpanderLog stateMachine() {
    ExpanderLog log = combinational();
    log.resultFile = "M.NET";
    log.gateOutput = true;
    log.nodeExtension = "X1";
    log.stateMachine = true;
    log.flipFlopKind = "JK";
    log.flipFlopCount = 2;
    log.inputNames = {"Q1", "Q0", "GO"};
    log.outputNames = {"_J1", "_K1", "_J0", "_K0", "RED"};
    log.userInputs = 1;
    log.userOutputs = 1;
    log.stateVars = 2;
    log.excitations = 4;
    log.productOfSums = true;
    log.offCover = true;
    log.inverted = true;
    log.registeredOutputs = true;
    return log;
}

TEST(ExpanderLog, EveryFieldComesBackFromTheWholeLog) {
    ExpanderLog equations = combinational();
    equations.equations = true;
    equations.workFile.clear();
    ExpanderLog wide = combinational();
    // More than eight names a line, and names too long to share a line of 255 characters.
    wide.inputNames = names("I", 40);
    wide.outputNames = {std::string(200, 'L'), std::string(200, 'M'), "N"};
    wide.userInputs = 40;
    wide.userOutputs = 3;
    const struct Case {
        const char* name;
        ExpanderLog log;
    } cases[] = {{"combinational", combinational()},
                 {"equations, no work file", equations},
                 {"JK machine with every option", stateMachine()},
                 {"forty inputs and long names", wide}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        host::TextFile file;
        ASSERT_EQ(handover::writeTableFile(file, handover::kExpanderLogFile,
                                           handover::expanderLogLines(c.log)),
                  handover::WriteResult::Written);
        ExpanderLog whole;
        EXPECT_EQ(readBack(ExpanderLogPart::Whole, whole).fault, ExpanderLogFault::None);
        EXPECT_EQ(whole.minimizerArguments, c.log.minimizerArguments);
        EXPECT_EQ(whole.resultFile, c.log.resultFile);
        EXPECT_EQ(whole.workFile, c.log.workFile);
        EXPECT_EQ(whole.title, c.log.title);
        EXPECT_EQ(whole.inputNames, c.log.inputNames);
        EXPECT_EQ(whole.outputNames, c.log.outputNames);
        // The field comparisons above point to the one field that differs; this one covers every
        // remaining field.
        EXPECT_EQ(whole, c.log);

        // The head reading is checked only for the minimizer arguments and the result file.
        ExpanderLog head;
        EXPECT_EQ(readBack(ExpanderLogPart::Head, head).fault, ExpanderLogFault::None);
        EXPECT_EQ(head.minimizerArguments, c.log.minimizerArguments);
        EXPECT_EQ(head.resultFile, c.log.resultFile);

        ExpanderLog counts;
        const ExpanderLogReading countReading = readBack(ExpanderLogPart::StateCounts, counts);
        EXPECT_EQ(countReading.fault, ExpanderLogFault::None);
        EXPECT_FALSE(countReading.countError);
        EXPECT_EQ(counts.stateVars, c.log.stateVars);
        EXPECT_EQ(counts.excitations, c.log.excitations);

        // The signals reading must give back the names and all four counts.
        ExpanderLog signals;
        EXPECT_EQ(readBack(ExpanderLogPart::Signals, signals).fault, ExpanderLogFault::None);
        EXPECT_EQ(signals.resultFile, c.log.resultFile);
        EXPECT_EQ(signals.workFile, c.log.workFile);
        EXPECT_EQ(signals.inputNames, c.log.inputNames);
        EXPECT_EQ(signals.outputNames, c.log.outputNames);
        EXPECT_EQ(signals.userInputs, c.log.userInputs);
        EXPECT_EQ(signals.userOutputs, c.log.userOutputs);
        EXPECT_EQ(signals.stateVars, c.log.stateVars);
        EXPECT_EQ(signals.excitations, c.log.excitations);
    }
}

// A failed expansion writes "ERROR", followed by the result file's name when there is one.
TEST(ExpanderLog, FailedExpansionNamesItsResultForTheDriver) {
    const struct Case {
        const char* resultFile;
        std::vector<std::string> lines;
    } cases[] = {{"X.EQU", {"ERROR", "X.EQU"}}, {"", {"ERROR"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resultFile);
        testsupport::TempDir dir;
        EXPECT_EQ(handover::failedExpanderLogLines(c.resultFile), c.lines);
        host::TextFile file;
        ASSERT_EQ(handover::writeTableFile(file, handover::kExpanderLogFile, c.lines),
                  handover::WriteResult::Written);
        ExpanderLog head;
        readBack(ExpanderLogPart::Head, head);
        // The driver sees the failed-expansion mark where the minimizer arguments would stand.
        EXPECT_EQ(head.minimizerArguments, handover::kFailedExpansion);
        EXPECT_EQ(head.resultFile, c.resultFile);
        ExpanderLog whole;
        // The converters take the result's name for the option line and stop in the names.
        EXPECT_EQ(readBack(ExpanderLogPart::Whole, whole).fault,
                  c.lines.size() == 1 ? ExpanderLogFault::HoldsOnlyFailedExpansion
                                      : ExpanderLogFault::EndsInSignalNames);
    }
}

TEST(ExpanderLog, DamagedLogsGiveEachPartItsFault) {
    // A valid head: argument line, blank line, then the result and table names. signalNames adds
    // the title and one input and one output name.
    const std::string head = "-o esp_tbl.$$$ exp_tbl.$$$\n\nm.net m.tbl\n";
    const std::string signalNames = "\nTITLE\n\nINPUT A B\n\nOUTPUT Z\n\n";
    // Forty-one input names, used where the whole reading and the signals reading must each refuse
    // too many.
    std::string fortyOne = "INPUT";
    for (const std::string& name : names("I", 41)) {
        fortyOne += " " + name;
    }
    struct Case {
        const char* name;
        std::string text;
        ExpanderLogPart part;
        ExpanderLogFault fault;
        std::string word;
    };
    // word holds the offending text, reported in upper case: "1x2" comes back as "1X2". It is
    // empty where the fault names no word.
    const Case cases[] = {
        {"empty log, whole", "", ExpanderLogPart::Whole, ExpanderLogFault::EndsBeforeFileNames, ""},
        {"cut after the names line", "-o a\n\nm.min m.tbl\n", ExpanderLogPart::Whole,
         ExpanderLogFault::EndsBeforeOptionLine, ""},
        {"flip-flop count no number", head + "-F JK 1x2" + signalNames + "NO_ERRORS\n0 0 0 0\n",
         ExpanderLogPart::Whole, ExpanderLogFault::FlipFlopCountNoNumber, "1X2"},
        {"flip-flop count missing", head + "-F JK" + signalNames + "NO_ERRORS\n0 0 0 0\n",
         ExpanderLogPart::Whole, ExpanderLogFault::FlipFlopCountMissing, ""},
        {"ends among the names", head + "-F\nT\n\nINPUT A\n", ExpanderLogPart::Whole,
         ExpanderLogFault::EndsInSignalNames, ""},
        {"41 input names, whole", head + "\nT\n\n" + fortyOne + "\nOUTPUT Z\n\nNO_ERRORS\n",
         ExpanderLogPart::Whole, ExpanderLogFault::TooManyInputNames, ""},
        {"ends after POS", head + "-F" + signalNames + "POS\n\n", ExpanderLogPart::Whole,
         ExpanderLogFault::EndsAfterMode, "POS"},
        {"no NO_ERRORS, whole", head + "-F" + signalNames + "DONE\n", ExpanderLogPart::Whole,
         ExpanderLogFault::NoErrorsMissing, ""},
        {"no NO_ERRORS, counts", head + "-F" + signalNames + "DONE\n", ExpanderLogPart::StateCounts,
         ExpanderLogFault::NoStateCounts, ""},
        {"nothing after NO_ERRORS, counts", head + "-F" + signalNames + "NO_ERRORS\n",
         ExpanderLogPart::StateCounts, ExpanderLogFault::NoStateCounts, ""},
        {"no names, signals", head + "-F\nT\n", ExpanderLogPart::Signals,
         ExpanderLogFault::Incomplete, ""},
        {"no NO_ERRORS, signals", head + "-F" + signalNames + "DONE\n", ExpanderLogPart::Signals,
         ExpanderLogFault::Incomplete, ""},
        {"41 input names, signals", head + "\nT\n\n" + fortyOne + "\nNO_ERRORS\n41 0 0 0\n",
         ExpanderLogPart::Signals, ExpanderLogFault::TooManySignals, ""},
        {"bad count, signals", head + "-F" + signalNames + "NO_ERRORS\n2 1 x 0\n",
         ExpanderLogPart::Signals, ExpanderLogFault::BadCount, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        writeText(c.text);
        ExpanderLog log;
        const ExpanderLogReading reading = readBack(c.part, log);
        EXPECT_EQ(reading.fault, c.fault);
        EXPECT_EQ(reading.word, c.word);
    }
}

// The counts line has two non-digit characters, x in "2x" and y in "3y". The reading still
// succeeds but sets countError and prints one message for each.
TEST(ExpanderLog, MooreCountsSayEachCharacterThatIsNoDigit) {
    testsupport::TempDir dir;
    writeText("-o a\n\nm.min m.tbl\n\nT\n\nINPUT A\n\nOUTPUT Z\n\nNO_ERRORS\n1 1 2x 3y\n");
    host::VectorLines console;
    ExpanderLog log;
    ExpanderLogReading reading;
    {
        // The redirect is scoped so the console catches only what the reading prints.
        host::OutputRedirect redirect(console);
        reading = readBack(ExpanderLogPart::StateCounts, log);
    }
    EXPECT_EQ(reading.fault, ExpanderLogFault::None);
    EXPECT_TRUE(reading.countError);
    EXPECT_EQ(console.lines,
              (std::vector<std::string>{"NUMBER CHECK ERROR", "NUMBER CHECK ERROR"}));
}

} // namespace
