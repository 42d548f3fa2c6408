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
/// converter's console-only form. File lines are written as by `WriteResultLine`.
void WriteResultStatistics(const MinimizedResult& model, host::TextFile* resultFile,
                           std::string_view prefix, bool listFlag, bool stateNameFlag);

/// A line into the result file, in the reporting form: a failure stays in the file's I/O result
/// for `CloseResultFile`, and once a write has failed no further line is attempted, so the file
/// is not patched with lines that happen to fit behind a gap.
void WriteResultLine(host::TextFile& resultFile, std::string_view line);

/// A line on the console, then in the result file (`WriteResultLine`).
void WriteConsoleAndFile(host::TextFile& resultFile, std::string_view line);

/// Closes the result file. When a write or the close failed, prints "ERROR WRITING OUTPUT FILE,
/// PROBABLY DISK FULL" and returns false; nothing that reads as success may follow then.
bool CloseResultFile(host::TextFile& resultFile);

/// The file the converter writes: the run's work file, or the result file itself.
const std::string& OutputFileName(const MinimizedResult& model);

/// Puts the completed work file in the result file's place. When that fails, prints "ERROR:
/// UNABLE TO WRITE FILE " and the result file's name and returns false; the work file stays for
/// the driver to remove.
bool CommitResultFile(const MinimizedResult& model);

} // namespace convert
