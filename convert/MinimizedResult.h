// The converters' model of a minimisation result, filled from the expander's log and the
// minimised cover, and the small helpers every converter shares.
#pragma once

#include "handover/ExpanderLog.h"
#include "handover/RunFileNames.h"
#include "host/TextFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

/// Signals on either side of the model; the table, equations and ABEL converters take up to
/// handover::kMaxTerms terms.
using handover::kMaxSignals;
/// Term capacity of the netlist and schematic converters (their gate network holds 1100 gates).
inline constexpr int kGateTermCapacity = 1100;

/// One run's result. Names and terms are numbered from 1, as in the log and the cover; entry 0 of
/// each table is unused. `TermInputs` and `TermOutputs` always hold `TermCount` + 1 entries.
struct MinimizedResult {
    std::string ResultFileName;
    std::string TableFileName;
    /// Where the run writes its result until the converter puts it in the result file's place;
    /// empty when the log names none, and the result file is written in place.
    std::string WorkFileName;
    std::string NodeExtension;
    bool StateMachine = false;
    std::string FlipFlopType;
    std::int32_t FlipFlopCount = 0;
    std::string TableTitle;
    std::int32_t InputCount = 0;
    std::array<std::string, kMaxSignals + 1> InputNames;
    std::int32_t OutputCount = 0;
    std::array<std::string, kMaxSignals + 1> OutputNames;
    std::int32_t TermCount = 0;
    std::vector<std::string> TermInputs{std::string()};
    std::vector<std::string> TermOutputs{std::string()};
    bool ConvertError = false;
    bool PosMode = false;
    bool OffMode = false;
    bool InvOption = false;
    bool RegOutOption = false;
};

/// Input character `position` (from 1) of term `term`; a position the stored part does not reach
/// reads as '-', so a short part from a damaged cover never reads past its end.
char TermInputAt(const MinimizedResult& model, int term, int position);
/// Output character `position` (from 1) of term `term`; '.' where the stored part ends.
char TermOutputAt(const MinimizedResult& model, int term, int position);

/// Reads exp_log.$$$ and esp_tbl.$$$ of the current directory into the model. False (with the
/// model's error flag set) when the converter must end; an unopenable file has been reported.
/// `afterCover`, when given, runs once both files have been read and closed, before the last
/// error test (the ABEL converter reads its setting there).
bool LoadMinimizedResult(MinimizedResult& model, int capacity = handover::kMaxTerms,
                         const std::function<void()>& afterCover = {});

/// Fills the log fields from an expander log open for reading.
void ReadExpanderLog(MinimizedResult& model, host::TextFile& log);

/// Fills the terms from a minimised cover open for reading, by line position; needs the counts
/// and modes from the log.
void ReadMinimizedTable(MinimizedResult& model, host::TextFile& cover, int capacity);

/// Decimal value of a token, as the expander log's flip-flop count is read: the empty token and
/// "*" give 128 with `absent` set; a character other than a digit sets the error flag.
using handover::TokenToInt;

/// The blanks that pad `text` to `width`; empty when it is as long or longer.
std::string BlanksToWidth(std::string_view text, int width);

/// Console line "FATAL:  MINIMIZED TABLE TOO LONG TO BE CONVERTED" and the error flag.
void ReportTableTooLong(MinimizedResult& model);

} // namespace convert
