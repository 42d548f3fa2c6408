// The term tables of the pipeline tools and the temporary cover files they pass on: header lines
// found by keyword, one term a line, and the two layouts the tools write.
#pragma once

#include "handover/RunFileNames.h"
#include "host/FileRoutines.h"
#include "host/TextFile.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace handover {

/// A term part is short text, so no table has more columns than that.
inline constexpr int kMaxTermColumns = 255;

struct Term {
    std::string input;
    std::string output;
    bool operator==(const Term&) const = default;
};

/// A tool's table of terms: the column counts and at most kMaxTerms terms.
struct TermTable {
    int inputCount = 0;
    int outputCount = 0;
    std::vector<Term> terms;

    int termCount() const { return static_cast<int>(terms.size()); }
    bool full() const { return termCount() >= kMaxTerms; }
    void clear() {
        inputCount = 0;
        outputCount = 0;
        terms.clear();
    }
};

/// The refusal of a table with more terms than a term table holds.
std::string termLimitMessage();

/// Decimal digits only, an empty word counting 0; false at any other character. Values too
/// large for the tables saturate instead of wrapping.
bool parseDigits(std::string_view word, int& value);

/// The Moore tools' number reader: prints "NUMBER CHECK ERROR" once for every character that is
/// not a digit and sets `error`; the value is then meaningless, but never negative.
int ParseCount(std::string_view word, bool& error);

/// How the count after ".i", ".o" and ".p" is taken: the line's second token, or its next word
/// (where a comment gives the empty word).
enum class CountWord { Token, Word };

/// Called with 'I', 'O' or 'P' and the count word of such a line; false stops the reading.
using CountHandler = std::function<bool(char key, const std::string& word)>;

enum class HeaderEnd { AtP, AtEndOfFile, Stopped };

/// Reads header lines, upper-cased, up to and including the first whose first token is ".P", or
/// to the end of the file; other lines are passed over.
HeaderEnd readHeader(host::TextFile& file, host::Tokenizer& tokens, CountWord countWord,
                     const CountHandler& onCount);

enum class HeaderFault { None, BadCount, TooWide, TooLong, Missing };

/// Reads ".i", ".o" and ".p" (the line's second token, decimal digits) into the table's column
/// counts and `termCount`, stopping at the first fault: a count that is not digits, more columns
/// than a term can hold, more terms than the table holds, or a header without all three.
HeaderFault readTableHeader(host::TextFile& file, host::Tokenizer& tokens, TermTable& table,
                            int& termCount);

/// One term line: the input part is its first token, the output part its next word.
Term readTerm(host::TextFile& file, host::Tokenizer& tokens, bool upperCase = false);

/// Appends `count` term lines to the table, each with the table's column counts. False when the
/// file ends first or a term has other lengths; the terms read before stay.
bool readTerms(host::TextFile& file, host::Tokenizer& tokens, TermTable& table, int count);

/// The Moore tools' reading of a table header: as readTableHeader, but each count is the line's
/// next word read through ParseCount and the ".p" count may reach `maxTerms` (a table that is
/// only tested, not stored, may be longer than a term table); every fault sets `error`.
HeaderFault readMooreHeader(host::TextFile& file, host::Tokenizer& tokens, bool& error,
                            TermTable& table, int& termCount, int maxTerms = kMaxTerms);

/// Output columns first .. first + count - 1 (counted from 1) of every term; the input parts and
/// the input count stay. Columns a part does not have are left out.
TermTable selectOutputs(const TermTable& table, int first, int count);

/// The expanded-table layout: ".i", ".o", ".type fdr", ".phase" with a '1' per output, ".p", the
/// terms (input part, blank, output part) and ".e".
std::vector<std::string> expandedTableLines(const TermTable& table);

/// The minimised-table layout: ".i", ".o", the comment "#.phase", ".p" on line 4, the terms and
/// ".e", as both the keyword readers and the converters' positional reader take it.
std::vector<std::string> combinedTableLines(const TermTable& table);

enum class WriteResult { Written, OpenFailed, WriteFailed };

/// Creates (or empties) the file and writes the lines with reporting writes, then closes it.
WriteResult writeTableFile(host::TextFile& file, std::string_view name,
                           const std::vector<std::string>& lines);

/// Writes the table as the minimised table "esp_tbl.$$$"; prints "FATAL ERROR: UNABLE TO OPEN
/// TEMPORARY FILE" or "ERROR WRITING TABLE, PROBABLY DISK FULL" on failure.
bool WriteCombinedTable(host::TextFile& file, const TermTable& table);

/// Whether the file can be opened for reading (it is closed again at once).
bool fileReadable(host::TextFile& file, std::string_view name);

} // namespace handover
