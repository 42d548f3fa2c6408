// The expander's hand-over files as lines: the expanded cover, the check cover and the log.
#pragma once

#include "handover/ExpanderLog.h"
#include "pipeline/ExpanderModel.h"

#include <string>
#include <vector>

namespace pipeline {

/// exp_tbl.$$$: on, off and don't-care sets, '.' written as '~'.
std::vector<std::string> ExpandedTableLines(const ExpanderTable& table);
/// exp_chk.$$$: '1' where a row specifies an output, '~' where it does not.
std::vector<std::string> CheckTableLines(const ExpanderTable& table);
/// What exp_log.$$$ says after a successful run.
handover::ExpanderLog ExpanderLogOf(const ExpanderOptions& options, const ExpanderTable& table);
/// exp_log.$$$ after a successful run.
std::vector<std::string> ExpanderLogLines(const ExpanderOptions& options,
                                          const ExpanderTable& table);

} // namespace pipeline
