// The splitter: cuts one output's cover out of the expanded table.
#pragma once

#include "host/SubExec.h"

namespace pipeline {

class TSplitter final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void SplitterInitialization();

} // namespace pipeline
