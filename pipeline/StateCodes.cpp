/*
 * Holds the state-machine rules shared by the expander. The excitation tables give each flip-flop
 * kind's inputs for a present and next state bit. The generated state and excitation names are
 * built, and user names are checked against them and against each other. The state list is built
 * one checked line at a time. `CheckSignalNames` builds a scratch table with
 * `NameGeneratedColumns` to learn the names to refuse. `AddStateLine` fixes the state and
 * excitation counts from the first code it accepts.
 */
#include "pipeline/StateCodes.h"

#include "host/ShortText.h"
#include "pipeline/ExpanderListing.h"

#include <algorithm>

namespace pipeline {
namespace {

// Maps a next-value character to a table column; any character other than '0', '1' or '-' takes
// the '.' column.
int columnOf(char c) {
    switch (c) {
    case '0':
        return 0;
    case '1':
        return 1;
    case '-':
        return 2;
    default:
        return 3; // '.'
    }
}

// '0' and '1' pick their own row; every other character counts as an unknown present value.
int rowOf(char q) {
    return q == '0' ? 0 : (q == '1' ? 1 : 2);
}

// Rows: present value '0', '1', unknown ('-' or '.'); columns: next value '0', '1', '-', '.'.
constexpr const char* kJk[3][4] = {
    {"0-", "1-", "--", ".."}, {"-1", "-0", "--", ".."}, {"01", "10", "--", ".."}};
// A free next value of an SR flip-flop keeps one of S and R at 0 (holding the present value, or
// with an unknown present value not setting), so that the minimiser can never drive S = R = 1.
constexpr const char* kSr[3][4] = {
    {"0-", "10", "0-", ".."}, {"01", "-0", "-0", ".."}, {"01", "10", "0-", ".."}};
// '?' marks a toggle from an unknown value.
constexpr char kT[3][4] = {{'0', '1', '-', '.'}, {'1', '0', '-', '.'}, {'?', '?', '-', '.'}};

} // namespace

bool isFlipFlopKind(std::string_view word) {
    return word == "D" || word == "T" || word == "JK" || word == "SR";
}

std::optional<std::string> Excitation(std::string_view kind, std::string_view p,
                                      std::string_view n) {
    // D copies the next code unchanged; the other kinds go bit by bit over the shorter of the two
    // codes.
    if (kind == "D") {
        return std::string(n);
    }
    std::string out;
    for (std::size_t i = 0; i < n.size() && i < p.size(); ++i) {
        const int row = rowOf(p[i]);
        const int column = columnOf(n[i]);
        if (kind == "T") {
            // A T bit going from unknown to a fixed value has no single answer, so the whole
            // result is dropped; p "-" with n "1" gives none, and p "1" with n "0" gives '1'.
            if (kT[row][column] == '?') {
                return std::nullopt;
            }
            out += kT[row][column];
        } else {
            // JK and SR give two characters per bit, so the result is twice the code length; SR
            // with p "0" and n "1" gives "10". Any kind other than D, T and JK takes the SR table.
            out += (kind == "JK" ? kJk : kSr)[row][column];
        }
    }
    return out;
}

// Accepts '0' up to the digit one below the count; a count of 3 accepts '0' to '2', and a count of
// 0 accepts none.
bool IsStateDigit(char c, int stateVarCount) {
    const auto code = static_cast<unsigned char>(c);
    return code >= '0' && static_cast<int>(code) <= '0' + stateVarCount - 1;
}

bool IsStateName(std::string_view name, int stateVarCount) {
    return name.size() == 2 && name[0] == 'Q' && IsStateDigit(name[1], stateVarCount);
}

// Matches names like "_D0", "_J1" or "_Q0", with one of those letters and a state digit.
bool IsExcitationName(std::string_view name, int stateVarCount) {
    return name.size() == 3 && name[0] == '_' &&
           std::string_view("DTJKSRQ").find(name[1]) != std::string_view::npos &&
           IsStateDigit(name[2], stateVarCount);
}

std::vector<std::string> CheckSignalNames(const ExpanderTable& t, bool& fatal,
                                          std::string_view nodeExt) {
    std::vector<std::string> lines;
    const int s = t.StateVarCount;
    // Name arrays are 1-based, so the loops below run from 1 up to these clamped counts.
    const int inputs = std::min(t.UserInputCount, kMaxColumns);
    const int outputs = std::min(t.UserOutputCount, kMaxColumns);
    // The generated names as the later tools see them (upper case): beside the short forms, a
    // user name must not be one of them either (Q10, or QX1 with the node extension X).
    ExpanderTable generated;
    generated.StateVarCount = s;
    generated.ExcitationCount = t.ExcitationCount;
    generated.FlipFlopKind = t.FlipFlopKind;
    // The scratch table gets only the generated names; they sit at indices 1 to s of `InNames` and
    // 1 to `ExcitationCount` of `OutNames`, which is what `isGenerated` searches.
    NameGeneratedColumns(generated, host::UpperStr(nodeExt));
    const auto isGenerated = [](const auto& names, int count, const std::string& name) {
        return std::find(names.begin() + 1, names.begin() + 1 + count, name) !=
               names.begin() + 1 + count;
    };
    const int excitation = std::min(t.ExcitationCount, kMaxColumns);
    const auto stateName = [&](const std::string& name) {
        return IsStateName(name, s) || isGenerated(generated.InNames, s, name);
    };
    const auto excitationName = [&](const std::string& name) {
        return IsExcitationName(name, s) || isGenerated(generated.OutNames, excitation, name);
    };
    for (int i = 1; i <= inputs; ++i) {
        const std::string& name = t.InNames[i];
        // An input may carry neither kind of generated name, and each clash is fatal on its own.
        if (excitationName(name) || stateName(name)) {
            lines.push_back("ERROR: ILLEGAL INPUT NAME " + name);
            fatal = true;
        }
    }
    bool stateNameAsOutput = false;
    for (int i = 1; i <= outputs; ++i) {
        const std::string& name = t.OutNames[i];
        if (excitationName(name)) {
            lines.push_back("ERROR: ILLEGAL OUTPUT NAME " + name);
            fatal = true;
        }
        // A state name used as an output is refused with a single note after the loop, rather than
        // being fatal one by one.
        if (stateName(name)) {
            lines.push_back("ERROR: ILLEGAL OUTPUT NAME " + name);
            stateNameAsOutput = true;
        }
    }
    if (stateNameAsOutput) {
        lines.push_back("NOTE:  USE /R SWITCH FOR FLIPFLOP OUTPUTS AS PRIMARIES");
        fatal = true;
    }
    return lines;
}

std::vector<std::string> CheckDuplicateNames(const ExpanderTable& t) {
    std::vector<std::string> names;
    // Inputs and outputs go into one list, so an input and an output with the same name also count
    // as a duplicate.
    for (int i = 1; i <= std::min(t.UserInputCount, kMaxColumns); ++i) {
        names.push_back(t.InNames[i]);
    }
    for (int i = 1; i <= std::min(t.UserOutputCount, kMaxColumns); ++i) {
        names.push_back(t.OutNames[i]);
    }
    std::vector<std::string> lines;
    std::vector<std::string> reported;
    for (auto it = names.begin(); it != names.end(); ++it) {
        // A name is reported the first time it repeats and only then; "A", "B", "A", "A" gives one
        // line for A.
        if (std::find(names.begin(), it, *it) != it &&
            std::find(reported.begin(), reported.end(), *it) == reported.end()) {
            reported.push_back(*it);
            lines.push_back("ERROR: DUPLICATE SIGNAL NAME " + *it);
        }
    }
    return lines;
}

void NameGeneratedColumns(ExpanderTable& t, std::string_view nodeExt) {
    const int s = t.StateVarCount;
    const int x = t.ExcitationCount;
    // Moving from the top index down shifts each user name before its old slot is overwritten;
    // with two inputs and s = 1, name 2 moves to 3, name 1 moves to 2, and slot 1 gets "Q0".
    for (int i = t.UserInputCount; i >= 1; --i) {
        t.InNames[i + s] = t.InNames[i];
    }
    for (int i = t.UserOutputCount; i >= 1; --i) {
        t.OutNames[i + x] = t.OutNames[i];
    }
    const std::string ext(nodeExt);
    // Paired when every state variable has two excitation columns; kind "JK" then gives "_J0" and
    // "_K0".
    const bool paired = x == 2 * s && s > 0;
    for (int i = 0; i < s; ++i) {
        const std::string number = std::to_string(i);
        // The highest-numbered variable comes first; with s = 2, `InNames[1]` is "Q1" and
        // `InNames[2]` is "Q0", and with x = 4 the outputs run "_J1", "_K1", "_J0", "_K0".
        t.InNames[s - i] = "Q" + ext + number;
        if (paired) {
            t.OutNames[x - 2 * i - 1] = "_" + t.FlipFlopKind.substr(0, 1) + ext + number;
            t.OutNames[x - 2 * i] = "_" + t.FlipFlopKind.substr(1, 1) + ext + number;
        } else {
            t.OutNames[x - i] = "_" + t.FlipFlopKind + ext + number;
        }
    }
}

StateLineCheck AddStateLine(std::vector<StateEntry>& states, ExpanderTable& t,
                            const std::string& symbol, const std::string& code) {
    StateLineCheck check;
    auto stop = [&](std::string message) {
        check.lines.push_back(host::cutShort(message));
        check.fault = true;
        return check;
    };
    // The count, symbol-length and duplicate-symbol faults return before the state is echoed;
    // later faults come after the echo line.
    if (static_cast<int>(states.size()) >= kMaxStates) {
        return stop("CAN'T HANDLE MORE THAN " + std::to_string(kMaxStates) + " STATES");
    }
    if (symbol.size() > kMaxStateSymbol) {
        return stop("state " + symbol + ":  ILLEGAL STATE SYMBOL");
    }
    if (FindState(states, symbol) != nullptr) {
        return stop("state " + PadLeft(symbol, 4) + ":  DUPLICATE STATE SYMBOL");
    }
    check.lines.push_back(StateEntryLine(symbol, code));

    const int length = static_cast<int>(code.size());
    bool shapeFault = false;
    // The first state fixes the width, and every later code must have the same length.
    if (states.empty()) {
        shapeFault = length == 0 || length > kMaxColumns;
        if (!shapeFault) {
            t.StateVarCount = length;
            t.ExcitationCount = length;
        }
    } else {
        shapeFault = length != t.StateVarCount;
    }
    for (int i = 0; !shapeFault && i < t.StateVarCount; ++i) {
        shapeFault = std::string_view("01-.").find(code[i]) == std::string_view::npos;
    }
    if (shapeFault) {
        return stop("ERROR IN STATE ENCODING");
    }
    // Codes are compared as whole strings, so "0-" and "01" are not duplicates.
    for (const StateEntry& earlier : states) {
        if (earlier.code == code) {
            return stop("DUPLICATE STATE CODE");
        }
    }
    states.push_back({symbol, code});
    return check;
}

// Returns the first state with this symbol; the pointer is valid only until `states` grows.
const StateEntry* FindState(const std::vector<StateEntry>& states, std::string_view symbol) {
    for (const StateEntry& state : states) {
        if (state.symbol == symbol) {
            return &state;
        }
    }
    return nullptr;
}

} // namespace pipeline
