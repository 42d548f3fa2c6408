/*
 * Checks the term-table files handed between pipeline tools: a table written in the expanded
 * layout and in the combined layout gives the exact expected CRLF text and reads back through
 * readTableHeader and readTerms unchanged. A second test feeds damaged headers and expects the
 * fault for each. Every case runs in its own temporary directory, since the files go to relative
 * paths.
 */
#include "handover/CoverFiles.h"
#include "handover/RunFileNames.h"

#include "host/FileRoutines.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using handover::HeaderFault;
using handover::TermTable;

// Three inputs and two outputs with three terms, including "-" and "~" entries in the outputs, so
// both layouts must carry every symbol.
TermTable sampleTable() {
    TermTable table;
    table.inputCount = 3;
    table.outputCount = 2;
    table.terms = {{"1-0", "1~"}, {"0-1", "01"}, {"---", "-~"}};
    return table;
}

/// Writes the table in a layout and reads it back as the pipeline tools do.
TermTable roundTrip(const std::vector<std::string>& lines, HeaderFault& fault) {
    // Both layouts are written to the same expanded-table file name, then reopened for reading.
    host::TextFile file;
    EXPECT_EQ(handover::writeTableFile(file, handover::kExpandedTableFile, lines),
              handover::WriteResult::Written);
    EXPECT_TRUE(host::OpenForReading(file, handover::kExpandedTableFile));
    host::Tokenizer tokens;
    TermTable table;
    int termCount = 0;
    // The header's term count tells readTerms how many rows to take; terms are read only after a
    // clean header.
    fault = handover::readTableHeader(file, tokens, table, termCount);
    if (fault == HeaderFault::None) {
        EXPECT_TRUE(handover::readTerms(file, tokens, table, termCount));
    }
    // Closed before returning, so the caller reads the finished file text.
    host::CloseLoggedFile(file);
    return table;
}

TEST(CoverFiles, BothLayoutsReadBackAsWritten) {
    const TermTable table = sampleTable();
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string expectedText;
    };
    // The layouts differ only in the header: the expanded one has ".type fdr" and ".phase 11", the
    // combined one comments the phase out as "#.phase 11" and has no type. Both must read back as
    // the same table.
    const Case cases[] = {
        {"expanded", handover::expandedTableLines(table),
         ".i 3\n.o 2\n.type fdr\n.phase 11\n.p 3\n1-0 1~\n0-1 01\n--- -~\n.e\n"},
        {"combined", handover::combinedTableLines(table),
         ".i 3\n.o 2\n#.phase 11\n.p 3\n1-0 1~\n0-1 01\n--- -~\n.e\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        HeaderFault fault = HeaderFault::None;
        const TermTable read = roundTrip(c.lines, fault);
        EXPECT_EQ(testsupport::readFile(std::string(handover::kExpandedTableFile)),
                  testsupport::crlf(c.expectedText));
        ASSERT_EQ(fault, HeaderFault::None);
        EXPECT_EQ(read.inputCount, table.inputCount);
        EXPECT_EQ(read.outputCount, table.outputCount);
        EXPECT_EQ(read.terms, table.terms);
    }
}

TEST(CoverFiles, HeaderFaults) {
    struct Case {
        const char* name;
        std::string text;
        HeaderFault expected;
    };
    // Each text breaks one header rule: a non-digit count, 256 inputs, 2001 terms, or no .o or no
    // .p line. Only the header is read, so the fault comes before any terms.
    const Case cases[] = {
        {"count not digits", ".i 3x\n.o 1\n.p 1\n--- 1\n.e\n", HeaderFault::BadCount},
        {"too wide", ".i 256\n.o 1\n.p 0\n.e\n", HeaderFault::TooWide},
        {"too long", ".i 1\n.o 1\n.p 2001\n.e\n", HeaderFault::TooLong},
        {"no .o", ".i 1\n.p 1\n- 1\n.e\n", HeaderFault::Missing},
        {"no .p", ".i 1\n.o 1\n- 1\n.e\n", HeaderFault::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        // Written with CRLF line ends, as the writer makes them.
        testsupport::writeFile("t.pla", testsupport::crlf(c.text));
        host::TextFile file;
        ASSERT_TRUE(host::OpenForReading(file, "t.pla"));
        host::Tokenizer tokens;
        TermTable table;
        int termCount = 0;
        EXPECT_EQ(handover::readTableHeader(file, tokens, table, termCount), c.expected);
        host::CloseLoggedFile(file);
    }
}

} // namespace
