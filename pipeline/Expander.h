// The expander: reads a table file and writes the listing, the cover files and the log.
#pragma once

#include "host/SubExec.h"

namespace pipeline {

class TExpander final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void ExpanderInitialization();

} // namespace pipeline
