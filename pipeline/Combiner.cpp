/*
 * Folds one output's minimised single-output cover into the joint multi-output table. Main resets
 * the shared file-scope state, reads the joint table if one exists, widens it by one output
 * column, merges each new term into it, then writes it back. Each step reports failure through
 * state.CombinerError, and every later step runs only while that flag is false, so a fault
 * anywhere means the joint table is not rewritten.
 */
#include "pipeline/Combiner.h"

#include "handover/CoverFiles.h"
#include "host/Dos.h"

namespace pipeline {
namespace {

// Shared by all steps of one run; Main replaces it with a fresh value first, so no table or error
// flag carries over from an earlier run.
struct CombinerState {
    bool CombinerError = false;
    handover::TermTable table;
    host::Tokenizer tokens;
};

CombinerState state;
host::TextFile combinedFile;
host::TextFile singleFile;

// Callers return or break right after this, so no step goes on with a half-read table.
void fail(std::string_view message) {
    host::consoleLine(message);
    state.CombinerError = true;
}

void ReadCombinedTable() {
    handover::TermTable& table = state.table;
    table.clear();
    // No table yet: this is the first output of the run.
    if (!host::OpenForReading(combinedFile, handover::kMinimizedTableFile)) {
        combinedFile.ioResult();
        return;
    }
    int termCount = 0;
    switch (handover::readTableHeader(combinedFile, state.tokens, table, termCount)) {
    case handover::HeaderFault::BadCount:
        fail("NUMBER CHECK ERROR");
        break;
    case handover::HeaderFault::TooLong:
        fail("MINIMIZED TABLE TOO LONG");
        break;
    // These two faults print no message of their own; like every fault here they end in the format
    // error line below.
    case handover::HeaderFault::TooWide:
    case handover::HeaderFault::Missing:
        state.CombinerError = true;
        break;
    case handover::HeaderFault::None:
        if (!handover::readTerms(combinedFile, state.tokens, table, termCount)) {
            state.CombinerError = true;
        }
        break;
    }
    host::CloseLoggedFile(combinedFile);
    combinedFile.ioResult();
    if (state.CombinerError) {
        host::consoleLine("TEMPORARY FILE FORMAT ERROR");
    }
}

/// Adds one term of the new output: a '1' in the new column of every row with the same cube, or
/// a new row when there is none.
bool mergeTerm(const handover::Term& term) {
    handover::TermTable& table = state.table;
    // The merge has already raised outputCount, so the new output is the last column: with three
    // outputs, column is 2 and a new row's output reads "001".
    const std::size_t column = static_cast<std::size_t>(table.outputCount) - 1;
    bool matched = false;
    // Every row whose input cube equals the term's gets the '1', not only the first.
    for (handover::Term& row : table.terms) {
        if (row.input == term.input) {
            row.output[column] = '1';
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
    table.terms.push_back({term.input, std::string(column, '0') + '1'});
    return true;
}

void MergeSingleOutputTable() {
    handover::TermTable& table = state.table;
    if (!host::OpenForReading(singleFile, handover::kMinimizedPassTableFile)) {
        singleFile.ioResult();
        fail("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE");
        return;
    }
    int newTerms = 0;
    const handover::HeaderEnd end =
        handover::readHeader(singleFile, state.tokens, handover::CountWord::Token,
                             [&](char key, const std::string& word) {
                                 int value = 0;
                                 if (!handover::parseDigits(word, value)) {
                                     fail("NUMBER CHECK ERROR");
                                     return false;
                                 }
                                 if (key == 'I') {
                                     // The first output of a run meets an empty table whose input
                                     // count is still 0, so it sets the width; every later output
                                     // must match it.
                                     if (table.inputCount == 0) {
                                         table.inputCount = value;
                                     }
                                     if (value != table.inputCount) {
                                         fail("TEMPORARY FILE ERROR");
                                         return false;
                                     }
                                 } else if (key == 'O') {
                                     if (value != 1) {
                                         fail("TEMPORARY FILE ERROR");
                                         return false;
                                     }
                                 } else {
                                     // Any key other than 'I' and 'O' gives the number of terms
                                     // that follow the header.
                                     newTerms = value;
                                 }
                                 return true;
                             });
    if (end == handover::HeaderEnd::AtEndOfFile) {
        // Without a ".p" line the terms cannot be told from the header.
        fail("TEMPORARY FILE ERROR");
    }
    if (end == handover::HeaderEnd::AtP) {
        // Existing rows get '0' for the new output first, so mergeTerm only has to set '1' where a
        // cube matches.
        table.outputCount += 1;
        for (handover::Term& row : table.terms) {
            row.output.push_back('0');
        }
        // Reading stops at the first bad or unmergeable term, and the flag set by fail keeps the
        // partly merged table from being written.
        for (int k = 0; k < newTerms; ++k) {
            const handover::Term term = handover::readTerm(singleFile, state.tokens);
            if (term.output.size() != 1) {
                fail("TEMPORARY FILE ERROR");
                break;
            }
            if (!mergeTerm(term)) {
                break;
            }
        }
    }
    host::CloseLoggedFile(singleFile);
    singleFile.ioResult();
}

} // namespace

void TCombiner::Main() {
    state = CombinerState{};
    ReadCombinedTable();
    if (!state.CombinerError) {
        MergeSingleOutputTable();
    }
    // Checked again because the merge can fail even after the read succeeded.
    if (!state.CombinerError) {
        handover::WriteCombinedTable(combinedFile, state.table);
    }
}

void CombinerInitialization() {
    host::RegisterTool<TCombiner>("COMBINER");
}

} // namespace pipeline
