#include "pipeline/Supplmnt.h"

#include "handover/CoverFiles.h"
#include "handover/ExpanderLog.h"
#include "host/Dos.h"
#include "host/FileRoutines.h"
#include "host/ShortText.h"
#include "pipeline/SrSupplement.h"

#include <algorithm>

namespace pipeline {
namespace {

// Marks of a missing term's output part before the user has chosen its cover.
constexpr char kUnspecifiedMark = '?';
constexpr char kSpecifiedMark = '.';
// What the expanded table writes where a term says nothing about an output.
constexpr char kNoStatement = '~';

struct SupplementState {
    bool SupplementError = false;
    bool IncompleteFlag = false;
    int U = 0; // user inputs
    int Y = 0; // user outputs
    int S = 0; // state variables
    int X = 0; // excitation columns
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    std::string resultFileName;
    handover::TermTable table; // the missing terms first, then the terms of the expanded table
    int missingCount = 0;
    char CoverChar = '?';
    host::Tokenizer tokens;
};

SupplementState state;
host::TextFile logFile;
host::TextFile coverFile;
host::TextFile tableFile;
host::TextFile resultFile;

void fail(std::string_view message) {
    host::consoleLine(message);
    state.SupplementError = true;
}

/// A failure the user learns of only through the run's end.
void failSilently() {
    state.SupplementError = true;
}

int inputColumns() {
    return state.S + state.U;
}
int outputColumns() {
    return state.X + state.Y;
}

bool hasColumns(const handover::Term& term) {
    return static_cast<int>(term.input.size()) == inputColumns() &&
           static_cast<int>(term.output.size()) == outputColumns();
}

// --- Listing layout --------------------------------------------------------------------------

/// Blanks that put a state machine's rows under the right half of its table echo.
std::string listingPrefix() {
    return state.S > 0 ? std::string(static_cast<std::size_t>(state.U + state.Y + 24), ' ')
                       : std::string();
}

std::string listingRow(const handover::Term& term) {
    const std::size_t s = static_cast<std::size_t>(state.S);
    const std::size_t x = static_cast<std::size_t>(state.X);
    const std::string gap = state.S > 0 ? " " : "";
    return host::cutShort(listingPrefix() + term.input.substr(0, s) + gap + term.input.substr(s) +
                          " | " + term.output.substr(0, x) + gap + term.output.substr(x));
}

/// One row of the vertical names: the names bottom-aligned over `height` rows.
void appendNameRow(std::string& line, const std::vector<std::string>& names, int row, int height,
                   int groupSize) {
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        const int length = static_cast<int>(name.size());
        const int k = row - height + length;
        line += (k >= 1 && k <= length) ? name[static_cast<std::size_t>(k - 1)] : ' ';
        if (groupSize > 0 && i == groupSize - 1) {
            line += ' ';
        }
    }
}

std::vector<std::string> missingHeaderLines() {
    const int gaps = state.S > 0 ? 2 : 0;
    const std::string prefix = listingPrefix();
    const std::string ruler(
        prefix.size() + static_cast<std::size_t>(inputColumns() + outputColumns() + 3 + gaps), '=');
    int height = 1;
    for (const auto* names : {&state.inputNames, &state.outputNames}) {
        for (const std::string& name : *names) {
            height = std::max(height, static_cast<int>(name.size()));
        }
    }
    std::vector<std::string> lines{host::cutShort(ruler)};
    for (int row = 1; row <= height; ++row) {
        std::string line = prefix;
        appendNameRow(line, state.inputNames, row, height, state.S);
        line += "   ";
        appendNameRow(line, state.outputNames, row, height, state.X);
        lines.push_back(host::cutShort(line));
    }
    lines.push_back(host::cutShort(ruler));
    return lines;
}

// --- Steps -----------------------------------------------------------------------------------

/// The file names, the signal names and the counts of the expander log; a log its writer could
/// not have left fails the run, a count or a name too many with a word to the user.
void readSignalLines() {
    handover::ExpanderLog log;
    const handover::ExpanderLogReading reading =
        handover::readExpanderLog(logFile, handover::ExpanderLogPart::Signals, log);
    // The rows go where the run writes its result, the work file when the log names one.
    state.resultFileName = log.workFile.empty() ? log.resultFile : log.workFile;
    state.inputNames = log.inputNames;
    state.outputNames = log.outputNames;
    state.U = log.userInputs;
    state.Y = log.userOutputs;
    state.S = log.stateVars;
    state.X = log.excitations;
    switch (reading.fault) {
    case handover::ExpanderLogFault::None:
        break;
    case handover::ExpanderLogFault::TooManySignals:
        fail("MORE THAN " + std::to_string(handover::kMaxSignals) + " INPUTS OR OUTPUTS");
        return;
    case handover::ExpanderLogFault::BadCount:
        fail("CHECK ERROR");
        return;
    default:
        failSilently();
        return;
    }
    if (static_cast<int>(state.inputNames.size()) != inputColumns() ||
        static_cast<int>(state.outputNames.size()) != outputColumns()) {
        failSilently();
    }
}

void ReadSignalLog() {
    if (!host::OpenForReading(logFile, handover::kExpanderLogFile)) {
        logFile.ioResult();
        fail("FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE");
        return;
    }
    readSignalLines();
    host::CloseLoggedFile(logFile);
    logFile.ioResult();
}

/// Reads a cover file's header up to its ".p" line; the line's count word goes to `word`.
handover::HeaderEnd readCountLine(host::TextFile& file, std::string& word) {
    return handover::readHeader(file, state.tokens, handover::CountWord::Token,
                                [&](char key, const std::string& w) {
                                    if (key == 'P') {
                                        word = w;
                                    }
                                    return true;
                                });
}

/// The ".p" count; false (error flag set) when it is bad or would take the term table past its
/// room, counting `termsBefore` terms already stored.
bool takeTermCount(const std::string& word, int termsBefore, int& count) {
    if (!handover::parseDigits(word, count)) {
        fail("CHECK ERROR");
        return false;
    }
    if (count > handover::kMaxTerms - termsBefore) {
        fail(handover::termLimitMessage());
        return false;
    }
    return true;
}

void readMissingTerms() {
    std::string word;
    int count = 0;
    // Without a ".p" line nothing is missing.
    if (readCountLine(coverFile, word) != handover::HeaderEnd::AtP ||
        !takeTermCount(word, 0, count)) {
        return;
    }
    for (int k = 0; k < count; ++k) {
        if (coverFile.eof()) {
            failSilently();
            return;
        }
        handover::Term term = handover::readTerm(coverFile, state.tokens);
        if (!hasColumns(term)) {
            failSilently();
            return;
        }
        for (char& c : term.output) {
            c = c == '1' ? kUnspecifiedMark : kSpecifiedMark;
        }
        state.table.terms.push_back(std::move(term));
    }
    state.missingCount = count;
    if (count > 0) {
        state.IncompleteFlag = true;
    }
}

void ReadMissingCover() {
    if (!host::OpenForReading(coverFile, handover::kMissingCoverFile)) {
        coverFile.ioResult();
        fail("FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE");
        return;
    }
    readMissingTerms();
    host::CloseLoggedFile(coverFile);
    coverFile.ioResult();
    host::EraseTempFile(coverFile, handover::kMissingCoverFile);
}

void AbortPipeline() {
    if (host::OpenForWriting(tableFile, handover::kExpandedTableFile)) {
        host::CloseLoggedFile(tableFile);
        tableFile.ioResult();
        host::EraseTempFile(tableFile, handover::kExpandedTableFile);
    }
    tableFile.ioResult();
    if (host::OpenForWriting(logFile, handover::kExpanderLogFile)) {
        logFile.tryWriteLine(handover::kFailedExpansion);
        host::CloseLoggedFile(logFile);
    }
    logFile.ioResult();
}

void WriteMissingHeader() {
    for (const std::string& line : missingHeaderLines()) {
        host::consoleLine(line);
    }
}

void AskCover() {
    host::consoleLine("INCOMPLETELY SPECIFIED INPUT TABLE; MISSING COVER:");
    WriteMissingHeader();
    for (int k = 0; k < state.missingCount; ++k) {
        host::consoleLine(listingRow(state.table.terms[static_cast<std::size_t>(k)]));
    }
    host::consoleLine();
    host::consoleLine("ADD ABOVE TERMS TO ON-/DC-/OFF-COVER OR ABORT PROGRAM");
    do {
        host::consoleWrite("SELECTED COVER: ( 1 = ON; - = DC; 0 = OFF; Q = Abort ) > ");
        const std::string answer = host::cutShort(host::SelectCover());
        const std::string token = state.tokens.FirstToken(answer);
        state.CoverChar = token.empty() ? '\0' : host::UpperStr(token.substr(0, 1))[0];
    } while (state.CoverChar != '1' && state.CoverChar != '-' && state.CoverChar != '0' &&
             state.CoverChar != 'Q');
    if (state.CoverChar == 'Q') {
        host::consoleLine("PROGRAM ABORTED");
        state.IncompleteFlag = false;
        AbortPipeline();
        state.CoverChar = '?';
    }
}

void AppendMissingRows() {
    if (!host::OpenForAppend(resultFile, state.resultFileName)) {
        resultFile.ioResult();
        fail("ERROR OPENING OUTPUT FILE");
        return;
    }
    bool written = true;
    for (int k = 0; k < state.missingCount; ++k) {
        handover::Term& term = state.table.terms[static_cast<std::size_t>(k)];
        std::replace(term.output.begin(), term.output.end(), kUnspecifiedMark, state.CoverChar);
        written = written && resultFile.tryWriteLine(listingRow(term));
        std::replace(term.output.begin(), term.output.end(), kSpecifiedMark, kNoStatement);
    }
    host::CloseLoggedFile(resultFile);
    // A result file without the rows the table was completed by would not show what was
    // minimised.
    if (resultFile.ioResult() != 0 || !written) {
        fail("ERROR WRITING OUTPUT FILE, PROBABLY DISK FULL");
    }
}

/// Whether the excitation columns are the S and R pairs of SR flip-flops: the expander names them
/// "_S" and "_R" followed by the node extension and the number, and no user signal has such a
/// name.
bool hasSrPairs() {
    return state.S > 0 && state.X == 2 * state.S &&
           static_cast<int>(state.outputNames.size()) >= state.X &&
           state.outputNames[0].starts_with("_S") && state.outputNames[1].starts_with("_R");
}

/// The input parts of the expanded table's terms, read without reporting: a fault of the file is
/// the later reading's to report.
std::vector<std::string> readRowInputs() {
    std::vector<std::string> inputs;
    if (!host::OpenForReading(tableFile, handover::kExpandedTableFile)) {
        tableFile.ioResult();
        return inputs;
    }
    std::string word;
    int count = 0;
    if (readCountLine(tableFile, word) == handover::HeaderEnd::AtP &&
        handover::parseDigits(word, count)) {
        for (int k = 0; k < count && k < handover::kMaxTerms && !tableFile.eof(); ++k) {
            inputs.push_back(handover::readTerm(tableFile, state.tokens, true).input);
        }
    }
    host::CloseLoggedFile(tableFile);
    tableFile.ioResult();
    return inputs;
}

/// Fills the S and R pairs of the missing terms so that no flip-flop is set and reset at once
/// where the table has a row; a pair whose value varies over a term's cube takes terms of its
/// own, which the missing terms then count.
void SupplementSrPairs() {
    const std::vector<std::string> rows = readRowInputs();
    const int room = handover::kMaxTerms - static_cast<int>(rows.size());
    std::vector<handover::Term> filled;
    for (int k = 0; k < state.missingCount; ++k) {
        if (!supplementSrTerm(state.table.terms[static_cast<std::size_t>(k)], state.CoverChar,
                              state.S, rows, room - static_cast<int>(filled.size()), filled)) {
            fail(handover::termLimitMessage());
            return;
        }
    }
    state.table.terms = std::move(filled);
    state.missingCount = static_cast<int>(state.table.terms.size());
}

void readExpandedTerms() {
    std::string word;
    int count = 0;
    // The terms of the table follow the ".p" line, and its ".e" line follows them.
    if (readCountLine(tableFile, word) != handover::HeaderEnd::AtP || tableFile.eof()) {
        fail("ILLEGAL TEMPORARY FILE FORMAT");
        return;
    }
    if (!takeTermCount(word, state.missingCount, count)) {
        return;
    }
    for (int k = 0; k < count; ++k) {
        handover::Term term = handover::readTerm(tableFile, state.tokens, true);
        if (tableFile.eof() || !hasColumns(term)) {
            failSilently();
            return;
        }
        state.table.terms.push_back(std::move(term));
    }
}

/// Refuses, before the user is asked for the cover of the missing rows, a table that would then
/// hold more terms than the tools handle. Any other fault of the table is the later reading's
/// to report.
void CheckSupplementedSize() {
    if (!host::OpenForReading(tableFile, handover::kExpandedTableFile)) {
        tableFile.ioResult();
        return;
    }
    std::string word;
    int count = 0;
    const bool counted = readCountLine(tableFile, word) == handover::HeaderEnd::AtP &&
                         handover::parseDigits(word, count);
    host::CloseLoggedFile(tableFile);
    tableFile.ioResult();
    if (counted && count > handover::kMaxTerms - state.missingCount) {
        // The table itself was within the limit: the missing cubes it would gain are what make
        // it too many, and the user should learn that.
        fail(handover::termLimitMessage() + ", THE TABLE'S " + std::to_string(count) +
             " TERMS AND ITS " + std::to_string(state.missingCount) + " MISSING CUBES MAKE " +
             std::to_string(count + state.missingCount));
    }
}

void AppendExpandedTerms() {
    if (!host::OpenForReading(tableFile, handover::kExpandedTableFile)) {
        tableFile.ioResult();
        fail("FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE");
        return;
    }
    readExpandedTerms();
    host::CloseLoggedFile(tableFile);
    tableFile.ioResult();
}

void WriteSupplementedTable() {
    handover::TermTable& table = state.table;
    table.inputCount = static_cast<int>(table.terms.front().input.size());
    table.outputCount = static_cast<int>(table.terms.front().output.size());
    switch (handover::writeTableFile(tableFile, handover::kExpandedTableFile,
                                     handover::expandedTableLines(table))) {
    case handover::WriteResult::OpenFailed:
        fail("FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE");
        break;
    case handover::WriteResult::WriteFailed:
        fail("ERROR WRITING TABLE, PROBABLY DISK FULL");
        break;
    case handover::WriteResult::Written:
        break;
    }
}

} // namespace

void TSUPPLMNT::Main() {
    state = SupplementState{};
    ReadSignalLog();
    if (!state.SupplementError) {
        ReadMissingCover();
    }
    if (!state.SupplementError && state.IncompleteFlag) {
        CheckSupplementedSize();
    }
    if (!state.SupplementError) {
        if (state.IncompleteFlag) {
            AskCover();
        }
        if (state.IncompleteFlag && hasSrPairs()) {
            SupplementSrPairs();
        }
    }
    if (!state.SupplementError) {
        AppendMissingRows();
    }
    if (!state.SupplementError && state.IncompleteFlag) {
        AppendExpandedTerms();
        // Also after a failure there: the abort below erases what it writes.
        WriteSupplementedTable();
    }
    if (state.SupplementError) {
        AbortPipeline();
    }
}

void SupplmntInitialization() {
    host::RegisterTool<TSUPPLMNT>("SUPPLMNT");
}

} // namespace pipeline
