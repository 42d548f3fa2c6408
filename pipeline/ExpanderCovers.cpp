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
        handover::Term term = row;
        for (char& c : term.output) {
            c = outputChar(c);
        }
        cover.terms.push_back(std::move(term));
    }
    return handover::expandedTableLines(cover);
}

/// "INPUT a b ..." lines of at most eight names each. A name that would take a line past the
/// short-text length starts the next line instead, so that long names are never cut off; a name
/// from a table line always fits on a line of its own.
void addNameLines(std::vector<std::string>& lines, const char* keyword,
                  const std::array<std::string, kMaxColumns + 1>& names, int count) {
    constexpr int kNamesPerLine = 8;
    std::string line;
    int onLine = 0;
    for (int i = 1; i <= count; ++i) {
        if (onLine == kNamesPerLine ||
            (onLine > 0 && line.size() + 1 + names[i].size() > host::kMaxShortText)) {
            lines.push_back(host::cutShort(line));
            onLine = 0;
        }
        if (onLine == 0) {
            line = keyword;
        }
        line += " " + names[i];
        ++onLine;
    }
    if (onLine > 0) {
        lines.push_back(host::cutShort(line));
    }
}

} // namespace

std::vector<std::string> ExpandedTableLines(const ExpanderTable& table) {
    return coverLines(table, [](char c) { return c == '.' ? '~' : c; });
}

std::vector<std::string> CheckTableLines(const ExpanderTable& table) {
    std::vector<std::string> lines = coverLines(table, [](char c) { return c == '.' ? '~' : '1'; });
    lines[2] = ".type f"; // only the on set: where the table says something
    return lines;
}

std::vector<std::string> ExpanderLogLines(const ExpanderOptions& o, const ExpanderTable& t) {
    std::vector<std::string> lines;
    lines.push_back(handover::minimizerArguments(
        handover::kMinimizedTableFile, o.OptionP != o.OptionO, handover::kExpandedTableFile));
    lines.emplace_back();
    // Not cut: the converters need the names whole.
    lines.push_back(o.ResultFileName + " " + o.TableFileName +
                    (o.WorkFileName.empty() ? "" : " " + o.WorkFileName));
    std::string options = o.OptionE ? "-e " : "";
    if (o.OptionF || o.OptionD || o.OptionA) {
        options += "-F" + o.NodeExt + " ";
        if (t.HasStates) {
            options += t.FlipFlopKind + " " + std::to_string(t.StateVarCount);
        }
    }
    lines.push_back(options);
    lines.push_back(t.TableTitle);
    lines.emplace_back();
    addNameLines(lines, "INPUT", t.InNames, t.inputColumns());
    lines.emplace_back();
    addNameLines(lines, "OUTPUT", t.OutNames, t.outputColumns());
    lines.emplace_back();
    if (o.OptionP) {
        lines.emplace_back("POS");
        lines.emplace_back();
    }
    if (o.OptionO) {
        lines.emplace_back("OFF");
        lines.emplace_back();
    }
    lines.emplace_back("NO_ERRORS");
    lines.push_back(std::to_string(t.UserInputCount) + " " + std::to_string(t.UserOutputCount) +
                    " " + std::to_string(t.StateVarCount) + " " +
                    std::to_string(t.ExcitationCount));
    if (o.OptionI && (o.OptionF || o.OptionD)) {
        lines.emplace_back("INV");
    }
    if (o.OptionR && t.StateVarCount > 0) {
        lines.emplace_back("REG_OUT");
    }
    return lines;
}

} // namespace pipeline
