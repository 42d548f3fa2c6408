#include "postproc/EquationText.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace postproc {
namespace {

constexpr std::string_view kLetterTableHeader = "INPUT SIGNAL  |  OUTPUT SIGNAL  REPRESENTATION";
constexpr std::string_view kEntryMark = " : ";
constexpr std::string_view kMiddleDot = "\xC2\xB7";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeader =
    "This is the list of output equations minimized by tavrolo.exe "
    "in PoS or SoP format from the output format logic equations:";
constexpr std::string_view kFooter = "This file was created by Paxtrel.exe";

struct Line {
    std::string_view text; ///< without its line end
    bool hasLineEnd = false;
};

/// LF ends a line, with a CR before it taken as part of the line end.
std::vector<Line> splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) {
            lines.push_back({bytes, false});
            break;
        }
        std::string_view text = bytes.substr(0, lf);
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        lines.push_back({text, true});
        bytes.remove_prefix(lf + 1);
    }
    return lines;
}

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool isEmptyLine(const Line& line) {
    return line.hasLineEnd && line.text.empty();
}

/// The output letter of an equation line: the letter, a blank (an apostrophe and a blank in
/// off-cover mode) and '='. Continuation lines start with a blank and have none.
std::optional<char> equationLetter(std::string_view line) {
    for (const std::string_view tail : {" =", "' ="}) {
        if (line.size() > tail.size() && line.substr(1, tail.size()) == tail) {
            return line[0];
        }
    }
    return std::nullopt;
}

/// The names of the table's outputs that none of the lines gives an equation; the converter
/// writes one for every output, so a file without some was cut.
std::vector<std::string> outputsWithoutEquation(const std::vector<Line>& equationLines,
                                                const LetterTable& table) {
    std::set<char> given;
    for (const Line& line : equationLines) {
        if (const std::optional<char> letter = equationLetter(line.text)) {
            given.insert(*letter);
        }
    }
    std::vector<std::string> missing;
    for (const auto& [letter, name] : table.dict_output) {
        if (!given.contains(letter)) {
            missing.push_back(name);
        }
    }
    return missing;
}

} // namespace

void readLetterRow(std::string_view row, LetterTable& table) {
    std::map<char, std::string>* side = &table.dict_input;
    std::size_t pos = 0;
    while (true) {
        while (pos < row.size() && isWhite(row[pos])) {
            ++pos;
        }
        if (pos >= row.size()) {
            break;
        }
        if (row[pos] == '|' && (pos + 1 == row.size() || isWhite(row[pos + 1]))) {
            side = &table.dict_output;
            ++pos;
            continue;
        }
        if (row.substr(pos + 1, kEntryMark.size()) != kEntryMark) {
            // Not an entry: pass over the word.
            while (pos < row.size() && !isWhite(row[pos])) {
                ++pos;
            }
            continue;
        }
        const char letter = row[pos];
        const std::size_t nameStart = pos + 1 + kEntryMark.size();
        std::size_t nameEnd = nameStart;
        while (nameEnd < row.size() && !isWhite(row[nameEnd])) {
            ++nameEnd;
        }
        // Names hold no blanks, so " : " right behind a name means the name's last character is
        // the letter of the next entry.
        if (nameEnd - nameStart >= 2 && row.substr(nameEnd, kEntryMark.size()) == kEntryMark) {
            --nameEnd;
        }
        (*side)[letter] = std::string(row.substr(nameStart, nameEnd - nameStart));
        pos = nameEnd;
    }
}

std::string rewriteEquationLine(std::string_view line, bool hasLineEnd, const LetterTable& table) {
    std::string ltc;
    bool outputPart = true;
    bool pwl = false;
    for (const char c : line) {
        if (c == '=') {
            ltc += c;
            outputPart = false;
            continue;
        }
        if (outputPart) {
            if (const auto out = table.dict_output.find(c); out != table.dict_output.end()) {
                ltc += out->second;
            } else if (c == '\'') {
                // The apostrophe of an off-cover equation says the equation gives the complement.
                ltc += c;
            } else {
                outputPart = false;
            }
            continue;
        }
        if (const auto in = table.dict_input.find(c); in != table.dict_input.end()) {
            if (pwl) {
                ltc += kMiddleDot;
            }
            ltc += in->second;
            pwl = true;
        } else {
            ltc += c;
            pwl = c == '\'';
        }
    }
    if (hasLineEnd && !outputPart) {
        ltc += kLineEnd;
    }
    return ltc;
}

Conversion convertEquations(std::string_view equations) {
    const std::vector<Line> lines = splitLines(equations);
    std::size_t i = 0;
    while (i < lines.size() && !(lines[i].hasLineEnd && lines[i].text == kLetterTableHeader)) {
        ++i;
    }
    if (i == lines.size()) {
        return {Layout::NoLetterTable, {}, {}};
    }
    i += 2; // the header and the empty line below it
    LetterTable table;
    for (; i < lines.size() && !isEmptyLine(lines[i]); ++i) {
        readLetterRow(lines[i].text, table);
    }
    if (table.dict_input.empty() && table.dict_output.empty()) {
        return {Layout::NoLetterTable, {}, {}};
    }
    if (i >= lines.size()) {
        return {Layout::NoEquations, {}, {}};
    }
    i += 3; // the empty line ending the table, "MINIMIZED EQUATIONS" and the empty line below it

    Conversion result;
    std::string& out = result.text;
    out.append(kHeader).append(kLineEnd).append(kLineEnd);
    bool anyEquation = false;
    const std::size_t equationsStart = std::min(i, lines.size());
    for (; i < lines.size(); ++i) {
        anyEquation =
            anyEquation || lines[i].text.find_first_not_of(" \t") != std::string_view::npos;
        out += rewriteEquationLine(lines[i].text, lines[i].hasLineEnd, table);
    }
    if (!anyEquation) {
        return {Layout::NoEquations, {}, {}};
    }
    std::vector<std::string> missing = outputsWithoutEquation(
        {lines.begin() + static_cast<std::ptrdiff_t>(equationsStart), lines.end()}, table);
    if (!missing.empty()) {
        return {Layout::CutShort, {}, std::move(missing)};
    }
    out.append(kLineEnd).append(kLineEnd).append(kFooter).append(kLineEnd);
    return result;
}

} // namespace postproc
