// The Moore check: prepares the second pass of a Moore-type realisation.
#pragma once

#include "host/SubExec.h"

namespace pipeline {

class TMOOR_CHK final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void MoorChkInitialization();

} // namespace pipeline
