/*
 * Loads the minimised result (passing handover::kMaxTerms) and, only when that succeeds, appends
 * it as a table to the output file through WriteConsoleAndFile. The table is the result
 * statistics, a ruler, the input and output names standing vertically in their columns, a second
 * ruler, then one row per term with its inputs and outputs split by " | ". The result file is
 * committed only when it closes without error.
 */
#include "convert/Convert1.h"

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

struct Convert1Module {
    MinimizedResult model;
};

// Reset at the start of every Main, so nothing from an earlier run of the tool is kept.
Convert1Module module;
host::TextFile resultFile;

/// The name rows: each name stands in its column, its last character on the last row.
std::vector<std::string> nameHeader(const MinimizedResult& model) {
    // The header is as tall as the longest input or output name; with no names it has no rows.
    std::size_t height = 0;
    for (int j = 1; j <= model.InputCount; ++j) {
        height = std::max(height, model.InputNames[j].size());
    }
    for (int k = 1; k <= model.OutputCount; ++k) {
        height = std::max(height, model.OutputNames[k].size());
    }
    auto column = [&](const std::string& name, std::size_t row) {
        // Character row - height + length of the name, counted from 1.
        const std::size_t shift = height - name.size();
        // With height 4 and the name "AB", shift is 2: rows 1 and 2 give blanks, rows 3 and 4 give
        // 'A' and 'B'.
        return row > shift ? name[row - shift - 1] : ' ';
    };
    std::vector<std::string> rows;
    for (std::size_t r = 1; r <= height; ++r) {
        std::string row;
        for (int j = 1; j <= model.InputCount; ++j) {
            row += column(model.InputNames[j], r);
        }
        row += "   ";
        for (int k = 1; k <= model.OutputCount; ++k) {
            row += column(model.OutputNames[k], r);
        }
        rows.push_back(row);
    }
    return rows;
}

void WriteMinimizedTable(MinimizedResult& model) {
    host::consoleLine();
    // When the file cannot be opened for appending, only the message is shown and nothing is
    // committed.
    if (!host::OpenForAppend(resultFile, OutputFileName(model))) {
        host::consoleLine("ERROR OPENING OUTPUT FILE");
        return;
    }
    WriteResultStatistics(model, &resultFile, "", false, false);
    // The ruler is InputCount + OutputCount + 3 characters wide, the width of a header row with
    // its three-blank gap.
    const std::string ruler =
        host::cutShort(std::string(model.InputCount + model.OutputCount + 3, '='));
    WriteConsoleAndFile(resultFile, ruler);
    for (const std::string& row : nameHeader(model)) {
        WriteConsoleAndFile(resultFile, row);
    }
    WriteConsoleAndFile(resultFile, ruler);
    for (int i = 1; i <= model.TermCount; ++i) {
        WriteConsoleAndFile(resultFile,
                            host::cutShort(model.TermInputs[i] + " | " + model.TermOutputs[i]));
    }
    if (CloseResultFile(resultFile)) {
        CommitResultFile(model);
    }
}

} // namespace

void TConvert1::Main() {
    module = Convert1Module{};
    if (LoadMinimizedResult(module.model, handover::kMaxTerms)) {
        WriteMinimizedTable(module.model);
    }
}

void Convert1Initialization() {
    host::RegisterTool<TConvert1>("CONVERT1");
}

} // namespace convert
