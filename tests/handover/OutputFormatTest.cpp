/*
 * Checks how option letters, OutputFormat values, format numbers, converter program names and
 * result file extensions map onto each other. It also checks the argument string built for the
 * minimizer from run file names. A table of cases takes each letter through formatOfOption, then
 * formatNumber and back through formatOfNumber, before comparing its converter and extension.
 * Table has no letter, so it is checked on its own after the loop.
 */
#include "handover/OutputFormat.h"
#include "handover/RunFileNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using handover::OutputFormat;

TEST(OutputFormat, LetterNumberConverterAndExtension) {
    // The numbers and programs are what the dispatcher's command line and the program directory
    // hold, so they are written out here rather than derived.
    struct Case {
        char letter;
        OutputFormat format;
        int number;
        const char* converter;
        const char* extension;
    };
    // Numbers 2 to 6 go to the lettered formats; number 1 is left for Table, which is checked
    // below.
    const Case cases[] = {
        {'E', OutputFormat::Equations, 2, "convert2.exe", ".equ"},
        {'F', OutputFormat::Netlist, 3, "convert3.exe", ".net"},
        {'D', OutputFormat::Schematic, 4, "convert4.exe", ".sch"},
        {'J', OutputFormat::Jedec, 5, "convert5.exe", ".min"},
        {'A', OutputFormat::Abel, 6, "convert6.exe", ".abl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        // ASSERT ends the whole test on a wrong letter, because every later check in the case uses
        // c.format.
        ASSERT_EQ(handover::formatOfOption(c.letter), c.format);
        EXPECT_EQ(handover::formatNumber(c.format), c.number);
        EXPECT_EQ(handover::formatOfNumber(c.number), c.format);
        EXPECT_EQ(handover::converterProgram(c.format), c.converter);
        EXPECT_EQ(handover::resultExtension(c.format), c.extension);
    }
    EXPECT_EQ(handover::formatNumber(OutputFormat::Table), 1);
    EXPECT_EQ(handover::converterProgram(OutputFormat::Table), "convert1.exe");
    // Table shares the .min extension with Jedec, so the extension alone does not tell the two
    // apart.
    EXPECT_EQ(handover::resultExtension(OutputFormat::Table), ".min");
}

TEST(OutputFormat, OtherLettersAndNumbers) {
    // Lowercase 'e' shows that letters are matched by exact case, and '\0' shows that an empty
    // option gives no format.
    for (char letter : {'S', 'M', 'P', 'O', 'I', 'R', 'T', 'e', '\0'}) {
        SCOPED_TRACE(letter);
        EXPECT_FALSE(handover::formatOfOption(letter).has_value());
    }
    // Whatever number names no other format gives the table, as the dispatcher always did.
    for (long long number : {1LL, 0LL, 7LL, 9LL, -2LL, -4LL, 1LL << 40}) {
        SCOPED_TRACE(number);
        // 1 reaches Table through its own number; 0, 7, 9, the negatives and a value beyond 32
        // bits all fall through to Table as well.
        EXPECT_EQ(handover::formatOfNumber(number), OutputFormat::Table);
    }
}

TEST(RunFiles, MinimizerArguments) {
    // When -pos is asked for, it goes between the "-o <output>" part and the input file name.
    EXPECT_EQ(handover::minimizerArguments(handover::kMinimizedTableFile, false,
                                           handover::kExpandedTableFile),
              "-o esp_tbl.$$$ exp_tbl.$$$");
    EXPECT_EQ(handover::minimizerArguments(handover::kMinimizedTableFile, true,
                                           handover::kExpandedTableFile),
              "-o esp_tbl.$$$ -pos exp_tbl.$$$");
    // The missing-cover and check-table files give the same argument shape, only with their own
    // names.
    EXPECT_EQ(
        handover::minimizerArguments(handover::kMissingCoverFile, true, handover::kCheckTableFile),
        "-o esp_chk.$$$ -pos exp_chk.$$$");
}

} // namespace
