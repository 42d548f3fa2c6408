#include "pipeline/Splitter.h"

#include "host/Dos.h"
#include "pipeline/CoverFiles.h"

namespace pipeline {
namespace {

struct SplitterState {
    bool SplitterError = false;
    int OutputNumber = 0;
    TermTable table;
    host::Tokenizer tokens;
};

SplitterState state;
host::TextFile sourceFile;
host::TextFile targetFile;

void fail(std::string_view message) {
    host::consoleLine(message);
    state.SplitterError = true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void ReadOutputNumber(const host::TSubExec& tool) {
    if (tool.GetParamCount() < 1) {
        state.OutputNumber = 0;
        fail("SPLITTER: ERROR READING COMMAND LINE PARAMETER");
        return;
    }
    // Anything but two digits would pick a column outside the table.
    const std::string word = tool.GetParam(1);
    if (word.size() < 2 || !isDigit(word[0]) || !isDigit(word[1])) {
        state.OutputNumber = 0;
        fail("SPLITTER: ERROR READING COMMAND LINE PARAMETER");
        return;
    }
    state.OutputNumber = 10 * (word[0] - '0') + (word[1] - '0');
}

void readTerms(int count) {
    TermTable& table = state.table;
    for (int k = 0; k < count; ++k) {
        if (sourceFile.eof()) {
            state.SplitterError = true;
            return;
        }
        Term term = readTerm(sourceFile, state.tokens);
        if (static_cast<int>(term.input.size()) != table.inputCount ||
            static_cast<int>(term.output.size()) != table.outputCount) {
            state.SplitterError = true;
            return;
        }
        table.terms.push_back(std::move(term));
    }
}

void ReadSourceTable() {
    TermTable& table = state.table;
    if (!host::OpenForReading(sourceFile, kExpandedTableFile)) {
        fail("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE");
        host::consoleLine("TEMPORARY FILE FORMAT ERROR");
        return;
    }
    int termCount = 0;
    bool seenI = false;
    bool seenO = false;
    const HeaderEnd end =
        readHeader(sourceFile, state.tokens, CountWord::Token, [&](char key, const std::string& w) {
            int value = 0;
            if (!parseDigits(w, value) || (key != 'P' && value > kMaxTermColumns)) {
                fail("TEMPORARY FILE FORMAT ERROR");
                return false;
            }
            if (key == 'I') {
                table.inputCount = value;
                seenI = true;
            } else if (key == 'O') {
                table.outputCount = value;
                seenO = true;
            } else if (value > kMaxTerms) {
                fail(termLimitMessage());
                return false;
            } else {
                termCount = value;
            }
            return true;
        });
    if (end == HeaderEnd::AtP && seenI && seenO) {
        readTerms(termCount);
    } else if (end != HeaderEnd::Stopped) {
        // A table without its counts cannot be split.
        state.SplitterError = true;
    }
    host::CloseLoggedFile(sourceFile);
    sourceFile.ioResult();
    if (!state.SplitterError &&
        (state.OutputNumber < 1 || state.OutputNumber > table.outputCount)) {
        host::consoleLine("SPLITTER: ERROR READING COMMAND LINE PARAMETER");
        state.SplitterError = true;
        return;
    }
    if (state.SplitterError) {
        host::consoleLine("TEMPORARY FILE FORMAT ERROR");
    }
}

void WriteSingleOutputTable() {
    const TermTable single = selectOutputs(state.table, state.OutputNumber, 1);
    switch (writeTableFile(targetFile, kPassTableFile, expandedTableLines(single))) {
    case WriteResult::OpenFailed:
        host::consoleLine("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE");
        break;
    case WriteResult::WriteFailed:
        host::consoleLine("ERROR WRITING TABLE, PROBABLY DISK FULL");
        break;
    case WriteResult::Written:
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

void SplitterInitialization() { host::RegisterTool<TSplitter>("SPLITTER"); }

} // namespace pipeline
