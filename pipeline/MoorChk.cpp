#include "pipeline/MoorChk.h"

#include "handover/CoverFiles.h"
#include "handover/ExpanderLog.h"
#include "host/Dos.h"
#include "host/FileRoutines.h"
#include "host/ShortText.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pipeline {
namespace {

struct MoorChkState {
    bool MoorChkError = false;
    bool SecondPassFlag = false;
    int StateColumnCount = 0;
    int ExcitationColumnCount = 0;
    handover::TermTable table;
    host::Tokenizer tokens;
};

MoorChkState state;
host::TextFile logFile;
host::TextFile coverFile;
host::TextFile tableFile;
host::TextFile passFile;

void fail(std::string_view message) {
    host::consoleLine(message);
    state.MoorChkError = true;
}

/// True when a column from..to (counted from 1) of the part holds `c`; columns the part does not
/// have count as not holding it.
bool anyColumnIs(const std::string& part, int from, int to, bool (*test)(char)) {
    for (int column = std::max(from, 1); column <= to; ++column) {
        if (column <= static_cast<int>(part.size()) && test(part[column - 1])) {
            return true;
        }
    }
    return false;
}

bool isOne(char c) {
    return c == '1';
}
bool isLiteral(char c) {
    return c != '-';
}

void ReadStateCounts() {
    if (!host::OpenForReading(logFile, handover::kExpanderLogFile)) {
        logFile.ioResult();
        fail("ERROR OPENING TEMPORARY FILE 1");
        return;
    }
    handover::ExpanderLog log;
    const handover::ExpanderLogReading reading =
        handover::readExpanderLog(logFile, handover::ExpanderLogPart::StateCounts, log);
    state.MoorChkError = state.MoorChkError || reading.countError;
    if (reading.fault != handover::ExpanderLogFault::None) {
        fail("ERROR OPENING TEMPORARY FILE 2");
    } else {
        state.StateColumnCount = log.stateVars;
        state.ExcitationColumnCount = log.excitations;
    }
    host::CloseLoggedFile(logFile);
    logFile.ioResult();
}

void CheckMooreOutputs() {
    if (!host::OpenForReading(coverFile, handover::kMinimizedTableFile)) {
        coverFile.ioResult();
        fail("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE 3");
        host::consoleLine("TEMPORARY FILE FORMAT ERROR 4");
        return;
    }
    state.SecondPassFlag = false;
    handover::TermTable counts;
    int termCount = 0;
    // The terms are only tested, not stored, so the cover may be longer than a term table.
    if (handover::readMooreHeader(coverFile, state.tokens, state.MoorChkError, counts, termCount,
                                  std::numeric_limits<int>::max()) == handover::HeaderFault::None) {
        for (int k = 0; k < termCount; ++k) {
            if (coverFile.eof()) {
                state.MoorChkError = true;
                break;
            }
            const handover::Term term = handover::readTerm(coverFile, state.tokens);
            if (anyColumnIs(term.output, state.ExcitationColumnCount + 1, counts.outputCount,
                            isOne) &&
                anyColumnIs(term.input, state.StateColumnCount + 1, counts.inputCount, isLiteral)) {
                state.SecondPassFlag = true;
            }
        }
    }
    host::CloseLoggedFile(coverFile);
    coverFile.ioResult();
    if (state.MoorChkError) {
        host::consoleLine("TEMPORARY FILE FORMAT ERROR 4");
    }
}

void ReadExpandedTable() {
    handover::TermTable& table = state.table;
    if (!host::OpenForReading(tableFile, handover::kExpandedTableFile)) {
        tableFile.ioResult();
        fail("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE 5");
        host::consoleLine("TEMPORARY FILE FORMAT ERROR 6");
        return;
    }
    int termCount = 0;
    const handover::HeaderFault fault =
        handover::readMooreHeader(tableFile, state.tokens, state.MoorChkError, table, termCount);
    if (fault == handover::HeaderFault::TooLong) {
        host::consoleLine(handover::termLimitMessage());
    }
    if (fault == handover::HeaderFault::None &&
        !handover::readTerms(tableFile, state.tokens, table, termCount)) {
        state.MoorChkError = true;
    }
    host::CloseLoggedFile(tableFile);
    tableFile.ioResult();
    if (state.MoorChkError) {
        host::consoleLine("TEMPORARY FILE FORMAT ERROR 6");
    }
}

bool statesMeet(const std::string& a, const std::string& b, int stateColumns) {
    for (int c = 0; c < stateColumns && c < static_cast<int>(a.size()) &&
                    c < static_cast<int>(b.size());
         ++c) {
        if ((a[c] == '0' && b[c] == '1') || (a[c] == '1' && b[c] == '0')) {
            return false;
        }
    }
    return true;
}

/// Two terms that give one user output 0 and 1 in a state they share, and that output's column
/// (counted from 0 among the user outputs).
struct OpposedTerms {
    const handover::Term* a;
    const handover::Term* b;
    std::size_t column;
};

/// The first two terms of the user-output table that need both values of one output in one
/// state; none when every state gives each output one value whatever the inputs are.
std::optional<OpposedTerms> findOpposedTerms(const handover::TermTable& userOutputs,
                                             int stateColumns) {
    const std::vector<handover::Term>& terms = userOutputs.terms;
    for (std::size_t a = 0; a < terms.size(); ++a) {
        for (std::size_t b = a + 1; b < terms.size(); ++b) {
            const std::string& x = terms[a].output;
            const std::string& y = terms[b].output;
            for (std::size_t k = 0; k < x.size() && k < y.size(); ++k) {
                if (((x[k] == '0' && y[k] == '1') || (x[k] == '1' && y[k] == '0')) &&
                    statesMeet(terms[a].input, terms[b].input, stateColumns)) {
                    return OpposedTerms{&terms[a], &terms[b], k};
                }
            }
        }
    }
    return std::nullopt;
}

/// The user outputs over the state columns alone (every user-input column '-', equal terms once)
/// when no state needs both 0 and 1 on one output, so that the minimiser can only give a Moore
/// cover; otherwise the table as it stands, whose cover must then read an input.
handover::TermTable MooreOutputTable(const handover::TermTable& userOutputs, int stateColumns) {
    const std::vector<handover::Term>& terms = userOutputs.terms;
    if (findOpposedTerms(userOutputs, stateColumns)) {
        return userOutputs;
    }
    handover::TermTable moore = userOutputs;
    moore.terms.clear();
    for (handover::Term term : terms) {
        for (std::size_t c = static_cast<std::size_t>(std::max(stateColumns, 0));
             c < term.input.size(); ++c) {
            term.input[c] = '-';
        }
        if (std::find(moore.terms.begin(), moore.terms.end(), term) == moore.terms.end()) {
            moore.terms.push_back(term);
        }
    }
    return moore;
}

void WriteMooreSplitTables() {
    const handover::TermTable& table = state.table;
    const int excitation = std::min(state.ExcitationColumnCount, table.outputCount);
    const handover::TermTable userOutputs = MooreOutputTable(
        handover::selectOutputs(table, excitation + 1, table.outputCount - excitation),
        state.StateColumnCount);
    switch (handover::writeTableFile(passFile, handover::kPassTableFile,
                                     handover::expandedTableLines(userOutputs))) {
    case handover::WriteResult::OpenFailed:
        host::consoleLine("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE 7");
        return;
    case handover::WriteResult::WriteFailed:
        host::consoleLine("ERROR WRITING TABLES, PROBABLY DISK FULL 8");
        return;
    case handover::WriteResult::Written:
        break;
    }
    const handover::TermTable nextState = handover::selectOutputs(table, 1, excitation);
    switch (handover::writeTableFile(tableFile, handover::kExpandedTableFile,
                                     handover::expandedTableLines(nextState))) {
    case handover::WriteResult::OpenFailed:
        host::consoleLine("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE 9");
        return;
    case handover::WriteResult::WriteFailed:
        host::consoleLine("ERROR WRITING TABLES, PROBABLY DISK FULL 10");
        return;
    case handover::WriteResult::Written:
        break;
    }
}

/// The signal names of the log's OUTPUT lines and its third and fourth counts; false when the
/// log cannot be read so far.
bool readOutputNames(host::TextFile& log, std::vector<std::string>& names, int& stateColumns,
                     int& excitationColumns) {
    host::Tokenizer tokens;
    // The title on line 5 is the user's text, which may begin with any word.
    constexpr int kTitleLine = 5;
    for (int line = 0; line < kTitleLine && !log.eof(); ++line) {
        log.readLine();
    }
    while (!log.eof()) {
        const std::string line = log.readLine();
        const std::string first = host::UpperStr(tokens.FirstToken(line));
        if (first == "NO_ERRORS") {
            bool error = false;
            const std::string counts = log.eof() ? std::string() : log.readLine();
            tokens.FirstToken(counts);
            tokens.NextWord(counts);
            stateColumns = handover::ParseCount(tokens.NextWord(counts), error);
            excitationColumns = handover::ParseCount(tokens.NextWord(counts), error);
            return !error;
        }
        if (first == "OUTPUT") {
            for (std::string name = tokens.NextWord(line); !name.empty();
                 name = tokens.NextWord(line)) {
                names.push_back(name);
            }
        }
    }
    return false;
}

/// The name the table's state list gives the code `code` ('.' in a listed code counting as '-'),
/// or empty. The list is read as the expander reads it (its twin): a line "STATES", then one
/// state a line, a name and its code characters, up to "END".
std::string stateName(const std::string& tableFile, const std::string& code) {
    host::TextFile table;
    if (!host::OpenForReading(table, tableFile)) {
        table.ioResult();
        return {};
    }
    host::Tokenizer tokens;
    bool inList = false;
    std::string name;
    while (name.empty() && !table.eof()) {
        const std::string line = table.readLine();
        const std::string first = host::UpperStr(tokens.FirstToken(line));
        if (first.empty() || first[0] == '"' || first[0] == '#') {
            continue;
        }
        if (!inList) {
            inList = first == "STATES";
            continue;
        }
        if (first == "END") {
            break;
        }
        std::string listed;
        for (char c = tokens.NextVectorChar(line); c != '\0'; c = tokens.NextVectorChar(line)) {
            listed += c == '.' ? '-' : c;
        }
        if (listed == code) {
            name = first;
        }
    }
    host::CloseLoggedFile(table);
    table.ioResult();
    return name;
}

} // namespace

std::string MooreRefusalCause() {
    host::TextFile file;
    std::vector<std::string> names;
    int stateColumns = 0;
    int excitationColumns = 0;
    std::string fileNames;
    if (!host::OpenForReading(file, handover::kExpanderLogFile)) {
        file.ioResult();
        return {};
    }
    file.readLine();
    file.readLine();
    fileNames = file.eof() ? std::string() : file.readLine();
    const bool counted = readOutputNames(file, names, stateColumns, excitationColumns);
    host::CloseLoggedFile(file);
    file.ioResult();
    if (!counted) {
        return {};
    }

    handover::TermTable userOutputs;
    int termCount = 0;
    host::Tokenizer tokens;
    if (!host::OpenForReading(file, handover::kPassTableFile)) {
        file.ioResult();
        return {};
    }
    const bool read = handover::readTableHeader(file, tokens, userOutputs, termCount) ==
                          handover::HeaderFault::None &&
                      handover::readTerms(file, tokens, userOutputs, termCount);
    host::CloseLoggedFile(file);
    file.ioResult();
    if (!read) {
        return {};
    }
    const std::optional<OpposedTerms> opposed = findOpposedTerms(userOutputs, stateColumns);
    const std::size_t output = static_cast<std::size_t>(excitationColumns) +
                               (opposed ? opposed->column : std::size_t{0});
    if (!opposed || stateColumns <= 0 || output >= names.size()) {
        return {};
    }
    // The state both terms are in: where one leaves a state variable open, the other's value.
    std::string code;
    for (int c = 0; c < stateColumns; ++c) {
        const char x = opposed->a->input[static_cast<std::size_t>(c)];
        code += x == '-' ? opposed->b->input[static_cast<std::size_t>(c)] : x;
    }
    tokens.FirstToken(fileNames);
    const std::string name = stateName(tokens.NextToken(fileNames), code);
    return ", " + (name.empty() ? "THE STATE OF CODE " + code : "STATE " + name) +
           " NEEDS BOTH 0 AND 1 ON OUTPUT " + names[output];
}

void TMOOR_CHK::Main() {
    state = MoorChkState{};
    ReadStateCounts();
    if (state.MoorChkError) {
        return;
    }
    CheckMooreOutputs();
    if (state.MoorChkError || !state.SecondPassFlag) {
        return;
    }
    ReadExpandedTable();
    if (state.MoorChkError) {
        return;
    }
    WriteMooreSplitTables();
}

void MoorChkInitialization() {
    host::RegisterTool<TMOOR_CHK>("MOOR_CHK");
}

} // namespace pipeline
