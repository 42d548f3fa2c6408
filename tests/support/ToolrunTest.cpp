// The test runner itself: console lines reach its standard output as soon as they are completed.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The driver completes its line about the completeness check and then starts the minimiser as an
// outside program. With the runner's output and the program's output in one file, the line must
// come first; a line held back until the next one begins would land after the program's output.
TEST(Toolrun, PrintsALineBeforeAnOutsideProgramStarts) {
    testsupport::TempDir dir;
    fs::create_directory("bin");
    fs::copy_file(testsupport::programDir() + "/toolrun", "bin/toolrun");
    testsupport::writeFile("bin/brevoxil.exe", "#!/bin/sh\necho OUTSIDE PROGRAM RAN\n");
    for (const char* program : {"bin/toolrun", "bin/brevoxil.exe"}) {
        fs::permissions(program, fs::perms::owner_all);
    }
    testsupport::writeFile("t.tbl", "TABLE t\r\nINPUT A\r\nOUTPUT X\r\n0 1\r\n1 0\r\nEND\r\n");

    const std::vector<std::string> out = testsupport::splitLines(
        testsupport::runProgram("/bin/sh", {"-c", "bin/toolrun tavrolo t.tbl 2>&1"}).out);
    const auto checking = std::find(out.begin(), out.end(), "CHECKING COMPLETENESS OF INPUT TABLE");
    const auto outside = std::find(out.begin(), out.end(), "OUTSIDE PROGRAM RAN");
    ASSERT_NE(checking, out.end());
    ASSERT_NE(outside, out.end());
    EXPECT_LT(checking, outside);
}

} // namespace
