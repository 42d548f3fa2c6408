/*
 * Reads the source whole, checks it as schematic or symbol text, and for a schematic picks the
 * symbol shapes from the gate libraries in the program's own directory and rejects a symbol no
 * library names or a body off the sheet. The drawing is rendered into memory first, so nothing is
 * written until every check has passed. Then the drawing and the result are written, and any
 * earlier error file is removed. On a fault, only BASE.err is written, with the place and the
 * line, and the exit status is 1.
 */
#include "import/ImportProgram.h"

#include "import/GateSymbols.h"
#include "import/ImportText.h"
#include "import/SchematicDrawing.h"
#include "import/SchematicText.h"
#include "import/SymbolText.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

namespace import {
namespace {

// Lowers ASCII letters only and leaves bytes from 0x80 untouched, so the extension match does not
// depend on the locale.
std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Every line, the last included, ends in CR LF; an empty list gives an empty string.
std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The part after the last '/' or '\', or the whole path when it has neither.
std::string fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// What the converter never writes: a symbol that no gate library beside us names, or a body
/// that reaches off the sheet.
std::optional<LineFault> symbolFault(const Sheet& sheet, const SheetSymbols& symbols,
                                     const std::string& directory,
                                     const std::vector<std::string>& lines) {
    // Line numbers count from 1. The guard gives an empty line text when the number is past the
    // split lines; a number of 0 wraps to the largest size_t and also gets an empty text.
    const auto at = [&](const PlacedSymbol& s, std::string what) {
        const std::size_t index = static_cast<std::size_t>(s.lineNumber - 1);
        return LineFault{s.lineNumber, std::move(what), index < lines.size() ? lines[index] : ""};
    };
    // An unknown symbol is reported before any body is checked, even when a body earlier on the
    // sheet would also fail.
    if (symbols.unknown) {
        const PlacedSymbol& s = sheet.symbols[*symbols.unknown];
        return at(s, "no readable gate library in " + directory + " has the symbol " + s.symbol);
    }
    for (std::size_t i = 0; i < sheet.symbols.size(); ++i) {
        // A plain box is checked with the body of the shape it borrows; with neither shape there
        // is no body to check.
        const SymbolShape* shape = symbols.shapes[i] ? symbols.shapes[i] : symbols.boxes[i];
        if (!shape) {
            continue;
        }
        const Rect body = bodyOnSheet(*shape, sheet.symbols[i]);
        // The body must stay inside the sheet; an edge exactly on the width or height is allowed.
        if (body.left < 0 || body.top < 0 || body.right > kSheetWidth ||
            body.bottom > kSheetHeight) {
            return at(sheet.symbols[i], "the symbol's body reaches off the sheet of 14080 x 10880");
        }
    }
    return std::nullopt;
}

} // namespace

// Example: "dir/Top.ASC" as Schematic matches ".asc" in any case, giving base "dir/Top" and the
// files Top.sch, Top.svg and Top.err. "x.asy" imported as Schematic loses ".asy" through the dot
// rule, and a dot only before the last slash, as in "a.b/x", strips nothing.
ImportNames importNames(const std::string& source, ImportKind kind) {
    const std::string extension = kind == ImportKind::Schematic ? ".asc" : ".asy";
    const std::size_t slash = source.find_last_of("/\\");
    const std::size_t dot = source.find_last_of('.');
    std::string base = source;
    if (source.size() > 4 && lowered(source.substr(source.size() - 4)) == extension) {
        base = source.substr(0, source.size() - 4);
    } else if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        base = source.substr(0, dot);
    }
    ImportNames names;
    names.base = base;
    names.result = base + (kind == ImportKind::Schematic ? ".sch" : ".sym");
    names.drawing = base + (kind == ImportKind::Schematic ? ".svg" : "_sym.svg");
    names.errors = base + ".err";
    return names;
}

int runImport(const std::vector<std::string>& args, ImportKind kind) {
    const char* program = kind == ImportKind::Schematic ? "ascin" : "asyin";
    // Status 2 is kept for a missing, extra or empty argument, before any file is touched.
    if (args.size() != 1 || args[0].empty()) {
        std::cerr << program << ": usage: " << program
                  << (kind == ImportKind::Schematic ? " BASE.asc" : " BASE.asy") << '\n';
        return 2;
    }
    // Installed before the first write, so a stop signal during any writeFileWhole below removes
    // its temporary file.
    removePartialFilesOnStop();
    const std::string& source = args[0];
    const ImportNames names = importNames(source, kind);

    std::optional<LineFault> fault;
    const std::optional<std::string> content = readFileWhole(source);
    if (!content) {
        fault = LineFault{0, "the file cannot be read", {}};
    }
    const std::string text = content.value_or(std::string());

    std::ostringstream drawing;
    if (!fault) {
        const std::string title = fileName(names.base);
        if (kind == ImportKind::Schematic) {
            const SchematicCheck check = checkSchematic(text);
            fault = check.fault;
            if (!fault) {
                const std::string directory = programDirectory();
                const std::vector<SymbolLibrary> libraries = librariesIn(directory);
                const SheetSymbols symbols = resolveSymbols(check.sheet, libraries);
                // The text is split again so that the fault can quote the line it names.
                fault = symbolFault(check.sheet, symbols, directory, splitTextLines(text));
                if (!fault) {
                    writeSchematicSvg(drawing, check.sheet, symbols, title);
                }
            }
        } else {
            const SymbolCheck check = checkSymbol(text);
            fault = check.fault;
            if (!fault) {
                writeSymbolSvg(drawing, check.symbol, title);
            }
        }
    }

    if (fault) {
        const std::string where = fileName(source) + (fault->lineNumber > 0
                                                          ? " line " + std::to_string(fault->lineNumber)
                                                          : std::string());
        const std::string report =
            crlfLines({where + ": " + fault->what, fault->lineNumber > 0 ? fault->line : source});
        if (!writeFileWhole(names.errors, report)) {
            std::cerr << program << ": cannot write " << names.errors << '\n';
        }
        std::cerr << program << ": " << where << ": " << fault->what << '\n';
        return 1;
    }
    // The drawing is written before the result. The result is the text re-split and joined with CR
    // LF, so LF endings become CR LF and a last line without an end gets one.
    if (!writeFileWhole(names.drawing, drawing.str()) ||
        !writeFileWhole(names.result, crlfLines(splitTextLines(text)))) {
        const std::string report = crlfLines({fileName(source) + ": cannot write " +
                                                  names.result + " or " + names.drawing,
                                              source});
        writeFileWhole(names.errors, report);
        std::cerr << program << ": cannot write " << names.result << '\n';
        return 1;
    }
    // Drops an error file left by an earlier failed import; a missing file counts as removed.
    removeFile(names.errors);
    return 0;
}

} // namespace import
