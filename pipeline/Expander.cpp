#include "pipeline/Expander.h"

#include "handover/CoverFiles.h"
#include "handover/ExpanderLog.h"
#include "handover/OutputFormat.h"
#include "handover/Version.h"
#include "host/Dos.h"
#include "host/FailureCause.h"
#include "host/FileRoutines.h"
#include "host/PathCase.h"
#include "host/ShortText.h"
#include "host/TextFile.h"
#include "pipeline/ExpanderCovers.h"
#include "pipeline/TableReader.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pipeline {
namespace {

constexpr const char* kBannerText1 = "TABLE EXPANDER FOR TWO-LEVEL LOGIC MINIMIZATION";
constexpr const char* kBannerText2 = "READS TRUTH AND STATE TABLES AND WRITES THEIR COVERS";

// Unit-wide storage, set up again by every run.
ExpanderRun storage;
host::TextFile tableFile;
host::TextFile resultFile;
host::TextFile coverFile;
host::TextFile logFile;

void writeBanner() {
    const std::string border = std::string(6, ' ') + std::string(62, '=');
    const std::string empty = "      =" + std::string(60, ' ') + "=";
    const std::string titled =
        std::string("      =    ") + kBannerText1 + " " + std::string(handover::kVersion) + "    =";
    for (const std::string& line : std::vector<std::string>{
             "", "", std::string(27, ' ') + "T  A  V  R  O  L  O ", "", "", border, empty, titled,
             empty, std::string("      =    ") + kBannerText2 + "    =", empty, border, "", "",
             ""}) {
        host::consoleLine(line);
    }
}

/// Words of the command line that hold the table file name the user chose, when that name holds
/// a character that separates words in the tools' files: the tool command line is split at
/// blanks, and every later tool splits the log's file names at blanks, ',', ';', tabs and '|'.
/// Empty when the name is clean.
std::string nameWithSeparator(const host::TSubExec& tool, int first) {
    const int count = tool.GetParamCount();
    std::vector<std::string> words;
    for (int i = first; i <= count; ++i) {
        words.push_back(tool.GetParam(i));
    }
    auto joined = [&](std::size_t n) {
        std::string name = words[0];
        for (std::size_t k = 1; k < n; ++k) {
            name += " " + words[k];
        }
        return name;
    };
    auto names = [](const std::string& name) {
        return host::fileExists(name) ||
               (name.find('.') == std::string::npos && host::fileExists(name + ".tbl"));
    };
    // A name and a flip-flop word at most; a flip-flop word holds no '.'.
    if (words.size() >= 3) {
        const bool lastIsWord = words.back().find('.') == std::string::npos;
        return joined(lastIsWord ? words.size() - 1 : words.size());
    }
    if (words.size() == 2 && (words[1].find('.') != std::string::npos || names(joined(2)))) {
        return joined(2);
    }
    if (std::any_of(words[0].begin(), words[0].end(), host::isSeparator)) {
        return words[0];
    }
    return {};
}

/// Whether writing `result` would overwrite the existing `table`: the same name without regard
/// to case, or the same file reached by another name. A missing table is the reader's to report.
bool sameFile(const std::string& table, const std::string& result) {
    if (!host::fileExists(table)) {
        return false;
    }
    if (host::equalsNoCase(host::nativePath(table), host::nativePath(result))) {
        return true;
    }
    struct stat a {};
    struct stat b {};
    return ::stat(host::resolveExisting(table).c_str(), &a) == 0 &&
           ::stat(host::resolveForWriting(result).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

/// The files a run writes or erases under the table's base name.
std::vector<std::string> resultFiles(const ExpanderOptions& o, const std::string& base) {
    std::vector<std::string> files{o.ResultFileName};
    if (o.OptionD) {
        // The schematic's drawing and symbol texts, the imported symbol, the import's errors and
        // the drawings the import makes of the schematic and the symbol.
        for (const char* extension : {".asc", ".asy", ".sym", ".err", ".svg", "_sym.svg"}) {
            files.push_back(base + extension);
        }
    }
    return files;
}

/// The user's answer, which also completes the question's line on the console.
std::string askAnswer() {
    std::string answer = host::AskLine();
    host::consoleLine(answer);
    return answer;
}

void ReadExpanderCommandLine(const host::TSubExec& tool) {
    ExpanderOptions& o = storage.options;
    o = ExpanderOptions{};
    int outputOptions = 0;
    const int count = tool.GetParamCount();
    int i = 1;
    for (; i <= count; ++i) {
        const std::string word = tool.GetParam(i);
        if (word.empty() || word[0] != '/') {
            break;
        }
        const char letter = word.size() >= 2 ? host::UpperStr(word.substr(1, 1))[0] : '\0';
        switch (letter) {
        case handover::kNetlistOption:
            o.OptionF = true;
            ++outputOptions;
            if (const auto slash = word.find('/', 2); slash != std::string::npos) {
                const std::string ext = word.substr(slash + 1);
                o.NodeExt = ext.substr(0, kMaxNodeExt);
                if (ext.size() > kMaxNodeExt) {
                    host::consoleLine("NODE EXTENSION TRUNCATED TO " + o.NodeExt);
                    host::consoleWrite("press RETURN to continue . . .");
                    askAnswer();
                }
            }
            break;
        case handover::kSingleOutputOption:
            o.OptionS = true;
            break;
        case handover::kOffCoverOption:
            o.OptionO = true;
            break;
        case handover::kProductOfSumsOption:
            o.OptionP = true;
            break;
        case handover::kInvertedOption:
            o.OptionI = true;
            break;
        case handover::kRegisteredOutputOption:
            o.OptionR = true;
            break;
        case handover::kEquationsOption:
            o.OptionE = true;
            ++outputOptions;
            break;
        case handover::kJedecOption:
            o.OptionJ = true;
            ++outputOptions;
            break;
        case handover::kAbelOption:
            o.OptionA = true;
            ++outputOptions;
            break;
        case handover::kSchematicOption:
            o.OptionD = true;
            ++outputOptions;
            break;
        case handover::kMooreOption:
            break; // Moore enforcement is the driver's business.
        default:
            host::consoleLine("ERROR IN COMMAND LINE");
            storage.FatalError = true;
            return;
        }
    }
    if (outputOptions >= 2) {
        host::consoleLine("/E, /F, /D, /J AND /A OPTIONS CAN'T BE COMBINED");
        storage.FatalError = true;
        return;
    }
    if (o.OptionI && !o.OptionF && !o.OptionD) {
        host::consoleLine("I OPTION WITHOUT EITHER F OR D OPTION IS IGNORED");
        host::consoleLine();
    }

    const bool nameGiven = i <= count;
    std::string name;
    if (nameGiven) {
        if (const std::string chosen = nameWithSeparator(tool, i); !chosen.empty()) {
            host::consoleLine("FATAL ERROR: BLANK, ',', ';' OR '|' IN TABLE FILE NAME " + chosen +
                              "; RENAME THE FILE");
            storage.FatalError = true;
            return;
        }
        name = tool.GetParam(i);
    } else {
        host::consoleWrite("ENTER NAME OF TABLE FILE > ");
        const std::string answer = askAnswer();
        host::consoleLine();
        host::consoleLine();
        name = host::Tokenizer().FirstToken(answer);
    }
    if (name.empty()) {
        storage.FatalError = true;
        return;
    }
    const std::string base = name.substr(0, name.find('.'));
    o.TableFileName = name.find('.') != std::string::npos ? name : base + ".tbl";
    if (nameGiven && i + 1 <= count) {
        o.FlipFlopWord = tool.GetParam(i + 1);
    }
    using handover::OutputFormat;
    const OutputFormat format = o.OptionD   ? OutputFormat::Schematic
                                : o.OptionF ? OutputFormat::Netlist
                                : o.OptionE ? OutputFormat::Equations
                                : o.OptionA ? OutputFormat::Abel
                                            : OutputFormat::Table;
    o.ResultFileName = host::cutShort(base + std::string(handover::resultExtension(format)));
    o.WorkFileName = std::string(handover::kResultWorkFile);
    if (o.OptionA) {
        o.FlipFlopWord = "D";
    }
    for (const std::string& result : resultFiles(o, base)) {
        if (sameFile(o.TableFileName, result)) {
            host::consoleLine("FATAL ERROR: THE RESULT FILE " + result +
                              " WOULD OVERWRITE THE TABLE FILE " + o.TableFileName +
                              "; RENAME THE FILE");
            storage.FatalError = true;
            return;
        }
    }
}

/// Creates `name` with `lines`; a failure gives its console line and sets the error flag.
bool writeHandOverFile(std::string_view name, const std::vector<std::string>& lines,
                       const char* writeFailure) {
    switch (handover::writeTableFile(coverFile, name, lines)) {
    case handover::WriteResult::Written:
        return true;
    case handover::WriteResult::OpenFailed:
        host::consoleLine(host::WithCause("FATAL ERROR: UNABLE TO OPEN INTERMEDIATE FILE",
                                          host::WriteFailureCause(name, coverFile.ioResult())));
        break;
    case handover::WriteResult::WriteFailed:
        host::consoleLine(writeFailure);
        break;
    }
    storage.FatalError = true;
    return false;
}

void WriteExpandedTable() {
    host::LogLine("0");
    writeHandOverFile(handover::kExpandedTableFile, ExpandedTableLines(storage.table),
                      "ERROR WRITING TABLE, PROBABLY DISK FULL");
}

void WriteCheckTable() {
    writeHandOverFile(handover::kCheckTableFile, CheckTableLines(storage.table),
                      "ERROR WRITING TABLE, PROBABLY DISK FULL");
}

/// The log of a failed run, with the result file it would have written, when known.
std::vector<std::string> errorLogLines() {
    return handover::failedExpanderLogLines(storage.options.ResultFileName);
}

void WriteExpanderLog() {
    const std::vector<std::string> lines =
        storage.FatalError ? errorLogLines() : ExpanderLogLines(storage.options, storage.table);
    const bool failedBefore = storage.FatalError;
    if (writeHandOverFile(handover::kExpanderLogFile, lines,
                          "ERROR WRITING LOGFILE, PROBABLY DISK FULL")) {
        return;
    }
    // A log cut short could still let the run go on: it must say that the run has failed, or,
    // where even that cannot be written, be gone.
    if (failedBefore ||
        handover::writeTableFile(coverFile, handover::kExpanderLogFile, errorLogLines()) !=
            handover::WriteResult::Written) {
        host::EraseTempFile(logFile, handover::kExpanderLogFile);
    }
}

} // namespace

void TExpander::Main() {
    storage.FatalError = false;
    storage.options = ExpanderOptions{};
    storage.table.Rows.clear();
    storage.table.Rows.reserve(kMaxRows);
    writeBanner();
    host::Pause(200);
    // A log left by an earlier run must not stand for this one if the run ends by a failed read
    // or write before its own log is written.
    host::EraseTempFile(logFile, handover::kExpanderLogFile);
    ReadExpanderCommandLine(*this);
    if (!storage.FatalError) {
        ReadTableFile(storage, tableFile, resultFile);
    }
    if (!storage.FatalError) {
        WriteExpandedTable();
    }
    if (!storage.FatalError) {
        WriteCheckTable();
    }
    WriteExpanderLog();
}

void ExpanderInitialization() {
    host::RegisterTool<TExpander>("EXPANDER");
}

} // namespace pipeline
