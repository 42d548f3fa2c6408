/*
 * Loads the expander's log and its minimised cover, two temporary files, into the MinimizedResult
 * that the converters share. LoadMinimizedResult reads the log, checks its flip-flop count against
 * its name counts, then reads the cover's terms and calls an optional hook. Each fault prints one
 * console line and sets ConvertError, which stops the later steps. Terms are kept from index 1,
 * with an empty placeholder at index 0. Output marks are normalised so that '.' means an output
 * the term does not name; in product-of-sums mode input literals are complemented and universal
 * factors resolved.
 */
#include "convert/MinimizedResult.h"

#include "handover/ExpanderLog.h"
#include "handover/RunFileNames.h"
#include "host/Dos.h"
#include "host/FileRoutines.h"
#include "host/PathCase.h"
#include "host/ShortText.h"

#include <algorithm>
#include <limits>

namespace convert {
namespace {

// The two temporary files outlive a failing read, so the tool host can still close them.
host::TextFile logFile;
host::TextFile coverFile;

// Caps a parsed term count at kIntMax + 1, so a long digit run cannot wrap; "99999999999" reads as
// 2147483648 and then fails the capacity check.
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

/// Refuses a temporary file that is not as its writer leaves it, saying which file and what is
/// wrong; a converter that ended without a word would look as if it had nothing to write. Only
/// the first fault of a file is told, the one that stops the reading.
void reportDamaged(MinimizedResult& model, const host::TextFile& file, const std::string& what) {
    // Keeps the rule that only the first fault is told: a second damaged read still sets the flag
    // but prints nothing.
    if (!model.ConvertError) {
        host::consoleLine("FATAL:  TEMPORARY FILE " + file.name() + " DAMAGED: " + what);
    }
    model.ConvertError = true;
}

/// The name tables and the excitation outputs are indexed by the flip-flop count: a count the
/// names do not hold is a damaged log, whatever converter reads it.
void checkFlipFlopCount(MinimizedResult& model) {
    if (!model.StateMachine || model.ConvertError) {
        return;
    }
    // Builds the message itself rather than going through reportDamaged, which needs an open file;
    // the early return above keeps the single-message rule.
    const std::string log = host::StrPlusStr(
        host::StrPlusStr("FATAL:  TEMPORARY FILE ", handover::kExpanderLogFile), " DAMAGED: ");
    const bool twoInputs = model.FlipFlopType == "JK" || model.FlipFlopType == "SR";
    // Computed in 64 bits so that doubling a large count cannot overflow. JK and SR flip-flops
    // need two excitation outputs each, so 3 JK flip-flops need 6 output names.
    const std::int64_t excitations = (twoInputs ? 2 : 1) * std::int64_t{model.FlipFlopCount};
    std::string fault;
    if (model.FlipFlopCount < 0) {
        fault = "NEGATIVE FLIP-FLOP COUNT " + std::to_string(model.FlipFlopCount);
    } else if (model.FlipFlopCount > model.InputCount) {
        fault = "FLIP-FLOP COUNT " + std::to_string(model.FlipFlopCount) + " EXCEEDS ITS " +
                std::to_string(model.InputCount) + " INPUT NAMES";
    } else if (excitations > model.OutputCount) {
        fault = std::to_string(model.FlipFlopCount) + " " + model.FlipFlopType +
                " FLIP-FLOPS NEED " + std::to_string(excitations) +
                " EXCITATION OUTPUTS, MORE THAN ITS " + std::to_string(model.OutputCount) +
                " OUTPUT NAMES";
    }
    if (!fault.empty()) {
        host::consoleLine(log + fault);
        model.ConvertError = true;
    }
}

/// The cause under the Part's line: which temporary file could not be opened.
void reportUnopened(MinimizedResult& model, std::string_view name) {
    host::consoleLine("ERROR OPENING TEMPORARY FILES");
    // An existing file that would not open is reported as unreadable, a file that is not there as
    // not found.
    host::consoleLine("       " + std::string(name) +
                      (host::fileExists(name) ? " CANNOT BE READ" : " NOT FOUND"));
    model.ConvertError = true;
}

// A term whose every input is '-'. Positions past the stored string read as '-', so a short input
// string counts as free there.
bool allInputsFree(const MinimizedResult& model, int term) {
    for (int p = 1; p <= model.InputCount; ++p) {
        if (TermInputAt(model, term, p) != '-') {
            return false;
        }
    }
    return true;
}

/// The term count of the cover's ".p" line: an optional sign and digits. A missing count is as
/// damaged as a wrong one; reading it as 0 would print every output as the constant 0.
bool parseCount(std::string_view token, std::int64_t& count) {
    // A refused token leaves the count at 0.
    count = 0;
    if (token.empty()) {
        return false;
    }
    bool negative = false;
    std::size_t i = 0;
    if (token[0] == '-' || token[0] == '+') {
        negative = token[0] == '-';
        i = 1;
        // A lone sign has no digits and is refused.
        if (token.size() == 1) {
            return false;
        }
    }
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') {
            return false;
        }
        // Once the value passes kIntMax it stays at kIntMax + 1, however many digits follow.
        count = std::min<std::int64_t>(count * 10 + (token[i] - '0'), kIntMax + 1);
    }
    if (negative) {
        count = -count;
    }
    return true;
}

// In product-of-sums mode each '0' becomes '1' and each '1' becomes '0' within the first
// inputCount characters; '-' stays, so "10-" becomes "01-".
void complementLiterals(std::string& inputs, int inputCount) {
    const int n = std::min<int>(inputCount, static_cast<int>(inputs.size()));
    for (int p = 0; p < n; ++p) {
        if (inputs[p] == '0') {
            inputs[p] = '1';
        } else if (inputs[p] == '1') {
            inputs[p] = '0';
        }
    }
}

// '0' becomes '.', and in off mode '1' becomes '0', so off-mode "101" reads "0.0". Characters past
// outputCount are left as they are.
void normaliseOutputMarks(std::string& outputs, int outputCount, bool offMode) {
    const int n = std::min<int>(outputCount, static_cast<int>(outputs.size()));
    for (int k = 0; k < n; ++k) {
        if (outputs[k] == '0') {
            outputs[k] = '.';
        } else if (offMode && outputs[k] == '1') {
            outputs[k] = '0';
        }
    }
}

/// In product-of-sums form a universal factor makes each output it names the constant 0, whatever
/// other factors of that output say, so those outputs lose every factor. An output that no factor
/// touched gets one constant factor so that it still reads as the constant 1.
void fixUpProductOfSums(MinimizedResult& model, int capacity) {
    // Both tables are indexed 1 to OutputCount; covered marks outputs that some factor names,
    // constantZero those named by a universal factor.
    std::vector<bool> covered(model.OutputCount + 1, false);
    std::vector<bool> constantZero(model.OutputCount + 1, false);
    std::vector<int> universal;
    for (int i = 1; i <= model.TermCount; ++i) {
        const bool free = allInputsFree(model, i);
        if (free) {
            universal.push_back(i);
        }
        for (int k = 1; k <= model.OutputCount; ++k) {
            if (TermOutputAt(model, i, k) != '.') {
                covered[k] = true;
                constantZero[k] = constantZero[k] || free;
            }
        }
    }
    // Removed from the highest index down, since universal holds ascending indices and each erase
    // shifts the ones above it.
    for (auto i = universal.rbegin(); i != universal.rend(); ++i) {
        model.TermInputs.erase(model.TermInputs.begin() + *i);
        model.TermOutputs.erase(model.TermOutputs.begin() + *i);
        --model.TermCount;
    }
    // A factor left with no output says nothing and goes too.
    for (int i = model.TermCount; i >= 1; --i) {
        // Example with two outputs: universal factor "--" naming output 1 is gone; factor "1-"
        // with marks "11" has output 1 cleared and keeps ".1".
        std::string& outputs = model.TermOutputs[i];
        bool named = false;
        bool cleared = false;
        for (int k = 1; k <= model.OutputCount && k <= static_cast<int>(outputs.size()); ++k) {
            if (outputs[k - 1] == '.') {
                continue;
            }
            if (constantZero[k]) {
                outputs[k - 1] = '.';
                cleared = true;
            } else {
                named = true;
            }
        }
        if (cleared && !named) {
            model.TermInputs.erase(model.TermInputs.begin() + i);
            model.TermOutputs.erase(model.TermOutputs.begin() + i);
            --model.TermCount;
        }
    }
    // The added factor has every input free and a '1' for each output that no factor named.
    std::string outputs(model.OutputCount, '.');
    bool missing = false;
    for (int k = 1; k <= model.OutputCount; ++k) {
        if (!covered[k]) {
            outputs[k - 1] = '1';
            missing = true;
        }
    }
    if (!missing) {
        return;
    }
    // The check comes before the push, so the term count never exceeds capacity.
    if (model.TermCount + 1 > capacity) {
        ReportTableTooLong(model);
        return;
    }
    model.TermInputs.push_back(std::string(model.InputCount, '-'));
    model.TermOutputs.push_back(outputs);
    ++model.TermCount;
}

} // namespace

// The term index is not checked and must lie within the stored terms; only the position is
// bounded.
char TermInputAt(const MinimizedResult& model, int term, int position) {
    const std::string& part = model.TermInputs[term];
    return position >= 1 && position <= static_cast<int>(part.size()) ? part[position - 1] : '-';
}

char TermOutputAt(const MinimizedResult& model, int term, int position) {
    const std::string& part = model.TermOutputs[term];
    // An output position outside the stored marks reads as not named.
    return position >= 1 && position <= static_cast<int>(part.size()) ? part[position - 1] : '.';
}

void ReportTableTooLong(MinimizedResult& model) {
    host::consoleLine("FATAL:  MINIMIZED TABLE TOO LONG TO BE CONVERTED");
    model.ConvertError = true;
}

// The cover is opened only once the log has been read and found whole, because its term layout
// depends on the log's counts and modes.
bool LoadMinimizedResult(MinimizedResult& model, int capacity,
                         const std::function<void()>& afterCover) {
    if (!host::OpenForReading(logFile, handover::kExpanderLogFile)) {
        reportUnopened(model, handover::kExpanderLogFile);
        return false;
    }
    ReadExpanderLog(model, logFile);
    // Each file is closed before its fault is acted on, so a failing read does not leave it open.
    host::CloseLoggedFile(logFile);
    checkFlipFlopCount(model);
    if (model.ConvertError) {
        return false;
    }
    if (!host::OpenForReading(coverFile, handover::kMinimizedTableFile)) {
        reportUnopened(model, handover::kMinimizedTableFile);
        return false;
    }
    ReadMinimizedTable(model, coverFile, capacity);
    host::CloseLoggedFile(coverFile);
    // The hook runs even when reading the cover set the error flag; the return value still reports
    // that flag.
    if (afterCover) {
        afterCover();
    }
    return !model.ConvertError;
}

void ReadExpanderLog(MinimizedResult& model, host::TextFile& log) {
    handover::ExpanderLog read;
    const handover::ExpanderLogReading reading =
        handover::readExpanderLog(log, handover::ExpanderLogPart::Whole, read);
    // Every field is copied before the fault is looked at, so a damaged log still leaves the
    // values it did read in the model.
    model.ResultFileName = read.resultFile;
    model.TableFileName = read.tableFile;
    model.WorkFileName = read.workFile;
    model.NodeExtension = read.nodeExtension;
    model.StateMachine = read.stateMachine;
    model.FlipFlopType = read.flipFlopKind;
    model.FlipFlopCount = read.flipFlopCount;
    model.TableTitle = read.title;
    model.InputCount = static_cast<std::int32_t>(read.inputNames.size());
    // Names go in from index 1, matching signal numbering from 1; index 0 stays unused.
    std::copy(read.inputNames.begin(), read.inputNames.end(), model.InputNames.begin() + 1);
    model.OutputCount = static_cast<std::int32_t>(read.outputNames.size());
    std::copy(read.outputNames.begin(), read.outputNames.end(), model.OutputNames.begin() + 1);
    model.PosMode = read.productOfSums;
    model.OffMode = read.offCover;
    model.InvOption = read.inverted;
    model.RegOutOption = read.registeredOutputs;

    using handover::ExpanderLogFault;
    std::string what;
    switch (reading.fault) {
    case ExpanderLogFault::None:
        return;
    case ExpanderLogFault::EndsBeforeFileNames:
        what = "IT ENDS BEFORE THE FILE NAMES";
        break;
    case ExpanderLogFault::HoldsOnlyFailedExpansion:
        what = "IT HOLDS ONLY THE LINE ERROR OF A FAILED EXPANSION";
        break;
    case ExpanderLogFault::EndsBeforeOptionLine:
        what = "IT ENDS BEFORE THE OPTION LINE";
        break;
    case ExpanderLogFault::FlipFlopCountNoNumber:
        what = "FLIP-FLOP COUNT " + reading.word + " IS NO NUMBER";
        break;
    case ExpanderLogFault::FlipFlopCountMissing:
        what = "THE FLIP-FLOP COUNT IS MISSING";
        break;
    case ExpanderLogFault::EndsInSignalNames:
        what = "IT ENDS IN THE SIGNAL NAMES";
        break;
    case ExpanderLogFault::TooManyInputNames:
        what = "MORE THAN 40 INPUT NAMES";
        break;
    case ExpanderLogFault::TooManyOutputNames:
        what = "MORE THAN 40 OUTPUT NAMES";
        break;
    case ExpanderLogFault::EndsAfterMode:
        what = "IT ENDS AFTER THE LINE " + reading.word;
        break;
    case ExpanderLogFault::NoErrorsMissing:
    // Any fault value without a case of its own is reported with the NO_ERRORS message.
    default:
        what = "NO LINE NO_ERRORS AFTER THE SIGNAL NAMES";
        break;
    }
    reportDamaged(model, log, what);
}

void ReadMinimizedTable(MinimizedResult& model, host::TextFile& cover, int capacity) {
    host::Tokenizer tokens;
    model.TermCount = 0;
    // The empty entry at index 0 lets term i sit at index i.
    model.TermInputs.assign(1, std::string());
    model.TermOutputs.assign(1, std::string());

    // Lines 1 to 3 say nothing the log does not; line 4 holds the count. A cover that ends before
    // it has been cut short, not minimised to nothing.
    std::string line;
    // The loop keeps only the fourth line it reads, the one that holds the count.
    for (int i = 1; i <= 4; ++i) {
        if (cover.eof()) {
            reportDamaged(model, cover, "IT ENDS BEFORE ITS TERM COUNT");
            return;
        }
        line = cover.readLine();
    }
    line = host::UpperStr(line);
    // The first token of the count line is skipped; the count is the second.
    tokens.FirstToken(line);
    std::int64_t count = 0;
    const std::string countWord = tokens.NextToken(line);
    if (!parseCount(countWord, count)) {
        reportDamaged(model, cover,
                      countWord.empty() ? "NO TERM COUNT IN LINE 4"
                                        : "TERM COUNT " + countWord + " IS NO NUMBER");
        return;
    }
    // Checked before any term is read, so the term arrays never grow past capacity.
    if (count > capacity) {
        ReportTableTooLong(model);
        return;
    }

    for (std::int64_t i = 1; i <= count; ++i) {
        std::string inputs;
        // Blank lines between terms are skipped; reaching the end first means the cover was cut
        // short.
        for (;;) {
            if (cover.eof()) {
                reportDamaged(model, cover,
                              "IT ENDS AFTER " + std::to_string(i - 1) + " OF ITS " +
                                  std::to_string(count) + " TERMS");
                return;
            }
            line = host::UpperStr(cover.readLine());
            inputs = tokens.FirstToken(line);
            if (!inputs.empty()) {
                break;
            }
        }
        // The word after the input literals holds the output marks.
        std::string outputs = tokens.NextWord(line);
        if (model.PosMode) {
            complementLiterals(inputs, model.InputCount);
        }
        normaliseOutputMarks(outputs, model.OutputCount, model.OffMode);
        model.TermInputs.push_back(std::move(inputs));
        model.TermOutputs.push_back(std::move(outputs));
        ++model.TermCount;
    }
    // One more line after the last term is read and dropped.
    cover.readLine();

    if (model.PosMode) {
        // Done after all terms are in, since resolving universal factors needs every factor of
        // every output.
        fixUpProductOfSums(model, capacity);
    }
}

// The blanks that pad text out to width: "AB" at width 5 gets three; text already that long or
// longer gets none.
std::string BlanksToWidth(std::string_view text, int width) {
    const int length = static_cast<int>(text.size());
    return length < width ? std::string(width - length, ' ') : std::string();
}

} // namespace convert
