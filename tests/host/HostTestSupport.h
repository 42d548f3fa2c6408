// Shared pieces of the host tests: a captured standard output with the debug log on.
#pragma once

#include "host/Dos.h"
#include "host/IORedirect.h"

#include <string>
#include <vector>

namespace hosttest {

/// Binds the standard output to a vector for the guard's lifetime, with DebugLog as given.
class CapturedOutput {
public:
    explicit CapturedOutput(bool debug = true) : redirect_(lines_), debug_(host::DebugLog) {
        host::DebugLog = debug;
    }
    ~CapturedOutput() { host::DebugLog = debug_; }
    std::vector<std::string>& lines() { return lines_.lines; }
    host::VectorLines& list() { return lines_; }

private:
    host::VectorLines lines_;
    host::OutputRedirect redirect_;
    bool debug_;
};

} // namespace hosttest
