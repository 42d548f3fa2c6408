// The gate library file: its header with the gate-input limit (read by the netlist and the
// schematic converter, each with its own messages) and its component lines with the symbol
// geometry that the schematic draws with.
#pragma once

#include "convert/MinimizedResult.h"
#include "convert/gates/GateNetwork.h"
#include "host/FileRoutines.h"
#include "host/TextFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gates {

/// Sheet units to one library grid step.
inline constexpr std::int32_t kGridStep = 16;
inline constexpr int kMaxComponents = 100;
inline constexpr int kMaxComponentInputs = 6;
inline constexpr int kMaxComponentOutputs = 2;
/// The schematic sheet, in sheet units: every symbol, wire and port must lie on it.
inline constexpr std::int32_t kSheetWidth = 14080;
inline constexpr std::int32_t kSheetHeight = 10880;
/// Routing takes a pin at this distance from the origin or further for an absent one.
inline constexpr std::int32_t kAbsentPinDistance = 999;

struct SheetPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const SheetPoint&) const = default;
};

/// One component line, numbers in sheet units (an absent value reads as 2048).
struct LibraryComponent {
    std::string Name;
    std::string Symbol;
    std::uint8_t InputPinCount = 0;
    std::uint8_t OutputPinCount = 0;
    std::array<SheetPoint, kMaxComponentInputs + 1> InputPins{};   ///< 1..6
    std::array<bool, kMaxComponentInputs + 1> InputActiveLow{};    ///< 1..6
    std::array<SheetPoint, kMaxComponentOutputs + 1> OutputPins{}; ///< 1..2
    std::array<bool, kMaxComponentInputs + 1> InputPresent{};      ///< 1..6
    std::array<bool, kMaxComponentOutputs + 1> OutputPresent{};    ///< 1..2
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    SheetPoint Offset;
    SheetPoint TurnedOffset;
};

struct GateLibrary {
    std::string LibraryName;
    /// Components 1..ComponentCount; entry 0 unused. ComponentCount never exceeds 100.
    std::array<LibraryComponent, kMaxComponents + 1> Components;
    int ComponentCount = 0;
};

/// What a limit word gives: "4", or "4/3" (gate-input limit 3 under the INV option).
struct LimitWord {
    bool Legal = false;
    int GateInputLimit = kDefaultGateInputLimit;
    int OutputGateLimit = kDefaultGateInputLimit;
};

/// Each part of the word at most one character, the first present, both limits in 2..6.
LimitWord ParseLimitWord(std::string_view word, bool invOption);

/// The two readers differ in what the limit section may hold: the netlist's skips comment and
/// OPTIONS lines in any order; the schematic's takes the line right after an OPTIONS line.
enum class HeaderRules { Netlist, Schematic };

enum class HeaderKind { NoLibrary, Library, Other };

struct LibraryHeader {
    HeaderKind Kind = HeaderKind::Other;
    std::string Name; ///< the word after LIBRARY, upper case
    bool LimitFound = false;
    LimitWord Limits; ///< meaningful when LimitFound
};

/// Reads the header line and the limit section of a library open for reading; the file stays
/// open, positioned after the limit line.
LibraryHeader ReadHeaderSection(host::TextFile& file, bool invOption, HeaderRules rules);

/// The netlist's header step. The console holds the open "CREATING ..." line, which this
/// completes; any failure falls back to the limit 8 and gives "NO LIBRARY". Sets both limits
/// and returns the header text ("LIBRARY GENERICS" or "NO LIBRARY"). The file is closed again.
std::string ReadNetlistLibraryHeader(host::TextFile& file, std::string_view path, bool invOption,
                                     GateLimits& limits);

/// The schematic's "CREATING ispTOOLS SCHEMATICS FILE" message head, cut to `maxLength`.
std::string FormatCreatingMessage(std::string_view resultFileName, std::size_t maxLength = 255);

/// The schematic's header step: opens `path`, sets the name and both limits and prints the
/// success message, or prints why the schematic cannot be made and sets the error flag. The
/// file stays open for ReadLibraryComponents.
bool ReadLibraryHeader(GateLibrary& library, GateLimits& limits, host::TextFile& file,
                       std::string_view path, convert::MinimizedResult& model);

/// Empties name, symbol, counts, pins and extent of every component.
void ClearComponents(GateLibrary& library);

/// Reads the component lines after a successful ReadLibraryHeader and closes the file. A line
/// that cannot be read (a field missing, a character that is not a digit, a number too large for
/// the sheet) gives "ERROR READING LIBRARY FILE", a 101st component "LIBRARY FILE TOO LONG".
/// Then every component the drawing may use is checked with CheckComponentGeometry. Its twin for
/// the drawings is readSymbolLibrary in import/GateSymbols.cpp: both take the same files.
void ReadLibraryComponents(GateLibrary& library, host::TextFile& file,
                           convert::MinimizedResult& model);

/// Why a component cannot be drawn as placement and routing need it (upper case), or empty:
/// the input pins 1 .. n of a gate of n inputs and no others, the output; for a flip-flop its
/// data, clock, Q and inverted Q pins (and K or R, or the scan input beside a test-mode pin);
/// a port's pin at its origin; extents above 0 (a port may be 0 wide); every pin inside the box
/// and at a point of its own; numbers that keep the drawing on the sheet.
std::string CheckComponentGeometry(const LibraryComponent& component);

/// One pin field at the scan position: "x y" or "xLy"/"xHy". `activeLow` holds the default on
/// entry. `absent` tells whether the y value was missing ("*"). Sets `error` on a bad field.
void ReadPinSpec(host::Tokenizer& tokens, std::string_view line, SheetPoint& pin, bool& absent,
                 bool& activeLow, bool& error);

/// The four origin offsets at the scan position into component `index`.
void ReadSymbolOffsets(GateLibrary& library, int index, host::Tokenizer& tokens,
                       std::string_view line, bool& error);

/// Index of the first component of that name, or 0.
int FindComponent(const GateLibrary& library, std::string_view name);

/// Input pins of the component that draws a kind; when the library has none, 1 for DUMMY, else 0.
int GateInputCount(const GateLibrary& library, GateKind kind);

} // namespace gates
