/*
 * Turns one table row into an input vector and an output vector and checks new rows against
 * earlier ones. Each reader returns a RowReading whose lines are the echo and message text for the
 * listing; when fault is set, the last line is the error that stops the read, and otherwise row
 * holds the finished term. State rows have their present and next state symbols looked up among
 * the declared states, and the present code and the flip-flop excitation are put in front of the
 * input and output values. FindConflict then compares a new row with every row already kept.
 */
#include "pipeline/TableRows.h"

#include "host/FileRoutines.h"
#include "host/ShortText.h"
#include "pipeline/ExpanderListing.h"

#include <optional>

namespace pipeline {
namespace {

// NextVectorChar gives '\0' once the line runs out, as the loop in extraChars shows, so a row with
// too few values fails here rather than passing with blanks.
bool allOf(std::string_view chars, std::string_view allowed) {
    for (char c : chars) {
        if (c == '\0' || allowed.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// Characters past the end of the line come back as '\0' and are kept, so the result always has
// count characters when count is positive and is empty when count is zero or less.
std::string takeChars(host::Tokenizer& tokens, std::string_view line, int count) {
    std::string chars;
    for (int i = 0; i < count; ++i) {
        chars += tokens.NextVectorChar(line);
    }
    return chars;
}

/// The characters left on the line (up to its end or a comment).
std::string extraChars(host::Tokenizer& tokens, std::string_view line) {
    std::string extra;
    for (char c = tokens.NextVectorChar(line); c != '\0'; c = tokens.NextVectorChar(line)) {
        extra += c;
    }
    return extra;
}

/// The vector characters of a row before its first '|', when it has one before any comment.
std::optional<std::string> valuesBeforeBar(std::string_view line) {
    // A '|' that only appears inside a trailing comment gives nullopt, because the scan below
    // stops at the first '"' or '#'.
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) {
        return std::nullopt;
    }
    std::string values;
    for (char c : line.substr(0, bar)) {
        if (c == '"' || c == '#') {
            return std::nullopt;
        }
        if (!host::isSeparator(c)) {
            values += c;
        }
    }
    return values;
}

constexpr std::string_view kInputChars = "01-";
constexpr std::string_view kOutputChars = "01-.";

} // namespace

RowReading ReadFunctionRow(std::string_view line, int userInputs, int userOutputs) {
    RowReading r;
    host::Tokenizer tokens;
    // The first character starts the tokenizer and the rest come from takeChars, so with zero
    // declared inputs the size is 1 and the row is refused.
    std::string inputs(1, tokens.FirstVectorChar(line));
    inputs += takeChars(tokens, line, userInputs - 1);
    std::string echo = VisibleChars(inputs);
    if (static_cast<int>(inputs.size()) != userInputs || !allOf(inputs, kInputChars)) {
        r.lines.push_back(host::cutShort(echo + "   INCORRECT INPUT VECTOR"));
        r.fault = true;
        return r;
    }
    const std::string outputs = takeChars(tokens, line, userOutputs);
    const std::string extra = extraChars(tokens, line);
    // Values left over mean more outputs were written than declared, and a '\0' among the outputs
    // means fewer.
    if (!extra.empty() || !allOf(outputs, kOutputChars)) {
        // Read past a '|' that the user put after fewer or more input values than declared, the
        // outputs would take the blame for the inputs.
        if (const std::optional<std::string> written = valuesBeforeBar(line);
            written && static_cast<int>(written->size()) != userInputs) {
            r.lines.push_back(
                host::cutShort(VisibleChars(*written) + "   INCORRECT INPUT VECTOR, THE ROW HAS " +
                               std::to_string(written->size()) + " INPUT VALUES WHERE " +
                               std::to_string(userInputs) + " ARE DECLARED"));
            r.fault = true;
            return r;
        }
        r.lines.push_back(host::cutShort(echo + " | " + VisibleChars(outputs) + extra));
        r.lines.push_back("INCORRECT OUTPUT VECTOR");
        r.fault = true;
        return r;
    }
    r.lines.push_back(host::cutShort(echo + " | " + VisibleChars(outputs) + extra));
    r.row = {inputs, outputs};
    return r;
}

RowReading ReadStateRow(std::string_view line, const ExpanderTable& t,
                        const std::vector<StateEntry>& states) {
    RowReading r;
    auto stop = [&](std::string text) {
        r.lines.push_back(host::cutShort(text));
        r.fault = true;
        return r;
    };
    host::Tokenizer tokens;
    const std::string present = host::UpperStr(tokens.FirstToken(line));
    // A state row is read as a present-state token, the input values, a next-state word and then
    // the output values.
    const std::string inputs = takeChars(tokens, line, t.UserInputCount);
    std::string echo = PadLeft(present, 4) + " " + VisibleChars(inputs) + " | ";
    if (!allOf(inputs, kInputChars)) {
        return stop(echo + "     INCORRECT INPUT VECTOR");
    }
    const std::string next = host::UpperStr(tokens.NextWord(line));
    const std::string outputs = takeChars(tokens, line, t.UserOutputCount);
    echo += PadLeft(next, 4) + " " + VisibleChars(outputs);
    const std::string extra = extraChars(tokens, line);
    if (!extra.empty()) {
        r.lines.push_back(host::cutShort(echo + extra));
        return stop("INCORRECT OUTPUT VECTOR");
    }
    echo += "    >>>    ";
    const StateEntry* from = FindState(states, present);
    const StateEntry* to = FindState(states, next);
    if (from == nullptr || to == nullptr) {
        return stop(echo + "STATE SYMBOL NOT FOUND");
    }
    const auto excitation = Excitation(t.FlipFlopKind, from->code, to->code);
    // An empty excitation means the flip-flop kind cannot give excitation columns for these two
    // state codes.
    if (!excitation) {
        return stop(echo + "UNSPECIFIED PRIOR STATE FOR TOGGLES NOT ALLOWED");
    }
    echo += from->code + " " + inputs + " | " + *excitation + " " + VisibleChars(outputs);
    r.lines.push_back(host::cutShort(echo));
    if (!allOf(outputs, kOutputChars)) {
        return stop("INCORRECT OUTPUT VECTOR");
    }
    // For example, present code "01" with inputs "1-" gives the input vector "011-".
    r.row = {from->code + inputs, *excitation + outputs};
    return r;
}

// The inputs overlap unless one position has '1' against '0', since '-' matches both. For example,
// "1-" and "10" overlap, and outputs "1." and "0." then conflict at their first position; '.'
// never conflicts.
bool RowsConflict(const handover::Term& a, const handover::Term& b) {
    const std::size_t inputs = std::min(a.input.size(), b.input.size());
    for (std::size_t i = 0; i < inputs; ++i) {
        const char x = a.input[i];
        const char y = b.input[i];
        if ((x == '1' && y == '0') || (x == '0' && y == '1')) {
            return false;
        }
    }
    const std::size_t outputs = std::min(a.output.size(), b.output.size());
    for (std::size_t i = 0; i < outputs; ++i) {
        const char x = a.output[i];
        const char y = b.output[i];
        if (x != '.' && y != '.' && x != y) {
            return true;
        }
    }
    return false;
}

// The result is the index of the first earlier row that conflicts, or -1 when there is none.
int FindConflict(const std::vector<handover::Term>& rows, const handover::Term& row) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (RowsConflict(rows[k], row)) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// The trailing spaces leave room for the earlier row's text, which the caller prints next.
std::string ConflictLine(int n, int k) {
    return "LINE " + std::to_string(n) + " IS CONFLICTING WITH LINE " + std::to_string(k) + ":   ";
}

} // namespace pipeline
