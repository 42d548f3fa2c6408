// Shared pieces of the pipeline tests: the tools registered in-process behind spies that record
// every call and can be given a stand-in behaviour, the outside minimiser and the neighbouring
// tools as stand-ins, and a fixture that runs each test in a fresh current directory.
#pragma once

#include "host/SubExec.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pipelinetest {

struct ToolCall {
    std::string name;        // upper-case tool name
    std::string commandLine; // parameters joined by blanks
    bool operator==(const ToolCall&) const = default;
};

/// Every tool execution since the last reset, in order.
std::vector<ToolCall>& calls();

/// Replaces a tool's body (the real tool's, or a stand-in's empty one) until the next reset.
using Behaviour = std::function<void(const host::TSubExec&)>;
void setBehaviour(const std::string& toolName, Behaviour behaviour);

/// A stand-in minimiser: without "-pos" it writes the on-set terms of its input cover as they
/// stand (a correct, unminimised cover); with "-pos" it writes `complementCover`, or a cover
/// without terms when that is empty.
void useCopyingMinimiser(std::string complementCover = {});

/// Runs `exeName` from the current directory as the driver would; the console lines.
std::vector<std::string> runTool(const std::string& exeName, const std::string& commandLine = {},
                                 std::vector<std::string> coverAnswers = {});

std::string read(const std::string& name);
/// The file's text with LF line ends, or nullopt when it does not exist.
std::optional<std::string> readLf(const std::string& name);
void write(const std::string& name, const std::string& text);

class PipelineTest : public ::testing::Test {
protected:
    PipelineTest();
    ~PipelineTest() override;
    testsupport::TempDir dir;
};

} // namespace pipelinetest
