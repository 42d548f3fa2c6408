// State machines: flip-flop types, the excitation of each state variable, the generated signal
// names, the check of user names against them, and the checks of the state list.
#pragma once

#include "pipeline/ExpanderModel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pipeline {

/// True for "D", "T", "JK" and "SR" (upper case).
bool isFlipFlopKind(std::string_view word);

/// The excitation characters for present code `p` and next code `n` (same length); none when a
/// T flip-flop would have to toggle from an unknown value.
std::optional<std::string> Excitation(std::string_view kind, std::string_view p,
                                      std::string_view n);

bool IsStateDigit(char c, int stateVarCount);
bool IsStateName(std::string_view name, int stateVarCount);
bool IsExcitationName(std::string_view name, int stateVarCount);

/// The console lines for user names that collide with generated ones (the short forms, and the
/// generated names of this table with the node extension `nodeExt`); `fatal` is set when any is
/// refused.
std::vector<std::string> CheckSignalNames(const ExpanderTable& table, bool& fatal,
                                          std::string_view nodeExt = {});

/// One line for each user name given to more than one input or output column; empty when every
/// name is given once. Names are compared as the tools after the expander compare them: upper
/// case, whole.
std::vector<std::string> CheckDuplicateNames(const ExpanderTable& table);

/// Moves the user names behind the generated state-variable and excitation names.
void NameGeneratedColumns(ExpanderTable& table, std::string_view nodeExt);

struct StateEntry {
    std::string symbol;
    std::string code;
};

/// Result of checking one state line: the lines for console and listing, and whether it stops.
struct StateLineCheck {
    std::vector<std::string> lines;
    bool fault = false;
};

/// Checks a state line against the states so far and, when it passes, appends it. The first state
/// sets `table.StateVarCount` and `table.ExcitationCount` to its code length.
StateLineCheck AddStateLine(std::vector<StateEntry>& states, ExpanderTable& table,
                            const std::string& symbol, const std::string& code);

/// The state whose symbol equals `symbol`, or none.
const StateEntry* FindState(const std::vector<StateEntry>& states, std::string_view symbol);

} // namespace pipeline
