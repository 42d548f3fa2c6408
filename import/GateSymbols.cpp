/*
 * Reads gate symbol libraries, text files named *.LIB, with the same rules as the converter and
 * turns each component line into a SymbolShape: named pins, a body size and origin offsets, all in
 * sheet units of 16 per library unit. Any line that fails a check rejects the whole library.
 * librariesIn loads every valid library of a folder in name order. resolveSymbols first picks the
 * library that best matches a sheet's wiring, then gives each placed symbol the first candidate
 * shape whose pins meet the wires, or falls back to a box with a note. pinOnSheet and bodyOnSheet
 * map library offsets onto the sheet by orientation.
 */
#include "import/GateSymbols.h"

#include "import/ImportText.h"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <limits>
#include <map>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace import {
namespace {

// Every library number is multiplied by this to give sheet units.
constexpr std::int32_t kGrid = 16;
constexpr std::size_t kLineLimit = 255;
// More component lines than this reject the library.
constexpr std::size_t kComponentLimit = 100;

constexpr const char* kSeparators = " \t,;|";

// The same characters as kSeparators.
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '|';
}

/// Whether the line's first word begins with a double quote.
bool startsComment(const std::string& line) {
    const std::size_t first = line.find_first_not_of(kSeparators);
    return first != std::string::npos && line[first] == '"';
}

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

/// The words of one library line as the converter's tokenizer gives them: a word that begins
/// with a double quote or '#' ends the line's words (the first word may begin with '#').
class Words {
public:
    // Only a view is kept, so the line must outlive the Words object.
    explicit Words(std::string_view line) : line_(line) {}
    std::string first() { return take(true); }
    std::string next() { return take(false); }

private:
    // Example: in `AND2 x "note`, "AND2" and "x" are returned, then "" for the quoted word and for
    // everything after it.
    std::string take(bool first) {
        while (at_ < line_.size() && isSeparator(line_[at_])) {
            ++at_;
        }
        const std::size_t start = at_;
        while (at_ < line_.size() && !isSeparator(line_[at_])) {
            ++at_;
        }
        std::string word(line_.substr(start, at_ - start));
        if (!word.empty() && (word[0] == '"' || (!first && word[0] == '#'))) {
            at_ = line_.size();
            return {};
        }
        return word;
    }
    std::string_view line_;
    std::size_t at_ = 0;
};

/// A library number as the converter's reader takes it: '*' (absent, read as 128) or digits
/// with an optional leading '-', where a lone '-' reads as 0 and holds no digit; a number the
/// sheet cannot hold in sheet units is refused.
std::optional<std::int32_t> libraryNumber(const std::string& word) {
    if (word == "*") {
        return 128;
    }
    if (word.empty()) {
        return std::nullopt;
    }
    // Index of the first digit, 1 when a '-' leads.
    const std::size_t digits = word[0] == '-' ? 1 : 0;
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max() / kGrid;
    std::int64_t value = 0;
    for (std::size_t i = digits; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') {
            return std::nullopt;
        }
        // The value is capped at kLargest + 1 so that long digit strings cannot overflow. kLargest
        // is 134217727, so "134217728" is refused because it times 16 would exceed int32.
        value = std::min<std::int64_t>(value * 10 + (word[i] - '0'), kLargest + 1);
    }
    if (value > kLargest) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(digits ? -value : value);
}

// Decides whether a pin is present: a '*' reads as 128 but holds no digit, so that pin is absent.
bool holdsDigit(const std::string& word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct PinField {
    SheetPoint at;
    bool present = false;
    bool activeLow = false;
};

/// "x y", or one word "xLy" / "xHy" whose letter sets the polarity.
std::optional<PinField> pinField(Words& words, bool activeLow) {
    const std::string word = words.next();
    std::string x, y;
    bool letter = false;
    for (const char c : word) {
        if (c == 'H' || c == 'h' || c == 'L' || c == 'l') {
            activeLow = c == 'L' || c == 'l';
            letter = true;
        } else {
            (letter ? y : x) += c;
        }
    }
    if (!letter) {
        y = words.next();
    }
    const auto px = libraryNumber(x);
    const auto py = libraryNumber(y);
    if (x.empty() || y.empty() || !px || !py) {
        return std::nullopt;
    }
    return PinField{{*px * kGrid, *py * kGrid}, holdsDigit(y), activeLow};
}

std::optional<std::int32_t> numberField(Words& words) {
    const auto value = libraryNumber(words.next());
    return value ? std::optional<std::int32_t>(*value * kGrid) : std::nullopt;
}

/// The pin names a person reads beside the pins: gate inputs by number and the output Y;
/// flip-flops by their roles, "n" before an active-low control input as on the ports.
std::string pinName(const std::string& component, bool output, int k, bool activeLow) {
    if (!isFlipFlop(component)) {
        return output ? (k == 1 ? "Y" : "Y" + std::to_string(k)) : std::to_string(k);
    }
    if (output) {
        return k == 1 ? "Q" : "Q'";
    }
    const char kind = component[0];
    std::string name;
    switch (k) {
    case 1:
        name = std::string(1, kind);
        break;
    case 2:
        name = kind == 'J' ? "K" : kind == 'S' ? "R" : "SI";
        break;
    case 3:
        name = "CLK";
        break;
    case 4:
        name = "RST";
        break;
    case 5:
        name = "PRST";
        break;
    default:
        name = "TSTM";
        break;
    }
    return (k >= 3 && activeLow ? "n" : "") + name;
}

/// One component line's fields in sheet units, pins by their place in the line.
struct ComponentFields {
    std::string component;
    std::string symbol;
    // Index 0 is unused, so a pin's index is its number in the line.
    std::array<PinField, 7> inputs{};  ///< 1..6
    std::array<PinField, 3> outputs{}; ///< 1..2
    std::int32_t width = 0;
    std::int32_t height = 0;
    SheetPoint offset;
    SheetPoint turnedOffset;
};

std::optional<ComponentFields> componentFields(const std::string& line) {
    Words words(line);
    ComponentFields c;
    c.component = upper(words.first());
    c.symbol = words.next();
    if (c.symbol.empty()) {
        return std::nullopt;
    }
    for (int k = 1; k <= 6; ++k) {
        // Inputs 4 and 5 default to active-low unless their word carries an H.
        const auto pin = pinField(words, k == 4 || k == 5);
        if (!pin) {
            return std::nullopt;
        }
        c.inputs[static_cast<std::size_t>(k)] = *pin;
    }
    for (int k = 1; k <= 2; ++k) {
        // Outputs take two plain numbers only; the letter form is not read for them.
        const std::string xw = words.next();
        const std::string yw = words.next();
        const auto x = libraryNumber(xw);
        const auto y = libraryNumber(yw);
        if (!x || !y) {
            return std::nullopt;
        }
        c.outputs[static_cast<std::size_t>(k)] = {{*x * kGrid, *y * kGrid}, holdsDigit(yw), false};
    }
    // A missing trailing field comes back as "", which libraryNumber refuses, so short lines are
    // rejected. Words after the last field are ignored.
    const auto width = numberField(words);
    const auto height = numberField(words);
    const auto dx = numberField(words);
    const auto dy = numberField(words);
    const auto tx = numberField(words);
    const auto ty = numberField(words);
    if (!width || !height || !dx || !dy || !tx || !ty) {
        return std::nullopt;
    }
    c.width = *width;
    c.height = *height;
    c.offset = {*dx, *dy};
    c.turnedOffset = {*tx, *ty};
    return c;
}

/// Inputs of the gate a component name stands for, or -1 for names that are no gate.
int gateInputs(const std::string& name) {
    if (name == "BUF" || name == "INV" || name == "IFF" || name == "DUMMY") {
        return 1;
    }
    // Example: "NAND3" gives 3, while "OR7" and a bare "AND" give -1. The length check keeps
    // "NAND2" from matching "AND".
    for (const std::string head : {"NAND", "NOR", "AND", "OR"}) {
        if (name.size() == head.size() + 1 && name.compare(0, head.size(), head) == 0 &&
            name.back() >= '2' && name.back() <= '6') {
            return name.back() - '0';
        }
    }
    return -1;
}

bool isDrawnComponent(const std::string& name) {
    return gateInputs(name) > 0 || isFlipFlop(name) || name == "PORTIN" || name == "PORTOUT" ||
           name == "VSS" || name == "VDD";
}

/// Whether the converter draws with the component: the twin of CheckComponentGeometry in
/// convert/gates/GateLibrary.cpp, which the import programs may not link.
bool drawable(const ComponentFields& c) {
    const auto in = [&](int k) { return c.inputs[static_cast<std::size_t>(k)].present; };
    const auto out = [&](int k) { return c.outputs[static_cast<std::size_t>(k)].present; };
    const std::string& name = c.component;
    const bool port = name == "PORTIN" || name == "PORTOUT";
    constexpr std::int32_t kAbsentPinDistance = 999;

    std::vector<SheetPoint> pins;
    for (int k = 1; k <= 6; ++k) {
        if (in(k)) {
            pins.push_back(c.inputs[static_cast<std::size_t>(k)].at);
        }
    }
    for (int k = 1; k <= 2; ++k) {
        if (out(k)) {
            pins.push_back(c.outputs[static_cast<std::size_t>(k)].at);
        }
    }
    // Limits apply in sheet units: a library coordinate of 62 gives 992 and passes, while 63 gives
    // 1008 and is refused.
    for (const SheetPoint& p : pins) {
        if (p.x <= -kAbsentPinDistance || p.x >= kAbsentPinDistance || p.y <= -kAbsentPinDistance ||
            p.y >= kAbsentPinDistance) {
            return false;
        }
    }
    if (c.width > kSheetWidth || c.height > kSheetHeight) {
        return false;
    }
    for (const SheetPoint& p : {c.offset, c.turnedOffset}) {
        if (p.x < -kSheetWidth || p.x > kSheetWidth || p.y < -kSheetWidth || p.y > kSheetWidth) {
            return false;
        }
    }
    // Only ports may have a zero width.
    if (c.height <= 0 || c.width < 0 || (c.width == 0 && !port)) {
        return false;
    }

    const int gate = gateInputs(name);
    // Example: AND3 needs inputs 1 to 3 present and 4 to 6 absent, plus output 1.
    if (gate > 0) {
        for (int k = 1; k <= 6; ++k) {
            if (in(k) != (k <= gate)) {
                return false;
            }
        }
        if (!out(1)) {
            return false;
        }
    } else if (isFlipFlop(name)) {
        const bool twoData = name == "JKFF" || name == "SRFF";
        // Both outputs, the data input 1 and the clock 3 are required. JK and SR also need input
        // 2, and on the other flip-flops input 6 needs input 2.
        if (!in(1) || (twoData && !in(2)) || !in(3) || !out(1) || !out(2) ||
            (!twoData && in(6) && !in(2))) {
            return false;
        }
    } else if (port) {
        const bool input = name == "PORTIN";
        // A PORTIN's single pin is its output 1 and a PORTOUT's is its input 1, and either must
        // sit at the origin.
        const PinField& pin = input ? c.outputs[1] : c.inputs[1];
        if (!pin.present || !(pin.at == SheetPoint{})) {
            return false;
        }
    } else if (!out(1)) {
        return false;
    }

    // The DUMMY symbol, which is drawn as nothing, is allowed only for DUMMY and BUF.
    if (c.symbol == "DUMMY" && name != "DUMMY" && name != "BUF") {
        return false;
    }
    // Every pin must lie on the body box, from (0, 0) to (width, height).
    for (const SheetPoint& p : pins) {
        if (p.x < 0 || p.y < 0 || p.x > c.width || p.y > c.height) {
            return false;
        }
    }
    for (std::size_t i = 0; i < pins.size(); ++i) {
        for (std::size_t j = i + 1; j < pins.size(); ++j) {
            // Drawn as nothing, its pins must meet; drawn, each pin has a point of its own.
            if ((pins[i] == pins[j]) != (c.symbol == "DUMMY")) {
                return false;
            }
        }
    }
    return true;
}

SymbolShape shapeOf(const ComponentFields& c) {
    SymbolShape shape;
    shape.component = c.component;
    shape.symbol = c.symbol;
    // Inputs come before outputs, each in line order; samePins compares pins by this index.
    for (int k = 1; k <= 6; ++k) {
        const PinField& pin = c.inputs[static_cast<std::size_t>(k)];
        if (pin.present) {
            shape.pins.push_back(SymbolPin{pinName(c.component, false, k, pin.activeLow), pin.at,
                                           false, pin.activeLow});
        }
    }
    for (int k = 1; k <= 2; ++k) {
        const PinField& pin = c.outputs[static_cast<std::size_t>(k)];
        if (pin.present) {
            shape.pins.push_back(
                SymbolPin{pinName(c.component, true, k, false), pin.at, true, false});
        }
    }
    shape.width = c.width;
    shape.height = c.height;
    shape.offset = c.offset;
    shape.turnedOffset = c.turnedOffset;
    return shape;
}

/// Lines as the converter reads them: CR LF, LF and a CR alone each end a line (twin of the
/// host's text file reading), cut to 255 characters, the file ending at character 26.
std::vector<std::string> libraryLines(std::string_view text) {
    // When no character 26 is found, find gives npos and the whole text is kept.
    text = text.substr(0, text.find('\x1a'));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            // Empty lines are kept as lines; only an unterminated last line is dropped when it is
            // empty.
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    for (std::string& l : lines) {
        if (l.size() > kLineLimit) {
            l.resize(kLineLimit);
        }
    }
    return lines;
}

// A first word beginning with '#' is a word here, not a comment, because first() accepts it.
bool commentOrEmpty(const std::string& line) {
    const std::string word = Words(line).first();
    return word.empty() || word[0] == '"';
}

// Examples: "4" and "4/8" are valid, while "7", "4/10" and "/4" are not.
bool limitWordValid(std::string word) {
    std::replace(word.begin(), word.end(), '/', ' ');
    Words parts(word);
    const std::string first = parts.next();
    const std::string second = parts.next();
    const auto digit = [](const std::string& part) {
        return part.size() == 1 && part[0] >= '2' && part[0] <= '6';
    };
    return digit(first) && (second.empty() || second.size() == 1);
}

} // namespace

// Exact upper-case names; componentFields upper-cases the component first.
bool isFlipFlop(std::string_view component) {
    return component == "DFF" || component == "TFF" || component == "JKFF" || component == "SRFF";
}

// Returns the first shape with the symbol, compared with regard to case.
const SymbolShape* SymbolLibrary::find(std::string_view symbol) const {
    for (const SymbolShape& shape : shapes) {
        if (shape.symbol == symbol) {
            return &shape;
        }
    }
    return nullptr;
}

std::optional<SymbolLibrary> readSymbolLibrary(std::string_view text, const std::string& file) {
    const std::vector<std::string> lines = libraryLines(text);
    // The first word of the first line must be LIBRARY, in any case.
    if (lines.empty() || upper(Words(lines[0]).first()) != "LIBRARY") {
        return std::nullopt;
    }
    std::size_t i = 1;
    while (i < lines.size() && commentOrEmpty(lines[i])) {
        ++i;
    }
    if (i < lines.size() && upper(Words(lines[i]).first()) == "OPTIONS") {
        // Comment lines are not skipped here: a comment before the limit is no limit.
        ++i;
        while (i < lines.size() && lines[i].find_first_not_of(kSeparators) == std::string::npos) {
            ++i;
        }
    }
    if (i >= lines.size() || startsComment(lines[i]) ||
        !limitWordValid(upper(Words(lines[i]).first()))) {
        return std::nullopt;
    }
    SymbolLibrary library;
    library.file = file;
    // The converter never takes the file's last line as a component.
    std::size_t taken = 0;
    std::set<std::string> names;
    for (++i; i + 1 < lines.size(); ++i) {
        if (commentOrEmpty(lines[i])) {
            continue;
        }
        // Comment and empty lines are not counted; the 101st component line rejects the library.
        if (++taken > kComponentLimit) {
            return std::nullopt;
        }
        const auto fields = componentFields(lines[i]);
        if (!fields) {
            return std::nullopt;
        }
        // Only the first component of a name is looked up, so only it must be drawable.
        const bool first = names.insert(fields->component).second;
        if (first && isDrawnComponent(fields->component) && !drawable(*fields)) {
            return std::nullopt;
        }
        // DUMMY symbols are checked and counted but stored as no shape, so find never returns
        // them.
        if (fields->symbol != "DUMMY") {
            library.shapes.push_back(shapeOf(*fields));
        }
    }
    return library;
}

std::vector<SymbolLibrary> librariesIn(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // Matches the extension in any case. Names are sorted bytewise, which gives
            // resolveSymbols its tie order.
            if (name.size() > 4 && upper(name.substr(name.size() - 4)) == ".LIB") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<SymbolLibrary> libraries;
    for (const std::string& name : names) {
        // Unreadable or rejected files are skipped without notice. The stored file name has no
        // directory.
        if (const std::optional<std::string> text = readFileWhole(directory + "/" + name)) {
            if (auto library = readSymbolLibrary(*text, name)) {
                libraries.push_back(std::move(*library));
            }
        }
    }
    return libraries;
}

std::string programDirectory() {
    std::string path(4096, '\0');
    // readlink writes no terminating zero, so the string is cut to the returned length. Example:
    // "/usr/bin/tool" gives "/usr/bin", and "/tool" gives "/".
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) {
        return ".";
    }
    path.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

/// The element's position: the symbol line's point less the library's origin offset.
SheetPoint elementOrigin(const SymbolShape& shape, const PlacedSymbol& placed) {
    // Any orientation other than R0, M0 included, uses the turned offset.
    const SheetPoint d = placed.orientation == "R0" ? shape.offset : shape.turnedOffset;
    return {placed.at.x - d.x, placed.at.y - d.y};
}

// Example with origin (100, 200) and pin offset (16, 32): R0 gives (116, 168), M0 gives (84, 168)
// and R90 gives (132, 216). Any other orientation is placed as R0.
std::pair<std::int64_t, std::int64_t> onSheet(const SheetPoint& origin,
                                              const std::string& orientation, std::int64_t px,
                                              std::int64_t py) {
    if (orientation == "M0") {
        return {origin.x - px, origin.y - py};
    }
    if (orientation == "R90") {
        return {origin.x + py, origin.y + px};
    }
    return {origin.x + px, origin.y - py};
}

} // namespace

SheetPoint pinOnSheet(const SymbolShape& shape, const PlacedSymbol& placed, const SymbolPin& pin) {
    const auto [x, y] =
        onSheet(elementOrigin(shape, placed), placed.orientation, pin.offset.x, pin.offset.y);
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

// Maps the corners (0, 0) and (width, height), then orders them, because mirroring or turning can
// swap the sides.
Rect bodyOnSheet(const SymbolShape& shape, const PlacedSymbol& placed) {
    const SheetPoint origin = elementOrigin(shape, placed);
    const auto a = onSheet(origin, placed.orientation, 0, 0);
    const auto b = onSheet(origin, placed.orientation, shape.width, shape.height);
    return {std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
            std::max(a.second, b.second)};
}

namespace {

using PointKey = std::pair<std::int32_t, std::int32_t>;

PointKey key(SheetPoint p) {
    return {p.x, p.y};
}

/// Where the wires of a sheet end and run, for the questions the library choice asks.
class WireIndex {
public:
    // Each wire end is counted per point. Only horizontal and vertical wires are kept as spans, so
    // a diagonal wire is known by its ends only. Port points and port join points are flags.
    explicit WireIndex(const Sheet& sheet) {
        for (const SheetWire& w : sheet.wires) {
            ++ends_[key(w.from)];
            ++ends_[key(w.to)];
            if (w.from.y == w.to.y) {
                rows_[w.from.y].push_back({std::min(w.from.x, w.to.x), std::max(w.from.x, w.to.x)});
            } else if (w.from.x == w.to.x) {
                columns_[w.from.x].push_back(
                    {std::min(w.from.y, w.to.y), std::max(w.from.y, w.to.y)});
            }
        }
        for (const SheetPort& p : sheet.ports) {
            flags_.insert(key(p.at));
            flags_.insert(key(p.joins));
        }
        for (const auto& [point, count] : ends_) {
            const SheetPoint p{point.first, point.second};
            // An end is dangling when one wire ends there, it does not lie strictly inside another
            // wire's span (a T-joint is not dangling) and it is no port point.
            if (count == 1 && !insideWire(p) && !flags_.count(point)) {
                dangling_.push_back(p);
            }
        }
    }
    bool isEnd(SheetPoint p) const { return ends_.count(key(p)) != 0; }
    /// Wire ends that meet nothing of the wiring itself: each must be a pin.
    const std::vector<SheetPoint>& dangling() const { return dangling_; }

private:
    bool insideWire(SheetPoint p) const {
        const auto within = [](const std::map<std::int32_t, std::vector<PointKey>>& lines,
                               std::int32_t line, std::int32_t at) {
            const auto found = lines.find(line);
            if (found == lines.end()) {
                return false;
            }
            return std::any_of(
                found->second.begin(), found->second.end(),
                [at](const PointKey& span) { return at > span.first && at < span.second; });
        };
        return within(rows_, p.y, p.x) || within(columns_, p.x, p.y);
    }
    std::map<PointKey, int> ends_;
    std::map<std::int32_t, std::vector<PointKey>> rows_, columns_;
    std::set<PointKey> flags_;
    std::vector<SheetPoint> dangling_;
};

// defined counts symbols the library names, loose counts dangling ends that are none of its pins,
// and landed counts pins on a wire end.
struct LibraryScore {
    std::size_t defined = 0;
    std::size_t loose = 0;
    std::size_t landed = 0;
    std::size_t unmet = 0; ///< pins that meet no wire end
};

// Compares geometry and pin names only, so shapes differing only in polarity count as the same.
bool samePins(const SymbolShape& a, const SymbolShape& b) {
    if (a.pins.size() != b.pins.size() || a.width != b.width || a.height != b.height ||
        !(a.offset == b.offset) || !(a.turnedOffset == b.turnedOffset)) {
        return false;
    }
    for (std::size_t k = 0; k < a.pins.size(); ++k) {
        if (!(a.pins[k].offset == b.pins[k].offset) || a.pins[k].name != b.pins[k].name) {
            return false;
        }
    }
    return true;
}

} // namespace

SheetSymbols resolveSymbols(const Sheet& sheet, const std::vector<SymbolLibrary>& libraries) {
    SheetSymbols result;
    const std::size_t n = sheet.symbols.size();
    result.shapes.assign(n, nullptr);
    result.boxes.assign(n, nullptr);
    // A symbol that no library names stops the work: unknown holds its index, and every shape
    // stays null.
    for (std::size_t i = 0; i < n; ++i) {
        const bool named =
            std::any_of(libraries.begin(), libraries.end(), [&](const SymbolLibrary& l) {
                return l.find(sheet.symbols[i].symbol) != nullptr;
            });
        if (!named) {
            result.unknown = i;
            return result;
        }
    }
    // With no symbols, no library is chosen and library stays empty.
    if (n == 0) {
        return result;
    }
    const WireIndex wires(sheet);

    const auto pinPoints = [&](const SymbolShape& shape, const PlacedSymbol& placed) {
        std::vector<PointKey> points;
        for (const SymbolPin& pin : shape.pins) {
            points.push_back(key(pinOnSheet(shape, placed, pin)));
        }
        return points;
    };

    // The sheet's library: the one that names the most of its symbols, leaves the fewest wire
    // ends loose, meets the most of them and has the fewest pins that meet none (a flip-flop
    // with scan pins the sheet never wired is not the one it was made with); the first by name
    // among equals.
    std::size_t best = 0;
    LibraryScore bestScore;
    for (std::size_t l = 0; l < libraries.size(); ++l) {
        LibraryScore score;
        std::set<PointKey> pins;
        for (const PlacedSymbol& placed : sheet.symbols) {
            if (const SymbolShape* shape = libraries[l].find(placed.symbol)) {
                ++score.defined;
                for (const PointKey& p : pinPoints(*shape, placed)) {
                    pins.insert(p);
                    const bool meets = wires.isEnd({p.first, p.second});
                    score.landed += meets ? 1 : 0;
                    score.unmet += meets ? 0 : 1;
                }
            }
        }
        for (const SheetPoint& p : wires.dangling()) {
            score.loose += pins.count(key(p)) ? 0 : 1;
        }
        // In order: more named, fewer loose, more landed, fewer unmet.
        const bool better =
            l == 0 || std::tie(score.defined, bestScore.loose, score.landed, bestScore.unmet) >
                          std::tie(bestScore.defined, score.loose, bestScore.landed, score.unmet);
        if (better) {
            best = l;
            bestScore = score;
        }
    }
    result.library = libraries[best].file;

    // Pins of every symbol under the sheet's library: a loose end on a symbol's body that is a
    // neighbour's pin does not count against it.
    std::map<PointKey, std::size_t> pinOwner;
    for (std::size_t i = 0; i < n; ++i) {
        if (const SymbolShape* shape = libraries[best].find(sheet.symbols[i].symbol)) {
            for (const PointKey& p : pinPoints(*shape, sheet.symbols[i])) {
                // emplace keeps the first symbol when two symbols share a pin point.
                pinOwner.emplace(p, i);
            }
        }
    }
    // A shape fits when at least one of its pins meets a wire end, or it has no pins, and every
    // dangling end on its body is one of its own pins or another symbol's pin.
    const auto fits = [&](const SymbolShape& shape, std::size_t i) {
        const PlacedSymbol& placed = sheet.symbols[i];
        const std::vector<PointKey> own = pinPoints(shape, placed);
        const bool meets =
            own.empty() || std::any_of(own.begin(), own.end(), [&](const PointKey& p) {
                return wires.isEnd({p.first, p.second});
            });
        if (!meets) {
            return false;
        }
        const Rect body = bodyOnSheet(shape, placed);
        for (const SheetPoint& p : wires.dangling()) {
            const bool onBody =
                p.x >= body.left && p.x <= body.right && p.y >= body.top && p.y <= body.bottom;
            if (!onBody || std::find(own.begin(), own.end(), key(p)) != own.end()) {
                continue;
            }
            const auto owner = pinOwner.find(key(p));
            // A point owned by this same symbol under the chosen library, but missing from this
            // candidate's pins, means the candidate lost a pin the sheet wired.
            if (owner == pinOwner.end() || owner->second == i) {
                return false;
            }
        }
        return true;
    };

    for (std::size_t i = 0; i < n; ++i) {
        const PlacedSymbol& placed = sheet.symbols[i];
        std::vector<const SymbolShape*> candidates;
        const auto consider = [&](const SymbolLibrary& library) {
            const SymbolShape* shape = library.find(placed.symbol);
            if (shape && std::none_of(candidates.begin(), candidates.end(),
                                      [&](const SymbolShape* c) { return samePins(*c, *shape); })) {
                candidates.push_back(shape);
            }
        };
        // The chosen library's shape is tried first, then each library in name order, and shapes
        // equal by samePins are skipped.
        consider(libraries[best]);
        for (const SymbolLibrary& library : libraries) {
            consider(library);
        }
        for (const SymbolShape* shape : candidates) {
            if (fits(*shape, i)) {
                result.shapes[i] = shape;
                break;
            }
        }
        if (!result.shapes[i]) {
            // candidates is never empty here, because the first loop proved that some library
            // names every symbol. The box takes the chosen library's shape when that library names
            // the symbol.
            result.boxes[i] = candidates.front();
            result.notes.push_back("I" + std::to_string(placed.instance) + " (" + placed.symbol +
                                   "): the pins of no gate library meet its wires, so it is "
                                   "drawn as a plain box");
        }
    }
    return result;
}

} // namespace import
