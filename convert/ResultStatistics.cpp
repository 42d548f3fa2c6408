/*
 * Computes the size figures of a minimised cover and turns them into the statistics block that the
 * converters print to the console and may echo into a result file. The file also holds the helpers
 * that write, close and commit that result file. ComputeResultFigures reads every term once,
 * through the safe readers TermInputAt and TermOutputAt. ResultStatisticsLines formats the
 * figures, and WriteResultStatistics sends each line to both places. File lines go through
 * WriteResultLine, which skips lines once the file's I/O result is nonzero so CloseResultFile can
 * report the failure. CommitResultFile then moves a work file into the result file's place when
 * the log named one.
 */
#include "convert/ResultStatistics.h"

#include "host/Dos.h"

#include <algorithm>

namespace convert {
namespace {

// Four headings come from the two mode flags; for example PosMode and OffMode both set give
// "FACTORS WITHIN OFF-COVER IN PRODUCT OF SUMS MODE".
std::string modeText(const MinimizedResult& model) {
    if (model.PosMode) {
        return model.OffMode ? "FACTORS WITHIN OFF-COVER IN PRODUCT OF SUMS MODE"
                             : "FACTORS IN PRODUCT OF SUMS MODE";
    }
    return model.OffMode ? "PRODUCT TERMS WITHIN OFF-COVER" : "PRODUCT TERMS";
}

// Pads on the left only; a number wider than `width` is returned whole, so 123456 at width 5 stays
// six characters.
std::string rightAligned(int number, std::size_t width) {
    std::string text = std::to_string(number);
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

} // namespace

ResultFigures ComputeResultFigures(const MinimizedResult& model) {
    ResultFigures figures;
    // Sized OutputCount + 1 so that outputs can be indexed from 1, as in the model.
    figures.OutputSizes.assign(model.OutputCount + 1, 0);
    std::vector<int> fanins(model.InputCount + 1, 0);
    for (int i = 1; i <= model.TermCount; ++i) {
        int size = 0;
        for (int p = 1; p <= model.InputCount; ++p) {
            // Any input character but '-' counts as a literal, either polarity, and also adds one
            // to that column's fan-in.
            if (TermInputAt(model, i, p) != '-') {
                ++size;
                ++fanins[p];
            }
        }
        // The total gets each term's literals here and, further down, each output's term count, so
        // a 3-literal term feeding two outputs adds 3 + 2.
        figures.TotalLiteralCount += size;
        figures.MaximumTermSize = std::max(figures.MaximumTermSize, size);
        for (int k = 1; k <= model.OutputCount; ++k) {
            if (TermOutputAt(model, i, k) != '.') {
                ++figures.OutputSizes[k];
            }
        }
    }
    // Maximum fanin is the largest number of terms that read any one input column.
    for (int p = 1; p <= model.InputCount; ++p) {
        figures.MaximumFanin = std::max(figures.MaximumFanin, fanins[p]);
    }
    for (int k = 1; k <= model.OutputCount; ++k) {
        figures.TotalLiteralCount += figures.OutputSizes[k];
        figures.MaximumOutputSize = std::max(figures.MaximumOutputSize, figures.OutputSizes[k]);
    }
    return figures;
}

std::vector<std::string> ResultStatisticsLines(const MinimizedResult& model, bool listFlag,
                                               bool stateNameFlag) {
    const ResultFigures figures = ComputeResultFigures(model);
    std::vector<std::string> lines{
        "MINIMIZATION RESULT STATISTICS",
        std::string(30, '='),
        "FOUND " + std::to_string(model.TermCount) + " ESSENTIAL " + modeText(model),
        "MAXIMUM FANIN:                " + std::to_string(figures.MaximumFanin),
        "TOTAL LITERAL COUNT:          " + std::to_string(figures.TotalLiteralCount),
        (model.PosMode ? "MAXIMUM FACTOR SIZE:          " : "MAXIMUM PRODUCT TERM SIZE:    ") +
            std::to_string(figures.MaximumTermSize),
        "MAXIMUM OUTPUT FUNCTION SIZE: " + std::to_string(figures.MaximumOutputSize),
    };
    if (listFlag) {
        lines.emplace_back("INDIVIDUAL OUTPUT FUNCTION SIZE:");
        for (int k = 1; k <= model.OutputCount; ++k) {
            // Where the outputs are D excitations, the state variable's name says more.
            const std::string& name = stateNameFlag && k <= model.FlipFlopCount
                                          ? model.InputNames[k]
                                          : model.OutputNames[k];
            // Not cut: a long name would lose the size the line is there to give.
            lines.push_back(rightAligned(k, 5) + ":         " + name + BlanksToWidth(name, 15) +
                            std::to_string(figures.OutputSizes[k]));
        }
    }
    return lines;
}

void WriteResultStatistics(const MinimizedResult& model, host::TextFile* resultFile,
                           std::string_view prefix, bool listFlag, bool stateNameFlag) {
    // The leading empty line goes only to the file; the console block starts directly with its
    // heading.
    if (resultFile != nullptr) {
        WriteResultLine(*resultFile, "");
    }
    for (const std::string& line : ResultStatisticsLines(model, listFlag, stateNameFlag)) {
        host::consoleLine(line);
        if (resultFile != nullptr) {
            WriteResultLine(*resultFile, std::string(prefix) + line);
        }
    }
    host::consoleLine();
    if (resultFile != nullptr) {
        WriteResultLine(*resultFile, "");
    }
}

void WriteResultLine(host::TextFile& resultFile, std::string_view line) {
    if (resultFile.peekIoResult() == 0) {
        resultFile.tryWriteLine(line);
    }
}

void WriteConsoleAndFile(host::TextFile& resultFile, std::string_view line) {
    host::consoleLine(line);
    WriteResultLine(resultFile, line);
}

bool CloseResultFile(host::TextFile& resultFile) {
    host::CloseLoggedFile(resultFile);
    if (resultFile.ioResult() != 0) {
        host::consoleLine("ERROR WRITING OUTPUT FILE, PROBABLY DISK FULL");
        return false;
    }
    return true;
}

const std::string& OutputFileName(const MinimizedResult& model) {
    return model.WorkFileName.empty() ? model.ResultFileName : model.WorkFileName;
}

bool CommitResultFile(const MinimizedResult& model) {
    // With no work file the result was written in place, so there is nothing to move and the
    // commit succeeds.
    if (model.WorkFileName.empty() || host::ReplaceFile(model.WorkFileName, model.ResultFileName)) {
        return true;
    }
    host::consoleLine("ERROR: UNABLE TO WRITE FILE " + model.ResultFileName);
    return false;
}

} // namespace convert
