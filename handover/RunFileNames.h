// The files the tools of a run hand each other in the table's directory, and the limits every
// tool that reads them shares.
#pragma once

#include <string>
#include <string_view>

namespace handover {

/// Columns (signals) a cover may have on either side: the expander's table, the supplement
/// tool's names and the converters' model all stop here.
inline constexpr int kMaxSignals = 40;
/// Terms a term table holds: the pipeline tools' tables and the converters' model.
inline constexpr int kMaxTerms = 2000;

// The temporary files of a run, all in the table's directory.
inline constexpr std::string_view kExpanderLogFile = "exp_log.$$$";
inline constexpr std::string_view kExpandedTableFile = "exp_tbl.$$$";
inline constexpr std::string_view kCheckTableFile = "exp_chk.$$$";
inline constexpr std::string_view kMissingCoverFile = "esp_chk.$$$";
inline constexpr std::string_view kMinimizedTableFile = "esp_tbl.$$$";
inline constexpr std::string_view kPassTableFile = "exp_tbl.###";
inline constexpr std::string_view kMinimizedPassTableFile = "esp_tbl.###";
/// Names the schematic files for their import; written by the schematic converter only.
inline constexpr std::string_view kSchematicLogFile = "isp_log.$$$";
/// The block symbol's text until the schematic converter puts it in its place.
inline constexpr std::string_view kSymbolWorkFile = "isp_asy.$$$";
/// The directory beside the result into which the import programs write, so that an earlier
/// schematic result is replaced only by a whole new one.
inline constexpr std::string_view kImportDir = "isp_imp.$$$";
/// Where the schematic texts and the import's error file that an earlier run kept wait while a
/// schematic run goes on, to be put back if the run ends without its result.
inline constexpr std::string_view kEarlierSymbolTextFile = "old_asy.$$$";
inline constexpr std::string_view kEarlierDrawingTextFile = "old_asc.$$$";
inline constexpr std::string_view kEarlierErrorFile = "old_err.$$$";
/// The result while the run writes it; the converter that completes it puts it in the result
/// file's place, so a run that stops leaves the previous result as it was.
inline constexpr std::string_view kResultWorkFile = "exp_res.$$$";
/// Held by the run of a directory, so that no second run there mixes its files with the first's.
inline constexpr std::string_view kRunLockFile = "exp_lck.$$$";

/// Added to a cover's name for the minimiser's own file while it writes the cover; the minimiser
/// (minimiser/Brevoxil.cpp, which builds on nothing of ours) spells its twin.
inline constexpr std::string_view kMinimizerWorkSuffix = ".part";

/// The minimiser's command line: "-o", the cover it writes, "-pos" for product-of-sums form, and
/// the cover it reads.
std::string minimizerArguments(std::string_view output, bool productOfSums, std::string_view input);

} // namespace handover
