// The expander log (kExpanderLogFile): what the expander tells the tools after it about a run.
// One writer, the expander (through expanderLogLines), and one reader, readExpanderLog, which the
// driver, the supplement tool, the Moore check and combiner and the converters share. Each of
// them asks for the part it needs, with the tolerance it has always had, and says in its own
// words what is wrong with a damaged log.
#pragma once

#include "host/Dos.h"
#include "host/TextFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace handover {

/// Line 1 of the log of a failed expansion; the result file it would have written may follow.
inline constexpr std::string_view kFailedExpansion = "ERROR";

/// What a successful expansion's log says, line by line:
///   1  the minimiser's arguments          2  (empty)
///   3  result file, table file[, work file]
///   4  "-e " for equations, then for a netlist, schematic or ABEL "-F<node extension> " and,
///      for a state machine, its flip-flop kind and state-variable count
///   5  the title                          6  (empty)
///   "INPUT ..." and "OUTPUT ..." lines of at most eight names, each group followed by an empty
///   line; "POS" and "OFF" each followed by an empty line when chosen; "NO_ERRORS"; the user
///   inputs, user outputs, state variables and excitation columns; "INV"; "REG_OUT".
struct ExpanderLog {
    std::string minimizerArguments;
    std::string resultFile;
    std::string tableFile;
    /// Where the run writes its result until the converter puts it in place; may be empty.
    std::string workFile;
    bool equations = false;
    /// "-F": netlist, schematic and ABEL, which may take a node extension and a state machine.
    bool gateOutput = false;
    std::string nodeExtension;
    bool stateMachine = false;
    std::string flipFlopKind;
    std::int32_t flipFlopCount = 0;
    std::string title;
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    bool productOfSums = false;
    bool offCover = false;
    int userInputs = 0;
    int userOutputs = 0;
    int stateVars = 0;
    int excitations = 0;
    bool inverted = false;
    bool registeredOutputs = false;

    bool operator==(const ExpanderLog&) const = default;
};

/// The log of a successful expansion.
std::vector<std::string> expanderLogLines(const ExpanderLog& log);
/// The log of a failed one: kFailedExpansion, then the result file when it is known.
std::vector<std::string> failedExpanderLogLines(std::string_view resultFile);

/// How much of the log a reader takes, each with the tolerance its tool has always had.
enum class ExpanderLogPart {
    /// The driver: line 1 (`minimizerArguments`) and the result file, from line 2 after
    /// kFailedExpansion, else the first name of line 3 (`resultFile`). Never a fault.
    Head,
    /// The Moore tools: the state variables and excitation columns from the line after the line
    /// "NO_ERRORS" (upper-cased, whole), looked for after the title line; its numbers are read
    /// through ParseCount, which says "NUMBER CHECK ERROR" at each character that is no digit.
    StateCounts,
    /// The supplement tool: the result file (the work file, when line 3 names one), the signal
    /// names and the four counts. Names are counted against kMaxSignals; the counts take
    /// parseDigits.
    Signals,
    /// The converters: every field, names and title upper-cased, at most kMaxSignals names a
    /// side; the flip-flop count through TokenToInt. The reading goes on after a fault where
    /// there is still something to read, as the converters have always had it.
    Whole,
};

/// What is wrong with a log; the first fault stops the reading except where Whole says.
enum class ExpanderLogFault {
    None,
    // Whole
    EndsBeforeFileNames,
    HoldsOnlyFailedExpansion,
    EndsBeforeOptionLine,
    FlipFlopCountNoNumber,
    FlipFlopCountMissing,
    EndsInSignalNames,
    TooManyInputNames,
    TooManyOutputNames,
    EndsAfterMode,
    NoErrorsMissing,
    // StateCounts: the file ends before the counts. A bad number is told by ParseCount.
    NoStateCounts,
    // Signals
    Incomplete,
    TooManySignals,
    BadCount,
};

/// The first fault of a reading, with the word it is about (the flip-flop count, or the mode
/// line "POS" or "OFF" the log ends after).
struct ExpanderLogReading {
    ExpanderLogFault fault = ExpanderLogFault::None;
    std::string word;
    /// StateCounts: ParseCount met a character that is no digit.
    bool countError = false;
};

/// Reads `part` of the log open in `file` into `log`; fields of other parts are left as they are.
ExpanderLogReading readExpanderLog(host::TextFile& file, ExpanderLogPart part, ExpanderLog& log);

/// Decimal value of a token. The empty token and "*" give 128 with `absent` set; a character
/// other than a digit (after an optional leading '-') sets `notANumber` and is skipped. Values
/// saturate at the largest 32-bit integer.
std::int32_t TokenToInt(std::string_view token, bool& absent, bool& notANumber);

} // namespace handover
