// The combiner: adds one output's minimised cover to the joint result.
#pragma once

#include "host/SubExec.h"

namespace pipeline {

class TCombiner final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void CombinerInitialization();

} // namespace pipeline
