// An independent reading of a table file, for tests that check a written result against the
// table it came from on every input combination. It shares no code with the expander, so a fault
// in the tools' reading of a table cannot hide a fault in their result.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

/// A table as the result files name its columns: state variables first among the inputs
/// ("Q" + extension + number, highest number first), excitation columns first among the outputs
/// ("_D1", "_J1", "_K1", ...), then the user's signals in file order, all upper case.
struct OracleTable {
    std::string title;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    int stateVars = 0;
    std::string flipFlop; ///< "D", "T", "JK" or "SR" for a state machine; empty otherwise
    /// Every row as cubes: input part of '0', '1', '-'; output part of '0', '1', '-', '.'.
    std::vector<std::pair<std::string, std::string>> rows;
    /// The run's answer to the cover question ('1', '0' or '-'), for what no row gives a value,
    /// a don't care included; 0 leaves that free whatever the run answered.
    char coverAnswer = 0;

    int inputColumn(const std::string& name) const;  ///< -1 when there is none
    int outputColumn(const std::string& name) const; ///< -1 when there is none
};

/// Thrown for a table this reader does not understand (the tools should refuse it too).
struct OracleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Reads a table file's text. A state machine's excitation columns are those of `flipFlop`;
/// `nodeExtension` is the text of the /F option that goes into the generated names.
OracleTable parseOracleTable(const std::string& text, const std::string& flipFlop = "D",
                             const std::string& nodeExtension = "");
OracleTable readOracleTable(const std::string& path, const std::string& flipFlop = "D",
                            const std::string& nodeExtension = "");

/// Input column `column`'s value on combination `m`: bit `column` of `m`.
inline bool inputBit(std::uint64_t m, int column) {
    return ((m >> column) & 1u) != 0;
}

/// What the table demands of every output on combination m: 0, 1, or -1 where the output is free
/// (don't care, or left unspecified and `coverAnswer` is '-' or 0). Indexed [m][output column].
/// What is left unspecified takes the answer '1' or '0' as its value, except that an SR
/// flip-flop's answer "1" is its next value 1 (S R = 1 0 from 0, - 0 from 1).
std::vector<std::vector<int>> oracleDemands(const OracleTable& table);

/// Compares a circuit with the table on every input combination. `evaluate(m)` gives the
/// circuit's value of every table output (indexed by output column; a value below 0 counts as
/// "not computed" and fails wherever the table demands a value). For SR flip-flops it also
/// fails where S and R of one flip-flop are both 1 on a combination that a row covers, whatever
/// the row says of the next value. Empty when all agree; otherwise the first mismatches, one per
/// line.
std::string oracleMismatches(const OracleTable& table,
                             const std::function<std::vector<int>(std::uint64_t m)>& evaluate);

} // namespace testsupport
