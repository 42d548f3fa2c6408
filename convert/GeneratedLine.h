// The comment line that says which program version wrote a netlist or ABEL file, and when.
#pragma once

#include "host/TextFile.h"

#include <cstdint>
#include <string>

namespace convert {

/// The two digits of n (0..99), with a leading zero below 10.
std::string TwoDigits(std::int32_t n);

/// Appends the generated-by line, dated now, to an output file open for writing (a reporting
/// write, not tried once a write to the file has failed).
void WriteGeneratedLine(host::TextFile& outputFile);

} // namespace convert
