// The netlist converter: writes the gate network as a netlist for the Quellbor fault simulator.
#pragma once

#include "host/SubExec.h"

namespace convert {

class TConvert3 final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void Convert3Initialization();

} // namespace convert
