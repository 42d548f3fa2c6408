/*
 * Writes the gate network of a minimised table as a netlist file for the fault simulator. Main
 * loads the result, checks the flip-flop count, reads the library header for the gate limits and
 * adjusts term polarity. BuildNetlist then opens the file, writes its header, statistics and
 * signal declarations, and builds the network; NetlistReport writes the builder's warnings and
 * inverter lines into the same file. The network is turned into inverting gates and its net names
 * are checked. WriteGateLines appends one line per gate and END, and the file is committed. The
 * run's state lives in the file-level module and netFile, and once model.ConvertError is set, each
 * later step is skipped.
 */
#include "convert/Convert3.h"

#include "convert/GeneratedLine.h"
#include "convert/MinimizedResult.h"
#include "convert/ResultStatistics.h"
#include "convert/gates/GateBuilder.h"
#include "convert/gates/GateLibrary.h"
#include "convert/gates/GateNetwork.h"
#include "host/Dos.h"
#include "host/FileRoutines.h"

#include <string>

namespace convert {
namespace {

/// A line beginning with a double quote is a comment for the fault simulator.
constexpr const char* kComment = "\" ";
// For example, names 1 to 20 give three lines, holding names 1-9, 10-18 and 19-20.
constexpr int kNamesPerLine = 9;

// State of one run. Main replaces it with a fresh value first, so nothing carries over from an
// earlier run in the same process.
struct Convert3Module {
    MinimizedResult model;
    gates::GateNetwork network;
    gates::GateLimits limits;
    std::string libraryPath;
    std::string libraryText;
};

Convert3Module module;
host::TextFile netFile;
host::TextFile libraryFile;

/// The builder's warnings and inverter lines, as the netlist file's sections 9 to 11.
class NetlistReport final : public gates::BuildReport {
public:
    // Each builder warning gets the comment prefix, so the simulator reads it as a comment and not
    // as a gate.
    void Warning(const std::string& line) override { WriteResultLine(netFile, kComment + line); }
    void InputInverter(const std::string& complement, const std::string& input) override {
        WriteResultLine(netFile, complement + " INV " + input);
    }
};

/// "INPUT" or "OUTPUT" lines, nine names to a line, never cut; one empty line for no names.
void writeSignalLines(const char* keyword, const std::array<std::string, kMaxSignals + 1>& names,
                      int first, int last) {
    // This happens when a section has no signals, for example when every input is a state
    // variable; the empty line keeps the section in place.
    if (first > last) {
        WriteResultLine(netFile, "");
        return;
    }
    for (int i = first; i <= last; i += kNamesPerLine) {
        std::string line = keyword;
        for (int j = i; j <= last && j < i + kNamesPerLine; ++j) {
            line += " " + names[static_cast<std::size_t>(j)];
        }
        WriteResultLine(netFile, line);
    }
}

// The warning goes into the file as comment lines and also onto the console.
void writeLongNameWarning() {
    const std::string stars(53, '*');
    const std::string indent(10, ' ');
    WriteResultLine(netFile, kComment + stars);
    WriteResultLine(netFile, std::string(kComment) +
                      "WARNING:  IDENTIFIERS OF MORE THAN 6 CHARACTERS FOUND");
    WriteResultLine(netFile, kComment + indent + "FOR INPUT AND/OR OUTPUT SIGNALS,");
    WriteResultLine(netFile, kComment + indent + "THIS MIGHT LEAD TO QUELLBOR ERROR MESSAGES!");
    WriteResultLine(netFile, kComment + stars);
    host::consoleLine("WARNING:  IDENTIFIERS OF MORE THAN 6 CHARACTERS FOUND,");
    host::consoleLine(indent + "THIS MIGHT LEAD TO QUELLBOR ERROR MESSAGES !");
}

// If the file cannot be opened, ConvertError is set, so Main skips every later step and no gate
// lines are written.
void BuildNetlist(Convert3Module& m) {
    MinimizedResult& model = m.model;
    host::EraseTempFile(netFile, OutputFileName(model));
    host::consoleLine();
    if (!host::OpenForWriting(netFile, OutputFileName(model))) {
        host::consoleLine("ERROR OPENING FILE " + model.ResultFileName);
        model.ConvertError = true;
        return;
    }
    WriteResultLine(netFile, "NETLIST " + model.TableTitle);
    WriteGeneratedLine(netFile);
    WriteResultLine(netFile, kComment + std::string("USING ") + m.libraryText);
    WriteResultStatistics(model, &netFile, kComment, false, false);
    if (gates::HasLongSignalName(model)) {
        writeLongNameWarning();
    }
    // State variables occupy InputNames 1..FlipFlopCount, so primary inputs start after them. With
    // RegOutOption the state variables are also declared as outputs. Excitation outputs are left
    // out of the OUTPUT list.
    writeSignalLines("INPUT", model.InputNames, model.FlipFlopCount + 1, model.InputCount);
    if (model.RegOutOption) {
        writeSignalLines("OUTPUT", model.InputNames, 1, model.FlipFlopCount);
    }
    writeSignalLines("OUTPUT", model.OutputNames, gates::ExcitationCount(model) + 1,
                     model.OutputCount);

    NetlistReport report;
    gates::BuildNetwork(gates::BuildVariant::Netlist, model, m.limits, m.network, report);
    if (model.ConvertError) {
        host::CloseLoggedFile(netFile);
    }
}

// Every gate line gets GateInputLimit input slots, each followed by a blank, so each line ends
// with a blank.
std::string gateLine(const gates::GateRecord& record, int inputSlots) {
    std::string line = record.Name + " " + gates::GateTypeName(record.Kind) + " ";
    for (int slot = 1; slot <= inputSlots; ++slot) {
        line += record.Inputs[static_cast<std::size_t>(slot)] + " ";
    }
    return line;
}

/// False (after its message) when a line of the file could not be written.
bool WriteGateLines(const Convert3Module& m) {
    // Network records are numbered from 1 to Count.
    for (int i = 1; i <= m.network.Count; ++i) {
        WriteResultLine(netFile, gateLine(m.network[i], m.limits.GateInputLimit));
    }
    WriteResultLine(netFile, "END");
    return CloseResultFile(netFile);
}

} // namespace

// The steps run in a fixed order: each one needs the limits, polarity and network left by the step
// before it.
void TConvert3::Main() {
    module = Convert3Module{};
    Convert3Module& m = module;
    // With no parameter, or more than one, the library path is the tool directory alone.
    m.libraryPath = GetToolDir() + (GetParamCount() == 1 ? GetParam(1) : std::string());
    if (!LoadMinimizedResult(m.model, kGateTermCapacity)) {
        return;
    }
    MinimizedResult& model = m.model;
    // The flip-flop count indexes the name tables: a damaged log must not reach past them.
    if (!gates::FlipFlopCountFits(model)) {
        model.ConvertError = true;
        return;
    }
    host::consoleWrite("CREATING QUELLBOR NETLIST FILE " + model.ResultFileName);
    // The header fills m.limits, which polarity adjustment and network building use; the returned
    // text goes into the file's USING line.
    m.libraryText =
        gates::ReadNetlistLibraryHeader(libraryFile, m.libraryPath, model.InvOption, m.limits);
    m.network.Clear();

    gates::AdjustTermPolarity(model, m.limits);
    if (!model.ConvertError) {
        BuildNetlist(m);
    }
    if (!model.ConvertError) {
        gates::ConvertToInvertingGates(gates::BuildVariant::Netlist, model, m.limits, m.network,
                                       nullptr);
    }
    if (!model.ConvertError &&
        !gates::CheckNetNames(gates::BuildVariant::Netlist, model, m.network)) {
        host::CloseLoggedFile(netFile);
    }
    // Evaluation stops at the first false step, so the file is committed only after its gate lines
    // and END are written and it has been closed without error.
    if (!model.ConvertError && WriteGateLines(m) && CommitResultFile(model)) {
        host::consoleLine("Netlist file successfully created");
    }
}

void Convert3Initialization() {
    host::RegisterTool<TConvert3>("CONVERT3");
}

} // namespace convert
