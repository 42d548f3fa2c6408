/*
 * Joins the minimised next-state cover with the minimised user-output cover of the second pass
 * into one table. Main resets the file-scope state, then reads the state and excitation counts
 * from the expander's log. Next it reads the next-state cover into state.table. It then widens
 * every term and merges each user-output term in by equal input cube. Each stage runs only when
 * none before it has set MoorCmbError. After the joined table is written, the pass files are
 * erased when no user-output term reads a user input.
 */
#include "pipeline/MoorCmb.h"

#include "handover/CoverFiles.h"
#include "handover/ExpanderLog.h"
#include "host/Dos.h"

namespace pipeline {
namespace {

// NotMooreFlag is set when any minimised user-output term has a literal in a user-input column.
struct MoorCmbState {
    bool MoorCmbError = false;
    bool NotMooreFlag = false;
    int StateColumnCount = 0;
    int ExcitationColumnCount = 0;
    handover::TermTable table;
    host::Tokenizer tokens;
};

MoorCmbState state;
host::TextFile logFile;
host::TextFile nextStateFile;
host::TextFile outputFile;
host::TextFile eraseFile;

void fail(std::string_view message) {
    host::consoleLine(message);
    state.MoorCmbError = true;
}

// A count error sets MoorCmbError without a message here. A read fault prints and leaves both
// counts at 0.
void ReadMooreLog() {
    if (!host::OpenForReading(logFile, handover::kExpanderLogFile)) {
        logFile.ioResult();
        fail("ERROR OPENING TEMPORARY FILE 1");
        return;
    }
    handover::ExpanderLog log;
    const handover::ExpanderLogReading reading =
        handover::readExpanderLog(logFile, handover::ExpanderLogPart::StateCounts, log);
    state.MoorCmbError = state.MoorCmbError || reading.countError;
    if (reading.fault != handover::ExpanderLogFault::None) {
        fail("ERROR OPENING TEMPORARY FILE 2");
    } else {
        state.StateColumnCount = log.stateVars;
        state.ExcitationColumnCount = log.excitations;
    }
    host::CloseLoggedFile(logFile);
    logFile.ioResult();
}

void readNextStateTerms() {
    handover::TermTable& table = state.table;
    int termCount = 0;
    const handover::HeaderFault fault = handover::readMooreHeader(
        nextStateFile, state.tokens, state.MoorCmbError, table, termCount);
    // Any header fault stops before the terms are read. Whether a fault other than TooLong sets
    // the error flag is left to readMooreHeader, which receives the flag.
    if (fault == handover::HeaderFault::TooLong) {
        host::consoleLine("MINIMIZED TABLE TOO LONG");
    }
    if (fault != handover::HeaderFault::None) {
        return;
    }
    if (!handover::readTerms(nextStateFile, state.tokens, table, termCount)) {
        state.MoorCmbError = true;
    }
}

void ReadNextStateTable() {
    if (!host::OpenForReading(nextStateFile, handover::kMinimizedTableFile)) {
        nextStateFile.ioResult();
        fail("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE");
    } else {
        readNextStateTerms();
        host::CloseLoggedFile(nextStateFile);
        nextStateFile.ioResult();
    }
    // The format message is also printed after an open failure, since fail has set the flag.
    if (state.MoorCmbError) {
        host::consoleLine("TEMPORARY FILE FORMAT ERROR");
    }
}

// Columns count from 1, and the user-input columns follow the state columns. With 2 state columns
// and inputCount 5, input[2..4] are tested. Columns past the string's end count as '-'.
bool hasUserInputLiteral(const std::string& input) {
    const int inputCount = state.table.inputCount;
    for (int column = state.StateColumnCount + 1; column <= inputCount; ++column) {
        if (column >= 1 && column <= static_cast<int>(input.size()) && input[column - 1] != '-') {
            return true;
        }
    }
    return false;
}

/// Puts the user-output characters w of cube u into every term of that cube, or appends the cube
/// with '0' in every excitation column.
bool mergeOutputTerm(const std::string& u, const std::string& w, int firstColumn) {
    handover::TermTable& table = state.table;
    bool matched = false;
    for (handover::Term& term : table.terms) {
        if (term.input == u) {
            term.output.replace(static_cast<std::size_t>(firstColumn), w.size(), w);
            matched = true;
        }
    }
    if (matched) {
        return true;
    }
    if (table.full()) {
        fail("MINIMIZED TABLE TOO LONG");
        return false;
    }
    table.terms.push_back({u, std::string(static_cast<std::size_t>(firstColumn), '0') + w});
    return true;
}

void mergeOutputTerms() {
    handover::TermTable& table = state.table;
    int outputCount = 0;
    int termCount = 0;
    bool seenO = false;
    // The callback stops the reading on an input count that differs from the next-state table's.
    // It takes 'O' as the output count and any other key as the term count.
    const handover::HeaderEnd end =
        handover::readHeader(outputFile, state.tokens, handover::CountWord::Word,
                             [&](char key, const std::string& word) {
                                 const int value = handover::ParseCount(word, state.MoorCmbError);
                                 if (key == 'I') {
                                     if (value != table.inputCount) {
                                         fail("TEMPORARY FILE ERROR");
                                         return false;
                                     }
                                 } else if (key == 'O') {
                                     outputCount = value;
                                     seenO = true;
                                 } else {
                                     termCount = value;
                                 }
                                 return true;
                             });
    if (end == handover::HeaderEnd::Stopped) {
        // A stop comes only from the callback, which has already reported through fail.
        return;
    }
    // Without its counts, or wider than a term can be, the table cannot be joined.
    if (end != handover::HeaderEnd::AtP || !seenO ||
        table.outputCount + outputCount > handover::kMaxTermColumns) {
        fail("TEMPORARY FILE ERROR");
        return;
    }
    state.NotMooreFlag = false;
    // The user outputs go after the existing columns. With 3 excitation columns, they start at
    // index 3.
    const int firstColumn = table.outputCount;
    for (handover::Term& term : table.terms) {
        // Padding with '0' means a next-state cube that no output term matches gives 0 on every
        // user output.
        term.output.append(static_cast<std::size_t>(outputCount), '0');
    }
    table.outputCount += outputCount;
    for (int k = 0; k < termCount; ++k) {
        if (outputFile.eof()) {
            fail("TEMPORARY FILE ERROR");
            return;
        }
        const handover::Term term = handover::readTerm(outputFile, state.tokens);
        // A term whose output width differs from the header's count is refused before it can be
        // merged.
        if (static_cast<int>(term.output.size()) != outputCount) {
            fail("TEMPORARY FILE ERROR");
            return;
        }
        if (hasUserInputLiteral(term.input)) {
            state.NotMooreFlag = true;
        }
        if (!mergeOutputTerm(term.input, term.output, firstColumn)) {
            return;
        }
    }
}

void MergeOutputTable() {
    if (!host::OpenForReading(outputFile, handover::kMinimizedPassTableFile)) {
        outputFile.ioResult();
        fail("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE");
        return;
    }
    mergeOutputTerms();
    host::CloseLoggedFile(outputFile);
    outputFile.ioResult();
}

} // namespace

void TMOOR_CMB::Main() {
    state = MoorCmbState{};
    ReadMooreLog();
    if (state.MoorCmbError) {
        return;
    }
    ReadNextStateTable();
    if (state.MoorCmbError) {
        return;
    }
    MergeOutputTable();
    if (state.MoorCmbError) {
        return;
    }
    // The joined table is written through the next-state file object, after all merging is done.
    handover::WriteCombinedTable(nextStateFile, state.table);
    // The pass tables left in place are the driver's sign that the machine is not of Moore type.
    if (!state.NotMooreFlag) {
        host::EraseTempFile(eraseFile, handover::kPassTableFile);
        host::EraseTempFile(eraseFile, handover::kMinimizedPassTableFile);
    }
}

void MoorCmbInitialization() {
    host::RegisterTool<TMOOR_CMB>("MOOR_CMB");
}

} // namespace pipeline
