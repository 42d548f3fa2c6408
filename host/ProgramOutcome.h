// How the last outside program that RunTool started has ended, for a caller that must tell the
// user why the file the program should have written is not there.
#pragma once

#include <string>

namespace host {

struct ProgramOutcome {
    enum class End { Ran, Missing, NotStarted, Exited, Signalled };
    End end = End::Ran; ///< Ran: ended with status 0, or a registered tool ran in its place
    int code = 0;       ///< the exit status (Exited) or the signal (Signalled)
};

ProgramOutcome LastProgramOutcome();

/// The outcome in the words of the tools' messages: "IS MISSING", "CANNOT BE STARTED",
/// "CRASHED (SIGNAL 11)", "FAILED (EXIT STATUS 1)" or "ENDED WITHOUT A RESULT".
std::string DescribeOutcome(const ProgramOutcome& outcome);

} // namespace host
