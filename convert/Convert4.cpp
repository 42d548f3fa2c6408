#include "convert/Convert4.h"

#include "convert/MinimizedResult.h"
#include "convert/ResultStatistics.h"
#include "convert/gates/GateBuilder.h"
#include "convert/gates/GateLibrary.h"
#include "convert/gates/GateNetwork.h"
#include "convert/gates/SchematicSheet.h"
#include "handover/RunFileNames.h"
#include "host/Dos.h"
#include "host/FileRoutines.h"
#include "host/PathCase.h"
#include "host/RunFiles.h"
#include "host/ShortText.h"

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace convert {
namespace {

struct Convert4Module {
    MinimizedResult model;
    gates::GateLibrary library;
    gates::GateNetwork network;
    gates::GateLimits limits;
    std::string libraryPath;
};

Convert4Module module;
host::TextFile sheetFile;
host::TextFile libraryFile;

/// The control and scan ports that routing adds to a state machine's drawing with this library:
/// the clock always, reset, preset and test mode where the flip-flops have those pins, and the
/// scan input and (without register outputs) scan output where they also have a scan input.
std::vector<std::string> generatedPortNames(const MinimizedResult& m,
                                            const gates::GateLibrary& library) {
    if (m.FlipFlopCount <= 0) {
        return {};
    }
    static const std::map<std::string, gates::GateKind> kinds = {
        {"D", gates::kKindDFlipFlop},
        {"T", gates::kKindTFlipFlop},
        {"JK", gates::kKindJKFlipFlop},
        {"SR", gates::kKindSRFlipFlop}};
    const auto kind = kinds.find(m.FlipFlopType);
    const std::string component =
        gates::ComponentTypeName(kind == kinds.end() ? gates::kKindDFlipFlop : kind->second);
    const int index = gates::FindComponent(library, component);
    const gates::LibraryComponent* c =
        index == 0 ? nullptr : &library.Components[static_cast<std::size_t>(index)];
    const auto present = [&](int pin) {
        return c != nullptr &&
               c->InputPins[static_cast<std::size_t>(pin)].x < gates::kAbsentPinDistance &&
               c->InputPins[static_cast<std::size_t>(pin)].y < gates::kAbsentPinDistance;
    };
    const auto named = [&](int pin, const char* name) {
        const bool low = c != nullptr && c->InputActiveLow[static_cast<std::size_t>(pin)];
        return (low ? "n" : "") + std::string(name);
    };
    std::vector<std::string> ports{named(3, "CLK")};
    if (present(4)) {
        ports.push_back(named(4, "RST"));
    }
    if (present(5)) {
        ports.push_back(named(5, "PRST"));
    }
    if (present(6)) {
        ports.push_back(named(6, "TSTM"));
        if (component != "JKFF" && component != "SRFF") {
            ports.push_back("SCIN");
            if (!m.RegOutOption) {
                ports.push_back("SCOUT");
            }
        }
    }
    return ports;
}

/// A user signal named like a port that routing adds would be joined with that port by name (the
/// drawing's names are compared without regard to case): refused before anything is written.
bool CheckPortNames(MinimizedResult& m, const gates::GateLibrary& library) {
    const std::vector<std::string> ports = generatedPortNames(m, library);
    const auto check = [&](const std::string& name) {
        for (const std::string& port : ports) {
            if (host::equalsNoCase(name, port)) {
                host::consoleLine("ERROR: SIGNAL " + name + " HAS THE NAME OF THE GENERATED PORT " +
                                  port);
                m.ConvertError = true;
                return;
            }
        }
    };
    for (int i = m.FlipFlopCount + 1; i <= m.InputCount; ++i) {
        check(m.InputNames[static_cast<std::size_t>(i)]);
    }
    for (int o = gates::ExcitationCount(m) + 1; o <= m.OutputCount; ++o) {
        check(m.OutputNames[static_cast<std::size_t>(o)]);
    }
    return !m.ConvertError;
}

void OpenSchematicFile(MinimizedResult& m) {
    host::EraseTempFile(sheetFile, OutputFileName(m));
    host::consoleLine();
    if (!host::OpenForWriting(sheetFile, OutputFileName(m))) {
        host::consoleLine("ERROR OPENING FILE " + m.ResultFileName);
        m.ConvertError = true;
        return;
    }
    WriteResultLine(sheetFile, "Version 4");
    WriteResultLine(sheetFile, "SHEET 1 14080 10880");
    if (gates::HasLongSignalName(m)) {
        host::consoleLine("WARNING:  IDENTIFIERS OF MORE THAN 6 CHARACTERS FOUND,");
        host::consoleLine("          THIS MIGHT LEAD TO ERRORS IN SCHEMATICS GENERATION");
    }
}

/// The result file name less its extension: the base of the schematic, symbol and import files.
std::string baseName(const std::string& resultFileName) {
    return resultFileName.size() < 4 ? std::string()
                                     : resultFileName.substr(0, resultFileName.size() - 4);
}

/// The block symbol is written under handover::kSymbolWorkFile until it is put in its place: a
/// link or a special file under the symbol text's name is replaced, never written through or
/// waited on.
void WriteSymbolFile(const gates::SchematicSheet& sheet, MinimizedResult& m) {
    const std::string name = baseName(m.ResultFileName) + ".asy";
    host::EraseTempFile(sheetFile, handover::kSymbolWorkFile);
    host::AddRunFile(handover::kSymbolWorkFile);
    if (!host::OpenForWriting(sheetFile, handover::kSymbolWorkFile)) {
        host::consoleLine("ERROR OPENING FILE " + name);
        m.ConvertError = true;
        return;
    }
    for (const std::string& line : gates::SymbolFileLines(sheet)) {
        WriteResultLine(sheetFile, line);
    }
    if (!CloseResultFile(sheetFile)) {
        m.ConvertError = true;
    }
}

/// Whether the symbol file that the import would replace is write-protected; then nothing is
/// drawn, and the schematic of an earlier run stays with its symbol.
bool symbolReadOnly(const MinimizedResult& m) {
    const std::string symbol = baseName(m.ResultFileName) + ".sym";
    struct stat info {};
    if (::stat(host::resolveExisting(symbol).c_str(), &info) != 0 || (info.st_mode & S_IWUSR)) {
        return false;
    }
    host::consoleLine("FATAL: SYMBOL FILE " + symbol + " IS READ-ONLY");
    return true;
}

/// Whether the drawing and symbol texts can be put in place; tested before anything is written,
/// so that a run that could not finish leaves no text of its own behind.
bool textsReplaceable(const MinimizedResult& m) {
    for (const char* extension : {".asc", ".asy"}) {
        const std::string name = baseName(m.ResultFileName) + extension;
        if (!host::CanReplaceFile(name)) {
            host::consoleLine("ERROR: UNABLE TO WRITE FILE " + name);
            return false;
        }
    }
    return true;
}

/// The schematic log comes first: a run that cannot write it stops with its result work file
/// still there, and so says that it wrote nothing. Then the drawing and symbol texts are put in
/// place, each in one step, so that texts of an earlier run are replaced only by whole ones.
void FinishSchematicFiles(const MinimizedResult& m) {
    const std::string base = baseName(m.ResultFileName);
    if (!host::OpenForWriting(sheetFile, handover::kSchematicLogFile)) {
        host::consoleLine("ERROR OPENING TEMPORARY FILE");
        host::consoleLine(host::StrPlusStr(host::StrPlusStr("       ", handover::kSchematicLogFile),
                                           " CANNOT BE WRITTEN"));
        return;
    }
    WriteResultLine(sheetFile, base);
    host::CloseLoggedFile(sheetFile);
    // A log cut short would have other files imported.
    if (sheetFile.ioResult() != 0) {
        host::consoleLine("ERROR WRITING TEMPORARY FILE, PROBABLY DISK FULL");
        host::EraseTempFile(sheetFile, handover::kSchematicLogFile);
        return;
    }
    // The result work file last: while it is there, the run says that it wrote nothing.
    struct Text {
        std::string from;
        const char* extension;
        std::string_view earlier; ///< where the text of an earlier run waits to be put back
    };
    const Text texts[] = {
        {std::string(handover::kSymbolWorkFile), ".asy", handover::kEarlierSymbolTextFile},
        {OutputFileName(m), ".asc", handover::kEarlierDrawingTextFile}};
    for (const auto& [from, extension, earlier] : texts) {
        // The texts are the run's own until the import has used them (or keeps them for the user);
        // texts that an earlier run kept come back if this one ends without its result.
        host::AddReplacedRunFile(base + extension, earlier);
        if (!host::ReplaceFile(from, base + extension)) {
            host::consoleLine("ERROR: UNABLE TO WRITE FILE " + base + extension);
            host::EraseTempFile(sheetFile, handover::kSchematicLogFile);
            return;
        }
    }
}

/// The symbol text's work file goes with every run that does not put it in place.
struct SymbolWorkFileEraser {
    ~SymbolWorkFileEraser() {
        try {
            host::EraseTempFile(sheetFile, handover::kSymbolWorkFile);
        } catch (const host::IoError&) {
            // Only the debug lines can fail here; the erasure itself never raises.
        }
    }
};

} // namespace

void TConvert4::Main() {
    const SymbolWorkFileEraser symbolWorkFile;
    module = Convert4Module{};
    Convert4Module& m = module;
    MinimizedResult& model = m.model;
    m.libraryPath = GetToolDir() + (GetParamCount() == 1 ? GetParam(1) : std::string());
    if (!LoadMinimizedResult(model, kGateTermCapacity)) {
        return;
    }
    if (!gates::FlipFlopCountFits(model) || symbolReadOnly(model) || !textsReplaceable(model)) {
        model.ConvertError = true;
        return;
    }
    gates::ClearComponents(m.library);
    if (!gates::ReadLibraryHeader(m.library, m.limits, libraryFile, m.libraryPath, model)) {
        return;
    }
    gates::ReadLibraryComponents(m.library, libraryFile, model);
    if (model.ConvertError) {
        return;
    }
    if (!CheckPortNames(model, m.library)) {
        return;
    }
    m.network.Clear();
    m.network.Records.resize(gates::kMaxGates + 1 + gates::kPortReserve);
    gates::AdjustTermPolarity(model, m.limits);
    if (model.ConvertError) {
        return;
    }
    OpenSchematicFile(model);
    if (model.ConvertError) {
        return;
    }
    gates::BuildReport report;
    gates::BuildNetwork(gates::BuildVariant::Schematic, model, m.limits, m.network, report);
    if (!model.ConvertError) {
        gates::ConvertToInvertingGates(gates::BuildVariant::Schematic, model, m.limits,
                                       m.network, &m.library);
    }
    if (model.ConvertError) {
        return;
    }
    // The drawing's lines are held until the finished drawing has passed its check, so that a
    // drawing the sheet cannot hold is never written.
    std::vector<std::string> lines;
    const auto flush = [&lines] {
        for (const std::string& line : lines) {
            WriteResultLine(sheetFile, line);
        }
        lines.clear();
    };
    gates::SchematicSheet sheet(
        model, m.network, m.library, m.limits,
        [&lines](const std::string& line) { lines.push_back(line); },
        gates::InitLayoutOrigin(model.FlipFlopCount));
    gates::PlaceElements(sheet);
    if (!model.ConvertError) {
        gates::RouteWires(sheet);
    }
    if (model.ConvertError) {
        flush(); // what was drawn up to the failure stays behind, as it always did
        return;
    }
    if (!gates::CheckDrawnSheet(sheet)) {
        return; // the work file holds the header only, and the run drops it like any failure
    }
    flush();
    if (!CloseResultFile(sheetFile)) {
        return;
    }
    WriteSymbolFile(sheet, model);
    if (!model.ConvertError) {
        FinishSchematicFiles(model);
    }
}

void Convert4Initialization() {
    host::RegisterTool<TConvert4>("CONVERT4");
}

} // namespace convert
