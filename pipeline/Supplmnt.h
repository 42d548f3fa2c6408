// The supplement tool: covers the rows a table leaves unspecified.
#pragma once

#include "host/SubExec.h"

namespace pipeline {

class TSUPPLMNT final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void SupplmntInitialization();

} // namespace pipeline
