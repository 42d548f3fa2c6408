// The expander's data: the options of its command line, the table as read (names, counts, rows)
// and the limits it enforces. The reader fills it, the listing and the cover writers read it.
#pragma once

#include "handover/CoverFiles.h"

#include <array>
#include <string>
#include <vector>

namespace pipeline {

inline constexpr int kMaxColumns = handover::kMaxSignals;
inline constexpr int kMaxEquationVariables = 26;
inline constexpr int kMaxRows = handover::kMaxTerms;
inline constexpr int kMaxStates = 256;
inline constexpr std::size_t kMaxStateSymbol = 4;
inline constexpr std::size_t kMaxNodeExt = 2;

struct ExpanderOptions {
    bool OptionS = false;
    bool OptionP = false;
    bool OptionO = false;
    bool OptionE = false;
    bool OptionF = false;
    bool OptionD = false;
    bool OptionJ = false;
    bool OptionA = false;
    bool OptionI = false;
    bool OptionR = false;
    std::string NodeExt;
    std::string FlipFlopWord;
    std::string TableFileName;
    std::string ResultFileName;
    /// Where the listing and the result are written until the result is complete; empty: into
    /// the result file itself.
    std::string WorkFileName;
};

struct ExpanderTable {
    std::string TableTitle;
    int UserInputCount = 0;
    int UserOutputCount = 0;
    int StateVarCount = 0;
    int ExcitationCount = 0;
    bool HasStates = false;
    std::string FlipFlopKind;
    /// Index 1 .. 40 as the columns are numbered; index 0 is unused.
    std::array<std::string, kMaxColumns + 1> InNames;
    std::array<std::string, kMaxColumns + 1> OutNames;
    /// Input part: state code with '.' as '-', then user inputs; output part: excitation, then
    /// user outputs, '.' kept.
    std::vector<handover::Term> Rows;

    int inputColumns() const { return StateVarCount + UserInputCount; }
    int outputColumns() const { return ExcitationCount + UserOutputCount; }
    int RowCount() const { return static_cast<int>(Rows.size()); }
};

} // namespace pipeline
