/*
 * Builds the expander's hand-over data from the table as read and the options. coverLines copies
 * every row into a handover::TermTable, passes each output character through a mapping function
 * and lets handover::expandedTableLines format the result. The expanded cover keeps '0', '1' and
 * '-' and writes '.' as '~'. The check cover turns every specified output into '1'. ExpanderLogOf
 * gathers option flags and table counts into one ExpanderLog, which ExpanderLogLines formats.
 */
#include "pipeline/ExpanderCovers.h"

#include "handover/RunFileNames.h"
#include "host/ShortText.h"

namespace pipeline {
namespace {

/// The rows as a cover with each output character mapped.
std::vector<std::string> coverLines(const ExpanderTable& t, char (*outputChar)(char)) {
    handover::TermTable cover;
    cover.inputCount = t.inputColumns();
    cover.outputCount = t.outputColumns();
    for (const handover::Term& row : t.Rows) {
        // Each row is copied, so mapping the outputs leaves t.Rows untouched.
        handover::Term term = row;
        for (char& c : term.output) {
            c = outputChar(c);
        }
        cover.terms.push_back(std::move(term));
    }
    return handover::expandedTableLines(cover);
}

} // namespace

std::vector<std::string> ExpandedTableLines(const ExpanderTable& table) {
    return coverLines(table, [](char c) { return c == '.' ? '~' : c; });
}

std::vector<std::string> CheckTableLines(const ExpanderTable& table) {
    std::vector<std::string> lines = coverLines(table, [](char c) { return c == '.' ? '~' : '1'; });
    // This overwrites the line at index 2 of the formatted cover, so expandedTableLines must give
    // at least three lines.
    lines[2] = ".type f"; // only the on set: where the table says something
    return lines;
}

handover::ExpanderLog ExpanderLogOf(const ExpanderOptions& o, const ExpanderTable& t) {
    handover::ExpanderLog log;
    log.minimizerArguments = handover::minimizerArguments(
        handover::kMinimizedTableFile, o.OptionP != o.OptionO, handover::kExpandedTableFile);
    log.resultFile = o.ResultFileName;
    log.tableFile = o.TableFileName;
    log.workFile = o.WorkFileName;
    log.equations = o.OptionE;
    log.gateOutput = o.OptionF || o.OptionD || o.OptionA;
    log.nodeExtension = o.NodeExt;
    // Flip-flop kind and count are filled in only for a state table written as gates; otherwise
    // they keep their defaults.
    log.stateMachine = log.gateOutput && t.HasStates;
    if (log.stateMachine) {
        log.flipFlopKind = t.FlipFlopKind;
        log.flipFlopCount = t.StateVarCount;
    }
    log.title = t.TableTitle;
    // Names start at index 1 because index 0 is unused. For example, 2 state variables and 3 user
    // inputs copy InNames[1..5].
    log.inputNames.assign(t.InNames.begin() + 1, t.InNames.begin() + 1 + t.inputColumns());
    log.outputNames.assign(t.OutNames.begin() + 1, t.OutNames.begin() + 1 + t.outputColumns());
    log.productOfSums = o.OptionP;
    log.offCover = o.OptionO;
    log.userInputs = t.UserInputCount;
    log.userOutputs = t.UserOutputCount;
    log.stateVars = t.StateVarCount;
    log.excitations = t.ExcitationCount;
    // Inversion is logged only with F or D, not with A alone, and registered outputs only when
    // there are state variables.
    log.inverted = o.OptionI && (o.OptionF || o.OptionD);
    log.registeredOutputs = o.OptionR && t.StateVarCount > 0;
    return log;
}

std::vector<std::string> ExpanderLogLines(const ExpanderOptions& options,
                                          const ExpanderTable& table) {
    return handover::expanderLogLines(ExpanderLogOf(options, table));
}

} // namespace pipeline
