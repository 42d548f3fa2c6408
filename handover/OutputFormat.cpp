/*
 * Maps option letters and dispatcher numbers to output formats, and formats to result extensions
 * and converter names. formatOfNumber accepts only 2 to 6, so every other number, including 0 and
 * 7, gives the table. Table and JEDEC share ".min". Example: Schematic has number 4, so its
 * converter is "convert4.exe".
 */
#include "handover/OutputFormat.h"

namespace handover {

std::optional<OutputFormat> formatOfOption(char letter) {
    switch (letter) {
    case kEquationsOption:
        return OutputFormat::Equations;
    case kNetlistOption:
        return OutputFormat::Netlist;
    case kSchematicOption:
        return OutputFormat::Schematic;
    case kJedecOption:
        return OutputFormat::Jedec;
    case kAbelOption:
        return OutputFormat::Abel;
    default:
        return std::nullopt;
    }
}

int formatNumber(OutputFormat format) {
    return static_cast<int>(format);
}

OutputFormat formatOfNumber(std::int64_t number) {
    return number >= formatNumber(OutputFormat::Equations) &&
                   number <= formatNumber(OutputFormat::Abel)
               ? static_cast<OutputFormat>(number)
               : OutputFormat::Table;
}

std::string_view resultExtension(OutputFormat format) {
    switch (format) {
    case OutputFormat::Equations:
        return ".equ";
    case OutputFormat::Netlist:
        return ".net";
    case OutputFormat::Schematic:
        return ".sch";
    case OutputFormat::Abel:
        return ".abl";
    case OutputFormat::Table:
    case OutputFormat::Jedec:
        break;
    }
    return ".min";
}

std::string converterProgram(OutputFormat format) {
    return "convert" + std::to_string(formatNumber(format)) + ".exe";
}

} // namespace handover
