/*
 * Lays out the text lines of the expander's listing. The head lines are the date, the input file
 * with its mode, the state entries and the flip-flop kind. TableHeaderLines writes signal names
 * vertically between two rulers, with nameChar aligning every name to the bottom row. With
 * equations, it writes letters instead of names. For a state table, a left part shows the
 * present-state inputs and next-state outputs by user name. A right part then shows all columns,
 * with a blank after the state and excitation columns. ReEchoLine indents a stored state row by
 * the width of that left part, so it lines up under the right part.
 */
#include "pipeline/ExpanderListing.h"

#include "host/ShortText.h"

#include <algorithm>
#include <array>

namespace pipeline {
namespace {

constexpr std::array<std::string_view, 7> kWeekdayTexts = {
    "Sunday, ", "Monday, ", "Tuesday, ", "Wednesday, ", "Thursday ", "Friday, ", "Saturday, "};
constexpr std::array<std::string_view, 12> kMonthTexts = {
    "January ", "February ", "March ",     "April ",   "May ",      "June ",
    "July ",    "August ",   "September ", "October ", "November ", "December "};

/// Character of `name` on name row `r` of `rows` (names stand vertically, ending on the last row).
char nameChar(const std::string& name, int r, int rows) {
    const int length = static_cast<int>(name.size());
    const int k = r - rows + length;
    return (k >= 1 && k <= length) ? name[k - 1] : ' ';
}

// The result is at least 1, so the header always has one name row even when every name is empty.
// Both index ranges are inclusive.
int longestName(const ExpanderTable& t, int inFrom, int inTo, int outFrom, int outTo) {
    std::size_t longest = 1;
    for (int i = inFrom; i <= inTo; ++i) {
        longest = std::max(longest, t.InNames[i].size());
    }
    for (int i = outFrom; i <= outTo; ++i) {
        longest = std::max(longest, t.OutNames[i].size());
    }
    return static_cast<int>(longest);
}

} // namespace

std::string PadLeft(std::string_view text, int width) {
    // A negative width counts as 0 and gives an empty string.
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    if (text.size() >= w) {
        return std::string(text.substr(0, w));
    }
    return std::string(w - text.size(), ' ') + std::string(text);
}

std::string TwoDigitText(int n) {
    // Only the last two decimal digits are kept: 7 gives "07" and 123 gives "23".
    return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string DateLineText(int year, int month, int day, int weekday, int hour, int minute) {
    std::string line;
    // A weekday or month out of range is left out, and the rest of the line is still written.
    if (weekday >= 0 && weekday < 7) {
        line += kWeekdayTexts[weekday];
    }
    if (month >= 1 && month <= 12) {
        line += kMonthTexts[month - 1];
    }
    line += std::to_string(day) + ", " + std::to_string(year) + "; ";
    line += TwoDigitText(hour) + ":" + TwoDigitText(minute);
    return line;
}

std::string InputFileLine(const ExpanderOptions& o) {
    std::string line = "INPUT FILE: ";
    const std::string& name = o.TableFileName;
    // A name shorter than 12 is right-aligned in 12 columns. A longer one is kept whole rather
    // than cut by PadLeft.
    line += name.size() >= 12 ? name : PadLeft(name, 12);
    line += "          ";
    line += o.OptionS ? " SINGLE OUTPUT" : " MULTIPLE OUTPUT";
    if (o.OptionP) {
        line += o.OptionO ? " OFF COVER P.O.S." : " PRODUCT OF SUMS";
    } else {
        line += o.OptionO ? " OFF COVER S.O.P." : " SUM OF PRODUCTS";
    }
    line += " MODE";
    return host::cutShort(line);
}

std::string StateEntryLine(std::string_view symbol, std::string_view code) {
    return host::cutShort("state " + PadLeft(symbol, 4) + ":  " + std::string(code));
}

std::string UsingLine(std::string_view flipFlopKind) {
    return "USING  " + std::string(flipFlopKind) + "-TYPE FLIPFLOPS";
}

std::vector<std::string> TableHeaderLines(const ExpanderTable& t, bool equations) {
    const int u = t.UserInputCount;
    const int y = t.UserOutputCount;
    const int s = t.StateVarCount;
    const int x = t.ExcitationCount;
    const bool states = t.HasStates;
    // The state width is the left part, 5 + u + 8 + y + 11, plus the right part, s + u + 1 + 3 + x
    // + y + 1. For a function table with u 4 and y 2, the width is 4 + 3 + 2 = 9.
    const int width = states ? 2 * (u + y + 3) + s + x + 23 : u + y + 3;

    // With equations and no states, only the letter row is needed. With states, the rows still fit
    // the user names of the left part.
    int rows = 1;
    if (!equations) {
        rows = longestName(t, 1, s + u, 1, x + y);
    } else if (states) {
        rows = longestName(t, s + 1, s + u, x + 1, x + y);
    }

    const std::string ruler(static_cast<std::size_t>(width), '=');
    std::vector<std::string> lines{ruler};
    for (int r = 1; r <= rows; ++r) {
        const bool last = r == rows;
        std::string line;
        if (states) {
            line += last ? "P.S. " : "     ";
            for (int i = s + 1; i <= s + u; ++i) {
                line += nameChar(t.InNames[i], r, rows);
            }
            line += last ? "   N.S. " : "        ";
            for (int i = x + 1; i <= x + y; ++i) {
                line += nameChar(t.OutNames[i], r, rows);
            }
            line += std::string(11, ' ');
        }
        for (int i = 1; i <= s + u; ++i) {
            if (!equations) {
                line += nameChar(t.InNames[i], r, rows);
            } else if (last) {
                // In equations mode, only the last row gets letters, and earlier rows keep just
                // the separators.
                line += static_cast<char>('A' + i - 1);
            }
            if (i == s && states) {
                line += ' ';
            }
        }
        line += "   ";
        for (int i = 1; i <= x + y; ++i) {
            if (!equations) {
                line += nameChar(t.OutNames[i], r, rows);
            } else if (last) {
                // Output letters end at 'Z': with x + y equal to 3, the outputs are X, Y and Z.
                line += static_cast<char>('Z' - (x + y) + i);
            }
            if (i == x && states) {
                line += ' ';
            }
        }
        lines.push_back(host::cutShort(line));
    }
    lines.push_back(ruler);
    return lines;
}

std::string ReEchoLine(const ExpanderTable& t, const handover::Term& row) {
    if (!t.HasStates) {
        return host::cutShort(row.input + " | " + row.output);
    }
    const auto s = static_cast<std::size_t>(t.StateVarCount);
    const auto x = static_cast<std::size_t>(t.ExcitationCount);
    // These u + y + 24 blanks equal the width of the header's left part.
    std::string line(static_cast<std::size_t>(t.UserInputCount + t.UserOutputCount + 24), ' ');
    // The std::min keeps substr from throwing when the input is shorter than the state code.
    line += row.input.substr(0, s) + " " + row.input.substr(std::min(s, row.input.size()));
    line += " | ";
    line += row.output.substr(0, x) + " " + row.output.substr(std::min(x, row.output.size()));
    return host::cutShort(line);
}

std::string VisibleChars(std::string_view chars) {
    std::string shown(chars);
    std::replace(shown.begin(), shown.end(), '\0', ' ');
    return shown;
}

} // namespace pipeline
