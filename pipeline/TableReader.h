// The table-file reader: checks the table line by line, writes the listing as it goes and fills
// the expander's table for the cover writers.
#pragma once

#include "host/FileRoutines.h"
#include "host/TextFile.h"
#include "pipeline/ExpanderModel.h"

namespace pipeline {

/// Everything one expander run reads and fills.
struct ExpanderRun {
    ExpanderOptions options;
    ExpanderTable table;
    bool FatalError = false;
    host::Tokenizer tokens;
};

/// Reads options.TableFileName into run.table and writes the listing into
/// options.ResultFileName; a fault sets run.FatalError after its message. Both files are closed
/// on every way out except an exception of a failed read or write.
void ReadTableFile(ExpanderRun& run, host::TextFile& tableFile, host::TextFile& resultFile);

} // namespace pipeline
