#include "pipeline/Combiner.h"

#include "host/Dos.h"
#include "pipeline/CoverFiles.h"

namespace pipeline {
namespace {

struct CombinerState {
    bool CombinerError = false;
    TermTable table;
    host::Tokenizer tokens;
};

CombinerState state;
host::TextFile combinedFile;
host::TextFile singleFile;

void fail(std::string_view message) {
    host::consoleLine(message);
    state.CombinerError = true;
}

void ReadCombinedTable() {
    TermTable& table = state.table;
    table.clear();
    // No table yet: this is the first output of the run.
    if (!host::OpenForReading(combinedFile, kMinimizedTableFile)) {
        combinedFile.ioResult();
        return;
    }
    int termCount = 0;
    switch (readTableHeader(combinedFile, state.tokens, table, termCount)) {
    case HeaderFault::BadCount:
        fail("NUMBER CHECK ERROR");
        break;
    case HeaderFault::TooLong:
        fail("MINIMIZED TABLE TOO LONG");
        break;
    case HeaderFault::TooWide:
    case HeaderFault::Missing:
        state.CombinerError = true;
        break;
    case HeaderFault::None:
        if (!readTerms(combinedFile, state.tokens, table, termCount)) {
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
bool mergeTerm(const Term& term) {
    TermTable& table = state.table;
    const std::size_t column = static_cast<std::size_t>(table.outputCount) - 1;
    bool matched = false;
    for (Term& row : table.terms) {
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
    TermTable& table = state.table;
    if (!host::OpenForReading(singleFile, kMinimizedPassTableFile)) {
        singleFile.ioResult();
        fail("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE");
        return;
    }
    int newTerms = 0;
    const HeaderEnd end = readHeader(singleFile, state.tokens, CountWord::Token,
                                     [&](char key, const std::string& word) {
                                         int value = 0;
                                         if (!parseDigits(word, value)) {
                                             fail("NUMBER CHECK ERROR");
                                             return false;
                                         }
                                         if (key == 'I') {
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
                                             newTerms = value;
                                         }
                                         return true;
                                     });
    if (end == HeaderEnd::AtEndOfFile) {
        // Without a ".p" line the terms cannot be told from the header.
        fail("TEMPORARY FILE ERROR");
    }
    if (end == HeaderEnd::AtP) {
        table.outputCount += 1;
        for (Term& row : table.terms) {
            row.output.push_back('0');
        }
        for (int k = 0; k < newTerms; ++k) {
            const Term term = readTerm(singleFile, state.tokens);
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
    if (!state.CombinerError) {
        WriteCombinedTable(combinedFile, state.table);
    }
}

void CombinerInitialization() {
    host::RegisterTool<TCombiner>("COMBINER");
}

} // namespace pipeline
