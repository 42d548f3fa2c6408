// What the converter tests share: the tools registered once, a run through the tool host with the
// console collected, and the two temporary files every converter reads.
#pragma once

#include <string>
#include <vector>

namespace converttest {

/// Registers the dispatcher and the converters of this folder (once per process).
void registerConverters();

/// Runs `exeName` from the current directory through the tool host; the console lines.
std::vector<std::string> runTool(const std::string& exeName, const std::string& commandLine);

/// An expander log for the result file `result` of a table `result` without extension + ".tbl":
/// the names, the option line and the mode lines ("POS\n\n", "OFF\n\n") as the expander writes
/// them, LF line ends (turned into CR LF when written).
std::string expanderLog(const std::string& result, const std::vector<std::string>& inputs,
                        const std::vector<std::string>& outputs, const std::string& modeLines = "",
                        const std::string& optionLine = "");

/// A minimised cover with ".i", ".o", one line between, ".p" and the terms, each "in out".
std::string cover(int inputs, int outputs, const std::vector<std::string>& terms);

/// Writes the log, the cover and a one-line listing as `resultFile`, then runs `exeName`; the
/// console lines.
std::vector<std::string> runConverter(const std::string& exeName, const std::string& log,
                                      const std::string& cover, const std::string& resultFile);

/// As `runConverter`, but in a child process whose files may not grow beyond `limit` bytes.
std::vector<std::string> runConverterWithFileSizeLimit(const std::string& exeName,
                                                       const std::string& log,
                                                       const std::string& cover,
                                                       const std::string& resultFile,
                                                       long limit);

/// The listing line that `runConverter` puts into the result file before the converter appends.
inline constexpr const char* kListing = "LISTING\r\n";

/// Writes the text with CR LF line ends.
void writeCrlf(const std::string& name, const std::string& text);

/// The lines of a file (CR LF or LF ends).
std::vector<std::string> fileLines(const std::string& name);

} // namespace converttest
