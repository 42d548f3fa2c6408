// Reading one row of a table file into a stored row and its echo line, and the conflict check of
// a new row against the rows before it.
#pragma once

#include "pipeline/ExpanderModel.h"
#include "pipeline/StateCodes.h"

#include <string>
#include <string_view>
#include <vector>

namespace pipeline {

/// A row as read: the lines to show (echo, then the message of a fault) and the row to store.
/// The row's input part still holds the '.' of a present-state code.
struct RowReading {
    std::vector<std::string> lines;
    handover::Term row;
    bool fault = false;
};

RowReading ReadFunctionRow(std::string_view line, int userInputs, int userOutputs);

/// `table` gives the counts and `FlipFlopKind`; `states` the state list.
RowReading ReadStateRow(std::string_view line, const ExpanderTable& table,
                        const std::vector<StateEntry>& states);

/// True when the input parts intersect and some output column, specified in both, differs.
bool RowsConflict(const handover::Term& a, const handover::Term& b);

/// Index (from 0) of the first stored row that conflicts with `row`, or -1.
int FindConflict(const std::vector<handover::Term>& rows, const handover::Term& row);

/// The conflict message for new row `n` against stored row `k` (both counted from 1).
std::string ConflictLine(int n, int k);

} // namespace pipeline
