/*
 * Writes and reads the expander log. expanderLogLines builds the lines of a successful run and
 * failedExpanderLogLines those of a failed one. readExpanderLog picks one of four readers by the
 * part asked for; each reads the open file from where it stands into the given ExpanderLog and
 * returns an ExpanderLogReading. readHead never reports a fault, readStateCounts and readSignals
 * return at their first fault, and readWhole records faults through Faults, which keeps only the
 * first but lets the reading go on. TokenToInt converts the flip-flop count of the option line.
 */
#include "handover/ExpanderLog.h"

#include "handover/CoverFiles.h"
#include "host/FileRoutines.h"
#include "host/ShortText.h"

#include <algorithm>
#include <limits>

namespace handover {
namespace {

/// "INPUT a b ..." lines of at most eight names each. A name that would take a line past the
/// short-text length starts the next line instead, so that long names are never cut off; a name
/// from a table line always fits on a line of its own.
void addNameLines(std::vector<std::string>& lines, const char* keyword,
                  const std::vector<std::string>& names) {
    constexpr int kNamesPerLine = 8;
    std::string line;
    int onLine = 0;
    for (const std::string& name : names) {
        // Example: ten short input names give one line of the keyword and names one to eight, then
        // a second line with names nine and ten. A line that holds no name yet always takes the
        // next one, however long; cutShort then limits it.
        if (onLine == kNamesPerLine ||
            (onLine > 0 && line.size() + 1 + name.size() > host::kMaxShortText)) {
            lines.push_back(host::cutShort(line));
            onLine = 0;
        }
        if (onLine == 0) {
            line = keyword;
        }
        line += ' ';
        line += name;
        ++onLine;
    }
    // The last, partly filled line. An empty list writes no line at all, not even the keyword.
    if (onLine > 0) {
        lines.push_back(host::cutShort(line));
    }
}

/// A reading that keeps the first fault it meets.
struct Faults {
    ExpanderLogReading reading;
    // Later faults are dropped, so the stored word is always the first fault's; a fault given
    // without a word stores an empty word.
    void add(ExpanderLogFault fault, std::string word = {}) {
        if (reading.fault == ExpanderLogFault::None) {
            reading.fault = fault;
            reading.word = std::move(word);
        }
    }
};

ExpanderLogReading readHead(host::TextFile& file, ExpanderLog& log) {
    log.minimizerArguments = file.readLine();
    // After kFailedExpansion the next line names the result, where the failed run knew it.
    for (int line = 2; line <= 3 && !file.eof(); ++line) {
        const std::vector<std::string> words = host::WholeLineWords(file.readWholeLine());
        const bool names = log.minimizerArguments == kFailedExpansion ? line == 2 : line == 3;
        if (names && !words.empty()) {
            log.resultFile = words[0];
            break;
        }
    }
    return {};
}

// Starts from the file's current position. It skips up to five lines, then scans upper-cased lines
// for one that is exactly "NO_ERRORS"; reaching the end first gives NoStateCounts and leaves both
// counts untouched.
ExpanderLogReading readStateCounts(host::TextFile& file, ExpanderLog& log) {
    ExpanderLogReading reading;
    // The search starts after the title line, which is the user's text.
    constexpr int kTitleLine = 5;
    for (int linesRead = 0; linesRead < kTitleLine && !file.eof(); ++linesRead) {
        file.readLine();
    }
    std::string line;
    do {
        line = host::UpperStr(file.readLine());
        if (file.eof()) {
            break;
        }
    } while (line != "NO_ERRORS");
    if (file.eof()) {
        reading.fault = ExpanderLogFault::NoStateCounts;
        return reading;
    }
    // The counts line holds user inputs, user outputs, state variables and excitations. The first
    // two words are passed over, and ParseCount reads the third and fourth, setting countError on
    // a bad character.
    host::Tokenizer tokens;
    const std::string counts = file.readLine();
    tokens.FirstToken(counts);
    tokens.NextWord(counts);
    log.stateVars = ParseCount(tokens.NextWord(counts), reading.countError);
    log.excitations = ParseCount(tokens.NextWord(counts), reading.countError);
    return reading;
}

/// The names of an INPUT or OUTPUT line; false when they pass kMaxSignals.
bool takeSignalNames(host::Tokenizer& tokens, const std::string& line,
                     std::vector<std::string>& names) {
    // Names already in the list count too, so INPUT lines add up: with kMaxSignals at 40, a 41st
    // input name over all lines returns false. Names taken before the overflow stay in the list.
    for (std::string word = tokens.NextWord(line); !word.empty(); word = tokens.NextWord(line)) {
        if (static_cast<int>(names.size()) >= kMaxSignals) {
            return false;
        }
        names.push_back(word);
    }
    return true;
}

// Skips lines until one whose first word is INPUT or OUTPUT, then takes the names of every INPUT
// and OUTPUT line up to the line starting with NO_ERRORS; other lines in between (blank, POS, OFF)
// are passed over. All four counts must follow on the next line. Any fault returns at once and
// leaves what was read so far in log.
ExpanderLogReading readSignals(host::TextFile& file, ExpanderLog& log) {
    ExpanderLogReading reading;
    auto stop = [&](ExpanderLogFault fault) {
        reading.fault = fault;
        return reading;
    };
    host::Tokenizer tokens;
    int lineNumber = 0;
    std::string line;
    std::string token;
    bool atNames = false;
    while (!atNames && !file.eof()) {
        ++lineNumber;
        if (lineNumber == 3) {
            // The file names, read whole: a long name is still the run's.
            line = file.readWholeLine();
            const std::vector<std::string> names = host::WholeLineWords(line);
            // A missing name becomes empty, so a third line of one word also clears tableFile and
            // workFile.
            log.resultFile = names.empty() ? "" : names[0];
            log.tableFile = names.size() > 1 ? names[1] : "";
            log.workFile = names.size() > 2 ? names[2] : "";
            line = host::cutShort(line);
        } else {
            line = file.readLine();
        }
        token = tokens.FirstToken(line);
        atNames = token == "INPUT" || token == "OUTPUT";
    }
    if (!atNames) {
        return stop(ExpanderLogFault::Incomplete);
    }
    while (token != "NO_ERRORS") {
        if (token == "INPUT" && !takeSignalNames(tokens, line, log.inputNames)) {
            return stop(ExpanderLogFault::TooManySignals);
        }
        if (token == "OUTPUT" && !takeSignalNames(tokens, line, log.outputNames)) {
            return stop(ExpanderLogFault::TooManySignals);
        }
        // If the file ends before NO_ERRORS, the result is Incomplete, even when the last line
        // read held names.
        if (file.eof()) {
            return stop(ExpanderLogFault::Incomplete);
        }
        line = file.readLine();
        token = tokens.FirstToken(line);
    }
    if (file.eof()) {
        return stop(ExpanderLogFault::Incomplete);
    }
    // The counts must be all digits. The first word that parseDigits rejects gives BadCount, and
    // the counts parsed before it keep their new values.
    const std::string counts = host::UpperStr(file.readLine());
    int* values[] = {&log.userInputs, &log.userOutputs, &log.stateVars, &log.excitations};
    std::string word = tokens.FirstToken(counts);
    for (int* value : values) {
        if (!parseDigits(word, *value)) {
            return stop(ExpanderLogFault::BadCount);
        }
        word = tokens.NextWord(counts);
    }
    return reading;
}

// Resets the state-machine, register, inversion and mode flags first, because the lines that set
// them are optional. The four counts are not reset, and the name lists are cleared only just
// before the signal lines.
ExpanderLogReading readWhole(host::TextFile& file, ExpanderLog& log) {
    Faults faults;
    host::Tokenizer tokens;
    log.stateMachine = false;
    log.flipFlopCount = 0;
    log.flipFlopKind.clear();
    log.registeredOutputs = false;
    log.inverted = false;
    log.offCover = false;
    log.productOfSums = false;

    std::string line;
    std::string token;
    // The minimiser's arguments and the empty line come before the file names. Their line is
    // read whole, and its words are names, not comments: a long name or one that begins with
    // '#' or '"' is still the table's.
    std::vector<std::string> names;
    // Leading lines are skipped while they are empty or their first word is -O in any case; each
    // -O line replaces minimizerArguments. The first other line holds the names.
    for (;;) {
        if (file.eof()) {
            faults.add(ExpanderLogFault::EndsBeforeFileNames);
            return faults.reading;
        }
        const std::string line1 = file.readWholeLine();
        names = host::WholeLineWords(line1);
        if (!names.empty() && host::UpperStr(names[0]) != "-O") {
            break;
        }
        if (!names.empty()) {
            log.minimizerArguments = line1;
        }
    }
    // names is not empty here, because the loop leaves only on a line with words. Each name is
    // limited to kMaxFileName.
    log.resultFile = host::cutShort(names[0], host::kMaxFileName);
    log.tableFile = names.size() > 1 ? host::cutShort(names[1], host::kMaxFileName) : "";
    log.workFile = names.size() > 2 ? host::cutShort(names[2], host::kMaxFileName) : "";

    // A log of the single word kFailedExpansion ends here with its own fault, which tells a failed
    // run apart from a log that was cut short.
    if (file.eof()) {
        faults.add(names[0] == kFailedExpansion && names.size() == 1
                       ? ExpanderLogFault::HoldsOnlyFailedExpansion
                       : ExpanderLogFault::EndsBeforeOptionLine);
        return faults.reading;
    }
    // Upper-cased, so "-e" and "-f" match. The node extension and the flip-flop kind are therefore
    // stored in upper case.
    line = host::UpperStr(file.readLine());
    token = tokens.FirstToken(line);
    // A first word "-E" is the whole option line: equations take no gate options.
    log.equations = token == "-E";
    log.gateOutput = token.starts_with("-F");
    if (log.gateOutput) {
        // Example: "-FNOD JK 3" gives extension "NOD", kind "JK" and count 3. "-F" alone gives an
        // empty extension and no state machine.
        log.nodeExtension = token.substr(2);
        const std::string type = tokens.NextWord(line);
        if (!type.empty()) {
            log.stateMachine = true;
            log.flipFlopKind = type;
            bool absent = false;
            bool notANumber = false;
            const std::string count = tokens.NextWord(line);
            log.flipFlopCount = TokenToInt(count, absent, notANumber);
            // notANumber must start false, because TokenToInt only ever sets it. A count of "*"
            // gives 128 with absent set but a non-empty word, so it is FlipFlopCountNoNumber with
            // "*" as the word. An empty count is FlipFlopCountMissing. In both cases flipFlopCount
            // stays 128.
            if (notANumber || (absent && !count.empty())) {
                faults.add(ExpanderLogFault::FlipFlopCountNoNumber, count);
            } else if (absent) {
                // 128 flip-flops would be taken for a count the log never gave.
                faults.add(ExpanderLogFault::FlipFlopCountMissing);
            }
        }
    }

    // The title is taken without an end check; if the file has ended, the loop below reports
    // EndsInSignalNames.
    log.title = host::UpperStr(file.readLine());

    log.inputNames.clear();
    log.outputNames.clear();
    for (;;) {
        if (file.eof()) {
            faults.add(ExpanderLogFault::EndsInSignalNames);
            return faults.reading;
        }
        line = host::UpperStr(file.readLine());
        token = tokens.FirstToken(line);
        // Blank lines and lines whose first word starts with a quote are passed over wherever they
        // stand among the name lines.
        if (token.empty() || token[0] == '"') {
            continue;
        }
        const bool inputs = token == "INPUT";
        // The first other line ends the names, and its token is what the POS, OFF and NO_ERRORS
        // checks below look at.
        if (!inputs && token != "OUTPUT") {
            break;
        }
        std::vector<std::string>& side = inputs ? log.inputNames : log.outputNames;
        for (std::string name = tokens.NextWord(line); !name.empty();
             name = tokens.NextWord(line)) {
            // Names past kMaxSignals on a side are dropped with a fault, but the reading goes on
            // through the rest of the line and the later lines.
            if (static_cast<int>(side.size()) < kMaxSignals) {
                side.push_back(name);
            } else {
                faults.add(inputs ? ExpanderLogFault::TooManyInputNames
                                  : ExpanderLogFault::TooManyOutputNames);
            }
        }
    }

    // Moves to the next line that has a word, skipping blank lines. If the file ends first, it
    // records EndsAfterMode with the mode word, POS or OFF, that came before.
    auto nextTokenLine = [&]() {
        const std::string mode = token;
        for (;;) {
            if (file.eof()) {
                faults.add(ExpanderLogFault::EndsAfterMode, mode);
                return false;
            }
            line = host::UpperStr(file.readLine());
            token = tokens.FirstToken(line);
            if (!token.empty()) {
                return true;
            }
        }
    };
    // POS is checked before OFF, the order in which expanderLogLines writes them. An OFF before a
    // POS leaves the POS unread and gives NoErrorsMissing.
    if (token == "POS") {
        log.productOfSums = true;
        if (!nextTokenLine()) {
            return faults.reading;
        }
    }
    if (token == "OFF") {
        log.offCover = true;
        if (!nextTokenLine()) {
            return faults.reading;
        }
    }
    // Without NO_ERRORS the counts are not read, but the rest of the file is still scanned for INV
    // and REG_OUT.
    if (token != "NO_ERRORS") {
        faults.add(ExpanderLogFault::NoErrorsMissing);
    }

    // The counts line after "NO_ERRORS" is taken where its words are numbers; the converters
    // count the names themselves, so a bad count there is no fault.
    bool countsLine = token == "NO_ERRORS";
    while (!file.eof()) {
        // These lines are not upper-cased, so only an upper-case INV or REG_OUT as first word sets
        // its flag.
        line = file.readLine();
        token = tokens.FirstToken(line);
        if (countsLine) {
            countsLine = false;
            std::string word = token;
            for (int* value :
                 {&log.userInputs, &log.userOutputs, &log.stateVars, &log.excitations}) {
                // Reading stops at the first word that parseDigits rejects, so the later counts
                // are not read. Example: with "3 2 X 1", userInputs and userOutputs are taken and
                // excitations is never read.
                if (!parseDigits(word, *value)) {
                    break;
                }
                word = tokens.NextWord(line);
            }
        }
        if (token == "INV") {
            log.inverted = true;
        } else if (token == "REG_OUT") {
            log.registeredOutputs = true;
        }
    }
    return faults.reading;
}

} // namespace

// Writes the layout that readWhole and readSignals expect. Each name group and each chosen mode
// word is followed by an empty line, and the counts line always follows NO_ERRORS.
std::vector<std::string> expanderLogLines(const ExpanderLog& log) {
    std::vector<std::string> lines;
    lines.push_back(log.minimizerArguments);
    lines.emplace_back();
    // Not cut: the converters need the names whole.
    std::string files = log.resultFile;
    files += ' ';
    files += log.tableFile;
    if (!log.workFile.empty()) {
        files += ' ';
        files += log.workFile;
    }
    lines.push_back(files);
    // Example: equations alone give "-e ". Gate output with extension NOD and a JK state machine
    // of 3 gives "-FNOD JK 3". The kind and count are written only for a state machine.
    std::string options = log.equations ? "-e " : "";
    if (log.gateOutput) {
        options += "-F";
        options += log.nodeExtension;
        options += ' ';
        if (log.stateMachine) {
            options += log.flipFlopKind;
            options += ' ';
            options += std::to_string(log.flipFlopCount);
        }
    }
    lines.push_back(options);
    lines.push_back(log.title);
    lines.emplace_back();
    addNameLines(lines, "INPUT", log.inputNames);
    lines.emplace_back();
    addNameLines(lines, "OUTPUT", log.outputNames);
    lines.emplace_back();
    if (log.productOfSums) {
        lines.emplace_back("POS");
        lines.emplace_back();
    }
    if (log.offCover) {
        lines.emplace_back("OFF");
        lines.emplace_back();
    }
    lines.emplace_back("NO_ERRORS");
    std::string counts;
    // Example: counts 4, 2, 1 and 3 give "4 2 1 3".
    for (int count : {log.userInputs, log.userOutputs, log.stateVars, log.excitations}) {
        if (!counts.empty()) {
            counts += ' ';
        }
        counts += std::to_string(count);
    }
    lines.push_back(counts);
    if (log.inverted) {
        lines.emplace_back("INV");
    }
    if (log.registeredOutputs) {
        lines.emplace_back("REG_OUT");
    }
    return lines;
}

// An empty resultFile gives the single line kFailedExpansion, which readWhole reports as
// HoldsOnlyFailedExpansion.
std::vector<std::string> failedExpanderLogLines(std::string_view resultFile) {
    std::vector<std::string> lines{std::string(kFailedExpansion)};
    if (!resultFile.empty()) {
        lines.emplace_back(resultFile);
    }
    return lines;
}

// Any part other than Head, StateCounts or Signals, Whole included, leaves the switch and reaches
// readWhole.
ExpanderLogReading readExpanderLog(host::TextFile& file, ExpanderLogPart part, ExpanderLog& log) {
    switch (part) {
    case ExpanderLogPart::Head:
        return readHead(file, log);
    case ExpanderLogPart::StateCounts:
        return readStateCounts(file, log);
    case ExpanderLogPart::Signals:
        return readSignals(file, log);
    case ExpanderLogPart::Whole:
        break;
    }
    return readWhole(file, log);
}

// absent starts true and turns false at the first digit; notANumber is never cleared here.
// Example: "1x2" gives 12 with notANumber set, "-" gives 0 with absent still true, and "-7" gives
// -7.
std::int32_t TokenToInt(std::string_view token, bool& absent, bool& notANumber) {
    constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
    if (token == "*") {
        token = {};
    }
    absent = true;
    if (token.empty()) {
        return 128;
    }
    bool negative = false;
    std::size_t i = 0;
    if (token[0] == '-') {
        negative = true;
        i = 1;
    }
    std::int64_t value = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c >= '0' && c <= '9') {
            // Saturates instead of overflowing on an absurdly long number.
            value = std::min<std::int64_t>(value * 10 + (c - '0'), kIntMax);
            absent = false;
        } else {
            notANumber = true;
        }
    }
    // The sign is applied after saturation, so the smallest result is minus the largest 32-bit
    // value.
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace handover
