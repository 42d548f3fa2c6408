// The ABEL converter: writes the minimised cover as an ABEL-HDL module, with the device and the
// pins that the table's '#' lines give and the configuration's ABEL_DEVICE_DATA allows.
#pragma once

#include "convert/MinimizedResult.h"
#include "host/SubExec.h"
#include "host/TextFile.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

/// The table's own signals in the pin table: inputs, outputs and state variables.
inline constexpr int kAbelMaxSignals = 2 * kMaxSignals;
/// The longest '#' line that is read; a longer one is refused, never cut.
inline constexpr std::size_t kMaxAbelDataLine = 4096;
inline constexpr const char* kNoDevice = "??????????";
inline constexpr const char* kNoPin = "???";

struct AbelPinEntry {
    std::string SignalName;
    std::string Pin;
};

/// Entry -1 is the flip-flops' asynchronous reset, entry 0 their clock, entries 1 to `count` the
/// primary inputs, the primary outputs and the state variables, in this order.
struct AbelPinTable {
    std::array<AbelPinEntry, kAbelMaxSignals + 2> Entries;
    int count = 0;

    AbelPinEntry& operator[](int index) { return Entries[index + 1]; }
    const AbelPinEntry& operator[](int index) const { return Entries[index + 1]; }
};

struct AbelDeviceData {
    std::string DeviceName = kNoDevice;
    AbelPinTable Pins;
    bool RequestDeviceData = false;
    bool UseDeviceData = true;
};

/// Whether the log's flip-flop count fits its input and output counts; every state variable
/// needs an input column and its D excitation an output column.
bool FlipFlopCountFits(const MinimizedResult& model);

/// ABEL identifiers are at most this long.
inline constexpr std::size_t kMaxAbelIdentifier = 31;

/// True for a word an ABEL compiler reserves (IN, PIN, END, ...), in any case.
bool IsAbelKeyword(std::string_view name);

/// Why an ABEL compiler would refuse `name` as an identifier ("IS NOT AN ABEL IDENTIFIER", ...);
/// empty when it takes it. Identifiers start with a letter or '_' and go on with letters, digits
/// and '_'.
std::string AbelIdentifierFault(std::string_view name);

/// One console line for each name of the module that an ABEL compiler would refuse: the module
/// name (the table's name), the table file name inside the title string, the signal names.
std::vector<std::string> AbelNameFaults(const MinimizedResult& model);

/// Names the pin table's entries after the model's signals; every pin "???".
void InitAbelPinTable(AbelPinTable& pins, const MinimizedResult& model);

/// Applies one line of the configuration file to the two flags; an illegal value is warned of.
void ReadAbelDeviceDataLine(std::string_view line, AbelDeviceData& data);
/// Sets the two flags from the configuration file of the program's directory.
void ReadAbelDeviceDataSetting(AbelDeviceData& data);

/// True for a line whose first character other than blank and tab is '#', which then becomes a
/// blank.
bool IsAbelDataLine(std::string& line);

/// Takes one upper-cased ABEL data line (its '#' already a blank) into the device name and the
/// pins; false, with its messages on the console, when the line is faulty.
bool ReadAbelDataLine(const std::string& line, AbelDeviceData& data);

/// Reads the device and the pins from the table file; a fault sets the model's error flag.
void ReadAbelPinData(MinimizedResult& model, AbelDeviceData& data);

/// The equation of output k (from 1), wrapped into lines.
std::vector<std::string> AbelEquationLines(const MinimizedResult& model, int k);

/// The test-vector comment lines: the inputs' line and the outputs' line, each wrapped.
std::vector<std::string> AbelTestVectorLines(const MinimizedResult& model,
                                             const AbelPinTable& pins);

/// Writes the module into `file`, which is open for writing, and its messages on the console,
/// then closes the file; false, with the message, when a write or the close failed. The pins
/// are taken as they stand.
bool WriteAbelModule(host::TextFile& file, const MinimizedResult& model,
                     const AbelDeviceData& data);

/// Creates the result file and writes the module; true when it has been written.
bool WriteAbelFile(const MinimizedResult& model, AbelDeviceData& data);

class TConvert6 final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void Convert6Initialization();

} // namespace convert
