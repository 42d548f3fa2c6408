#include "convert/Convert2.h"

#include "convert/MinimizedResult.h"
#include "convert/ResultStatistics.h"
#include "host/Dos.h"
#include "host/FileRoutines.h"
#include "host/ShortText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace convert {
namespace {

constexpr int kLineWidth = 79;
constexpr const char* kIndent = "    ";

struct Convert2Module {
    MinimizedResult model;
};

Convert2Module module;
host::TextFile resultFile;

char inputLetter(int i) {
    return static_cast<char>('A' + i - 1);
}

char outputLetter(const MinimizedResult& model, int k) {
    return static_cast<char>('Z' - model.OutputCount + k);
}

/// Letter, " : " and the name padded to ten characters; a longer name runs on unpadded.
std::string letterEntry(char letter, const std::string& name, bool pad) {
    std::string entry = std::string(1, letter) + " : " + name;
    return pad ? entry + BlanksToWidth(name, 10) : entry;
}

std::vector<std::string> signalLetterTable(const MinimizedResult& model) {
    std::vector<std::string> lines{"INPUT SIGNAL  |  OUTPUT SIGNAL  REPRESENTATION", ""};
    const int rows = (std::max(model.InputCount, model.OutputCount) + 1) / 2;
    const std::string empty(14, ' ');
    for (int j = 1; j <= rows; ++j) {
        const int m = rows + j;
        std::string row;
        row +=
            j <= model.InputCount ? letterEntry(inputLetter(j), model.InputNames[j], true) : empty;
        row +=
            m <= model.InputCount ? letterEntry(inputLetter(m), model.InputNames[m], true) : empty;
        row += "    |       ";
        row += j <= model.OutputCount
                   ? letterEntry(outputLetter(model, j), model.OutputNames[j], true)
                   : empty;
        if (m <= model.OutputCount) {
            row += letterEntry(outputLetter(model, m), model.OutputNames[m], false);
        }
        // Four long names make a row longer than short text; it is written whole, or the
        // output side and its '|' would be lost.
        lines.push_back(row);
    }
    return lines;
}

std::string literals(const MinimizedResult& model, int term, const char* joint) {
    std::string text;
    for (int p = 1; p <= model.InputCount; ++p) {
        const char c = TermInputAt(model, term, p);
        if (c == '-') {
            continue;
        }
        if (!text.empty()) {
            text += joint;
        }
        text += inputLetter(p);
        if (c == '0') {
            text += '\'';
        }
    }
    return text;
}

/// The equation of output k as lines. A piece that would end beyond column 79 starts a
/// continuation line of four blanks, in product-of-sums form as in sum-of-products form, so no
/// line ever grows towards the 255 characters a reader keeps.
std::vector<std::string> equation(const MinimizedResult& model, int k) {
    std::string line(1, outputLetter(model, k));
    if (model.OffMode) {
        line += '\'';
    }
    line += " = ";

    std::vector<int> terms;
    for (int i = 1; i <= model.TermCount; ++i) {
        if (TermOutputAt(model, i, k) != '.') {
            terms.push_back(i);
        }
    }
    if (terms.empty()) {
        return {line + "0"};
    }
    if (terms.size() == 1 && literals(model, terms[0], "").empty()) {
        return {line + "1"};
    }

    std::vector<std::string> lines;
    int count = 4;
    for (std::size_t n = 0; n < terms.size(); ++n) {
        std::string piece;
        if (model.PosMode) {
            piece = (n == 0 ? "(" : ".(") + literals(model, terms[n], "+") + ")";
        } else {
            piece = (n == 0 ? "" : " + ") + literals(model, terms[n], "");
        }
        const int length = static_cast<int>(piece.size());
        if (count + length <= kLineWidth) {
            count += length;
        } else {
            count = length + 4;
            lines.push_back(host::cutShort(line));
            line = kIndent;
        }
        line += piece;
    }
    lines.push_back(host::cutShort(line));
    return lines;
}

void WriteEquations(MinimizedResult& model) {
    host::consoleLine();
    // The null device stands for "nul", the name that discards the file on the system the
    // result names come from.
    const bool nullDevice = model.ResultFileName == "nul";
    if (nullDevice) {
        if (!host::OpenForWriting(resultFile, "/dev/null")) {
            host::consoleLine("ERROR OPENING NULL DEVICE");
            return;
        }
    } else if (!host::OpenForAppend(resultFile, OutputFileName(model))) {
        host::consoleLine("ERROR OPENING OUTPUT FILE");
        return;
    }
    WriteResultStatistics(model, &resultFile, "", false, false);
    for (const std::string& line : signalLetterTable(model)) {
        WriteConsoleAndFile(resultFile, line);
    }
    WriteConsoleAndFile(resultFile, "");
    WriteConsoleAndFile(resultFile, "MINIMIZED EQUATIONS");
    WriteConsoleAndFile(resultFile, "");
    for (int k = 1; k <= model.OutputCount; ++k) {
        for (const std::string& line : equation(model, k)) {
            WriteConsoleAndFile(resultFile, line);
        }
    }
    if (CloseResultFile(resultFile) && !nullDevice) {
        CommitResultFile(model);
    }
}

} // namespace

void TConvert2::Main() {
    module = Convert2Module{};
    if (LoadMinimizedResult(module.model, handover::kMaxTerms)) {
        WriteEquations(module.model);
    }
}

void Convert2Initialization() {
    host::RegisterTool<TConvert2>("CONVERT2");
}

} // namespace convert
