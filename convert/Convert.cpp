#include "convert/Convert.h"

#include "host/Dos.h"
#include "host/FileRoutines.h"
#include "host/PathCase.h"
#include "host/ShortText.h"
#include "host/SubExec.h"
#include "host/TextFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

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

/// What tells one version of a file from another: an import program that replaces or rewrites
/// its file changes it, one that writes nothing leaves it as it was.
struct FileStamp {
    bool present = false;
    struct stat info {};
    bool operator==(const FileStamp& other) const {
        return present == other.present &&
               (!present ||
                (info.st_dev == other.info.st_dev && info.st_ino == other.info.st_ino &&
                 info.st_size == other.info.st_size &&
                 info.st_mtim.tv_sec == other.info.st_mtim.tv_sec &&
                 info.st_mtim.tv_nsec == other.info.st_mtim.tv_nsec));
    }
};

FileStamp stampOf(const std::string& name) {
    FileStamp stamp;
    stamp.present = ::stat(host::resolveExisting(name).c_str(), &stamp.info) == 0 &&
                    S_ISREG(stamp.info.st_mode);
    return stamp;
}

/// Whether the program run since `before` was taken left a file of its own under `name`.
bool writtenSince(const std::string& name, const FileStamp& before) {
    const FileStamp after = stampOf(name);
    return after.present && !(after == before);
}

std::string join(std::string_view a, std::string_view b) {
    return host::StrPlusStr(a, b);
}

std::string quoted(std::string_view path) {
    return join(join("\"", path), "\"");
}

/// The import program's reason for a failure, the first line of its error file, shown under the
/// dispatcher's own line; the user cannot see the program's standard error.
void showImportReason(const std::string& errors) {
    if (host::OpenForReading(probe, errors)) {
        const std::string reason = probe.eof() ? std::string() : probe.readLine();
        host::CloseLoggedFile(probe);
        if (!reason.empty()) {
            host::consoleLine(join("       ", reason));
        }
    }
}

/// Names the drawing an import program wrote beside its file, when it wrote one.
void showDrawing(const char* what, const std::string& drawing, const FileStamp& before) {
    if (writtenSince(drawing, before)) {
        host::consoleLine(join(what, drawing));
    }
}

/// Hands the schematic converter's drawing and symbol to the import programs. Returns false
/// where the drawing and symbol text must stay for the user.
bool importSchematic(const std::string& toolDir, const std::string& base) {
    const std::string symbol = join(base, ".sym");
    const bool existed = canOpenForReading(symbol);
    if (!symbolWritable(symbol)) {
        host::consoleLine(join(join("FATAL: SYMBOL FILE ", symbol), " IS READ-ONLY"));
        return true;
    }

    const std::string ascin = join(toolDir, "ascin.exe");
    if (!canOpenForReading(ascin)) {
        host::consoleLine(join(join("FATAL: ", ascin), " NOT FOUND"));
        host::consoleLine("       OUTPUT NOT CONVERTED INTO SCHEMATIC");
        return false;
    }
    const std::string errors = join(base, ".err");
    host::EraseTempFile(scratch, errors);
    const std::string schematic = join(base, ".sch");
    host::consoleLine(join("GENERATING SCHEMATIC FILE ", schematic));
    const FileStamp schematicBefore = stampOf(schematic);
    const std::string schematicDrawing = join(base, ".svg");
    const FileStamp schematicDrawingBefore = stampOf(schematicDrawing);
    host::RunTool(ascin, quoted(join(base, ".asc")));
    if (canOpenForReading(errors)) {
        host::consoleLine();
        host::consoleLine("SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED");
        showImportReason(errors);
        return true;
    }
    // A program that could not start, crashed or wrote nothing leaves no error file either;
    // the texts stay so that the import can be repeated.
    if (!writtenSince(schematic, schematicBefore)) {
        host::consoleLine();
        host::consoleLine(join(join("ERROR: SCHEMATIC FILE ", schematic), " NOT WRITTEN"));
        host::consoleLine("SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED");
        return false;
    }
    showDrawing("WROTE SCHEMATIC DRAWING ", schematicDrawing, schematicDrawingBefore);

    const std::string asyin = join(toolDir, "asyin.exe");
    if (!canOpenForReading(asyin)) {
        host::consoleLine();
        host::consoleLine(join(join("ERROR: ", asyin), " NOT FOUND"));
        host::consoleLine("       NO SYMBOL CREATED FOR THIS SCHEMATIC");
        return false;
    }
    host::consoleLine(
        join(existed ? "REPLACING EXISTING SYMBOL FILE " : "GENERATING SYMBOL FILE ", symbol));
    const FileStamp symbolBefore = stampOf(symbol);
    const std::string symbolDrawing = join(base, "_sym.svg");
    const FileStamp symbolDrawingBefore = stampOf(symbolDrawing);
    host::RunTool(asyin, quoted(join(base, ".asy")));
    showDrawing("WROTE SYMBOL DRAWING ", symbolDrawing, symbolDrawingBefore);
    host::consoleLine();
    if (!writtenSince(symbol, symbolBefore)) {
        host::consoleLine(join(join("ERROR: SYMBOL FILE ", symbol), " NOT WRITTEN"));
        host::consoleLine("       NO SYMBOL CREATED FOR THIS SCHEMATIC");
        showImportReason(errors);
        return false;
    }
    host::consoleLine(existed ? "Module must be reinstantiated in any schematic containing it!"
                              : "Module files successfully created");
    return true;
}

/// Every run that reaches the dispatcher ends without the two files every converter reads, also
/// when a failure ends the dispatcher early.
struct TemporaryFilesEraser {
    ~TemporaryFilesEraser() {
        try {
            host::EraseTempFile(scratch, "exp_log.$$$");
            host::EraseTempFile(scratch, "esp_tbl.$$$");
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
        const std::int64_t n = *number;
        const char digit = n >= 2 && n <= 6 ? static_cast<char>('0' + n) : '1';
        const std::string converter = join(toolDir, std::string("convert") + digit + ".exe");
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
        if (n == 4 && host::OpenForReading(ispLog, "isp_log.$$$")) {
            const std::string base = ispLog.readLine();
            host::CloseLoggedFile(ispLog);
            host::EraseTempFile(ispLog, "isp_log.$$$");
            if (importSchematic(toolDir, base)) {
                host::EraseTempFile(scratch, join(base, ".asc"));
                host::EraseTempFile(scratch, join(base, ".asy"));
            }
        }
    }
}

void ConvertInitialization() {
    host::RegisterTool<TConvert>("CONVERT");
}

} // namespace convert
