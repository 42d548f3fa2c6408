/*
 * Reads a gate library file and checks the components it describes. The header section gives the
 * library name and a limit word, which ParseLimitWord turns into the gate-input and output-gate
 * limits. The netlist reader, ReadNetlistLibraryHeader, keeps the default limits on every failure
 * and closes the file after the header. The schematic reader, ReadLibraryHeader, sets ConvertError
 * on failure and on success leaves the file open for ReadLibraryComponents. That call fills
 * Components from index 1 in sheet units, closes the file and checks the first component of each
 * drawable name with CheckComponentGeometry; FindComponent and GateInputCount look entries up
 * afterwards.
 */
#include "convert/gates/GateLibrary.h"

#include "host/Dos.h"
#include "host/PathCase.h"
#include "host/ShortText.h"

#include <limits>
#include <sys/stat.h>
#include <vector>

namespace gates {
namespace {

// Starts with a space because it is appended directly after a comma in the netlist's fallback
// messages.
constexpr const char* kSetTo8 = " MAXIMUM NUMBER OF GATE INPUTS SET TO 8";
constexpr const char* kLimitedTo = "MAXIMUM NUMBER OF GATE INPUTS WILL BE LIMITED TO ";
// Appended to every schematic header failure and to a component geometry fault.
constexpr const char* kAborted = ", SCHEMATICS GENERATION ABORTED";

/// A special file stands under the library's name (a fifo would never end the reading): refused
/// before it is opened. A directory cannot be opened, and is a library not found.
bool specialFile(std::string_view path) {
    // A path that stat cannot see gives false here, so a missing library falls through to the open
    // attempt and is reported as not found rather than as a special file.
    struct stat info {};
    return ::stat(host::resolveExisting(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
           !S_ISDIR(info.st_mode);
}

// A blank line (empty first word) and a line whose first word starts with a double quote are both
// skipped as comments by the header and component readers.
bool isComment(const std::string& word) {
    return word.empty() || word[0] == '"';
}

// Only the first character counts; a non-digit still yields a number (for example 'A' gives 17),
// which the 2..6 range check in ParseLimitWord then rejects, and an empty part gives -1 for the
// same reason.
int digitValue(const std::string& part) {
    return part.empty() ? -1 : part[0] - '0';
}

/// A library number in sheet units; a value the sheet cannot hold is a read error, so the
/// arithmetic never overflows.
std::int32_t sheetUnits(std::string_view word, bool& absent, bool& error) {
    const std::int32_t value = convert::TokenToInt(word, absent, error);
    // kLargest is 2147483647 / 16 = 134217727, so any accepted value times 16 stays within int32;
    // for example 40 becomes 640 sheet units.
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max() / kGridStep;
    if (value > kLargest || value < -kLargest) {
        error = true;
        return 0;
    }
    return value * kGridStep;
}

// A missing word sets error but is still passed to sheetUnits, so the caller always gets a value
// and only checks the flag once the whole line is read.
std::int32_t requiredNumber(host::Tokenizer& tokens, std::string_view line, bool& error) {
    const std::string word = tokens.NextWord(line);
    if (word.empty()) {
        error = true;
    }
    bool absent = false;
    return sheetUnits(word, absent, error);
}

/// Inputs of the gate a component name stands for: BUF, INV, IFF and DUMMY 1, AND2 .. NOR6 the
/// number in the name; -1 for names that are no gate.
int gateInputs(const std::string& name) {
    if (name == "BUF" || name == "INV" || name == "IFF" || name == "DUMMY") {
        return 1;
    }
    // The length test (family length plus one digit) keeps "AND3" from matching NAND and "NOR2"
    // from matching OR, so the order of families does not matter. A digit outside 2..6, as in
    // "AND1" or "AND7", gives -1.
    for (const char* family : {"NAND", "NOR", "AND", "OR"}) {
        const std::string head(family);
        if (name.size() == head.size() + 1 && name.compare(0, head.size(), head) == 0 &&
            name.back() >= '2' && name.back() <= '0' + kMaxComponentInputs) {
            return name.back() - '0';
        }
    }
    return -1;
}

bool isFlipFlop(const std::string& name) {
    return name == "DFF" || name == "TFF" || name == "JKFF" || name == "SRFF";
}

bool isDrawnComponent(const std::string& name) {
    return gateInputs(name) > 0 || isFlipFlop(name) || name == "PORTIN" || name == "PORTOUT" ||
           name == "VSS" || name == "VDD";
}

} // namespace

// Its twin for the drawings is `drawable` in import/GateSymbols.cpp; change both together.
std::string CheckComponentGeometry(const LibraryComponent& c) {
    // Slots are numbered from 1, matching the pin numbers on a component line; slot 0 is never
    // read here.
    const auto in = [&](int k) { return c.InputPresent[static_cast<std::size_t>(k)]; };
    const auto out = [&](int k) { return c.OutputPresent[static_cast<std::size_t>(k)]; };
    const std::string& name = c.Name;
    const bool port = name == "PORTIN" || name == "PORTOUT";

    // Numbers first: what follows adds them up, and the sheet bounds every sum.
    std::vector<SheetPoint> pins;
    for (int k = 1; k <= kMaxComponentInputs; ++k) {
        if (in(k)) {
            pins.push_back(c.InputPins[static_cast<std::size_t>(k)]);
        }
    }
    for (int k = 1; k <= kMaxComponentOutputs; ++k) {
        if (out(k)) {
            pins.push_back(c.OutputPins[static_cast<std::size_t>(k)]);
        }
    }
    for (const SheetPoint& p : pins) {
        // Pins must lie strictly inside ±999 units; a pin at that distance or further would be
        // taken for an absent one by routing.
        if (p.x <= -kAbsentPinDistance || p.x >= kAbsentPinDistance ||
            p.y <= -kAbsentPinDistance || p.y >= kAbsentPinDistance) {
            return "PIN TOO FAR FROM THE ORIGIN";
        }
    }
    if (c.Width > kSheetWidth || c.Height > kSheetHeight) {
        return "EXTENT LARGER THAN THE SHEET";
    }
    for (const SheetPoint& p : {c.Offset, c.TurnedOffset}) {
        if (p.x < -kSheetWidth || p.x > kSheetWidth || p.y < -kSheetWidth || p.y > kSheetWidth) {
            return "ORIGIN OFFSET LARGER THAN THE SHEET";
        }
    }
    // A port is the only component allowed a width of 0, and no component may have a height of 0.
    if (c.Height <= 0 || c.Width < 0 || (c.Width == 0 && !port)) {
        return "EXTENT NOT ABOVE 0";
    }

    const int gate = gateInputs(name);
    if (gate > 0) {
        for (int k = 1; k <= kMaxComponentInputs; ++k) {
            // Pins 1..n must be present and n+1..6 absent; for example an AND3 with pin 4 present
            // fails here.
            if (in(k) != (k <= gate)) {
                return gate == 1 ? std::string("INPUT PIN 1 EXPECTED, AND NO OTHERS")
                                 : "INPUT PINS 1 TO " + std::to_string(gate) +
                                       " EXPECTED, AND NO OTHERS";
            }
        }
        if (!out(1)) {
            return "OUTPUT PIN MISSING";
        }
    } else if (isFlipFlop(name)) {
        const bool twoData = name == "JKFF" || name == "SRFF";
        if (!in(1) || (twoData && !in(2))) {
            return twoData ? "INPUT PINS 1 AND 2 EXPECTED" : "DATA INPUT PIN MISSING";
        }
        if (!in(3)) {
            return "CLOCK PIN MISSING";
        }
        if (!out(1) || !out(2)) {
            return "Q AND INVERTED Q PINS EXPECTED";
        }
        // Only for DFF and TFF, where input 2 is free for the scan input.
        if (!twoData && in(6) && !in(2)) {
            return "TEST-MODE PIN WITHOUT SCAN INPUT PIN";
        }
    } else if (name == "PORTIN" || name == "PORTOUT") {
        const bool input = name == "PORTIN";
        const bool present = input ? out(1) : in(1);
        const SheetPoint at = input ? c.OutputPins[1] : c.InputPins[1];
        // The port's single pin is its output 1 for PORTIN and its input 1 for PORTOUT, and it
        // must sit at (0,0).
        if (!present || !(at == SheetPoint{})) {
            return "PORT PIN NOT AT ITS ORIGIN";
        }
    } else if (!out(1)) {
        return "OUTPUT PIN MISSING";
    }

    if (c.Symbol == "DUMMY" && name != "DUMMY" && name != "BUF") {
        return "ONLY BUF AND DUMMY MAY BE DRAWN AS NOTHING";
    }
    for (const SheetPoint& p : pins) {
        // The box spans 0..Width by 0..Height inclusive, so a pin on the edge passes.
        if (p.x < 0 || p.y < 0 || p.x > c.Width || p.y > c.Height) {
            return "PIN OUTSIDE ITS BOX";
        }
    }
    for (std::size_t i = 0; i < pins.size(); ++i) {
        for (std::size_t j = i + 1; j < pins.size(); ++j) {
            // With a real symbol every pin needs its own point; with the DUMMY symbol the opposite
            // holds, so both tests share one pairwise loop.
            if (pins[i] == pins[j] && c.Symbol != "DUMMY") {
                return "TWO PINS AT ONE POINT";
            }
            if (!(pins[i] == pins[j]) && c.Symbol == "DUMMY") {
                // Drawn as nothing, so its pins must meet.
                return "PINS OF A SYMBOL DRAWN AS NOTHING APART";
            }
        }
    }
    return {};
}

LimitWord ParseLimitWord(std::string_view word, bool invOption) {
    // Slashes become spaces so that "4/3" splits into the two words "4" and "3".
    std::string spaced(word);
    for (char& c : spaced) {
        if (c == '/') {
            c = ' ';
        }
    }
    host::Tokenizer tokens;
    const std::string n = tokens.FirstToken(spaced);
    const std::string m = tokens.NextWord(spaced);
    LimitWord result;
    // With the INV option and a second part, "4/3" gives output-gate limit 4 and gate-input limit
    // 3; otherwise both limits come from the first part and any second part is ignored, though it
    // must still be at most one character.
    if (invOption && !m.empty()) {
        result.GateInputLimit = digitValue(m);
        result.OutputGateLimit = digitValue(n);
    } else {
        result.GateInputLimit = digitValue(n);
        result.OutputGateLimit = digitValue(n);
    }
    auto inRange = [](int v) { return v >= 2 && v <= 6; };
    // For example "7" is illegal (outside 2..6), as are "45" and "" (the first part must be
    // exactly one character).
    result.Legal = n.size() == 1 && m.size() <= 1 && inRange(result.GateInputLimit) &&
                   inRange(result.OutputGateLimit);
    return result;
}

LibraryHeader ReadHeaderSection(host::TextFile& file, bool invOption, HeaderRules rules) {
    LibraryHeader header;
    host::Tokenizer tokens;
    const std::string first = host::UpperStr(file.readLine());
    const std::string keyword = tokens.FirstToken(first);
    if (keyword == "NO_LIBRARY") {
        header.Kind = HeaderKind::NoLibrary;
        return header;
    }
    if (keyword != "LIBRARY") {
        // Any other first word leaves Kind as Other, which both callers report as an illegal
        // library.
        return header;
    }
    header.Kind = HeaderKind::Library;
    header.Name = tokens.NextWord(first);

    std::string word;
    bool found = false;
    while (!found && !file.eof()) {
        const std::string line = host::UpperStr(file.readLine());
        word = tokens.FirstToken(line);
        if (isComment(word)) {
            continue;
        }
        // The limit word is the first word of the first line that is neither a comment nor
        // OPTIONS. Under netlist rules an OPTIONS line is simply passed over by the loop.
        if (word != "OPTIONS") {
            found = true;
        } else if (rules == HeaderRules::Schematic) {
            // The options change nothing; the limit line is the next line with a first word,
            // whatever that word is.
            while (!tokens.NextWord(line).empty()) {
            }
            while (!found && !file.eof()) {
                word = tokens.FirstToken(file.readLine());
                found = !word.empty();
            }
        }
    }
    // Reaching the end of the file without a limit line leaves LimitFound false, which both
    // callers treat as an illegal library.
    if (found) {
        header.LimitFound = true;
        header.Limits = ParseLimitWord(word, invOption);
    }
    return header;
}

std::string ReadNetlistLibraryHeader(host::TextFile& file, std::string_view path, bool invOption,
                                     GateLimits& limits) {
    // Set before any check so that every early return leaves the default limits in place.
    limits.GateInputLimit = kDefaultGateInputLimit;
    limits.OutputGateLimit = kDefaultGateInputLimit;
    if (specialFile(path)) {
        host::consoleLine();
        host::consoleLine("GATE LIBRARY " + std::string(path) + " IS NO REGULAR FILE," + kSetTo8);
        return "NO LIBRARY";
    }
    if (!host::OpenForReading(file, path)) {
        host::consoleLine();
        host::consoleLine(std::string("GATE LIBRARY NOT FOUND,") + kSetTo8);
        return "NO LIBRARY";
    }
    const LibraryHeader header = ReadHeaderSection(file, invOption, HeaderRules::Netlist);
    // Only the header is needed, so the file is closed before the result is judged.
    host::CloseLoggedFile(file);
    if (header.Kind == HeaderKind::NoLibrary) {
        host::consoleLine();
        host::consoleLine(std::string("USING NO GATE LIBRARY,") + kSetTo8);
        return "NO LIBRARY";
    }
    if (header.Kind != HeaderKind::Library || !header.LimitFound || !header.Limits.Legal) {
        host::consoleLine();
        host::consoleLine(std::string("ILLEGAL GATE LIBRARY,") + kSetTo8);
        return "NO LIBRARY";
    }
    limits.GateInputLimit = header.Limits.GateInputLimit;
    limits.OutputGateLimit = header.Limits.OutputGateLimit;
    // Starts with a comma because it completes the console line that the caller left open.
    host::consoleLine(", USING LIBRARY " + header.Name);
    host::consoleLine(kLimitedTo + IntToDecStr(limits.GateInputLimit));
    return host::StrPlusStr("LIBRARY ", header.Name);
}

std::string FormatCreatingMessage(std::string_view resultFileName, std::size_t maxLength) {
    std::string text = host::StrPlusStr("CREATING ispTOOLS SCHEMATICS FILE ", resultFileName);
    text = host::StrPlusStr(text, ",\r\n   USING LIBRARY:");
    // The cut applies to the whole message head, including the result file name.
    return host::cutShort(text, maxLength);
}

bool ReadLibraryHeader(GateLibrary& library, GateLimits& limits, host::TextFile& file,
                       std::string_view path, convert::MinimizedResult& model) {
    auto fail = [&](const char* what) {
        host::consoleLine(std::string(what) + kAborted);
        model.ConvertError = true;
        return false;
    };
    if (specialFile(path)) {
        // The temporary string lives until the end of the statement, so the pointer from c_str
        // stays valid for the whole fail call.
        return fail(("GATE LIBRARY " + std::string(path) + " IS NO REGULAR FILE").c_str());
    }
    if (!host::OpenForReading(file, path)) {
        return fail("GATE LIBRARY NOT FOUND");
    }
    const LibraryHeader header = ReadHeaderSection(file, model.InvOption, HeaderRules::Schematic);
    if (header.Kind == HeaderKind::NoLibrary) {
        return fail("NO GATE LIBRARY SPECIFIED");
    }
    if (header.Kind != HeaderKind::Library || !header.LimitFound || !header.Limits.Legal) {
        return fail("ILLEGAL GATE LIBRARY");
    }
    library.LibraryName = header.Name;
    limits.GateInputLimit = header.Limits.GateInputLimit;
    limits.OutputGateLimit = header.Limits.OutputGateLimit;
    // The message head is printed with the library name after it, on the same console line.
    host::consoleLine(FormatCreatingMessage(model.ResultFileName) + " " + library.LibraryName);
    host::consoleLine(kLimitedTo + IntToDecStr(limits.GateInputLimit));
    return true;
}

void ClearComponents(GateLibrary& library) {
    // Every slot is reset, including entry 0 and the slots beyond the old count.
    for (LibraryComponent& component : library.Components) {
        component.Name.clear();
        component.Symbol.clear();
        component.InputPinCount = 0;
        component.OutputPinCount = 0;
        component.InputPins.fill({});
        component.OutputPins.fill({});
        component.InputPresent.fill(false);
        component.OutputPresent.fill(false);
        component.Width = 0;
        component.Height = 0;
    }
    library.ComponentCount = 0;
}

void ReadPinSpec(host::Tokenizer& tokens, std::string_view line, SheetPoint& pin, bool& absent,
                 bool& activeLow, bool& error) {
    const std::string word = tokens.NextWord(line);
    std::string x, y;
    bool letter = false;
    for (char c : word) {
        // Either letter splits the word: "3L5" gives x "3", y "5" and active low, while "3H5"
        // gives active high.
        if (c == 'H' || c == 'h' || c == 'L' || c == 'l') {
            activeLow = c == 'L' || c == 'l';
            letter = true;
        } else if (letter) {
            y += c;
        } else {
            x += c;
        }
    }
    // Without a letter the word is x alone and y is the next word on the line, as in "3 5".
    if (!letter) {
        y = tokens.NextWord(line);
    }
    if (x.empty() || y.empty()) {
        error = true;
    }
    bool xAbsent = false;
    // Absence of x is not reported; only a missing y makes the pin absent.
    pin.x = sheetUnits(x, xAbsent, error);
    pin.y = sheetUnits(y, absent, error);
}

void ReadSymbolOffsets(GateLibrary& library, int index, host::Tokenizer& tokens,
                       std::string_view line, bool& error) {
    LibraryComponent& component = library.Components[static_cast<std::size_t>(index)];
    component.Offset.x = requiredNumber(tokens, line, error);
    component.Offset.y = requiredNumber(tokens, line, error);
    component.TurnedOffset.x = requiredNumber(tokens, line, error);
    component.TurnedOffset.y = requiredNumber(tokens, line, error);
}

void ReadLibraryComponents(GateLibrary& library, host::TextFile& file,
                           convert::MinimizedResult& model) {
    host::Tokenizer tokens;
    int count = 0;
    for (;;) {
        std::string line = file.readLine();
        std::string first = tokens.FirstToken(line);
        // Comment lines before a component are skipped, but only while the file has not ended.
        while (!file.eof() && isComment(first)) {
            line = file.readLine();
            first = tokens.FirstToken(line);
        }
        // The file's last line is never a component: a library ends after its last one.
        if (file.eof()) {
            break;
        }
        // Checked before the increment, so components fill slots 1..100 and only a 101st line
        // reports the file as too long.
        if (count == kMaxComponents) {
            host::consoleLine("LIBRARY FILE TOO LONG");
            model.ConvertError = true;
            break;
        }
        // Pre-increment keeps entry 0 unused, as FindComponent relies on 0 meaning no match.
        LibraryComponent& component = library.Components[static_cast<std::size_t>(++count)];
        bool error = false;
        component.Name = host::UpperStr(first);
        component.Symbol = tokens.NextWord(line);
        if (component.Symbol.empty()) {
            error = true;
        }
        component.InputPinCount = 0;
        for (int p = 1; p <= kMaxComponentInputs; ++p) {
            // Input pins 4 and 5 default to active low; ReadPinSpec keeps the default unless the
            // field carries an H or L letter.
            bool activeLow = p == 4 || p == 5;
            bool absent = false;
            ReadPinSpec(tokens, line, component.InputPins[static_cast<std::size_t>(p)], absent,
                        activeLow, error);
            component.InputActiveLow[static_cast<std::size_t>(p)] = activeLow;
            component.InputPresent[static_cast<std::size_t>(p)] = !absent;
            if (!absent) {
                ++component.InputPinCount;
            }
        }
        component.OutputPinCount = 0;
        for (int p = 1; p <= kMaxComponentOutputs; ++p) {
            SheetPoint& pin = component.OutputPins[static_cast<std::size_t>(p)];
            // An output pin's x is always required; only its y may be absent, and an absent y
            // marks the pin as not present.
            pin.x = requiredNumber(tokens, line, error);
            const std::string y = tokens.NextWord(line);
            if (y.empty()) {
                error = true;
            }
            bool absent = false;
            pin.y = sheetUnits(y, absent, error);
            component.OutputPresent[static_cast<std::size_t>(p)] = !absent;
            if (!absent) {
                ++component.OutputPinCount;
            }
        }
        component.Width = requiredNumber(tokens, line, error);
        component.Height = requiredNumber(tokens, line, error);
        ReadSymbolOffsets(library, count, tokens, line, error);
        // The bad component stays counted in ComponentCount, but ConvertError stops the geometry
        // check below.
        if (error) {
            model.ConvertError = true;
            host::consoleLine();
            host::consoleLine("ERROR READING LIBRARY FILE");
            break;
        }
        // A component read from the file's last line ends the loop here, without trying a further
        // read.
        if (file.eof()) {
            break;
        }
    }
    library.ComponentCount = count;
    host::CloseLoggedFile(file);
    // This also returns when the caller had set ConvertError before this call, so no geometry is
    // checked then.
    if (model.ConvertError) {
        return;
    }
    // Only the components a drawing looks up: the first of each name the network uses.
    for (int i = 1; i <= count; ++i) {
        const LibraryComponent& component = library.Components[static_cast<std::size_t>(i)];
        // FindComponent returns the first index of a name, so a later duplicate is never checked;
        // and only the first geometry fault is reported.
        if (!isDrawnComponent(component.Name) || FindComponent(library, component.Name) != i) {
            continue;
        }
        const std::string fault = CheckComponentGeometry(component);
        if (!fault.empty()) {
            host::consoleLine("ILLEGAL GATE LIBRARY COMPONENT " + component.Name + ": " + fault +
                              kAborted);
            model.ConvertError = true;
            return;
        }
    }
}

int FindComponent(const GateLibrary& library, std::string_view name) {
    // A linear search over 1..ComponentCount; the first match wins, so a repeated name shadows
    // later entries.
    for (int i = 1; i <= library.ComponentCount; ++i) {
        if (library.Components[static_cast<std::size_t>(i)].Name == name) {
            return i;
        }
    }
    return 0;
}

int GateInputCount(const GateLibrary& library, GateKind kind) {
    const std::string name = ComponentTypeName(kind);
    const int index = FindComponent(library, name);
    // The count is the number of input pins read as present, not the number in the gate's name.
    if (index > 0) {
        return library.Components[static_cast<std::size_t>(index)].InputPinCount;
    }
    // Without a library component, DUMMY still counts as one input and every other kind counts as
    // none.
    return name == "DUMMY" ? 1 : 0;
}

} // namespace gates
