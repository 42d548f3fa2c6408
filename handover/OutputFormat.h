// The tool command line's option letters, the output format they choose and the converter that
// writes it: the window writes the letters, the driver and the expander read them, and the driver
// hands the format to the dispatcher as its number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace handover {

// The option letters, each after a '/' on the tool command line.
inline constexpr char kSingleOutputOption = 'S';
inline constexpr char kMooreOption = 'M';
inline constexpr char kProductOfSumsOption = 'P';
inline constexpr char kOffCoverOption = 'O';
inline constexpr char kInvertedOption = 'I';
inline constexpr char kRegisteredOutputOption = 'R';
inline constexpr char kEquationsOption = 'E';
/// Followed by the gate library and, after a second '/', the node extension.
inline constexpr char kNetlistOption = 'F';
/// Followed by the gate library.
inline constexpr char kSchematicOption = 'D';
inline constexpr char kJedecOption = 'J';
inline constexpr char kAbelOption = 'A';

/// The output formats by the number the dispatcher takes on its command line; that number also
/// names the converter ("convert4.exe" writes the schematic).
enum class OutputFormat {
    Table = 1,
    Equations = 2,
    Netlist = 3,
    Schematic = 4,
    Jedec = 5,
    Abel = 6,
};

/// The format an option letter (upper case) chooses; none for the letters of other options.
std::optional<OutputFormat> formatOfOption(char letter);

/// The dispatcher's number of the format.
int formatNumber(OutputFormat format);

/// The format of a dispatcher's number; a number that names no other format is the table.
OutputFormat formatOfNumber(std::int64_t number);

/// The extension of the result file the format's converter writes: ".min" for the table and the
/// JEDEC file, ".equ", ".net", ".sch" and ".abl" for the others.
std::string_view resultExtension(OutputFormat format);

/// The converter's program name, "convert1.exe" to "convert6.exe".
std::string converterProgram(OutputFormat format);

} // namespace handover
