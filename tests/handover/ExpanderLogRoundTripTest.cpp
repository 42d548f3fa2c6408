// The expander log as its writer makes it and its readers take it: what the expander writes must
// come back whole in the converters' model and in the Moore tools' counts.
#include "convert/MinimizedResult.h"
#include "handover/CoverFiles.h"
#include "handover/ExpanderLog.h"
#include "handover/RunFileNames.h"
#include "pipeline/ExpanderCovers.h"
#include "tests/pipeline/ExpanderTestTables.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using pipeline::ExpanderOptions;
using pipeline::ExpanderTable;
using Names = std::vector<std::string>;
using expandertest::namedTable;


// Builds a state-machine table whose state variables count among the inputs and whose excitations
// count among the outputs. The user counts drop by those numbers: for the JK case, 2 of its 3
// inputs and 4 of its 5 outputs are not the user's.
ExpanderTable stateMachine(const Names& inputs, const Names& outputs, const char* kind,
                           int stateVars, int excitations) {
    ExpanderTable t = namedTable(inputs, outputs);
    t.HasStates = true;
    t.FlipFlopKind = kind;
    t.StateVarCount = stateVars;
    t.ExcitationCount = excitations;
    t.UserInputCount -= stateVars;
    t.UserOutputCount -= excitations;
    return t;
}

/// The options with the flags named set; the rest as a default run has them.
ExpanderOptions options(std::initializer_list<bool ExpanderOptions::*> set,
                        const char* nodeExt = "") {
    // Starts from default-constructed options and sets each flag named by a member pointer to
    // true.
    ExpanderOptions o;
    for (bool ExpanderOptions::*flag : set) {
        o.*flag = true;
    }
    o.NodeExt = nodeExt;
    return o;
}

// The model's name arrays begin at index 1, so slot 0 is skipped and slots 1 through count are
// taken.
Names namesOf(const std::array<std::string, convert::kMaxSignals + 1>& names, int count) {
    return Names(names.begin() + 1, names.begin() + 1 + count);
}

TEST(ExpanderLog, WrittenLogReadsBackInTheConverterModelAndTheMooreCounts) {
    struct Case {
        const char* name;
        ExpanderOptions options;
        ExpanderTable table;
        Names inputs, outputs;
    };
    const Names nine{"A", "B", "C", "D", "E", "F", "G", "H", "J"};
    Case cases[] = {
        {"table, pos",
         options({&ExpanderOptions::OptionP}),
         namedTable({"X", "Y"}, {"Z"}),
         {"X", "Y"},
         {"Z"}},
        {"nine inputs, off cover, equations",
         options({&ExpanderOptions::OptionO, &ExpanderOptions::OptionE}),
         namedTable(nine, {"Y", "Z"}),
         nine,
         {"Y", "Z"}},
        {"JK machine, netlist with node extension, registered and inverted",
         options({&ExpanderOptions::OptionF, &ExpanderOptions::OptionI, &ExpanderOptions::OptionR},
                 "X1"),
         stateMachine({"Q1", "Q0", "I"}, {"_J1", "_K1", "_J0", "_K0", "Z"}, "JK", 2, 4),
         {"Q1", "Q0", "I"},
         {"_J1", "_K1", "_J0", "_K0", "Z"}},
        {"D machine, ABEL, both covers",
         options({&ExpanderOptions::OptionP, &ExpanderOptions::OptionO, &ExpanderOptions::OptionA,
                  &ExpanderOptions::OptionR}),
         stateMachine({"Q0", "GO"}, {"_D0", "RED"}, "D", 1, 1),
         {"Q0", "GO"},
         {"_D0", "RED"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        // File names and title are set here, so every case writes the same ones and the checks
        // below can compare against literals.
        c.options.ResultFileName = "t.min";
        c.options.TableFileName = "t.tbl";
        c.options.WorkFileName = std::string(handover::kResultWorkFile);
        c.table.TableTitle = "ROUND TRIP";
        host::TextFile file;
        ASSERT_EQ(handover::writeTableFile(file, handover::kExpanderLogFile,
                                           pipeline::ExpanderLogLines(c.options, c.table)),
                  handover::WriteResult::Written);

        ASSERT_TRUE(host::OpenForReading(file, handover::kExpanderLogFile));
        convert::MinimizedResult model;
        // First reading: the converters' model built from the log.
        convert::ReadExpanderLog(model, file);
        host::CloseLoggedFile(file);
        EXPECT_FALSE(model.ConvertError);
        EXPECT_EQ(model.ResultFileName, "t.min");
        EXPECT_EQ(model.TableFileName, "t.tbl");
        EXPECT_EQ(model.WorkFileName, "exp_res.$$$");
        EXPECT_EQ(model.TableTitle, "ROUND TRIP");
        EXPECT_EQ(namesOf(model.InputNames, model.InputCount), c.inputs);
        EXPECT_EQ(namesOf(model.OutputNames, model.OutputCount), c.outputs);
        EXPECT_EQ(model.PosMode, c.options.OptionP);
        EXPECT_EQ(model.OffMode, c.options.OptionO);
        // The model is a state machine only when the table has states and one of the F, D or A
        // options is set; for example, the JK case qualifies through F.
        EXPECT_EQ(model.StateMachine,
                  c.table.HasStates &&
                      (c.options.OptionF || c.options.OptionD || c.options.OptionA));
        if (model.StateMachine) {
            EXPECT_EQ(model.FlipFlopType, c.table.FlipFlopKind);
            EXPECT_EQ(model.FlipFlopCount, c.table.StateVarCount);
        }
        EXPECT_EQ(model.NodeExtension, c.options.NodeExt);
        EXPECT_EQ(model.InvOption, c.options.OptionI);
        // Registered outputs count only for a table with state variables, so option R on a
        // combinational table would read back false.
        EXPECT_EQ(model.RegOutOption, c.options.OptionR && c.table.StateVarCount > 0);

        // Second reading of the same file: only the state counts, as the Moore tools take them.
        ASSERT_TRUE(host::OpenForReading(file, handover::kExpanderLogFile));
        handover::ExpanderLog counts;
        const handover::ExpanderLogReading reading =
            handover::readExpanderLog(file, handover::ExpanderLogPart::StateCounts, counts);
        host::CloseLoggedFile(file);
        EXPECT_EQ(reading.fault, handover::ExpanderLogFault::None);
        EXPECT_FALSE(reading.countError);
        EXPECT_EQ(counts.stateVars, c.table.StateVarCount);
        EXPECT_EQ(counts.excitations, c.table.ExcitationCount);
    }
}

} // namespace
