// The Moore check: prepares the second pass of a Moore-type realisation.
#pragma once

#include "host/SubExec.h"

#include <string>

namespace pipeline {

class TMOOR_CHK final : public host::TSubExec {
public:
    void Main() override;
};

/// For the driver's refusal of a machine that is not of Moore type, read from the expander's log,
/// the table file it names and the user-output table of the second pass: ", STATE S NEEDS BOTH 0
/// AND 1 ON OUTPUT Y" for the first state whose rows give an output both values. Empty when no
/// such state is found (the minimiser or the Moore combiner failed instead).
std::string MooreRefusalCause();

/// Registers the tool with the tool host.
void MoorChkInitialization();

} // namespace pipeline
