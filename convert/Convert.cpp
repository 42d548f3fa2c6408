#include "convert/Convert.h"

#include "handover/OutputFormat.h"
#include "handover/RunFileNames.h"
#include "host/Dos.h"
#include "host/FileRoutines.h"
#include "host/PathCase.h"
#include "host/RunFiles.h"
#include "host/ShortText.h"
#include "host/SubExec.h"
#include "host/TextFile.h"

#include <cstdint>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {
namespace {

host::TextFile ispLog;
host::TextFile probe;
host::TextFile scratch;

/// A whole decimal integer: an optional sign, then digits only.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    if (i == text.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), INT64_C(1) << 40);
    }
    return text[0] == '-' ? -value : value;
}

bool canOpenForReading(const std::string& name) {
    if (!host::OpenForReading(probe, name)) {
        return false;
    }
    host::CloseLoggedFile(probe);
    return true;
}

/// Whether the symbol file may be replaced, tested by its write permission without touching it;
/// a file that does not exist yet can be created.
bool symbolWritable(const std::string& name) {
    struct stat info {};
    if (::stat(host::resolveExisting(name).c_str(), &info) != 0) {
        return true;
    }
    return (info.st_mode & S_IWUSR) != 0;
}

std::string join(std::string_view a, std::string_view b) {
    return host::StrPlusStr(a, b);
}

std::string quotedPath(std::string_view path) {
    return join(join("\"", path), "\"");
}

/// A regular file stands under the name; tested without opening it, so that a special file there
/// cannot block the run.
bool regularFile(const std::string& name) {
    struct stat info {};
    return ::stat(host::resolveExisting(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// The files of one schematic result under the base name `base`.
struct SchematicResult {
    std::string schematic, drawing, symbol, symbolDrawing, errors;
    explicit SchematicResult(const std::string& base)
        : schematic(base + ".sch"), drawing(base + ".svg"), symbol(base + ".sym"),
          symbolDrawing(base + "_sym.svg"), errors(base + ".err") {}
};

/// The import directory beside the result, and the import files in it: the four files go into
/// their places together once both programs have made theirs, and an import that does not
/// complete leaves the earlier result as it was.
class ImportDir {
public:
    explicit ImportDir(const std::string& base)
        : path_(host::nativePath(directoryOf(base).append(handover::kImportDir))),
          base_(path_ + "/" + host::nativePath(base).substr(directoryOf(base).size())),
          asc_(base_ + ".asc"), asy_(base_ + ".asy"), files_(base_) {}
    ~ImportDir() { remove(); }
    ImportDir(const ImportDir&) = delete;
    ImportDir& operator=(const ImportDir&) = delete;

    /// A fresh directory with links to (or copies of) the two texts; false when it cannot be made.
    bool make(const std::string& base) {
        remove();
        // The directory and every file the programs make in it are the run's own, so that a stop
        // signal leaves none of them; the directory is registered first, and so goes last.
        host::AddRunFile(path_);
        for (const std::string* name : own()) {
            host::AddRunFile(*name);
        }
        if (::mkdir(path_.c_str(), 0777) != 0) {
            return false;
        }
        for (const char* extension : {".asc", ".asy"}) {
            const std::string from = host::resolveExisting(base + extension);
            const std::string to = extension == std::string(".asc") ? asc_ : asy_;
            std::error_code ec;
            if (::link(from.c_str(), to.c_str()) != 0 &&
                !std::filesystem::copy_file(from, to, ec)) {
                return false;
            }
        }
        return true;
    }
    const std::string& base() const { return base_; }
    const SchematicResult& files() const { return files_; }

    /// Removes the directory with what the programs left in it (no directory of their own).
    void remove() {
        struct stat info {};
        if (::lstat(path_.c_str(), &info) != 0) {
            return;
        }
        if (!S_ISDIR(info.st_mode)) {
            ::unlink(path_.c_str());
            return;
        }
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    ::unlink((path_ + "/" + name).c_str());
                }
            }
            ::closedir(dir);
        }
        ::rmdir(path_.c_str());
        for (const std::string* name : own()) {
            host::ReleaseRunFile(*name);
        }
        host::ReleaseRunFile(path_);
    }

private:
    std::vector<const std::string*> own() const {
        return {&asc_,           &asy_,           &files_.schematic, &files_.drawing,
                &files_.symbol, &files_.symbolDrawing, &files_.errors};
    }
    static std::string directoryOf(const std::string& base) {
        const std::size_t slash = base.find_last_of("/\\");
        return slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    }
    std::string path_;
    std::string base_;
    std::string asc_, asy_;
    SchematicResult files_;
};

/// The import program's reason for a failure, the first line of its error file, shown under the
/// dispatcher's own line; the user cannot see the program's standard error.
void showImportReason(const std::string& errors) {
    if (regularFile(errors) && host::OpenForReading(probe, errors)) {
        const std::string reason = probe.eof() ? std::string() : probe.readLine();
        host::CloseLoggedFile(probe);
        if (!reason.empty()) {
            host::consoleLine(join("       ", reason));
        }
    }
}

/// The import program's error file is the user's, beside the result.
void keepImportErrors(const ImportDir& staged, const SchematicResult& result) {
    if (regularFile(staged.files().errors)) {
        host::ReplaceFile(staged.files().errors, result.errors);
    }
}

/// Puts the programs' files in the places of the result's; a drawing the program did not make
/// leaves the one there as it was. False (after its message) when a file could not be placed.
/// The stop signals wait meanwhile, so that a stop leaves either the earlier result or the whole
/// new one.
bool placeResult(const ImportDir& staged, const SchematicResult& result) {
    const host::StopSignalsHeld held;
    const SchematicResult& from = staged.files();
    const std::pair<const std::string*, const std::string*> moves[] = {
        {&from.schematic, &result.schematic},
        {&from.drawing, &result.drawing},
        {&from.symbol, &result.symbol},
        {&from.symbolDrawing, &result.symbolDrawing}};
    for (const auto& [source, target] : moves) {
        if (regularFile(*source) && !host::ReplaceFile(*source, *target)) {
            host::consoleLine(join("ERROR: UNABLE TO WRITE FILE ", *target));
            return false;
        }
    }
    return true;
}

/// How an import ended: whether the new result is in place, and whether the drawing and symbol
/// texts stay for the user to import again.
struct ImportOutcome {
    bool complete = false;
    bool keepTexts = false;
};

/// Hands the schematic converter's drawing and symbol texts to the import programs, which write
/// into the import directory; their four files then replace the earlier result together.
ImportOutcome importSchematic(const std::string& toolDir, const std::string& base) {
    const SchematicResult result(base);
    const bool existed = regularFile(result.symbol);
    if (!symbolWritable(result.symbol)) {
        host::consoleLine(join(join("FATAL: SYMBOL FILE ", result.symbol), " IS READ-ONLY"));
        return {};
    }
    for (const std::string* name : {&result.schematic, &result.drawing, &result.symbolDrawing}) {
        if (!host::CanReplaceFile(*name)) {
            host::consoleLine(join("ERROR: UNABLE TO WRITE FILE ", *name));
            return {};
        }
    }

    const std::string ascin = join(toolDir, "ascin.exe");
    if (!canOpenForReading(ascin)) {
        host::consoleLine(join(join("FATAL: ", ascin), " NOT FOUND"));
        host::consoleLine("       OUTPUT NOT CONVERTED INTO SCHEMATIC");
        return {false, true};
    }
    // Without the symbol the schematic would be no whole result: asked before anything runs.
    const std::string asyin = join(toolDir, "asyin.exe");
    if (!canOpenForReading(asyin)) {
        host::consoleLine();
        host::consoleLine(join(join("ERROR: ", asyin), " NOT FOUND"));
        host::consoleLine("       NO SYMBOL CREATED FOR THIS SCHEMATIC");
        return {false, true};
    }
    ImportDir staged(base);
    if (!staged.make(base)) {
        host::consoleLine(join("ERROR: UNABLE TO WRITE FILE ", staged.base() + ".asc"));
        return {false, true};
    }
    const SchematicResult& made = staged.files();

    // An earlier import's error file comes back if this import ends neither with its result nor
    // with an error file of its own.
    host::AddReplacedRunFile(result.errors, handover::kEarlierErrorFile);
    host::EraseTempFile(scratch, result.errors);
    host::consoleLine(join("GENERATING SCHEMATIC FILE ", result.schematic));
    host::RunTool(ascin, quotedPath(join(staged.base(), ".asc")));
    if (regularFile(made.errors)) {
        keepImportErrors(staged, result);
        host::consoleLine();
        host::consoleLine("SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED");
        showImportReason(result.errors);
        return {};
    }
    // A program that could not start, crashed or wrote nothing leaves no error file either;
    // the texts stay so that the import can be repeated.
    if (!regularFile(made.schematic)) {
        host::consoleLine();
        host::consoleLine(join(join("ERROR: SCHEMATIC FILE ", result.schematic), " NOT WRITTEN"));
        host::consoleLine("SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED");
        return {false, true};
    }
    if (regularFile(made.drawing)) {
        host::consoleLine(join("WROTE SCHEMATIC DRAWING ", result.drawing));
    }

    host::consoleLine(join(existed ? "REPLACING EXISTING SYMBOL FILE " : "GENERATING SYMBOL FILE ",
                           result.symbol));
    host::RunTool(asyin, quotedPath(join(staged.base(), ".asy")));
    if (regularFile(made.symbolDrawing)) {
        host::consoleLine(join("WROTE SYMBOL DRAWING ", result.symbolDrawing));
    }
    host::consoleLine();
    if (!regularFile(made.symbol)) {
        keepImportErrors(staged, result);
        host::consoleLine(join(join("ERROR: SYMBOL FILE ", result.symbol), " NOT WRITTEN"));
        host::consoleLine("       NO SYMBOL CREATED FOR THIS SCHEMATIC");
        showImportReason(result.errors);
        return {false, true};
    }
    if (!placeResult(staged, result)) {
        return {false, true};
    }
    host::consoleLine(existed ? "Module must be reinstantiated in any schematic containing it!"
                              : "Module files successfully created");
    return {true, false};
}

/// Every run that reaches the dispatcher ends without the two files every converter reads, also
/// when a failure ends the dispatcher early.
struct TemporaryFilesEraser {
    ~TemporaryFilesEraser() {
        try {
            host::EraseTempFile(scratch, handover::kExpanderLogFile);
            host::EraseTempFile(scratch, handover::kMinimizedTableFile);
        } catch (const host::IoError&) {
            // Only the debug lines can fail here; the erasure itself never raises.
        }
    }
};

} // namespace

void TConvert::Main() {
    const TemporaryFilesEraser eraser;
    const std::optional<std::int64_t> number =
        GetParamCount() >= 2 ? wholeNumber(GetParam(1)) : std::nullopt;
    if (!number) {
        host::consoleLine("CONVERTER CALL ERROR");
    } else {
        const std::string toolDir = GetToolDir();
        const handover::OutputFormat format = handover::formatOfNumber(*number);
        const std::string converter = join(toolDir, handover::converterProgram(format));
        // A converter that is neither built in nor beside us would fail without a word, and
        // the run would look complete.
        if (!host::IsToolPath(converter) && !host::fileExists(converter)) {
            host::consoleLine("FATAL: " + converter + " NOT FOUND");
            host::consoleLine("       OUTPUT NOT CONVERTED");
            return;
        }
        host::RunTool(converter, GetParam(2));

        // Only the schematic converter leaves files to import; a schematic log left by an
        // earlier run must not have another run's files imported or erased.
        if (format == handover::OutputFormat::Schematic &&
            host::OpenForReading(ispLog, handover::kSchematicLogFile)) {
            const std::string base = ispLog.readLine();
            host::CloseLoggedFile(ispLog);
            host::EraseTempFile(ispLog, handover::kSchematicLogFile);
            const ImportOutcome outcome = importSchematic(toolDir, base);
            for (const char* extension : {".asc", ".asy"}) {
                const std::string text = join(base, extension);
                // Kept, they are the user's from now on; erased, there is nothing to erase. A run
                // without its result that keeps no texts leaves those of an earlier run.
                if (outcome.keepTexts || outcome.complete || !host::PutBackReplacedFile(text)) {
                    if (!outcome.keepTexts) {
                        host::EraseTempFile(scratch, text);
                    }
                    host::ReleaseRunFile(text);
                }
            }
            const std::string errors = join(base, ".err");
            if (outcome.complete || regularFile(errors) || !host::PutBackReplacedFile(errors)) {
                host::ReleaseRunFile(errors);
            }
            // The run's result is the whole schematic with its symbol; without it the run has
            // written nothing, and says so last, as every run that stops does.
            if (!outcome.complete) {
                host::consoleLine(join(join("RESULT FILE ", base), ".sch NOT WRITTEN"));
            }
        }
    }
}

void ConvertInitialization() {
    host::RegisterTool<TConvert>("CONVERT");
}

} // namespace convert
