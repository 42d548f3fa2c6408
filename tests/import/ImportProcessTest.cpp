// The real ascin.exe and asyin.exe, started as separate programs.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using testsupport::exists;
using testsupport::readFile;
using testsupport::writeFile;

// The SYMBOL line alone ends in a bare line feed, while the expected m.sch is built through
// testsupport::crlf from lines that all end alike.
const std::string kSchematic = "Version 4\r\nSHEET 1 14080 10880\r\n"
                               "WIRE 240 160 256 160\r\nFLAG 240 160 A\r\nIOPIN 240 160 In\r\n"
                               "SYMBOL inv 256 160 R0\nSYMATTR InstName I1\r\n"
                               "WIRE 320 160 400 160\r\n";

// asyin must copy this text to m.sym unchanged, and its one pin name A must appear as text in
// m_sym.svg.
const std::string kSymbol = "Version 4\r\nSymbolType BLOCK\r\nRECTANGLE Wide 32 0 256 96\r\n"
                            "WINDOW 0 144 80 Center 2\r\nWINDOW 1 144 16 Center 2\r\n"
                            "PIN 0 48  LEFT 36\r\nPINATTR PinName A\r\n"
                            "LINE Normal 0 48 32 48\r\n";

/// Nothing but the files the test named, no temporary leftovers.
std::vector<std::string> filesHere() {
    std::vector<std::string> names;
    // directory_iterator gives no fixed order, so the names are sorted before comparing them with
    // the sorted expected lists.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs both programs in one directory. A stale m.err must be removed when ascin succeeds, and
// afterwards only the sources, their results and their drawings remain.
TEST(ImportPrograms, WriteTheImportedFileAndItsDrawing) {
    testsupport::TempDir dir;
    writeFile("m.asc", kSchematic);
    writeFile("m.asy", kSymbol);
    writeFile("m.err", "old");
    const auto ascin = testsupport::runProgram("ascin.exe", {dir.file("m.asc")}, "not read\n");
    EXPECT_EQ(ascin.exitCode, 0) << ascin.err;
    EXPECT_FALSE(exists("m.err"));
    const auto asyin = testsupport::runProgram("asyin.exe", {dir.file("m.asy")});
    EXPECT_EQ(asyin.exitCode, 0) << asyin.err;
    EXPECT_EQ(filesHere(), (std::vector<std::string>{"m.asc", "m.asy", "m.sch", "m.svg", "m.sym",
                                                     "m_sym.svg"}));
    EXPECT_EQ(readFile("m.sch"), testsupport::crlf(
                                     "Version 4\nSHEET 1 14080 10880\nWIRE 240 160 256 160\n"
                                     "FLAG 240 160 A\nIOPIN 240 160 In\nSYMBOL inv 256 160 R0\n"
                                     "SYMATTR InstName I1\nWIRE 320 160 400 160\n"));
    EXPECT_EQ(readFile("m.sym"), kSymbol);
    EXPECT_NE(readFile("m.svg").find("<svg"), std::string::npos);
    EXPECT_NE(readFile("m_sym.svg").find(">A</text>"), std::string::npos);
}

TEST(ImportPrograms, FaultGivesTheErrorFileAndNoResult) {
    testsupport::TempDir dir;
    writeFile("m.asc", kSchematic + "WIRE 16 16 16 16\r\n");
    const auto ascin = testsupport::runProgram("ascin.exe", {dir.file("m.asc")});
    EXPECT_EQ(ascin.exitCode, 1);
    EXPECT_EQ(filesHere(), (std::vector<std::string>{"m.asc", "m.err"}));
    EXPECT_EQ(readFile("m.err"), "m.asc line 9: wire of length zero\r\nWIRE 16 16 16 16\r\n");

    writeFile("m.asy", "Version 4\r\n");
    const auto asyin = testsupport::runProgram("asyin.exe", {dir.file("m.asy")});
    EXPECT_EQ(asyin.exitCode, 1);
    EXPECT_FALSE(exists("m.sym"));
    EXPECT_EQ(readFile("m.err"),
              "m.asy line 2: the second line must be \"SymbolType BLOCK\"\r\n\r\n");
}

// Only the end of m.err is compared, since the first case fixes no text before "has the symbol".
TEST(ImportPrograms, RefuseSymbolsTheLibrariesDoNotHave) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string symbol;
        std::string fault;
    };
    const Case cases[] = {
        {"no library names it", "SYMBOL nosuch 256 160 R0",
         "has the symbol nosuch\r\nSYMBOL nosuch 256 160 R0\r\n"},
        {"its body reaches off the sheet", "SYMBOL and2 14048 160 R0",
         "m.asc line 3: the symbol's body reaches off the sheet of 14080 x 10880\r\n"
         "SYMBOL and2 14048 160 R0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("m.asc", "Version 4\r\nSHEET 1 14080 10880\r\n" + c.symbol +
                               "\r\nSYMATTR InstName I1\r\n");
        const auto ascin = testsupport::runProgram("ascin.exe", {dir.file("m.asc")});
        EXPECT_EQ(ascin.exitCode, 1);
        EXPECT_FALSE(exists("m.sch"));
        EXPECT_FALSE(exists("m.svg"));
        const std::string err = readFile("m.err");
        // min keeps substr in range when m.err is shorter than the expected tail; the whole file
        // is then compared and the mismatch is reported.
        EXPECT_EQ(err.substr(err.size() - std::min(err.size(), c.fault.size())), c.fault);
    }
}

// An unreadable source gives exit code 1 and an error file beside it named after its stem, holding
// the path as given. A wrong number of arguments gives exit code 2 for both programs, even with
// text passed as runProgram's third argument.
TEST(ImportPrograms, MissingSourceOrArgument) {
    testsupport::TempDir dir;
    const auto missing = testsupport::runProgram("ascin.exe", {dir.file("gone.asc")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(readFile("gone.err"),
              "gone.asc: the file cannot be read\r\n" + dir.file("gone.asc") + "\r\n");
    EXPECT_FALSE(exists("gone.sch"));
    for (const char* program : {"ascin.exe", "asyin.exe"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(testsupport::runProgram(program, {}, "x.asc\n").exitCode, 2);
        EXPECT_EQ(testsupport::runProgram(program, {"a.asc", "b.asc"}).exitCode, 2);
    }
}

} // namespace
