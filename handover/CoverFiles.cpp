/*
 * Reads and writes the term tables that the pipeline tools pass to each other in temporary files.
 * readHeader scans lines for the .I, .O and .P keywords and hands each count word to a callback.
 * readCounts builds on it to fill a TermTable's column counts and the term count; readTableHeader
 * and readMooreHeader differ only in how the count word is taken and parsed. After a header,
 * readTerms appends term lines checked against the column counts. On the writing side, the layout
 * builders return line lists that writeTableFile writes out, and WriteCombinedTable reports its
 * failures on the console.
 */
#include "handover/CoverFiles.h"

#include "host/Dos.h"
#include "host/ShortText.h"

#include <algorithm>
#include <cstdint>

namespace handover {
namespace {

// Far above every table limit, far below overflow.
constexpr std::int64_t kCountCeiling = 1'000'000'000;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string termLine(const Term& term) {
    return term.input + " " + term.output;
}

std::string headerLine(std::string_view key, int value) {
    return std::string(key) + " " + std::to_string(value);
}

using CountParser = std::function<bool(std::string_view word, int& value)>;

// The callback records a fault and returns false, which makes readHeader return Stopped, so the
// first fault found is the one returned. For example, ".i 300" gives TooWide because it exceeds
// kMaxTermColumns, and no further lines are read.
HeaderFault readCounts(host::TextFile& file, host::Tokenizer& tokens, CountWord countWord,
                       const CountParser& parse, int maxTerms, TermTable& table, int& termCount) {
    HeaderFault fault = HeaderFault::None;
    bool seenI = false;
    bool seenO = false;
    const HeaderEnd end = readHeader(file, tokens, countWord, [&](char key, const std::string& w) {
        int value = 0;
        if (!parse(w, value)) {
            fault = HeaderFault::BadCount;
        } else if (key == 'I') {
            table.inputCount = value;
            seenI = true;
        } else if (key == 'O') {
            table.outputCount = value;
            seenO = true;
        } else {
            termCount = value;
        }
        if (fault == HeaderFault::None && key != 'P' && value > kMaxTermColumns) {
            fault = HeaderFault::TooWide;
        }
        // Only the .P count is compared with maxTerms; the .I and .O counts are only limited by
        // kMaxTermColumns.
        if (fault == HeaderFault::None && key == 'P' && value > maxTerms) {
            fault = HeaderFault::TooLong;
        }
        return fault == HeaderFault::None;
    });
    // Stopped only happens after a fault has been set, so this check only turns an end of file
    // before .P, or a .P without both .I and .O, into Missing.
    if (fault == HeaderFault::None && (end != HeaderEnd::AtP || !seenI || !seenO)) {
        fault = HeaderFault::Missing;
    }
    return fault;
}

} // namespace

std::string termLimitMessage() {
    return "CAN'T HANDLE MORE THAN " + std::to_string(kMaxTerms) + " INPUT TERMS";
}

bool parseDigits(std::string_view word, int& value) {
    std::int64_t result = 0;
    for (char c : word) {
        if (!isDigit(c)) {
            return false;
        }
        // The result is at most the ceiling before each multiply, so it never overflows int64, and
        // the cast to int keeps its value. For example, "12345678901" saturates at 1,000,000,000.
        // An empty word returns true with value 0.
        result = std::min(result * 10 + (c - '0'), kCountCeiling);
    }
    value = static_cast<int>(result);
    return true;
}

int ParseCount(std::string_view word, bool& error) {
    std::int64_t result = 0;
    for (char c : word) {
        // A bad character does not stop the loop, and it is still added in as c - '0'. For
        // example, "1a" gives 10 + 49 = 59; a character below '0' makes the step negative, which
        // the clamp raises to 0.
        if (!isDigit(c)) {
            host::consoleLine("NUMBER CHECK ERROR");
            error = true;
        }
        result = std::clamp<std::int64_t>(result * 10 + (c - '0'), 0, kCountCeiling);
    }
    return static_cast<int>(result);
}

HeaderEnd readHeader(host::TextFile& file, host::Tokenizer& tokens, CountWord countWord,
                     const CountHandler& onCount) {
    while (!file.eof()) {
        // Upper-casing lets ".i" match ".I", so key[1] is always 'I', 'O' or 'P'. Returning right
        // after the .P line leaves the file positioned at the first term line.
        const std::string line = host::UpperStr(file.readLine());
        const std::string key = tokens.FirstToken(line);
        if (key != ".I" && key != ".O" && key != ".P") {
            continue;
        }
        const std::string word =
            countWord == CountWord::Token ? tokens.NextToken(line) : tokens.NextWord(line);
        if (!onCount(key[1], word)) {
            return HeaderEnd::Stopped;
        }
        if (key == ".P") {
            return HeaderEnd::AtP;
        }
    }
    return HeaderEnd::AtEndOfFile;
}

HeaderFault readTableHeader(host::TextFile& file, host::Tokenizer& tokens, TermTable& table,
                            int& termCount) {
    return readCounts(file, tokens, CountWord::Token, parseDigits, kMaxTerms, table, termCount);
}

Term readTerm(host::TextFile& file, host::Tokenizer& tokens, bool upperCase) {
    std::string line = file.readLine();
    // Unlike the header lines, a term line is only upper-cased on request, so readTerms keeps its
    // case as written.
    if (upperCase) {
        line = host::UpperStr(line);
    }
    Term term;
    term.input = tokens.FirstToken(line);
    term.output = tokens.NextWord(line);
    return term;
}

bool readTerms(host::TextFile& file, host::Tokenizer& tokens, TermTable& table, int count) {
    for (int k = 0; k < count; ++k) {
        // The end of file is checked before each read; terms appended before a failure stay in the
        // table.
        if (file.eof()) {
            return false;
        }
        Term term = readTerm(file, tokens);
        // For example, with .i 3 and .o 1 the line "01- 1" is accepted, but "01 1" fails because
        // its input part is 2 long.
        if (static_cast<int>(term.input.size()) != table.inputCount ||
            static_cast<int>(term.output.size()) != table.outputCount) {
            return false;
        }
        table.terms.push_back(std::move(term));
    }
    return true;
}

HeaderFault readMooreHeader(host::TextFile& file, host::Tokenizer& tokens, bool& error,
                            TermTable& table, int& termCount, int maxTerms) {
    const HeaderFault fault = readCounts(
        file, tokens, CountWord::Word,
        [](std::string_view word, int& value) {
            bool bad = false;
            value = ParseCount(word, bad);
            return !bad;
        },
        maxTerms, table, termCount);
    if (fault != HeaderFault::None) {
        error = true;
    }
    return fault;
}

TermTable selectOutputs(const TermTable& table, int first, int count) {
    TermTable selected;
    selected.inputCount = table.inputCount;
    selected.outputCount = std::max(count, 0);
    selected.terms.reserve(table.terms.size());
    // A first of 0 or less is treated as 1. For example, output "1010" with first 2 and count 2
    // gives substr(1, 2) = "01". outputCount becomes count even when the parts are shorter.
    const std::size_t from = static_cast<std::size_t>(std::max(first - 1, 0));
    for (const Term& term : table.terms) {
        std::string output;
        if (from < term.output.size() && count > 0) {
            output = term.output.substr(from, static_cast<std::size_t>(count));
        }
        selected.terms.push_back({term.input, output});
    }
    return selected;
}

std::vector<std::string> expandedTableLines(const TermTable& table) {
    std::vector<std::string> lines;
    lines.reserve(table.terms.size() + 6);
    lines.push_back(headerLine(".i", table.inputCount));
    lines.push_back(headerLine(".o", table.outputCount));
    lines.push_back(".type fdr");
    lines.push_back(".phase " + std::string(static_cast<std::size_t>(table.outputCount), '1'));
    // The .p count is the number of terms actually held, not the count read from the header.
    lines.push_back(headerLine(".p", table.termCount()));
    for (const Term& term : table.terms) {
        lines.push_back(termLine(term));
    }
    lines.push_back(".e");
    return lines;
}

std::vector<std::string> combinedTableLines(const TermTable& table) {
    std::vector<std::string> lines;
    lines.reserve(table.terms.size() + 5);
    lines.push_back(headerLine(".i", table.inputCount));
    lines.push_back(headerLine(".o", table.outputCount));
    lines.push_back("#.phase " + std::string(static_cast<std::size_t>(table.outputCount), '1'));
    lines.push_back(headerLine(".p", table.termCount()));
    for (const Term& term : table.terms) {
        lines.push_back(termLine(term));
    }
    lines.push_back(".e");
    return lines;
}

WriteResult writeTableFile(host::TextFile& file, std::string_view name,
                           const std::vector<std::string>& lines) {
    if (!host::OpenForWriting(file, name)) {
        return WriteResult::OpenFailed;
    }
    // Writing stops at the first failed line, but the file is closed either way.
    bool ok = true;
    for (const std::string& line : lines) {
        if (!file.tryWriteLine(line)) {
            ok = false;
            break;
        }
    }
    host::CloseLoggedFile(file);
    // The I/O result is checked after the close, so an error that only shows up at close also
    // gives WriteFailed.
    if (file.ioResult() != 0) {
        ok = false;
    }
    return ok ? WriteResult::Written : WriteResult::WriteFailed;
}

bool WriteCombinedTable(host::TextFile& file, const TermTable& table) {
    switch (writeTableFile(file, kMinimizedTableFile, combinedTableLines(table))) {
    case WriteResult::OpenFailed:
        host::consoleLine("FATAL ERROR: UNABLE TO OPEN TEMPORARY FILE");
        return false;
    case WriteResult::WriteFailed:
        host::consoleLine("ERROR WRITING TABLE, PROBABLY DISK FULL");
        return false;
    case WriteResult::Written:
        break;
    }
    return true;
}

bool fileReadable(host::TextFile& file, std::string_view name) {
    if (!host::OpenForReading(file, name)) {
        return false;
    }
    // The I/O result of the close is read and thrown away, so only the open decides the answer.
    host::CloseLoggedFile(file);
    file.ioResult();
    return true;
}

} // namespace handover
