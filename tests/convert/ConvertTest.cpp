#include "host/Dos.h"
#include "host/SubExec.h"
#include "host/TextFile.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using converttest::cover;
using converttest::expanderLog;
using testsupport::exists;

/// Stands in for a converter that is not built here: says it ran and with what.
class FakeConverter final : public host::TSubExec {
public:
    void Main() override { host::consoleLine("FAKE " + GetToolName() + " " + GetParam(1)); }
};

/// Stands in for the schematic converter: leaves a drawing, a symbol text and the schematic log
/// naming their base, as the real one does.
class FakeSchematicConverter final : public host::TSubExec {
public:
    // Writes all three files before the optional throw, so with "raise" the dispatcher still finds
    // a complete set of import inputs. The base is an absolute path in the current directory, the
    // same one the tests build as CurrentDir() + "/sheet".
    void Main() override {
        const std::string base = host::CurrentDir() + "/sheet";
        testsupport::writeFile(base + ".asc", "drawing\r\n");
        testsupport::writeFile(base + ".asy", "symbol\r\n");
        // The log holds the base without extension; the import derives the .asc, .asy, .sch and
        // .sym names from it.
        testsupport::writeFile("isp_log.$$$", base + "\r\n");
        if (GetParam(1) == "raise") {
            throw host::IoError(host::kDiskWriteError, "sheet.asc");
        }
    }
};

// The static flag makes registration happen once per process however many tests call dispatch.
// CONVERT4 is registered after the shared converters, and the schematic tests rely on it running
// this fake.
void registerFakes() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    converttest::registerConverters();
    host::RegisterTool<FakeSchematicConverter>("CONVERT4");
}

// The dispatcher path matters: the tests expect it to look for ascin.exe and asyin.exe in that
// path's directory, as the "%ascin.exe NOT FOUND" messages with % as CurrentDir() + "/tools/"
// show.
std::vector<std::string> dispatch(const std::string& commandLine) {
    registerFakes();
    return converttest::runTool("tools/CONVERT.EXE", commandLine);
}

void writeScript(const std::string& path, const std::string& body) {
    testsupport::writeFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

/// How an import program's stand-in behaves: absent, working, ending without writing anything,
/// or present but impossible to start.
enum class Tool { Missing, Works, WritesNothing, CannotStart };

/// A tool directory with the dispatcher's executable name and the import programs' stand-ins:
/// a working ascin fails (leaves .err) when a file "<name>.fail" exists in the current directory
/// (<name> being its file's name less the extension), else makes the .sch and its drawing beside
/// its file; a working asyin fails likewise on "<name>.symfail", else makes the .sym and its
/// drawing.
void makeToolDir(Tool ascin, Tool asyin) {
    fs::create_directories("tools");
    // An empty placeholder gives the dispatcher's path a real file inside the tool directory.
    testsupport::writeFile("tools/CONVERT.EXE", "");
    // Missing writes no file at all; CannotStart writes plain text with no shebang and no execute
    // bit, so the file exists but cannot be started.
    const auto make = [](const std::string& path, Tool tool, const std::string& body) {
        if (tool == Tool::Works) {
            writeScript(path, body);
        } else if (tool == Tool::WritesNothing) {
            writeScript(path, "exit 0\n");
        } else if (tool == Tool::CannotStart) {
            testsupport::writeFile(path, "not a program\n");
        }
    };
    // For an argument /tmp/d/sheet.asc, b becomes /tmp/d/sheet and the marker checked is
    // sheet.fail in the current directory; on failure only sheet.err is written, else sheet.sch
    // gets the .asc text and sheet.svg a drawing.
    make("tools/ascin.exe", ascin,
         "b=\"${1%.asc}\"\n"
         "if [ -f \"$(basename \"$b\").fail\" ]; then echo \"sheet.asc line 3: bad\" > \"$b.err\"; else\n"
         "cp \"$1\" \"$b.sch\"; echo drawing > \"$b.svg\"; fi\n");
    // Copying the .asy makes sheet.sym hold "symbol\r\n", which is what the schematic test expects
    // when a symbol is made; the drawing goes to sheet_sym.svg.
    make("tools/asyin.exe", asyin,
         "b=\"${1%.asy}\"\n"
         "if [ -f \"$(basename \"$b\").symfail\" ]; then echo \"sheet.asy line 6: worse\" > \"$b.err\"; else\n"
         "cp \"$1\" \"$b.sym\"; echo drawing > \"${b}_sym.svg\"; fi\n");
}

void writeTemporaryFiles() {
    // A table name the ABEL converter takes (the shared log's TITLE is an ABEL keyword).
    std::string log = expanderLog("t.min", {"A", "B"}, {"Z"});
    // 7 is the length of "\nTITLE\n"; if expanderLog ever produced no such line, find would return
    // npos and replace would throw std::out_of_range.
    log.replace(log.find("\nTITLE\n"), 7, "\nT\n");
    converttest::writeCrlf("exp_log.$$$", log);
    converttest::writeCrlf("esp_tbl.$$$", cover(2, 1, {"1- 1"}));
    testsupport::writeFile("t.min", converttest::kListing);
    testsupport::writeFile("t.tbl", "TABLE t\r\n");
}

// Each line lacks the argument or has a number that is not a plain whole integer. The dispatcher
// must print only the call error, leave t.min untouched and still remove both temporary files.
TEST(Dispatcher, BadCommandLines) {
    const char* lines[] = {"", "2", "2x no_lib", "x no_lib", "- no_lib", "2.0 no_lib"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        testsupport::TempDir dir;
        makeToolDir(Tool::Missing, Tool::Missing);
        writeTemporaryFiles();
        EXPECT_EQ(dispatch(line), std::vector<std::string>{"CONVERTER CALL ERROR"});
        EXPECT_EQ(testsupport::readFile("t.min"), converttest::kListing);
        EXPECT_FALSE(exists("exp_log.$$$"));
        EXPECT_FALSE(exists("esp_tbl.$$$"));
    }
}

// Numbers 0, 9 and -2, and the signed +1, all run the same converter as 1, since each expects a
// line only that converter prints.
TEST(Dispatcher, RunsTheConverterOfTheNumber) {
    struct Case {
        const char* commandLine;
        std::string expectedLine; // a line only that converter prints
    };
    const Case cases[] = {
        {"1 no_lib", "======"},
        {"0 no_lib", "======"},
        {"9 no_lib", "======"},
        {"-2 no_lib", "======"},
        {"+1 no_lib", "======"},
        {"2 no_lib", "MINIMIZED EQUATIONS"},
        {"3 GENERICS.lib", "Netlist file successfully created"},
        {"5 no_lib", "CONVERT5: JEDEC OPTION IS NOT IMPLEMENTED"},
        {"6 no_lib", "Abel file successfully created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        testsupport::TempDir dir;
        makeToolDir(Tool::Missing, Tool::Missing);
        writeTemporaryFiles();
        if (std::string(c.commandLine).starts_with("2")) {
            testsupport::writeFile("t.min", converttest::kListing);
        }
        const std::vector<std::string> console = dispatch(c.commandLine);
        // The expected line may appear anywhere in the console output, not only at a fixed
        // position.
        EXPECT_NE(std::find(console.begin(), console.end(), c.expectedLine), console.end());
        EXPECT_FALSE(exists("exp_log.$$$"));
        EXPECT_FALSE(exists("esp_tbl.$$$"));
    }
}

// The JEDEC stub echoes whatever argument it receives, including an empty one when run directly as
// convert5.exe.
TEST(Dispatcher, JedecStubReportsItsArgument) {
    testsupport::TempDir dir;
    makeToolDir(Tool::Missing, Tool::Missing);
    writeTemporaryFiles();
    EXPECT_EQ(dispatch("5 some.lib"),
              (std::vector<std::string>{"CONVERT5: JEDEC OPTION IS NOT IMPLEMENTED",
                                        "RECEIVED ARGUMENT: some.lib"}));
    EXPECT_FALSE(exists("exp_log.$$$"));
    EXPECT_FALSE(exists("esp_tbl.$$$"));
    // Run without the dispatcher, so no temporary files are involved.
    EXPECT_EQ(converttest::runTool("convert5.exe", ""),
              (std::vector<std::string>{"CONVERT5: JEDEC OPTION IS NOT IMPLEMENTED",
                                        "RECEIVED ARGUMENT: "}));
}

// The four flags give the file state after the run: a .sch exists, .sym holds the new symbol, the
// .asc and .asy texts remain, and a .err remains. "read-only symbol" stops before anything runs,
// so it reports no generation at all.
TEST(Dispatcher, SchematicImport) {
    enum class Symbol { Missing, Present, ReadOnly };
    const char* const kNotWritten = "RESULT FILE @.sch NOT WRITTEN";
    struct Case {
        const char* name;
        Tool ascin, asyin;
        const char* failing; // the file that makes a stand-in fail: ".fail" ascin, ".symfail" asyin
        Symbol symbol;
        std::vector<std::string> console; // "@" stands for the base path, "%" for the tool dir
        bool schematic, symbolMade, textsKept, errorKept;
    };
    const std::vector<Case> cases = {
        {"new symbol",
         Tool::Works,
         Tool::Works,
         nullptr,
         Symbol::Missing,
         {"GENERATING SCHEMATIC FILE @.sch", "WROTE SCHEMATIC DRAWING @.svg",
          "GENERATING SYMBOL FILE @.sym", "WROTE SYMBOL DRAWING @_sym.svg", "",
          "Module files successfully created"},
         true,
         true,
         false,
         false},
        {"replaced symbol",
         Tool::Works,
         Tool::Works,
         nullptr,
         Symbol::Present,
         {"GENERATING SCHEMATIC FILE @.sch", "WROTE SCHEMATIC DRAWING @.svg",
          "REPLACING EXISTING SYMBOL FILE @.sym", "WROTE SYMBOL DRAWING @_sym.svg", "",
          "Module must be reinstantiated in any schematic containing it!"},
         true,
         true,
         false,
         false},
        // Every import that does not complete leaves the earlier result as it was and ends
        // saying that the run wrote nothing.
        {"read-only symbol",
         Tool::Works,
         Tool::Works,
         nullptr,
         Symbol::ReadOnly,
         {"FATAL: SYMBOL FILE @.sym IS READ-ONLY", kNotWritten},
         false,
         false,
         false,
         false},
        {"ascin missing",
         Tool::Missing,
         Tool::Works,
         nullptr,
         Symbol::Missing,
         {"FATAL: %ascin.exe NOT FOUND", "       OUTPUT NOT CONVERTED INTO SCHEMATIC", kNotWritten},
         false,
         false,
         true,
         false},
        {"import error",
         Tool::Works,
         Tool::Works,
         ".fail",
         Symbol::Present,
         {"GENERATING SCHEMATIC FILE @.sch", "",
          "SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED",
          "       sheet.asc line 3: bad", kNotWritten},
         false,
         false,
         false,
         true},
        // Found missing before anything runs: no schematic without its symbol.
        {"asyin missing",
         Tool::Works,
         Tool::Missing,
         nullptr,
         Symbol::Missing,
         {"", "ERROR: %asyin.exe NOT FOUND", "       NO SYMBOL CREATED FOR THIS SCHEMATIC",
          kNotWritten},
         false,
         false,
         true,
         false},
        {"ascin writes nothing",
         Tool::WritesNothing,
         Tool::Works,
         nullptr,
         Symbol::Present,
         {"GENERATING SCHEMATIC FILE @.sch", "", "ERROR: SCHEMATIC FILE @.sch NOT WRITTEN",
          "SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED", kNotWritten},
         false,
         false,
         true,
         false},
        {"ascin cannot start",
         Tool::CannotStart,
         Tool::Works,
         nullptr,
         Symbol::Missing,
         {"GENERATING SCHEMATIC FILE @.sch", "", "ERROR: SCHEMATIC FILE @.sch NOT WRITTEN",
          "SCHEMATIC FILE GENERATION ERROR; SYMBOL CREATION CANCELED", kNotWritten},
         false,
         false,
         true,
         false},
        {"asyin writes nothing",
         Tool::Works,
         Tool::WritesNothing,
         nullptr,
         Symbol::Present,
         {"GENERATING SCHEMATIC FILE @.sch", "WROTE SCHEMATIC DRAWING @.svg",
          "REPLACING EXISTING SYMBOL FILE @.sym", "", "ERROR: SYMBOL FILE @.sym NOT WRITTEN",
          "       NO SYMBOL CREATED FOR THIS SCHEMATIC", kNotWritten},
         false,
         false,
         true,
         false},
        {"asyin fails",
         Tool::Works,
         Tool::Works,
         ".symfail",
         Symbol::Missing,
         {"GENERATING SCHEMATIC FILE @.sch", "WROTE SCHEMATIC DRAWING @.svg",
          "GENERATING SYMBOL FILE @.sym", "", "ERROR: SYMBOL FILE @.sym NOT WRITTEN",
          "       NO SYMBOL CREATED FOR THIS SCHEMATIC", "       sheet.asy line 6: worse",
          kNotWritten},
         false,
         false,
         true,
         true},
        {"asyin cannot start",
         Tool::Works,
         Tool::CannotStart,
         nullptr,
         Symbol::Missing,
         {"GENERATING SCHEMATIC FILE @.sch", "WROTE SCHEMATIC DRAWING @.svg",
          "GENERATING SYMBOL FILE @.sym", "", "ERROR: SYMBOL FILE @.sym NOT WRITTEN",
          "       NO SYMBOL CREATED FOR THIS SCHEMATIC", kNotWritten},
         false,
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        makeToolDir(c.ascin, c.asyin);
        writeTemporaryFiles();
        // Must match the base FakeSchematicConverter writes into isp_log.$$$, since the expected
        // messages name these paths.
        const std::string base = host::CurrentDir() + "/sheet";
        const std::string toolDir = host::CurrentDir() + "/tools/";
        if (c.symbol != Symbol::Missing) {
            testsupport::writeFile(base + ".sym", "old symbol\r\n");
        }
        // 0444 removes write permission so the dispatcher's check of the existing symbol fails.
        if (c.symbol == Symbol::ReadOnly) {
            ::chmod((base + ".sym").c_str(), 0444);
        }
        if (c.failing) {
            // The base is in the current directory, so base + ".fail" is the same file the ascin
            // script looks for by basename.
            testsupport::writeFile(base + c.failing, "");
        }
        std::vector<std::string> expected;
        // Only the first '@' and the first '%' in a line are replaced; every template holds at
        // most one of each.
        for (std::string line : c.console) {
            if (const auto at = line.find('@'); at != std::string::npos) {
                line.replace(at, 1, base);
            }
            if (const auto pc = line.find('%'); pc != std::string::npos) {
                line.replace(pc, 1, toolDir);
            }
            expected.push_back(line);
        }
        // Converter 4 with a library argument runs the fake schematic converter and then the
        // import.
        EXPECT_EQ(dispatch("4 GENERICS.lib"), expected);
        EXPECT_EQ(exists(base + ".sch"), c.schematic);
        // With no symbol before and none made, the expectation is empty text; otherwise the
        // pre-existing "old symbol" text must be intact.
        EXPECT_EQ(testsupport::readFile(base + ".sym"),
                  c.symbolMade ? "symbol\r\n"
                               : (c.symbol == Symbol::Missing ? "" : "old symbol\r\n"));
        EXPECT_EQ(exists(base + ".asc"), c.textsKept);
        EXPECT_EQ(exists(base + ".asy"), c.textsKept);
        EXPECT_EQ(exists(base + ".err"), c.errorKept);
        EXPECT_FALSE(exists("isp_log.$$$"));
        // symlink_status makes even a dangling link named isp_imp.$$$ count as left behind.
        EXPECT_FALSE(fs::exists(fs::symlink_status("isp_imp.$$$")));
        EXPECT_FALSE(exists("exp_log.$$$"));
        EXPECT_FALSE(exists("esp_tbl.$$$"));
    }
}

// The converter's exception does not show on the console: the dispatcher still imports the files
// written before the throw and cleans up.
TEST(Dispatcher, GoesOnAfterAConverterRaises) {
    testsupport::TempDir dir;
    makeToolDir(Tool::Works, Tool::Works);
    writeTemporaryFiles();
    const std::string base = host::CurrentDir() + "/sheet";
    EXPECT_EQ(dispatch("4 raise"),
              (std::vector<std::string>{"GENERATING SCHEMATIC FILE " + base + ".sch",
                                        "WROTE SCHEMATIC DRAWING " + base + ".svg",
                                        "GENERATING SYMBOL FILE " + base + ".sym",
                                        "WROTE SYMBOL DRAWING " + base + "_sym.svg", "",
                                        "Module files successfully created"}));
    EXPECT_TRUE(exists(base + ".sym"));
    // A completed import removes the .asc text it consumed.
    EXPECT_FALSE(exists(base + ".asc"));
    EXPECT_FALSE(exists("isp_log.$$$"));
    EXPECT_FALSE(exists("exp_log.$$$"));
    EXPECT_FALSE(exists("esp_tbl.$$$"));
}

TEST(Dispatcher, NoImportWithoutSchematicLog) {
    testsupport::TempDir dir;
    makeToolDir(Tool::Works, Tool::Works);
    writeTemporaryFiles();
    const std::vector<std::string> console = dispatch("6 no_lib");
    // Checked first so back() is never called on an empty vector.
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back(), "Abel file successfully created");
    for (const std::string& line : console) {
        EXPECT_FALSE(line.starts_with("GENERATING")) << line;
    }
}

// A schematic log left behind by an earlier run names another table's files: only a schematic
// conversion hands files to the import.
TEST(Dispatcher, LeftOverSchematicLogImportsNothing) {
    testsupport::TempDir dir;
    makeToolDir(Tool::Works, Tool::Works);
    writeTemporaryFiles();
    // The texts and log stand for leftovers of an earlier run; converter 2 must leave them exactly
    // as they are.
    testsupport::writeFile("y.asc", "user's drawing\r\n");
    testsupport::writeFile("y.asy", "user's symbol\r\n");
    testsupport::writeFile("isp_log.$$$", "y\r\n");
    const std::vector<std::string> console = dispatch("2 no_lib");
    ASSERT_FALSE(console.empty());
    // "Z = A" is the last line converter 2 prints for this table, showing it ran to the end
    // without an import after it.
    EXPECT_EQ(console.back(), "Z = A");
    for (const std::string& line : console) {
        EXPECT_FALSE(line.starts_with("GENERATING")) << line;
    }
    EXPECT_EQ(testsupport::readFile("y.asc"), "user's drawing\r\n");
    EXPECT_EQ(testsupport::readFile("y.asy"), "user's symbol\r\n");
    EXPECT_FALSE(exists("y.err"));
    EXPECT_FALSE(exists("y.sch"));
}

} // namespace
