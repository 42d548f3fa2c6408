// The result statistics block that every result-writing converter reports, and the echo of a
// result line to the console and the result file.
#pragma once

#include "convert/MinimizedResult.h"

#include <string>
#include <string_view>
#include <vector>

namespace convert {

/// The size figures of a minimised cover.
struct ResultFigures {
    int MaximumFanin = 0;
    int TotalLiteralCount = 0;
    int MaximumTermSize = 0;
    int MaximumOutputSize = 0;
    std::vector<int> OutputSizes; ///< numbered from 1; entry 0 unused
};

ResultFigures ComputeResultFigures(const MinimizedResult& model);

/// The block's lines between its heading and its closing empty line, heading included.
std::vector<std::string> ResultStatisticsLines(const MinimizedResult& model, bool listFlag,
                                               bool stateNameFlag);

/// Writes the block to the console and, when a result file (open for writing) is given, with
/// `prefix` in front of each line into it, between two empty lines. A null file is the schematic
/// converter's console-only form.
void WriteResultStatistics(const MinimizedResult& model, host::TextFile* resultFile,
                           std::string_view prefix, bool listFlag, bool stateNameFlag);

/// A line on the console, then in the result file.
void WriteConsoleAndFile(host::TextFile& resultFile, std::string_view line);

} // namespace convert
