#include "pipeline/Tavrolo.h"

#include "handover/CoverFiles.h"
#include "handover/ExpanderLog.h"
#include "handover/OutputFormat.h"
#include "handover/RunFileNames.h"
#include "host/Dos.h"
#include "host/FailureCause.h"
#include "host/FileRoutines.h"
#include "host/PathCase.h"
#include "host/ProgramOutcome.h"
#include "host/RunFiles.h"
#include "host/ShortText.h"
#include "pipeline/MoorChk.h"

#include <algorithm>

namespace pipeline {
namespace {

// The splitter takes the output number as two digits.
constexpr int kMaxSingleOutputs = 99;

struct DriverState {
    std::string ToolPath;
    std::string CmdLine;
    handover::OutputFormat Format = handover::OutputFormat::Table;
    int OutputOptionCount = 0;
    std::string LibName;
    bool SingleOutput = false;
    bool MooreEnforcement = false;
    bool MooreFailed = false;
    /// What makes the table no Moore machine, beside the refusal; empty when not known.
    std::string MooreCause;
    std::string MinimizerArguments;
    std::string ResultName; ///< the result file, once the expander's log has named it
    /// The result file as the expander will name it, for a run that stops before its log can.
    std::string ExpectedResultName;
    /// Why the configuration file could not be read; empty when it was read or is missing.
    std::string ConfigRefusal;
    host::Tokenizer tokens;
};

DriverState state;
host::TextFile configFile;
host::TextFile tempFile;

void execute(std::string_view exeName, std::string_view commandLine) {
    host::RunTool(state.ToolPath + std::string(exeName), commandLine);
}

void erase(std::string_view name) {
    host::EraseTempFile(tempFile, name);
}

// One of three readers of TAVROLO.CFG, each for its own keys; the others are gui/UConfig.cpp and
// ReadAbelDeviceDataSetting in convert/Convert6.cpp.
void ReadToolPath(const host::TSubExec& tool) {
    state.ToolPath = tool.GetToolDir();
    if (!host::OpenForReading(configFile, state.ToolPath + "TAVROLO.CFG")) {
        configFile.ioResult();
        // A missing file is no fault: the tools are then beside the program.
        state.ConfigRefusal = host::ReadFailureCause(state.ToolPath + "TAVROLO.CFG");
        return;
    }
    while (!configFile.eof()) {
        // Whole: blanks before the value must not push it out of reach.
        std::string line = configFile.readWholeLine();
        std::replace(line.begin(), line.end(), '=', ' ');
        if (state.tokens.FirstToken(line) != "TAVROLO_PATH") {
            continue;
        }
        std::size_t pos = static_cast<std::size_t>(state.tokens.ScanPos - 1);
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        // A value beginning with '.' is relative to the program's directory.
        if (pos >= line.size() || line[pos] != '.') {
            state.ToolPath.clear();
        }
        if (pos < line.size()) {
            state.ToolPath = host::StrPlusStr(state.ToolPath, host::UpperStr(line.substr(pos)));
        }
        while (!state.ToolPath.empty() && state.ToolPath.back() == ' ') {
            state.ToolPath.pop_back();
        }
        // The tool names are joined to the path, which is taken with or without its last '/'.
        if (!state.ToolPath.empty() && state.ToolPath.back() != '/' &&
            state.ToolPath.back() != '\\') {
            state.ToolPath = host::StrPlusChar(state.ToolPath, '/');
        }
    }
    host::CloseLoggedFile(configFile);
    configFile.ioResult();
}

/// The characters of an output option from its third on, without ':', up to `stop`.
void TakeLibraryName(const std::string& word, char stop = '\0') {
    ++state.OutputOptionCount;
    for (std::size_t i = 2; i < word.size() && word[i] != stop; ++i) {
        if (word[i] != ':') {
            state.LibName = host::StrPlusChar(state.LibName, word[i]);
        }
    }
}

/// False (after the message) at an option the driver does not know.
bool readOption(const std::string& word) {
    const char letter = word.size() >= 2 ? host::UpperStr(word.substr(1, 1))[0] : '\0';
    const bool bare = word.size() == 2;
    switch (letter) {
    case handover::kEquationsOption:
        if (!bare) {
            break;
        }
        state.Format = handover::OutputFormat::Equations;
        ++state.OutputOptionCount;
        return true;
    case handover::kNetlistOption:
        state.Format = handover::OutputFormat::Netlist;
        TakeLibraryName(word, '/');
        return true;
    case handover::kSchematicOption:
    case handover::kJedecOption:
    case handover::kAbelOption:
        state.Format = *handover::formatOfOption(letter);
        TakeLibraryName(word);
        return true;
    case handover::kSingleOutputOption:
        if (!bare) {
            break;
        }
        state.SingleOutput = true;
        return true;
    case handover::kMooreOption:
        if (!bare) {
            break;
        }
        state.MooreEnforcement = true;
        return true;
    case handover::kProductOfSumsOption:
    case handover::kOffCoverOption:
    case handover::kInvertedOption:
    case handover::kRegisteredOutputOption:
        if (!bare) {
            break;
        }
        return true;
    default:
        break;
    }
    host::consoleLine("ILLEGAL COMMAND LINE OPTION: " + word);
    return false;
}

bool readOptions() {
    state.OutputOptionCount = 0;
    for (std::string word = state.tokens.FirstToken(state.CmdLine); !word.empty() && word[0] == '/';
         word = state.tokens.NextWord(state.CmdLine)) {
        if (!readOption(word)) {
            return false;
        }
    }
    if (state.OutputOptionCount > 1) {
        host::consoleLine("INCOMPATIBLE OUTPUT OPTIONS SELECTED");
        return false;
    }
    state.LibName = state.LibName.empty() ? "no_lib" : host::StrPlusStr(state.LibName, ".lib");
    return true;
}

/// Line 1 of the log; false when the run is to end (no log, or the line "ERROR").
bool readLog() {
    if (!host::OpenForReading(tempFile, handover::kExpanderLogFile)) {
        tempFile.ioResult();
        host::consoleLine(host::WithCause("UNABLE TO OPEN TEMPORARY FILE",
                                          host::WriteFailureCause(handover::kExpanderLogFile)));
        if (state.ResultName.empty()) {
            state.ResultName = state.ExpectedResultName;
        }
        return false;
    }
    // The result file, for the line that says it was not written.
    handover::ExpanderLog log;
    handover::readExpanderLog(tempFile, handover::ExpanderLogPart::Head, log);
    state.MinimizerArguments = log.minimizerArguments;
    if (!log.resultFile.empty()) {
        state.ResultName = log.resultFile;
    }
    host::CloseLoggedFile(tempFile);
    tempFile.ioResult();
    if (state.MinimizerArguments == handover::kFailedExpansion) {
        erase(handover::kExpanderLogFile);
        return false;
    }
    return true;
}

enum class CountLookup { Found, NoFile, NoCount };

/// The count on the first ".o" line of a table, in decimal digits.
CountLookup readOutputCount(std::string_view name, int& count) {
    if (!host::OpenForReading(tempFile, name)) {
        tempFile.ioResult();
        return CountLookup::NoFile;
    }
    bool found = false;
    std::string line;
    while (!found && !tempFile.eof()) {
        line = tempFile.readLine();
        found = host::UpperStr(state.tokens.FirstToken(line)) == ".O";
    }
    host::CloseLoggedFile(tempFile);
    tempFile.ioResult();
    if (!found || !handover::parseDigits(state.tokens.NextWord(line), count)) {
        return CountLookup::NoCount;
    }
    return CountLookup::Found;
}

void toHashForm(std::string& arguments) {
    std::replace(arguments.begin(), arguments.end(), '$', '#');
}

/// Every temporary file a run writes; none of an earlier run may be taken for this one's. Each
/// becomes the run's own, erased when the run stops, unless something it may not erase stands
/// there.
void eraseRunFiles() {
    for (std::string_view name :
         {handover::kExpanderLogFile, handover::kExpandedTableFile, handover::kCheckTableFile,
          handover::kMissingCoverFile, handover::kMinimizedTableFile, handover::kPassTableFile,
          handover::kMinimizedPassTableFile, handover::kSchematicLogFile,
          handover::kResultWorkFile}) {
        erase(name);
        host::AddRunFile(name);
    }
    // The minimiser writes each cover under a name of its own first; one it could not finish
    // before a stop signal ended it is the run's too.
    for (std::string_view name : {handover::kMissingCoverFile, handover::kMinimizedTableFile,
                                  handover::kMinimizedPassTableFile}) {
        host::AddRunFile(std::string(name) + std::string(handover::kMinimizerWorkSuffix));
    }
}

/// Ends a run that cannot reach the converters: nothing of it is left but the listing.
void abandonRun() {
    for (std::string_view name :
         {handover::kPassTableFile, handover::kMinimizedPassTableFile, handover::kExpandedTableFile,
          handover::kMinimizedTableFile, handover::kExpanderLogFile}) {
        erase(name);
    }
}

/// Minimises output by output; false when the run has ended.
bool minimizeEachOutput() {
    int count = 0;
    switch (readOutputCount(handover::kExpandedTableFile, count)) {
    case CountLookup::NoFile:
        host::consoleLine("UNABLE TO OPEN TEMPORARY FILE");
        return false;
    case CountLookup::NoCount:
        host::consoleLine("ILLEGAL TEMPORARY TABLE FILE FORMAT");
        return false;
    case CountLookup::Found:
        break;
    }
    if (count > kMaxSingleOutputs) {
        host::consoleLine("ILLEGAL TEMPORARY TABLE FILE FORMAT");
        return false;
    }
    toHashForm(state.MinimizerArguments);
    for (int i = 1; i <= count; ++i) {
        host::consoleLine("MINIMIZING FUNCTION: " + std::to_string(i));
        // A failed splitter or minimiser must not leave the previous output's tables in place.
        erase(handover::kPassTableFile);
        erase(handover::kMinimizedPassTableFile);
        execute("splitter.exe",
                std::string{static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)});
        execute("brevoxil.exe", state.MinimizerArguments);
        execute("combiner.exe", "");
        // The combined table must have gained this output's column.
        int combined = 0;
        if (readOutputCount(handover::kMinimizedTableFile, combined) != CountLookup::Found ||
            combined != i) {
            host::consoleLine("ERROR: UNABLE TO COMBINE MINIMIZED FUNCTION: " + std::to_string(i));
            abandonRun();
            return false;
        }
    }
    host::consoleLine();
    erase(handover::kPassTableFile);
    erase(handover::kMinimizedPassTableFile);
    return true;
}

void minimizeTable() {
    host::consoleLine("MINIMIZING FUNCTION TABLE");
    execute("brevoxil.exe", state.MinimizerArguments);
    if (!state.MooreEnforcement) {
        return;
    }
    execute("moor_chk.exe", "");
    if (!handover::fileReadable(tempFile, handover::kPassTableFile)) {
        return;
    }
    host::consoleLine("SECOND PASS REQUIRED FOR MOORE TYPE REALISATION");
    execute("brevoxil.exe", state.MinimizerArguments);
    toHashForm(state.MinimizerArguments);
    execute("brevoxil.exe", state.MinimizerArguments);
    execute("moor_cmb.exe", "");
    if (handover::fileReadable(tempFile, handover::kPassTableFile)) {
        state.MooreFailed = true;
        // Read while the pass table and the log are still there.
        state.MooreCause = MooreRefusalCause();
        erase(handover::kPassTableFile);
        erase(handover::kMinimizedPassTableFile);
    }
}

/// The tools of a run from the expander on; false when the run ends before the converters.
bool runPipeline() {
    execute("expander.exe", state.CmdLine);
    if (!readLog()) {
        return false;
    }
    host::consoleLine("CHECKING COMPLETENESS OF INPUT TABLE");
    execute("brevoxil.exe", handover::minimizerArguments(handover::kMissingCoverFile, true,
                                                         handover::kCheckTableFile));
    erase(handover::kCheckTableFile);
    // The first minimisation of every run: a minimiser that is missing, cannot start or fails
    // is named here, where the cause is still known.
    if (!host::fileExists(handover::kMissingCoverFile)) {
        host::consoleLine("FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE, THE MINIMIZER " +
                          state.ToolPath + "brevoxil.exe " +
                          host::DescribeOutcome(host::LastProgramOutcome()));
        abandonRun();
        return false;
    }
    execute("supplmnt.exe", "");
    if (!readLog()) {
        return false;
    }

    host::LogLine("10");
    state.MooreFailed = false;
    if (state.SingleOutput) {
        if (!minimizeEachOutput()) {
            return false;
        }
    } else {
        minimizeTable();
    }
    erase(handover::kExpandedTableFile);
    if (state.MooreFailed) {
        host::consoleLine("ERROR: INPUT TABLE NOT SPECIFIED AS MOORE TYPE STATE MACHINE" +
                          state.MooreCause);
        erase(handover::kMinimizedTableFile);
        erase(handover::kExpanderLogFile);
        return false;
    }
    execute("CONVERT.EXE",
            std::to_string(handover::formatNumber(state.Format)) + " " + state.LibName);
    return true;
}

/// The result file that the expander makes of the command line's table name (its name up to the
/// first '.', with the extension of the output format; the expander's command-line reading is its
/// twin). Empty when no table is named: the expander then asks for one.
std::string expectedResultName(const host::TSubExec& tool) {
    for (int i = 1; i <= tool.GetParamCount(); ++i) {
        const std::string word = tool.GetParam(i);
        if (!word.empty() && word[0] != '/') {
            return host::cutShort(word.substr(0, word.find('.')) +
                                  std::string(handover::resultExtension(state.Format)));
        }
    }
    return {};
}

/// The table file name of the command line: its first word that is no option.
std::string tableWord(const host::TSubExec& tool) {
    for (int i = 1; i <= tool.GetParamCount(); ++i) {
        if (tool.GetParam(i)[0] != '/') {
            return tool.GetParam(i);
        }
    }
    return tool.GetParam(tool.GetParamCount());
}

} // namespace

void TTavrolo::Main() {
    state = DriverState{};
    ReadToolPath(*this);
    std::string whole;
    for (int i = 1; i <= GetParamCount(); ++i) {
        whole += " " + GetParam(i);
    }
    // Cut, the line would lose the end of the table file name, and the run would minimise
    // another table.
    if (whole.size() > host::kMaxShortText) {
        host::consoleLine("FATAL ERROR: TABLE FILE NAME " + tableWord(*this) + " IS TOO LONG");
        return;
    }
    state.CmdLine = whole;
    if (!readOptions()) {
        return;
    }
    state.ExpectedResultName = expectedResultName(*this);
    if (!state.ConfigRefusal.empty()) {
        host::consoleLine("FATAL ERROR: UNABLE TO OPEN CONFIGURATION FILE " + GetToolDir() +
                          "TAVROLO.CFG, " + state.ConfigRefusal);
        if (!state.ExpectedResultName.empty()) {
            host::consoleLine("RESULT FILE " + state.ExpectedResultName + " NOT WRITTEN");
        }
        return;
    }
    // Whatever ends the run, a failure or a stop signal, its own files go with it.
    host::RunFilesGuard runFiles;
    host::DirectoryLock lock;
    if (!lock.acquire(handover::kRunLockFile)) {
        host::consoleLine("FATAL ERROR: ANOTHER RUN IS GOING ON IN " + host::CurrentDir() +
                          "; TRY AGAIN WHEN IT HAS ENDED");
        return;
    }

    eraseRunFiles();
    // Whatever ended the run, the work file goes, and so the result file keeps what an earlier
    // run left in it; the last line says so.
    if (!runPipeline() || host::fileExists(handover::kResultWorkFile)) {
        erase(handover::kResultWorkFile);
        if (!state.ResultName.empty()) {
            host::consoleLine("RESULT FILE " + state.ResultName + " NOT WRITTEN");
        }
    } else {
        runFiles.keepAll();
    }
}

void TavroloInitialization() {
    host::RegisterTool<TTavrolo>("TAVROLO");
}

} // namespace pipeline
