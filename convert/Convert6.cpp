/*
 * Writes the minimised table as an ABEL HDL module. Main loads the result and reads the
 * ABEL_DEVICE_DATA setting from the configuration file during the load. It then checks the
 * flip-flop count, reads the '#' device and pin lines at the head of the table file into a pin
 * table, and refuses names an ABEL compiler would not accept. WriteAbelFile writes the head, pin
 * declarations, constants, statistics, equations and commented test vectors, then commits the
 * file. The pin table holds reset and clock at entries -1 and 0, then primary inputs, non-state
 * outputs and state variables. Any step that fails sets model.ConvertError, which ends the run.
 */
#include "convert/Convert6.h"

#include "convert/GeneratedLine.h"
#include "convert/ResultStatistics.h"
#include "host/Dos.h"
#include "host/FileRoutines.h"
#include "host/ShortText.h"

#include <algorithm>
#include <optional>

namespace convert {
namespace {

// A piece that would take an equation line past this column starts a continuation line instead.
constexpr int kEquationWidth = 145;
// Test-vector name lists wrap at these columns: inputs at 100, outputs at 145.
constexpr int kInputVectorWidth = 100;
constexpr int kOutputVectorWidth = 145;
// Signal names in pin declarations are padded to this width, so the "pin" keywords line up.
constexpr int kNameWidth = 14;
// A continuation line's column count starts at 4, the length of this indent.
constexpr const char* kContinuation = "    ";
/// Entries -1 and 0 of a table without state variables: a name no signal can match by chance.
const std::string kNoFlipFlops(20, '?');

// State of one run; Main replaces it with a fresh value first.
struct Convert6Module {
    MinimizedResult model;
    AbelDeviceData data;
};

Convert6Module module;
// Files outlive a failing read or write, so the tool host can still close them.
host::TextFile configFile;
host::TextFile tableFile;
host::TextFile resultFile;

// The whole line is upper-cased with no length cut, unlike the short-text routines.
std::string upperWhole(std::string_view line) {
    return host::UpperStr(line, std::string_view::npos);
}

/// The words of a whole line, with the tools' separators: its first token, then the following
/// words up to the first one that begins with a double quote or '#'. Lines here may be longer
/// than the tokenizer of short texts reads.
std::vector<std::string> lineWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    auto nextToken = [&] {
        while (pos < line.size() && host::isSeparator(line[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && !host::isSeparator(line[pos])) {
            ++pos;
        }
        return std::string(line.substr(start, pos - start));
    };
    // The first token is pushed even when it is empty or begins with a quote. So words[0] always
    // exists, and callers can index it and recognise comment lines by it.
    words.push_back(nextToken());
    // Collection stops at the end of the line (an empty token) or at the first word that starts a
    // comment.
    for (std::string word = nextToken(); !word.empty() && word[0] != '"' && word[0] != '#';
         word = nextToken()) {
        words.push_back(word);
    }
    return words;
}

// Returns an empty string for a missing word, so callers test presence with empty().
std::string wordAt(const std::vector<std::string>& words, std::size_t i) {
    return i < words.size() ? words[i] : std::string();
}

// Empty text counts as all digits, so callers check for emptiness themselves.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Pin texts name the same pin when they are equal, or equal as decimal numbers ("01" and "1").
bool samePin(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    if (a.empty() || b.empty() || !allDigits(a) || !allDigits(b)) {
        return false;
    }
    // Leading zeros are dropped, with an all-zero text kept as "0". For example, "007" and "7"
    // both become "7", and "00" and "0" both become "0".
    const auto significant = [](std::string_view digits) {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
    };
    return significant(a) == significant(b);
}

/// The entry named `signal`; when several are, the last one.
std::optional<int> findSignal(const AbelPinTable& pins, std::string_view signal) {
    // Entries -1 and 0 are searched too, so "FF.AR" and "FF.CLK" can be given pins.
    std::optional<int> found;
    for (int i = -1; i <= pins.count; ++i) {
        if (pins[i].SignalName == signal) {
            found = i;
        }
    }
    return found;
}

/// One entry "pin=signal" of a PINS line; false when it is faulty. Every check is made, so that
/// each fault of the line is reported.
bool readPinEntry(const std::string& word, AbelPinTable& pins) {
    bool ok = true;
    // The last '=' splits the word. For "12=A", equals is 2 and e is 3, giving pin "12" and signal
    // "A". For "=A", e is 1, and the entry fails. With no '=', e is 0, the pin is empty and the
    // whole word becomes the signal.
    const std::size_t equals = word.rfind('=');
    const std::size_t e = equals == std::string::npos ? 0 : equals + 1; // position from 1
    if (e <= 1) {
        ok = false;
    }
    const std::string pin = e == 0 ? std::string() : word.substr(0, e - 1);
    if (!allDigits(pin)) {
        host::consoleLine("INCORRECT PIN NUMBER: " + pin);
        ok = false;
    }
    const std::string signal = word.substr(e);
    if (signal.empty()) {
        ok = false;
    }
    // An unknown signal ends the check here, since no entry is left to receive the pin.
    const std::optional<int> entry = findSignal(pins, signal);
    if (!entry) {
        host::consoleLine("PIN NAME NOT FOUND: " + signal);
        return false;
    }
    // A signal may get only one pin; a second assignment is refused before the pin is compared
    // with others.
    if (pins[*entry].Pin != kNoPin) {
        host::consoleLine("DUPLICATE PIN NAME: " + pin);
        return false;
    }
    // Every entry that already holds the same pin is reported, and the scan goes on after a clash.
    for (int i = -1; i <= pins.count; ++i) {
        if (samePin(pins[i].Pin, pin)) {
            host::consoleLine("DUPLICATE PIN: " + pin);
            ok = false;
        }
    }
    // The pin is stored even after a clash, so a faulty line still fills the entry; the false
    // result marks the run failed.
    pins[*entry].Pin = pin;
    return ok;
}

std::string padded(const std::string& name) {
    return name + BlanksToWidth(name, kNameWidth);
}

/// The terms of output k, in file order.
std::vector<int> outputTerms(const MinimizedResult& model, int k) {
    // A term feeds output k unless its output column for k is '.'.
    std::vector<int> terms;
    for (int i = 1; i <= model.TermCount; ++i) {
        if (TermOutputAt(model, i, k) != '.') {
            terms.push_back(i);
        }
    }
    return terms;
}

// A term with '-' for every input is the constant-1 product.
bool termIsUniversal(const MinimizedResult& model, int term) {
    for (int p = 1; p <= model.InputCount; ++p) {
        if (TermInputAt(model, term, p) != '-') {
            return false;
        }
    }
    return true;
}

bool inputUnused(const MinimizedResult& model, int p) {
    for (int i = 1; i <= model.TermCount; ++i) {
        if (TermInputAt(model, i, p) != '-') {
            return false;
        }
    }
    return true;
}

/// A term's literals joined by `joint`, and the length the line wrap counts for them: the names
/// and the '!' marks, and the joints only where `countJoints` is set.
std::pair<std::string, int> literals(const MinimizedResult& model, int term, char joint,
                                     bool countJoints) {
    // For inputs A, B, C and term "1-0" in sum-of-products form, text is "A&!C" and counted is 3
    // (A, '!', C). In product-of-sums form, with joints counted, the text is "A#!C" and counted is
    // 4.
    std::string text;
    int counted = 0;
    for (int p = 1; p <= model.InputCount; ++p) {
        const char c = TermInputAt(model, term, p);
        if (c == '-') {
            continue;
        }
        if (!text.empty()) {
            text += joint;
            counted += countJoints ? 1 : 0;
        }
        if (c == '0') {
            text += '!';
            ++counted;
        }
        text += model.InputNames[p];
        counted += static_cast<int>(model.InputNames[p].size());
    }
    return {text, counted};
}

// These are the same two cases in which AbelEquationLines writes the constant 0 or 1.
bool outputStuck(const MinimizedResult& model, int k) {
    const std::vector<int> terms = outputTerms(model, k);
    return terms.empty() || (terms.size() == 1 && termIsUniversal(model, terms[0]));
}

std::string stuckWarning(const MinimizedResult& model, int k) {
    return "WARNING:  SIGNAL " + model.OutputNames[k] + " STUCK AT FIXED LEVEL !!!!!";
}

/// Comment lines go into the file behind a double quote and a blank, and onto the console bare.
void writeWarning(host::TextFile& file, const std::string& warning) {
    WriteResultLine(file, "\" " + warning);
    host::consoleLine(warning);
}

void writeHead(host::TextFile& file, const MinimizedResult& model, const AbelDeviceData& data) {
    WriteResultLine(file, "Module " + model.TableTitle);
    WriteResultLine(file, "Title        'Tavrolo table: " + model.TableFileName + "'");
    // The device line is written only when device data is used and either a DEVICE line was read
    // or REQUEST was set.
    if (data.UseDeviceData && (data.DeviceName != kNoDevice || data.RequestDeviceData)) {
        WriteResultLine(file, "PAL device   '" + data.DeviceName + "';");
    }
    // Like every line of the module, not tried once a write has failed.
    if (file.peekIoResult() == 0) {
        WriteGeneratedLine(file);
    }
    WriteResultLine(file, "");
}

void writePins(host::TextFile& file, const MinimizedResult& model, const AbelPinTable& pins) {
    // Entries 1..n-f hold primary inputs and non-state outputs; entries n-f+1..n hold the state
    // variables.
    const int f = model.FlipFlopCount;
    const int n = pins.count;
    if (f > 0) {
        WriteResultLine(file, padded("cp") + " pin " + pins[0].Pin + " ;");
        WriteResultLine(file, padded("ar") + " pin " + pins[-1].Pin + " ;");
    }
    // With RegOutOption, state variables are declared as registered pins; without it, they are
    // buried registered nodes without a pin.
    for (int i = 1; i <= n - f; ++i) {
        WriteResultLine(file, padded(pins[i].SignalName) + " pin " + pins[i].Pin + " ;");
    }
    for (int i = n - f + 1; i <= n; ++i) {
        WriteResultLine(file,
                        model.RegOutOption
                            ? padded(pins[i].SignalName) + " pin " + pins[i].Pin + " IsType 'Reg' ;"
                            : padded(pins[i].SignalName) + " node IsType 'Reg' ;");
    }
    WriteResultLine(file, "");
}

void writeConstants(host::TextFile& file, const MinimizedResult& model) {
    WriteResultLine(file, "h,l,z,c,x = 1,0,.z.,.c.,.x.;");
    if (model.FlipFlopCount > 0) {
        // For two state variables named Q1 and Q2, this builds "flipflops = [ Q1, Q2 ];".
        std::string line = "flipflops = [";
        for (int i = 1; i <= model.FlipFlopCount; ++i) {
            line += " " + model.InputNames[i] + (i < model.FlipFlopCount ? "," : " ];");
        }
        WriteResultLine(file, line);
    }
    WriteResultLine(file, "");
}

void writeEquations(host::TextFile& file, const MinimizedResult& model) {
    WriteResultLine(file, "Equations");
    WriteResultLine(file, "");
    // Clock and asynchronous reset equations are written only for a state machine.
    if (model.FlipFlopCount > 0) {
        WriteResultLine(file, "flipflops.clk = cp;");
        WriteResultLine(file, "flipflops.ar  = ar;");
        WriteResultLine(file, "");
    }
    for (int k = 1; k <= model.OutputCount; ++k) {
        for (const std::string& line : AbelEquationLines(model, k)) {
            WriteResultLine(file, line);
        }
        if (outputStuck(model, k)) {
            writeWarning(file, stuckWarning(model, k));
        }
    }
    // State variables get a warning without the word INPUT, since they are also outputs.
    for (int i = 1; i <= model.InputCount; ++i) {
        if (inputUnused(model, i)) {
            writeWarning(
                file, (i <= model.FlipFlopCount ? "WARNING:  SIGNAL " : "WARNING:  INPUT SIGNAL ") +
                          model.InputNames[i] + " IS NEVER USED !!!!!");
        }
    }
    WriteResultLine(file, "");
}

void writeTestVectors(host::TextFile& file, const MinimizedResult& model,
                      const AbelPinTable& pins) {
    // Test vectors go out as comment lines for the user to complete.
    WriteResultLine(file,
                    "\" TO SUPPLY TESTVECTORS UNQUOTE THE FOLLOWING LINES AND APPEND THE REQUIRED "
                    "BIT PATTERNS");
    for (const std::string& line : AbelTestVectorLines(model, pins)) {
        WriteResultLine(file, line);
    }
    WriteResultLine(file, "");
}

/// Appends a list of names to `lines`, ending a line after a ',' where the column passes `width`.
void appendNameList(std::vector<std::string>& lines, const std::vector<std::string>& names,
                    int width) {
    // With width 100 and names of 10 characters, the column after each name grows 26, 37, … 92,
    // then reaches 103 at the eighth name. That name starts a new line, and the column becomes 25.
    int column = 15;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            lines.back() += ",";
        }
        const int length = static_cast<int>(names[i].size());
        column += length + 1;
        if (column > width) {
            // A continuation line begins with a quote, so it stays a comment.
            lines.push_back("\"" + std::string(16, ' '));
            column = length + 15;
        }
        lines.back() += names[i];
    }
}

} // namespace

// The count must lie between 0 and the smaller of the input and output counts, since state
// variables occupy the first entries of both name tables.
bool FlipFlopCountFits(const MinimizedResult& model) {
    return model.FlipFlopCount >= 0 && model.FlipFlopCount <= model.InputCount &&
           model.FlipFlopCount <= model.OutputCount;
}

// Example: with 2 state variables, 5 inputs and 4 outputs, entries 1-3 get InputNames 3-5, entries
// 4-5 get OutputNames 3-4, and entries 6-7 get InputNames 1-2. The count is 7.
void InitAbelPinTable(AbelPinTable& pins, const MinimizedResult& model) {
    const int f = model.FlipFlopCount;
    pins[-1].SignalName = f > 0 ? "FF.AR" : kNoFlipFlops;
    pins[0].SignalName = f > 0 ? "FF.CLK" : kNoFlipFlops;
    int n = 0;
    for (int i = f + 1; i <= model.InputCount; ++i) {
        pins[++n].SignalName = model.InputNames[i];
    }
    for (int k = f + 1; k <= model.OutputCount; ++k) {
        pins[++n].SignalName = model.OutputNames[k];
    }
    for (int i = 1; i <= f; ++i) {
        pins[++n].SignalName = model.InputNames[i];
    }
    pins.count = n;
    // Every entry, including -1 and 0, starts without a pin, so readPinEntry can detect a second
    // assignment.
    for (int i = -1; i <= n; ++i) {
        pins[i].Pin = kNoPin;
    }
}

void ReadAbelDeviceDataLine(std::string_view text, AbelDeviceData& data) {
    // A line whose first word begins with a quote is a comment and is skipped.
    if (lineWords(text)[0].starts_with('"')) {
        return;
    }
    // The line is taken whole: blanks before the value must not push it out of reach.
    std::string line = upperWhole(text);
    // Each '=' becomes a blank, so a key and its value written as "KEY=VALUE" split into separate
    // words.
    std::replace(line.begin(), line.end(), '=', ' ');
    const std::vector<std::string> words = lineWords(line);
    if (words[0] != "ABEL_DEVICE_DATA") {
        return;
    }
    // A missing value reads as empty and is warned of as illegal, leaving the defaults.
    const std::string value = wordAt(words, 1);
    if (value == "REQUEST") {
        data.RequestDeviceData = true;
    } else if (value == "SKIP") {
        data.UseDeviceData = false;
    } else if (value != "NORMAL") {
        host::consoleLine();
        host::consoleLine("WARNING: ILLEGAL VALUE " + value +
                          " FOR ABEL_DEVICE_DATA IN CONFIGURATION FILE TAVROLO.CFG;");
        host::consoleLine("         ASSUMING VALUE NORMAL");
        host::consoleLine();
    }
}

// One of three readers of TAVROLO.CFG, each for its own keys; the others are ReadToolPath in
// pipeline/Tavrolo.cpp and gui/UConfig.cpp.
void ReadAbelDeviceDataSetting(AbelDeviceData& data) {
    // The defaults apply when the file is missing or holds no setting.
    data.RequestDeviceData = false;
    data.UseDeviceData = true;
    if (!host::OpenForReading(configFile, host::ProgramDir() + "Tavrolo.cfg")) {
        // The open error is read and discarded, so a missing file counts only as default settings.
        configFile.ioResult();
        return;
    }
    while (!configFile.eof()) {
        ReadAbelDeviceDataLine(configFile.readWholeLine(), data);
    }
    host::CloseLoggedFile(configFile);
    configFile.ioResult();
}

// The '#' is replaced in place by a blank, so the keyword becomes the line's first word. For
// example, "  #PINS 1=A" becomes "   PINS 1=A".
bool IsAbelDataLine(std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] != '#') {
        return false;
    }
    line[first] = ' ';
    return true;
}

bool ReadAbelDataLine(const std::string& line, AbelDeviceData& data) {
    const std::vector<std::string> words = lineWords(line);
    const std::string& kind = words[0];
    auto fault = [&](std::string_view what) {
        // The message puts the '#' back, since it was blanked out of the line.
        host::consoleLine("ERROR IN ABEL " + std::string(what) + " LINE: #" + line);
        return false;
    };
    // Any first word other than DEVICE or PINS is a faulty data line.
    const std::string_view what = kind == "DEVICE" ? "DEVICE" : kind == "PINS" ? "PINS" : "DATA";
    if (line.size() > kMaxAbelDataLine || what == "DATA") {
        return fault(what);
    }
    if (what == "DEVICE") {
        const std::string device = wordAt(words, 1);
        // The name goes into a quoted string of the module, which an apostrophe would end.
        if (data.DeviceName != kNoDevice || device.empty() || !wordAt(words, 2).empty() ||
            device.find('\'') != std::string::npos) {
            return fault(what);
        }
        data.DeviceName = device;
        return true;
    }
    bool ok = true;
    // The call comes before the &&, so every entry is checked and reported even after one has
    // failed.
    for (std::size_t i = 1; i < words.size(); ++i) {
        ok = readPinEntry(words[i], data.Pins) && ok;
    }
    // A fault prints the line and yields false; a good line yields true without printing.
    return ok || fault(what);
}

void ReadAbelPinData(MinimizedResult& model, AbelDeviceData& data) {
    // The device name and pin table are reset, so only this table's lines fill them.
    data.DeviceName = kNoDevice;
    InitAbelPinTable(data.Pins, model);
    if (!host::OpenForReading(tableFile, model.TableFileName)) {
        tableFile.ioResult();
        host::consoleLine("ERROR OPENING TABLE FILE");
        model.ConvertError = true;
        return;
    }
    // The lines are read whole: a cut PINS line could give a pin to another signal.
    bool inRun = false;
    // A byte-order mark is dropped from the first line only.
    bool atStart = true;
    while (!tableFile.eof()) {
        std::string line = upperWhole(tableFile.readWholeLine());
        if (atStart) {
            host::DropByteOrderMark(line);
        }
        atStart = false;
        const std::string first = lineWords(line)[0];
        const bool dataLine = IsAbelDataLine(line);
        // Before the first '#' line, empty, comment, TABLE, INPUT and OUTPUT lines are passed
        // over. Any other line ends the search, and once '#' lines have begun, the first line
        // without '#' ends them.
        if (!dataLine) {
            const bool passedOver = first.empty() || first[0] == '"' || first == "TABLE" ||
                                    first == "INPUT" || first == "OUTPUT";
            if (inRun || !passedOver) {
                break;
            }
            continue;
        }
        inRun = true;
        // A faulty line marks the run failed but reading goes on, so every faulty line is
        // reported.
        if (!ReadAbelDataLine(line, data)) {
            model.ConvertError = true;
        }
    }
    host::CloseLoggedFile(tableFile);
    tableFile.ioResult();
}

bool IsAbelKeyword(std::string_view name) {
    static constexpr std::string_view kKeywords[] = {
        "ASYNC_RESET", "CASE",         "DECLARATIONS",   "DEVICE",     "ELSE",
        "ENABLE",      "END",          "ENDCASE",        "ENDWITH",    "EQUATIONS",
        "EXTERNAL",    "FLAG",         "FUNCTIONAL_BLOCK", "FUSES",    "GOTO",
        "IF",          "IN",           "INTERFACE",      "ISTYPE",     "LIBRARY",
        "MACRO",       "MODULE",       "NODE",           "OPTIONS",    "PIN",
        "PROPERTY",    "STATE",        "STATE_DIAGRAM",  "STATE_REGISTER", "SYNC_RESET",
        "TEST_VECTORS", "THEN",        "TITLE",          "TRACE",      "TRUTH_TABLE",
        "WAIT",        "WHEN",         "WITH"};
    // The name is upper-cased first, so keywords are matched in any case.
    const std::string upper = host::UpperStr(name, std::string_view::npos);
    return std::find(std::begin(kKeywords), std::end(kKeywords), upper) != std::end(kKeywords);
}

// Returns an empty string for an acceptable name; otherwise a phrase that callers append after the
// name. The checks run in order: empty, characters, length, keyword. For example, "2X" fails
// because it begins with a digit.
std::string AbelIdentifierFault(std::string_view name) {
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty()) {
        return "IS EMPTY";
    }
    if (!letter(name[0]) ||
        !std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digit(c); })) {
        return "IS NOT AN ABEL IDENTIFIER";
    }
    if (name.size() > kMaxAbelIdentifier) {
        return "HAS MORE THAN " + std::to_string(kMaxAbelIdentifier) +
               " CHARACTERS, TOO LONG FOR AN ABEL IDENTIFIER";
    }
    if (IsAbelKeyword(name)) {
        return "IS AN ABEL KEYWORD";
    }
    return {};
}

std::vector<std::string> AbelNameFaults(const MinimizedResult& model) {
    std::vector<std::string> lines;
    const std::string module = AbelIdentifierFault(model.TableTitle);
    if (!module.empty()) {
        lines.push_back(model.TableTitle.empty()
                            ? "ERROR: THE TABLE HAS NO NAME, AN ABEL MODULE NEEDS ONE"
                            : "ERROR: TABLE NAME " + model.TableTitle + " " + module);
    }
    // The file name goes into the quoted Title string, which an apostrophe would end.
    if (model.TableFileName.find('\'') != std::string::npos) {
        lines.push_back("ERROR: TABLE FILE NAME " + model.TableFileName +
                        " HOLDS AN APOSTROPHE, WHICH WOULD END THE TITLE STRING");
    }
    const auto check = [&](const std::string& name) {
        const std::string fault = AbelIdentifierFault(name);
        if (!fault.empty()) {
            lines.push_back("ERROR: SIGNAL NAME " + name + " " + fault);
        }
    };
    for (int i = 1; i <= model.InputCount; ++i) {
        check(model.InputNames[i]);
    }
    // Outputs 1..FlipFlopCount are left out because their equations are written under the state
    // variable names, which are checked with the inputs.
    for (int k = model.FlipFlopCount + 1; k <= model.OutputCount; ++k) {
        check(model.OutputNames[k]);
    }
    return lines;
}

std::vector<std::string> AbelEquationLines(const MinimizedResult& model, int k) {
    std::string line = model.OffMode ? "!" : "";
    // Excitation outputs are written as registered assignments (":=") to their state variable;
    // other outputs use "=".
    line += k <= model.FlipFlopCount ? model.InputNames[k] + " := " : model.OutputNames[k] + " = ";
    const std::vector<int> terms = outputTerms(model, k);
    if (terms.empty()) {
        return {line + "0;"};
    }
    if (terms.size() == 1 && termIsUniversal(model, terms[0])) {
        return {line + "1;"};
    }
    // Lines are never cut: a long product stays whole on its own line, however long.
    std::vector<std::string> lines;
    // The column starts at the output name's length plus 4.
    int column = static_cast<int>(model.OutputNames[k].size()) + 4;
    for (std::size_t n = 0; n < terms.size(); ++n) {
        std::string piece;
        int counted = 0;
        if (model.PosMode) {
            const auto [text, length] = literals(model, terms[n], '#', true);
            piece = (n == 0 ? "(" : " & (") + text + ")";
            // For inputs A and B, the first piece "(A#B)" counts 1 + 3 + 1 = 5, the length of its
            // text; later pieces add 4 for " & (".
            counted = (n == 0 ? 1 : 4) + length + 1;
        } else {
            const auto [text, length] = literals(model, terms[n], '&', false);
            piece = (n == 0 ? "" : " # ") + text;
            // Here the '&' joints are left out of the count, so the counted column can lag the
            // text by one character per joint.
            counted = (n == 0 ? 0 : 3) + length;
        }
        // Example: at column 140, a piece counting 10 would reach 150, so it starts a new line
        // with the four-blank indent, and the column becomes 14. The piece's leading joint text
        // stays with it.
        if (column + counted > kEquationWidth) {
            lines.push_back(line);
            line = kContinuation;
            column = counted + 4;
        } else {
            column += counted;
        }
        line += piece;
    }
    lines.push_back(line + ";");
    return lines;
}

std::vector<std::string> AbelTestVectorLines(const MinimizedResult& model,
                                             const AbelPinTable& pins) {
    // Inputs are the primary-input entries. With RegOutOption, the state variables are listed
    // first among the outputs, followed by the other outputs.
    const int f = model.FlipFlopCount;
    const int n = pins.count;
    const int primaryInputs = model.InputCount - f;
    std::vector<std::string> inputs, outputs;
    for (int i = 1; i <= primaryInputs; ++i) {
        inputs.push_back(pins[i].SignalName);
    }
    if (model.RegOutOption) {
        for (int i = n - f + 1; i <= n; ++i) {
            outputs.push_back(pins[i].SignalName);
        }
    }
    for (int i = primaryInputs + 1; i <= n - f; ++i) {
        outputs.push_back(pins[i].SignalName);
    }
    std::vector<std::string> lines{"\" Test_vectors (["};
    appendNameList(lines, inputs, kInputVectorWidth);
    lines.back() += "]";
    lines.push_back("\"            -> [");
    appendNameList(lines, outputs, kOutputVectorWidth);
    lines.back() += "])";
    return lines;
}

// The sections are written in the module's fixed order; the result is that of closing the file.
bool WriteAbelModule(host::TextFile& file, const MinimizedResult& model,
                     const AbelDeviceData& data) {
    writeHead(file, model, data);
    writePins(file, model, data.Pins);
    writeConstants(file, model);
    host::consoleLine();
    WriteResultStatistics(model, &file, "\" ", true, true);
    writeEquations(file, model);
    writeTestVectors(file, model, data.Pins);
    WriteResultLine(file, "End " + model.TableTitle);
    return CloseResultFile(file);
}

bool WriteAbelFile(const MinimizedResult& model, AbelDeviceData& data) {
    host::consoleLine("CREATING ABEL HDL FILE " + model.ResultFileName);
    // "nul" discards the module, as it did on the system the result names come from.
    const bool nullDevice = model.ResultFileName == "nul";
    // "nul" is written to the null device, and such a file is never committed.
    if (!host::OpenForWriting(resultFile, nullDevice ? "/dev/null" : OutputFileName(model))) {
        resultFile.ioResult();
        host::consoleLine(nullDevice ? "ERROR OPENING NULL DEVICE" : "ERROR OPENING OUTPUT FILE");
        return false;
    }
    for (int i = -1; i <= data.Pins.count; ++i) {
        std::string& pin = data.Pins[i].Pin;
        // When device data is skipped, every pin is cleared. Otherwise only unassigned pins are
        // cleared, and with REQUEST those keep their no-pin text too.
        if (!data.UseDeviceData || (pin == kNoPin && !data.RequestDeviceData)) {
            pin.clear();
        }
    }
    // The file is committed only when every line was written and it closed without error.
    return WriteAbelModule(resultFile, model, data) && (nullDevice || CommitResultFile(model));
}

void TConvert6::Main() {
    module = Convert6Module{};
    MinimizedResult& model = module.model;
    // The setting is read, and an illegal value warned of, also when the cover proves damaged.
    if (!LoadMinimizedResult(model, handover::kMaxTerms,
                             [] { ReadAbelDeviceDataSetting(module.data); })) {
        return;
    }
    // A damaged log must not make the pin table or the equations index past the signals.
    if (!FlipFlopCountFits(model)) {
        model.ConvertError = true;
        return;
    }
    ReadAbelPinData(model, module.data);
    // Names an ABEL compiler would refuse: the module would be written only to fail there.
    for (const std::string& line : AbelNameFaults(model)) {
        host::consoleLine(line);
        model.ConvertError = true;
    }
    if (model.ConvertError) {
        return;
    }
    if (WriteAbelFile(model, module.data)) {
        host::consoleLine("Abel file successfully created");
    }
}

void Convert6Initialization() {
    host::RegisterTool<TConvert6>("CONVERT6");
}

} // namespace convert
