/*
 * Cuts one output's column out of the expanded table and writes it as its own table file. Main
 * clears the shared state and then runs three steps in order, each only while no earlier step has
 * set `SplitterError`: it reads a two-digit output number from the first parameter, reads the
 * expanded table, checks the number against the table's output count, and writes the single-column
 * table. Each fault prints a console line and sets the flag, so the later steps are skipped.
 */
#include "pipeline/Splitter.h"

#include "handover/CoverFiles.h"
#include "host/Dos.h"

namespace pipeline {
namespace {

struct SplitterState {
    bool SplitterError = false;
    int OutputNumber = 0;
    handover::TermTable table;
    host::Tokenizer tokens;
};

// Shared by every step and reset by Main, so flags and the table from an earlier run do not carry
// over.
SplitterState state;
host::TextFile sourceFile;
host::TextFile targetFile;

void fail(std::string_view message) {
    host::consoleLine(message);
    state.SplitterError = true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void ReadOutputNumber(const host::TSubExec& tool) {
    if (tool.GetParamCount() < 1) {
        state.OutputNumber = 0;
        fail("SPLITTER: ERROR READING COMMAND LINE PARAMETER");
        return;
    }
    // Anything but two digits would pick a column outside the table.
    const std::string word = tool.GetParam(1);
    // Only the first two characters are read; "07" gives 7 and "12" gives 12.
    if (word.size() < 2 || !isDigit(word[0]) || !isDigit(word[1])) {
        state.OutputNumber = 0;
        fail("SPLITTER: ERROR READING COMMAND LINE PARAMETER");
        return;
    }
    state.OutputNumber = 10 * (word[0] - '0') + (word[1] - '0');
}

void ReadSourceTable() {
    handover::TermTable& table = state.table;
    if (!host::OpenForReading(sourceFile, handover::kExpandedTableFile)) {
        fail("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE");
        host::consoleLine("TEMPORARY FILE FORMAT ERROR");
        return;
    }
    int termCount = 0;
    switch (handover::readTableHeader(sourceFile, state.tokens, table, termCount)) {
    case handover::HeaderFault::BadCount:
    case handover::HeaderFault::TooWide:
        fail("TEMPORARY FILE FORMAT ERROR");
        break;
    case handover::HeaderFault::TooLong:
        fail(handover::termLimitMessage());
        break;
    case handover::HeaderFault::Missing:
        // A table without its counts cannot be split.
        state.SplitterError = true;
        break;
    case handover::HeaderFault::None:
        if (!handover::readTerms(sourceFile, state.tokens, table, termCount)) {
            state.SplitterError = true;
        }
        break;
    }
    // The file is closed on every path through the switch, including the faults.
    host::CloseLoggedFile(sourceFile);
    sourceFile.ioResult();
    // The range test needs `outputCount` from the header, so it runs only after a clean read;
    // outputs count from 1, so a table with three outputs accepts 01 to 03 and refuses "00" and
    // "04".
    if (!state.SplitterError &&
        (state.OutputNumber < 1 || state.OutputNumber > table.outputCount)) {
        host::consoleLine("SPLITTER: ERROR READING COMMAND LINE PARAMETER");
        state.SplitterError = true;
        return;
    }
    // Faults that set the flag without printing anything, such as a missing header or bad terms,
    // still end with this line.
    if (state.SplitterError) {
        host::consoleLine("TEMPORARY FILE FORMAT ERROR");
    }
}

void WriteSingleOutputTable() {
    // Keeps only the column picked by `OutputNumber` (one column) and writes it in the same
    // expanded-table layout.
    const handover::TermTable single = handover::selectOutputs(state.table, state.OutputNumber, 1);
    switch (handover::writeTableFile(targetFile, handover::kPassTableFile,
                                     handover::expandedTableLines(single))) {
    case handover::WriteResult::OpenFailed:
        host::consoleLine("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE");
        break;
    case handover::WriteResult::WriteFailed:
        host::consoleLine("ERROR WRITING TABLE, PROBABLY DISK FULL");
        break;
    case handover::WriteResult::Written:
        break;
    }
}

} // namespace

void TSplitter::Main() {
    state = SplitterState{};
    ReadOutputNumber(*this);
    if (!state.SplitterError) {
        ReadSourceTable();
    }
    if (!state.SplitterError) {
        WriteSingleOutputTable();
    }
}

void SplitterInitialization() {
    host::RegisterTool<TSplitter>("SPLITTER");
}

} // namespace pipeline
