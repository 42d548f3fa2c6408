// The Moore combiner: joins the two passes of a Moore-type realisation.
#pragma once

#include "host/SubExec.h"

namespace pipeline {

class TMOOR_CMB final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void MoorCmbInitialization();

} // namespace pipeline
