// The schematic converter: draws the gate network as a schematic with its block symbol for the
// import programs.
#pragma once

#include "host/SubExec.h"

namespace convert {

class TConvert4 final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void Convert4Initialization();

} // namespace convert
