/*
 * Reads a table text into an OracleTable, turns it into the value each output must take on each
 * input combination, and compares a caller's evaluation with those values. parseOracleTable walks
 * the lines through head, header, STATES and row phases with LineScanner. For a state table it
 * replaces each row's states by codes and each next code by excitations, then prefixes Q inputs
 * and excitation outputs. oracleDemands expands rows over all combinations with covers.
 * oracleMismatches checks the caller's function against the demands and, for SR, against S = R = 1
 * on covered combinations.
 */
#include "tests/support/TableOracle.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace testsupport {

namespace {

bool isSeparator(char c) {
    // '|' is a separator, so "S0 01 | S1 1" yields the same words as "S0 01 S1 1".
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '|';
}

bool isComment(char c) {
    // Either character ends a line's data; word, vectorChar and atEnd ignore everything after it.
    return c == '"' || c == '#';
}

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

/// Walks one line as the table format reads it: words between separators, vector characters one
/// at a time, a comment ending the line's data.
class LineScanner {
public:
    // Holds a reference, so the line must outlive the scanner.
    explicit LineScanner(const std::string& line) : line_(line) {}

    /// The next word; empty at the end of the line or at a comment.
    std::string word() {
        skipSeparators();
        if (pos_ >= line_.size() || isComment(line_[pos_])) {
            pos_ = line_.size();
            return {};
        }
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !isSeparator(line_[pos_])) {
            ++pos_;
        }
        return line_.substr(start, pos_ - start);
    }

    /// The next vector character; 0 when the line's data has ended.
    char vectorChar() {
        skipSeparators();
        if (pos_ >= line_.size() || isComment(line_[pos_])) {
            pos_ = line_.size();
            return 0;
        }
        // Characters are taken singly, so "01" and "0 1" give the same vector.
        return line_[pos_++];
    }

    std::string vector(int count) {
        std::string result;
        for (int i = 0; i < count; ++i) {
            const char c = vectorChar();
            if (c == 0) {
                // Fewer characters than columns throws rather than padding.
                throw OracleError("short vector in line: " + line_);
            }
            result += c;
        }
        return result;
    }

    // Used to reject characters left after a row's vectors.
    bool atEnd() {
        skipSeparators();
        return pos_ >= line_.size() || isComment(line_[pos_]);
    }

private:
    void skipSeparators() {
        while (pos_ < line_.size() && isSeparator(line_[pos_])) {
            ++pos_;
        }
    }

    const std::string& line_;
    std::size_t pos_ = 0;
};

/// The excitation characters of one state variable going from `q` to `next`.
std::string excitation(const std::string& type, char q, char next) {
    // D and T give one character per variable, JK and SR a pair; a next '-' or '.' carries over to
    // each character.
    if (next == '-') {
        return type == "D" || type == "T" ? "-" : "--";
    }
    if (next == '.') {
        return type == "D" || type == "T" ? "." : "..";
    }
    const bool one = next == '1';
    if (type == "D") {
        return std::string(1, next);
    }
    const bool known = q == '0' || q == '1';
    if (type == "T") {
        if (!known) {
            throw OracleError("toggle from an unspecified state");
        }
        // 1 exactly when the value changes: q '1' and next '0' give "1"; a present '-' has no
        // single toggle, so it throws.
        return (q == '1') != one ? "1" : "0";
    }
    if (type == "JK") {
        if (q == '0') {
            return one ? "1-" : "0-";
        }
        if (q == '1') {
            return one ? "-0" : "-1";
        }
        // A present '-' covers both values, so the pair must force the next value: 1 0 sets, 0 1
        // resets.
        return one ? "10" : "01";
    }
    if (type == "SR") {
        // Staying at 0 needs only S = 0 with R free, staying at 1 only R = 0; an unknown present
        // value again forces set or reset.
        if (q == '0') {
            return one ? "10" : "0-";
        }
        if (q == '1') {
            return one ? "-0" : "01";
        }
        return one ? "10" : "01";
    }
    throw OracleError("unknown flip-flop type " + type);
}

bool covers(const std::string& in, std::uint64_t m) {
    for (std::size_t j = 0; j < in.size(); ++j) {
        // A '-' matches any combination; any other character matches only when its being '1'
        // agrees with inputBit(m, j).
        if (in[j] != '-' && (in[j] == '1') != inputBit(m, static_cast<int>(j))) {
            return false;
        }
    }
    return true;
}

} // namespace

int OracleTable::inputColumn(const std::string& name) const {
    // Names are stored in upper case, so lookup ignores case; -1 when absent.
    const auto it = std::find(inputs.begin(), inputs.end(), upper(name));
    return it == inputs.end() ? -1 : static_cast<int>(it - inputs.begin());
}

int OracleTable::outputColumn(const std::string& name) const {
    const auto it = std::find(outputs.begin(), outputs.end(), upper(name));
    return it == outputs.end() ? -1 : static_cast<int>(it - outputs.begin());
}

OracleTable parseOracleTable(const std::string& text, const std::string& flipFlop,
                             const std::string& nodeExtension) {
    OracleTable table;
    std::vector<std::string> userInputs, userOutputs;
    std::map<std::string, std::string> codes;
    enum class Phase { Head, Header, States, Rows } phase = Phase::Head;
    std::string body = text;
    // A leading UTF-8 byte order mark is dropped.
    if (body.rfind("\xEF\xBB\xBF", 0) == 0) {
        body.erase(0, 3);
    }
    bool ended = false;
    for (const std::string& line : splitLines(body)) {
        LineScanner scan(line);
        const std::string first = upper(scan.word());
        // Blank and comment-only lines are skipped in every phase.
        if (first.empty()) {
            continue;
        }
        if (phase == Phase::Head) {
            if (first == "TABLE") {
                table.title = upper(scan.word());
                phase = Phase::Header;
            }
            continue;
        }
        if (phase == Phase::Header && (first == "INPUT" || first == "OUTPUT")) {
            // INPUT and OUTPUT lines may repeat; each appends its names in order.
            for (std::string name = scan.word(); !name.empty(); name = scan.word()) {
                (first == "INPUT" ? userInputs : userOutputs).push_back(upper(name));
            }
            continue;
        }
        if (phase == Phase::Header && first == "STATES") {
            // Only STATES makes this a state table; without it flipFlop stays empty and rows are
            // read as plain input and output vectors.
            table.flipFlop = upper(flipFlop);
            phase = Phase::States;
            continue;
        }
        if (phase == Phase::States) {
            if (first == "END") {
                phase = Phase::Rows;
                continue;
            }
            std::string code;
            // State names are upper-cased, so they match in any case; stateVars takes the last
            // code's length, and rows index next codes by the present code's length, so all codes
            // should share it.
            for (char c = scan.vectorChar(); c != 0; c = scan.vectorChar()) {
                code += c;
            }
            codes[first] = code;
            table.stateVars = static_cast<int>(code.size());
            continue;
        }
        // Any other line, even in the Header phase, starts the rows.
        phase = Phase::Rows;
        if (first == "END") {
            ended = true;
            break;
        }
        if (table.flipFlop.empty()) {
            // The first word was consumed as a name, so a fresh scanner reads the row from its
            // start.
            LineScanner row(line);
            const std::string in = row.vector(static_cast<int>(userInputs.size()));
            const std::string out = row.vector(static_cast<int>(userOutputs.size()));
            if (!row.atEnd()) {
                throw OracleError("extra characters in row: " + line);
            }
            table.rows.emplace_back(in, out);
            continue;
        }
        const std::string in = scan.vector(static_cast<int>(userInputs.size()));
        const std::string nextSymbol = upper(scan.word());
        const std::string out = scan.vector(static_cast<int>(userOutputs.size()));
        if (!codes.count(first) || !codes.count(nextSymbol)) {
            throw OracleError("unknown state in row: " + line);
        }
        // A present state's '.' covers both values like '-'; a next state's '.' says nothing
        // about the variable (no excitation), its '-' leaves the value free.
        std::string present = codes.at(first);
        // Replaced only in the present code; next codes keep '.' for excitation.
        std::replace(present.begin(), present.end(), '.', '-');
        const std::string& next = codes.at(nextSymbol);
        std::string exc;
        for (std::size_t i = 0; i < present.size(); ++i) {
            exc += excitation(table.flipFlop, present[i], next[i]);
        }
        // Input side is the present code then the inputs, output side the excitations then the
        // outputs, matching the columns built below.
        table.rows.emplace_back(present + in, exc + out);
    }
    if (!ended) {
        throw OracleError("table without END");
    }
    const bool pairs = table.flipFlop == "JK" || table.flipFlop == "SR";
    // Q columns run from stateVars - 1 down to 0, so a code's first character is the highest
    // variable: with JK, no extension and two variables, inputs start Q1, Q0 and outputs _J1, _K1,
    // _J0, _K0.
    for (int i = table.stateVars - 1; i >= 0; --i) {
        const std::string number = nodeExtension + std::to_string(i);
        table.inputs.push_back("Q" + number);
        if (pairs) {
            table.outputs.push_back("_" + table.flipFlop.substr(0, 1) + number);
            table.outputs.push_back("_" + table.flipFlop.substr(1, 1) + number);
        } else {
            table.outputs.push_back("_" + table.flipFlop + number);
        }
    }
    table.inputs.insert(table.inputs.end(), userInputs.begin(), userInputs.end());
    table.outputs.insert(table.outputs.end(), userOutputs.begin(), userOutputs.end());
    return table;
}

OracleTable readOracleTable(const std::string& path, const std::string& flipFlop,
                            const std::string& nodeExtension) {
    return parseOracleTable(readFile(path), flipFlop, nodeExtension);
}

std::vector<std::vector<int>> oracleDemands(const OracleTable& table) {
    // Every combination is enumerated, so the input count is capped.
    if (table.inputs.size() > 24) {
        throw OracleError("too many inputs to enumerate");
    }
    const std::size_t combinations = std::size_t{1} << table.inputs.size();
    const std::size_t outputs = table.outputs.size();
    // -1 means no demand; stated marks outputs that some covering row gave a character other than
    // '.', so a '-' keeps its don't-care when a cover answer fills the rest.
    std::vector<std::vector<int>> result(combinations, std::vector<int>(outputs, -1));
    std::vector<std::vector<bool>> stated(combinations, std::vector<bool>(outputs, false));
    for (const auto& [in, out] : table.rows) {
        for (std::size_t m = 0; m < combinations; ++m) {
            if (!covers(in, m)) {
                continue;
            }
            for (std::size_t k = 0; k < out.size() && k < outputs; ++k) {
                if (out[k] == '0' || out[k] == '1') {
                    // Where several rows cover m, the later row's 0 or 1 stands.
                    result[m][k] = out[k] - '0';
                }
                stated[m][k] = stated[m][k] || out[k] != '.';
            }
        }
    }
    // Without a cover answer of '0' or '1', unstated outputs stay free.
    if (table.coverAnswer != '0' && table.coverAnswer != '1') {
        return result;
    }
    const int answer = table.coverAnswer - '0';
    const std::size_t pairs =
        table.flipFlop == "SR" ? static_cast<std::size_t>(table.stateVars) : 0;
    for (std::size_t m = 0; m < combinations; ++m) {
        for (std::size_t k = 0; k < outputs; ++k) {
            if (stated[m][k]) {
                continue;
            }
            // For SR the first 2 * stateVars outputs are S, R pairs in parser order, and input
            // column k / 2 is the same variable's Q. Answer 1 would demand S = R = 1, so instead R
            // gets 0 and S gets 1 only from a present 0, staying free from a present 1.
            const bool setOrReset = k < 2 * pairs;
            if (!setOrReset || answer == 0) {
                result[m][k] = answer;
            } else if (k % 2 == 1) {
                result[m][k] = 0; // R, whatever the present value
            } else if (!inputBit(m, static_cast<int>(k / 2))) {
                result[m][k] = 1; // S, from the present value 0
            }
        }
    }
    return result;
}

std::string oracleMismatches(const OracleTable& table,
                             const std::function<std::vector<int>(std::uint64_t m)>& evaluate) {
    const std::vector<std::vector<int>> wanted = oracleDemands(table);
    std::ostringstream report;
    int wrong = 0;
    std::vector<std::vector<int>> values(wanted.size());
    for (std::size_t m = 0; m < wanted.size(); ++m) {
        values[m] = evaluate(m);
        const std::vector<int>& got = values[m];
        for (std::size_t k = 0; k < table.outputs.size(); ++k) {
            if (wanted[m][k] < 0) {
                continue;
            }
            // An output absent from the evaluation counts as -1 and so mismatches any demand; only
            // five mismatches are described, then the total.
            const int value = k < got.size() ? got[k] : -1;
            if (value != wanted[m][k] && ++wrong <= 5) {
                report << table.outputs[k] << " is " << value << " on combination " << m
                       << ", the table wants " << wanted[m][k] << "\n";
            }
        }
    }
    if (wrong > 5) {
        report << "... " << wrong << " mismatches in all\n";
    }
    // An SR flip-flop must never see S = R = 1 on a combination that a row of the table covers,
    // even where the row says nothing about its next value: its next state would be undefined.
    if (table.flipFlop == "SR") {
        const std::size_t combinations = values.size();
        // values keeps each evaluation so this check calls evaluate no more.
        for (int v = 0; v < table.stateVars; ++v) {
            const std::size_t s = 2 * static_cast<std::size_t>(v);
            // The count restarts per variable, so up to five cases are reported for each; a
            // combination counts as covered if any row's input side matches it, demand or not.
            int both = 0;
            for (std::size_t m = 0; m < combinations; ++m) {
                const bool covered =
                    std::any_of(table.rows.begin(), table.rows.end(),
                                [&](const auto& row) { return covers(row.first, m); });
                if (!covered) {
                    continue;
                }
                const std::vector<int>& got = values[m];
                if (s + 1 < got.size() && got[s] == 1 && got[s + 1] == 1 && ++both <= 5) {
                    report << table.outputs[s] << " and " << table.outputs[s + 1]
                           << " are both 1 on combination " << m << ", which a row covers\n";
                }
            }
        }
    }
    // An empty report means the evaluation met every demand.
    return report.str();
}

} // namespace testsupport
