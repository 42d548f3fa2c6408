// The conversion of an equations file into the list of equations with signal names in place of
// the one-letter signal codes. Bytes in, bytes out: no file, no window.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace postproc {

/// The letter table of an equations file: signal letter to signal name, per side.
struct LetterTable {
    std::map<char, std::string> dict_input;
    std::map<char, std::string> dict_output;
};

/// Reads one row of the letter table into `table`. Each entry is a letter, " : " and a name; a
/// name of ten or more characters may run straight into the next entry's letter.
void readLetterRow(std::string_view row, LetterTable& table);

/// One equation line (without its line end) with names in place of letters; `hasLineEnd` tells
/// whether the line ended with a line end, which the result then carries as CR LF.
std::string rewriteEquationLine(std::string_view line, bool hasLineEnd, const LetterTable& table);

/// Whether the bytes hold the parts of an equations file that the conversion reads.
enum class Layout {
    Equations,
    NoLetterTable, ///< no letter table header line, or a table without a single entry
    NoEquations,   ///< the file ends inside the table or before the first equation
    CutShort,      ///< some outputs of the letter table have no equation: the file was cut
};

struct Conversion {
    Layout layout = Layout::Equations;
    std::string text; ///< the whole corrected file; empty unless `layout` is `Equations`
    /// For `CutShort`: the names of the outputs without an equation, in the table's order.
    std::vector<std::string> missingOutputs;
};

/// The corrected file for the bytes of an equations file.
Conversion convertEquations(std::string_view equations);

} // namespace postproc
