// The table converter: appends the minimised table with its statistics.
#pragma once

#include "host/SubExec.h"

namespace convert {

class TConvert1 final : public host::TSubExec {
public:
    void Main() override;
};

/// Registers the tool with the tool host.
void Convert1Initialization();

} // namespace convert
